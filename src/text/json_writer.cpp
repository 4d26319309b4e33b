/*
 * Turns a JSON value into text by one recursive walk that appends to a single string. The compact
 * and the indented form share that walk and differ only in the starting indent, -1 or 0. Keys and
 * string values go through the same escaping routine, and numbers of every type are written as
 * doubles. An Error thrown for a number leaves the caller with no partial text, since the output
 * string is local to the entry function.
 */
#include "text/json_writer.hpp"

#include <cmath>

#include "core/error.hpp"
#include "text/number_format.hpp"
#include "text/utf8.hpp"

namespace veltrane::text {
namespace {

constexpr char kHex[] = "0123456789abcdef";

void appendNumber(std::string& out, double value) {
    if (!std::isfinite(value)) throw Error("json: unsupported value: " + formatFloat(value));
    out += formatJSONNumber(value);
}

// indent < 0: compact; otherwise the blanks before the current line's content.
void write(std::string& out, const nlohmann::json& value, int indent) {
    const auto newline = [&](int level) {
        out.push_back('\n');
        out.append(static_cast<std::size_t>(level), ' ');
    };
    switch (value.type()) {
        case nlohmann::json::value_t::object: {
            // Without this early return the indented form would put a line break between the
            // braces.
            if (value.empty()) {
                out += "{}";
                return;
            }
            out.push_back('{');
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out.push_back(',');
                first = false;
                // Contents sit two blanks deeper than the closing brace: at indent 0, members get
                // 2 blanks, their own members 4, and the outer brace returns to 0.
                if (indent >= 0) newline(indent + 2);
                appendJSONString(out, key);
                out += indent >= 0 ? ": " : ":";
                write(out, member, indent >= 0 ? indent + 2 : -1);
            }
            if (indent >= 0) newline(indent);
            out.push_back('}');
            return;
        }
        case nlohmann::json::value_t::array: {
            if (value.empty()) {
                out += "[]";
                return;
            }
            out.push_back('[');
            bool first = true;
            for (const auto& element : value) {
                if (!first) out.push_back(',');
                first = false;
                if (indent >= 0) newline(indent + 2);
                write(out, element, indent >= 0 ? indent + 2 : -1);
            }
            if (indent >= 0) newline(indent);
            out.push_back(']');
            return;
        }
        case nlohmann::json::value_t::string: appendJSONString(out, value.get_ref<const std::string&>()); return;
        case nlohmann::json::value_t::boolean: out += value.get<bool>() ? "true" : "false"; return;
        case nlohmann::json::value_t::number_integer:
        case nlohmann::json::value_t::number_unsigned:
        // Integers beyond 2^53 may lose precision here: 9007199254740993 becomes 9007199254740992.
        case nlohmann::json::value_t::number_float: appendNumber(out, value.get<double>()); return;
        // Besides null, binary and discarded values end up here.
        default: out += "null"; return;
    }
}

}  // namespace

void appendJSONString(std::string& out, std::string_view s) {
    out.push_back('"');
    std::size_t start = 0;  // beginning of the run not yet copied
    for (std::size_t i = 0; i < s.size();) {
        const auto b = static_cast<unsigned char>(s[i]);
        if (b < 0x80) {
            const bool safe = b >= 0x20 && b != '"' && b != '\\' && b != '<' && b != '>' && b != '&';
            if (safe) {
                ++i;
                continue;
            }
            out.append(s, start, i - start);
            switch (b) {
                case '"': out += "\\\""; break;
                case '\\': out += "\\\\"; break;
                case '\b': out += "\\b"; break;
                case '\f': out += "\\f"; break;
                case '\n': out += "\\n"; break;
                case '\r': out += "\\r"; break;
                case '\t': out += "\\t"; break;
                default:
                    // b is below 0x80, so two hex digits suffice: '<' is 0x3C and gives 3, then c.
                    out += "\\u00";
                    out.push_back(kHex[b >> 4]);
                    out.push_back(kHex[b & 0xF]);
            }
            start = ++i;
            continue;
        }
        const DecodedRune d = decodeRune(s.substr(i));
        // The width tells a bad byte from a genuine U+FFFD, which takes three bytes and is copied
        // unchanged.
        if (d.width == 1 && d.rune == kRuneError) {
            out.append(s, start, i - start);
            out += "\\ufffd";
            start = ++i;
            continue;
        }
        if (d.rune == 0x2028 || d.rune == 0x2029) {
            out.append(s, start, i - start);
            out += d.rune == 0x2028 ? "\\u2028" : "\\u2029";
            start = i += d.width;
            continue;
        }
        i += d.width;
    }
    // If the text ended with an escape, start equals s.size() and this appends nothing.
    out.append(s, start, s.size() - start);
    out.push_back('"');
}

std::string toJSON(const nlohmann::json& value) {
    std::string out;
    write(out, value, -1);
    return out;
}

std::string toIndentedJSON(const nlohmann::json& value) {
    std::string out;
    write(out, value, 0);
    return out;
}

}  // namespace veltrane::text
