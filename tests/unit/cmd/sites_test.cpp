// The sites commands' flags and arguments, each leaf on its own, with the other leaves that have
// no flags of their own.
#include <gtest/gtest.h>

#include "leaf_commands.hpp"

namespace veltrane::testing {
namespace {

using namespace cmd;

// sites, and the leaves directly under the root: none has flags of its own.
TEST(CommandFlags, SitesVersionAndDoctor) {
    using Received = Outcome<CommandOptions>;
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newSitesListCmd(env, keep<Received>));
        root.addCommand(newSitesGetCmd(env, keep<Received>));
        root.addCommand(newVersionCmd(env, keep<Received>));
        root.addCommand(newDoctorCmd(env, keep<Received>));
    };
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"list"}, CommandOptions{}},
        {{"list", "a", "b"}, withArgs({"a", "b"})},
        {{"get", "s1"}, withArgs({"s1"})},
        {{"get"}, Refused{"accepts 1 arg(s), received 0"}},
        {{"get", "-h"}, ShowedHelp{"veltrane get [site-identifier] [flags]"}},
        {{"version", "extra"}, withArgs({"extra"})},
        {{"version", "--output=json"}, Refused{"unknown flag: --output"}},
        {{"doctor"}, CommandOptions{}},
        {{"doctor", "-x"}, Refused{"unknown shorthand flag: 'x' in -x"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace veltrane::testing
