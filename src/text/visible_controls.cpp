#include "text/visible_controls.hpp"

#include <algorithm>

#include "text/hex.hpp"
#include "text/plain_run.hpp"
#include "text/utf8.hpp"

namespace veltrane::text {
namespace {

// Hands s to put piece by piece, each character a terminal could act on in its visible form.
template <class Put>
void eachVisiblePiece(std::string_view s, const Put& put) {
    for (std::size_t i = 0; i < s.size();) {
        const char* plainEnd = plainRunEnd<'\x7f'>(s.data() + i, s.data() + s.size());
        if (plainEnd != s.data() + i) {
            const auto plain = static_cast<std::size_t>(plainEnd - (s.data() + i));
            put(s.substr(i, plain));
            i += plain;
            continue;
        }
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
                const char caret[] = {'^', static_cast<char>(byte ^ 0x40)};  // 0x1b -> '[', 0x7f -> '?'
                put(std::string_view(caret, sizeof caret));
            } else {
                put(s.substr(i, 1));
            }
            ++i;
            continue;
        }
        const DecodedRune d = decodeRune(s.substr(i));
        if ((d.width == 1 && d.rune == kRuneError) || d.rune <= 0x9F) {
            std::string escape;  // six characters at most: no memory of its own
            if (d.width == 1 && d.rune == kRuneError) {
                appendHex(escape, "\\x", byte, 2);
            } else {
                appendHex(escape, "\\u", d.rune, 4);
            }
            put(escape);
        } else {
            put(s.substr(i, d.width));
        }
        i += d.width;
    }
}

void writeVisibly(std::ostream& out, std::string_view s) {
    eachVisiblePiece(
        s, [&out](std::string_view piece) { out.write(piece.data(), static_cast<std::streamsize>(piece.size())); });
}

// How many bytes at the end of s begin a character that needs more bytes than s has left.
std::size_t unfinishedTail(std::string_view s) noexcept {
    // Three bytes back is enough, since the longest character has four and an unfinished one lacks
    // at least its last.
    for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const auto byte = static_cast<unsigned char>(s[s.size() - back]);
        if ((byte & 0xC0) == 0x80) continue;  // a continuation byte: look further back
        const std::size_t width = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        // For a tail of E2 82, the lead byte is found at back = 2 and needs 3, so 2 bytes are
        // held; with AC added, 3 > 3 fails and nothing is.
        return width > back ? back : 0;
    }
    return 0;
}

}  // namespace

std::string visibleControls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    eachVisiblePiece(s, [&out](std::string_view piece) { out.append(piece); });
    return out;
}

void writeShown(std::ostream& out, std::string_view s, bool terminal) {
    if (terminal) {
        writeVisibly(out, s);
    } else {
        out << s;
    }
}

void ShownStream::write(std::string_view piece) {
    if (!terminal_) {
        out_ << piece;
        return;
    }
    // A long piece goes a part at a time, so that what is held stays small.
    constexpr std::size_t kPart = 4096;
    while (!piece.empty()) {
        const std::size_t part = std::min(piece.size(), kPart);
        held_.append(piece.substr(0, part));
        piece.remove_prefix(part);
        const std::size_t tail = unfinishedTail(held_);
        writeVisibly(out_, std::string_view(held_).substr(0, held_.size() - tail));
        held_.erase(0, held_.size() - tail);
    }
}

void ShownStream::finish() {
    writeVisibly(out_, held_);
    held_.clear();
}

}  // namespace veltrane::text
