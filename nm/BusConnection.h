#pragma once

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
