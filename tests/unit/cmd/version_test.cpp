// version, run in-process through Execute with an environment of the test's own: it needs no
// configuration.
#include <gtest/gtest.h>

#include "cmd_in_process.hpp"
#include "version/build_info.hpp"

namespace veltrane::testing {
namespace {

// The build's own identification, whatever the build was configured with.
const std::string kVersionLine = std::string(version::AppName) + " " + std::string(version::Version) +
                                 " (commit=" + std::string(version::Commit) + ", date=" + std::string(version::Date) +
                                 ")\n";

TEST(InProcess, VersionNeedsNoConfiguration) {
    InProcess veltrane;
    veltrane.env.configPath = []() -> std::string {
        throw Error::wrap("resolve user config dir", Error("neither $XDG_CONFIG_HOME nor $HOME are defined"));
    };
    for (const cli::Args& args :
         {cli::Args{"version"}, cli::Args{"--profile", "x", "version", "extra", "--output=json"}}) {
        const InProcessResult r = veltrane.run(args);
        EXPECT_EQ(r.error, std::nullopt);
        EXPECT_EQ(r.out, kVersionLine);
        EXPECT_EQ(r.err, "");
    }

    const InProcessResult r = veltrane.run({"config", "list"});
    const std::string message = "resolve user config dir: neither $XDG_CONFIG_HOME nor $HOME are defined";
    EXPECT_EQ(r.error, message);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(r.err.rfind("Error: " + message + "\nUsage:\n  veltrane config list [flags]\n", 0), 0u) << r.err;
}

}  // namespace
}  // namespace veltrane::testing
