#pragma once
// The D-Bus session bus of this process, found and connected once.
#include <systemd/sd-bus.h>

namespace veltrane::keyring {

// The connection, or nullptr when no session bus can be had. The address comes from
// $DBUS_SESSION_BUS_ADDRESS (unless empty or "autolaunch:"), /run/user/<uid>/bus, the address
// in /run/user/<uid>/dbus-session, or a bus started with dbus-launch. A daemon dbus-launch
// started is ended when this process ends, whether or not its address was used. Decided on the
// first call and kept for the rest of the process.
sd_bus* sessionBus();

}  // namespace veltrane::keyring
