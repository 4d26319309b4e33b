#pragma once
// Told, while a request goes out, how much of its body has been sent: the client reports, the
// progress line (or a test) listens.
#include <cstdint>

namespace veltrane {

class UploadProgress {
public:
    virtual ~UploadProgress() = default;
    // Called often during the exchange; must not throw. A redirect that sends the body again
    // starts again from 0.
    virtual void sent(std::uint64_t bytes, std::uint64_t total) noexcept = 0;
};

}  // namespace veltrane
