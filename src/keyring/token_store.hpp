#pragma once
// The access token of each profile, kept in the desktop's secret store under the entry key
// "token:<profile>": the Secret Service, KWallet or pass, whichever opens first.
#include <functional>
#include <memory>
#include <string>

#include "keyring/store.hpp"

namespace veltrane::keyring {

// The first store kind that opens: the Secret Service and KWallet when a session bus can be
// had (KWallet not when $DISABLE_KWALLET is "1"), pass when the program is found, else a store
// on which every operation fails with "No directory provided for file keyring". key is the
// entry the operation is about; the Secret Service looks it up while it opens.
std::unique_ptr<Store> openStore(const std::string& key);

// A way to open the store for an operation on key, afresh for every operation; the program's
// own is openStore.
using StoreOpener = std::function<std::unique_ptr<Store>(const std::string& key)>;

// Failures: "save token in keyring: ...".
void SaveToken(const StoreOpener& open, const std::string& profile, const std::string& token);
// An empty token when the profile has none stored. Failures: "load token from keyring: ...".
std::string LoadToken(const StoreOpener& open, const std::string& profile);
// A missing entry is not an error. Failures: "delete token from keyring: ...".
void DeleteToken(const StoreOpener& open, const std::string& profile);

}  // namespace veltrane::keyring
