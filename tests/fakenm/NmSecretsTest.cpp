// When the test NetworkManager asks secret agents for keys, as NetworkManager
// 1.42 does: a wrong key, a key it does not keep itself, and how
// connection.auth-retries bounds the asking.

#include <algorithm>

#include "tests/fakenm/NmFixture.h"
#include "tests/support/nm/DesktopSecretAgent.h"

using namespace std::chrono_literals;

namespace {

enum GetSecretsFlags : uint32_t { AllowInteraction = 0x1, RequestNew = 0x2, UserRequested = 0x4 };

CDesktopSecretAgent::Settings Secrets(const std::string& setting, const std::string& name, const std::string& value)
{
    return {{setting, {{name, sdbus::Variant(value)}}}};
}

std::string StoredPsk(CFakeNetworkManager& nm, const std::string& connection)
{
    std::map<std::string, std::map<std::string, sdbus::Variant>> secrets;
    nm.Proxy(connection)->callMethod("GetSecrets").onInterface(ConnectionInterface)
        .withArguments(std::string("802-11-wireless-security")).storeResultsTo(secrets);
    auto setting = secrets.find("802-11-wireless-security");
    if (setting == secrets.end() || !setting->second.count("psk"))
        return {};
    return setting->second.at("psk").get<std::string>();
}

TEST_F(NmFixture, AWrongKeyAsksTheDesktopsAgentForANewOneAndKeepsWhatItGives)
{
    CDesktopSecretAgent agent(nm.BusAddress());
    agent.AnswerWith(Secrets("802-11-wireless-security", "psk", "wpa2 passphrase"));
    std::string device = Device();

    auto [connection, active] = AddAndActivate(WifiProfile("Wpa2", Psk("not the passphrase")), ApPath(device, "Wpa2"));
    // The agent answers in real time: the device may already be past waiting for it.
    ASSERT_TRUE(agent.WaitForRequests(1));
    auto changes = Changes(device);
    EXPECT_NE(std::find(changes.begin(), changes.end(),
                        std::pair<uint32_t, uint32_t>{DeviceNeedAuth, ReasonSupplicantDisconnect}),
              changes.end());
    auto request = agent.Requests()[0];
    EXPECT_EQ(request.settingName, "802-11-wireless-security");
    EXPECT_EQ(request.flags, AllowInteraction | RequestNew | UserRequested);
    EXPECT_EQ(request.connectionPath, connection);
    // An agent allowed to modify the profile sees the key NetworkManager holds.
    EXPECT_EQ(request.connection.at("802-11-wireless-security").at("psk").get<std::string>(), "not the passphrase");

    ASSERT_TRUE(WaitForState(device, DeviceActivated));
    EXPECT_EQ(StoredPsk(nm, connection), "wpa2 passphrase");
}

TEST_F(NmFixture, WhenTheUserCancelsTheActivationFailsAndIsNotRetriedOnItsOwn)
{
    CDesktopSecretAgent agent(nm.BusAddress());
    agent.Answer(CDesktopSecretAgent::AnswerUserCanceled);
    std::string device = Device();

    AddAndActivate(WifiProfile("Wpa2", Psk("not the passphrase")), ApPath(device, "Wpa2"));
    ASSERT_TRUE(agent.WaitForRequests(1));
    ASSERT_TRUE(WaitForState(device, DeviceDisconnected));
    auto changes = Changes(device);
    EXPECT_EQ(changes.end()[-2], (std::pair<uint32_t, uint32_t>{DeviceFailed, ReasonNoSecrets}));

    nm.AdvanceTime(10min);  // scans find the network again and again
    EXPECT_EQ(State(device), DeviceDisconnected);
    EXPECT_EQ(agent.Requests().size(), 1u);
}

TEST_F(NmFixture, AnAgentOwnedKeyIsNotKeptAndIsAskedForAtTheNextStart)
{
    Settings profile = WifiProfile("Wpa2", Psk("wpa2 passphrase"));
    profile["802-11-wireless-security"]["psk-flags"] = sdbus::Variant(uint32_t(1));  // agent-owned
    profile["connection"]["autoconnect"] = sdbus::Variant(false);
    std::string connection = AddConnection(profile);
    EXPECT_EQ(StoredPsk(nm, connection), "wpa2 passphrase");  // in memory until NetworkManager restarts

    nm.Restart();
    Watch();
    EXPECT_EQ(StoredPsk(nm, connection), "");
    CDesktopSecretAgent agent(nm.BusAddress());
    agent.AnswerWith(Secrets("802-11-wireless-security", "psk", "wpa2 passphrase"));
    nm.AdvanceTime(1500ms);  // the first scan after the start lists the network
    std::string device = Device();
    Activate(connection, ApPath(device, "Wpa2"));

    // The agent answers in real time: the device may already be past waiting for it.
    ASSERT_TRUE(agent.WaitForRequests(1));
    auto changes = Changes(device);
    EXPECT_NE(std::find(changes.begin(), changes.end(), std::pair<uint32_t, uint32_t>{DeviceNeedAuth, ReasonNone}),
              changes.end());
    EXPECT_EQ(agent.Requests()[0].flags, AllowInteraction | UserRequested);
    EXPECT_TRUE(WaitForState(device, DeviceActivated));
}

struct Keeping {
    uint32_t pskFlags;
    bool keptByNetworkManager, handedToAgents;
};

std::ostream& operator<<(std::ostream& out, const Keeping& keeping)
{
    return out << "psk-flags " << keeping.pskFlags;
}

class SecretFlagsTest : public NmFixture, public testing::WithParamInterface<Keeping> {};

// NetworkManager writes the secrets it owns (flags 0, or 4 "not required") and hands
// agent-owned ones (1) to the agents to keep; "not saved" ones (2) nobody keeps.
TEST_P(SecretFlagsTest, DecideWhoKeepsTheKey)
{
    CDesktopSecretAgent agent(nm.BusAddress());
    Settings profile = WifiProfile("Wpa2", Psk("wpa2 passphrase"));
    profile["802-11-wireless-security"]["psk-flags"] = sdbus::Variant(GetParam().pskFlags);
    std::string connection = AddConnection(profile);

    ASSERT_TRUE(agent.WaitForSaved(1));
    EXPECT_EQ(agent.Saved()[0].count("802-11-wireless-security") &&
                  agent.Saved()[0].at("802-11-wireless-security").count("psk"),
              GetParam().handedToAgents);
    nm.Restart();
    EXPECT_EQ(StoredPsk(nm, connection), GetParam().keptByNetworkManager ? "wpa2 passphrase" : "");
}

INSTANTIATE_TEST_SUITE_P(EachFlag, SecretFlagsTest,
                         testing::Values(Keeping{0, true, false}, Keeping{1, false, true}, Keeping{2, false, false},
                                         Keeping{4, true, false}),
                         [](const auto& info) { return "Flags" + std::to_string(info.param.pskFlags); });

TEST_F(NmFixture, AuthRetriesBoundTheAskingAfterAuthenticationTimesOut)
{
    CDesktopSecretAgent agent(nm.BusAddress());
    agent.AnswerWith(Secrets("802-1x", "password", "still not accepted"));
    Settings profile = WifiProfile("Enterprise", {{"key-mgmt", sdbus::Variant(std::string("wpa-eap"))}});
    profile["802-1x"] = {{"eap", sdbus::Variant(std::vector<std::string>{"peap"})},
                         {"identity", sdbus::Variant(std::string("user"))},
                         {"phase2-auth", sdbus::Variant(std::string("mschapv2"))},
                         {"password", sdbus::Variant(std::string("no server checks this"))}};
    profile["connection"]["auth-retries"] = sdbus::Variant(int32_t(2));
    std::string device = Device();
    AddAndActivate(profile, ApPath(device, "Enterprise"));

    // No authentication server answers in this world: each 25 s attempt ends asking again.
    for (size_t asked = 1; asked <= 2; ++asked) {
        nm.AdvanceTime(25s);
        ASSERT_TRUE(agent.WaitForRequests(asked));
        EXPECT_EQ(agent.Requests().back().settingName, "802-1x");
        EXPECT_EQ(agent.Requests().back().flags, AllowInteraction | RequestNew | UserRequested);
        ASSERT_TRUE(WaitForState(device, DeviceConfig));
    }
    nm.AdvanceTime(25s);
    EXPECT_EQ(Changes(device).end()[-2], (std::pair<uint32_t, uint32_t>{DeviceFailed, ReasonNoSecrets}));
    EXPECT_EQ(agent.Requests().size(), 2u);
}

} // namespace
