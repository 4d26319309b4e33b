#pragma once
// Lexical operations on slash-separated paths.
#include <string>
#include <string_view>

namespace veltrane {

// The shortest lexically equivalent path: repeated and trailing separators dropped, "." and
// ".." parts resolved ("/a/./b/../c/" becomes "/a/c"); "." for an empty result.
std::string cleanPath(std::string_view path);

// The last element, trailing separators ignored: "photos/cat.png/" gives "cat.png", "" gives
// ".", and a path of only separators gives "/".
std::string baseName(std::string_view path);

// Everything before the last separator: "a/b" gives "a", "/a" gives "/", and a path without a
// separator gives ".".
std::string parentDirectory(std::string_view path);

}  // namespace veltrane
