/*
 * Builds a command tree whose flags write into the fields of one object and whose actions note
 * what ran, so that a test can compare plain values after a run. runTree gives the root string
 * streams, runs the arguments and turns a thrown Error into part of the Outcome. ArgvBlock can
 * supply the writable argv that goes along with them. Fields of the tree outlive a run, and
 * runTree clears none of them itself.
 */
#pragma once
// A small command tree that uses every feature of the framework, run in-process.
#include <memory>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command.hpp"
#include "cli/help_command.hpp"
#include "cli/run_command_line.hpp"
#include "core/error.hpp"

namespace veltrane::cli::testing {

// The flags hold pointers to these fields and the actions capture this, so an object has to stay
// at the address where it was built.
struct TestTree {
    // Global flags.
    std::string name;
    bool verbose = false;
    std::chrono::nanoseconds timeout{};
    std::int64_t level = 0;
    // Flags of "run".
    std::string localName;
    std::int64_t count = 0;
    StringArray tags;
    bool quiet = false;
    // The secret flag of "group leaf".
    std::string password;
    // How often the children of "later" were built.
    int laterBuilds = 0;
    // What ran, with which positional arguments.
    std::string ranPath;
    Args ranArgs;

    // Declared last and so destroyed first, while the fields its flags point to still exist.
    std::unique_ptr<Command> root;

    TestTree() {
        root = std::make_unique<Command>("app", "App", "App does things.\n\n");
        FlagSet& global = root->persistentFlags();
        global.addString("name", 0, &name, "", "Who runs it");
        global.addBool("verbose", 0, &verbose, false, "Talk more");
        global.addDuration("timeout", 0, &timeout, std::chrono::seconds(30), "Request timeout");
        global.addInt("level", 'l', &level, 0, "Verbosity level");

        // Captures nothing but this, so each command can keep its own copy after the constructor
        // has returned.
        auto record = [this](Command& cmd, const Args& args) {
            ranPath = cmd.commandPath();
            ranArgs = args;
        };

        auto run = std::make_unique<Command>("run [thing]", "Run a thing");
        run->args = exactArgs(1);
        run->run = record;
        run->flags().addInt("count", 'c', &count, 1, "How many `times` to run");
        run->flags().addStringArray("tag", 0, &tags, {}, "Tag to add (repeatable)");
        // Shares its name with the root's persistent flag but writes to localName, which shows
        // which of the two took a value.
        run->flags().addString("name", 0, &localName, "", "Name of the run");
        run->flags().addBool("quiet", 'q', &quiet, false, "Say nothing");
        // The move leaves the local pointer null, so flags and action are set before it.
        root->addCommand(std::move(run));

        auto group = std::make_unique<Command>("group", "A group");
        auto leaf = std::make_unique<Command>("leaf", "A leaf");
        leaf->run = record;
        leaf->flags().addString("password", 'p', &password, "", "Password").secret = true;
        group->addCommand(std::move(leaf));
        auto secret = std::make_unique<Command>("secret", "A hidden leaf");
        secret->hidden = true;
        secret->run = record;
        group->addCommand(std::move(secret));
        root->addCommand(std::move(group));

        auto many = std::make_unique<Command>("many", "At least two");
        many->args = minimumArgs(2);
        many->aliases = {"lots"};
        many->run = record;
        root->addCommand(std::move(many));

        auto ghost = std::make_unique<Command>("ghost-of-christmas", "Hidden");
        ghost->hidden = true;
        ghost->run = record;
        root->addCommand(std::move(ghost));

        auto empty = std::make_unique<Command>("empty", "Nothing runnable inside");
        auto hiddenLeaf = std::make_unique<Command>("inner", "Hidden inner");
        hiddenLeaf->hidden = true;
        hiddenLeaf->run = record;
        empty->addCommand(std::move(hiddenLeaf));
        root->addCommand(std::move(empty));

        auto fails = std::make_unique<Command>("fail", "Always fails");
        // Skips record: ranPath and ranArgs keep what they held, and runTree reports "it broke" as
        // the error.
        fails->run = [](Command&, const Args&) { throw Error("it broke"); };
        root->addCommand(std::move(fails));

        auto later = std::make_unique<Command>("later", "Children built when reached");
        // record is captured by copy, as the local is gone by the time a later call builds the
        // children.
        later->addCommandsLater(
            [this, record](Command& self) {
                ++laterBuilds;
                auto lateLeaf = std::make_unique<Command>("leaf", "A late leaf");
                lateLeaf->run = record;
                self.addCommand(std::move(lateLeaf));
            },
            LaterChildren::Runnable);
        root->addCommand(std::move(later));

        addHelpToTree(*root);
    }
};

struct Outcome {
    std::string out;
    std::string err;
    std::optional<std::string> error;  // the message of the thrown Error
};

// A command line laid out as the kernel hands it to main: the strings one after another in one
// block, each ended by a NUL, so that a write past the end of one shows in the block.
class ArgvBlock {
public:
    // Pointers are taken in a second pass, since appending may move the block. For "app", "-p",
    // "x" the block has 9 bytes and the pointers stand at offsets 0, 4 and 7; an empty argument
    // still takes one byte for its NUL.
    explicit ArgvBlock(const Args& args) {
        for (const std::string& arg : args) block_.append(arg).push_back('\0');
        char* next = block_.data();
        for (const std::string& arg : args) {
            pointers_.push_back(next);
            next += arg.size() + 1;
        }
    }
    // A copy's pointers would still lead into the block of the source.
    ArgvBlock(const ArgvBlock&) = delete;
    ArgvBlock& operator=(const ArgvBlock&) = delete;

    std::span<char* const> argv() const { return pointers_; }
    // The whole block, NULs included.
    const std::string& bytes() const { return block_; }

private:
    std::string block_;
    std::vector<char*> pointers_;
};

inline Outcome runTree(TestTree& tree, const Args& args, std::span<char* const> argv = {}) {
    std::ostringstream out, err;
    const console::Streams streams(out, err);
    tree.root->setStreams(streams);
    Outcome outcome;
    try {
        runCommandLine(*tree.root, args, argv);
    } catch (const Error& e) {
        outcome.error = e.message();
    }
    // Read after the catch, so text written before a failure is kept too; exceptions other than
    // Error pass through and yield no Outcome.
    outcome.out = out.str();
    outcome.err = err.str();
    return outcome;
}

}  // namespace veltrane::cli::testing
