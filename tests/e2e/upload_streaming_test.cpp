// Uploads read from disk while they are sent: progress on a terminal, redirects that send the
// body again, files that change size on the way, and sources that are not regular files.
#include <unistd.h>

#include <condition_variable>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <regex>
#include <thread>

#include "service_test_fixture.hpp"
#include "shell_terminal.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

class UploadStreaming : public ServiceCommands {
protected:
    // A file of size bytes, none of them alike in a short stretch.
    std::string bigFile(const std::string& name, std::size_t size) {
        std::string content(size, '\0');
        for (std::size_t i = 0; i < size; ++i) content[i] = static_cast<char>((i * 7919) >> 3);
        const std::string path = session.home() + "/" + name;
        writeFile(path, content);
        return path;
    }

    // The run with its standard error on a terminal.
    ProcessResult runOnTerminal(const std::vector<std::string>& args) {
        auto e = session.env();
        for (const auto& [name, value] : env) e[name] = value;
        return runProgram(veltraneBinary(), args, e, true);
    }
};

// What a terminal receives from an upload of total bytes: the line drawn over itself, then wiped.
void expectProgressThenWipe(const std::string& err, const std::string& total) {
    const std::regex drawn("(\\rUploading [0-9.]+ (B|KiB|MiB) of " + total +
                           " \\([0-9]+%\\)(, [0-9.]+ (B|KiB|MiB|GiB)/s)? *)+\\r +\\r");
    EXPECT_TRUE(std::regex_match(err, drawn)) << err;
}

TEST_F(UploadStreaming, ProgressShowsOnATerminalAndIsWipedBeforeTheAnswer) {
    const std::string file = bigFile("video.bin", 8 << 20);
    server.fallback(Answer{201, R"({"id": "m1"})"});
    const std::vector<std::string> upload = {"media", "upload", "--site", "blog", "--path", file};
    const std::vector<std::string> request = {"api",    "request",      "--method", "POST",
                                              "--path", "/blog/media/", "--file",   "file=" + file};

    for (const auto& args : {upload, request}) {
        const ProcessResult shown = runOnTerminal(args);
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_NE(shown.out, "");
        expectProgressThenWipe(shown.err, "8.0 MiB");
        EXPECT_NE(server.requests().back().body.find(readFile(file)), std::string::npos);

        const ProcessResult piped = run(args);  // no terminal: exactly what scripts always saw
        EXPECT_EQ(piped.exitCode, 0) << piped.err;
        EXPECT_EQ(piped.out, shown.out);
        EXPECT_EQ(piped.err, "");
    }

    // A failed upload wipes its line before the error is reported.
    server.script({Answer{503, "busy"}});
    const ProcessResult failed = runOnTerminal(upload);
    EXPECT_EQ(failed.exitCode, 1);
    const std::size_t error = failed.err.find("Error: ");
    ASSERT_NE(error, std::string::npos) << failed.err;
    expectProgressThenWipe(failed.err.substr(0, error), "8.0 MiB");
    EXPECT_EQ(failed.err.rfind("Error: api request failed with status 503: busy\n", error), error);

    // A small file goes out too fast for a line.
    const std::string small = bigFile("small.bin", 1 << 20);
    const ProcessResult quiet = runOnTerminal({"media", "upload", "--site", "blog", "--path", small});
    EXPECT_EQ(quiet.exitCode, 0) << quiet.err;
    EXPECT_EQ(quiet.err, "");
}

// An interactive bash in a terminal 40 columns wide, where "up" uploads the file and the prompt
// shows the last status.
std::unique_ptr<ShellTerminal> startNarrowShell(const PeerSession& session,
                                                const std::map<std::string, std::string>& env,
                                                const std::string& file) {
    const std::string rc = session.home() + "/.bashrc";
    writeFile(rc, "PS1='[$?] $ '\nalias up='" + veltraneBinary() + " media upload --site blog --path " + file + "'\n");
    std::map<std::string, std::string> shellEnv = session.env();
    for (const auto& [name, value] : env) shellEnv[name] = value;
    shellEnv["PATH"] = "/usr/bin:/bin";
    shellEnv["TERM"] = "xterm";
    auto term = std::make_unique<ShellTerminal>(std::vector<std::string>{"bash", "--noprofile", "--rcfile", rc, "-i"},
                                                shellEnv, session.home(), session.home(), 40, 10);
    const std::string prompt = "[0] $ " + std::string(ShellTerminal::kCursor) + "\n";
    EXPECT_EQ(term->waitForScreen(prompt), prompt);
    return term;
}

