#include "client/curl_library.hpp"

#include <dlfcn.h>

#include "core/error.hpp"

namespace veltrane::client {
namespace {

template <typename Function>
void resolve(void* library, const char* name, Function& target) {
    void* symbol = dlsym(library, name);
    if (symbol == nullptr) throw Error(std::string("load libcurl: ") + dlerror());
    target = reinterpret_cast<Function>(symbol);
}

CurlLibrary load() {
    // Lazy binding: of libcurl and the libraries behind it, only the functions a request calls
    // are ever looked up, which makes loading it several milliseconds cheaper.
    void* library = dlopen("libcurl.so.4", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) throw Error(std::string("load libcurl: ") + dlerror());
    CurlLibrary curl{};
    resolve(library, "curl_easy_init", curl.easy_init);
    resolve(library, "curl_easy_cleanup", curl.easy_cleanup);
    resolve(library, "curl_easy_reset", curl.easy_reset);
    resolve(library, "curl_easy_setopt", curl.easy_setopt);
    resolve(library, "curl_easy_perform", curl.easy_perform);
    resolve(library, "curl_easy_getinfo", curl.easy_getinfo);
    resolve(library, "curl_easy_strerror", curl.easy_strerror);
    resolve(library, "curl_slist_append", curl.slist_append);
    resolve(library, "curl_slist_free_all", curl.slist_free_all);
    resolve(library, "curl_url", curl.url);
    resolve(library, "curl_url_cleanup", curl.url_cleanup);
    resolve(library, "curl_url_set", curl.url_set);
    resolve(library, "curl_url_get", curl.url_get);
    resolve(library, "curl_url_strerror", curl.url_strerror);
    resolve(library, "curl_free", curl.free);
    return curl;  // the library stays loaded for the rest of the process
}

}  // namespace

const CurlLibrary& curlLibrary() {
    static const CurlLibrary library = load();
    return library;
}

}  // namespace veltrane::client
