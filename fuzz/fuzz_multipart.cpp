// The multipart body built from the input's NUL-separated words: "name=value" adds a text part;
// "file:field=filename" or "pipe:field=filename" adds a file part whose content is the next word,
// held in a regular (memory) file or in a pipe. The body must read the same whole, in chunks and
// after a rewind, and split at its boundary into exactly the parts added, each with its header
// lines intact (no name can add or end one) and its content unchanged.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/multipart.hpp"
#include "words.hpp"

namespace {

using veltrane::UniqueFd;

struct Part {
    std::string name;
    std::optional<std::string> fileName;
    std::string content;
};

[[noreturn]] void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "%s: %.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0) fail("write the file part's content");
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

UniqueFd memoryFile(std::string_view content) {
    UniqueFd fd(memfd_create("part", MFD_CLOEXEC));
    if (!fd) fail("memfd_create");
    writeAll(fd.get(), content);
    if (lseek(fd.get(), 0, SEEK_SET) != 0) fail("lseek");
    return fd;
}

// A pipe's buffer holds this much, so the content can be written before the body reads it.
constexpr std::size_t kPipeCapacity = 65536;

UniqueFd pipeOf(std::string_view content) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) fail("pipe2");
    UniqueFd readEnd(ends[0]);
    UniqueFd writeEnd(ends[1]);
    writeAll(writeEnd.get(), content);
    return readEnd;
}

// A name as the part header carries it: line breaks as %0D and %0A.
std::string headerForm(std::string_view name) {
    std::string out;
    for (char c : name) {
        if (c == '\r') {
            out += "%0D";
        } else if (c == '\n') {
            out += "%0A";
        } else {
            out.push_back(c);
        }
    }
    return out;
}

// Reads the quoted text at the start of s (after its opening quote), undoing the backslashes;
// advances s past the closing quote.
std::string unquote(std::string_view& s) {
    std::string out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '"') {
            s.remove_prefix(i + 1);
            return out;
        }
        if (s[i] == '\\' && i + 1 < s.size()) ++i;
        out.push_back(s[i]);
    }
    fail("a part header's quoted name does not end");
}

void expectPrefix(std::string_view& s, std::string_view prefix) {
    if (s.substr(0, prefix.size()) != prefix) fail("a part header is not as expected", s);
    s.remove_prefix(prefix.size());
}

void checkPart(std::string_view segment, const Part& part) {
    expectPrefix(segment, "\r\n");
    const std::size_t headersEnd = segment.find("\r\n\r\n");
    if (headersEnd == std::string_view::npos) fail("a part has no end of headers");
    std::string_view headers = segment.substr(0, headersEnd);
    if (segment.substr(headersEnd + 4) != part.content) fail("a part's content changed", part.name);

    expectPrefix(headers, "Content-Disposition: form-data; name=\"");
    if (unquote(headers) != headerForm(part.name)) fail("a part's name changed", part.name);
    if (part.fileName) {
        expectPrefix(headers, "; filename=\"");
        if (unquote(headers) != headerForm(*part.fileName)) fail("a part's file name changed", *part.fileName);
        expectPrefix(headers, "\r\nContent-Type: application/octet-stream");
    }
    if (!headers.empty()) fail("a part header has more lines", headers);
}

void checkBody(const std::string& body, const std::string& boundary, const std::vector<Part>& parts) {
    // Every part, the first too, is then led by the same delimiter.
    const std::string text = parts.empty() ? body : "\r\n" + body;
    const std::string delimiter = "\r\n--" + boundary;
    std::vector<std::string_view> segments;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find(delimiter, start)) != std::string::npos; start = at + delimiter.size()) {
        segments.push_back(std::string_view(text).substr(start, at - start));
    }
    segments.push_back(std::string_view(text).substr(start));
    if (segments.size() != parts.size() + 2 || !segments.front().empty() || segments.back() != "--\r\n") {
        fail("the body does not split into its parts", body);
    }
    for (std::size_t i = 0; i < parts.size(); ++i) checkPart(segments[i + 1], parts[i]);
}

std::string readInChunks(const veltrane::client::RequestBody& body, std::size_t chunk) {
    std::string out;
    std::vector<char> buffer(chunk);
    for (std::size_t n; (n = body.read(buffer.data(), chunk)) > 0;) out.append(buffer.data(), n);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> words = veltrane::fuzz::splitWords(data, size);
    veltrane::client::MultipartBody multipart;
    std::vector<Part> parts;
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view word = words[i];
        const bool piped = word.starts_with("pipe:");
        if (!piped && !word.starts_with("file:")) {
            const std::size_t eq = word.find('=');
            const Part part{std::string(word.substr(0, eq)), std::nullopt,
                            eq == std::string_view::npos ? std::string() : std::string(word.substr(eq + 1))};
            multipart.addField(part.name, part.content);
            parts.push_back(part);
            continue;
        }
        const std::string_view fileItem = word.substr(5);
        const std::size_t split = fileItem.find('=');
        Part part{std::string(fileItem.substr(0, split)),
                  split == std::string_view::npos ? std::string() : std::string(fileItem.substr(split + 1)),
                  i + 1 < words.size() ? words[++i] : std::string()};
        multipart.addFile(
            part.name, *part.fileName,
            piped && part.content.size() <= kPipeCapacity ? pipeOf(part.content) : memoryFile(part.content),
            "part " + std::to_string(parts.size()));
        parts.push_back(std::move(part));
    }
    const std::string contentType = multipart.contentType();
    const std::string boundary = contentType.substr(contentType.find("boundary=") + 9);
    const veltrane::client::RequestBody body = multipart.finish();

    const std::string chunked = readInChunks(body, 1 + size % 97);
    const std::string whole = body.readAll();
    if (whole.size() != body.size()) fail("the body's size is not its length");
    checkBody(whole, boundary, parts);
    if (chunked != whole) fail("the body reads differently in chunks");
    body.rewind();
    if (readInChunks(body, 4096) != whole) fail("the body reads differently after a rewind");
    return 0;
}
