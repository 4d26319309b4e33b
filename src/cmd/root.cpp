#include "cmd/root.hpp"

#include "cli/execute.hpp"
#include "cmd/commands.hpp"

namespace veltrane::cmd {

GlobalOptions& globalOptions() noexcept {
    static GlobalOptions options;
    return options;
}

std::unique_ptr<cli::Command> newRootCmd() {
    auto root = std::make_unique<cli::Command>("veltrane", "Veltrane CMS CLI",
                                               "CLI for Veltrane CMS API operations (auth, sites, posts, media).");
    GlobalOptions& options = globalOptions();
    cli::FlagSet& flags = root->persistentFlags();
    flags.addString("profile", 0, &options.profile, "", "Configuration profile name (default: current profile)");
    flags.addString("site", 0, &options.site, "", "Site identifier for site-scoped commands");
    flags.addString("output", 0, &options.output, "table", "Output format: table|json|yaml");
    flags.addBool("verbose", 0, &options.verbose, false, "Enable verbose output");
    flags.addDuration("timeout", 0, &options.timeout, std::chrono::seconds(30), "Request timeout (e.g. 30s)");

    root->addCommand(newVersionCmd());
    root->addCommand(newDoctorCmd());
    root->addCommand(newConfigCmd());
    root->addCommand(newAuthCmd());
    root->addCommand(newSitesCmd());
    root->addCommand(newPostsCmd());
    root->addCommand(newMediaCmd());
    return root;
}

void Execute(const cli::Args& args) {
    std::unique_ptr<cli::Command> root = newRootCmd();
    cli::execute(*root, args);
}

}  // namespace veltrane::cmd
