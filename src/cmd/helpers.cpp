#include "cmd/helpers.hpp"

#include "cmd/root.hpp"
#include "core/error.hpp"
#include "core/read_file.hpp"
#include "output/print.hpp"
#include "text/json_parse.hpp"
#include "text/quote.hpp"

namespace veltrane::cmd {
app::Runtime buildRuntime() {
    const GlobalOptions& options = globalOptions();
    return app::Build(options.profile, options.site, options.output, options.timeout, options.verbose);
}

client::Deadline withContext(std::chrono::nanoseconds timeout) { return client::deadlineAfter(timeout); }

const std::string& requiredSite(const std::string& site) {
    if (site.empty()) throw Error("site is required; provide --site");
    return site;
}

nlohmann::json readJSONFile(const std::string& path) {
    std::string content;
    try {
        content = readWholeFile(path);
    } catch (const Error& e) {
        throw Error::wrap("read file " + text::quote(path), e);
    }
    nlohmann::json value;
    try {
        value = text::parseJSON(content);
    } catch (const Error& e) {
        throw Error::wrap("unmarshal json payload", e);
    }
    if (!value.is_object() && !value.is_null()) {
        throw Error::wrap("unmarshal json payload", Error("the payload is not a JSON object"));
    }
    return value;
}

std::string sitePath(const std::string& site, const std::string& collection) {
    return "/" + site + "/" + collection + "/";
}

std::unique_ptr<cli::Command> newSiteItemCmd(std::string use, std::string shortText, std::string collection,
                                             ItemRequest request) {
    auto cmd = std::make_unique<cli::Command>(std::move(use), std::move(shortText));
    cmd->args = cli::exactArgs(1);
    cmd->run = [collection, request](cli::Command& self, const cli::Args& args) {
        const app::Runtime runtime = buildRuntime();
        const std::string path = sitePath(requiredSite(runtime.Site), collection) + args[0];
        const client::Deadline deadline = withContext(globalOptions().timeout);
        printResult(self,
                    request == ItemRequest::Get ? runtime.Client->Get(deadline, path, std::nullopt, true)
                                                : runtime.Client->Delete(deadline, path, true),
                    runtime.Output);
    };
    return cmd;
}

void printResult(const cli::Command& cmd, const nlohmann::json& value, const std::string& format) {
    output::Print(cmd.out(), value, format);
}

}  // namespace veltrane::cmd
