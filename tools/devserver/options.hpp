#pragma once
// The command line of veltrane-devserver.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrane::devserver {

struct Options {
    std::string host = "127.0.0.1";
    int port = 8000;  // 0: any free port, printed at start
    std::string username = "demo";
    std::string password = "demo";
    bool quiet = false;
    std::size_t maxBodyBytes = std::size_t{200} << 20;
    std::size_t maxMediaBytes = std::size_t{2048} << 20;
    bool help = false;
};

class UsageError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Flags as "--name value" or "--name=value". Throws UsageError for an unknown flag, a missing or
// bad value, or a host that is not a loopback address ("localhost" becomes 127.0.0.1).
Options parseOptions(const std::vector<std::string>& args);

std::string usageText();

// Whether host is an IPv4 address in 127.0.0.0/8 or the IPv6 address ::1.
bool isLoopback(const std::string& host);

}  // namespace veltrane::devserver
