/*
 * Builds the command tree afresh for one run. The persistent flags write straight into env.global,
 * so the commands find the parsed values in the same env they were built with. The step that
 * depends on the arguments comes after the fixed tree, and the streams are set last.
 */
#include "cmd/root.hpp"

#include "cli/complete_request.hpp"
#include "cli/help_command.hpp"
#include "cli/run_command_line.hpp"
#include "cmd/commands.hpp"

namespace veltrane::cmd {

std::unique_ptr<cli::Command> newRootCmd(app::Env& env) {
    auto root = std::make_unique<cli::Command>("veltrane", "Veltrane CMS CLI",
                                               "CLI for Veltrane CMS API operations (auth, sites, posts, media).");
    app::GlobalOptions& options = env.global;
    cli::FlagSet& flags = root->persistentFlags();
    // The flags hold pointers into env.global, so env must outlive the tree.
    flags.addString("profile", 0, &options.profile, "", "Configuration profile name (default: current profile)");
    flags.addString("site", 0, &options.site, "", "Site identifier for site-scoped commands");
    flags.addString("output", 0, &options.output, "table", "Output format: table|json|yaml");
    flags.addBool("verbose", 0, &options.verbose, false, "Enable verbose output");
    flags.addDuration("timeout", 0, &options.timeout, std::chrono::seconds(30), "Request timeout (e.g. 30s)");

    root->addCommand(newVersionCmd(env));
    root->addCommand(newDoctorCmd(env));
    root->addCommand(newConfigCmd(env));
    root->addCommand(newAuthCmd(env));
    root->addCommand(newAPICmd(env));
    root->addCommand(newSitesCmd(env));
    root->addCommand(newPostsCmd(env));
    root->addCommand(newMediaCmd(env));
    root->addCommand(newCompletionCmd(env, *root));
    root->addCommand(newDocsCmd(env, *root));
    // Comes after the addCommand calls above, so that they are in the tree by then; what
    // newTreeFor adds later is not.
    cli::addHelpToTree(*root);
    return root;
}

std::unique_ptr<cli::Command> newTreeFor(const cli::Args& args, app::Env& env) {
    std::unique_ptr<cli::Command> root = newRootCmd(env);
    // The completion scripts' request command is part of the tree only when it is asked for.
    if (!args.empty() && (args[0] == cli::kCompleteRequestName || args[0] == cli::kCompleteRequestNoDescName)) {
        // Only the first argument decides: a global flag placed before the name leaves this
        // command out.
        root->addCommand(cli::newCompleteRequestCmd(args[0] == cli::kCompleteRequestNoDescName));
    }
    root->setStreams(env.streams);
    return root;
}

// The temporary tree lives until the end of the full expression, so it outlasts the run.
void Execute(const cli::Args& args, app::Env& env) { cli::runCommandLine(*newTreeFor(args, env), args); }

}  // namespace veltrane::cmd
