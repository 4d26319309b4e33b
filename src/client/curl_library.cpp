#include "client/curl_library.hpp"

#include <dlfcn.h>

#include "core/error.hpp"

namespace veltrane::client {
namespace {

// A library loaded for the rest of the process. Lazy binding: of libcurl and the libraries behind
// it, only the functions a request calls are ever looked up, which makes loading it several
// milliseconds cheaper.
class Loaded {
public:
    Loaded(const char* file, const char* name) : library_(dlopen(file, RTLD_LAZY | RTLD_LOCAL)), name_(name) {
        if (library_ == nullptr) fail();
    }

    template <typename Function>
    void resolve(const char* symbol, Function& target) const {
        void* found = dlsym(library_, symbol);
        if (found == nullptr) fail();
        target = reinterpret_cast<Function>(found);
    }

private:
    [[noreturn]] void fail() const { throw Error(std::string("load ") + name_ + ": " + dlerror()); }

    void* library_;
    const char* name_;
};

CurlLibrary loadCurl() {
    const Loaded library("libcurl.so.4", "libcurl");
    CurlLibrary curl{};
    library.resolve("curl_easy_init", curl.easy_init);
    library.resolve("curl_easy_cleanup", curl.easy_cleanup);
    library.resolve("curl_easy_reset", curl.easy_reset);
    library.resolve("curl_easy_setopt", curl.easy_setopt);
    library.resolve("curl_easy_perform", curl.easy_perform);
    library.resolve("curl_easy_getinfo", curl.easy_getinfo);
    library.resolve("curl_easy_strerror", curl.easy_strerror);
    library.resolve("curl_slist_append", curl.slist_append);
    library.resolve("curl_slist_free_all", curl.slist_free_all);
    library.resolve("curl_url", curl.url);
    library.resolve("curl_url_cleanup", curl.url_cleanup);
    library.resolve("curl_url_set", curl.url_set);
    library.resolve("curl_url_get", curl.url_get);
    library.resolve("curl_url_strerror", curl.url_strerror);
    library.resolve("curl_free", curl.free);
    return curl;
}

ZlibLibrary loadZlib() {
    const Loaded library("libz.so.1", "zlib");
    ZlibLibrary zlib{};
    library.resolve("inflateInit2_", zlib.initInflate);
    library.resolve("inflate", zlib.inflate);
    library.resolve("inflateReset", zlib.inflateReset);
    library.resolve("inflateEnd", zlib.inflateEnd);
    return zlib;
}

IdnLibrary loadIdn() {
    const Loaded library("libidn2.so.0", "libidn2");
    IdnLibrary idn{};
    library.resolve("idn2_lookup_u8", idn.lookup_u8);
    library.resolve("idn2_free", idn.free);
    return idn;
}

}  // namespace

const CurlLibrary& curlLibrary() {
    static const CurlLibrary library = loadCurl();
    return library;
}

const ZlibLibrary& zlibLibrary() {
    static const ZlibLibrary library = loadZlib();
    return library;
}

const IdnLibrary& idnLibrary() {
    static const IdnLibrary library = loadIdn();
    return library;
}

}  // namespace veltrane::client
