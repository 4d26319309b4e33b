#pragma once
// veltrane run inside the test process through Execute, as main runs it, but with string streams
// and a configuration file of the test's own.
#include <optional>
#include <sstream>
#include <string>

#include "app/env.hpp"
#include "cmd/root.hpp"
#include "core/error.hpp"
#include "process.hpp"

namespace veltrane::testing {

struct InProcessResult {
    std::string out;
    std::string err;
    std::optional<std::string> error;  // the message of the Error that ended the run
};

class InProcess {
    TempDir dir_;
    std::ostringstream out_;
    std::ostringstream err_;

public:
    // Neither under $HOME nor under $XDG_CONFIG_HOME: commands find it only through the environment.
    const std::string configPath = dir_.path() + "/settings/config.yaml";
    // The token store and the transport are the system's.
    app::Env env = app::systemEnv(console::Streams(out_, err_));

    InProcess() {
        env.configPath = [path = configPath] { return path; };
    }

    InProcessResult run(const cli::Args& args) {
        out_.str("");
        err_.str("");
        InProcessResult result;
        try {
            cmd::Execute(args, env);
        } catch (const Error& e) {
            result.error = e.message();
        }
        result.out = out_.str();
        result.err = err_.str();
        return result;
    }
};

}  // namespace veltrane::testing
