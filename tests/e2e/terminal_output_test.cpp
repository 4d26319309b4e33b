// What the service says reaches a terminal with its control characters shown, not acted on: a
// title cannot retitle or recolour the user's terminal, nor a carriage return forge a line.
// Through pipes every byte stays exactly as served.
#include <regex>

#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

class TerminalOutput : public ServiceCommands {
protected:
    // The run with stdout and stderr each on a terminal of its own.
    ProcessResult runOnTerminals(const std::vector<std::string>& args) {
        auto e = session.env();
        for (const auto& [name, value] : env) e[name] = value;
        return runProgram(veltraneBinary(), args, e, true, true);
    }
};

// The logged line's date and time, which differ from run to run.
std::string withoutTimestamp(const std::string& err) {
    static const std::regex stamp("(^|\n)[0-9]{4}/[0-9]{2}/[0-9]{2} [0-9]{2}:[0-9]{2}:[0-9]{2} ");
    return std::regex_replace(err, stamp, "$1<time> ");
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

TEST_F(TerminalOutput, AnswersAreShownWithVisibleControls) {
    const std::string posts =
        R"([{"id": 1, "title": "\u001b]0;pwned\u0007Hi\rthere", "note": "caf\u00e9 \u0085\u007f"}])";
    const std::string raw = "plain \x1b[2Jtext\r";
    const struct {
        std::vector<std::string> args;
        std::string body;
        std::string piped;
        std::string terminal;
    } cases[] = {
        {{"sites", "list"},
         posts,
         "[1]\n"
         "id                       1\n"
         "note                     caf\u00e9 \u0085\x7f\n"
         "title                    \x1b]0;pwned\x07"
         "Hi\rthere\n"
         "\n",
         "[1]\n"
         "id                       1\n"
         "note                     caf\u00e9 \\u0085^?\n"
         "title                    ^[]0;pwned^GHi^Mthere\n"
         "\n"},
        {{"sites", "list", "--output", "json"},
         posts,
         "[\n  {\n    \"id\": 1,\n    \"note\": \"caf\u00e9 \u0085\x7f\",\n"
         "    \"title\": \"\\u001b]0;pwned\\u0007Hi\\rthere\"\n  }\n]\n",
         "[\n  {\n    \"id\": 1,\n    \"note\": \"caf\u00e9 \\u0085^?\",\n"
         "    \"title\": \"\\u001b]0;pwned\\u0007Hi\\rthere\"\n  }\n]\n"},
        {{"api", "request", "--method", "GET", "--path", "/raw"}, raw, raw + "\n", "plain ^[[2Jtext^M\n"},
        {{"api", "endpoints"},
         R"({"paths": {"/p\u001b[2J\r": {"get": {}}}})",
         "GET    /p\x1b[2J\r\n\nTotal endpoints: 1\n",
         "GET    /p^[[2J^M\n\nTotal endpoints: 1\n"},
    };
    for (const auto& c : cases) {
        server.fallback(Answer{200, c.body});
        const ProcessResult piped = run(c.args);
        EXPECT_EQ(piped.exitCode, 0) << piped.err;
        EXPECT_EQ(piped.out, c.piped) << c.args[0];
        EXPECT_EQ(piped.err, "");

        const ProcessResult shown = runOnTerminals(c.args);
        EXPECT_EQ(shown.exitCode, 0) << shown.err;
        EXPECT_EQ(shown.out, c.terminal) << c.args[0];
        EXPECT_EQ(shown.err, "");
    }
}

TEST_F(TerminalOutput, ErrorBodiesAreShownWithVisibleControls) {
    const std::string body = "\x1b[31mboom\x1b[0m\r2000/01/01 00:00:00 forged \u009b2J";
    const std::string visible = "^[[31mboom^[[0m^M2000/01/01 00:00:00 forged \\u009b2J";
    server.fallback(Answer{400, body});

    const ProcessResult piped = run({"sites", "list"});
    EXPECT_EQ(piped.exitCode, 1);
    const std::string message = "api request failed with status 400: " + body;
    EXPECT_EQ(piped.err.rfind("Error: " + message + "\n", 0), 0u) << piped.err;
    EXPECT_EQ(piped.err.substr(piped.err.size() - message.size() - 1), message + "\n") << piped.err;

    const ProcessResult shown = runOnTerminals({"sites", "list"});
    EXPECT_EQ(shown.exitCode, 1);
    EXPECT_EQ(shown.out, "");
    // The same report, the body shown visibly in both the error line and the logged line.
    EXPECT_EQ(withoutTimestamp(shown.err), replaceAll(withoutTimestamp(piped.err), body, visible));
    EXPECT_EQ(shown.err.find('\x1b'), std::string::npos) << shown.err;
    EXPECT_EQ(shown.err.find('\r'), std::string::npos) << shown.err;
}

}  // namespace
}  // namespace veltrane::testing
