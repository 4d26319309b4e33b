/*
 * Turns the configuration into YAML text in memory and only then replaces the file, so a failure
 * while encoding leaves the old file untouched. Each step wraps its error in its own prefix, which
 * tells directory, encoding and writing failures apart.
 */
#include "config/config.hpp"
#include "config/config_lock.hpp"
#include "core/atomic_write.hpp"
#include "core/directories.hpp"
#include "core/error.hpp"
#include "json/document.hpp"
#include "yaml/write.hpp"

namespace veltrane::config {
namespace {

json::Document toValue(const Config& config) {
    json::Document::Builder value;
    value.startObject();
    value.key("current_profile");
    value.string(config.CurrentProfile);
    value.key("profiles");
    value.startObject();
    // The map iterates in name order, so equal configurations list their profiles in the same
    // order.
    for (const auto& [name, profile] : config.Profiles) {
        value.key(name);
        value.startObject();
        value.key("base_url");
        value.string(profile.BaseURL);
        value.endObject();
    }
    value.endObject();
    value.endObject();
    return value.finish();
}

}  // namespace

void makeConfigDirectory(const std::string& path) {
    try {
        // Cuts at the last slash, which path must contain: "/tmp/veltrane/config.yaml" gives
        // "/tmp/veltrane".
        makeDirectories(path.substr(0, path.rfind('/')), 0755);
    } catch (const Error& e) {
        throw Error::wrap("create config directory", e);
    }
}

void Save(const std::string& path, const Config& config) {
    makeConfigDirectory(path);
    std::string data;
    try {
        const json::Document value = toValue(config);
        data = text::collectText([&](text::TextSink& out) { yaml::write(out, value.root()); });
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
