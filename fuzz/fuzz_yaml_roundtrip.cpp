// Values built in code, written as YAML and read back: through the YAML view, read by yaml-cpp,
// and as a configuration made of the value's texts, through the configuration writer and reader.
// Either must give back exactly what was built.
//
// The input describes the value; bytes that begin nothing are skipped, so any input is one:
//   n t f              null, true, false
//   #b                 a number at the edges: the entry b (one byte) of kEdgeNumbers
//   %bbbbbbbb          the double of those eight bytes
//   "..."              a text of any bytes; \ takes the byte after it as it is, and *N after the
//                      closing quote repeats the text N times (up to a budget)
//   [ ... ]  { ... }   an array of values; an object of "key" value members, duplicate keys and
//                      any order allowed; either bracket ends the innermost open container
// The configuration takes the texts in the order written, keys and values alike: the current
// profile, then a name and its base URL in turn.
#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "config/config.hpp"
#include "config_read_back.hpp"
#include "console/streams.hpp"
#include "core/error.hpp"
#include "json/document.hpp"
#include "output/print.hpp"
#include "scratch_dir.hpp"
#include "yaml_cpp_reading.hpp"

namespace {

using nlohmann::json;
using veltrane::json::Document;

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kEdgeNumbers[] = {
    0.0, -0.0, 1.0, -1.0, 0.5, 0.1, -1.5e-300, 1e21, 1e-7, 1e6, 123456.789,
    // around the words of small integers (|v| below 2^27) and the integers a double holds
    134217727.0, -134217727.0, 134217728.0, -134217728.0, 2147483648.0, 4294967296.0, 9007199254740992.0,
    9007199254740994.0, 9223372036854775808.0, 18446744073709551616.0, std::numeric_limits<double>::max(),
    -std::numeric_limits<double>::max(), std::numeric_limits<double>::min(), std::numeric_limits<double>::denorm_min(),
    -std::numeric_limits<double>::denorm_min(), kInf, -kInf, std::numeric_limits<double>::quiet_NaN()};

// Deep enough for every layout, shallow enough for yaml-cpp's recursion.
constexpr int kMaxNesting = 64;
// The bytes of all texts together: well past the longest implicit key and the growth of the
// document's buffers, and a configuration file that stays below its reader's 8 MiB.
constexpr std::size_t kTextBudget = std::size_t{1} << 20;

[[noreturn]] void fail(const char* what, std::string_view detail) {
    std::fprintf(stderr, "%s:\n%.*s\n", what, static_cast<int>(detail.size()), detail.data());
    std::abort();
}

// Reads the input's value into a document and, independently, into a model of it, where of
// duplicate keys the last one holds.
class Recipe {
public:
    explicit Recipe(std::string_view input) : input_(input) {}

    // Whether the input describes a value at all.
    bool build(Document::Builder& out, json& model) { return value(out, model, 0); }

    const std::vector<std::string>& texts() const { return texts_; }

private:
    bool value(Document::Builder& out, json& model, int depth) {
        while (at_ < input_.size()) {
            switch (input_[at_++]) {
                case 'n':
                    out.null();
                    model = nullptr;
                    return true;
                case 't':
                case 'f':
                    out.boolean(input_[at_ - 1] == 't');
                    model = input_[at_ - 1] == 't';
                    return true;
                case '#': return number(out, model, edgeNumber());
                case '%': return number(out, model, rawNumber());
                case '"':
                    model = text();
                    out.string(model.get_ref<const std::string&>());
                    return true;
                case '[':
                    if (depth == kMaxNesting) continue;
                    array(out, model, depth + 1);
                    return true;
                case '{':
                    if (depth == kMaxNesting) continue;
                    object(out, model, depth + 1);
                    return true;
                case ']':
                case '}':
                    if (depth == 0) continue;
                    --at_;  // the container's to take
                    return false;
                default: continue;
            }
        }
        return false;
    }

    static bool number(Document::Builder& out, json& model, double n) {
        out.number(n);
        model = n;
        return true;
    }

    void array(Document::Builder& out, json& model, int depth) {
        out.startArray();
        model = json::array();
        for (json element; value(out, element, depth); element = nullptr) model.push_back(std::move(element));
        out.endArray();
        ++at_;  // the closing bracket, when there is one
    }

    void object(Document::Builder& out, json& model, int depth) {
        out.startObject();
        model = json::object();
        while (skipToKey()) {
            const std::string key = text();
            out.key(key);
            json member;
            if (!value(out, member, depth)) out.null();  // a key without a value has null
            model[key] = std::move(member);
        }
        out.endObject();
        ++at_;
    }

