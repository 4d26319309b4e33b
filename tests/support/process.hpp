#pragma once
// Runs a program as a user would and collects what it wrote.
#include <map>
#include <optional>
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
// removes the variable), the sanitizers' options added unless env names them; stdin is
// /dev/null. With errOnTerminal, stderr is a pseudo-terminal in raw mode (bytes pass unchanged)
// instead of a pipe; with outOnTerminal, stdout is another one.
ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env = {}, bool errOnTerminal = false,
                         bool outOnTerminal = false);

// A program left running in the background: stdin carries input and then ends, stdout and
// stderr go to logPath (or /dev/null), and listener, when given, becomes its descriptor 3 (where
// socket-activated daemons look). It is killed if the test binary dies first, and stop() or the
// destructor ends it: SIGTERM, SIGKILL when it is still there after a short grace, then reaped.
class BackgroundProcess {
public:
    BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& env = {}, const std::string& input = "",
                      const std::string& logPath = "", int listener = -1);
    ~BackgroundProcess();
    BackgroundProcess(const BackgroundProcess&) = delete;
    BackgroundProcess& operator=(const BackgroundProcess&) = delete;

    int pid() const { return pid_; }
    // False once it has exited (and then it is reaped).
    bool running();
    void stop();

private:
    int pid_ = -1;
    bool reaped_ = false;
};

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

// Sets (or, with nothing, unsets) a variable of this process's environment for the life of the
// object, for code under test that reads the environment itself.
class ScopedEnv {
public:
    ScopedEnv(std::string name, std::optional<std::string> value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name_;
    std::optional<std::string> old_;
};

// The whole content of a file; throws when it cannot be read.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& content);

}  // namespace veltrane::testing
