/*
 * Binds libsystemd's bus functions at run time and hands them out as one table of pointers. The
 * first call of loadSdBus runs load and keeps the outcome in a static, so a failed load is not
 * tried again in this process. sdBus dereferences that outcome without a check, so loadSdBus must
 * have returned a non-null pointer before it is used.
 */
#include "keyring/sd_bus_library.hpp"

#include <dlfcn.h>

#include <optional>

namespace veltrane::keyring {
namespace {

// Function is deduced from the table field passed as target, so dlsym's untyped pointer is cast to
// exactly the type the systemd header declares. The result is false when the library lacks the
// symbol.
template <typename Function>
bool resolve(void* library, const char* name, Function& target) {
    target = reinterpret_cast<Function>(dlsym(library, name));
    return target != nullptr;
}

std::optional<SdBusLibrary> load() {
    // Lazy binding, as for libcurl: only the functions in use are ever looked up.
    void* library = dlopen("libsystemd.so.0", RTLD_LAZY | RTLD_LOCAL);
    if (library == nullptr) return std::nullopt;
    SdBusLibrary bus{};
    // The table is all or nothing: the chain stops at the first missing symbol and the whole load
    // fails, so no caller meets a null entry. A function added to the struct needs its own line
    // here.
    const bool complete =
        resolve(library, "sd_bus_add_match", bus.add_match) && resolve(library, "sd_bus_call", bus.call) &&
        resolve(library, "sd_bus_call_async", bus.call_async) &&
        resolve(library, "sd_bus_call_method", bus.call_method) &&
        resolve(library, "sd_bus_error_free", bus.error_free) &&
        resolve(library, "sd_bus_error_is_set", bus.error_is_set) &&
        resolve(library, "sd_bus_flush_close_unref", bus.flush_close_unref) &&
        resolve(library, "sd_bus_get_n_queued_write", bus.get_n_queued_write) &&
        resolve(library, "sd_bus_match_signal", bus.match_signal) &&
        resolve(library, "sd_bus_message_append", bus.message_append) &&
        resolve(library, "sd_bus_message_append_array", bus.message_append_array) &&
        resolve(library, "sd_bus_message_close_container", bus.message_close_container) &&
        resolve(library, "sd_bus_message_enter_container", bus.message_enter_container) &&
        resolve(library, "sd_bus_message_exit_container", bus.message_exit_container) &&
        resolve(library, "sd_bus_message_get_error", bus.message_get_error) &&
        resolve(library, "sd_bus_message_new_method_call", bus.message_new_method_call) &&
        resolve(library, "sd_bus_message_open_container", bus.message_open_container) &&
        resolve(library, "sd_bus_message_read", bus.message_read) &&
        resolve(library, "sd_bus_message_read_array", bus.message_read_array) &&
        resolve(library, "sd_bus_message_read_basic", bus.message_read_basic) &&
        resolve(library, "sd_bus_message_ref", bus.message_ref) &&
        resolve(library, "sd_bus_message_skip", bus.message_skip) &&
        resolve(library, "sd_bus_message_unref", bus.message_unref) && resolve(library, "sd_bus_new", bus.create) &&
        resolve(library, "sd_bus_process", bus.process) && resolve(library, "sd_bus_set_address", bus.set_address) &&
        resolve(library, "sd_bus_set_bus_client", bus.set_bus_client) &&
        resolve(library, "sd_bus_slot_unref", bus.slot_unref) && resolve(library, "sd_bus_start", bus.start) &&
        resolve(library, "sd_bus_wait", bus.wait);
    if (!complete) return std::nullopt;
    return bus;  // the library stays loaded for the rest of the process
}

}  // namespace

const SdBusLibrary* loadSdBus() {
    // The pointer handed out refers into this static, so callers share one table and must not free
    // it.
    static const std::optional<SdBusLibrary> library = load();
    return library ? &*library : nullptr;
}

const SdBusLibrary& sdBus() { return *loadSdBus(); }

}  // namespace veltrane::keyring
