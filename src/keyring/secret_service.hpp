#pragma once
// Entries in the freedesktop Secret Service, in the collection "veltrane-cli".
#include <systemd/sd-bus.h>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "keyring/store.hpp"

namespace veltrane::keyring {

// Opens a session with the service, looking up the entry key at the same time; throws Error
// when the service does not answer. whileWaiting, when set, runs while the answers are awaited.
std::unique_ptr<Store> openSecretService(sd_bus* bus, const std::string& key,
                                         const std::function<void()>& whileWaiting);

// A collection's object path decoded: "_xx" escapes become the bytes they stand for; a path
// with a "_" that starts no such escape stays as it is.
std::string decodeObjectPath(std::string_view path);

}  // namespace veltrane::keyring
