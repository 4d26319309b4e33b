// The configuration reader on arbitrary file content. What it accepts must survive the writer:
// saved and read again, the configuration is the same, as the reading rules give it back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "config/config.hpp"
#include "config_read_back.hpp"
#include "core/error.hpp"
#include "scratch_dir.hpp"

using veltrane::config::Config;
using veltrane::fuzz::expectedReadBack;
using veltrane::fuzz::sameConfig;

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
