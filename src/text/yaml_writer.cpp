#include "text/yaml_writer.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "text/natural_order.hpp"
#include "text/number_format.hpp"
#include "text/yaml_scalar.hpp"

namespace veltrane::text {
namespace {

constexpr int kIndent = 4;

// Where a node goes: alone in the document, after "key:" or after "- ".
enum class Place { Document, MapValue, SequenceItem };

// Nested blocks under a key align to the next multiple of the indentation.
int indentUnder(int keyColumn) { return kIndent * ((keyColumn + kIndent) / kIndent); }

void writeNumber(TextSink& out, double value) {
    if (std::isnan(value)) {
        out.write(".nan");
    } else if (std::isinf(value)) {
        out.write(value > 0 ? ".inf" : "-.inf");
    } else {
        writeFloat(out, value);
    }
}

class Writer {
public:
    explicit Writer(TextSink& out) : out_(out) {}

    // column: that of the key for a map value, of the dash for a sequence item.
    void node(JSONValue value, Place place, int column) {
        if ((value.isObject() || value.isArray()) && !value.empty()) {
            int indent = 0;
            bool sameLine = false;
            if (place == Place::MapValue) {
                out_.put('\n');
                indent = indentUnder(column);
            } else if (place == Place::SequenceItem) {
                out_.put(' ');
                indent = column + 2;
                sameLine = true;
            }
            if (value.isObject()) {
                mapping(value, indent, sameLine);
            } else {
                sequence(value, indent, sameLine);
            }
            return;
        }
        if (place != Place::Document) out_.put(' ');
        const int blockIndent = place == Place::Document   ? kIndent
                                : place == Place::MapValue ? indentUnder(column)
                                                           : column + 2;
        const YAMLRole role = place == Place::SequenceItem ? YAMLRole::Item : YAMLRole::Value;
        if (!scalar(value, role, blockIndent, column)) out_.put('\n');
    }

private:
    // The members come in byte order; they are laid out in natural order, which is most often
    // the same.
    void mapping(JSONValue object, int indent, bool sameLine) {
        const std::size_t start = order_.size();
        const JSONValue::Members members = object.members();
        order_.insert(order_.end(), members.begin(), members.end());
        const auto less = [](const JSONValue::Member& a, const JSONValue::Member& b) {
            return naturalLess(a.key, b.key);
        };
        const auto first = order_.begin() + static_cast<std::ptrdiff_t>(start);
        if (!std::is_sorted(first, order_.end(), less)) std::stable_sort(first, order_.end(), less);
        // order_ may grow below; positions stay valid, iterators would not.
        for (std::size_t i = start; i < start + object.size(); ++i) {
            if (!sameLine) out_.fill(static_cast<std::size_t>(indent), ' ');
            sameLine = false;
            scratch_.clear();
            appendYAMLText(scratch_, order_[i].key, YAMLRole::Key, 0, 0);
            out_.write(scratch_);
            out_.put(':');
            node(order_[i].value, Place::MapValue, indent);
        }
        order_.erase(order_.begin() + static_cast<std::ptrdiff_t>(start), order_.end());
    }

    void sequence(JSONValue array, int indent, bool sameLine) {
        for (const JSONValue item : array.elements()) {
            if (!sameLine) out_.fill(static_cast<std::size_t>(indent), ' ');
            sameLine = false;
            out_.put('-');
            node(item, Place::SequenceItem, indent);
        }
    }

    // Returns whether the scalar ended the line itself.
    bool scalar(JSONValue value, YAMLRole role, int blockIndent, int column) {
        switch (value.kind()) {
            case JSONKind::Null: out_.write("null"); return false;
            case JSONKind::True: out_.write("true"); return false;
            case JSONKind::False: out_.write("false"); return false;
            // Every number is a double, so 42 and 42.0 both give 42.
            case JSONKind::Number: writeNumber(out_, value.number()); return false;
            case JSONKind::String: {
                scratch_.clear();
                const bool ended = appendYAMLText(scratch_, value.string(), role, blockIndent, column);
                out_.write(scratch_);
                return ended;
            }
            case JSONKind::Object: out_.write("{}"); return false;
            case JSONKind::Array: out_.write("[]"); return false;
        }
        return false;
    }

    TextSink& out_;
    std::vector<JSONValue::Member> order_;  // the members of each open mapping, in the order written
    std::string scratch_;                   // one scalar
};

}  // namespace

void writeYAML(TextSink& out, JSONValue value) { Writer(out).node(value, Place::Document, 0); }

std::string toYAML(const nlohmann::json& value) {
    const JSONDocument document = JSONDocument::fromValue(value);
    return collectText([&](TextSink& out) { writeYAML(out, document.root()); });
}

}  // namespace veltrane::text
