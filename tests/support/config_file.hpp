#pragma once
// A home of the test's own for the configuration file: dir is where the program keeps it, path the
// file itself, and writeConfig puts a text there.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "process.hpp"

namespace veltrane::testing {

class ConfigFile : public ::testing::Test {
protected:
    TempDir home;
    const std::string dir = home.path() + "/.config/veltrane";
    const std::string path = dir + "/config.yaml";

    void writeConfig(const std::string& content) {
        std::filesystem::create_directories(dir);
        writeFile(path, content);
    }
};

}  // namespace veltrane::testing
