#pragma once
// libsystemd's D-Bus client, loaded when the token store first needs the session bus: the
// commands that never touch the store (help, version, completion, the profile commands) do not
// pay for loading it and the libraries it depends on.
#include <systemd/sd-bus.h>

namespace veltrane::keyring {

struct SdBusLibrary {
    decltype(&::sd_bus_add_match) add_match;
    decltype(&::sd_bus_call) call;
    decltype(&::sd_bus_call_async) call_async;
    decltype(&::sd_bus_call_method) call_method;
    decltype(&::sd_bus_error_free) error_free;
    decltype(&::sd_bus_error_is_set) error_is_set;
    decltype(&::sd_bus_flush_close_unref) flush_close_unref;
    decltype(&::sd_bus_get_n_queued_write) get_n_queued_write;
    decltype(&::sd_bus_match_signal) match_signal;
    decltype(&::sd_bus_message_append) message_append;
    decltype(&::sd_bus_message_append_array) message_append_array;
    decltype(&::sd_bus_message_close_container) message_close_container;
    decltype(&::sd_bus_message_enter_container) message_enter_container;
    decltype(&::sd_bus_message_exit_container) message_exit_container;
    decltype(&::sd_bus_message_get_error) message_get_error;
    decltype(&::sd_bus_message_new_method_call) message_new_method_call;
    decltype(&::sd_bus_message_open_container) message_open_container;
    decltype(&::sd_bus_message_read) message_read;
    decltype(&::sd_bus_message_read_array) message_read_array;
    decltype(&::sd_bus_message_read_basic) message_read_basic;
    decltype(&::sd_bus_message_ref) message_ref;
    decltype(&::sd_bus_message_skip) message_skip;
    decltype(&::sd_bus_message_unref) message_unref;
    decltype(&::sd_bus_new) create;
    decltype(&::sd_bus_process) process;
    decltype(&::sd_bus_set_address) set_address;
    decltype(&::sd_bus_set_bus_client) set_bus_client;
    decltype(&::sd_bus_slot_unref) slot_unref;
    decltype(&::sd_bus_start) start;
    decltype(&::sd_bus_wait) wait;
};

// Loads libsystemd on the first call; nullptr when it cannot be loaded (then there is no bus).
const SdBusLibrary* loadSdBus();

// The loaded library; only valid once loadSdBus has succeeded.
const SdBusLibrary& sdBus();

}  // namespace veltrane::keyring
