// The media commands' flags and arguments, each leaf on its own.
#include <gtest/gtest.h>

#include "leaf_commands.hpp"

namespace veltrane::testing {
namespace {

using namespace cmd;

TEST(CommandFlags, Media) {
    using Received = Outcome<MediaListOptions, MediaUploadOptions, SiteItemOptions>;
    auto addLeaves = [](cli::Command& root, app::Env& env) {
        root.addCommand(newMediaListCmd(env, keep<Received>));
        root.addCommand(newMediaGetCmd(env, keep<Received>));
        root.addCommand(newMediaUploadCmd(env, keep<Received>));
        root.addCommand(newMediaDeleteCmd(env, keep<Received>));
    };
    const struct {
        cli::Args args;
        Received expected;
    } cases[] = {
        {{"list"}, MediaListOptions{{}, {1, 20, ""}, "", false, ""}},
        {{"list", "--page", "2", "--size", "5", "--search", "cat", "--folder-id", "f1", "--include-subfolders",
          "--file-type", "image"},
         MediaListOptions{{}, {2, 5, "cat"}, "f1", true, "image"}},
        {{"list", "--include-subfolders", "--include-subfolders=false", "--folder-id=a", "--folder-id=b"},
         MediaListOptions{{}, {1, 20, ""}, "b", false, ""}},
        {{"list", "--include-subfolders=maybe"},
         Refused{R"(invalid argument "maybe" for "--include-subfolders" flag: strconv.ParseBool: parsing "maybe": )"
                 "invalid syntax"}},
        {{"list", "--file-type"}, Refused{"flag needs an argument: --file-type"}},
        {{"get", "m1"}, SiteItemOptions{withArgs({"m1"}), "media", ItemRequest::Get}},
        {{"upload"}, MediaUploadOptions{{}, "", "", "", "", ""}},
        {{"upload", "--path", "cat.png", "--name", "Cat", "--title", "T", "--description", "D", "--alt-text", "A",
          "extra"},
         MediaUploadOptions{withArgs({"extra"}), "cat.png", "Cat", "T", "D", "A"}},
        {{"upload", "--name=", "--path", "a.png", "--path", "b.png"}, MediaUploadOptions{{}, "b.png", "", "", "", ""}},
        {{"upload", "-p", "cat.png"}, Refused{"unknown shorthand flag: 'p' in -p"}},
        {{"upload", "-h"}, ShowedHelp{"veltrane upload [flags]"}},
        {{"delete", "m1"}, SiteItemOptions{withArgs({"m1"}), "media", ItemRequest::Delete}},
        {{"delete"}, Refused{"accepts 1 arg(s), received 0"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(runLeaves<Received>(addLeaves, c.args), c.expected) << ::testing::PrintToString(c.args);
    }
}

}  // namespace
}  // namespace veltrane::testing
