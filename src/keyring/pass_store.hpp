#pragma once
// Entries in the pass password manager, as files <store>/<entry key>.gpg.
#include <memory>
#include <optional>
#include <string>

#include "keyring/store.hpp"

namespace veltrane::keyring {

// The pass program found on the executable search path; nothing when there is none.
std::optional<std::string> findPass();

// The store directory: $PASSWORD_STORE_DIR or ~/.password-store, with "~/" expanded.
std::string passStoreDir();

std::unique_ptr<Store> openPass(std::string program);

}  // namespace veltrane::keyring
