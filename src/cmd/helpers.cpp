/*
 * Small steps that service commands put together: the runtime from the global flags, the deadline,
 * the site check, the payload file, the progress line and the printing. The functions keep no
 * state of their own and take what they need from env or their arguments.
 */
#include "cmd/helpers.hpp"

#include "core/error.hpp"
#include "core/read_file.hpp"
#include "json/read.hpp"
#include "output/print.hpp"
#include "text/quote.hpp"

namespace veltrane::cmd {

namespace {

app::Runtime build(const app::Env& env, app::TokenNeed token, output::Format view) {
    const app::GlobalOptions& global = env.global;
    return app::Build(env, global.profile, global.site, view, global.timeout, global.verbose, token);
}

}  // namespace

// A command that prints no answer never looks at --output, which it leaves unchecked.
app::Runtime buildRuntime(const app::Env& env, app::TokenNeed token) {
    // Table only fills the parameter; the --output value is not read here.
    return build(env, token, output::Format::Table);
}

app::Runtime buildPrintingRuntime(const app::Env& env, app::TokenNeed token) {
    // parseFormat runs while the arguments are evaluated, so a bad view throws before app::Build
    // is entered.
    return build(env, token, output::parseFormat(env.global.output));
}

client::Deadline withContext(std::chrono::nanoseconds timeout) {
    // A steady clock, so that a change of the system time does not move the deadline.
    return std::chrono::steady_clock::now() + client::timeLimit(timeout);
}

const std::string& requiredSite(const std::string& site) {
    if (site.empty()) throw Error("site is required; provide --site");
    // Returns the caller's own string, so do not keep the reference when passing a temporary.
    return site;
}

json::Document readJSONFile(const std::string& path) {
    std::string content;
    try {
        // The size limit is given to the read itself.
        content = readWholeFile(path, json::kMaxTextBytes);
    } catch (const Error& e) {
        throw Error::wrap("read file " + text::quote(path), e);
    }
    std::optional<json::Document> value;
    try {
        value = json::read(std::move(content));
    } catch (const Error& e) {
        throw Error::wrap("unmarshal json payload", e);
    }
    const json::Kind kind = value->root().kind();
    if (kind != json::Kind::Object && kind != json::Kind::Null) {
        throw Error::wrap("unmarshal json payload", Error("the payload is not a JSON object"));
    }
    return std::move(*value);
}

std::unique_ptr<output::ProgressLine> uploadProgress(const app::Env& env) {
    return env.errIsTerminal ? std::make_unique<output::ProgressLine>(env.err, env.errColumns) : nullptr;
}

void printResult(const app::Env& env, const json::Document& answer, output::Format format) {
    output::Print(env.out, answer, format, env.outIsTerminal);
}

}  // namespace veltrane::cmd
