// Writes the manual pages of veltrane's command tree into a directory, "<name>.1" for each command
// the Markdown manual documents, from the same tree and texts. The build runs it; the program
// itself has no such command.
// Usage: man_pages DIR DATE (the date on every page, "2026-12-15")
#include <iostream>
#include <sstream>
#include <string>

#include "app/env.hpp"
#include "cli/man_page.hpp"
#include "cmd/root.hpp"
#include "core/atomic_write.hpp"
#include "core/directories.hpp"
#include "core/error.hpp"
#include "version/build_info.hpp"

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
        app::Env env = app::systemEnv(out, err);
        const auto root = cmd::newRootCmd(env);
        const cli::ManHeader header{argv[2], std::string(version::AppName) + " " + std::string(version::Version),
                                    "Veltrane Manual"};
        makeDirectories(dir, 0755);
        for (const cli::ManPage& page : cli::manPages(*root, header))
            replaceFile(dir + "/" + page.name + ".1", page.text);
    } catch (const Error& e) {
        std::cerr << "man_pages: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
