/*
 * Ties named options to variables that the caller owns and turns command-line text into their
 * values. Each FlagSet add method first writes the default into the caller's variable, then stores
 * a Flag with a pointer to that variable and the default as text. The parser finds a Flag through
 * a lookup and calls set, where the pointer's type picks the conversion. Since just the pointer is
 * kept, the variable must outlive any call to set.
 */
#include "cli/flag.hpp"

#include <cassert>
#include <utility>

#include "text/duration.hpp"
#include "text/option_value.hpp"
#include "text/unicode.hpp"
#include "text/utf8.hpp"

namespace veltrane::cli {
namespace {

// Quotes an item that would be misread bare: one holding a separator, quote or line break, or
// starting with white space. The empty case returns first, so decodeRune gets at least one byte.
bool needsCsvQuotes(std::string_view field) {
    if (field.empty()) return false;
    if (field == "\\.") return true;
    if (field.find_first_of(",\"\r\n") != std::string_view::npos) return true;
    return text::isSpace(text::decodeRune(field).rune);
}

// A list of texts as help shows a default: [a,"b,c"].
std::string formatArray(const StringArray& items) {
    std::string out = "[";
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i > 0) out.push_back(',');
        const std::string& item = items[i];
        if (!needsCsvQuotes(item)) {
            out += item;
            continue;
        }
        out.push_back('"');
        for (char c : item) {
            // A quote inside a quoted item is doubled, so a"b is shown as "a""b".
            if (c == '"') out.push_back('"');
            out.push_back(c);
        }
        out.push_back('"');
    }
    out.push_back(']');
    return out;
}

}  // namespace

// std::visit needs an overload for each alternative, so a new type in FlagTarget does not compile
// until this visitor and the two below handle it.
std::string_view Flag::typeName() const {
    struct Visitor {
        std::string_view operator()(std::string*) const { return "string"; }
        std::string_view operator()(bool*) const { return "bool"; }
        std::string_view operator()(std::int64_t*) const { return "int"; }
        std::string_view operator()(std::chrono::nanoseconds*) const { return "duration"; }
        std::string_view operator()(StringArray*) const { return "stringArray"; }
    };
    return std::visit(Visitor{}, target);
}

// Compares the stored text, since the variable may already hold a parsed value when help is
// printed. The literals must match what the add methods store, such as "false" from addBool.
bool Flag::defaultIsZero() const {
    struct Visitor {
        const std::string& text;
        bool operator()(std::string*) const { return text.empty(); }
        bool operator()(bool*) const { return text == "false"; }
        bool operator()(std::int64_t*) const { return text == "0"; }
        bool operator()(std::chrono::nanoseconds*) const { return text == "0" || text == "0s"; }
        bool operator()(StringArray*) const { return text == "[]"; }
    };
    return std::visit(Visitor{defaultText}, target);
}

void Flag::set(std::string_view value) {
    struct Visitor {
        std::string_view value;
        bool firstValue;
        void operator()(std::string* t) const { t->assign(value); }
        void operator()(bool* t) const { *t = text::parseBool(value); }
        void operator()(std::int64_t* t) const { *t = text::parseInt(value); }
        void operator()(std::chrono::nanoseconds* t) const { *t = text::parseDuration(value); }
        void operator()(StringArray* t) const {
            // With the default [a], setting b and then c gives [b] and then [b,c].
            if (firstValue) t->clear();
            t->emplace_back(value);
        }
    };
    std::visit(Visitor{value, !changed}, target);
    // Comes after the visit, so a value whose parser throws does not count as the first one.
    changed = true;
}

Flag& FlagSet::add(Flag flag) {
    // Only the name is checked here; if two flags share a letter, lookupShorthand returns the one
    // added first.
    assert(lookup(flag.name) == nullptr && "flag defined twice");
    flags_.push_back(std::move(flag));
    return flags_.back();
}

Flag& FlagSet::addString(std::string name, char shorthand, std::string* target, std::string defaultValue,
                         std::string usage) {
    *target = defaultValue;
    return add(Flag{std::move(name), shorthand, std::move(usage), target, std::move(defaultValue)});
}

Flag& FlagSet::addBool(std::string name, char shorthand, bool* target, bool defaultValue, std::string usage) {
    *target = defaultValue;
    return add(Flag{std::move(name), shorthand, std::move(usage), target, defaultValue ? "true" : "false"});
}

Flag& FlagSet::addInt(std::string name, char shorthand, std::int64_t* target, std::int64_t defaultValue,
                      std::string usage) {
    *target = defaultValue;
    return add(Flag{std::move(name), shorthand, std::move(usage), target, std::to_string(defaultValue)});
}

Flag& FlagSet::addDuration(std::string name, char shorthand, std::chrono::nanoseconds* target,
                           std::chrono::nanoseconds defaultValue, std::string usage) {
    *target = defaultValue;
    return add(Flag{std::move(name), shorthand, std::move(usage), target, text::formatDuration(defaultValue)});
}

Flag& FlagSet::addStringArray(std::string name, char shorthand, StringArray* target, StringArray defaultValue,
                              std::string usage) {
    // The text must be made before the next line moves the list away.
    std::string defaultText = formatArray(defaultValue);
    *target = std::move(defaultValue);
    return add(Flag{std::move(name), shorthand, std::move(usage), target, std::move(defaultText)});
}

// std::as_const selects the const overload; without it this method would call itself forever.
// Casting const away is valid because this object is not const here.
Flag* FlagSet::lookup(std::string_view name) noexcept { return const_cast<Flag*>(std::as_const(*this).lookup(name)); }

const Flag* FlagSet::lookup(std::string_view name) const noexcept {
    for (const Flag& flag : flags_) {
        if (flag.name == name) return &flag;
    }
    return nullptr;
}

Flag* FlagSet::lookupShorthand(char shorthand) noexcept {
    return const_cast<Flag*>(std::as_const(*this).lookupShorthand(shorthand));
}

const Flag* FlagSet::lookupShorthand(char shorthand) const noexcept {
    for (const Flag& flag : flags_) {
        // Flags without a letter store 0, so the first test keeps a search for 0 from matching
        // them.
        if (flag.shorthand != 0 && flag.shorthand == shorthand) return &flag;
    }
    return nullptr;
}

}  // namespace veltrane::cli
