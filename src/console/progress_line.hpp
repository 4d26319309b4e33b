#pragma once
// The line that shows how an upload goes, on a terminal:
//   Uploading 12.5 MiB of 1.0 GiB (1%), 48.2 MiB/s
// drawn over itself at most ten times a second, never wider than the terminal (so that it never
// wraps), and wiped when the object goes, so that whatever follows (the answer, an error) starts
// on a clean line. An interrupt (SIGINT) or a termination request (SIGTERM) while the line is
// shown wipes it before the process ends as the signal says.
#include <chrono>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

#include "core/upload_progress.hpp"

namespace veltrane::console {

class ProgressLine final : public UploadProgress {
public:
    // Bodies smaller than this go out too quickly for a line to be of use, and get none.
    static constexpr std::uint64_t kMinimumBytes = std::uint64_t{4} << 20;
    // The width assumed when the terminal does not tell its own.
    static constexpr std::size_t kDefaultColumns = 80;

    // terminal is the process's standard error, on a terminal whose width columns tells (0 when
    // it cannot).
    ProgressLine(std::ostream& terminal, std::function<std::size_t()> columns);
    ~ProgressLine() override;
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void sent(std::uint64_t bytes, std::uint64_t total) noexcept override;

private:
    // The columns the line may take: all but the terminal's last.
    std::size_t columns() const;
    // Draws text, which fits in room columns, over the line drawn before.
    void draw(const std::string& text, std::size_t room);

    std::ostream& terminal_;
    std::function<std::size_t()> columns_;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point lastDraw_{};
    std::size_t drawnWidth_ = 0;  // of the text on the line now; 0 when nothing is drawn
    bool wipesOnSignal_ = false;
};

// "512 B", "1.5 KiB", "12.0 MiB", "1.0 GiB", ...
std::string binarySize(std::uint64_t bytes);

}  // namespace veltrane::console
