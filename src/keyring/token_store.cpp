/*
 * Chooses a secret store and saves, loads or deletes one profile's token in it. Each operation
 * builds the entry key, gets a store from the opener it is given and performs one action on it,
 * with the token converted to or from its stored record on the way. openStore prefers the Secret
 * Service, then KWallet, then pass. When none is usable it still returns a store, one whose
 * operations all throw, so the failure shows at the first use and not at opening.
 */
#include "keyring/token_store.hpp"

#include <cstdlib>
#include <string_view>

#include "core/error.hpp"
#include "core/subprocess.hpp"
#include "keyring/kwallet.hpp"
#include "keyring/pass_store.hpp"
#include "keyring/record.hpp"
#include "keyring/secret_service.hpp"
#include "keyring/session_bus.hpp"

namespace veltrane::keyring {
namespace {

// What is left when no secret store is usable.
class NoStore : public Store {
public:
    std::optional<std::string> load(const std::string&) override { fail(); }
    void save(const std::string&, const std::string&) override { fail(); }
    void remove(const std::string&) override { fail(); }

private:
    // [[noreturn]] lets load, which has a return type, consist of this call alone.
    [[noreturn]] static void fail() { throw Error("No directory provided for file keyring"); }
};

std::string entryKey(const std::string& profile) { return "token:" + profile; }

bool kwalletDisabled() {
    const char* value = std::getenv("DISABLE_KWALLET");
    // Only the exact value "1" disables KWallet; "true" or an empty value does not.
    return value != nullptr && std::string_view(value) == "1";
}

}  // namespace

std::unique_ptr<Store> openStore(const std::string& key, const std::function<void()>& whileWaiting) {
    // A kind that fails to open is passed over without a word; the next one is tried.
    if (sd_bus* bus = sessionBus()) {
        try {
            return openSecretService(bus, key, whileWaiting);
        } catch (const Error&) {
        }
        if (!kwalletDisabled()) {
            try {
                return openKWallet(bus);
            } catch (const Error&) {
            }
        }
    }
    if (std::optional<std::string> pass = findProgram("pass")) return openPass(std::move(*pass));
    return std::make_unique<NoStore>();
}

void SaveToken(const StoreOpener& open, const std::string& profile, const std::string& token) {
    const std::string key = entryKey(profile);
    // Opening stands outside the try, so an error from the opener reaches the caller without the
    // added context.
    std::unique_ptr<Store> store = open(key, {});
    try {
        store->save(key, encodeRecord(key, token));
    } catch (const Error& e) {
        throw Error::wrap("save token in keyring", e);
    }
}

std::string LoadToken(const StoreOpener& open, const std::string& profile, const std::function<void()>& whileWaiting) {
    const std::string key = entryKey(profile);
    std::unique_ptr<Store> store = open(key, whileWaiting);
    try {
        std::optional<std::string> record = store->load(key);
        // A missing entry gives an empty string, not an error. A record that cannot be decoded
        // throws, and the handler below adds the context.
        return record ? decodeRecord(*record) : std::string();
    } catch (const Error& e) {
        throw Error::wrap("load token from keyring", e);
    }
}

void DeleteToken(const StoreOpener& open, const std::string& profile) {
    const std::string key = entryKey(profile);
    std::unique_ptr<Store> store = open(key, {});
    try {
        store->remove(key);
    } catch (const Error& e) {
        throw Error::wrap("delete token from keyring", e);
    }
}

}  // namespace veltrane::keyring
