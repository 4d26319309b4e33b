#include "http_server.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace veltrane::devserver {
namespace {

// Headers cpp-httplib adds to a request itself; they were not sent.
bool addedByLibrary(const std::string& name) {
    return name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT";
}

Incoming incomingOf(const httplib::Request& req) {
    Incoming in;
    in.method = req.method;
    in.path = req.path;
    in.target = req.target;
    in.params.insert(req.params.begin(), req.params.end());
    for (const auto& [name, value] : req.headers) {
        if (!addedByLibrary(name)) in.headers.emplace_back(name, value);
    }
    return in;
}

// Reads the body through reader, multipart bodies part by part so that an upload's bytes are
// held once. Stops at maxBytes.
void readBody(Incoming& in, const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader,
              std::size_t maxBytes) {
    std::size_t received = 0;
    bool tooLarge = false;
    const auto count = [&](std::size_t n) {
        received += n;
        tooLarge = received > maxBytes;
        return !tooLarge;
    };
    bool complete = false;
    if (req.is_multipart_form_data()) {
        in.multipart = true;
        complete = reader(
            [&](const httplib::MultipartFormData& header) {
                in.parts.push_back(Part{header.name, header.filename, header.content_type});
                return in.parts.size() <= 1000;
            },
            [&](const char* data, std::size_t n) {
                if (!count(n) || in.parts.empty()) return false;
                in.parts.back().content->append(data, n);
                return true;
            });
    } else {
        complete = reader([&](const char* data, std::size_t n) {
            if (!count(n)) return false;
            in.body.append(data, n);
            return true;
        });
    }
    // The size the client declared, when it did: a body refused for its size is not read.
    in.bodySize = received;
    if (const std::string declared = req.get_header_value("Content-Length"); !declared.empty()) {
        in.bodySize = std::strtoull(declared.c_str(), nullptr, 10);
    }
    if (!complete) in.bodyProblem = tooLarge || res.status == 413 ? BodyProblem::TooLarge : BodyProblem::Malformed;
}

// The reason phrases of the failures cpp-httplib answers by itself.
const char* reasonOf(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 404: return "Not Found";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 500: return "Internal Server Error";
        default: return "Error";
    }
}

void writeAnswer(const Answer& answer, httplib::Response& res) {
    res.status = answer.status;
    for (const auto& [name, value] : answer.headers) res.set_header(name, value);
    // These never carry a body (RFC 9110), whatever an injected fault asks for.
    if (answer.status == 204 || answer.status == 304) return;
    if (answer.blob && !answer.blob->empty()) {
        std::shared_ptr<const std::string> blob = answer.blob;
        res.set_content_provider(blob->size(), answer.contentType.c_str(),
                                 [blob](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     const std::size_t chunk = std::min<std::size_t>(length, 1 << 16);
                                     return sink.write(blob->data() + offset, chunk);
                                 });
    } else if (!answer.contentType.empty()) {
        res.set_content(answer.body, answer.contentType.c_str());
    }
}

// SO_REUSEADDR only: cpp-httplib's default also sets SO_REUSEPORT, which would let a second
// server quietly share a port that is already taken.
void socketOptions(socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
}

}  // namespace

HttpServer::HttpServer(Service& service, std::size_t maxBodyBytes, bool quiet)
    : service_(service), maxBodyBytes_(maxBodyBytes) {
    server_.set_socket_options(socketOptions);
    server_.set_payload_max_length(maxBodyBytes);
    server_.set_keep_alive_timeout(2);
    const auto plain = [this](const httplib::Request& req, httplib::Response& res) { serve(req, res, nullptr); };
    const auto withBody = [this](const httplib::Request& req, httplib::Response& res,
                                 const httplib::ContentReader& reader) { serve(req, res, &reader); };
    // Every path goes to the Service, which has its own routes: it answers 404 and 405 itself.
    server_.Get(".*", plain);
    server_.Options(".*", plain);
    server_.Post(".*", withBody);
    server_.Put(".*", withBody);
    server_.Patch(".*", withBody);
    server_.Delete(".*", withBody);
    // Failures found by cpp-httplib itself (a malformed request line, ...) get a JSON body too.
    server_.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty() || res.content_length_ > 0) return httplib::Server::HandlerResponse::Unhandled;
        res.set_content(jsonText(json{{"detail", reasonOf(res.status)}}), "application/json");
        return httplib::Server::HandlerResponse::Handled;
    }));
    server_.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        res.status = 500;
        res.set_content(jsonText(json{{"detail", "Internal Server Error"}}), "application/json");
    });
    if (!quiet) {
        server_.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            std::fprintf(stderr, "%s %s %s %d\n", req.remote_addr.c_str(), req.method.c_str(), req.target.c_str(),
                         res.status);
        });
    }
}

int HttpServer::bind(const std::string& host, int port) {
    if (port == 0) return server_.bind_to_any_port(host);
    return server_.bind_to_port(host, port) ? port : -1;
}

bool HttpServer::run() {
    const bool served = stopping_ || server_.listen_after_bind();
    finished_ = true;
    return served || stopping_;
}

void HttpServer::stop() {
    stopping_ = true;
    service_.stop();
    // cpp-httplib's stop does nothing until listening has begun: wait for that, or for the end.
    while (!finished_) {
        if (server_.is_running()) {
            server_.stop();
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

void HttpServer::serve(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader* reader) {
    Incoming in = incomingOf(req);
    // Without either header a request has no body (RFC 9112); cpp-httplib would call that malformed.
    const bool hasBody = req.has_header("Content-Length") || req.has_header("Transfer-Encoding");
    if (reader != nullptr && hasBody) {
        readBody(in, req, res, *reader, maxBodyBytes_);
    } else {
        in.body = req.body;
        in.bodySize = req.body.size();
    }
    writeAnswer(service_.handle(in), res);
}

}  // namespace veltrane::devserver
