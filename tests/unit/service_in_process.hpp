#pragma once
// A signed-in profile "dev" pointing at a scripted server, with veltrane run in-process: the token
// "tok" lives in a real pass store, which the token store finds through this process's environment.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "cmd_in_process.hpp"
#include "keyring/token_store.hpp"
#include "peers.hpp"
#include "scripted_server.hpp"

namespace veltrane::testing {

class ServiceInProcess : public ::testing::Test {
protected:
    PeerSession session;
    ScriptedServer server;
    std::vector<std::unique_ptr<ScopedEnv>> environment;
    InProcess veltrane;

    void SetUp() override {
        session.initPass();
        // No session bus: the store is pass, in the session's home with its gpg key.
        for (const auto& [name, value] : session.env()) {
            environment.push_back(std::make_unique<ScopedEnv>(name, value.empty() ? std::nullopt : std::optional(value)));
        }
        environment.push_back(std::make_unique<ScopedEnv>("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"));
        std::filesystem::create_directories(std::filesystem::path(veltrane.configPath).parent_path());
        writeFile(veltrane.configPath, "current_profile: dev\nprofiles:\n    dev:\n        base_url: " + server.baseURL() + "/\n");
        keyring::SaveToken(veltrane.env.openTokenStore, "dev", "tok");
    }

    // A file in the session's home holding content; returns its path.
    std::string homeFile(const std::string& name, const std::string& content) {
        const std::string path = session.home() + "/" + name;
        writeFile(path, content);
        return path;
    }
};

}  // namespace veltrane::testing
