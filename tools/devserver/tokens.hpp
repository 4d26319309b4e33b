#pragma once
// The access tokens handed out at sign-in. They live in memory only, so a restart signs
// everybody out.
#include <deque>
#include <mutex>
#include <set>
#include <string>

namespace veltrane::devserver {

class TokenSet {
public:
    // A new random token (64 hex digits), valid from now on. Only the newest tokens are kept,
    // so endless sign-ins cannot exhaust memory.
    std::string issue();
    bool valid(const std::string& token) const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> tokens_;
    std::deque<std::string> order_;  // oldest first
};

}  // namespace veltrane::devserver
