// Drives the token store from the command line for the tests, one operation per process, as
// the program's commands do: keyring_tool save PROFILE TOKEN | load PROFILE | delete PROFILE.
// load prints the token between brackets so that blanks around it show.
#include <iostream>
#include <string>

#include "core/error.hpp"
#include "keyring/token_store.hpp"

int main(int argc, char** argv) {
    const std::string op = argc > 1 ? argv[1] : "";
    try {
        if (op == "save" && argc == 4) {
            veltrane::keyring::SaveToken(veltrane::keyring::openStore, argv[2], argv[3]);
        } else if (op == "load" && argc == 3) {
            const std::string token = veltrane::keyring::LoadToken(veltrane::keyring::openStore, argv[2]);
            std::cout << "[" << token << "]\n";
        } else if (op == "delete" && argc == 3) {
            veltrane::keyring::DeleteToken(veltrane::keyring::openStore, argv[2]);
        } else {
            std::cerr << "usage: keyring_tool save PROFILE TOKEN | load PROFILE | delete PROFILE\n";
            return 2;
        }
    } catch (const veltrane::Error& e) {
        std::cerr << e.message() << "\n";
        return 1;
    }
    return 0;
}
