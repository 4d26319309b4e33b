#include "json/read.hpp"

#include <new>

#include <nlohmann/json.hpp>

#include "core/error.hpp"
#include "json/reader_message.hpp"
#include "text/excerpt.hpp"
#include "text/hex.hpp"
#include "text/utf8.hpp"

namespace veltrane::json {
namespace {

using nlohmann::json;

// nlohmann's reader takes a NUL for the end of its input. Outside a text, where it is a stray
// character, it reaches that reader as another control character, which the message then shows
// as the NUL it was.
constexpr char kNulStandIn = '\x01';
constexpr std::string_view kStandInShown = "<U+0001>";
constexpr std::string_view kNulShown = "<U+0000>";

// Reads nothing; says where the text stops being JSON, in the words of nlohmann's reader.
class FaultFinder {
public:
    explicit FaultFinder(std::string_view text) : text_(text) {}

    bool null() { return true; }
    bool boolean(bool) { return true; }
    bool number_integer(json::number_integer_t) { return true; }
    bool number_unsigned(json::number_unsigned_t) { return true; }
    bool number_float(json::number_float_t, const json::string_t&) { return true; }
    bool string(json::string_t&) { return true; }
    bool binary(json::binary_t&) { return true; }
    bool start_object(std::size_t) { return enter(); }
    bool key(json::string_t&) { return true; }
    bool end_object() { return leave(); }
    bool start_array(std::size_t) { return enter(); }
    bool end_array() { return leave(); }
    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        fault = readerMessage(e.what(), token, shownToken(position, token));
        return false;
    }

    std::string fault;

private:
    // The token the reader stopped in (position is just past its last character), as the
    // message shows it: with the NUL that a stand-in took the place of, and cut when long.
    std::string shownToken(std::size_t position, std::string token) const {
        if (position > 0 && position <= text_.size() && text_[position - 1] == '\0' && token.ends_with(kStandInShown)) {
            token.replace(token.size() - kStandInShown.size(), kStandInShown.size(), kNulShown);
        }
        return text::excerpt(token);
    }

    bool enter() {
        if (++depth_ <= kMaxDepth) return true;
        fault = "exceeded max depth";
        return false;
    }
    bool leave() {
        --depth_;
        return true;
    }

    std::string_view text_;
    int depth_ = 0;
};

// The text as nlohmann's reader is to see it, byte for byte, so that a message names the fault
// that made the program refuse it: what the program takes and that reader refuses made
// harmless (a byte that does not begin a valid UTF-8 sequence becomes '?', an escaped surrogate
// \ufffd), and a NUL outside a text the stand-in that reader does not stop at.
std::string forTheReader(std::string_view text) {
    std::string out(text);
    bool inText = false;
    for (std::size_t i = 0; i < out.size();) {
        const auto b = static_cast<unsigned char>(out[i]);
        if (b >= 0x80) {
            const std::size_t width = text::decodeRune(std::string_view(out).substr(i)).width;
            if (width == 1) out[i] = '?';
            i += width;
        } else if (b == '\\' && i + 5 < out.size() && out[i + 1] == 'u') {
            int unit = 0;
            for (std::size_t k = i + 2; k < i + 6; ++k) unit = unit * 16 + std::max(text::hexDigitValue(out[k]), 0);
            if (unit >= 0xD800 && unit <= 0xDFFF) out.replace(i + 2, 4, "fffd");
            i += 6;
        } else {
            if (b == '"') inText = !inText;
            if (b == '\0' && !inText) out[i] = kNulStandIn;
            i += b == '\\' ? 2 : 1;
        }
    }
    return out;
}

Error notJSON(std::string_view text, Extent extent) {
    const std::string shown = forTheReader(text);
    FaultFinder finder(text);
    json::sax_parse(shown.begin(), shown.end(), &finder, json::input_format_t::json, extent == Extent::Whole);
    return Error(finder.fault.empty() ? "the value is too large to hold" : finder.fault);
}

Error outOfMemory() { return Error("out of memory reading the text"); }

}  // namespace

Document read(std::string text, Extent extent) try {
    if (text.size() > kMaxTextBytes) throw Error("the text is larger than 256 MiB");
    if (std::optional<Document> document = Document::decode(text, extent)) return std::move(*document);
    throw notJSON(text, extent);
} catch (const std::bad_alloc&) {
    throw outOfMemory();
}

void check(std::string_view text) try {
    if (!isJSON(text)) throw notJSON(text, Extent::Whole);
} catch (const std::bad_alloc&) {
    throw outOfMemory();
}

}  // namespace veltrane::json
