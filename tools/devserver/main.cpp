// veltrane-devserver: an in-memory stand-in for the Veltrane CMS API on a loopback address, for
// trying veltrane without a real service and for end-to-end tests. See README.md here for the
// endpoints and the test switches (/_faults, /_requests).
#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

#include "http_server.hpp"
#include "options.hpp"
#include "service.hpp"
#include "signal_watcher.hpp"

using namespace veltrane::devserver;

int main(int argc, char** argv) {
    // Before any thread exists, so that all of them leave the stop signals to the watcher.
    blockStopSignals();
    std::signal(SIGPIPE, SIG_IGN);

    Options options;
    try {
        options = parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const UsageError& e) {
        std::fprintf(stderr, "veltrane-devserver: %s\nRun veltrane-devserver --help for the flags.\n", e.what());
        return 2;
    }
    if (options.help) {
        std::fputs(usageText().c_str(), stdout);
        return 0;
    }

    Service service({options.username, options.password}, options.maxBodyBytes, options.maxMediaBytes);
    HttpServer server(service, options.maxBodyBytes, options.quiet);
    const int port = server.bind(options.host, options.port);
    if (port < 0) {
        std::fprintf(stderr, "veltrane-devserver: cannot listen on %s port %d\n", options.host.c_str(), options.port);
        return 1;
    }
    const std::string hostPart = options.host.find(':') != std::string::npos ? "[" + options.host + "]" : options.host;
    std::printf("veltrane-devserver listening on http://%s:%d (username: %s, password: %s)\n", hostPart.c_str(), port,
                options.username.c_str(), options.password.c_str());
    std::fflush(stdout);

    bool served = false;
    {
        SignalWatcher watcher([&server] { server.stop(); });
        served = server.run();
    }
    if (!options.quiet) std::fputs("veltrane-devserver stopped\n", stderr);
    return served ? 0 : 1;
}
