#include "keyring/pass_store.hpp"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/error.hpp"
#include "core/system_error.hpp"
#include "core/unique_fd.hpp"

extern char** environ;

namespace veltrane::keyring {
namespace {

std::string homeDir() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

// The program's environment with PASSWORD_STORE_DIR set to dir.
std::vector<std::string> passEnvironment(const std::string& dir) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::string_view(*e).rfind("PASSWORD_STORE_DIR=", 0) != 0) env.emplace_back(*e);
    }
    env.push_back("PASSWORD_STORE_DIR=" + dir);
    return env;
}

// Writes input to in while collecting what out delivers, until both are done; each end is
// closed as soon as it is finished with.
void exchange(UniqueFd& in, std::string_view input, UniqueFd& out, std::string* output) {
    if (input.empty()) in.reset();  // pass reads its input up to the end
    char buffer[65536];
    while (in || out) {
        pollfd fds[2] = {{in ? in.get() : -1, POLLOUT, 0}, {out ? out.get() : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw Error("pass: " + errnoText(errno));
        }
        if (in && fds[0].revents != 0) {
            const ssize_t n = write(in.get(), input.data(), input.size());
            if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
            if (input.empty() || (n < 0 && errno != EINTR && errno != EAGAIN)) in.reset();
        }
        if (out && fds[1].revents != 0) {
            const ssize_t n = read(out.get(), buffer, sizeof buffer);
            if (n > 0) output->append(buffer, static_cast<std::size_t>(n));
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) out.reset();
        }
    }
}

class Pass : public Store {
public:
    explicit Pass(std::string program) : program_(std::move(program)), dir_(passStoreDir()) {}

    std::optional<std::string> load(const std::string& key) override {
        if (!exists(key)) return std::nullopt;
        std::string output;
        run({"show", key}, {}, &output);
        return output;
    }

    void save(const std::string& key, const std::string& record) override {
        run({"insert", "-m", "-f", key}, record, nullptr);
    }

    void remove(const std::string& key) override {
        if (!exists(key)) return;
        run({"rm", "-f", key}, {}, nullptr);
    }

private:
    bool exists(const std::string& key) const {
        struct stat info {};
        return stat((dir_ + "/" + key + ".gpg").c_str(), &info) == 0;
    }

    // Runs pass directly (no shell) with its standard error passed through; output collects its
    // standard output when given, else that goes nowhere.
    void run(const std::vector<std::string>& args, std::string_view input, std::string* output) {
        int inPipe[2], outPipe[2];
        if (pipe2(inPipe, O_CLOEXEC) != 0) throw Error("pass: " + errnoText(errno));
        UniqueFd inRead(inPipe[0]), inWrite(inPipe[1]);
        if (pipe2(outPipe, O_CLOEXEC) != 0) throw Error("pass: " + errnoText(errno));
        UniqueFd outRead(outPipe[0]), outWrite(outPipe[1]);

        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, inRead.get(), 0);
        if (output != nullptr) {
            posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        std::vector<std::string> argv = {program_};
        argv.insert(argv.end(), args.begin(), args.end());
        std::vector<std::string> env = passEnvironment(dir_);
        std::vector<char*> argvPointers, envPointers;
        for (std::string& a : argv) argvPointers.push_back(a.data());
        argvPointers.push_back(nullptr);
        for (std::string& e : env) envPointers.push_back(e.data());
        envPointers.push_back(nullptr);

        pid_t pid;
        const int spawned = posix_spawn(&pid, program_.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
        posix_spawn_file_actions_destroy(&actions);
        if (spawned != 0) throw pathError("fork/exec", program_, spawned);
        inRead.reset();
        outWrite.reset();
        if (output == nullptr) outRead.reset();

        // Writing to a pass that quit early must be an error, not the end of this process.
        struct sigaction ignore {}, previous {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous);
        try {
            exchange(inWrite, input, outRead, output);
        } catch (...) {
            sigaction(SIGPIPE, &previous, nullptr);
            inWrite.reset();
            outRead.reset();
            waitpid(pid, nullptr, 0);
            throw;
        }
        sigaction(SIGPIPE, &previous, nullptr);

        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return;
        if (WIFEXITED(status)) throw Error("exit status " + std::to_string(WEXITSTATUS(status)));
        throw Error("signal: " + std::string(strsignal(WTERMSIG(status))));
    }

    std::string program_;
    std::string dir_;
};

}  // namespace

std::optional<std::string> findPass() {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string_view rest = path;
    while (true) {
        const std::size_t colon = rest.find(':');
        const std::string_view dir = rest.substr(0, colon);
        // Only absolute directories: a relative one would run whatever sits in the current directory.
        if (!dir.empty() && dir[0] == '/') {
            const std::string candidate = std::string(dir) + "/pass";
            struct stat info {};
            if (stat(candidate.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) return std::nullopt;
        rest.remove_prefix(colon + 1);
    }
}

std::string passStoreDir() {
    const char* fromEnvironment = std::getenv("PASSWORD_STORE_DIR");
    std::string dir = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "~/.password-store";
    if (dir.rfind("~/", 0) == 0) dir = homeDir() + dir.substr(1);
    return dir;
}

std::unique_ptr<Store> openPass(std::string program) { return std::make_unique<Pass>(std::move(program)); }

}  // namespace veltrane::keyring
