#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace sdbus {
class IConnection;
} // namespace sdbus

// A connection of its own to the bus at `address` (as sd-bus takes it:
// "unix:path=/run/dbus/system_bus_socket"). sdbus-c++ 1.2 leaks the
// connection it fails to open, so a unix socket nobody listens on is found
// out first, without it. Throws sdbus::Error when the bus does not answer.
std::unique_ptr<sdbus::IConnection> ConnectToBus(const std::string& address);

// `address`, or where sd-bus finds the system bus when it is empty.
std::string SystemBusAddress(const std::string& address);

// Handles what arrives on `connection` until `done` holds or `limit` has
// passed (real time: the daemon's own pace); whether it held. `done` may call
// on the same connection: what sd-bus read meanwhile is handled at once.
bool WaitOnBus(sdbus::IConnection& connection, std::chrono::milliseconds limit, const std::function<bool()>& done);
