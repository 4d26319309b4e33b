/*
 * Issues random tokens and remembers them twice: in a set for quick checks and in a queue that
 * knows their age. Both change together under the mutex.
 */
#include "tokens.hpp"

#include <random>

namespace veltrane::devserver {
namespace {

constexpr std::size_t kMaxTokens = 10000;

std::string randomHex() {
    static const char digits[] = "0123456789abcdef";
    std::random_device device;  // the kernel's random source
    std::string text;
    for (int i = 0; i < 8; ++i) {
        std::uint32_t word = device();
        // Takes four bits at a time, lowest first: eight digits from each of eight words make 64.
        for (int j = 0; j < 8; ++j, word >>= 4) text.push_back(digits[word & 0xf]);
    }
    return text;
}

}  // namespace

std::string TokenSet::issue() {
    std::string token = randomHex();
    std::lock_guard lock(mutex_);
    // Queued only if new to the set; a second entry would let the removal of the first one end a
    // token still in use.
    if (tokens_.insert(token).second) order_.push_back(token);
    while (order_.size() > kMaxTokens) {
        tokens_.erase(order_.front());
        order_.pop_front();
    }
    return token;
}

bool TokenSet::valid(const std::string& token) const {
    std::lock_guard lock(mutex_);
    return tokens_.count(token) != 0;
}

}  // namespace veltrane::devserver