    // Whether a key follows, before the end of the object or input; moves past its quote.
    bool skipToKey() {
        for (; at_ < input_.size(); ++at_) {
            if (input_[at_] == ']' || input_[at_] == '}') return false;
            if (input_[at_] == '"') {
                ++at_;
                return true;
            }
        }
        return false;
    }

    double edgeNumber() {
        const std::size_t entries = std::size(kEdgeNumbers);
        return at_ < input_.size() ? kEdgeNumbers[static_cast<unsigned char>(input_[at_++]) % entries] : 0.0;
    }

    double rawNumber() {
        std::uint64_t bits = 0;
        for (int i = 0; i < 8 && at_ < input_.size(); ++i) bits = bits << 8 | static_cast<unsigned char>(input_[at_++]);
        double n;
        std::memcpy(&n, &bits, sizeof n);
        return n;
    }

    // The text after an opening quote, also kept in texts_.
    std::string text() {
        std::string t;
        while (at_ < input_.size() && input_[at_] != '"') {
            if (input_[at_] == '\\' && at_ + 1 < input_.size()) ++at_;
            t.push_back(input_[at_++]);
        }
        ++at_;
        std::size_t times = 1;
        if (at_ < input_.size() && input_[at_] == '*') {
            times = 0;
            for (++at_; at_ < input_.size() && input_[at_] >= '0' && input_[at_] <= '9'; ++at_) {
                times = std::min<std::size_t>(times * 10 + static_cast<std::size_t>(input_[at_] - '0'), kTextBudget);
            }
        }
        if (!t.empty()) times = std::min(times, budget_ / t.size());
        budget_ -= t.size() * times;
        std::string repeated;
        repeated.reserve(t.size() * times);
        for (std::size_t i = 0; i < times; ++i) repeated += t;
        texts_.push_back(repeated);
        return repeated;
    }

    std::string_view input_;
    std::size_t at_ = 0;
    std::size_t budget_ = kTextBudget;
    std::vector<std::string> texts_;
};

// Exactly the same value: numbers to the bit (any NaN being a NaN), objects as sets of keys.
bool same(const json& a, const json& b) {
    if (a.type() != b.type()) return false;
    switch (a.type()) {
        case json::value_t::number_float: {
            const double x = a.get<double>(), y = b.get<double>();
            return std::isnan(x) ? std::isnan(y) : std::memcmp(&x, &y, sizeof x) == 0;
        }
        case json::value_t::array:
            if (a.size() != b.size()) return false;
            for (std::size_t i = 0; i < a.size(); ++i) {
                if (!same(a[i], b[i])) return false;
            }
            return true;
        case json::value_t::object:
            if (a.size() != b.size()) return false;
            for (const auto& [key, member] : a.items()) {
                const auto there = b.find(key);
                if (there == b.end() || !same(member, *there)) return false;
            }
            return true;
        default: return a == b;
    }
}

void checkYAMLView(const Document& document, const json& model) {
    std::ostringstream out;
    veltrane::console::Streams streams(out, out);
    veltrane::output::Print(streams, document, veltrane::output::Format::YAML);
    const std::string yaml = out.str();
    json back;
    try {
        back = veltrane::testing::fromYAML(YAML::Load(yaml));
    } catch (const YAML::Exception& e) {
        fail(("yaml-cpp cannot read the YAML view: " + e.msg).c_str(), yaml);
    }
    if (!same(back, model)) fail("the YAML view reads back as another value", yaml);
}

veltrane::config::Config configOf(const std::vector<std::string>& texts) {
    veltrane::config::Config config;
    if (texts.empty()) return config;
    config.CurrentProfile = texts[0];
    for (std::size_t i = 1; i < texts.size(); i += 2) {
        config.Profiles[texts[i]].BaseURL = i + 1 < texts.size() ? texts[i + 1] : "";
    }
    return config;
}

std::string fileText(const std::string& path) {
    std::ostringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

void checkConfiguration(const veltrane::config::Config& config) {
    static const veltrane::fuzz::ScratchDir dir;
    const std::string path = dir.path() + "/config.yaml";
    try {
        veltrane::config::Save(path, config);
        if (!veltrane::fuzz::sameConfig(veltrane::config::Load(path), veltrane::fuzz::expectedReadBack(config)))
            fail("the configuration reads back otherwise than saved", fileText(path));
    } catch (const veltrane::Error& e) {
        fail(("a configuration could not be saved and read back: " + e.message()).c_str(), fileText(path));
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Recipe recipe(std::string_view(reinterpret_cast<const char*>(data), size));
    Document::Builder builder;
    json model;
    if (!recipe.build(builder, model)) return 0;
    const Document document = builder.finish();
    checkYAMLView(document, model);
    checkConfiguration(configOf(recipe.texts()));
    return 0;
}
