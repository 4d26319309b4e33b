// Answers of every shape a decoder can get wrong, from the bytes the service sends to what the
// command prints: a body that is JSON is printed in the view asked for; one that is not is
// printed as it came (api request) or as {"raw": body} (the typed commands).
#include <gtest/gtest.h>

#include <bit>
#include <limits>

#include "cmd_on_fakes.hpp"
#include "json/document.hpp"
#include "json_text.hpp"
#include "text/utf8.hpp"

namespace veltrane::testing {
namespace {

using AnswersOnFakes = CommandsOnFakes;

std::string nested(int depth, std::string_view inner) {
    return std::string(static_cast<std::size_t>(depth), '[') + std::string(inner) +
           std::string(static_cast<std::size_t>(depth), ']');
}

TEST_F(AnswersOnFakes, EveryKindOfBodyIsDecodedOrShownAsItCame) {
    const int limit = json::kMaxDepth;
    const struct {
        std::string body;
        std::string format;
        std::string out;
    } cases[] = {
        // Numbers are doubles: the sign of zero stays, huge integers round, overflow is no JSON.
        {"-0", "json", "-0\n"},
        {"[-0, 0, -0.0, 0e5, -0E-3]", "json", "[\n  -0,\n  0,\n  -0,\n  0,\n  -0\n]\n"},
        {"[9007199254740993, 18446744073709551616, 123456789012345678901234567890]", "json",
         "[\n  9007199254740992,\n  18446744073709552000,\n  1.2345678901234568e+29\n]\n"},
        {"[1e-400, 4.5, 1E+2, 0.1]", "yaml", "- 0\n- 4.5\n- 100\n- 0.1\n\n"},
        {"1e400", "json", "1e400\n"},
        {"[-1e400]", "json", "[-1e400]\n"},
        {"[1" + std::string(400, '0') + "]", "json", "[1" + std::string(400, '0') + "]\n"},
        // The last of duplicate keys wins, wherever the others stand.
        {R"({"b": 1, "a": 2, "b": {"c": 3}, "a": 4})", "json", "{\n  \"a\": 4,\n  \"b\": {\n    \"c\": 3\n  }\n}\n"},
        {R"({"k": 1, "k": 2})", "table", "k                        2\n"},
        {R"({"b": 1, "\u0061": 2, "a": 3, "\u0062\u0063": 4})", "json",
         "{\n  \"a\": 3,\n  \"b\": 1,\n  \"bc\": 4\n}\n"},
        {R"([{"\u00e9": 1, "b": 2}, {"\u00e9": 1, "b": 2}, {"\u00e9": 3, "b": 4, "\u00e9": 5}])", "table",
         "[1]\nb                        2\n\u00e9                        1\n\n[2]\nb                        2\n\u00e9  "
         "                      1\n\n"
         "[3]\nb                        4\n\u00e9                        5\n\n"},
        {R"({"\u0061": "\n", "b": [)", "json", "{\"\\u0061\": \"\\n\", \"b\": [\n"},
        // Nesting up to the limit is JSON; one level more is not.
        {nested(limit, ""), "table", "[1]\n" + nested(limit - 1, "") + "\n\n"},
        {nested(limit + 1, ""), "table", nested(limit + 1, "") + "\n"},
        {"[" + nested(limit, "") + "]", "json", "[" + nested(limit, "") + "]\n"},
        // Texts: escapes decoded, NUL only when escaped.
        {R"(["\u00e9\ud83d\ude00", "a\u0000b", "\"\\\/\b\f\n\r\t"])", "json",
         "[\n  \"\u00e9\U0001F600\",\n  \"a\\u0000b\",\n  \"\\\"\\\\/\\b\\f\\n\\r\\t\"\n]\n"},
        {R"(["a\u0000b"])", "yaml", "- \"a\\0b\"\n\n"},
        {std::string("[\"a\0b\"]", 7), "json", std::string("[\"a\0b\"]", 7)},
        {"[\"tab\there\"]", "json", "[\"tab\there\"]\n"},
        {R"(["\x"])", "json", "[\"\\x\"]\n"},
        {R"(["\u12G4"])", "json", "[\"\\u12G4\"]\n"},
        // Around the value: white space and a byte order mark are allowed, nothing else.
        {"", "json", "\n"},
        {" \n\t\r", "json", " \n\t\r\n"},
        {"\xEF\xBB\xBF{\"a\": true}", "json", "{\n  \"a\": true\n}\n"},
        {" \xEF\xBB\xBF{}", "json", " \xEF\xBB\xBF{}\n"},
        {"{\"a\": 1} x", "json", "{\"a\": 1} x\n"},
        {"[1] [2]", "json", "[1] [2]\n"},
        {std::string("[1]\0 x", 6), "json", std::string("[1]\0 x", 6)},
        {"\n[null, true, false]\n", "yaml", "- null\n- true\n- false\n\n"},
        // Every other way to go wrong.
        {"[1,]", "json", "[1,]\n"},
        {"{\"a\" 1}", "json", "{\"a\" 1}\n"},
        {"{\"a\": 1,}", "json", "{\"a\": 1,}\n"},
        {"{1: 2}", "json", "{1: 2}\n"},
        {"[1 2]", "json", "[1 2]\n"},
        {"nul", "json", "nul\n"},
        {"truex", "json", "truex\n"},
        {"[01]", "json", "[01]\n"},
        {"[1.]", "json", "[1.]\n"},
        {"[.5]", "json", "[.5]\n"},
        {"[+1]", "json", "[+1]\n"},
        {"[-]", "json", "[-]\n"},
        {"[1e]", "json", "[1e]\n"},
        {"[\"open", "json", "[\"open\n"},
        {"{\"a\": [1, 2}", "json", "{\"a\": [1, 2}\n"},
    };
    for (const auto& c : cases) {
        transport.answer({200, c.body});
        const InProcessResult r = veltrane.run({"api", "request", "--path", "/x", "--output", c.format});
        EXPECT_EQ(r.error, std::nullopt) << c.body.substr(0, 60);
        EXPECT_EQ(r.out, c.out) << c.body.substr(0, 60);
    }
}

