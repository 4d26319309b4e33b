/*
 * Checks the YAML writer in two ways: its output is compared byte by byte with expected text, and
 * loaded again with yaml-cpp to see that the data survives. toYAML carries a JSON value through
 * documentOf into a document and collects what write sends to the sink; fromYAML and textOf lead
 * the other way. Tables of exact text fix the layout, the order of keys and the quoting style,
 * while the read-back tests compare values. Cases for stated indentation and long keys are checked
 * both ways.
 */
#include "yaml/write.hpp"

#include <gtest/gtest.h>
#include <yaml-cpp/yaml.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/error.hpp"
#include "document_of.hpp"
#include "yaml_cpp_reading.hpp"

namespace veltrane::yaml {
namespace {

using nlohmann::json;
using testing::fromYAML;
using testing::textOf;

// A bare string literal in value is a JSON string, taken as it stands; structured values are
// parsed with _json or built from braces, where {{"k", 1}} makes an object with one member.
// expected holds the whole output, with the line break that ends it.
struct YamlCase {
    json value;
    std::string expected;
};

std::string toYAML(const json& value) {
    const veltrane::json::Document document = testing::documentOf(value);
    return text::collectText([&](text::TextSink& out) { write(out, document.root()); });
}

void expectYAML(const YamlCase& c) { EXPECT_EQ(toYAML(c.value), c.expected) << c.value.dump(); }

TEST(YAMLWriter, NestsBlocksByFourColumns) {
    // A nested block starts at the next multiple of four beyond its key, so the step is not always
    // four. In the case with l, the first dash stands at column 4, the keys m and s at 6, and p
    // and the dash below s at 8. Lists directly inside lists move by two, the width of a dash and
    // a blank. Empty lists and maps stay on the line as [] and {}.
    const YamlCase cases[] = {
        {R"({"a":[1,{"b":2,"c":[3]}],"d":{"e":"x"},"f":[],"g":{}})"_json,
         "a:\n    - 1\n    - b: 2\n      c:\n        - 3\nd:\n    e: x\nf: []\ng: {}\n"},
        {R"([[1,2],[3]])"_json, "- - 1\n  - 2\n- - 3\n"},
        {R"([{"id":7,"title":"Hello"}])"_json, "- id: 7\n  title: Hello\n"},
        {R"({"a":{"b":{"c":{"d":1}}}})"_json, "a:\n    b:\n        c:\n            d: 1\n"},
        {R"({"l":[{"m":{"p":1},"s":[{"t":[1]}]}]})"_json,
         "l:\n    - m:\n        p: 1\n      s:\n        - t:\n            - 1\n"},
        {R"([[[1]],[{}],[[]]])"_json, "- - - 1\n- - {}\n- - []\n"},
        {json::object(), "{}\n"},
        {json::array(), "[]\n"},
        {"hello", "hello\n"},
        {nullptr, "null\n"},
        {R"({"t":true,"f":false,"z":null})"_json, "f: false\nt: true\nz: null\n"},
    };
    for (const YamlCase& c : cases) expectYAML(c);
}

TEST(YAMLWriter, SortsKeysNaturally) {
    // Digit runs compare by value, so env2 comes before env10, where byte order would put env10
    // first. a1 and a01 have equal values, and the shorter run goes first.
    expectYAML({R"({"env10":1,"b":2,"a01":3,"env2":4,"_":5,"B":6,"a1":7})"_json,
                "_: 5\nB: 6\na1: 7\na01: 3\nb: 2\nenv2: 4\nenv10: 1\n"});
}

TEST(YAMLWriter, WritesNumbersAsShortestDoubles) {
    // Integers go through double too: the largest 64-bit unsigned value rounds to 2^64, whose
    // shortest digits are 1.8446744073709552e+19. Exponents have at least two digits, as in 1e-07.
    // Infinity and NaN have YAML spellings, so they are written here, where the JSON writer throws
    // on infinity.
    const json numbers = {1234567,
                          0.5,
                          42,
                          -0.0,
                          1e21,
                          1e-7,
                          std::numeric_limits<std::uint64_t>::max(),
                          -3,
                          std::numeric_limits<double>::infinity(),
                          -std::numeric_limits<double>::infinity(),
                          std::nan("")};
    expectYAML({numbers,
                "- 1.234567e+06\n- 0.5\n- 42\n- -0\n- 1e+21\n- 1e-07\n- 1.8446744073709552e+19\n- -3\n"
                "- .inf\n- -.inf\n- .nan\n"});
}

TEST(YAMLWriter, QuotesTextsThatWouldReadAsOtherTypes) {
    // Double quotes mark a text that a YAML 1.1 or 1.2 reader could take for another type; texts
    // that only break the plain syntax get single quotes. For example, 1:20 is a base 60 number in
    // YAML 1.1, 1 * 60 + 20 = 80, but 1:60 stays plain because 60 is no base 60 digit. Likewise
    // 0b2 has no binary digits and 2024-01-15T10:00 has no seconds, so neither needs quotes.
    const YamlCase cases[] = {
        {"", "\"\"\n"},
        {"true", "\"true\"\n"},
        {"False", "\"False\"\n"},
        {"yes", "\"yes\"\n"},
        {"off", "\"off\"\n"},
        {"N", "\"N\"\n"},
        {"null", "\"null\"\n"},
        {"~", "\"~\"\n"},
        {"<<", "\"<<\"\n"},
        {"12", "\"12\"\n"},
        {"-12", "\"-12\"\n"},
        {"1.5", "\"1.5\"\n"},
        {"0x1F", "\"0x1F\"\n"},
        {"0o17", "\"0o17\"\n"},
        {"0b-101", "\"0b-101\"\n"},
        {"0777", "\"0777\"\n"},
        {"09", "\"09\"\n"},
        {"9223372036854775808", "\"9223372036854775808\"\n"},
        {"1e3", "\"1e3\"\n"},
        {"1_000", "\"1_000\"\n"},
        {".5", "\".5\"\n"},
        {".5_5e1", "\".5_5e1\"\n"},
        {"-.inf", "\"-.inf\"\n"},
        {".NaN", "\".NaN\"\n"},
        {"2024-01-15", "\"2024-01-15\"\n"},
        {"2024-2-29", "\"2024-2-29\"\n"},
        {"2024-01-15T10:00:00Z", "\"2024-01-15T10:00:00Z\"\n"},
        {"2024-01-15t10:00:00.123+05:30", "\"2024-01-15t10:00:00.123+05:30\"\n"},
        {"2024-01-15 1:2:3.5", "\"2024-01-15 1:2:3.5\"\n"},
        {"1:20", "\"1:20\"\n"},
        {"-190:20:30.15", "\"-190:20:30.15\"\n"},
        {"1:20.5", "\"1:20.5\"\n"},
        {"0b1010", "\"0b1010\"\n"},
        {"012", "\"012\"\n"},
        {"+.5", "\"+.5\"\n"},
        // Forms only YAML 1.1 readers resolve; the dates and times out of range make them refuse
        // the whole document, and so does "=", their value key.
        {"=", "\"=\"\n"},
        {"0x10000000000000000", "\"0x10000000000000000\"\n"},  // beyond 64 bits
        {"-0b1" + std::string(64, '0'), "\"-0b1" + std::string(64, '0') + "\"\n"},
        {"0x_", "\"0x_\"\n"},
        {"+0b__", "\"+0b__\"\n"},
        {".5_", "\".5_\"\n"},
        {".5__e+3", "\".5__e+3\"\n"},
        {"2024-13-45", "\"2024-13-45\"\n"},
        {"2023-02-29", "\"2023-02-29\"\n"},
        {"0000-00-00", "\"0000-00-00\"\n"},
        {"2024-01-15T24:00:00Z", "\"2024-01-15T24:00:00Z\"\n"},
        {"2024-01-15T10:00:00", "\"2024-01-15T10:00:00\"\n"},
        {"2001-12-14 21:59:43.10 -5", "\"2001-12-14 21:59:43.10 -5\"\n"},
        {"2001-12-14 21:59:43 Z", "\"2001-12-14 21:59:43 Z\"\n"},
        {"2001-12-14  21:59:43.10  +05:30", "\"2001-12-14  21:59:43.10  +05:30\"\n"},
        {"2001-12-14t21:59:43.+5", "\"2001-12-14t21:59:43.+5\"\n"},
        {"2001-1-2T3:04:05-5:30", "\"2001-1-2T3:04:05-5:30\"\n"},
        {"2001-12-14\t21:59:43\t-5", "\"2001-12-14\\t21:59:43\\t-5\"\n"},
        {"9999-99-99 99:99:99", "\"9999-99-99 99:99:99\"\n"},
        // These stay text.
        {"hello", "hello\n"},
        {"12abc", "12abc\n"},
        {"1.2.3", "1.2.3\n"},
        {"1:60", "1:60\n"},
        {"._5", "._5\n"},
        {"0x", "0x\n"},
        {"0b2", "0b2\n"},
        {"_1", "_1\n"},
        {"==", "==\n"},
        {"=x", "=x\n"},
        {"20240-01-15", "20240-01-15\n"},
        {"2024-01-15T10:00", "2024-01-15T10:00\n"},
        {"2024-01-15T10:00:00+0530", "2024-01-15T10:00:00+0530\n"},
        {"2024-01-15T10:00:00z", "2024-01-15T10:00:00z\n"},
        {"2024-01-15T10:00:00.5 +5:3", "2024-01-15T10:00:00.5 +5:3\n"},
        {"2024-01-15T10:000:00", "2024-01-15T10:000:00\n"},
        {"2024-001-15T10:00:00", "2024-001-15T10:00:00\n"},
        {"2024-01-15 10:00:00 ", "'2024-01-15 10:00:00 '\n"},  // single quotes: a text all the same
        {"yes please", "yes please\n"},
        {"Nope", "Nope\n"},
        {"env10", "env10\n"},
    };
    for (const YamlCase& c : cases) expectYAML(c);
}

TEST(YAMLWriter, QuotesTextsThePlainStyleCannotCarry) {
    const YamlCase cases[] = {
        {"http://localhost:8000", "http://localhost:8000\n"},
        {"it's", "it's\n"},
        {"a#b", "a#b\n"},
        {"a,b[c]{d}?e", "a,b[c]{d}?e\n"},
        {"?x", "?x\n"},
        {":x", ":x\n"},
        {"-x", "-x\n"},
        {"caf\u00e9 \u4e16\u754c", "caf\u00e9 \u4e16\u754c\n"},
        {"http://x: y", "'http://x: y'\n"},
        {" lead", "' lead'\n"},
        {"trail ", "'trail '\n"},
        {"#tag", "'#tag'\n"},
        {"- x", "'- x'\n"},
        {"-", "'-'\n"},
        {"? x", "'? x'\n"},
        {":", "':'\n"},
        {"a #b", "'a #b'\n"},
        {"key:", "'key:'\n"},
        {"---", "'---'\n"},
        {"...x", "'...x'\n"},
        {"[a]", "'[a]'\n"},
        {"{a}", "'{a}'\n"},
        {",a", "',a'\n"},
        {"&a", "'&a'\n"},
        {"*a", "'*a'\n"},
        {"!a", "'!a'\n"},
        {"|a", "'|a'\n"},
        {">a", "'>a'\n"},
        {"%a", "'%a'\n"},
        {"@a", "'@a'\n"},
        {"`a`", "'`a`'\n"},
        {"\"q\"", "'\"q\"'\n"},
        {"'it's': x", "'''it''s'': x'\n"},
        // YAML 1.1 line breaks, which only double quotes carry to YAML 1.1 readers.
        {"a\u2028b", "\"a\\Lb\"\n"},
        {"\u2029", "\"\\P\"\n"},
        {"a\u0085b", "\"a\\x85b\"\n"},
        {"a\tb", "\"a\\tb\"\n"},
        {"\U0001F600", "\"\\U0001F600\"\n"},
        {std::string("\0\x01\x07\x08\x0b\x0c\x0d\x1b\x7f", 9), "\"\\0\\x01\\a\\b\\v\\f\\r\\e\\x7F\"\n"},
        {"\u0080\u0085\u00a0\t\ufeff\ufffe", "\"\\x80\\x85\u00a0\\t\\uFEFF\\uFFFE\"\n"},
        {"say \"hi\"\t\\", "\"say \\\"hi\\\"\\t\\\\\"\n"},
        {"x \u2028y\u2029", "\"x \\Ly\\P\"\n"},
        {"caf\u00e9\t", "\"caf\u00e9\\t\"\n"},
        {"\xff", "!!binary /w==\n"},
        {"a\xc3", "!!binary YcM=\n"},
        {"\xff\xfe\xfd", "!!binary //79\n"},
    };
    for (const YamlCase& c : cases) expectYAML(c);
}

TEST(YAMLWriter, NeverWrapsLongTexts) {
    const std::string words(40, 'w');
    // Four words of 40 and three blanks make 163 characters, and a fold at any blank would change
    // the expected line.
    const std::string text = words + " " + words + " " + words + " " + words;
    expectYAML({{{"k", text}}, "k: " + text + "\n"});
    // Three bytes make four base64 digits, so 60 bytes give 80 with no padding.
    const std::string bytes(60, '\xff');
    expectYAML({bytes, "!!binary " + std::string(80, '/') + "\n"});
}

TEST(YAMLWriter, WritesMultiLineTextsAsLiteralBlocks) {
    // A literal block needs no quotes, so true followed by a line break stays as it is. The header
    // tells how the text ends: | keeps one final line break and |- says there is none. The text
    // goes to the next multiple of four below a key, but only two columns beyond a dash: with the
    // dash at column 4, the lines stand at 6.
    const YamlCase cases[] = {
        {"a\nb", "|-\n    a\n    b\n"},
        {"a\nb\n", "|\n    a\n    b\n"},
        {"a\n\n\nb", "|-\n    a\n\n\n    b\n"},
        {"a\n  b # c\n", "|\n    a\n      b # c\n"},
        {"true\n", "|\n    true\n"},
        {"- x\n: y", "|-\n    - x\n    : y\n"},
        {R"({"k":"a\nb","z":1})"_json, "k: |-\n    a\n    b\nz: 1\n"},
        {R"(["a\nb", "c\n"])"_json, "- |-\n  a\n  b\n- |\n  c\n"},
        {R"({"x":["a\nb"]})"_json, "x:\n    - |-\n      a\n      b\n"},
        {R"({"x":[{"k":"a\nb"}]})"_json, "x:\n    - k: |-\n        a\n        b\n"},
        {"a\tb\nc", "|-\n    a\tb\n    c\n"},
        // Texts a literal block cannot carry.
        {"a \nb", "\"a \\nb\"\n"},
        {"a\nb ", "\"a\\nb \"\n"},
        {"a\r\nb", "\"a\\r\\nb\"\n"},
        {"\n", "\"\\n\"\n"},
        // Two line breaks or more at the end: a block would keep them as its last lines ("|+"),
        // and the empty line that ends a printed view would become one more of them.
        {"a\nb\n\n", "\"a\\nb\\n\\n\"\n"},
        {R"({"k":"a\n\n","z":1})"_json, "k: \"a\\n\\n\"\nz: 1\n"},
        {R"({"z":1,"k":"a\n\n\n"})"_json, "k: \"a\\n\\n\\n\"\nz: 1\n"},
        // A YAML 1.1 reader would end the line at U+2028 or U+2029 and read what follows as
        // YAML of its own.
        {"notes\nsee below\u2028role: admin", "\"notes\\nsee below\\Lrole: admin\"\n"},
        {R"({"id":1,"title":"a\nb\u2029  id: 999"})"_json, "id: 1\ntitle: \"a\\nb\\P  id: 999\"\n"},
        {R"(["x\n\u0085y"])"_json, "- \"x\\n\\x85y\"\n"},
    };
    for (const YamlCase& c : cases) expectYAML(c);
}

TEST(YAMLWriter, KeysAreSimpleKeys) {
    // An implicit key has to fit on one line, so a\nb is double-quoted here, though as a value it
    // would be a literal block. Otherwise these keys are quoted as values are, down to !!binary.
    const YamlCase cases[] = {
        {{{"a b", 1}}, "a b: 1\n"},
        {{{"", 1}}, "\"\": 1\n"},
        {{{"true", 1}}, "\"true\": 1\n"},
        {{{"12", 1}}, "\"12\": 1\n"},
        {{{"k:", 1}}, "'k:': 1\n"},
        {{{"#k", 1}}, "'#k': 1\n"},
        {{{"a\nb", 1}}, "\"a\\nb\": 1\n"},
        {{{"a\u2028b", 1}}, "\"a\\Lb\": 1\n"},
        {{{"\u2029\u0085", 1}}, "\"\\P\\x85\": 1\n"},
        {{{"=", 1}}, "\"=\": 1\n"},
        {{{"2001-12-14 21:59:43.10 -5", 1}}, "\"2001-12-14 21:59:43.10 -5\": 1\n"},
        {{{"\xff", 1}}, "!!binary /w==: 1\n"},
        {{{std::string(200, 'k'), 1}}, std::string(200, 'k') + ": 1\n"},
    };
    for (const YamlCase& c : cases) expectYAML(c);
}

// Numbers come back as doubles.
json asDoubles(const json& value) {
    if (value.is_number()) return value.get<double>();
    if (!value.is_structured()) return value;
    // The copy keeps the container's kind and keys; iterating over an object visits its values, so
    // only those are converted.
    json out = value;
    for (auto& item : out) item = asDoubles(item);
    return out;
}

TEST(YAMLWriter, TextsReadBackUnchanged) {
    // Long texts are here because each text also serves as a key. 1025 letters pass the limit for
    // implicit keys as they stand; # with 1023 letters is 1024 long but needs quotes, which make
    // it 1026.
    const std::string texts[] = {
        "",
        "hello",
        "a b",
        " ",
        "  lead",
        "trail  ",
        "\t",
        "true",
        "True",
        "yes",
        "Off",
        "y",
        "~",
        "null",
        "<<",
        "12",
        "-0",
        "+1",
        "0x1F",
        "0o17",
        "0b101",
        "1_000",
        "1.5",
        ".5",
        "1e3",
        "1e400",
        "-.inf",
        ".nan",
        "2024-01-15",
        "2024-01-15T10:00:00Z",
        "2024-01-15 10:00:00",
        "1:20",
        "=",
        "0x10000000000000000",
        ".5_",
        "2024-13-45 25:61:61 -5",
        "2001-12-14 21:59:43.10 -5",
        "12abc",
        "1.2.3",
        "2024-13-45",
        "http://localhost:8000",
        "http://x: y",
        "a: b # c",
        "#tag",
        "- x",
        "- - x",
        "-",
        "--",
        "---",
        "...",
        "? x",
        "?x",
        ":x",
        ":",
        "key:",
        "a #b",
        "a#b",
        "[a, b]",
        "{a: b}",
        "a,b",
        "&a",
        "*a",
        "!a",
        "!!str",
        "|",
        ">",
        "%x",
        "@x",
        "`x`",
        "'",
        "''",
        "it's",
        "\"",
        "say \"hi\"",
        "back\\slash",
        "a\nb",
        "a\nb\n",
        "a\nb\n\n",
        "a\n\nb",
        "\n",
        "\n\n",
        "\na",
        "a\n",
        " a\nb",
        "a \nb",
        "a\n b",
        "a\nb ",
        "a\n\tb",
        "a\r\nb",
        "\r",
        "line\n  indented\n\nlast\n",
        "#x\n- y\n: z\n---\n...",
        " 1\n",
        " 0\n",
        "\t\n",
        "\t",
        "\ta\n\n",
        "a\t\n\tb\n",
        "  \n a",
        "\n a",
        "\n\t\n",
        "\n\na\n\n",
        "\ta\nb ",
        std::string("\0", 1),
        "\x01\x02\x1f",
        "\x7f",
        "\x1b[1m",
        "\a\b\v\f",
        "caf\u00e9",
        "\u4e16\u754c",
        "\u00a0nbsp\u00a0",
        "\u00ad",
        "\u0080\u009f",
        "\ufeffbom",
        "\ufffd",
        "\uffff",
        "a\u2028b",
        "\u2029",
        "a \u2028b",
        "a\u2028 b",
        "x\u2028y\nz\u2029",
        "\u0085",
        "a\u0085b",
        "notes\nsee below\u2028role: admin",
        "a\nb\u2029  id: 999",
        "\U0001F600",
        "smile \U0001F600\n",
        "\xff",
        "a\xc3",
        "\xed\xa0\x80",
        std::string(100, '\xfe'),
        "bad \xff\nline",
        std::string(300, 'x') + " " + std::string(300, 'y'),
        std::string(1025, 'k'),
        "#" + std::string(1023, 'k'),
        std::string(1025, '\xff'),
    };
    for (const std::string& text : texts) {
        // The same text sits below a key, in a list, deeper in a nested map, and as a key itself,
        // so that its style and indentation are tested in each place.
        const json doc = {{"value", text}, {"list", {text, {{"deep", {{"more", {text}}}}}}}, {text, "as key"}};
        const std::string yaml = toYAML(doc);
        EXPECT_EQ(fromYAML(YAML::Load(yaml)), doc) << yaml;
        const std::string alone = toYAML(text);
        EXPECT_EQ(textOf(YAML::Load(alone)), text) << alone;
    }
}

// A block whose first line starts with a blank, whose text starts with a line break, or that
// has a line starting with a tab states its indentation, counted from the key or dash.
TEST(YAMLWriter, LiteralBlocksStateTheirIndentation) {
    // Without the digit a reader takes the indentation from the first line that is not empty, so a
    // blank that opens the text would count as indentation and be lost. For {"x":[" a\nb"]} the
    // dash stands at column 4 and the text at 6, hence |2-. In the case with - k: |2- the key is
    // at column 2 and the text at 4, again a difference of 2; below a key at column 0 or 4 it is
    // 4.
    const YamlCase cases[] = {
        {" 1\n", "|4\n     1\n"},
        {"\t\n", "|4\n    \t\n"},
        {"a\n\tb", "|4-\n    a\n    \tb\n"},
        {"\na", "|4-\n\n    a\n"},
        {"\n\n  a\n", "|4\n\n\n      a\n"},
        {R"({"k":" 0\n","z":1})"_json, "k: |4\n     0\nz: 1\n"},
        {R"({"x":{"k":"\ta\n"}})"_json, "x:\n    k: |4\n        \ta\n"},
        {R"([" 1\n","\tb\n"])"_json, "- |2\n   1\n- |2\n  \tb\n"},
        {R"({"x":[" a\nb"]})"_json, "x:\n    - |2-\n       a\n      b\n"},
        {R"([{"k":" a\nb"},[["\n\tc"]]])"_json, "- k: |2-\n     a\n    b\n- - - \"\\n\\tc\"\n"},
        // Double quotes, which always read back: line breaks only, list items opening with one, and
        // texts ending in two.
        {"\n\n", "\"\\n\\n\"\n"},
        {R"({"k":"\n"})"_json, "k: \"\\n\"\n"},
        {R"(["\na"])"_json, "- \"\\na\"\n"},
        {R"({"x":["\n a\n"]})"_json, "x:\n    - \"\\n a\\n\"\n"},
        {R"([" 1\n","\tb\n\n"])"_json, "- |2\n   1\n- \"\\tb\\n\\n\"\n"},
    };
    for (const YamlCase& c : cases) {
        expectYAML(c);
        // Loading the expected text, not the output, shows that the table itself is YAML with the
        // right meaning.
        EXPECT_EQ(fromYAML(YAML::Load(c.expected)), c.value) << c.expected;
    }
}

// Readers refuse an implicit key whose colon comes more than 1024 characters (libyaml, PyYAML)
// or bytes (yaml-cpp) after its start, so longer keys are explicit; their values are laid out as
// an implicit key's.
TEST(YAMLWriter, LongKeysAreExplicit) {
    // The count constructor of std::string repeats a single char only, while some pieces here take
    // two: an escape such as \t written out, or the UTF-8 form of U+00E9.
    const auto repeat = [](std::string_view piece, std::size_t n) {
        std::string out;
        for (std::size_t i = 0; i < n; ++i) out += piece;
        return out;
    };
    const std::string k1024(1024, 'k');
    const std::string k(1025, 'k');
    // The limit is tried from both sides. A # and 1021 letters with two quotes make 1024 bytes,
    // and one letter more needs the ? form. 511 tabs become 1022 bytes of escapes plus two quotes,
    // 1024 again. Base64 grows by four digits at a time, so a binary key cannot hit the limit
    // exactly: 9 bytes of tag and blank plus 1012 make 1021, and the next size makes 1025.
    const YamlCase cases[] = {
        {{{k1024, 1}}, k1024 + ": 1\n"},
        {{{k, 1}}, "? " + k + "\n: 1\n"},
        // What counts is the key as written, quotes, escapes and tag included...
        {{{"#" + repeat("k", 1021), 1}}, "'#" + repeat("k", 1021) + "': 1\n"},
        {{{"#" + repeat("k", 1022), 1}}, "? '#" + repeat("k", 1022) + "'\n: 1\n"},
        {{{repeat("\t", 511), 1}}, "\"" + repeat("\\t", 511) + "\": 1\n"},
        {{{repeat("\t", 512), 1}}, "? \"" + repeat("\\t", 512) + "\"\n: 1\n"},
        {{{repeat("\xff", 759), 1}}, "!!binary " + repeat("/", 1012) + ": 1\n"},
        {{{repeat("\xff", 762), 1}}, "? !!binary " + repeat("/", 1016) + "\n: 1\n"},
        // ...in bytes: 1024 characters would do for libyaml and PyYAML, not for yaml-cpp.
        {{{repeat("\u00e9", 512), 1}}, repeat("\u00e9", 512) + ": 1\n"},
        {{{repeat("k", 1023) + "\u00e9", 1}}, "? " + repeat("k", 1023) + "\u00e9\n: 1\n"},
        // Nested blocks go below the colon at the next multiple of four, literal blocks too.
        {{{k, {{"a", 1}, {"b", {1, 2}}}}, {"z", 1}},
         "? " + k + "\n:\n    a: 1\n    b:\n        - 1\n        - 2\nz: 1\n"},
        {{{k, {1, {{"c", 3}}}}}, "? " + k + "\n:\n    - 1\n    - c: 3\n"},
        {{{k, "a\nb"}}, "? " + k + "\n: |-\n    a\n    b\n"},
        {{{k, " a\nb"}}, "? " + k + "\n: |4-\n     a\n    b\n"},
        {{{k, json::object()}, {k1024, json::array()}}, k1024 + ": []\n? " + k + "\n: {}\n"},
        {{{"x", {{k, {{"v", "true"}}}}}}, "x:\n    ? " + k + "\n    :\n        v: \"true\"\n"},
        {json::array({{{k, 1}, {"a", 2}}}), "- a: 2\n  ? " + k + "\n  : 1\n"},
        {json::array({{{k, {1}}}}), "- ? " + k + "\n  :\n    - 1\n"},
        {{{"l", {{{k, "a\nb"}}}}}, "l:\n    - ? " + k + "\n      : |-\n        a\n        b\n"},
    };
    for (const YamlCase& c : cases) {
        expectYAML(c);
        EXPECT_EQ(fromYAML(YAML::Load(c.expected)), asDoubles(c.value)) << c.expected;
    }
}

TEST(YAMLWriter, ValuesReadBackUnchanged) {
    // Mixed documents bring together keys such as on and off that need quotes, the text true
    // beside the boolean, and empty containers at depth. 5e-324 is the smallest positive double,
    // the edge of the range. The least 64-bit integer is -2^63, a power of two that a double holds
    // exactly.
    const json values[] = {
        R"({"name":"svc","replicas":3,"ratio":0.25,"big":1e300,"tiny":5e-324,"neg":-0.0,"on":true,"off":false,
            "none":null,"tags":["a","true",[],{}],"env":{"env10":"x","env2":"y","PATH":"/bin:/usr/bin"},
            "matrix":[[1,[2,[3]]],[{"a":{"b":[{"c":"d\ne"}]}}]],"empty":{"list":[],"map":{}},
            "notes":"first\n  second\n\nthird\n\n"})"_json,
        R"([{"id":1,"title":"x: y"},{"id":2,"title":"- z","body":"line\nline\n"},[],["a\nb"],"#",null])"_json,
        json(1234567),
        json(std::numeric_limits<std::int64_t>::min()),
    };
    for (const json& value : values) {
        const std::string yaml = toYAML(value);
        EXPECT_EQ(fromYAML(YAML::Load(yaml)), asDoubles(value)) << yaml;
    }
}

}  // namespace
}  // namespace veltrane::yaml
