#pragma once
// One kind of secret store, holding records under entry keys.
#include <memory>
#include <optional>
#include <string>

namespace veltrane::keyring {

class Store {
public:
    virtual ~Store() = default;
    // The record stored under key; nothing when there is no entry.
    virtual std::optional<std::string> load(const std::string& key) = 0;
    // Writes or replaces the entry.
    virtual void save(const std::string& key, const std::string& record) = 0;
    // Removes the entry; a missing entry is not an error.
    virtual void remove(const std::string& key) = 0;
};

// The name of the Secret Service collection and the KWallet wallet that hold the entries.
inline constexpr const char* kServiceName = "veltrane-cli";

}  // namespace veltrane::keyring
