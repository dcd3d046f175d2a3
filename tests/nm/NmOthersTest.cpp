// What belongs to other programs and other users of the computer stays
// theirs: the secrets another program hands NetworkManager's agents reach the
// agent that keeps them, a connection id another user took is passed over,
// and without the user's name no connection is made for everybody.
#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "nm/BusConnection.h"
#include "nm/CNmMachine.h"
#include "nm/NmSettings.h"
#include "platform/CRegistry.h"
#include "platform/RealClock.h"
#include "tests/support/CQuietSystem.h"
#include "tests/support/TempDir.h"
#include "tests/support/nm/DesktopSecretAgent.h"
#include "tests/support/nm/FakeNetworkManager.h"

using namespace std::chrono_literals;

namespace {

using Settings = std::map<std::string, std::map<std::string, sdbus::Variant>>;

constexpr char SettingsPath[] = "/org/freedesktop/NetworkManager/Settings";
constexpr char SettingsInterface[] = "org.freedesktop.NetworkManager.Settings";
constexpr char Cafe[] = "Harbour Cafe";

// Everybody here runs as alice unless told otherwise (the tests run as root,
// whom NetworkManager shows every connection).
constexpr char World[] = R"({"client_user": "alice", "wifi_devices": [{"interface": "wlan0"}],
  "access_points": [{"ssid": "Harbour Cafe", "bssid": "02:00:00:00:01:01"},
                    {"ssid": "Lindqvist Home", "bssid": "02:00:00:00:01:02", "security": "wpa2-psk",
                     "passphrase": "correct horse battery"}]})";

Settings Profile(const std::string& ssid, const std::string& uuid, const std::vector<std::string>& permissions)
{
    Settings settings{{"connection",
                       {{"id", sdbus::Variant(ssid)},
                        {"uuid", sdbus::Variant(uuid)},
                        {"type", sdbus::Variant(std::string("802-11-wireless"))}}},
                      {"802-11-wireless", {{"ssid", sdbus::Variant(std::vector<uint8_t>(ssid.begin(), ssid.end()))}}}};
    if (!permissions.empty())
        settings["connection"]["permissions"] = sdbus::Variant(permissions);
    return settings;
}

class NmOthers : public testing::Test {
protected:
    explicit NmOthers(const std::string& user = "alice")
        : nm(World), machine(clock, system, registry, nm.BusAddress(), nm.StateFolder(), user)
    {
    }

    void Start()
    {
        std::string problem;
        ASSERT_TRUE(machine.Start(problem)) << problem;
        machine.Settle();
    }

    // A join of the open network, as the connect flow asks for it.
    int JoinCafe()
    {
        CDriverLibrary& library = machine.Library();
        EXPECT_TRUE(library.RT_Initialize(0));
        machine.Settle();
        VuvProfile profile = {};
        const char name[33] = "Harbour Cafe";
        const char ssid[33] = "Harbour Cafe";
        library.RT_ACM_LinkVuvProfileNew(profile, name, ssid, 1, 0, 0);
        machine.Settle();
        return library.RT_GetLinkFailure();
    }

    std::vector<sdbus::ObjectPath> Connections()
    {
        std::vector<sdbus::ObjectPath> paths;
        nm.Proxy(SettingsPath)->callMethod("ListConnections").onInterface(SettingsInterface).storeResultsTo(paths);
        return paths;
    }

    // Looked up as alice; empty when she has none of that uuid to see.
    std::string Lookup(const std::string& uuid)
    {
        sdbus::ObjectPath path;
        try {
            nm.Proxy(SettingsPath)
                ->callMethod("GetConnectionByUuid")
                .onInterface(SettingsInterface)
                .withArguments(uuid)
                .storeResultsTo(path);
        } catch (const sdbus::Error&) {
        }
        return path;
    }

    CFakeNetworkManager nm;
    CTempDir folder;
    CRegistry registry{folder.Path()};
    CRealClock clock;
    CQuietSystem system;
    CNmMachine machine;
};

// NetworkManager asks the agents one after another to keep a connection's
// agent-owned secrets and stops at the first that says it did: Zarnwell's,
// registered last and so asked first, says no for another program's, and the
// desktop's agent keeps them.
TEST_F(NmOthers, AnotherProgramsSecretsReachTheAgentThatKeepsThem)
{
    CDesktopSecretAgent desktop(nm.BusAddress());
    Start();
    Settings profile = Profile("Lindqvist Home", "3f1d5a5e-8c1b-4f7e-9d1a-2b6c7d8e9f01", {"user:alice"});
    profile["802-11-wireless-security"] = {{"key-mgmt", sdbus::Variant(std::string("wpa-psk"))},
                                           {"psk", sdbus::Variant(std::string("correct horse battery"))},
                                           {"psk-flags", sdbus::Variant(uint32_t(1))}};
    sdbus::ObjectPath added;
    nm.Proxy(SettingsPath)
        ->callMethod("AddConnection")
        .onInterface(SettingsInterface)
        .withArguments(profile)
        .storeResultsTo(added);

    ASSERT_TRUE(desktop.WaitForSaved(1)) << "Zarnwell's agent took another program's secrets";
    EXPECT_EQ(desktop.Saved()[0].at("802-11-wireless-security").at("psk").get<std::string>(),
              "correct horse battery");
}

