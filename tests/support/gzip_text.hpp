/*
 * Compresses a whole text in one deflate call into a buffer sized beforehand, and throws if zlib
 * cannot set up or finish the stream.
 */
#pragma once
// Text compressed as a gzip member, for servers of the tests that answer with gzip.
#include <zlib.h>

#include <stdexcept>
#include <string>
#include <string_view>

namespace veltrane::testing {

inline std::string gzipped(std::string_view text, int level = Z_BEST_COMPRESSION) {
    z_stream z{};
    // 15 is the largest window, 32 KiB; adding 16 makes zlib write a gzip header and trailer
    // instead of its own.
    if (deflateInit2(&z, level, Z_DEFLATED, 15 + 16, 9, Z_DEFAULT_STRATEGY) != Z_OK) {
        throw std::runtime_error("deflateInit2 failed");
    }
    // deflateBound gives the worst case for these settings, so a single Z_FINISH has room to reach
    // Z_STREAM_END.
    std::string out(deflateBound(&z, text.size()), '\0');
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    z.avail_in = static_cast<uInt>(text.size());
    z.next_out = reinterpret_cast<Bytef*>(out.data());
    z.avail_out = static_cast<uInt>(out.size());
    const int result = deflate(&z, Z_FINISH);
    deflateEnd(&z);
    if (result != Z_STREAM_END) throw std::runtime_error("deflate failed");
    out.resize(z.total_out);
    return out;
}

}  // namespace veltrane::testing
