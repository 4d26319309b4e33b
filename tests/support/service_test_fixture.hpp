#pragma once
// A signed-in user against a scripted server: a temporary home whose profile "dev" points at the
// server, a pass store holding the token "tok", and veltrane run in that environment.
#include <gtest/gtest.h>

#include <filesystem>

#include "peers.hpp"
#include "scripted_server.hpp"

namespace veltrane::testing {

class ServiceCommands : public ::testing::Test {
protected:
    PeerSession session;
    ScriptedServer server;
    // No session bus: the token store is pass.
    std::map<std::string, std::string> env = {{"DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent"}};

    void SetUp() override {
        session.initPass();
        writeConfig("dev", {{"dev", server.baseURL()}});
        saveToken("dev", "tok");
    }

    std::string configPath() const { return session.env().at("XDG_CONFIG_HOME") + "/veltrane/config.yaml"; }

    void writeConfig(const std::string& current, const std::vector<std::pair<std::string, std::string>>& profiles) {
        std::string text = "current_profile: " + current + "\nprofiles:\n";
        for (const auto& [name, url] : profiles) text += "    " + name + ":\n        base_url: \"" + url + "\"\n";
        std::filesystem::create_directories(std::filesystem::path(configPath()).parent_path());
        writeFile(configPath(), text);
    }

    void saveToken(const std::string& profile, const std::string& token) {
        ProcessResult r = session.run(KEYRING_TOOL, {"save", profile, token}, env);
        ASSERT_EQ(r.exitCode, 0) << r.err;
    }

    std::string loadToken(const std::string& profile) {
        ProcessResult r = session.run(KEYRING_TOOL, {"load", profile}, env);
        return r.out.size() >= 3 ? r.out.substr(1, r.out.size() - 3) : "?";
    }

    ProcessResult run(const std::vector<std::string>& args) { return session.run(veltraneBinary(), args, env); }

    // The run succeeded and printed exactly out.
    void expectOut(const std::vector<std::string>& args, const std::string& out) {
        ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        EXPECT_EQ(r.out, out);
    }

    // The run failed with message, reported as the root reports failures.
    void expectError(const std::vector<std::string>& args, const std::string& message) {
        ProcessResult r = run(args);
        EXPECT_EQ(r.exitCode, 1) << r.out;
        EXPECT_EQ(r.err.rfind("Error: " + message + "\n", 0), 0u) << r.err;
    }

    std::size_t requestCount() const { return server.requests().size(); }

    // The run under an address-space limit of limitKiB, its output counted rather than kept: out
    // holds the byte count, err what the program wrote there and then its exit status.
    ProcessResult runLimited(long limitKiB, const std::vector<std::string>& args) {
        std::string script = "ulimit -v " + std::to_string(limitKiB) + "; { \"$0\"";
        for (std::size_t i = 0; i < args.size(); ++i) script += " \"$" + std::to_string(i + 1) + "\"";
        script += "; echo \"status $?\" >&2; } | wc -c";
        std::vector<std::string> argv = {"-c", script, veltraneBinary()};
        argv.insert(argv.end(), args.begin(), args.end());
        return session.run("/bin/sh", argv, env);
    }
};

}  // namespace veltrane::testing