// An escaped surrogate that does not pair with the escape after it, and each byte of a text that
// does not begin a valid UTF-8 sequence, read as U+FFFD, in keys and values alike; the rest of the
// answer decodes as ever.
TEST_F(AnswersOnFakes, WhatIsNotTextReadsAsReplacementCharacters) {
    const std::string r = "\uFFFD";
    const struct {
        std::string body;
        std::string key, value;  // what the one member reads as
        std::string yaml = {};   // the YAML view, when it quotes the text
    } cases[] = {
        {R"({"t": "\ud800"})", "t", r},
        {R"({"t": "\udc00"})", "t", r},
        {R"({"t": "\udc00\ud800"})", "t", r + r},
        {R"({"t": "\ud800\ud800"})", "t", r + r},
        {R"({"t": "\ud800\u0041"})", "t", r + "A"},
        {R"({"t": "\ud800\ud800\udc00"})", "t", r + "\U00010000", "t: \"" + r + "\\U00010000\"\n\n"},
        {R"({"t": "x\ud83d"})", "t", "x" + r},
        {"{\"t\": \"caf\xe9\"}", "t", "caf" + r},
        {"{\"t\": \"\xff"
         "abc\"}",
         "t", r + "abc"},
        {"{\"t\": \"ab\xc3\"}", "t", "ab" + r},
        {"{\"t\": \"a\xe2\x82z\"}", "t", "a" + r + r + "z"},
        {"{\"t\": \"\xe0\x80\xaf\"}", "t", r + r + r},  // an overlong form
        {"{\"t\": \"\xed\xa0\x80\"}", "t", r + r + r},  // an encoded surrogate
        {"{\"t\": \"\xc0\xaf\\u00e9\\/\"}", "t", r + r + "\u00e9/"},
        {"{\"caf\xe9\": \"v\"}", "caf" + r, "v"},
        {"{\"\xff\": \"v1\", \"\xfe\": \"v2\"}", r, "v2"},  // the same key twice: the last wins
        {"{\"k\\u00e9\xff\\ud800\": \"v\"}", "k\u00e9" + r + r, "v"},
    };
    for (const auto& c : cases) {
        const std::string padding(24 - text::runeCount(c.key) + 1, ' ');
        const std::string views[][2] = {
            {"table", c.key + padding + c.value + "\n"},
            {"json", "{\n  \"" + c.key + "\": \"" + c.value + "\"\n}\n"},
            {"yaml", c.yaml.empty() ? c.key + ": " + c.value + "\n\n" : c.yaml},
        };
        for (const auto& [format, out] : views) {
            transport.answer({200, c.body});
            const InProcessResult result = veltrane.run({"api", "request", "--path", "/x", "--output", format});
            EXPECT_EQ(result.error, std::nullopt) << c.body;
            EXPECT_EQ(result.out, out) << format << " of " << c.body;
        }
    }
}

