/*
 * Turns the arguments into Options in one pass from left to right, starting from the defaults, so
 * a repeated flag keeps its last value. Values are checked as they are read, and the first bad one
 * ends parsing with a UsageError. Hosts go through isLoopback, which accepts numeric addresses
 * only and looks nothing up.
 */
#include "options.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <optional>

namespace veltrane::devserver {
namespace {

// A whole number from least to most, or nothing.
std::optional<long long> boundedNumber(const std::string& text, long long least, long long most) {
    // Twelve digits at most keep the sum below far inside long long, so it cannot overflow.
    // Leading zeros count towards the twelve.
    if (text.empty() || text.size() > 12) return std::nullopt;
    long long value = 0;
    for (const char c : text) {
        // Refuses signs, spaces and decimal points too, so a negative number never gets as far as
        // the range check.
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    if (value < least || value > most) return std::nullopt;
    return value;
}

std::string hostOf(std::string host) {
    // Replaced before the check, because inet_pton does not understand names.
    if (host == "localhost") return "127.0.0.1";
    // "[::1]" becomes "::1", the form inet_pton takes; "[]" is left alone and fails the check.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (!isLoopback(host)) throw UsageError("--host must be a loopback address (127.0.0.1, ::1 or localhost): " + host);
    return host;
}

std::size_t megabytes(const std::string& flag, const std::string& text) {
    const std::optional<long long> value = boundedNumber(text, 1, 1 << 20);
    if (!value) throw UsageError(flag + " must be a whole number of megabytes from 1 to 1048576: " + text);
    // Times 1048576: 200 becomes 209715200. The largest value allowed gives 2 to the power 40,
    // which needs a 64-bit size_t.
    return static_cast<std::size_t>(*value) << 20;
}

}  // namespace

bool isLoopback(const std::string& host) {
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    return inet_pton(AF_INET6, host.c_str(), &v6) == 1 && IN6_IS_ADDR_LOOPBACK(&v6);
}

Options parseOptions(const std::vector<std::string>& args) {
    Options options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::optional<std::string> inlineValue;
        // Splits at the first "=", so "--password=a=b" sets "a=b". An argument without the leading
        // dashes stays whole and is refused as unknown.
        if (const std::size_t eq = name.find('='); name.rfind("--", 0) == 0 && eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        if (name == "--help" || name == "-h" || name == "--quiet") {
            if (inlineValue) throw UsageError(name + " takes no value");
            if (name == "--quiet") {
                options.quiet = true;
            } else {
                // Parsing goes on, so a bad flag after --help is still an error.
                options.help = true;
            }
            continue;
        }
        const bool takesValue = name == "--port" || name == "--host" || name == "--username" || name == "--password" ||
                                name == "--max-body-mb" || name == "--max-media-mb";
        // Tested before a value is taken, so an unknown last flag is not reported as lacking one.
        if (!takesValue) throw UsageError("unknown flag: " + args[i]);
        if (!inlineValue && i + 1 >= args.size()) throw UsageError(name + " needs a value");
        // The following argument is taken as it is, even if it begins with dashes; ++i keeps the
        // loop from reading it again as a flag.
        const std::string value = inlineValue ? *inlineValue : args[++i];
        if (name == "--port") {
            const std::optional<long long> port = boundedNumber(value, 0, 65535);
            if (!port) throw UsageError("--port must be a whole number from 0 to 65535: " + value);
            options.port = static_cast<int>(*port);
        } else if (name == "--host") {
            options.host = hostOf(value);
        } else if (name == "--username" || name == "--password") {
            if (value.empty()) throw UsageError(name + " must not be empty");
            (name == "--username" ? options.username : options.password) = value;
        } else if (name == "--max-body-mb") {
            options.maxBodyBytes = megabytes(name, value);
        } else {
            options.maxMediaBytes = megabytes(name, value);
        }
    }
    return options;
}

// The defaults in this text are written by hand and have to follow those in Options.
std::string usageText() {
    return "Usage: veltrane-devserver [flags]\n"
           "\n"
           "An in-memory stand-in for the Veltrane CMS API, for trying veltrane and for tests.\n"
           "It only ever listens on a loopback address.\n"
           "\n"
           "Flags:\n"
           "  --port N            port to listen on; 0 picks a free one (default 8000)\n"
           "  --host ADDRESS      loopback address: 127.0.0.1, ::1 or localhost (default 127.0.0.1)\n"
           "  --username NAME     user name that signs in (default demo)\n"
           "  --password TEXT     password that signs in (default demo)\n"
           "  --max-body-mb N     largest request body in MiB (default 200)\n"
           "  --max-media-mb N    most bytes of media kept in all, in MiB (default 2048)\n"
           "  --quiet             no log line per request\n"
           "  -h, --help          show this help\n";
}

}  // namespace veltrane::devserver
