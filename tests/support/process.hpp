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

// A directory under /tmp, removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

// The built veltrane binary, run with the current environment changed by env. Unless env says
// otherwise, HOME is a fresh temporary directory and XDG_CONFIG_HOME is unset.
ProcessResult runVeltrane(const std::vector<std::string>& args, std::map<std::string, std::string> env = {});

// The whole content of a file; throws when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

}  // namespace veltrane::testing
