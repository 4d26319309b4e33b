/*
 * Keeps records by running the pass program as a child process. Loading and removing first look
 * for the entry's .gpg file and run nothing when it is absent, while saving runs pass straight
 * away. The child's environment names the same directory that the file check uses, so both look at
 * one store. A child that fails ends the operation with an Error.
 */
#include "keyring/pass_store.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <vector>

#include "core/error.hpp"
#include "core/subprocess.hpp"

extern char** environ;

namespace veltrane::keyring {
namespace {

std::string homeDir() {
    const char* home = std::getenv("HOME");
    return home != nullptr ? home : "";
}

// The program's environment with PASSWORD_STORE_DIR set to dir.
std::vector<std::string> passEnvironment(const std::string& dir) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        // An inherited setting is left out, so the child finds the name once, with the value added
        // below.
        if (std::string_view(*e).rfind("PASSWORD_STORE_DIR=", 0) != 0) env.emplace_back(*e);
    }
    env.push_back("PASSWORD_STORE_DIR=" + dir);
    return env;
}

class Pass : public Store {
public:
    explicit Pass(std::string program) : program_(std::move(program)), dir_(passStoreDir()) {}

    std::optional<std::string> load(const std::string& key) override {
        if (!exists(key)) return std::nullopt;
        std::string output;
        run({"show", key}, {}, &output);
        return output;
    }

    void save(const std::string& key, const std::string& record) override {
        // -m makes pass take the whole input as the entry, and -f replaces an existing entry
        // without asking.
        run({"insert", "-m", "-f", key}, record, nullptr);
    }

    void remove(const std::string& key) override {
        if (!exists(key)) return;
        run({"rm", "-f", key}, {}, nullptr);
    }

private:
    bool exists(const std::string& key) const {
        struct stat info {};
        // For the key "token:work" this looks for <dir_>/token:work.gpg.
        return stat((dir_ + "/" + key + ".gpg").c_str(), &info) == 0;
    }

    // Runs pass with its standard error passed through; output collects its standard output
    // when given, else that goes nowhere.
    void run(const std::vector<std::string>& args, std::string_view input, std::string* output) {
        ChildResult result = runChild(program_, args, passEnvironment(dir_), input,
                                      output != nullptr ? ChildOutput::Capture : ChildOutput::Discard);
        if (!result.succeeded()) throw Error(result.failure());
        if (output != nullptr) *output = std::move(result.output);
    }

    std::string program_;
    std::string dir_;
};

}  // namespace

std::string passStoreDir() {
    const char* fromEnvironment = std::getenv("PASSWORD_STORE_DIR");
    std::string dir = fromEnvironment != nullptr && *fromEnvironment != '\0' ? fromEnvironment : "~/.password-store";
    // substr(1) drops the "~" but keeps the slash: with HOME=/home/u, "~/.password-store" becomes
    // "/home/u/.password-store".
    if (dir.rfind("~/", 0) == 0) dir = homeDir() + dir.substr(1);
    return dir;
}

std::unique_ptr<Store> openPass(std::string program) { return std::make_unique<Pass>(std::move(program)); }

}  // namespace veltrane::keyring
