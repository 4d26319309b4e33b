/*
 * Implements an error that carries a message, a code and an optional link to its cause, so context
 * can be added without losing the original code.
 */
#include "core/error.hpp"

namespace veltrane {

Error::Error(std::string message, ErrorCode code) : message_(std::move(message)), code_(code) {}

Error Error::wrap(std::string_view context, const Error& cause) {
    std::string message;
    message.reserve(context.size() + 2 + cause.message_.size());
    message.append(context).append(": ").append(cause.message_);
    Error wrapped(std::move(message));
    // The cause is copied to the heap, so the chain outlives the caught exception.
    wrapped.cause_ = std::make_shared<const Error>(cause);
    return wrapped;
}

Error Error::api(std::string message, int statusCode, std::string body) {
    Error error(std::move(message), ErrorCode::API);
    error.statusCode_ = statusCode;
    error.body_ = std::move(body);
    return error;
}

// Searches from the outermost error inwards and returns the first match. The pointer is into this
// chain, so it must not outlive the error.
const Error* Error::find(ErrorCode code) const noexcept {
    for (const Error* e = this; e != nullptr; e = e->cause_.get()) {
        if (e->code_ == code) return e;
    }
    return nullptr;
}

}  // namespace veltrane
