#pragma once
// Where writers put text: a buffer of bounded size handed on whenever it fills, so that writing
// a text of any length takes no more memory than the buffer; or, for short texts, a string that
// keeps everything.
#include <cstddef>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

namespace veltrane::text {

class TextSink {
public:
    static constexpr std::size_t kBufferSize = std::size_t{64} * 1024;

    // Keeps all text in text, which grows as needed.
    explicit TextSink(std::string& text);
    // Hands the text on in pieces of at most kBufferSize bytes, except that a longer piece
    // written at once may be handed on whole.
    explicit TextSink(std::function<void(std::string_view)> handOn);
    TextSink(const TextSink&) = delete;
    TextSink& operator=(const TextSink&) = delete;
    // A string sink settles the string's length; a bounded sink drops what flush() did not hand on.
    ~TextSink();

    void put(char c) {
        if (position_ == end_) makeRoom(1);
        *position_++ = c;
    }
    void write(std::string_view text) {
        if (static_cast<std::size_t>(end_ - position_) < text.size()) {
            writeLong(text);
            return;
        }
        std::memcpy(position_, text.data(), text.size());
        position_ += text.size();
    }
    // count copies of c.
    void fill(std::size_t count, char c);
    // Hands on what the buffer holds, or settles the string's length.
    void flush();

private:
    void makeRoom(std::size_t size);
    void writeLong(std::string_view text);
    void handOnBuffer();

    std::string own_;
    std::string& buffer_;
    std::function<void(std::string_view)> handOn_;
    char* position_;
    char* end_;
};

// The whole text that write(TextSink&) writes.
template <class Write>
std::string collectText(const Write& write) {
    std::string text;
    TextSink out(text);
    write(out);
    out.flush();
    return text;
}

}  // namespace veltrane::text
