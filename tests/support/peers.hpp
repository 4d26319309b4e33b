#pragma once
// An isolated desktop session for the token store tests: a temporary HOME with its XDG
// directories and GNUPGHOME, a private D-Bus session bus, and the secret stores a test asks for
// (gnome-keyring's Secret Service, kwalletd5, pass). Every process it starts is ended, and every
// file it made removed, when the object goes.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "process.hpp"

namespace veltrane::testing {

class PeerSession {
public:
    PeerSession();
    ~PeerSession();
    PeerSession(const PeerSession&) = delete;
    PeerSession& operator=(const PeerSession&) = delete;

    const std::string& home() const;

    // The environment for a program under test: HOME, XDG_RUNTIME_DIR, XDG_DATA_HOME,
    // XDG_CONFIG_HOME, GNUPGHOME, DBUS_SESSION_BUS_ADDRESS (empty, meaning unset, until the bus
    // runs), PASSWORD_STORE_DIR (empty until pass is initialised), DISABLE_KWALLET (empty).
    std::map<std::string, std::string> env() const;

    // A private session bus that knows no services, so an absent peer fails at once with
    // org.freedesktop.DBus.Error.ServiceUnknown.
    void startBus();

    // gnome-keyring-daemon with the secrets component, its login keyring unlocked; returns once it
    // owns org.freedesktop.secrets. With a prompter, a replacement org.gnome.keyring.SystemPrompter
    // answers every prompt (so creating a collection succeeds); without one, prompts are dismissed.
    void startSecretService(bool withPrompter);
    // Before startSecretService: a keyring "veltrane-cli" (collection label veltrane-cli) that
    // loads locked, and whose password is the given one. Needs the bus. Service.Unlock on it
    // returns a prompt: with the prompter (which then answers this password) it completes with
    // the collection unlocked; without one it completes dismissed.
    void addLockedCollection(const std::string& password);
    // Before startSecretService: what the prompter answers to password prompts instead (by
    // default the locked collection's password), for a wrong unlock password.
    void setPromptPassword(const std::string& password);

    // kwalletd5; with a wallet, an empty-password wallet "veltrane-cli" that opens without a
    // dialog; without, opening "veltrane-cli" never answers.
    void startKWallet(bool withWallet);

    // A passphrase-less gpg key and "pass init" with it in storeDir (default $HOME/.password-store).
    void initPass(const std::string& storeDir = "");

    // Runs a program in this session's environment (merged with extra). A run during which
    // gnome-keyring failed, by a fault of its own, to create a collection is run again (three
    // runs at most): the daemon created nothing, and the program did nothing wrong.
    ProcessResult run(const std::string& program, const std::vector<std::string>& args,
                      const std::map<std::string, std::string>& extra = {}) const;

    // The object path of every Secret Service collection, and the label of one.
    std::vector<std::string> collections() const;
    std::string collectionLabel(const std::string& path) const;

    // The PID of every process the session started (peers, the bus, gpg-agent), running or not.
    std::vector<int> pids() const;

    // The processes running with this session's HOME that the session did not start: what the
    // programs under test left behind. Any that are on their way out get two seconds to go.
    std::vector<int> strays() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

}  // namespace veltrane::testing
