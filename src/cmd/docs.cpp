/*
 * Writes the markdown reference for the command tree. The tree's address is put in the options
 * when the command is built, and the tree is walked when the command runs.
 */
#include "cmd/docs.hpp"

#include <ctime>

#include "cli/markdown_docs.hpp"
#include "cmd/commands.hpp"
#include "core/directories.hpp"

namespace veltrane::cmd {
namespace {

constexpr const char* kDefaultDocsDir = "docs/cli";
constexpr const char* kGeneratorName = "veltrane docs generate";

}  // namespace

// Works offline: no configuration, no token, no request.
void runDocsGenerate(const DocsGenerateOptions& options, app::Env&) {
    // The flag already has this default, but an explicitly empty --dir, or a record filled without
    // flags, still arrives empty.
    const std::string dir = options.dir.empty() ? kDefaultDocsDir : options.dir;
    makeDirectories(dir, 0755);
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    cli::generateMarkdownTree(*options.root, dir, kGeneratorName, cli::footerDate(local));
}

std::unique_ptr<cli::Command> newDocsGenerateCmd(app::Env& env, const cli::Command& root,
                                                 RunFunction<DocsGenerateOptions> run) {
    auto [cmd, options] =
        newCommand<DocsGenerateOptions>("generate", "Generate markdown docs from command tree", env, run);
    // Keeps a pointer, not a copy, so root must outlive this command; the root command owning it
    // meets that.
    options.root = &root;
    cmd->flags().addString("dir", 0, &options.dir, kDefaultDocsDir, "Output directory for markdown files");
    return std::move(cmd);
}

std::unique_ptr<cli::Command> newDocsCmd(app::Env& env, const cli::Command& root) {
    auto docs = std::make_unique<cli::Command>("docs", "Generate CLI documentation");
    docs->addCommand(newDocsGenerateCmd(env, root));
    return docs;
}

}  // namespace veltrane::cmd
