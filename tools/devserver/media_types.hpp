#pragma once
// What kind of file an upload is, judged by its name's extension as the service does; the
// client always sends application/octet-stream, so the part's own type says nothing.
#include <string>
#include <string_view>

namespace veltrane::devserver {

struct MediaKind {
    std::string contentType;  // application/octet-stream when unknown
    std::string fileType;     // image, video, audio, pdf or other
};

MediaKind mediaKindOf(std::string_view filename);

// Whether text is one of the file types above.
bool isFileType(std::string_view text);

}  // namespace veltrane::devserver
