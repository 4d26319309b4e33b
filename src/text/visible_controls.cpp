/*
 * visibleControls copies harmless runs whole and rewrites the other bytes one character at a time.
 * ShownStream feeds it pieces, holding back an unfinished character at the end of each until the
 * next piece or finish().
 */
#include "text/visible_controls.hpp"

#include "text/hex.hpp"
#include "text/plain_run.hpp"
#include "text/utf8.hpp"

namespace veltrane::text {

std::string visibleControls(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size();) {
        const char* plainEnd = plainRunEnd<'\x7f'>(s.data() + i, s.data() + s.size());
        if (plainEnd != s.data() + i) {
            const auto plain = static_cast<std::size_t>(plainEnd - (s.data() + i));
            out.append(s, i, plain);
            i += plain;
            continue;
        }
        const auto byte = static_cast<unsigned char>(s[i]);
        if (byte < 0x80) {
            if ((byte < 0x20 && byte != '\n' && byte != '\t') || byte == 0x7F) {
                out.push_back('^');
                // Flipping this one bit serves both cases: it is set for 0x00-0x1F and cleared for
                // 0x7F.
                out.push_back(static_cast<char>(byte ^ 0x40));  // 0x1b -> '[', 0x7f -> '?'
            } else {
                out.push_back(static_cast<char>(byte));
            }
            ++i;
            continue;
        }
        const DecodedRune d = decodeRune(s.substr(i));
        // A real U+FFFD has width 3 and is copied below; only undecodable bytes are escaped here.
        if (d.width == 1 && d.rune == kRuneError) {
            appendHex(out, "\\x", byte, 2);
        } else if (d.rune <= 0x9F) {
            appendHex(out, "\\u", d.rune, 4);
        } else {
            out.append(s, i, d.width);
        }
        i += d.width;
    }
    return out;
}

void writeShown(std::ostream& out, std::string_view s, bool terminal) {
    if (terminal) {
        out << visibleControls(s);
    } else {
        out << s;
    }
}

namespace {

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

void ShownStream::write(std::string_view piece) {
    if (!terminal_) {
        out_ << piece;
        return;
    }
    held_.append(piece);
    const std::size_t tail = unfinishedTail(held_);
    // Must come before the erase, because the view points into held_.
    out_ << visibleControls(std::string_view(held_).substr(0, held_.size() - tail));
    held_.erase(0, held_.size() - tail);
}

void ShownStream::finish() {
    // What is left never got its end, so its bytes come out escaped: E2 82 as "\xe2\x82".
    out_ << visibleControls(held_);
    held_.clear();
}

}  // namespace veltrane::text
