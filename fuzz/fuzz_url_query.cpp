// The URL of a request as the command line builds it: a base URL (the first NUL-separated word),
// a path or path template (the second) and --query/--path-param items (the rest). A URL once
// prepared is sent as it is, so preparing it again must not change it; a query string must read
// back as the pairs it was written from.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/query.hpp"
#include "client/url.hpp"
#include "cmd/api/request_options.hpp"
#include "core/error.hpp"
#include "words.hpp"

namespace {

[[noreturn]] void fail(const char* what, const std::string& url) {
    std::fprintf(stderr, "%s: %s\n", what, url.c_str());
    std::abort();
}

void checkPreparedAgain(const std::string& url) {
    try {
        if (veltrane::client::prepareURL(url) != url) fail("preparing the URL again changed it", url);
    } catch (const veltrane::Error& e) {
        fail(("a prepared URL is refused: " + e.message()).c_str(), url);
    }
}

void prepare(const std::string& url) {
    std::string prepared;
    try {
        prepared = veltrane::client::prepareURL(url);
    } catch (const veltrane::Error&) {
        return;
    }
    checkPreparedAgain(prepared);
}

void queryRoundTrip(const std::string& raw) {
    const veltrane::client::Query query = veltrane::client::parseQuery(raw);
    const std::string encoded = veltrane::client::encodeQuery(query);
    if (veltrane::client::parseQuery(encoded) != query) fail("an encoded query reads back differently", encoded);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> words = veltrane::fuzz::splitWords(data, size);
    words.resize(std::max<std::size_t>(words.size(), 2));
    const std::string& base = words[0];
    const std::string& path = words[1];
    const std::vector<std::string> items(words.begin() + 2, words.end());

    prepare(base);
    queryRoundTrip(path);

    std::string filled;
    try {
        filled = veltrane::api::applyPathParams(path, items);
    } catch (const veltrane::Error&) {
        filled = path;
    }
    try {
        checkPreparedAgain(veltrane::api::buildRequestURL(base, filled, items));
    } catch (const veltrane::Error&) {
    }
    return 0;
}
