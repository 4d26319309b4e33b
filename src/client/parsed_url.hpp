#pragma once
// A URL as libcurl parses it, the one parser of the program's URLs.
#include <memory>
#include <new>
#include <string>

#include "client/curl_library.hpp"

namespace veltrane::client {

class ParsedURL {
public:
    ParsedURL() : handle_(curlLibrary().url()) {
        if (handle_ == nullptr) throw std::bad_alloc();
    }
    ~ParsedURL() { curlLibrary().url_cleanup(handle_); }
    ParsedURL(const ParsedURL&) = delete;
    ParsedURL& operator=(const ParsedURL&) = delete;

    // Sets the whole URL, or resolves text against the one set before; what libcurl says of it.
    CURLUcode set(const std::string& text, unsigned int flags) {
        return curlLibrary().url_set(handle_, CURLUPART_URL, text.c_str(), flags);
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

}  // namespace veltrane::client
