#pragma once
// The HTTP side: cpp-httplib receives requests on its thread pool, reads their bodies within
// the size limit, hands them to the Service and writes its answers.
#include <atomic>
#include <cstddef>
#include <string>

#include <httplib.h>

#include "service.hpp"

namespace veltrane::devserver {

class HttpServer {
public:
    HttpServer(Service& service, std::size_t maxBodyBytes, bool quiet);
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds to host and port (0: any free port); the port bound, or -1.
    int bind(const std::string& host, int port);
    // Serves until stop(); false when serving failed.
    bool run();
    // Safe from any thread, also before run() has started or after it has ended.
    void stop();

private:
    void serve(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader);

    Service& service_;
    std::size_t maxBodyBytes_;
    httplib::Server server_;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> finished_{false};
};

}  // namespace veltrane::devserver
