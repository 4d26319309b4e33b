// The last element of a path.
#include "core/path.hpp"

#include <gtest/gtest.h>

namespace veltrane {
namespace {

// Runs baseName over a table: trailing slashes are dropped before the last element is taken, an
// empty path gives "." and slashes alone give "/".
TEST(Path, BaseName) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"photos/cats/cat.png", "cat.png"},
        {"cat.png", "cat.png"},
        {"dir/", "dir"},
        {"a//b//", "b"},
        {"", "."},
        {"/", "/"},
        {"///", "/"},
        {"/x", "x"},
    };
    for (const auto& c : cases) EXPECT_EQ(baseName(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace veltrane
