// media upload: the multipart request read back part by part, and its failures.
#include "service_test_fixture.hpp"

namespace veltrane::testing {
namespace {

using Answer = ScriptedAnswer;

// One part of a multipart body, cut at its first empty line: the header lines without their final
// line break, and the bytes after it. The tests upload a file, take the latest recorded request
// and compare the parts from parseMultipart in order, so both the framing and the exact header
// text are checked.
struct Part {
    std::string headers;
    std::string content;
};

// The parts of a multipart body, checked for the layout on the way.
std::vector<Part> parseMultipart(const RecordedRequest& request) {
    const std::string contentType = request.header("Content-Type").value_or("");
    const std::string prefix = "multipart/form-data; boundary=";
    EXPECT_EQ(contentType.rfind(prefix, 0), 0u) << contentType;
    const std::string boundary = contentType.substr(prefix.size());
    const std::string& body = request.body;
    // The first delimiter has no line break before it, unlike those between parts, so it is
    // checked on its own and skipped by the start offset below.
    EXPECT_EQ(body.rfind("--" + boundary + "\r\n", 0), 0u);
    const std::string closing = "\r\n--" + boundary + "--\r\n";
    EXPECT_GE(body.size(), closing.size());
    EXPECT_EQ(body.substr(body.size() - closing.size()), closing);

    std::vector<Part> parts;
    const std::string separator = "\r\n--" + boundary + "\r\n";
    // Skips the opening delimiter: two dashes, the boundary and CR LF. For the boundary "abc" that
    // is "--abc\r\n", 7 bytes, or 3 + 4.
    std::size_t start = boundary.size() + 4;
    const std::size_t end = body.size() - closing.size();
    while (start <= end) {
        std::size_t next = body.find(separator, start);
        // The last part has no separator after it, so it runs up to the closing delimiter.
        // Advancing start from there by a separator's length takes it past end, which stops the
        // loop.
        if (next == std::string::npos || next > end) next = end;
        const std::string part = body.substr(start, next - start);
        // Only the first empty line divides headers from content; later ones belong to the
        // content. Each part is expected to have one.
        const std::size_t blank = part.find("\r\n\r\n");
        parts.push_back({part.substr(0, blank), part.substr(blank + 4)});
        start = next + separator.size();
    }
    return parts;
}

TEST_F(ServiceCommands, UploadSendsTheFileAndTheFields) {
    const std::string dir = session.home() + "/photos/cats";
    std::filesystem::create_directories(dir);
    // The explicit length of 10 keeps the NUL byte and the one after it; a plain literal would
    // stop after 8 bytes. The dashes that follow must not be taken for a delimiter.
    const std::string content = std::string("\x89PNG\r\n\x1a\n\x00\xff", 10) + "--not a boundary";
    writeFile(dir + "/cat.png", content);
    server.fallback(Answer{201, R"({"id": "m1"})"});

    expectOut({"media", "upload", "--site", "blog", "--path", dir + "/cat.png", "--title", "A cat", "--alt-text",
               "cat \"on\" mat"},
              "id                       m1\n");
    RecordedRequest request = server.requests().back();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.target, "/blog/media/");
    EXPECT_EQ(request.header("Accept"), "application/json");
    EXPECT_EQ(request.header("Authorization"), "Bearer tok");
    // The body is sent without first asking the server for a 100 Continue.
    EXPECT_EQ(request.header("Expect"), std::nullopt);
    std::vector<Part> parts = parseMultipart(request);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].headers,
              "Content-Disposition: form-data; name=\"file\"; filename=\"cat.png\"\r\n"
              "Content-Type: application/octet-stream");
    EXPECT_EQ(parts[0].content, content);
    // The file comes first, then the fields in alphabetical order. No --name was given, so the
    // name field is the file's base name. Quotes in a field's value need no escaping, as it is
    // content and not a header.
    EXPECT_EQ(parts[1].headers, "Content-Disposition: form-data; name=\"alt_text\"");
    EXPECT_EQ(parts[1].content, "cat \"on\" mat");
    EXPECT_EQ(parts[2].headers, "Content-Disposition: form-data; name=\"name\"");
    EXPECT_EQ(parts[2].content, "cat.png");
    EXPECT_EQ(parts[3].headers, "Content-Disposition: form-data; name=\"title\"");
    EXPECT_EQ(parts[3].content, "A cat");

    // Only the name, given; an empty file; a quote in the file name.
    const std::string odd = session.home() + "/say \"hi\".txt";
    writeFile(odd, "");
    expectOut({"media", "upload", "--site", "blog", "--path", odd, "--name", "greeting", "--description", ""},
              "id                       m1\n");
    parts = parseMultipart(server.requests().back());
    // Two parts, file and name: an empty --description adds no field, while an empty file is still
    // sent as a part with no content.
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[0].headers,
              "Content-Disposition: form-data; name=\"file\"; filename=\"say \\\"hi\\\".txt\"\r\n"
              "Content-Type: application/octet-stream");
    EXPECT_EQ(parts[0].content, "");
    EXPECT_EQ(parts[1].content, "greeting");

    // Line breaks and a quote in the file name stay inside the one header line.
    const std::string forged = session.home() + "/a\r\nX-Injected: yes\r\n\r\n\".txt";
    writeFile(forged, "x");
    expectOut({"media", "upload", "--site", "blog", "--path", forged}, "id                       m1\n");
    // Raw line breaks in the name would end the Content-Disposition line and start another header.
    // In the header CR becomes %0D, LF becomes %0A and the quote gets a backslash; the name field
    // carries the same name unchanged.
    parts = parseMultipart(server.requests().back());
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(
        parts[0].headers,
        "Content-Disposition: form-data; name=\"file\"; filename=\"a%0D%0AX-Injected: yes%0D%0A%0D%0A\\\".txt\"\r\n"
        "Content-Type: application/octet-stream");
    EXPECT_EQ(parts[0].content, "x");
    EXPECT_EQ(parts[1].content, "a\r\nX-Injected: yes\r\n\r\n\".txt");
}

TEST_F(ServiceCommands, UploadAnswersAndFailures) {
    const std::string file = session.home() + "/a.bin";
    writeFile(file, "data");
    // An empty or non-JSON answer still counts as success and is shown under "raw"; a JSON object
    // is shown by its members.
    const struct {
        Answer answer;
        std::string out;
    } answers[] = {
        {Answer{200, ""}, "raw                      \n"},
        {Answer{200, "OK"}, "raw                      OK\n"},
        {Answer{201, R"({"id": 1})"}, "id                       1\n"},
    };
    for (const auto& a : answers) {
        server.script({a.answer});
        expectOut({"media", "upload", "--site", "s", "--path", file}, a.out);
    }
    server.script({Answer{503, "busy"}});
    expectError({"media", "upload", "--site", "s", "--path", file}, "api request failed with status 503: busy");
    // Three answers plus the 503 make four requests; a retry would make it five.
    EXPECT_EQ(requestCount(), std::size(answers) + 1);  // one attempt only

    const std::string missing = session.home() + "/missing.png";
    expectError({"media", "upload", "--site", "s", "--path", missing},
                "open file: open " + missing + ": no such file or directory");
    // A directory can be opened, so the failure comes from the first read and has a different
    // message from the missing file. The count afterwards shows that neither case reached the
    // server.
    expectError({"media", "upload", "--site", "s", "--path", session.home()},
                "copy file to multipart body: read " + session.home() + ": is a directory");
    EXPECT_EQ(requestCount(), std::size(answers) + 1);
}

}  // namespace
}  // namespace veltrane::testing
