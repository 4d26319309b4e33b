#include "client/origin.hpp"

#include <memory>
#include <new>

#include "client/curl_library.hpp"
#include "text/ascii.hpp"

namespace veltrane::client {
namespace {

class ParsedURL {
public:
    ParsedURL() : handle_(curlLibrary().url()) {
        if (handle_ == nullptr) throw std::bad_alloc();
    }
    ~ParsedURL() { curlLibrary().url_cleanup(handle_); }
    ParsedURL(const ParsedURL&) = delete;
    ParsedURL& operator=(const ParsedURL&) = delete;

    bool set(const std::string& url) {
        return curlLibrary().url_set(
                   handle_, CURLUPART_URL, url.c_str(),
                   CURLU_NON_SUPPORT_SCHEME | CURLU_URLENCODE | CURLU_ALLOW_SPACE | CURLU_PATH_AS_IS) == CURLUE_OK;
    }
    // The part, empty when the URL has none.
    std::string part(CURLUPart which, unsigned int flags = 0) const {
        char* text = nullptr;
        if (curlLibrary().url_get(handle_, which, &text, flags) != CURLUE_OK) return {};
        const std::unique_ptr<char, decltype(curlLibrary().free)> owned(text, curlLibrary().free);
        return text;
    }

private:
    CURLU* handle_;
};

}  // namespace

std::optional<Origin> originOf(const std::string& url) {
    ParsedURL parsed;
    if (!parsed.set(url)) return std::nullopt;
    Origin origin{text::lowerASCII(parsed.part(CURLUPART_SCHEME)), text::lowerASCII(parsed.part(CURLUPART_HOST)),
                  parsed.part(CURLUPART_PORT, CURLU_DEFAULT_PORT)};
    if (origin.host.empty()) return std::nullopt;
    return origin;
}

}  // namespace veltrane::client
