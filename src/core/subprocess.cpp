/*
 * Starts a program with posix_spawn, exchanges data with it over pipes and reaps it. runChild sets
 * up pipes, arguments and environment, spawns, closes the child's ends on this side, and lets
 * exchange move the data before it collects the wait status. findProgram and childEnvironment
 * share one PATH walk, so both follow the same rule on relative entries. A program that runs but
 * fails raises no exception: the caller has to ask ChildResult.
 */
#include "core/subprocess.hpp"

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

#include "core/error.hpp"
#include "core/system_error.hpp"
#include "core/unique_fd.hpp"

extern char** environ;

namespace veltrane {
namespace {

// The pointers lead into the strings of items, which must stay alive and unmodified until the
// spawn; the closing null marks the end of the list for posix_spawn.
std::vector<char*> pointers(std::vector<std::string>& items) {
    std::vector<char*> out;
    out.reserve(items.size() + 1);
    for (std::string& s : items) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

// Calls visit with each absolute directory of a PATH value, in order, until it returns true.
template <typename Visit>
void forEachAbsoluteDirectory(std::string_view path, Visit visit) {
    while (true) {
        const std::size_t colon = path.find(':');
        const std::string_view dir = path.substr(0, colon);
        if (!dir.empty() && dir[0] == '/' && visit(dir)) return;
        if (colon == std::string_view::npos) return;
        path.remove_prefix(colon + 1);
    }
}

// environment (this process's when empty) with the relative entries of PATH left out.
std::vector<std::string> childEnvironment(const std::vector<std::string>& environment) {
    std::vector<std::string> env;
    if (environment.empty()) {
        for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    } else {
        env = environment;
    }
    constexpr std::string_view kPath = "PATH=";
    for (std::string& entry : env) {
        if (entry.compare(0, kPath.size(), kPath) != 0) continue;
        std::string kept;
        // Returning false keeps the walk going through the whole value: "/usr/bin::bin:/bin"
        // becomes "/usr/bin:/bin".
        forEachAbsoluteDirectory(std::string_view(entry).substr(kPath.size()), [&](std::string_view dir) {
            if (!kept.empty()) kept.push_back(':');
            kept.append(dir);
            return false;
        });
        entry = std::string(kPath) + kept;
    }
    return env;
}

// Writes input to in while collecting what out delivers, until both are done; each end is
// closed as soon as it is finished with, so the child sees the end of its input.
void exchange(UniqueFd& in, std::string_view input, UniqueFd& out, std::string& output) {
    if (input.empty()) in.reset();
    char buffer[65536];
    while (in || out) {
        // poll skips negative descriptors, so a finished end stays in its slot as -1 and the
        // indexes do not shift.
        pollfd fds[2] = {{in ? in.get() : -1, POLLOUT, 0}, {out ? out.get() : -1, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            throw Error("poll: " + errnoText(errno));
        }
        // Hang-ups and errors count as events too; ignoring them would leave the end open and make
        // poll return at once, over and over.
        if (in && fds[0].revents != 0) {
            const ssize_t n = write(in.get(), input.data(), input.size());
            if (n > 0) input.remove_prefix(static_cast<std::size_t>(n));
            // A failed write, such as EPIPE from a child that stopped reading, drops the rest of
            // the input without an exception.
            if (input.empty() || (n < 0 && errno != EINTR && errno != EAGAIN)) in.reset();
        }
        if (out && fds[1].revents != 0) {
            const ssize_t n = read(out.get(), buffer, sizeof buffer);
            if (n > 0) output.append(buffer, static_cast<std::size_t>(n));
            // Zero means that every copy of the write end is closed, so a process the child left
            // running with its output inherited delays this.
            if (n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN)) out.reset();
        }
    }
}

// Writing to a child that quit early must be an error, not the end of this process.
class IgnoreSigpipe {
public:
    IgnoreSigpipe() {
        struct sigaction ignore {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &ignore, &previous_);
    }
    ~IgnoreSigpipe() { sigaction(SIGPIPE, &previous_, nullptr); }

private:
    struct sigaction previous_ {};
};

}  // namespace

std::optional<std::string> findProgram(std::string_view name) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::optional<std::string> found;
    forEachAbsoluteDirectory(path, [&](std::string_view dir) {
        std::string candidate = std::string(dir) + "/" + std::string(name);
        struct stat info {};
        // Directories can pass the X_OK test too, hence the check for a regular file; stat follows
        // symbolic links, so a link to a program qualifies.
        if (stat(candidate.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || access(candidate.c_str(), X_OK) != 0) {
            return false;
        }
        found = std::move(candidate);
        return true;
    });
    return found;
}

bool ChildResult::succeeded() const { return WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0; }

std::string ChildResult::failure() const {
    if (WIFEXITED(waitStatus)) return "exit status " + std::to_string(WEXITSTATUS(waitStatus));
    if (WIFSIGNALED(waitStatus)) return std::string("signal: ") + strsignal(WTERMSIG(waitStatus));
    return "exit status unknown";
}

ChildResult runChild(const std::string& program, const std::vector<std::string>& args,
                     const std::vector<std::string>& environment, std::string_view input, ChildOutput output) {
    int inPipe[2], outPipe[2];
    if (pipe2(inPipe, O_CLOEXEC) != 0) throw Error("pipe: " + errnoText(errno));
    UniqueFd inRead(inPipe[0]), inWrite(inPipe[1]);
    if (pipe2(outPipe, O_CLOEXEC) != 0) throw Error("pipe: " + errnoText(errno));
    UniqueFd outRead(outPipe[0]), outWrite(outPipe[1]);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The copy made by dup2 lacks the close-on-exec flag, so descriptor 0 survives exec while the
    // original pipe ends close.
    posix_spawn_file_actions_adddup2(&actions, inRead.get(), 0);
    if (output == ChildOutput::Discard) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 1);
    }
    if (output == ChildOutput::CaptureCombined) posix_spawn_file_actions_adddup2(&actions, outWrite.get(), 2);

    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> env = childEnvironment(environment);
    std::vector<char*> argvPointers = pointers(argv);
    std::vector<char*> envPointers = pointers(env);

    pid_t pid;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argvPointers.data(), envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (spawned != 0) throw pathError("fork/exec", program, spawned);
    inRead.reset();
    // While this process held a write end, the read in exchange could never see the end of the
    // output.
    outWrite.reset();
    if (output == ChildOutput::Discard) outRead.reset();

    ChildResult result;
    {
        // The guard starts after the spawn, because an ignored signal stays ignored across exec
        // and the child would inherit that.
        IgnoreSigpipe guard;
        try {
            exchange(inWrite, input, outRead, result.output);
        } catch (...) {
            // Both ends close before the wait, so a child blocked on either pipe gets end of input
            // or a write error instead of holding up waitpid.
            inWrite.reset();
            outRead.reset();
            waitpid(pid, nullptr, 0);
            throw;
        }
    }
    // Leaving on EINTR would keep waitStatus at 0, which succeeded takes for success.
    while (waitpid(pid, &result.waitStatus, 0) < 0 && errno == EINTR) {
    }
    return result;
}

}  // namespace veltrane
