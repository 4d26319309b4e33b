#pragma once
// Runs a program as a user would and collects what it wrote.
#include <map>
#include <string>
#include <vector>

namespace veltrane::testing {

struct ProcessResult {
    int exitCode = -1;  // -1 when the process ended by a signal
    int signal = 0;
    std::string out;
    std::string err;
};

// Runs program with args and the current environment changed by env (an empty value
// removes the variable); stdin is /dev/null.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {});

// The path of the built veltrane binary.
std::string veltraneBinary();

// The built veltrane binary, run with HOME and XDG_CONFIG_HOME in a fresh temporary directory.
ProcessResult runVeltrane(const std::vector<std::string>& args, std::map<std::string, std::string> env = {});

}  // namespace veltrane::testing
