/*
 * Starts child programs for the tests and manages the temporary files and environment variables
 * around them. One path runs a program to its end and collects its output; the other keeps a child
 * in the background until it is stopped or its object goes. Both build the child's environment
 * from this process's own plus a map of changes, in which an empty value removes a variable. The
 * directory and environment helpers undo their effect on destruction, so their scope must enclose
 * the runs that depend on them.
 */
#include "process.hpp"

#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace veltrane::testing {
namespace {

// Merges changes over the inherited environment: {HOME: "/tmp/x", XDG_CONFIG_HOME: ""} yields
// HOME=/tmp/x and no XDG_CONFIG_HOME at all, whatever this process has.
std::vector<std::string> buildEnvironment(std::map<std::string, std::string> changes) {
    // In sanitizer builds a report, a leak at exit among them, must never pass for a program's
    // own exit status 1, whichever way a test starts it.
    changes.try_emplace("ASAN_OPTIONS", "exitcode=86");
    changes.try_emplace("UBSAN_OPTIONS", "halt_on_error=1:exitcode=86");
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        // An inherited entry named in changes is dropped here, so no name appears twice. That
        // includes the two sanitizer options: the caller's map can override the defaults above, an
        // inherited value cannot.
        if (changes.count(name) == 0) env.push_back(std::move(entry));
    }
    for (const auto& [name, value] : changes) {
        if (!value.empty()) env.push_back(name + "=" + value);
    }
    return env;
}

// ends[0] is where the test reads, ends[1] what the program writes to: a pipe, or a
// pseudo-terminal in raw mode (its master side, then its slave side).
void openOutputChannel(int ends[2], bool terminal) {
    if (!terminal) {
        if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
        return;
    }
    // Raw mode keeps the terminal from turning "\n" into "\r\n", so captured bytes match what the
    // program wrote.
    termios raw{};
    cfmakeraw(&raw);
    if (openpty(&ends[0], &ends[1], nullptr, &raw, nullptr) != 0) throw std::runtime_error("openpty");
    // openpty has no close-on-exec flag, so it is set afterwards on both ends.
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    fcntl(ends[1], F_SETFD, FD_CLOEXEC);
}

// The result points into items, which must outlive it and stay unmodified. The closing null is
// what exec expects at the end of argv and envp.
std::vector<char*> pointers(std::vector<std::string>& items) {
    std::vector<char*> out;
    for (std::string& s : items) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

}  // namespace

ProcessResult runProgram(const std::string& program, const std::vector<std::string>& args,
                         const std::map<std::string, std::string>& env, bool errOnTerminal, bool outOnTerminal) {
    int outPipe[2], errPipe[2];
    openOutputChannel(outPipe, outOnTerminal);
    openOutputChannel(errPipe, errOnTerminal);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The duplicates at 1 and 2 stay open across exec, while the original descriptors close by
    // their close-on-exec flag.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = buildEnvironment(env);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(envp);

    pid_t pid;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // The parent must drop its write ends, or the reads below would never see the end of the
    // output.
    close(outPipe[1]);
    close(errPipe[1]);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) {
        close(outPipe[0]);
        close(errPipe[0]);
        throw std::runtime_error("spawn " + program + ": " + std::strerror(spawned));
    }

    ProcessResult result;
    // Both outputs are drained together; reading one to its end first could deadlock with a child
    // blocked on a full second pipe.
    pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
    std::string* sinks[2] = {&result.out, &result.err};
    int open = 2;
    char buffer[65536];
    while (open > 0) {
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0) continue;
            const ssize_t n = read(fds[i].fd, buffer, sizeof buffer);
            if (n > 0) {
                sinks[i]->append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                // A pseudo-terminal master reports EIO, not a zero read, once the slave side is
                // closed, so an error other than EINTR also counts as the end. The -1 makes poll
                // skip this slot from now on.
                close(fds[i].fd);
                fds[i].fd = -1;
                --open;
            }
        }
    }

    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) result.signal = WTERMSIG(status);
    return result;
}

