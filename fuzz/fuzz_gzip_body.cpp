// An answer's body inflated from gzip as it arrives, the input after its first byte as the body
// and that byte choosing the size of the pieces it comes in. However the body is cut into pieces,
// it must give the same text or fail for the same reason; what it gives never passes the limit,
// and a body that fails keeps nothing.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "client/answer_body.hpp"
#include "core/error.hpp"

namespace {

constexpr std::size_t kLimit = 1 << 20;

struct Outcome {
    std::string body;
    std::string error;
    bool operator==(const Outcome&) const = default;
};

Outcome receive(std::string_view wire, std::size_t piece) {
    Outcome out;
    veltrane::client::AnswerBody body(out.body, kLimit);
    body.start(wire.size(), true);
    for (std::size_t at = 0; at < wire.size(); at += piece) {
        if (!body.take(wire.substr(at, piece))) break;
    }
    try {
        body.finish();
    } catch (const veltrane::Error& e) {
        out.error = e.message();
    }
    return out;
}

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string_view wire(reinterpret_cast<const char*>(data) + 1, size - 1);
    const Outcome whole = receive(wire, wire.size() + 1);
    const Outcome pieces = receive(wire, data[0] % 37 + 1);
    if (!(whole == pieces)) fail("the pieces a body comes in changed what it gave");
    if (whole.body.size() > kLimit) fail("the body passed its limit");
    if (!whole.error.empty() && !whole.body.empty()) fail("a body that failed kept bytes");
    return 0;
}
