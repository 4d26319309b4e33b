#include "text/base64.hpp"

#include "core/error.hpp"

namespace veltrane::text {
namespace {

constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int valueOf(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

[[noreturn]] void illegal(std::size_t offset) {
    throw Error("illegal base64 data at input byte " + std::to_string(offset));
}

}  // namespace

void writeBase64(TextSink& out, std::string_view bytes) {
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16) |
                           (static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int shift : {18, 12, 6, 0}) out.put(kAlphabet[(v >> shift) & 0x3F]);
    }
    const std::size_t rest = bytes.size() - i;
    if (rest == 0) return;
    unsigned v = static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) << 16;
    if (rest == 2) v |= static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8;
    out.put(kAlphabet[(v >> 18) & 0x3F]);
    out.put(kAlphabet[(v >> 12) & 0x3F]);
    out.put(rest == 2 ? kAlphabet[(v >> 6) & 0x3F] : '=');
    out.put('=');
}

void appendBase64(std::string& out, std::string_view bytes) {
    TextSink sink(out);
    writeBase64(sink, bytes);
}

std::string decodeBase64(std::string_view text) {
    std::string out;
    out.reserve(text.size() / 4 * 3);
    unsigned group = 0;         // bits of the current quantum
    int filled = 0;             // characters in the current quantum
    int padding = 0;            // '=' seen in the current quantum
    std::size_t lastStart = 0;  // offset where the current quantum began
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') continue;
        // Kept for input that ends inside a quantum: "TWFuTQ" fails with offset 4, where the
        // unfinished quantum began.
        if (filled == 0) lastStart = i;
        if (c == '=') {
            // Padding only completes a quantum of two or three characters.
            if (filled + padding < 2) illegal(i);
            ++padding;
            if (filled + padding == 4) {
                if (filled == 2 && padding != 2) illegal(i);
                // Two characters carry one whole byte and three carry two; the remaining low bits
                // are dropped.
                for (int k = 0; k < filled - 1; ++k) out.push_back(static_cast<char>((group >> (16 - 8 * k)) & 0xFF));
                group = 0;
                filled = 0;
                padding = 0;
                // Nothing but line breaks may follow the padding.
                for (std::size_t j = i + 1; j < text.size(); ++j) {
                    if (text[j] != '\r' && text[j] != '\n') illegal(j);
                }
                return out;
            }
            continue;
        }
        const int v = valueOf(c);
        // Once padding has begun, even a character of the alphabet is an error: "TQ=x" fails at
        // byte 3.
        if (v < 0 || padding > 0) illegal(i);
        group |= static_cast<unsigned>(v) << (18 - 6 * filled);
        if (++filled == 4) {
            for (int shift : {16, 8, 0}) out.push_back(static_cast<char>((group >> shift) & 0xFF));
            group = 0;
            filled = 0;
        }
    }
    if (filled != 0 || padding != 0) illegal(lastStart);
    return out;
}

}  // namespace veltrane::text
