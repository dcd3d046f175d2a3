// The test NetworkManager cannot drift from the real API: every interface it
// serves is compared with NetworkManager's own introspection XML
// (network-manager-dev, /usr/share/dbus-1/interfaces).

#include "tests/fakenm/NmFixture.h"

#include <QFile>
#include <QXmlStreamReader>

#include <set>

namespace {

// What the test NetworkManager leaves out of the interfaces it serves, on purpose:
// nothing Zarnwell's backend calls or reads.
const std::set<std::string> LeftOut = {
    // Sleep, logging, checkpoints, reloading and connectivity checks are not the backend's business.
    "org.freedesktop.NetworkManager.Reload", "org.freedesktop.NetworkManager.Sleep",
    "org.freedesktop.NetworkManager.Enable", "org.freedesktop.NetworkManager.SetLogging",
    "org.freedesktop.NetworkManager.GetLogging", "org.freedesktop.NetworkManager.CheckConnectivity",
    "org.freedesktop.NetworkManager.CheckpointCreate", "org.freedesktop.NetworkManager.CheckpointDestroy",
    "org.freedesktop.NetworkManager.CheckpointRollback",
    "org.freedesktop.NetworkManager.CheckpointAdjustRollbackTimeout",
    // Reapplying a changed profile to a running device, and reading what was applied.
    "org.freedesktop.NetworkManager.Device.Reapply", "org.freedesktop.NetworkManager.Device.GetAppliedConnection",
    // Profiles come only over D-Bus here: no files to load, no hostname to save.
    "org.freedesktop.NetworkManager.Settings.LoadConnections",
    "org.freedesktop.NetworkManager.Settings.ReloadConnections", "org.freedesktop.NetworkManager.Settings.SaveHostname",
};

// Two members are equal only when both kind and signature match, so a changed argument type,
// direction or property access fails the comparison.
struct Member {
    std::string kind;  // method, property, signal
    // For methods and signals, this is each argument as "direction:type " in order; for
    // properties, it is "type access".
    std::string signature;
    bool operator==(const Member&) const = default;
};
using Interface = std::map<std::string, Member>;

// interface -> member -> what it is, from one introspection document.
std::map<std::string, Interface> Parse(const QString& xml)
{
    std::map<std::string, Interface> interfaces;
    QXmlStreamReader reader(xml);
    // interface and member persist across elements, so an arg is appended to the most recent
    // method or signal, which relies on the XML nesting order.
    std::string interface, member;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        auto attribute = [&](const char* name) { return reader.attributes().value(name).toString().toStdString(); };
        std::string tag = reader.name().toString().toStdString();
        if (tag == "interface") {
            interface = attribute("name");
            // Touching the entry records the interface even when it has no members.
            interfaces[interface];
        } else if (tag == "method" || tag == "signal") {
            member = attribute("name");
            interfaces[interface][member] = {tag, ""};
        } else if (tag == "property") {
            // A property's signature is its type and its access, e.g. "u read", so a property
            // served read-only where NetworkManager has it readwrite does not match.
            interfaces[interface][attribute("name")] = {"property", attribute("type") + " " + attribute("access")};
        } else if (tag == "arg") {
            std::string direction = attribute("direction");
            // An arg without a direction, as in signals, adds only its type; a method with an in s
            // and an out o becomes "in:s out:o ".
            interfaces[interface][member].signature += (direction.empty() ? "" : direction + ":") + attribute("type") + " ";
        }
    }
    return interfaces;
}

std::map<std::string, Interface> Official(const std::string& interface)
{
    // Each interface is read from its own file named after it; an unreadable file yields an empty
    // map, which the first test then reports as not NetworkManager's.
    QFile file(QString::fromStdString("/usr/share/dbus-1/interfaces/" + interface + ".xml"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return Parse(QString::fromUtf8(file.readAll()));
}

class NmIntrospectionTest : public NmFixture {
protected:
    // Every object the fake serves, with one of each kind present.
    std::map<std::string, Interface> Served()
    {
        // An Ethernet device and an active Wi-Fi connection make the wired, active-connection and
        // IP4Config objects exist, so their interfaces are served.
        nm.AddEthernetDevice({});
        AddAndActivate(WifiProfile("Open"), ApPath(Device(), "Open"));
        std::map<sdbus::ObjectPath, std::map<std::string, std::map<std::string, sdbus::Variant>>> objects;
        nm.Proxy("/org/freedesktop")->callMethod("GetManagedObjects").onInterface("org.freedesktop.DBus.ObjectManager")
            .storeResultsTo(objects);
        std::map<std::string, Interface> served;
        // The manager path is added by hand because GetManagedObjects returns the objects beneath
        // it.
        std::vector<std::string> paths = {"/org/freedesktop"};
        for (const auto& [path, _] : objects)
            paths.push_back(path);
        for (const std::string& path : paths) {
            std::string xml;
            nm.Proxy(path)->callMethod("Introspect").onInterface("org.freedesktop.DBus.Introspectable").storeResultsTo(xml);
            // Only NetworkManager interfaces count, so standard D-Bus interfaces on the same
            // objects are ignored; members from several objects of one interface are merged, and
            // insert keeps the first one seen.
            for (auto& [name, members] : Parse(QString::fromStdString(xml)))
                if (name.starts_with("org.freedesktop.NetworkManager"))
                    served[name].insert(members.begin(), members.end());
        }
        return served;
    }
};

TEST_F(NmIntrospectionTest, EveryMemberServedIsNetworkManagersOwnWithItsTypeAndAccess)
{
    auto served = Served();
    std::set<std::string> names;
    // Stripping the common prefix leaves "" for the manager interface itself and short names for
    // the rest.
    for (const auto& [interface, _] : served)
        names.insert(interface.substr(std::string("org.freedesktop.NetworkManager").size()));
    // The set must match exactly, so serving a new interface or dropping one fails here, before
    // the member checks.
    EXPECT_EQ(names, (std::set<std::string>{"", ".AccessPoint", ".AgentManager", ".Connection.Active", ".Device",
                                            ".Device.Wired", ".Device.Wireless", ".IP4Config", ".Settings",
                                            ".Settings.Connection"}));
    for (const auto& [interface, members] : served) {
        // Official parses only this interface's file, and the served members are then looked up in
        // it.
        auto official = Official(interface);
        ASSERT_TRUE(official.count(interface)) << interface << " is not NetworkManager's";
        for (const auto& [name, member] : members) {
            auto found = official[interface].find(name);
            ASSERT_NE(found, official[interface].end()) << interface << "." << name << " is not NetworkManager's";
            // A difference in kind or signature prints both signatures side by side.
            EXPECT_EQ(found->second, member) << interface << "." << name << ": " << found->second.signature
                                             << " in NetworkManager, " << member.signature << " here";
        }
    }
}

TEST_F(NmIntrospectionTest, WhatIsLeftOutOfTheServedInterfacesIsListed)
{
    std::set<std::string> missing;
    for (const auto& [interface, members] : Served()) {
        auto official = Official(interface);
        // operator[] yields an empty interface when the file was unreadable, so such an interface
        // adds nothing to missing.
        for (const auto& [name, _] : official[interface])
            if (!members.count(name))
                missing.insert(interface + "." + name);
    }
    // The check runs both ways: a member newly left out fails, and so does a member served while
    // still listed in LeftOut.
    EXPECT_EQ(missing, LeftOut);
}

} // namespace
