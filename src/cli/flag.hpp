#pragma once
// Command-line options ("flags"): a name, an optional one-letter form, a help text, and a
// variable of one of five types that parsing writes into.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace veltrane::cli {

using StringArray = std::vector<std::string>;
using FlagTarget = std::variant<std::string*, bool*, std::int64_t*, std::chrono::nanoseconds*, StringArray*>;

struct Flag {
    std::string name;
    char shorthand = 0;  // 0: no one-letter form
    std::string usage;
    FlagTarget target;
    std::string defaultText;  // the default as help shows it
    bool changed = false;     // set on the command line
    bool hidden = false;
    // A value that others must not read off the process list (a password): once parsed it is
    // overwritten in the process's own argument strings when the caller hands them over.
    bool secret = false;

    // "string", "bool", "int", "duration" or "stringArray".
    std::string_view typeName() const;
    bool isBool() const noexcept { return std::holds_alternative<bool*>(target); }
    // Help leaves out a default equal to the type's zero value.
    bool defaultIsZero() const;

    // Parses value into the target. The first value of a repeatable flag replaces its default,
    // later ones append. Throws Error with the value parser's message.
    void set(std::string_view value);
};

// The flags of one command in the order they were added; names are unique within a set.
class FlagSet {
public:
    // Each returns the new flag; the reference is valid until the next flag is added.
    Flag& addString(std::string name, char shorthand, std::string* target, std::string defaultValue, std::string usage);
    Flag& addBool(std::string name, char shorthand, bool* target, bool defaultValue, std::string usage);
    Flag& addInt(std::string name, char shorthand, std::int64_t* target, std::int64_t defaultValue, std::string usage);
    Flag& addDuration(std::string name, char shorthand, std::chrono::nanoseconds* target,
                      std::chrono::nanoseconds defaultValue, std::string usage);
    Flag& addStringArray(std::string name, char shorthand, StringArray* target, StringArray defaultValue,
                         std::string usage);

    // Room for n flags in all, so that adding them moves none.
    void reserve(std::size_t n) { flags_.reserve(n); }

    Flag* lookup(std::string_view name) noexcept;
    const Flag* lookup(std::string_view name) const noexcept;
    Flag* lookupShorthand(char shorthand) noexcept;
    const Flag* lookupShorthand(char shorthand) const noexcept;

    const std::vector<Flag>& all() const noexcept { return flags_; }

private:
    Flag& add(Flag flag);
    std::vector<Flag> flags_;
};

}  // namespace veltrane::cli
