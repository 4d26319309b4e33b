// The upload's progress line as a terminal of a given width receives it: never wider than all
// but the last column, the rate left out before anything else, and wiped whole.
#include <gtest/gtest.h>

#include <sstream>

#include "console/progress_line.hpp"

namespace veltrane::console {
namespace {

TEST(ProgressLine, FitsTheTerminalAndIsWipedWhole) {
    constexpr std::uint64_t kTotal = std::uint64_t{64} << 20;
    const struct {
        std::size_t columns;  // 0: the terminal does not tell
        std::string text;
    } cases[] = {
        {0, "Uploading 0 B of 64.0 MiB (0%)"},
        {40, "Uploading 0 B of 64.0 MiB (0%)"},
        {31, "Uploading 0 B of 64.0 MiB (0%)"},
        {30, "Uploading 0 B of 64.0 MiB (0%"},
        {12, "Uploading 0"},
        {2, "U"},
    };
    for (const auto& c : cases) {
        std::ostringstream terminal;
        {
            ProgressLine line(terminal, [&] { return c.columns; });
            line.sent(0, kTotal);
        }
        const std::string blanks(c.text.size(), ' ');
        EXPECT_EQ(terminal.str(), "\r" + c.text + "\r" + blanks + "\r") << c.columns;
    }
}

TEST(ProgressLine, TheRateIsTheFirstToGo) {
    for (const std::size_t columns : {std::size_t{80}, std::size_t{40}}) {
        std::ostringstream terminal;
        ProgressLine line(terminal, [&] { return columns; });
        line.sent(std::uint64_t{3} << 20, std::uint64_t{64} << 20);
        const std::string drawn = terminal.str();
        EXPECT_EQ(drawn.rfind("\rUploading 3.0 MiB of 64.0 MiB (4%)", 0), 0u) << drawn;
        EXPECT_EQ(drawn.find("/s") != std::string::npos, columns == 80) << drawn;
        EXPECT_LT(drawn.size(), columns + 1) << drawn;  // with the "\r"
    }
}

}  // namespace
}  // namespace veltrane::console
