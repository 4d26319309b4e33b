#include "yaml/write.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "text/number_format.hpp"
#include "yaml/natural_order.hpp"
#include "yaml/scalar.hpp"

namespace veltrane::yaml {
namespace {

constexpr int kIndent = 4;

// Where a node goes: alone in the document, after "key:" or after "- ".
enum class Place { Document, MapValue, SequenceItem };

// Nested blocks under a key align to the next multiple of the indentation.
int indentUnder(int keyColumn) { return kIndent * ((keyColumn + kIndent) / kIndent); }

// Readers give up on an implicit key when its colon comes more than 1024 past the key's start:
// the key as written, quotes and tag included. libyaml and PyYAML count characters there, yaml-cpp
// 0.7 counts bytes; bytes are never fewer, so they decide.
constexpr std::size_t kImplicitKeyLimit = 1024;
// No style writes a key in more than four bytes for each of its own (\x01 for a control) and
// nine around them (!!binary), nor in fewer than two for three (\L and \P stand for three-byte
// characters): between these lengths, whether a key is implicit takes writing it out first.
constexpr std::size_t kSurelyImplicitKey = (kImplicitKeyLimit - 9) / 4;
constexpr std::size_t kLongestImplicitKey = kImplicitKeyLimit * 3 / 2;

void writeNumber(text::TextSink& out, double value) {
    if (std::isnan(value)) {
        out.write(".nan");
    } else if (std::isinf(value)) {
        out.write(value > 0 ? ".inf" : "-.inf");
    } else {
        text::writeFloat(out, value);
    }
}

class Writer {
public:
    explicit Writer(text::TextSink& out) : out_(out) {}

    // column: that of the key for a map value, of the dash for a sequence item.
    void node(json::Value value, Place place, int column) {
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
        const Role role = place == Place::SequenceItem ? Role::Item : Role::Value;
        if (!scalar(value, role, blockIndent, column)) out_.put('\n');
    }

private:
    // The members come in byte order; they are laid out in natural order, which is most often
    // the same. When it is not, their positions are sorted.
    void mapping(json::Value object, int indent, bool sameLine) {
        const json::Value::Members members = object.members();
        const auto less = [](const json::Value::Member& a, const json::Value::Member& b) {
            return naturalLess(a.key, b.key);
        };
        if (std::is_sorted(members.begin(), members.end(), less)) {
            for (const json::Value::Member m : members) {
                member(m, indent, sameLine);
                sameLine = false;
            }
            return;
        }
        const std::size_t start = order_.size();
        for (std::uint32_t i = 0; i < object.size(); ++i) order_.push_back(i);
        const auto at = [&members](std::uint32_t position) { return *(members.begin() + position); };
        std::stable_sort(order_.begin() + static_cast<std::ptrdiff_t>(start), order_.end(),
                         [&](std::uint32_t a, std::uint32_t b) { return less(at(a), at(b)); });
        // order_ may grow below; positions stay valid, iterators would not.
        for (std::size_t i = start; i < start + object.size(); ++i) {
            member(at(order_[i]), indent, sameLine);
            sameLine = false;
        }
        order_.resize(start);
    }

    void member(const json::Value::Member& m, int indent, bool sameLine) {
        if (!sameLine) out_.fill(static_cast<std::size_t>(indent), ' ');
        key(m.key, indent);
        out_.put(':');
        node(m.value, Place::MapValue, indent);
    }

    // A key too long for an implicit one is explicit, as yaml.v3 writes it: "? " and the key on
    // one line, ":" and the value on the next, both indicators at the key's column. A nested
    // mapping or sequence goes below the colon at the next multiple of four, as below an implicit
    // key, so every block keeps its columns:
    //     ? kkk...k            ? kkk...k
    //     : value              :
    //                              nested: value
    // Only a key that may be implicit or not is written out first, so what is held stays small.
    void key(std::string_view text, int indent) {
        if (text.size() <= kSurelyImplicitKey) {
            writeText(out_, text, Role::Key, 0, 0);
            return;
        }
        const bool mayBeImplicit = text.size() <= kLongestImplicitKey;
        if (mayBeImplicit) {
            scratch_.clear();
            text::TextSink written(scratch_);
            writeText(written, text, Role::Key, 0, 0);
            written.flush();
            if (scratch_.size() <= kImplicitKeyLimit) {
                out_.write(scratch_);
                return;
            }
        }
        out_.write("? ");
        if (mayBeImplicit) {
            out_.write(scratch_);
        } else {
            writeText(out_, text, Role::Key, 0, 0);
        }
        out_.put('\n');
        out_.fill(static_cast<std::size_t>(indent), ' ');
    }

    void sequence(json::Value array, int indent, bool sameLine) {
        for (const json::Value item : array.elements()) {
            if (!sameLine) out_.fill(static_cast<std::size_t>(indent), ' ');
            sameLine = false;
            out_.put('-');
            node(item, Place::SequenceItem, indent);
        }
    }

    // Returns whether the scalar ended the line itself.
    bool scalar(json::Value value, Role role, int blockIndent, int column) {
        switch (value.kind()) {
            case json::Kind::Null: out_.write("null"); return false;
            case json::Kind::True: out_.write("true"); return false;
            case json::Kind::False: out_.write("false"); return false;
            // Every number is a double, so 42 and 42.0 both give 42.
            case json::Kind::Number: writeNumber(out_, value.number()); return false;
            case json::Kind::String: return writeText(out_, value.string(), role, blockIndent, column);
            case json::Kind::Object: out_.write("{}"); return false;
            case json::Kind::Array: out_.write("[]"); return false;
        }
        return false;
    }

    text::TextSink& out_;
    std::vector<std::uint32_t> order_;  // of each open mapping not in natural order, its members' positions
    std::string scratch_;               // one key that may be implicit
};

}  // namespace

void write(text::TextSink& out, json::Value value) { Writer(out).node(value, Place::Document, 0); }

}  // namespace veltrane::yaml
