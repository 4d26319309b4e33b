#pragma once
// libcurl, loaded when the first request is made: commands that send nothing (help, version,
// completion, the profile commands) never pay for loading it and the thirty-odd libraries it
// pulls in, which would otherwise cost every run, Tab presses included, several milliseconds.
// zlib, which inflates gzip answers, and libidn2, which turns host names into their ASCII form,
// come along: libcurl depends on both, so loading them costs nothing more.
#include <curl/curl.h>
#include <idn2.h>
#include <zlib.h>

namespace veltrane::client {

struct CurlLibrary {
    decltype(&::curl_easy_init) easy_init;
    decltype(&::curl_easy_cleanup) easy_cleanup;
    decltype(&::curl_easy_reset) easy_reset;
    decltype(&::curl_easy_setopt) easy_setopt;
    decltype(&::curl_easy_perform) easy_perform;
    decltype(&::curl_easy_getinfo) easy_getinfo;
    decltype(&::curl_easy_strerror) easy_strerror;
    decltype(&::curl_slist_append) slist_append;
    decltype(&::curl_slist_free_all) slist_free_all;
    decltype(&::curl_url) url;
    decltype(&::curl_url_cleanup) url_cleanup;
    decltype(&::curl_url_set) url_set;
    decltype(&::curl_url_get) url_get;
    decltype(&::curl_url_strerror) url_strerror;
    decltype(&::curl_free) free;
};

// Loads libcurl on the first call. Throws Error "load libcurl: ..." when it cannot be loaded.
const CurlLibrary& curlLibrary();

struct ZlibLibrary {
    decltype(&::inflateInit2_) initInflate;
    decltype(&::inflate) inflate;
    decltype(&::inflateReset) inflateReset;
    decltype(&::inflateEnd) inflateEnd;
};

// Loads zlib on the first call. Throws Error "load zlib: ..." when it cannot be loaded.
const ZlibLibrary& zlibLibrary();

struct IdnLibrary {
    decltype(&::idn2_lookup_u8) lookup_u8;
    decltype(&::idn2_free) free;
};

// Loads libidn2 on the first call. Throws Error "load libidn2: ..." when it cannot be loaded.
const IdnLibrary& idnLibrary();

}  // namespace veltrane::client