// Returns once the child is forked, not once it is ready. A failed exec shows up only as an early
// exit with status 127 and a line in the log. The listener, if given, becomes descriptor 3 in the
// child; the caller still owns and closes its own copy.
BackgroundProcess::BackgroundProcess(const std::string& program, const std::vector<std::string>& args,
                                     const std::map<std::string, std::string>& env, const std::string& input,
                                     const std::string& logPath, int listener) {
    // The input goes into the pipe before the child exists: up to PIPE_BUF that never blocks, and
    // there is no write to a reader that may already have died.
    if (input.size() > PIPE_BUF) throw std::invalid_argument("background input too long");
    int inPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe");
    const bool written = write(inPipe[1], input.data(), input.size()) == static_cast<ssize_t>(input.size());
    // With the write end closed, the child reads end of file right after the input, even when that
    // is empty.
    close(inPipe[1]);
    const std::string logName = logPath.empty() ? "/dev/null" : logPath;
    const int log = open(logName.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (!written || log < 0) {
        close(inPipe[0]);
        if (log >= 0) close(log);
        throw std::runtime_error("cannot prepare the input or log of " + program);
    }

    // Built before the fork, because allocating memory in the child is not async-signal-safe.
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> envp = buildEnvironment(env);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(envp);

    // fork rather than posix_spawn: the child must ask for SIGKILL when the test binary dies, so
    // that a crash or an abort does not leave it running. Only async-signal-safe calls after fork.
    const pid_t parent = getpid();
    const pid_t pid = fork();
    if (pid == 0) {
        // The parent may die before prctl takes effect; the changed parent PID then reveals it.
        if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || getppid() != parent) _exit(127);
        if (dup2(inPipe[0], 0) < 0 || dup2(log, 1) < 0 || dup2(log, 2) < 0) _exit(127);
        // dup2 onto itself would leave close-on-exec set.
        if (listener >= 0 && (listener == 3 ? fcntl(3, F_SETFD, 0) : dup2(listener, 3)) < 0) _exit(127);
        execve(program.c_str(), argvPointers.data(), envPointers.data());
        static const char message[] = "exec failed\n";
        (void)!write(2, message, sizeof message - 1);
        _exit(127);
    }
    // Saved before the close calls can overwrite it.
    const int forkError = errno;
    close(inPipe[0]);
    close(log);
    if (pid < 0) throw std::runtime_error("fork " + program + ": " + std::strerror(forkError));
    pid_ = pid;
}

BackgroundProcess::~BackgroundProcess() { stop(); }

// Also reaps the child when it has exited. After that the PID may belong to another process, so
// reaped_ guards against waiting on it or signalling it again.
bool BackgroundProcess::running() {
    if (reaped_) return false;
    int status = 0;
    const pid_t r = waitpid(pid_, &status, WNOHANG);
    if (r == 0) return true;
    if (r < 0 && errno == EINTR) return true;
    reaped_ = true;
    return false;
}

// Does nothing when the child is already gone, so an explicit call followed by the destructor is
// fine. SIGTERM gets two seconds before SIGKILL.
void BackgroundProcess::stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (running() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (reaped_) return;
    kill(pid_, SIGKILL);
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
}

std::string veltraneBinary() { return VELTRANE_BINARY; }

TempDir::TempDir() {
    char pattern[] = "/tmp/veltrane-test-XXXXXX";
    if (mkdtemp(pattern) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
}

TempDir::~TempDir() {
    std::error_code ignored;
    // Removal needs write and search permission on the directory, which a test may have taken
    // away. Errors are ignored because a destructor must not throw.
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
}

// The caller's HOME and XDG_CONFIG_HOME win over these defaults. The temporary home is deleted on
// return, so a test that inspects files afterwards must pass its own.
ProcessResult runVeltrane(const std::vector<std::string>& args, std::map<std::string, std::string> env) {
    TempDir home;
    env.try_emplace("HOME", home.path());
    env.try_emplace("XDG_CONFIG_HOME", "");
    return runProgram(veltraneBinary(), args, env);
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

namespace {

// Here an empty string sets an empty variable; only nullopt unsets it.
void setOrUnset(const std::string& name, const std::optional<std::string>& value) {
    if (value) {
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}

}  // namespace

ScopedEnv::ScopedEnv(std::string name, std::optional<std::string> value) : name_(std::move(name)) {
    // Copied before the change, since setenv may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name_.c_str())) old_ = old;
    setOrUnset(name_, value);
}

ScopedEnv::~ScopedEnv() { setOrUnset(name_, old_); }

void writeFile(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
    if (!out) throw std::runtime_error("cannot write " + path);
}

}  // namespace veltrane::testing
