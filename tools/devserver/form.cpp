/*
 * Cuts a form body at each "&" and then at "=", and decodes the pieces only afterwards, so an
 * escaped separator stays part of its text: a%26b=1 gives the name a&b. Repeated names are all
 * kept.
 */
#include "form.hpp"

namespace veltrane::devserver {
namespace {

int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string decode(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out.push_back(' ');
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            // %4a gives 4 * 16 + 10 = 74, the letter J.
            out.push_back(static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2])));
            i += 2;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

std::multimap<std::string, std::string> parseForm(std::string_view body) {
    std::multimap<std::string, std::string> fields;
    while (!body.empty()) {
        const std::size_t amp = body.find('&');
        const std::string_view pair = body.substr(0, amp);
        // After the last pair the rest must become empty, or the loop would not end.
        body = amp == std::string_view::npos ? std::string_view() : body.substr(amp + 1);
        if (pair.empty()) continue;
        // Only the first "=" separates: a=b=c gives a the value b=c.
        const std::size_t eq = pair.find('=');
        if (eq == std::string_view::npos) {
            fields.emplace(decode(pair), "");
        } else {
            fields.emplace(decode(pair.substr(0, eq)), decode(pair.substr(eq + 1)));
        }
    }
    return fields;
}

}  // namespace veltrane::devserver
