/*
 * Turns a configuration into YAML by way of a JSON value and replaces the file with it. Each step
 * wraps its errors in its own context, so the message tells which one failed.
 */
#include <nlohmann/json.hpp>

#include "config/config.hpp"
#include "config/config_lock.hpp"
#include "core/atomic_write.hpp"
#include "core/directories.hpp"
#include "core/error.hpp"
#include "text/yaml_writer.hpp"

namespace veltrane::config {
namespace {

nlohmann::json toValue(const Config& config) {
    nlohmann::json profiles = nlohmann::json::object();
    for (const auto& [name, profile] : config.Profiles) profiles[name] = {{"base_url", profile.BaseURL}};
    return {{"current_profile", config.CurrentProfile}, {"profiles", std::move(profiles)}};
}

}  // namespace

void makeConfigDirectory(const std::string& path) {
    try {
        // Cuts the file name off at the last slash, so /a/veltrane/config.yaml gives /a/veltrane.
        makeDirectories(path.substr(0, path.rfind('/')), 0755);
    } catch (const Error& e) {
        throw Error::wrap("create config directory", e);
    }
}

void Save(const std::string& path, const Config& config) {
    makeConfigDirectory(path);
    std::string data;
    try {
        // The whole text is made before the file is touched, so a failure here leaves the old
        // contents alone.
        data = text::toYAML(toValue(config));
    } catch (const Error& e) {
        throw Error::wrap("marshal config", e);
    }
    try {
        writeFileAtomically(path, data);
    } catch (const Error& e) {
        throw Error::wrap("write config file", e);
    }
}

}  // namespace veltrane::config
