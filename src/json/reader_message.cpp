#include "json/reader_message.hpp"

namespace veltrane::json {

std::string readerMessage(std::string_view what) {
    if (!what.empty() && what[0] == '[') {
        const std::size_t end = what.find("] ");
        if (end != std::string_view::npos) what.remove_prefix(end + 2);
    }
    return std::string(what);
}

}  // namespace veltrane::json
