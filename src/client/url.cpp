#include "client/url.hpp"

#include "client/parsed_url.hpp"
#include "client/query.hpp"
#include "core/error.hpp"
#include "text/ascii.hpp"
#include "text/hex.hpp"
#include "text/quote.hpp"

#include <algorithm>

namespace veltrane::client {
namespace {

// Bytes a path may hold as they are.
bool pathByte(unsigned char c) {
    if (text::isAlphaNumericASCII(static_cast<char>(c))) return true;
    switch (c) {
        case '-':
        case '_':
        case '.':
        case '~':
        case '$':
        case '&':
        case '+':
        case ',':
        case '/':
        case ':':
        case ';':
        case '=':
        case '@': return true;
        default: return false;
    }
}

// Also allowed in a path that is already encoded.
bool encodedPathByte(unsigned char c) {
    switch (c) {
        case '!':
        case '\'':
        case '(':
        case ')':
        case '*':
        case '[':
        case ']':
        case '%': return true;
        default: return pathByte(c);
    }
}

bool schemeByte(unsigned char c) {
    return text::isAlphaNumericASCII(static_cast<char>(c)) || c == '+' || c == '-' || c == '.';
}

[[noreturn]] void fail(const std::string& url, const std::string& reason) {
    throw Error(std::string("parse ").append(text::quote(redactedURL(url))).append(": ").append(reason));
}

std::string unescapePath(const std::string& url, std::string_view path) {
    Unescaped unescaped = percentDecoded(path);
    if (unescaped.brokenAt != std::string_view::npos) {
        fail(url, "invalid URL escape " + text::quote(path.substr(unescaped.brokenAt, 3)));
    }
    return std::move(unescaped.text);
}

std::string encodePath(std::string_view path) {
    std::string out;
    for (char c : path) {
        const auto b = static_cast<unsigned char>(c);
        if (pathByte(b)) {
            out.push_back(c);
        } else {
            appendPercentEncoded(out, b);
        }
    }
    return out;
}

std::string encodeQueryBytes(std::string_view query) {
    std::string out;
    for (char c : query) {
        const auto b = static_cast<unsigned char>(c);
        if (b == ' ' || b >= 0x80) {
            appendPercentEncoded(out, b);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

}  // namespace

Unescaped percentDecoded(std::string_view s) {
    Unescaped out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out.text.push_back(s[i]);
            continue;
        }
        if (i + 2 >= s.size() || text::hexDigitValue(s[i + 1]) < 0 || text::hexDigitValue(s[i + 2]) < 0) {
            out.brokenAt = i;
            return out;
        }
        out.text.push_back(static_cast<char>(text::hexDigitValue(s[i + 1]) * 16 + text::hexDigitValue(s[i + 2])));
        i += 2;
    }
    return out;
}

std::string prepareURL(const std::string& url) {
    for (char c : url) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x20 || b == 0x7F) fail(url, "net/url: invalid control character in URL");
    }
    std::string_view rest(url);
    rest = rest.substr(0, rest.find('#'));

    std::string prepared;
    const std::size_t scheme = rest.find("://");
    if (scheme == std::string_view::npos) {
        prepared = std::string(rest);  // left for the check below to refuse
    } else {
        const std::size_t pathStart = std::min(rest.find_first_of("/?", scheme + 3), rest.size());
        const std::size_t queryStart = std::min(rest.find('?', pathStart), rest.size());
        const std::string_view path = rest.substr(pathStart, queryStart - pathStart);
        prepared = std::string(rest.substr(0, pathStart));
        const std::string unescaped = unescapePath(url, path);
        bool valid = true;
        for (char c : path) valid = valid && encodedPathByte(static_cast<unsigned char>(c));
        prepared += valid ? std::string(path) : encodePath(unescaped);
        if (queryStart < rest.size()) prepared.append("?").append(encodeQueryBytes(rest.substr(queryStart + 1)));
    }

    const CURLUcode checked = ParsedURL().set(prepared, CURLU_PATH_AS_IS);
    if (checked != CURLUE_OK) fail(url, curlLibrary().url_strerror(checked));
    return prepared;
}

std::string resolveReference(const std::string& base, const std::string& reference) {
    // The flags libcurl itself resolves a redirect's target with.
    constexpr unsigned int kFlags = CURLU_NON_SUPPORT_SCHEME | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS;
    ParsedURL parsed;
    if (parsed.set(base, kFlags) != CURLUE_OK || parsed.set(reference, kFlags) != CURLUE_OK) return reference;
    return parsed.part(CURLUPART_URL);
}

std::string redactedURL(std::string_view url) {
    // The authority follows the scheme and its slashes (however many: the text may be one that
    // is refused later) and runs to the path, query or fragment; the user information is what
    // comes before its last "@", the password what follows the first ":" in that.
    const std::size_t colon = url.find(':');
    if (colon == std::string_view::npos || colon == 0) return std::string(url);
    for (char c : url.substr(0, colon)) {
        if (!schemeByte(static_cast<unsigned char>(c))) return std::string(url);
    }
    const std::size_t start = std::min(url.find_first_not_of('/', colon + 1), url.size());
    const std::string_view authority = url.substr(start, url.find_first_of("/?#", start) - start);
    const std::size_t at = authority.rfind('@');
    const std::size_t password = authority.find(':');
    if (at == std::string_view::npos || password == std::string_view::npos || password > at) return std::string(url);
    return std::string(url.substr(0, start + password + 1)) + "xxxxx" + std::string(url.substr(start + at));
}

std::string methodName(const std::string& method) {
    std::string name = method;
    for (std::size_t i = 1; i < name.size(); ++i) {
        if (name[i] >= 'A' && name[i] <= 'Z') name[i] = static_cast<char>(name[i] - 'A' + 'a');
    }
    return name;
}

std::string requestFailureText(const std::string& method, const std::string& url, const std::string& reason) {
    return methodName(method) + " " + text::quote(redactedURL(url)) + ": " + reason;
}

}  // namespace veltrane::client
