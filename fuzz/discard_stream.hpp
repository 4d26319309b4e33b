#pragma once
// An output stream that accepts everything and keeps nothing, in the good state throughout, so
// that the code writing to it runs as it does on a real stream.
#include <ostream>
#include <streambuf>

namespace veltrane::fuzz {

class DiscardBuffer final : public std::streambuf {
protected:
    int_type overflow(int_type c) override { return traits_type::not_eof(c); }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

class DiscardStream final : public std::ostream {
public:
    DiscardStream() : std::ostream(&buffer_) {}

private:
    DiscardBuffer buffer_;
};

}  // namespace veltrane::fuzz