// Polls the screen until the whole of it matches pattern, for 15 seconds at most.
::testing::AssertionResult screenMatches(ShellTerminal& term, const std::string& pattern) {
    const std::regex wanted(pattern);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(15);
    for (std::string seen = term.screen();; seen = term.screen()) {
        if (std::regex_match(seen, wanted)) return ::testing::AssertionSuccess();
        if (std::chrono::steady_clock::now() > deadline) {
            return ::testing::AssertionFailure() << "the screen:\n" << seen << "does not match " << pattern;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
}

// Holds back the server's reading of request bodies until opened; it opens when it goes, so that
// no connection of the server waits on it after a test has ended early.
class BodyGate {
public:
    explicit BodyGate(ScriptedServer& server) {
        server.onHead([state = state_](const RecordedRequest&) {
            std::unique_lock lock(state->mutex);
            state->opened.wait_for(lock, std::chrono::seconds(30), [&] { return state->open; });
        });
    }
    ~BodyGate() { open(); }
    BodyGate(const BodyGate&) = delete;
    BodyGate& operator=(const BodyGate&) = delete;

    void open() {
        {
            std::lock_guard lock(state_->mutex);
            state_->open = true;
        }
        state_->opened.notify_all();
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable opened;
        bool open = false;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

TEST_F(UploadStreaming, TheLineFitsANarrowTerminalAndGoesWithTheProcess) {
    const std::string file = bigFile("v.bin", 64 << 20);
    // Until the gate opens the upload stands still with what the socket took, its line on the screen.
    BodyGate gate(server);
    server.fallback(Answer{201, R"({"id": "m1"})"});
    auto term = startNarrowShell(session, env, file);
    const std::string cursor = ShellTerminal::kCursor;
    // One line of at most 39 columns (more would wrap): the rate is the first thing left out.
    const std::string line = "Uploading [1-9][0-9.]* (KiB|MiB) of 64\\.0 MiB \\([0-9]+%\\)" + cursor + "\n";

    // An interrupt: nothing of the line stays but the "^C" the terminal itself echoes.
    term->type("up");
    term->press({"Enter"});
    EXPECT_TRUE(screenMatches(*term, "\\[0\\] \\$ up\n" + line));
    term->press({"C-c"});
    EXPECT_TRUE(screenMatches(*term, "\\[0\\] \\$ up\n *(\\^C)?\n\\[130\\] \\$ " + cursor + "\n"));

    // A termination request: the shell's own report takes the line.
    term->press({"C-l"});
    term->type("up");
    term->press({"Enter"});
    ASSERT_TRUE(screenMatches(*term, "\\[130\\] \\$ up\n" + line));
    EXPECT_EQ(runProgram("/usr/bin/pkill", {"-TERM", "-f", "--", "--path " + file}).exitCode, 0);
    const std::string terminated = "[130] $ up\nTerminated\n[143] $ " + cursor + "\n";
    EXPECT_EQ(term->waitForScreen(terminated), terminated);

    // An upload that goes through at full speed leaves the answer alone on the screen.
    gate.open();
    term->press({"C-l"});
    term->type("up");
    term->press({"Enter"});
    const std::string answered = "[143] $ up\nid                       m1\n[0] $ " + cursor + "\n";
    EXPECT_EQ(term->waitForScreen(answered), answered);
}

TEST_F(UploadStreaming, ARedirectSendsTheFileAgain) {
    const std::string file = bigFile("photo.bin", 3 << 20);
    for (const int status : {307, 308}) {
        server.script({Answer{status, "", {{"Location", "/blog/media/again"}}}, Answer{201, R"({"id": "m2"})"}});
        const std::size_t before = requestCount();
        expectOut({"media", "upload", "--site", "blog", "--path", file}, "id                       m2\n");
        const std::vector<RecordedRequest> requests = server.requests();
        ASSERT_EQ(requests.size(), before + 2) << status;
        const RecordedRequest& first = requests[before];
        const RecordedRequest& again = requests[before + 1];
        EXPECT_EQ(again.method, "POST");
        EXPECT_EQ(again.target, "/blog/media/again");
        EXPECT_EQ(again.body, first.body) << status;
        EXPECT_EQ(again.header("Content-Length"), std::to_string(first.body.size()));
        EXPECT_NE(again.body.find(readFile(file)), std::string::npos);
    }
}

TEST_F(UploadStreaming, AFileThatChangesSizeOnTheWayEndsTheUpload) {
    const std::string file = session.home() + "/changing.bin";
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"shrinks", [&] { ASSERT_EQ(truncate(file.c_str(), 1 << 20), 0); }},
        {"grows", [&] { std::ofstream(file, std::ios::app) << "more"; }},
    };
    for (const auto& c : changes) {
        bigFile("changing.bin", 64 << 20);
        // Changed once the request's head is in, while most of the file is still to be read.
        server.onHead([&](const RecordedRequest&) { c.change(); });
        const std::size_t before = requestCount();
        expectError({"media", "upload", "--site", "blog", "--path", file},
                    "upload request failed: Post \"" + server.baseURL() + "/blog/media/\": " + file +
                        " changed size while it was being sent");
        EXPECT_EQ(requestCount(), before) << c.name << ": no request arrived whole";
    }
    server.onHead(nullptr);
}

TEST_F(UploadStreaming, SourcesThatAreNotRegularFilesAreReadFirst) {
    server.fallback(Answer{201, R"({"id": "m3"})"});
    // A process substitution: a pipe whose length nobody knows until it ends.
    const ProcessResult r = session.run(
        "/bin/bash", {"-c", "exec \"$0\" media upload --site blog --path <(printf 'from a pipe')", veltraneBinary()},
        env);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "id                       m3\n");
    const RecordedRequest request = server.requests().back();
    EXPECT_NE(request.body.find("\r\n\r\nfrom a pipe\r\n--"), std::string::npos) << request.body;

    // A kernel file that reports no size but has content.
    expectOut({"media", "upload", "--site", "blog", "--path", "/proc/self/status"}, "id                       m3\n");
    EXPECT_NE(server.requests().back().body.find("\r\n\r\nName:"), std::string::npos);
}

}  // namespace
}  // namespace veltrane::testing
