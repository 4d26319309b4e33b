#pragma once
// Small owning wrappers over sd-bus, and its failures as Error.
#include "keyring/sd_bus_library.hpp"

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrane::keyring {

// Owns one reference to a message.
class Message {
public:
    Message() = default;
    explicit Message(sd_bus_message* m) noexcept : m_(m) {}
    Message(Message&& other) noexcept : m_(std::exchange(other.m_, nullptr)) {}
    Message& operator=(Message&& other) noexcept {
        std::swap(m_, other.m_);
        return *this;
    }
    Message(const Message&) = delete;
    Message& operator=(const Message&) = delete;
    ~Message() {
        if (m_ != nullptr) sdBus().message_unref(m_);
    }

    sd_bus_message* get() const noexcept { return m_; }
    sd_bus_message** out() noexcept { return &m_; }

private:
    sd_bus_message* m_ = nullptr;
};

// Owns an sd_bus_error.
class BusError {
public:
    BusError() = default;
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    ~BusError() {
        if (error_.name != nullptr) sdBus().error_free(&error_);
    }
    sd_bus_error* get() noexcept { return &error_; }

private:
    sd_bus_error error_{};  // empty, as SD_BUS_ERROR_NULL (a C compound literal) makes it
};

// Owns a match or other slot.
class Slot {
public:
    Slot() = default;
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() {
        if (slot_ != nullptr) sdBus().slot_unref(slot_);
    }
    sd_bus_slot** out() noexcept { return &slot_; }

private:
    sd_bus_slot* slot_ = nullptr;
};

// Throws Error for a negative sd-bus result r: the D-Bus error's message when the peer sent
// one, else what failed and the system's reason.
void check(int r, std::string_view what, BusError* error = nullptr);

// A method call that is sent with sendCall.
Message newCall(sd_bus* bus, const char* destination, const char* path, const char* interface, const char* member);
// Sends call, waits for the reply (the bus's default time limit) and returns it.
Message sendCall(sd_bus* bus, Message& call, std::string_view what);

// Sends every call before waiting for any reply, so that together they cost one round trip,
// and returns the replies in the order of the calls. A reply may be an error: see checkReply.
// whileWaiting, when set, runs once every call has gone out, before the first wait for a reply.
std::vector<Message> sendCalls(sd_bus* bus, std::span<Message> calls, std::string_view what,
                               const std::function<void()>& whileWaiting = {});
// Whether reply is an error.
bool isErrorReply(const Message& reply);
// Throws Error for an error reply, with the words sendCall would have used.
void checkReply(const Message& reply);
// Dispatches the bus's messages, waiting as long as it takes, until done() holds. whileWaiting,
// when set, runs once, the first time nothing is left to send and a wait is due.
void processUntil(sd_bus* bus, const std::function<bool()>& done, std::string_view what,
                  const std::function<void()>& whileWaiting = {});

// A call that reads a property, and its reply's value entered for reading.
Message propertyCall(sd_bus* bus, const char* destination, const char* path, const char* interface,
                     const char* property);
void enterProperty(sd_bus_message* reply, const char* signature, const char* property);
// The value of a property of type signature, left entered in its variant for reading.
Message getProperty(sd_bus* bus, const char* destination, const char* path, const char* interface, const char* property,
                    const char* signature);

// Readers that throw Error when the message does not hold what is asked for.
std::string readString(sd_bus_message* m, char type, std::string_view what);
bool readBool(sd_bus_message* m, std::string_view what);
int readInt32(sd_bus_message* m, std::string_view what);
std::string readBytes(sd_bus_message* m, std::string_view what);
void enter(sd_bus_message* m, char type, const char* contents, std::string_view what);
void leave(sd_bus_message* m, std::string_view what);
void skip(sd_bus_message* m, const char* types, std::string_view what);

}  // namespace veltrane::keyring
