// key=value items (the input's NUL-separated words) as --query, --form and --field give them.
// Every pair kept has a non-empty key without "=", both halves trimmed, and a form body made of
// the items reads back as exactly those pairs.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "client/query.hpp"
#include "cmd/api/payload.hpp"
#include "cmd/api/request_options.hpp"
#include "text/unicode.hpp"
#include "words.hpp"

namespace {

[[noreturn]] void fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "%s: %s\n", what, detail.c_str());
    std::abort();
}

bool trimmed(const std::string& s) { return veltrane::text::trimSpace(s).size() == s.size(); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> items = veltrane::fuzz::splitWords(data, size);
    const veltrane::api::KeyValues pairs = veltrane::api::parseKeyValuePairs(items);
    for (const auto& [key, value] : pairs) {
        if (key.empty() || key.find('=') != std::string::npos || !trimmed(key)) fail("a key is not as split", key);
        if (!trimmed(value)) fail("a value is not trimmed", value);
    }

    veltrane::api::requestOptions options;
    options.FormPairs = items;
    const veltrane::api::Payload form = veltrane::api::buildPayload(options);
    if (!items.empty()) {
        if (!form.body) fail("form items gave no body", std::to_string(items.size()));
        const std::string body = form.body->readAll();
        veltrane::client::Query expected;
        for (const auto& [key, value] : pairs) expected[key] = {value};
        if (veltrane::client::parseQuery(body) != expected) fail("the form body reads back differently", body);
    }
    return 0;
}
