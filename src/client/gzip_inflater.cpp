#include "client/gzip_inflater.hpp"

#include <algorithm>
#include <climits>
#include <new>

#include "client/curl_library.hpp"
#include "core/error.hpp"

namespace veltrane::client {
namespace {

constexpr std::size_t kBufferSize = std::size_t{64} << 10;
constexpr int kGzipOnly = 16 + MAX_WBITS;  // a gzip header and trailer, no zlib or raw stream

}  // namespace

GzipInflater::GzipInflater() : buffer_(new char[kBufferSize]) {
    const int result = zlibLibrary().initInflate(&stream_, kGzipOnly, ZLIB_VERSION, sizeof stream_);
    if (result == Z_MEM_ERROR) throw std::bad_alloc();
    if (result != Z_OK) throw Error("start zlib: " + std::string(stream_.msg != nullptr ? stream_.msg : "failed"));
}

GzipInflater::~GzipInflater() { zlibLibrary().inflateEnd(&stream_); }

bool GzipInflater::feed(std::string_view bytes, const Output& out) {
    started_ = started_ || !bytes.empty();
    while (!bytes.empty()) {
        const std::size_t piece = std::min<std::size_t>(bytes.size(), UINT_MAX);
        stream_.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data()));
        stream_.avail_in = static_cast<uInt>(piece);
        if (!inflateSome(out)) return false;
        bytes.remove_prefix(piece);
    }
    return true;
}

// Inflates what stream_ holds as input, a member after another, until it needs more.
bool GzipInflater::inflateSome(const Output& out) {
    const ZlibLibrary& zlib = zlibLibrary();
    for (;;) {
        if (memberEnded_) {
            if (stream_.avail_in == 0) return true;
            zlib.inflateReset(&stream_);  // the next member; bytes that begin none fail its header check
            memberEnded_ = false;
        }
        stream_.next_out = reinterpret_cast<Bytef*>(buffer_.get());
        stream_.avail_out = static_cast<uInt>(kBufferSize);
        const int result = zlib.inflate(&stream_, Z_NO_FLUSH);
        if (result == Z_MEM_ERROR) throw std::bad_alloc();
        if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR) {
            throw Error(stream_.msg != nullptr ? stream_.msg : "invalid data");
        }
        memberEnded_ = result == Z_STREAM_END;
        const std::size_t produced = kBufferSize - stream_.avail_out;
        if (produced > 0 && !out(std::string_view(buffer_.get(), produced))) return false;
        // A buffer left with room means zlib holds nothing more for what it was given.
        if (!memberEnded_ && stream_.avail_in == 0 && stream_.avail_out != 0) return true;
    }
}

}  // namespace veltrane::client
