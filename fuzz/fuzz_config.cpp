// The configuration reader on arbitrary file content. What it accepts must survive the writer:
// saved and read again, the configuration is the same. The one difference the reading rules
// make: a file is read on top of the default, so a default profile the configuration lacks (no
// file can say "none") comes back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "config/config.hpp"
#include "core/error.hpp"
#include "scratch_dir.hpp"

namespace {

using veltrane::config::Config;

// What a saved configuration reads back as: itself, with the default's profiles it lacks.
Config expectedReadBack(Config read) {
    for (auto& [name, profile] : veltrane::config::defaultConfig().Profiles) read.Profiles.try_emplace(name, profile);
    return read;
}

bool sameConfig(const Config& a, const Config& b) {
    if (a.CurrentProfile != b.CurrentProfile || a.Profiles.size() != b.Profiles.size()) return false;
    for (auto i = a.Profiles.begin(), j = b.Profiles.begin(); i != a.Profiles.end(); ++i, ++j) {
        if (i->first != j->first || i->second.BaseURL != j->second.BaseURL) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const veltrane::fuzz::ScratchDir dir;
    const std::string path = dir.path() + "/config.yaml";
    std::ofstream(path, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    Config read;
    try {
        read = veltrane::config::Load(path);
    } catch (const veltrane::Error&) {
        return 0;  // refused with a message: what the reader is for
    }
    try {
        veltrane::config::Save(path, read);
        if (sameConfig(veltrane::config::Load(path), expectedReadBack(read))) return 0;
        std::fputs("the configuration read back differs from the one saved\n", stderr);
    } catch (const veltrane::Error& e) {
        std::fprintf(stderr, "a configuration that was read could not be saved and read again: %s\n", e.what());
    }
    std::abort();
}