// Texts decoded apart from the answer are charged what they decode to, not three times their
// length, here against a limit of 4 KiB; by default the limit is past what 256 MiB can grow to.
TEST(DocumentDecode, TextsDecodedApartTakeWhatTheyDecodeTo) {
    constexpr std::size_t kLimit = 4096;
    const std::string r = "\uFFFD";
    const std::string a(2999, 'a'), b(1299, 'b'), k(3000, 'k');
    std::string escapes;  // decoded where they are
    for (int i = 0; i < 5000; ++i) escapes += "\\n";
    const struct {
        std::string body;
        std::optional<std::string> texts;  // the elements' or keys' texts, none when refused
    } cases[] = {
        {"[\"" + a + "\xff\"]", a + r},
        {"[\"" + b + "\xff\", \"" + b + "\xfe\", \"\xfd" + b + "\"]", b + r + b + r + r + b},
        {"{\"" + k + "\\n\": 1}", k + "\n"},
        {"[\"" + escapes + "\"]", std::string(5000, '\n')},
        {"[\"" + std::string(1400, '\xff') + "\"]", std::nullopt},
        {"[\"" + a + "\xff\", \"" + b + "\xff\"]", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string body = c.body;
        const std::optional<json::Document> document = json::Document::decode(body, json::Extent::Whole, kLimit);
        if (!c.texts) {
            EXPECT_FALSE(document) << c.body.substr(0, 60);
            EXPECT_EQ(body, c.body);
            continue;
        }
        ASSERT_TRUE(document) << c.body.substr(0, 60);
        std::string texts;
        for (const json::Value element : document->root().elements()) texts += element.string();
        for (const json::Value::Member member : document->root().members()) texts += member.key;
        EXPECT_EQ(texts, *c.texts) << c.body.substr(0, 60);
    }
}

// The decoder and the check without a document agree on every text; what is refused is left
// as it came.
std::optional<std::string> decodedCompact(const std::string& text, json::Extent extent = json::Extent::Whole) {
    std::string body = text;
    const std::optional<json::Document> document = json::Document::decode(body, extent);
    EXPECT_EQ(json::isJSON(text, extent), document.has_value()) << text.substr(0, 60);
    if (!document) {
        EXPECT_EQ(body, text);
        return std::nullopt;
    }
    return compact(*document);
}

// Only space, tab, line feed and carriage return stand between tokens, in every place one can.
TEST(DocumentDecode, FourBytesAloneAreWhiteSpace) {
    const std::string pieces[] = {"[", "1", ",", "{", "\"a\"", ":", "true", "}", "]"};
    const auto joined = [&](std::size_t at, std::string_view gap) {
        std::string text;
        for (std::size_t i = 0; i <= std::size(pieces); ++i) {
            text += i == at || at == std::string::npos ? gap : " ";
            if (i < std::size(pieces)) text += pieces[i];
        }
        return text;
    };
    for (const std::string_view gap : {" ", "\t", "\n", "\r", "\r\n\t "}) {
        EXPECT_EQ(decodedCompact(joined(std::string::npos, gap)), R"([1,{"a":true}])") << gap;
    }
    using namespace std::string_view_literals;
    for (const std::string_view gap : {"\f"sv, "\v"sv, "\x1c"sv, "\xc2\xa0"sv, "\xe2\x80\x83"sv, "\0"sv}) {
        for (std::size_t at = 0; at <= std::size(pieces); ++at) {
            EXPECT_EQ(decodedCompact(joined(at, gap)), std::nullopt) << joined(at, gap);
        }
    }
}

// Numbers read as strtod rounds them, at the edges of a double and of the one-word integers.
TEST(DocumentDecode, NumbersAreTheNearestDouble) {
    constexpr double kMax = std::numeric_limits<double>::max();
    constexpr double kTiny = std::numeric_limits<double>::denorm_min();
    const struct {
        std::string text;
        std::optional<double> value;
    } cases[] = {
        {"134217727", 134217727.0},
        {"134217728", 134217728.0},
        {"-134217727", -134217727.0},
        {"-134217728", -134217728.0},
        {"1E2", 100.0},
        {"1.5e+3", 1500.0},
        {"0.30000000000000004", 0.30000000000000004},
        {"5e-324", kTiny},
        {"2.5e-324", kTiny},
        {"2.4e-324", 0.0},
        {"-1e-400", -0.0},
        {"1e-99999999999999999999", 0.0},
        {"0e99999999999999999999", 0.0},
        {"1e0000000000000000000001", 10.0},
        {"0." + std::string(400, '0') + "1e401", 1.0},
        {"1" + std::string(30, '0') + "e-30", 1.0},
        {"1.7976931348623157e308", kMax},
        {"1.7976931348623158e308", kMax},  // below the midpoint to the next power of two
        {"1.7976931348623159e308", std::nullopt},
        {"-1.8e308", std::nullopt},
        {"1e99999999999999999999", std::nullopt},
        {"-", std::nullopt},
        {"-a", std::nullopt},
        {"2.", std::nullopt},
        {"1e+", std::nullopt},
        {"1e5.5", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string body = c.text;
        const std::optional<json::Document> document = json::Document::decode(body);
        EXPECT_EQ(json::isJSON(c.text), document.has_value()) << c.text.substr(0, 60);
        ASSERT_EQ(document.has_value(), c.value.has_value()) << c.text.substr(0, 60);
        if (!document) continue;
        ASSERT_EQ(document->root().kind(), json::Kind::Number);
        EXPECT_EQ(std::bit_cast<std::uint64_t>(document->root().number()), std::bit_cast<std::uint64_t>(*c.value))
            << c.text.substr(0, 60) << " read as " << document->root().number();
    }
}

// Escapes against the runes they stand for, and the bytes a text may hold as they are.
TEST(DocumentDecode, EscapesStandForTheirRunes) {
    const struct {
        std::string body;
        std::optional<std::string> text;
    } cases[] = {
        {R"(["\u00E9\u00e9\/\\"])", "\u00e9\u00e9/\\"},
        {R"(["\u007f\u0080\u07ff\u0800\uffff\udbff\udfff"])", "\x7f\u0080\u07ff\u0800\uffff\U0010FFFF"},
        {"[\"\x1f\"]", std::nullopt},
        {"[\"\x7f\"]", "\x7f"},
        {R"(["\U00e9"])", std::nullopt},
        {R"(["\'"])", std::nullopt},
        {R"(["\a"])", std::nullopt},
        {R"(["\0"])", std::nullopt},
        {R"(["\u00e"])", std::nullopt},
        {"[\"\\u00e", std::nullopt},
        {"[\"\\", std::nullopt},
    };
    for (const auto& c : cases) {
        std::string body = c.body;
        const std::optional<json::Document> document = json::Document::decode(body);
        EXPECT_EQ(json::isJSON(c.body), document.has_value()) << c.body;
        ASSERT_EQ(document.has_value(), c.text.has_value()) << c.body;
        if (document) {
            EXPECT_EQ((*document->root().elements().begin()).string(), *c.text) << c.body;
        }
    }
}

// Objects count towards the depth as arrays do, and a level closed counts no more.
TEST(DocumentDecode, NestingOfEitherKindStopsAtTheLimit) {
    const auto objects = [](int depth) {
        std::string text;
        for (int i = 0; i < depth; ++i) text += "{\"k\":";
        return text + "1" + std::string(static_cast<std::size_t>(depth), '}');
    };
    const auto mixed = [](int depth) {
        std::string open, close;
        for (int i = 0; i < depth; ++i) {
            open += i % 2 == 0 ? "[" : "{\"k\":";
            close.insert(0, i % 2 == 0 ? "]" : "}");
        }
        return open + "0" + close;
    };
    const int limit = json::kMaxDepth;
    const std::string deepest = nested(limit - 1, "");
    EXPECT_TRUE(decodedCompact(objects(limit)));
    EXPECT_FALSE(decodedCompact(objects(limit + 1)));
    EXPECT_TRUE(decodedCompact(mixed(limit)));
    EXPECT_FALSE(decodedCompact(mixed(limit + 1)));
    EXPECT_TRUE(decodedCompact("[" + deepest + "," + deepest + "]"));
    EXPECT_TRUE(decodedCompact("{\"a\":" + deepest + ",\"b\":" + deepest + "}"));
}

// With Extent::First a value ends where its own grammar ends, whatever byte follows.
TEST(DocumentDecode, FirstValueEndsWhereItsGrammarDoes) {
    const struct {
        std::string text;
        std::optional<std::string> first;
    } cases[] = {
        // Any byte that the value's grammar cannot take ends it, letters and digits too.
        {"truex", "true"},
        {"nullnull", "null"},
        {"12abc", "12"},
        {"0123", "0"},
        {"-0x", "-0"},
        {"1.5.5", "1.5"},
        {"\"a\"\"b\"", "\"a\""},
        {"{}}", "{}"},
        {"[1]]", "[1]"},
        {"\xEF\xBB\xBF\t7\xff", "7"},
        // A value cut short, or none, is no first value.
        {"1.", std::nullopt},
        {"1ex", std::nullopt},
        {"-", std::nullopt},
        {"tru", std::nullopt},
        {"[1", std::nullopt},
        {"[1,]x", std::nullopt},
        {"\"a", std::nullopt},
        {" \t", std::nullopt},
        {"x1", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(decodedCompact(c.text, json::Extent::First), c.first) << c.text;
}

TEST_F(AnswersOnFakes, DownloadsGoOutByteForByte) {
    std::string everyByte;
    for (int b = 0; b < 256; ++b) everyByte.push_back(static_cast<char>(b));
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16);
    const struct {
        std::string body;
        bool terminal;
        std::string out;
    } cases[] = {
        {png, false, png},
        {everyByte, false, everyByte},
        {"\xff", false, "\xff"},
        {std::string("plain\0", 6), false, std::string("plain\0", 6)},
        {"caf\u00e9 \U0001F600", false, "caf\u00e9 \U0001F600\n"},  // text ends with a line feed
        {"line\n", false, "line\n\n"},
        {"a\x1b[2Jb", false, "a\x1b[2Jb\n"},
        {"a\x1b[2Jb", true, "a^[[2Jb\n"},  // a terminal sees every control
        {std::string("\x89PNG\x1b]0;t\x07\0", 11), true, "\\x89PNG^[]0;t^G^@"},
    };
    for (const auto& c : cases) {
        veltrane.env.streams.setTerminals(c.terminal, false);
        transport.answer({200, c.body});
        const InProcessResult r = veltrane.run({"api", "request", "--path", "/blog/media/1/file"});
        EXPECT_EQ(r.error, std::nullopt);
        EXPECT_EQ(r.out, c.out) << c.body.substr(0, 20);
    }
}

TEST_F(AnswersOnFakes, TypedCommandsShowWhatIsNoJSONAsRaw) {
    const struct {
        std::string body;
        std::string out;
    } cases[] = {
        {"[1,]", "raw                      [1,]\n"},
        {"1e400", "raw                      1e400\n"},
        {"[{\"t\": \"ok\"}, {\"t\": \"caf\xe9\"}]",
         "[1]\nt                        ok\n\n[2]\nt                        caf\uFFFD\n\n"},
        {"", "status                   ok\n"},
        {R"({"b": 1, "a": 2, "b": 3})", "a                        2\nb                        3\n"},
    };
    for (const auto& c : cases) {
        transport.answer({200, c.body});
        const InProcessResult r = veltrane.run({"sites", "list"});
        EXPECT_EQ(r.error, std::nullopt) << c.body;
        EXPECT_EQ(r.out, c.out) << c.body;
    }
}

}  // namespace
}  // namespace veltrane::testing
