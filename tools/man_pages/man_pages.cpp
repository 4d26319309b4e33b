// Writes the manual pages of veltrane's command tree into a directory, "<name>.1" for each command
// the Markdown manual documents, from the same tree and texts, and on veltrane(1) what the tree
// cannot tell: its exit status, the environment it reads, the files it keeps and how to sign in
// without a desktop. The build runs it; the program itself has no such command.
// Usage: man_pages DIR DATE (the date on every page, "2026-12-15")
#include <iostream>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/env.hpp"
#include "cli/man_page.hpp"
#include "cmd/root.hpp"
#include "core/atomic_write.hpp"
#include "core/directories.hpp"
#include "core/error.hpp"
#include "version/build_info.hpp"

namespace {

using veltrane::cli::ManSection;

// The lines of text, without their line feeds.
std::vector<std::string> linesOf(std::string_view text) {
    std::vector<std::string> lines;
    for (std::size_t nl; (nl = text.find('\n')) != std::string_view::npos; text.remove_prefix(nl + 1))
        lines.emplace_back(text.substr(0, nl));
    lines.emplace_back(text);
    return lines;
}

// In man-pages(7) order, after OPTIONS, the recipe last, where examples go. Only variables that the
// program (its HTTP client's proxies among them) or its completion scripts read.
std::vector<ManSection> rootSections() {
    return {
        {"EXIT STATUS",
         false,
         {
             {{"0"}, "Success, showing help included."},
             {{"1"}, "Any failure; the error is printed on standard error."},
         }},
        {"ENVIRONMENT",
         false,
         {
             {{"XDG_CONFIG_HOME"},
              "The directory that holds the configuration, $XDG_CONFIG_HOME/veltrane/config.yaml; it must be an "
              "absolute path. When it is unset or empty, $HOME/.config takes its place."},
             {{"HOME"},
              "The home directory, which holds the configuration, $HOME/.config/veltrane/config.yaml, when "
              "XDG_CONFIG_HOME is unset or empty, and the pass store, ~/.password-store, when PASSWORD_STORE_DIR "
              "is unset or empty."},
             {{"DBUS_SESSION_BUS_ADDRESS"},
              "The session bus, on which the Secret Service and KWallet are asked to keep the token; an address "
              "that does not connect leaves them both out. When it is unset, empty or autolaunch:, the bus of "
              "/run/user/<uid> is used, or else one that dbus-launch starts for the run."},
             {{"DISABLE_KWALLET"}, "1 leaves KWallet out of the token stores tried."},
             {{"PASSWORD_STORE_DIR"}, "The pass store, ~/.password-store when unset or empty."},
             {{"PATH"}, "Where pass and dbus-launch are looked for."},
             {{"SSL_CERT_FILE", "SSL_CERT_DIR"},
              "The file and the directory of CA certificates that the service's certificate is checked against "
              "instead of the system's, when they are set, as OpenSSL-based tools read them."},
             {{"HTTP_PROXY", "http_proxy"},
              "The proxy for http requests; the upper-case name is read first. A proxy given without a scheme, "
              "here or for https, is taken as http; a socks5 proxy is handed the host names to resolve."},
             {{"HTTPS_PROXY", "https_proxy"}, "The proxy for https requests; the upper-case name is read first."},
             {{"NO_PROXY", "no_proxy"},
              "The hosts reached directly, without a proxy; the upper-case name is read first. Requests to "
              "localhost and loopback addresses never go through a proxy."},
             {{"REQUEST_METHOD"},
              "When it is set (a CGI environment), HTTP_PROXY is not used, and http requests that would need it "
              "fail."},
             {{"VELTRANE_COMPLETION_DESCRIPTIONS"},
              "0 or false leaves the descriptions out of the candidates that completion in zsh, fish and "
              "PowerShell shows. When it is unset or empty, CLI_COMPLETION_DESCRIPTIONS is read instead."},
             {{"VELTRANE_ACTIVE_HELP"},
              "0 leaves out the hints (active help) that a command may give zsh's completion beside its "
              "candidates; so does CLI_ACTIVE_HELP set to 0."},
             {{"BASH_COMP_DEBUG_FILE"},
              "A file that the completion scripts of every shell append their debug lines to, and the program "
              "its completion errors."},
         }},
        {"FILES",
         true,
         {
             {{"$XDG_CONFIG_HOME/veltrane/config.yaml", "~/.config/veltrane/config.yaml"},
              "The configuration: the profiles, their base URLs and the current profile; the second when "
              "XDG_CONFIG_HOME is unset or empty."},
             {{"$XDG_CONFIG_HOME/veltrane/config.yaml.lock", "~/.config/veltrane/config.yaml.lock"},
              "The lock file beside it, which the commands that change the configuration (config set, config "
              "use, auth login) hold from reading to writing; one waits up to 10 seconds for another."},
             {{"$PASSWORD_STORE_DIR/token:<profile>.gpg", "~/.password-store/token:<profile>.gpg"},
              "A profile's access token, when pass keeps the tokens."},
         }},
        // The README's recipe, line for line (the packaging test compares them). Each line is a term, so
        // a line of its own in bold; each fits an 80-column terminal, so that it pastes as shown.
        {"ON A SERVER OR IN CI",
         false,
         {
             {linesOf(R"sh(export GNUPGHOME="$(mktemp -d)" PASSWORD_STORE_DIR="$(mktemp -d)"
export DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent
gpg --batch --quiet --passphrase '' --quick-gen-key \
  'veltrane CI <ci@example.invalid>' future-default default never
pass init ci@example.invalid
veltrane config set --base-url "$CMS_URL"
veltrane auth login --username "$CMS_USER" --password "$CMS_PASSWORD"
veltrane sites list
veltrane auth logout
gpgconf --kill gpg-agent
rm -rf "$GNUPGHOME" "$PASSWORD_STORE_DIR")sh"),
              "Without a desktop session nobody can answer the prompts of the Secret Service: the first time a token "
              "is saved, gnome-keyring asks for a password for the collection veltrane-cli, and with no display to "
              "show that on, auth login fails and the token the service had just issued is lost. Unlocking "
              "gnome-keyring's login keyring does not help, since the new collection still needs the prompt. These "
              "lines keep the token in pass instead, with a throwaway gpg key that has no passphrase, as a CI job or "
              "a shell on a server would run them. CMS_URL, CMS_USER and CMS_PASSWORD stand for the service's API "
              "address and the account, sites list for the job's own commands. DBUS_SESSION_BUS_ADDRESS names a "
              "socket that does not exist, so the Secret Service and KWallet are passed over and no bus is started. "
              "The last two lines stop the gpg-agent that gpg started and remove the key and the store."},
         }},
    };
}

}  // namespace

int main(int argc, char** argv) {
    using namespace veltrane;
    if (argc != 3) {
        std::cerr << "usage: man_pages DIR DATE\n";
        return 2;
    }
    const std::string dir = argv[1];
    try {
        std::ostringstream out;
        std::ostringstream err;
        app::Env env = app::systemEnv(console::Streams(out, err));
        const auto root = cmd::newRootCmd(env);
        const cli::ManHeader header{argv[2], std::string(version::AppName) + " " + std::string(version::Version),
                                    "Veltrane Manual"};
        makeDirectories(dir, 0755);
        for (const cli::ManPage& page : cli::manPages(*root, header, rootSections()))
            replaceFile(dir + "/" + page.name + ".1", page.text);
    } catch (const Error& e) {
        std::cerr << "man_pages: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
