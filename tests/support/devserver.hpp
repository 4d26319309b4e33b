#pragma once
// A veltrane-devserver of its own for one test, on a free port that the server picks itself
// (--port 0), so that tests running side by side never race for one.
#include <memory>
#include <string>
#include <vector>

#include "process.hpp"

namespace veltrane::testing {

// The path of the built veltrane-devserver binary.
std::string devserverBinary();

class DevServer {
public:
    // Starts the server with args added to --port 0 and waits for its start line; throws when
    // it ends or prints nothing within a few seconds.
    explicit DevServer(const std::vector<std::string>& args = {});

    int port() const { return port_; }
    // http://127.0.0.1:PORT
    std::string baseUrl() const;
    // The first line it printed, with its line break.
    const std::string& startLine() const { return startLine_; }
    // Everything it wrote so far, standard output and standard error together.
    std::string log() const;
    BackgroundProcess& process() { return *process_; }

private:
    TempDir dir_;
    std::string logPath_;
    std::unique_ptr<BackgroundProcess> process_;
    int port_ = 0;
    std::string startLine_;
};

}  // namespace veltrane::testing
