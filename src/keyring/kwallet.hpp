#pragma once
// Entries in the KDE wallet "veltrane-cli", folder "keyring".
#include <systemd/sd-bus.h>
#include <memory>

#include "keyring/store.hpp"

namespace veltrane::keyring {

// Opens the wallet; throws Error when the wallet daemon does not answer.
std::unique_ptr<Store> openKWallet(sd_bus* bus);

}  // namespace veltrane::keyring
