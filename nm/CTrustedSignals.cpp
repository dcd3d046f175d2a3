/*
 * Passes a bus signal to its handler only when the sender is the current unique owner of the
 * well-known name it claims. Follow stores a callback, subscribes to the bus daemon's
 * NameOwnerChanged for the name, then asks GetNameOwner for the present owner. OwnerChange keeps
 * the owners map current from the daemon's signals. Listen adds a match whose callback goes
 * through Deliver, which compares the message's sender with Owner. Every handler runs inside Read,
 * which catches what it throws; mutex guards owners, followers and told.
 */
#include "nm/CTrustedSignals.h"

#include <cstdio>
#include <exception>

#include <sdbus-c++/sdbus-c++.h>

namespace {

const char* const DaemonName = "org.freedesktop.DBus";
const char* const DaemonPath = "/org/freedesktop/DBus";

} // namespace

CTrustedSignals::CTrustedSignals(sdbus::IConnection& connection) : connection(connection)
{
}

CTrustedSignals::~CTrustedSignals() = default;

void CTrustedSignals::Follow(const std::string& name, OwnerChanged changed)
{
    {
        std::lock_guard lock(mutex);
        // A second Follow of the same name replaces the earlier callback.
        followers[name] = std::move(changed);
    }
    // First the changes, then the owner now: a change that comes meanwhile is
    // handled after the answer and is the later news.
    matches.push_back(connection.addMatch("type='signal',sender='org.freedesktop.DBus',path='/org/freedesktop/DBus',"
                                          "interface='org.freedesktop.DBus',member='NameOwnerChanged',arg0='" +
                                              name + "'",
                                          [this](sdbus::Message& message) { OwnerChange(message); }));
    std::string owner;
    try {
        sdbus::createProxy(connection, DaemonName, DaemonPath)
            ->callMethod("GetNameOwner")
            .onInterface(DaemonName)
            .withTimeout(std::chrono::seconds(10))
            .withArguments(name)
            .storeResultsTo(owner);
    } catch (const sdbus::Error&) {
        // With no owner known, Deliver drops every signal for the name until NameOwnerChanged
        // names one.
        owner.clear(); // NameHasNoOwner: the name's owner comes with NameOwnerChanged
    }
    std::lock_guard lock(mutex);
    owners[name] = owner;
}

void CTrustedSignals::Listen(const std::string& name, const std::string& rule, Handler handler)
{
    matches.push_back(connection.addMatch("sender='" + name + "'," + rule,
                                          [this, name, handler = std::move(handler)](sdbus::Message& message) {
                                              // The sender is the unique name on the message
                                              // itself, which Deliver checks against the followed
                                              // owner.
                                              Deliver(name, message.getSender(), message, handler);
                                          }));
}

std::string CTrustedSignals::Owner(const std::string& name) const
{
    std::lock_guard lock(mutex);
    auto owner = owners.find(name);
    return owner == owners.end() ? std::string() : owner->second;
}

void CTrustedSignals::Deliver(const std::string& name, const std::string& sender, sdbus::Message& message,
                              const Handler& handler)
{
    std::string owner = Owner(name);
    // Owner is empty until the name is followed and owned, so a Listen whose name was never passed
    // to Follow delivers nothing.
    if (owner.empty() || sender != owner)
        return;
    Read(name, message, handler);
}

void CTrustedSignals::OwnerChange(sdbus::Message& message)
{
    // Only the bus daemon says who owns a name; anyone may send this signal to us.
    if (message.getSender() != DaemonName)
        return;
    Read(DaemonName, message, [this](sdbus::Message& m) {
        std::string name, before, now;
        m >> name >> before >> now;
        OwnerChanged changed;
        {
            std::lock_guard lock(mutex);
            auto follower = followers.find(name);
            if (follower == followers.end())
                return;
            // Only followed names are recorded; NameOwnerChanged for any other name changes
            // nothing.
            owners[name] = now;
            changed = follower->second;
        }
        // Called outside the lock, so the callback may call Owner without deadlocking.
        if (changed)
            changed(now);
    });
}

void CTrustedSignals::Read(const std::string& name, sdbus::Message& message, const Handler& handler)
{
    std::string why;
    try {
        handler(message);
        return;
    } catch (const sdbus::Error& error) {
        why = error.getMessage();
    } catch (const std::exception& error) {
        why = error.what();
    } catch (...) {
        why = "an unknown error";
    }
    std::lock_guard lock(mutex);
    // insert reports true only the first time, so each name is reported at most once for the
    // object's life.
    if (told.insert(name).second)
        std::fprintf(stderr, "zarnwell: dropped a signal from %s that could not be read: %s\n", name.c_str(),
                     why.c_str());
}
