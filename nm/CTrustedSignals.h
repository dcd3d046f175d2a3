#pragma once

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace sdbus {
class IConnection;
class Message;
} // namespace sdbus

// The signals one bus connection takes, each believed only from the current
// unique owner of the well-known name it claims. The system bus lets anyone
// send a signal to anyone, and sd-bus cannot check a match's well-known sender
// itself. The owner is read with GetNameOwner and followed by the bus daemon's
// own NameOwnerChanged (its sender org.freedesktop.DBus, a name nobody else
// may own). A handler reads the body; a body it cannot read is dropped and
// said once, and nothing a handler throws goes back into the bus library
// (sdbus-c++ 1.2 lets it through sd-bus, which then dispatches nothing more).
class CTrustedSignals {
public:
    using Handler = std::function<void(sdbus::Message&)>;
    // The owner the bus daemon announced; empty: the name left the bus.
    using OwnerChanged = std::function<void(const std::string& owner)>;

    explicit CTrustedSignals(sdbus::IConnection& connection);
    ~CTrustedSignals();
    CTrustedSignals(const CTrustedSignals&) = delete;
    CTrustedSignals& operator=(const CTrustedSignals&) = delete;

    // Follows who owns `name`, from now on; `changed` runs at each change.
    void Follow(const std::string& name, OwnerChanged changed = {});
    // The signals `rule` matches (a match rule without its sender) that come
    // from the owner of `name`, which is followed.
    void Listen(const std::string& name, const std::string& rule, Handler handler);
    // The owner of `name` as last known; empty while it has none.
    std::string Owner(const std::string& name) const;

    // `message` from `sender` to `handler`, when `sender` owns `name`.
    void Deliver(const std::string& name, const std::string& sender, sdbus::Message& message,
                 const Handler& handler);

private:
    void OwnerChange(sdbus::Message& message);
    void Read(const std::string& name, sdbus::Message& message, const Handler& handler);

    sdbus::IConnection& connection;
    mutable std::mutex mutex; // owners and told: handlers and callers may be on different threads
    std::map<std::string, std::string> owners;
    std::set<std::string> told; // names whose unreadable signal was said
    std::map<std::string, OwnerChanged> followers;
    std::vector<std::unique_ptr<void, std::function<void(void*)>>> matches;
};
