/*
 * Turns errno values into text and Error objects; err is passed in explicitly, because building
 * strings may change errno.
 */
#include "core/system_error.hpp"

#include <cerrno>
#include <cstring>

namespace veltrane {

std::string errnoText(int err) {
    std::string text = std::strerror(err);
    // Only ASCII capitals change, whatever the locale.
    if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
    return text;
}

Error pathError(std::string_view op, std::string_view path, int err) {
    std::string message;
    message.append(op).append(" ").append(path).append(": ").append(errnoText(err));
    return Error(std::move(message), err == ENOENT ? ErrorCode::FileNotFound : ErrorCode::Unspecified);
}

}  // namespace veltrane
