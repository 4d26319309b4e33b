#include "cli/parse.hpp"

#include "core/error.hpp"
#include "text/quote.hpp"

namespace veltrane::cli {
namespace {

void setFlag(Flag& flag, std::string_view value) {
    try {
        flag.set(value);
    } catch (const Error& e) {
        // Names the flag in both forms, such as "-n, --count", whichever one was typed.
        std::string flagName =
            flag.shorthand != 0 ? std::string("-") + flag.shorthand + ", --" + flag.name : "--" + flag.name;
        throw Error("invalid argument " + text::quote(value) + " for " + text::quote(flagName) +
                    " flag: " + e.message());
    }
}

// The arguments being parsed, and where the values of secret flags are reported.
struct Line {
    Command& cmd;
    const Args& args;
    const SecretValueReport& reportSecret;
};

// Sets flag from value, which is args[index] from some byte to its end.
void setFromArg(const Line& line, Flag& flag, std::size_t index, std::string_view value) {
    if (flag.secret && line.reportSecret) {
        line.reportSecret(index, static_cast<std::size_t>(value.data() - line.args[index].data()));
    }
    setFlag(flag, value);
}

// "--name", "--name=value" or "--name value" at args[i]; returns how many of the following
// arguments were consumed.
std::size_t parseLong(const Line& line, std::size_t i) {
    const std::string_view arg = line.args[i];
    std::string_view nameAndValue = arg.substr(2);
    if (nameAndValue.empty() || nameAndValue[0] == '-' || nameAndValue[0] == '=') {
        throw Error("bad flag syntax: " + std::string(arg));
    }
    const std::size_t eq = nameAndValue.find('=');
    std::string_view name = nameAndValue.substr(0, eq);
    Flag* flag = line.cmd.findFlag(name);
    if (flag == nullptr) throw Error("unknown flag: --" + std::string(name));

    if (eq != std::string_view::npos) {
        setFromArg(line, *flag, i, nameAndValue.substr(eq + 1));
        return 0;
    }
    if (flag->isBool()) {
        setFlag(*flag, "true");
        return 0;
    }
    if (i + 1 < line.args.size()) {
        setFromArg(line, *flag, i + 1, line.args[i + 1]);
        return 1;
    }
    throw Error("flag needs an argument: " + std::string(arg));
}

// One or more one-letter flags in args[i]: "-v", "-vx", "-o value", "-ovalue", "-o=value".
std::size_t parseShort(const Line& line, std::size_t i) {
    std::size_t consumed = 0;
    std::string_view shorthands = std::string_view(line.args[i]).substr(1);
    while (!shorthands.empty()) {
        const char letter = shorthands[0];
        Flag* flag = line.cmd.findShorthand(letter);
        if (flag == nullptr) {
            throw Error("unknown shorthand flag: " + text::quoteRune(static_cast<unsigned char>(letter)) + " in -" +
                        std::string(shorthands));
        }
        std::string_view rest = shorthands.substr(1);
        if (shorthands.size() > 2 && shorthands[1] == '=') {
            setFromArg(line, *flag, i, shorthands.substr(2));
            rest = {};
        } else if (flag->isBool()) {
            setFlag(*flag, "true");
        } else if (shorthands.size() > 1) {
            setFromArg(line, *flag, i, rest);
            rest = {};
        } else if (i + 1 < line.args.size()) {
            setFromArg(line, *flag, i + 1, line.args[i + 1]);
            consumed = 1;
        } else {
            throw Error("flag needs an argument: " + text::quoteRune(static_cast<unsigned char>(letter)) + " in -" +
                        std::string(shorthands));
        }
        shorthands = rest;
    }
    return consumed;
}

}  // namespace

Args parseFlags(Command& cmd, const Args& args, const SecretValueReport& reportSecret) {
    const Line line{cmd, args, reportSecret};
    Args positional;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (arg.size() < 2 || arg[0] != '-') {
            positional.push_back(arg);
            continue;
        }
        if (arg == "--") {
            positional.insert(positional.end(), args.begin() + static_cast<std::ptrdiff_t>(i) + 1, args.end());
            break;
        }
        i += arg[1] == '-' ? parseLong(line, i) : parseShort(line, i);
    }
    return positional;
}

}  // namespace veltrane::cli
