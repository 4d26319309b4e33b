#pragma once
// veltrane run in-process on fakes: a FakeTransport for the service and a MemoryStore for the
// tokens, no server, no secret store. Profile "dev" (current, token "tok") and "anon" (no token)
// both point at kBase. Every test ends with the transport's verify().
#include <gtest/gtest.h>

#include <filesystem>

#include "cmd_in_process.hpp"
#include "fake_transport.hpp"
#include "keyring/token_store.hpp"
#include "memory_store.hpp"

namespace veltrane::testing {

class CommandsOnFakes : public ::testing::Test {
protected:
    static constexpr const char* kBase = "https://cms.example/api";

    FakeTransport transport;
    MemoryStore store;
    InProcess veltrane;

    void SetUp() override {
        veltrane.env.openTransport = [this] { return transport.open(); };
        veltrane.env.openTokenStore = store.opener();
        std::filesystem::create_directories(settingsDir());
        writeFile(veltrane.configPath, std::string("current_profile: dev\nprofiles:\n    anon:\n        base_url: ") +
                                           kBase + "\n    dev:\n        base_url: " + kBase + "/\n");
        keyring::SaveToken(store.opener(), "dev", "tok");
        store.opens = 0;
    }

    void TearDown() override { transport.verify(); }

    std::string settingsDir() const { return std::filesystem::path(veltrane.configPath).parent_path(); }

    // A file beside the configuration holding content; returns its path.
    std::string file(const std::string& name, const std::string& content) const {
        const std::string path = settingsDir() + "/" + name;
        writeFile(path, content);
        return path;
    }
};

}  // namespace veltrane::testing
