/*
 * Wraps sd-bus so that failures become Error and messages are released on every path. A caller
 * builds a call with newCall, appends arguments, sends it with sendCall or a batch with sendCalls,
 * then reads the values in the order they lie in the message. sendCalls relies on processUntil,
 * the loop that dispatches replies to their callbacks. An error reply throws at once in sendCall,
 * but a batch returns it as a message for checkReply to examine.
 */
#include "keyring/dbus.hpp"
#include "keyring/sd_bus_library.hpp"

#include "core/error.hpp"
#include "core/system_error.hpp"

namespace veltrane::keyring {

namespace {

[[noreturn]] void throwBusError(const sd_bus_error* e) {
    throw Error(e->message != nullptr && *e->message != '\0' ? e->message : e->name);
}

}  // namespace

void check(int r, std::string_view what, BusError* error) {
    if (r >= 0) return;
    // The peer's own words win over the errno text, provided the caller passed the error object
    // that the call filled in.
    if (error != nullptr && sdBus().error_is_set(error->get())) throwBusError(error->get());
    throw Error(std::string(what) + ": " + errnoText(-r));
}

Message newCall(sd_bus* bus, const char* destination, const char* path, const char* interface, const char* member) {
    Message call;
    check(sdBus().message_new_method_call(bus, call.out(), destination, path, interface, member), member);
    return call;
}

Message sendCall(sd_bus* bus, Message& call, std::string_view what) {
    BusError error;
    Message reply;
    check(sdBus().call(bus, call.get(), 0, error.get(), reply.out()), what, &error);
    return reply;
}

namespace {

// Where the reply to one of several calls in flight lands.
struct PendingReply {
    // Releasing the slot cancels a pending call, so an exception in sendCalls leaves sd-bus no
    // callback into destroyed memory.
    Slot slot;
    Message reply;

    static int onReply(sd_bus_message* m, void* self, sd_bus_error*) {
        // sd-bus only lends m to the callback, so an extra reference keeps the reply alive after
        // the return.
        static_cast<PendingReply*>(self)->reply = Message(sdBus().message_ref(m));
        return 0;
    }
};

}  // namespace

std::vector<Message> sendCalls(sd_bus* bus, std::span<Message> calls, std::string_view what,
                               const std::function<void()>& whileWaiting) {
    // Sized once and never grown, since sd-bus holds the address of each element until its reply
    // comes.
    std::vector<PendingReply> pending(calls.size());
    for (std::size_t i = 0; i < calls.size(); ++i) {
        // A reply that does not come within the bus's default time limit arrives as an error.
        check(sdBus().call_async(bus, pending[i].slot.out(), calls[i].get(), &PendingReply::onReply, &pending[i], 0),
              what);
    }
    processUntil(
        bus,
        [&] {
            // With no calls this loop finds nothing missing, so processUntil returns at once
            // without running whileWaiting.
            for (const PendingReply& p : pending) {
                if (p.reply.get() == nullptr) return false;
            }
            return true;
        },
        what, whileWaiting);
    std::vector<Message> replies;
    replies.reserve(pending.size());
    for (PendingReply& p : pending) replies.push_back(std::move(p.reply));
    return replies;
}

bool isErrorReply(const Message& reply) {
    const sd_bus_error* e = sdBus().message_get_error(reply.get());
    return e != nullptr && e->name != nullptr;
}

void checkReply(const Message& reply) {
    if (isErrorReply(reply)) throwBusError(sdBus().message_get_error(reply.get()));
}

void processUntil(sd_bus* bus, const std::function<bool()>& done, std::string_view what,
                  const std::function<void()>& whileWaiting) {
    bool worked = !whileWaiting;
    while (!done()) {
        const int r = sdBus().process(bus, nullptr);
        check(r, what);
        // Something was processed, so done is tested again before any wait; waiting here could
        // sleep although the awaited reply was already handled.
        if (r > 0) continue;
        // Until the connection is authenticated the calls wait in the queue too: the work runs
        // only once they are all out, so that the service has them to answer meanwhile.
        uint64_t queued = 1;
        if (!worked && sdBus().get_n_queued_write(bus, &queued) >= 0 && queued == 0) {
            worked = true;
            whileWaiting();
            continue;
        }
        check(sdBus().wait(bus, UINT64_MAX), what);
    }
}

Message propertyCall(sd_bus* bus, const char* destination, const char* path, const char* interface,
                     const char* property) {
    Message call = newCall(bus, destination, path, "org.freedesktop.DBus.Properties", "Get");
    check(sdBus().message_append(call.get(), "ss", interface, property), property);
    return call;
}

void enterProperty(sd_bus_message* reply, const char* signature, const char* property) {
    // A Get reply holds its value in a variant; naming the expected signature makes a property of
    // another type fail here.
    enter(reply, 'v', signature, property);
}

Message getProperty(sd_bus* bus, const char* destination, const char* path, const char* interface, const char* property,
                    const char* signature) {
    Message call = propertyCall(bus, destination, path, interface, property);
    Message reply = sendCall(bus, call, property);
    enterProperty(reply.get(), signature, property);
    // The read position belongs to the message and survives the move, so the caller's next read
    // gets the value itself.
    return reply;
}

namespace {

// sd-bus reports a value of another type than asked for as a negative result.
void checkRead(int r, std::string_view what) {
    if (r < 0) throw Error("unexpected reply to " + std::string(what) + ": " + errnoText(-r));
    // Zero means that the message or container has no more values; accepting it would pass off the
    // caller's initial value as data.
    if (r == 0) throw Error("unexpected reply to " + std::string(what) + ": value missing");
}

}  // namespace

std::string readString(sd_bus_message* m, char type, std::string_view what) {
    const char* value = nullptr;
    checkRead(sdBus().message_read_basic(m, type, &value), what);
    // value points into the message; the returned copy outlives it.
    return value;
}

bool readBool(sd_bus_message* m, std::string_view what) {
    // sd-bus stores a boolean through an int pointer, so a bool variable would be overrun.
    int value = 0;
    checkRead(sdBus().message_read_basic(m, 'b', &value), what);
    return value != 0;
}

int readInt32(sd_bus_message* m, std::string_view what) {
    int32_t value = 0;
    checkRead(sdBus().message_read_basic(m, 'i', &value), what);
    return value;
}

std::string readBytes(sd_bus_message* m, std::string_view what) {
    const void* data = nullptr;
    size_t size = 0;
    const int r = sdBus().message_read_array(m, 'y', &data, &size);
    if (r < 0) throw Error("unexpected reply to " + std::string(what) + ": " + errnoText(-r));
    // Built with an explicit size, so zero bytes inside the data are kept.
    return std::string(static_cast<const char*>(data), size);
}

void enter(sd_bus_message* m, char type, const char* contents, std::string_view what) {
    checkRead(sdBus().message_enter_container(m, type, contents), what);
}

void leave(sd_bus_message* m, std::string_view what) {
    // sd-bus refuses to leave a container with unread values; read or skip them first.
    const int r = sdBus().message_exit_container(m);
    if (r < 0) throw Error("unexpected reply to " + std::string(what) + ": " + errnoText(-r));
}

void skip(sd_bus_message* m, const char* types, std::string_view what) {
    const int r = sdBus().message_skip(m, types);
    if (r < 0) throw Error("unexpected reply to " + std::string(what) + ": " + errnoText(-r));
}

}  // namespace veltrane::keyring
