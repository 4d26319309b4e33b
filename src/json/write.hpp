#pragma once
// JSON text of a decoded value: object members in byte order of their keys, numbers in the
// shortest form, and the escapes of Go's encoder (\u003c \u003e \u0026 \u2028 \u2029, and
// \ufffd in place of bytes that are not UTF-8).
#include <string>
#include <string_view>

#include "json/document.hpp"
#include "text/text_sink.hpp"

namespace veltrane::json {

enum class Layout {
    Compact,   // one line, no blanks
    Indented,  // two blanks per level, one member or element per line, "{}" and "[]" when empty
};

// Throws Error for a number that is not finite, having written what comes before it.
void write(text::TextSink& out, Value value, Layout layout);
// s as a JSON string literal.
void writeString(text::TextSink& out, std::string_view s);

// The whole compact text at once; throws like write.
std::string toText(Value value);

// Appends s as a JSON string literal.
void appendString(std::string& out, std::string_view s);

}  // namespace veltrane::json
