// Files that never end, given where the program reads a file whole before sending anything: a
// payload file, or a file of a multipart body that is no regular file. Each stops at 256 MiB in
// the words of its flag, sends nothing, and stays within an address-space limit far below what
// reading on would take.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

// A named pipe that a thread keeps full of zeros for as long as it lives.
class EndlessPipe {
public:
    explicit EndlessPipe(const std::string& path) : path_(path) {
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        // Opened for reading too, so that the pipe has a writer before the program opens it.
        fd_ = open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd_, 0);
        feeder_ = std::thread([this] {
            const std::string zeros(std::size_t{1} << 16, '\0');
            while (!stop_) {
                if (write(fd_, zeros.data(), zeros.size()) >= 0) continue;
                pollfd ready{fd_, POLLOUT, 0};
                poll(&ready, 1, 20);
            }
        });
    }
    ~EndlessPipe() {
        stop_ = true;
        feeder_.join();
        close(fd_);
    }
    EndlessPipe(const EndlessPipe&) = delete;
    EndlessPipe& operator=(const EndlessPipe&) = delete;

private:
    std::string path_;
    int fd_ = -1;
    std::atomic<bool> stop_{false};
    std::thread feeder_;
};

TEST_F(ServiceCommands, EndlessFilesStopAtTheCeilingAndNothingIsSent) {
    const std::string fifo = session.home() + "/endless";
    const EndlessPipe pipe(fifo);
    const std::string link = session.home() + "/zeros";
    ASSERT_EQ(symlink("/dev/zero", link.c_str()), 0);
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    std::vector<Case> cases;
    for (const std::string& file : {std::string("/dev/zero"), fifo}) {
        cases.push_back({{"api", "request", "--method", "POST", "--path", "/x", "--json-file", file},
                         "read json file: read " + file + ": file too large"});
        cases.push_back({{"--site", "blog", "posts", "create", "--file", file},
                         "read file \"" + file + "\": read " + file + ": file too large"});
        cases.push_back({{"--site", "blog", "media", "upload", "--path", file},
                         "copy file to multipart body: read " + file + ": file too large"});
        cases.push_back({{"api", "request", "--method", "POST", "--path", "/x", "--file", "f=" + file},
                         "copy file \"" + file + "\": read " + file + ": file too large"});
    }
    // A link to such a file is read as the file.
    cases.push_back({{"--site", "blog", "media", "upload", "--path", link},
                     "copy file to multipart body: read " + link + ": file too large"});
    for (const Case& c : cases) {
#if VELTRANE_SANITIZED_BUILD
        // The sanitizers reserve more address space than any limit would allow.
        const ProcessResult r = run(c.args);
        const std::string err = r.err + "status " + std::to_string(r.exitCode) + "\n";
#else
        const std::string err = runLimited(1024L * 1024, c.args).err;
#endif
        EXPECT_EQ(err.rfind("Error: " + c.message + "\n", 0), 0u) << err.substr(0, 300);
        EXPECT_TRUE(err.ends_with("status 1\n")) << err.substr(0, 300);
    }
    EXPECT_EQ(requestCount(), 0u);
}

}  // namespace
}  // namespace veltrane::testing
