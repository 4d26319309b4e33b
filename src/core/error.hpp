#pragma once
// The one error type of the program. Every layer that adds context wraps the cause as
// "what failed: cause"; the cause stays attached so callers can still recognise it.
#include <exception>
#include <memory>
#include <string>
#include <string_view>

namespace veltrane {

// What a caller may need to recognise in an error chain.
enum class ErrorCode {
    Unspecified,
    FileNotFound,  // a file that does not exist
    API,           // the service answered with a status outside 200..299
};

class Error : public std::exception {
public:
    explicit Error(std::string message, ErrorCode code = ErrorCode::Unspecified);

    // "context: cause", keeping cause in the chain.
    static Error wrap(std::string_view context, const Error& cause);
    // A service answer outside 200..299, with its status and trimmed body.
    static Error api(std::string message, int statusCode, std::string body);

    const std::string& message() const noexcept { return message_; }
    const char* what() const noexcept override { return message_.c_str(); }
    ErrorCode code() const noexcept { return code_; }
    const Error* cause() const noexcept { return cause_.get(); }

    // The first error of the chain, this one included, that carries code; nullptr when none does.
    const Error* find(ErrorCode code) const noexcept;
    bool is(ErrorCode code) const noexcept { return find(code) != nullptr; }

    int statusCode() const noexcept { return statusCode_; }
    const std::string& body() const noexcept { return body_; }

private:
    std::string message_;
    ErrorCode code_;
    std::shared_ptr<const Error> cause_;
    int statusCode_ = 0;
    std::string body_;
};

}  // namespace veltrane