// Zarnwell's agent answers NetworkManager alone: anyone else on the bus is refused.
TEST_F(NmOthers, TheSecretAgentAnswersNetworkManagerAlone)
{
    Start();
    auto stranger = ConnectToBus(nm.BusAddress());
    std::vector<std::string> names;
    sdbus::createProxy(*stranger, "org.freedesktop.DBus", "/org/freedesktop/DBus")
        ->callMethod("ListNames")
        .onInterface("org.freedesktop.DBus")
        .storeResultsTo(names);
    std::string network;
    sdbus::createProxy(*stranger, "org.freedesktop.DBus", "/org/freedesktop/DBus")
        ->callMethod("GetNameOwner")
        .onInterface("org.freedesktop.DBus")
        .withArguments(std::string("org.freedesktop.NetworkManager"))
        .storeResultsTo(network);
    int refused = 0;
    for (const std::string& name : names) {
        if (name[0] != ':' || name == network || name == stranger->getUniqueName() ||
            name == nm.Client().getUniqueName())
            continue;
        try {
            sdbus::createProxy(*stranger, name, "/org/freedesktop/NetworkManager/SecretAgent")
                ->callMethod("SaveSecrets")
                .onInterface("org.freedesktop.NetworkManager.SecretAgent")
                .withTimeout(2s)
                .withArguments(Profile(Cafe, IdentityFor(Cafe, true, "alice").uuid, {"user:alice"}),
                               sdbus::ObjectPath("/org/freedesktop/NetworkManager/Settings/1"));
        } catch (const sdbus::Error& error) {
            EXPECT_EQ(error.getName(), "org.freedesktop.NetworkManager.SecretAgent.PermissionDenied");
            ++refused;
        }
    }
    EXPECT_EQ(refused, 1) << "Zarnwell's agent did as a stranger asked";
}

struct Squat {
    const char* name;
    int taken;   // how many of Zarnwell's uuids for the network mallory holds
    int failure; // what the join ends with
    int choice;  // the uuid Zarnwell's connection has; -1: none made
};

std::ostream& operator<<(std::ostream& out, const Squat& squat)
{
    return out << squat.name;
}

class SquattedIdTest : public NmOthers, public testing::WithParamInterface<Squat> {};

// Another user, mallory, made connections that alice cannot see under the
// uuids Zarnwell works out for her: NetworkManager refuses a second connection
// with such a uuid, so Zarnwell takes the next of hers, and when mallory holds
// them all the join ends refused, without asking for a password.
TEST_P(SquattedIdTest, TheNextIdOfTheUsersIsTakenOrTheJoinIsRefused)
{
    auto mallory = ConnectToBus(nm.BusAddress());
    nm.SetClientUser(mallory->getUniqueName(), "mallory");
    std::vector<std::string> squatted;
    for (int choice = 0; choice < GetParam().taken; ++choice) {
        squatted.push_back(IdentityFor(Cafe, true, "alice", choice).uuid);
        sdbus::ObjectPath path;
        sdbus::createProxy(*mallory, "org.freedesktop.NetworkManager", SettingsPath)
            ->callMethod("AddConnection")
            .onInterface(SettingsInterface)
            .withArguments(Profile(Cafe, squatted.back(), {"user:mallory"}))
            .storeResultsTo(path);
        ASSERT_EQ(Lookup(squatted.back()), "") << "alice sees mallory's connection";
    }
    Start();

    EXPECT_EQ(JoinCafe(), GetParam().failure);
    const size_t made = Connections().size() - squatted.size();
    if (GetParam().choice < 0) {
        EXPECT_EQ(made, 0u);
    } else {
        EXPECT_EQ(made, 1u);
        EXPECT_NE(Lookup(IdentityFor(Cafe, true, "alice", GetParam().choice).uuid), "");
    }
}

INSTANTIATE_TEST_SUITE_P(EachSquat, SquattedIdTest,
                         testing::Values(Squat{"FirstTaken", 1, LinkFailureNone, 1},
                                         Squat{"ThreeTaken", 3, LinkFailureNone, 3},
                                         Squat{"AllTaken", IdentityChoices, LinkFailureRefused, -1}),
                         testing::PrintToStringParamName());

class NmNoUserTest : public NmOthers {
protected:
    NmNoUserTest() : NmOthers("") {}
};

// Without the user's name a connection would have no permissions: every user
// of the computer would see it and could use it, its key too.
TEST_F(NmNoUserTest, AJoinIsRefusedAndSaysWhy)
{
    Start();
    EXPECT_EQ(JoinCafe(), LinkFailureRefused);
    EXPECT_TRUE(Connections().empty());
}

} // namespace
