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
//
// whileWaiting, when set, is work of the caller's that does not need the store: the Secret
// Service runs it while it waits for the answers to its opening calls, so that the two overlap.
// It runs at most once, and not at all with the other kinds; it must not throw.
std::unique_ptr<Store> openStore(const std::string& key, const std::function<void()>& whileWaiting);

// A way to open the store for an operation on key, afresh for every operation; the program's
// own is openStore.
using StoreOpener =
    std::function<std::unique_ptr<Store>(const std::string& key, const std::function<void()>& whileWaiting)>;

// Failures: "save token in keyring: ...".
void SaveToken(const StoreOpener& open, const std::string& profile, const std::string& token);
// An empty token when the profile has none stored. Failures: "load token from keyring: ...".
// whileWaiting as for openStore.
std::string LoadToken(const StoreOpener& open, const std::string& profile,
                      const std::function<void()>& whileWaiting = {});
// A missing entry is not an error. Failures: "delete token from keyring: ...".
void DeleteToken(const StoreOpener& open, const std::string& profile);

}  // namespace veltrane::keyring
