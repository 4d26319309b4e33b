/*
 * Classifies a file by name alone; the content is never looked at. mediaKindOf cuts off the
 * extension, lower-cases it and searches kKnown from the top, falling back to a generic binary
 * type. The file types in the table and in that fallback have to stay among those isFileType
 * accepts, or items would exist that no file_type filter can select.
 */
#include "media_types.hpp"

#include <array>
#include <cctype>

namespace veltrane::devserver {
namespace {

// The views point at string literals, which live as long as the program.
struct Known {
    std::string_view extension;
    std::string_view contentType;
    std::string_view fileType;
};

// Extensions are compared exactly, so a new entry must be in lower case and without the dot; with
// duplicates the first wins.
constexpr std::array kKnown = {
    Known{"png", "image/png", "image"},       Known{"jpg", "image/jpeg", "image"},
    Known{"jpeg", "image/jpeg", "image"},     Known{"gif", "image/gif", "image"},
    Known{"webp", "image/webp", "image"},     Known{"svg", "image/svg+xml", "image"},
    Known{"bmp", "image/bmp", "image"},       Known{"ico", "image/x-icon", "image"},
    Known{"tif", "image/tiff", "image"},      Known{"tiff", "image/tiff", "image"},
    Known{"avif", "image/avif", "image"},     Known{"mp4", "video/mp4", "video"},
    Known{"m4v", "video/mp4", "video"},       Known{"webm", "video/webm", "video"},
    Known{"mov", "video/quicktime", "video"}, Known{"mkv", "video/x-matroska", "video"},
    Known{"avi", "video/x-msvideo", "video"}, Known{"mp3", "audio/mpeg", "audio"},
    Known{"wav", "audio/wav", "audio"},       Known{"ogg", "audio/ogg", "audio"},
    Known{"oga", "audio/ogg", "audio"},       Known{"opus", "audio/opus", "audio"},
    Known{"flac", "audio/flac", "audio"},     Known{"m4a", "audio/mp4", "audio"},
    Known{"aac", "audio/aac", "audio"},       Known{"pdf", "application/pdf", "pdf"},
    Known{"txt", "text/plain", "other"},      Known{"md", "text/markdown", "other"},
    Known{"csv", "text/csv", "other"},        Known{"json", "application/json", "other"},
    Known{"html", "text/html", "other"},      Known{"zip", "application/zip", "other"},
};

std::string lowerExtension(std::string_view filename) {
    // The last dot counts: "a.tar.GZ" gives "gz", ".png" gives "png", and "name." gives an empty
    // extension, which matches no entry.
    const std::size_t dot = filename.rfind('.');
    if (dot == std::string_view::npos) return {};
    std::string extension(filename.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

}  // namespace

MediaKind mediaKindOf(std::string_view filename) {
    const std::string extension = lowerExtension(filename);
    for (const Known& known : kKnown) {
        if (known.extension == extension) return {std::string(known.contentType), std::string(known.fileType)};
    }
    return {"application/octet-stream", "other"};
}

// Case matters here, so callers lower-case the text first.
bool isFileType(std::string_view text) {
    return text == "image" || text == "video" || text == "audio" || text == "pdf" || text == "other";
}

}  // namespace veltrane::devserver
