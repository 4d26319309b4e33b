/*
 * Launches a devserver process with its output going to a log file, then polls that file until the
 * start line reveals which port was taken.
 */
#include "devserver.hpp"

#include <chrono>
#include <fstream>
#include <regex>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace veltrane::testing {

std::string devserverBinary() { return VELTRANE_DEVSERVER; }

// logPath_ is built from dir_, so dir_ must stay declared before it in the class.
DevServer::DevServer(const std::vector<std::string>& args) : logPath_(dir_.path() + "/devserver.log") {
    std::vector<std::string> all = {"--port", "0"};
    all.insert(all.end(), args.begin(), args.end());
    process_ =
        std::make_unique<BackgroundProcess>(devserverBinary(), all, std::map<std::string, std::string>{}, "", logPath_);
    // The closing \n keeps a half-written line from matching, so the port and startLine_ are taken
    // only from a complete one.
    const std::regex started(R"(^veltrane-devserver listening on http://127\.0\.0\.1:(\d+) .*\n)");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        // A named string, because match holds iterators into it.
        const std::string text = log();
        std::smatch match;
        if (std::regex_search(text, match, started)) {
            port_ = std::stoi(match[1]);
            startLine_ = match[0];
            return;
        }
        if (!process_->running()) throw std::runtime_error("veltrane-devserver ended at start:\n" + text);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    throw std::runtime_error("veltrane-devserver printed no start line:\n" + log());
}

std::string DevServer::baseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string DevServer::log() const {
    // Opened afresh on each call to pick up new output; a file that can't be opened yet reads as
    // empty, and the constructor keeps polling.
    std::ifstream in(logPath_, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace veltrane::testing
