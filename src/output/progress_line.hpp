#pragma once
// The line that shows how an upload goes, on a terminal:
//   Uploading 12.5 MiB of 1.0 GiB (1%), 48.2 MiB/s
// drawn over itself at most ten times a second, and wiped when the object goes, so that whatever
// follows (the answer, an error) starts on a clean line.
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <string>

#include "core/upload_progress.hpp"

namespace veltrane::output {

class ProgressLine final : public UploadProgress {
public:
    // Bodies smaller than this go out too quickly for a line to be of use, and get none.
    static constexpr std::uint64_t kMinimumBytes = std::uint64_t{4} << 20;

    explicit ProgressLine(std::ostream& terminal);
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void sent(std::uint64_t bytes, std::uint64_t total) noexcept override;

private:
    void draw(const std::string& text);

    std::ostream& terminal_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_{};
    std::size_t drawnWidth_ = 0;  // of the text on the line now; 0 when nothing is drawn
};

// "512 B", "1.5 KiB", "12.0 MiB", "1.0 GiB", ...
std::string binarySize(std::uint64_t bytes);

}  // namespace veltrane::output
