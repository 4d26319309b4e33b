#pragma once
// Entries in the pass password manager, as files <store>/<entry key>.gpg.
#include <memory>
#include <string>

#include "keyring/store.hpp"

namespace veltrane::keyring {

// The store directory: $PASSWORD_STORE_DIR or ~/.password-store, with "~/" expanded.
std::string passStoreDir();

// The store that runs the pass program at the path given.
std::unique_ptr<Store> openPass(std::string program);

}  // namespace veltrane::keyring
