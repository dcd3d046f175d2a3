/*
 * Tests the simulated driver library through the fixture's world, library and mock clock. Each
 * test sets up networks or adapter settings in the world and calls the library's station, survey,
 * status, WPS or access-point functions. It then advances the clock so timed steps such as
 * association or the DHCP lease can finish before the results are checked. LinkState, Address,
 * Open and Add are fixture helpers used throughout. JoinOpen and AddOpen below bundle the
 * open-network join sequence and a quality setting. The joins keep one order of calls: profiles
 * are cleared, security is set, and then the profile link starts the association.
 */
#include <atomic>
#include <future>
#include <thread>
#include <vector>

#include "adapter/driver_library/DeviceBroadcast.h"
#include "adapter/driver_library/WpsPin.h"
#include "tests/sim/SimFixture.h"

namespace {

// Adds two helpers to the fixture for tests that join or compare unsecured networks.
class CSimDriverLibraryTest : public SimFixture {
protected:
    // The open-network part of the station sequence, then the association.
    void JoinOpen(const std::string& ssid, const uint8_t* bssid = nullptr)
    {
        // Deleting all profiles also drops any current link, as the "profiles deleted" case in
        // TheLinkDrops shows, so each join starts from no association.
        library.RT_ACM_Delete_AllProfiles();
        // A BSSID is set only when one is given. The test with two access points shows it holds
        // for that one association only; without it, the stronger access point of that name is
        // chosen.
        if (bssid) {
            uint8_t b[6];
            std::memcpy(b, bssid, 6);
            library.RT_SetBSSID(b);
        }
        // This is the open setting; the WPA2 joins elsewhere pass privacy 1, authentication mode 4
        // and encryption status 6 instead.
        library.RT_SetPrivacy(0, 0x40);
        library.RT_SetAuthenticaionMode(0);
        VuvProfile profile{};
        char name[33] = {};
        // The name is cut to 32 bytes, and the zeroed 33-byte array keeps it terminated: a
        // 40-character SSID is passed as its first 32 characters.
        std::memcpy(name, ssid.data(), std::min<size_t>(ssid.size(), 32));
        // The SSID goes in as both name arguments; station joins pass 1, 0, 0 as the last three
        // arguments, while the access-point test passes 0, 1, 1.
        library.RT_ACM_LinkVuvProfileNew(profile, name, name, 1, 0, 0);
    }

    // Adds an open network and sets its quality through the world's key-value setter, which
    // reports a rejected key through the error text. The returned reference gives callers the
    // generated BSSID.
    SimNetwork& AddOpen(const std::string& ssid, int quality)
    {
        SimNetwork& n = Add(ssid, SecurityOpen);
        std::string error;
        EXPECT_TRUE(world.SetNetwork(n.bssid, {{"quality", std::to_string(quality)}}, error)) << error;
        return n;
    }
};

// Once the adapter is unplugged, every call acts as if there were no adapter. Lists come back
// empty, calls return false or zero, and out-parameters keep what the caller put in, as the
// 0xAA-filled MAC and the -1 quality show.
TEST_F(CSimDriverLibraryTest, AnUnpluggedAdapterAnswersNothing)
{
    Add("Cafe", SecurityOpen);
    Open();
    JoinOpen("Cafe");
    clock.FastForwardBy(5s);
    ASSERT_EQ(LinkState(), 1);
    ASSERT_TRUE(world.Unplug());
    // The button pressed while unplugged is still not reported after replugging.
    world.PressWpsButton();

    AdapterList list{};
    library.RT_GetAdapterList(list, 0);
    EXPECT_EQ(list.count, 0u);
    EXPECT_EQ(list.deviceName[0], '\0');
    EXPECT_FALSE(library.RT_Initialize(0));
    SurveyBuffer survey{};
    uint8_t flag = 0;
    EXPECT_EQ(library.RT_SiteSurveyEx(survey, flag, 0), 0);
    std::string ssid;
    EXPECT_EQ(LinkState(&ssid), 1); // the preset word, untouched
    EXPECT_EQ(ssid, "");
    MacAddressBuffer mac;
    std::memset(mac.bytes, 0xAA, sizeof mac.bytes);
    library.RT_GetMacAddress(mac);
    EXPECT_EQ(mac.bytes[0], 0xAA);
    EXPECT_EQ(mac.bytes[5], 0xAA);
    EXPECT_EQ(Address(), "none");
    EXPECT_FALSE(library.RT_GetIsRadioOff());
    EXPECT_FALSE(library.RT_AP_GetIsAPMode());
    EXPECT_FALSE(library.RT_Get_HW_PBCStatus());
    EXPECT_FALSE(library.RT_VERIFY_PIN("12345670"));
    char pin[9] = {};
    library.RT_GEN_PIN(pin);
    EXPECT_EQ(pin[0], '\0');
    int quality = -1, reserved = -1;
    library.RT_GetStatusSignalInfo(quality, reserved);
    EXPECT_EQ(quality, -1);
    EXPECT_EQ(library.RT_GetStatusDynamicRate(), 0u);

    // Plugged in again, the adapter needs a new session and a new association.
    ASSERT_TRUE(world.Plug());
    // Replugging alone does not bring the survey back; Open must start a new session, and the
    // earlier association is not restored.
    EXPECT_EQ(library.RT_SiteSurveyEx(survey, flag, 0), 0);
    Open();
    EXPECT_EQ(LinkState(), 0);
    EXPECT_FALSE(library.RT_Get_HW_PBCStatus());
}

TEST_F(CSimDriverLibraryTest, TheAdapterListShowsTheDeviceAndItsDisabledFlag)
{
    // With initFailures at 2, the first two RT_Initialize calls fail and the third succeeds.
    SimAdapterSettings settings;
    settings.initFailures = 2;
    settings.name = "Kavlo Test Adapter";
    world.Configure(settings);
    AdapterList list{};
    library.RT_GetAdapterList(list, 0);
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.disabled, 0);
    EXPECT_STREQ(list.deviceName, "Kavlo Test Adapter");
    EXPECT_FALSE(library.RT_Initialize(0));
    EXPECT_FALSE(library.RT_Initialize(0));
    EXPECT_TRUE(library.RT_Initialize(0));

    ASSERT_TRUE(world.Disable());
    list = {};
    library.RT_GetAdapterList(list, 0);
    EXPECT_EQ(list.count, 1u);
    EXPECT_EQ(list.disabled, 1);
    EXPECT_FALSE(library.RT_Initialize(0));
    // While the adapter is disabled, the radio-off and access-point queries both read false.
    EXPECT_FALSE(library.RT_GetIsRadioOff() || library.RT_AP_GetIsAPMode());
    ASSERT_TRUE(world.Enable());
    // Enabling resets the failure count, so the two failures happen again.
    EXPECT_FALSE(library.RT_Initialize(0)); // the failures come again after enabling
    EXPECT_FALSE(library.RT_Initialize(0));
    EXPECT_TRUE(library.RT_Initialize(0));
}

// For each device event, the listener checks that EnumDevicesChange claims the event exactly when
// it sets the concerns flag, and that another adapter's name never matches. Only a removal records
// true. The second Plug fails because the adapter is already plugged, and it sends no event, so
// two events are recorded.
TEST_F(CSimDriverLibraryTest, PluggingNotifiesAndTheFilterRecognisesTheAdapter)
{
    std::vector<std::pair<uint32_t, bool>> events;
    world.SetDeviceChangeListener([&](uint32_t type, const void* data) {
        bool removed = false, concerns = false;
        bool ours = library.EnumDevicesChange("Kavlo 802.11n USB Wireless LAN Card", type, data, removed, concerns);
        EXPECT_EQ(ours, concerns);
        events.emplace_back(type, ours && removed && concerns);
        bool otherRemoved = false, otherConcerns = false;
        EXPECT_FALSE(library.EnumDevicesChange("Another Adapter", type, data, otherRemoved, otherConcerns));
        EXPECT_FALSE(otherRemoved || otherConcerns);
    });
    ASSERT_TRUE(world.Unplug());
    ASSERT_TRUE(world.Plug());
    EXPECT_FALSE(world.Plug());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0], std::make_pair(DeviceRemoveComplete, true));
    EXPECT_EQ(events[1], std::make_pair(DeviceArrival, false));

    bool removed = false, concerns = false;
    // An unknown event type with no data is rejected, as is a record whose header names another
    // kind of device; neither output flag is set.
    EXPECT_FALSE(library.EnumDevicesChange("Kavlo 802.11n USB Wireless LAN Card", 7, nullptr, removed, concerns));
    const uint32_t header[3] = {12, DeviceTypeInterface, 0}; // a record of another, shorter kind
    EXPECT_FALSE(library.EnumDevicesChange("Kavlo 802.11n USB Wireless LAN Card", DeviceRemoveComplete, header, removed,
                                           concerns));
    EXPECT_FALSE(removed || concerns);
}

// Replacing the listener must wait until a call already running in it returns. The listener
// signals that it has entered and then waits to be released. The replacer thread records whether
// that call had ended when SetDeviceChangeListener(nullptr) returned.
TEST_F(CSimDriverLibraryTest, ReplacingTheListenerWaitsForACallInFlight)
{
    std::promise<void> entered;
    std::future<void> enteredFuture = entered.get_future();
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> callEnded = false;
    world.SetDeviceChangeListener([&](uint32_t, const void*) {
        entered.set_value();
        released.wait_for(10s);
        callEnded = true;
    });
    std::thread unplugger([&] { world.Unplug(); });
    EXPECT_EQ(enteredFuture.wait_for(10s), std::future_status::ready);

    std::promise<bool> replaced;
    std::future<bool> replacedFuture = replaced.get_future();
    std::thread replacer([&] {
        world.SetDeviceChangeListener(nullptr);
        replaced.set_value(callEnded.load());
    });
    // For 200 ms the replacement must still be blocked; had it returned, its future would already
    // be ready.
    EXPECT_EQ(replacedFuture.wait_for(200ms), std::future_status::timeout);
    // Releasing the listener lets the unplug finish, and only then the replacement, so the
    // recorded value must be true.
    release.set_value();
    unplugger.join();
    replacer.join();
    EXPECT_TRUE(replacedFuture.get()) << "the listener was replaced while its call still ran";
}

// RT_Stop followed by RT_Initialize starts a session with no link and without the security and
// passphrase settings made before the stop.
TEST_F(CSimDriverLibraryTest, AStoppedSessionForgetsItsLinkAndStationSettings)
{
    Open();
    Add("Cafe", SecurityOpen);
    JoinOpen("Cafe");
    clock.FastForwardBy(5s);
    ASSERT_EQ(LinkState(), 1);
    library.RT_Stop();
    ASSERT_TRUE(library.RT_Initialize(0));
    EXPECT_EQ(LinkState(), 0);

    // WPA2-PSK settings given before the stop do not carry over into the next session.
    Add("Home", SecurityWpa2Psk, "correct horse");
    library.RT_ACM_Delete_AllProfiles();
    library.RT_SetPrivacy(1, 0x40);
    library.RT_SetAuthenticaionMode(4);
    library.RT_SetEncryptionStatus(6);
    char passphrase[256] = "correct horse";
    library.RT_ADD_PSK_CONX(passphrase, 13);
    library.RT_Stop();
    ASSERT_TRUE(library.RT_Initialize(0));
    char name[33] = "Home";
    // Only the profile link is repeated after the stop, so the join lacks the WPA2 settings and
    // the network is not joined within 5 s.
    library.RT_ACM_LinkVuvProfileNew(VuvProfile{}, name, name, 1, 0, 0);
    clock.FastForwardBy(5s);
    EXPECT_EQ(LinkState(), 0);

    // Told again, the station joins.
    library.RT_SetPrivacy(1, 0x40);
    library.RT_SetAuthenticaionMode(4);
    library.RT_SetEncryptionStatus(6);
    library.RT_ADD_PSK_CONX(passphrase, 13);
    library.RT_ACM_LinkVuvProfileNew(VuvProfile{}, name, name, 1, 0, 0);
    clock.FastForwardBy(5s);
    EXPECT_EQ(LinkState(), 1);
}

// Four networks start in range: the WPA2 one, the mixed one, the one switched to WEP and the
// hidden one; the fifth starts out of range. Records come back in the order the networks were
// added.
TEST_F(CSimDriverLibraryTest, TheSurveyFillsRealRecords)
{
    SimAdapterSettings settings; // the first query finds nothing until a rescan
    world.Configure(settings);
    Add("Home", SecurityWpa2Psk, "correct horse");
    Add("Mixed", SecurityWpaWpa2Psk, "correct horse");
    SimNetwork& wep = Add("Old", SecurityOpen);
    std::string error;
    ASSERT_TRUE(world.SetNetwork(wep.bssid, {{"security", "wep"}, {"wep_key0", "abcde"}}, error)) << error;
    SimNetwork hidden;
    hidden.ssid = "Secret";
    hidden.hidden = true;
    hidden.bssid = {2, 0, 0, 0, 0, 9};
    ASSERT_TRUE(world.AddNetwork(hidden, error));
    SimNetwork gbk;
    // The SSID is given as raw bytes in hex, and the later check expects exactly those bytes back
    // without conversion.
    ASSERT_TRUE(gbk.Set("ssid_hex", "bcd2cda5cdf8c2e7", error));
    gbk.bssid = {2, 0, 0, 0, 0, 10};
    gbk.inRange = false;
    ASSERT_TRUE(world.AddNetwork(gbk, error));
    Open();

    SurveyBuffer survey{};
    uint8_t flag = 0;
    EXPECT_EQ(library.RT_SiteSurveyEx(survey, flag, 0), 0);
    library.RT_Rescan();
    ASSERT_EQ(library.RT_SiteSurveyEx(survey, flag, 0), 4);
    const NetworkRecord* r = survey.records;
    EXPECT_STREQ(r[0].ssid, "Home");
    EXPECT_EQ(r[0].networkType, 1);
    EXPECT_EQ(r[0].privacy, 1);
    EXPECT_EQ(r[0].capability, 0x02u);
    EXPECT_EQ(r[0].pairwiseCiphers, 0x10u);
    EXPECT_EQ(r[0].keyManagement, 0x40u);
    EXPECT_EQ(r[0].quality, 70);
    EXPECT_EQ(r[0].channel, 6);
    // The mixed network's key-management and pairwise-cipher fields hold the WPA2-only network's
    // bits plus one more each, and it reports a mixed preference.
    EXPECT_EQ(r[1].keyManagement, 0x44u);
    EXPECT_EQ(r[1].pairwiseCiphers, 0x14u);
    EXPECT_EQ(r[1].groupCiphers, 0x04u);
    EXPECT_EQ(r[1].mixedPreference, 0x40u);
    // The WEP network counts as private but reports a capability of zero.
    EXPECT_EQ(r[2].privacy, 1);
    EXPECT_EQ(r[2].capability, 0u);
    // The hidden network appears with an empty SSID and is identified by its BSSID ending in 9.
    EXPECT_EQ(r[3].ssid[0], '\0');
    EXPECT_EQ(r[3].bssid[5], 9);

    // Once the network is in range, it shows up as the fifth record without another rescan.
    ASSERT_TRUE(world.SetNetwork(gbk.bssid, {{"in_range", "yes"}}, error));
    ASSERT_EQ(library.RT_SiteSurveyEx(survey, flag, 0), 5);
    EXPECT_EQ(std::string(survey.records[4].ssid), "\xbc\xd2\xcd\xa5\xcd\xf8\xc2\xe7");

    library.RT_SetRadioOff(true);
    EXPECT_EQ(library.RT_SiteSurveyEx(survey, flag, 0), 0);
}

TEST_F(CSimDriverLibraryTest, TheSurveyStopsAt128Records)
{
    // The BSSIDs come from the counter's two low bytes, so each of the 130 networks is distinct;
    // for example, i = 129 gives 0 and 129. The survey returns only 128 of them.
    for (int i = 0; i < 130; ++i) {
        SimNetwork n;
        n.ssid = "Net" + std::to_string(i);
        n.bssid = {2, 1, 0, 0, uint8_t(i >> 8), uint8_t(i)};
        std::string error;
        ASSERT_TRUE(world.AddNetwork(n, error));
    }
    Open();
    SurveyBuffer survey{};
    uint8_t flag = 0;
    EXPECT_EQ(library.RT_SiteSurveyEx(survey, flag, 0), 128);
}

TEST_F(CSimDriverLibraryTest, TheLinkReportsWhatTheStatusCallsRead)
{
    SimNetwork& n = Add("A Long Network Name", SecurityOpen);
    std::string error;
    ASSERT_TRUE(world.SetNetwork(n.bssid, {{"quality", "64"}, {"address", "10.1.2.3"}}, error));
    Open();
    JoinOpen("A Long Network Name");
    // After 500 ms the join is still in progress; after another 500 ms the link is up.
    clock.FastForwardBy(500ms);
    EXPECT_EQ(LinkState(), 4); // associating

    clock.FastForwardBy(500ms);
    int state = 0, reserved = 0;
    char ssid[8];
    std::memset(ssid, 'z', sizeof ssid);
    uint8_t bssid[6] = {};
    // The SSID buffer is filled with 'z' and given a length of 5. The call writes the first four
    // characters and a terminator, and the sixth byte keeps its 'z', so nothing is written past
    // the given length.
    library.RT_GetStatusLinkInfo(state, reserved, ssid, 5, bssid);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(std::string(ssid, 5), std::string("A Lo\0", 5));
    EXPECT_EQ(ssid[5], 'z');
    EXPECT_EQ(bssid[5], n.bssid[5]);
    int quality = 0;
    library.RT_GetStatusSignalInfo(quality, reserved);
    EXPECT_EQ(quality, 64);
    EXPECT_EQ(library.RT_GetStatusDynamicRate(), 1500000u); // 150 Mbit/s in 100 bit/s
    int encryption = -1, authentication = -1;
    library.RT_GetStatusSecurityInfo(encryption, authentication);
    EXPECT_EQ(encryption, 1);
    EXPECT_EQ(authentication, 0);

    // The lease comes after the DHCP delay.
    EXPECT_EQ(Address(), "0.0.0.0");
    clock.FastForwardBy(1999ms);
    EXPECT_EQ(Address(), "0.0.0.0");
    clock.FastForwardBy(1ms);
    EXPECT_EQ(Address(), "10.1.2.3");

    // ipconfig /release and /renew of the adapter's connection.
    EXPECT_FALSE(world.ReleaseAddress("Local Area Connection"));
    EXPECT_TRUE(world.ReleaseAddress("Wireless Network Connection 2"));
    EXPECT_EQ(Address(), "0.0.0.0");
    EXPECT_TRUE(world.RenewAddress("Wireless Network Connection 2"));
    clock.FastForwardBy(1999ms);
    EXPECT_EQ(Address(), "0.0.0.0");
    clock.FastForwardBy(1ms);
    EXPECT_EQ(Address(), "10.1.2.3");
}

TEST_F(CSimDriverLibraryTest, WithoutALeaseTheAddressStaysLinkLocal)
{
    SimNetwork& n = Add("Hotel", SecurityOpen);
    std::string error;
    ASSERT_TRUE(world.SetNetwork(n.bssid, {{"dhcp", "no"}}, error));
    Open();
    JoinOpen("Hotel");
    clock.FastForwardBy(1000ms);
    EXPECT_EQ(LinkState(), 1);
    EXPECT_EQ(Address(), "0.0.0.0");
    clock.FastForwardBy(2000ms);
    EXPECT_EQ(Address().rfind("169.254.", 0), 0u);
}

// Each case joins the WPA2 network and applies one change. The link must be down at once and still
// down 10 s later, so no case may reconnect on its own. Removing and re-adding "Home" at the top
// of the loop undoes changes made to the network. The last two lines of the loop undo radio-off
// and access-point mode for the next case.
TEST_F(CSimDriverLibraryTest, TheLinkDrops)
{
    struct Case {
        const char* name;
        std::function<void(const SimNetwork&)> act;
    };
    // Builds an action that changes one key on the network under test. Key and value are captured
    // by value, so they outlive the call to set.
    auto set = [this](const char* key, const char* value) {
        return [=, this](const SimNetwork& n) {
            std::string error;
            EXPECT_TRUE(world.SetNetwork(n.bssid, {{key, value}}, error)) << error;
        };
    };
    const Case cases[] = {
        {"out of range", set("in_range", "no")},
        {"new passphrase on the access point", set("passphrase", "another one")},
        {"access point turns open", set("security", "open")},
        {"access point turns ad hoc", set("type", "adhoc")},
        {"removed", [this](const SimNetwork& n) { world.RemoveNetworks(SimMacText(n.bssid)); }},
        {"disassociate", [this](const SimNetwork&) { library.RT_Disassociate(); }},
        {"disconnect", [this](const SimNetwork&) { library.RT_ACM_Disconnect(); }},
        {"profiles deleted", [this](const SimNetwork&) { library.RT_ACM_Delete_AllProfiles(); }},
        {"radio off", [this](const SimNetwork&) { library.RT_SetRadioOff(true); }},
        {"access-point mode", [this](const SimNetwork&) { library.RT_AP_SwitchToAPMode(); }},
        {"unplugged and back", [this](const SimNetwork&) {
             world.Unplug();
             world.Plug();
             // Open is needed again because a replugged or re-enabled adapter needs a new session,
             // as the first test shows.
             Open();
         }},
        {"disabled and back", [this](const SimNetwork&) {
             world.Disable();
             world.Enable();
             Open();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world.RemoveNetworks("Home");
        SimNetwork n = Add("Home", SecurityWpa2Psk, "correct horse");
        Open();
        library.RT_SetAuthenticaionMode(4);
        library.RT_SetEncryptionStatus(6);
        char passphrase[256] = "correct horse";
        library.RT_ADD_PSK_CONX(passphrase, 13);
        char ssid[33] = "Home";
        library.RT_ACM_LinkVuvProfileNew(VuvProfile{}, ssid, ssid, 1, 0, 0);
        clock.FastForwardBy(1000ms);
        ASSERT_EQ(LinkState(), 1);
        c.act(n);
        EXPECT_NE(LinkState(), 1);
        clock.FastForwardBy(10s);
        EXPECT_NE(LinkState(), 1);
        library.RT_SetRadioOff(false);
        library.RT_AP_SwitchToStationMode();
    }
}

// Two networks share the name, with qualities 30 and 80. Without a BSSID the join goes to the
// stronger one, and with the weak one's BSSID it goes to the weak one.
TEST_F(CSimDriverLibraryTest, OfTwoAccessPointsWithOneNameTheStrongerOrTheChosenIsJoined)
{
    SimNetwork weak = AddOpen("Library", 30);
    SimNetwork strong = AddOpen("Library", 80);
    Open();
    uint8_t bssid[6] = {};
    int state = 0, reserved = 0;
    char ssid[33] = {};

    JoinOpen("Library");
    clock.FastForwardBy(1000ms);
    library.RT_GetStatusLinkInfo(state, reserved, ssid, sizeof ssid, bssid);
    EXPECT_EQ(bssid[5], strong.bssid[5]);

    JoinOpen("Library", weak.bssid.data());
    clock.FastForwardBy(1000ms);
    library.RT_GetStatusLinkInfo(state, reserved, ssid, sizeof ssid, bssid);
    EXPECT_EQ(state, 1);
    EXPECT_EQ(bssid[5], weak.bssid[5]);

    // The BSSID was for that association only.
    JoinOpen("Library");
    clock.FastForwardBy(1000ms);
    library.RT_GetStatusLinkInfo(state, reserved, ssid, sizeof ssid, bssid);
    EXPECT_EQ(bssid[5], strong.bssid[5]);
}

TEST_F(CSimDriverLibraryTest, AHiddenNetworkIsJoinedByItsName)
{
    SimNetwork hidden;
    hidden.ssid = "Basement";
    hidden.hidden = true;
    std::string error;
    ASSERT_TRUE(world.AddNetwork(hidden, error));
    Open();
    // An empty SSID does not match the hidden network, but its exact name joins it and is reported
    // back.
    JoinOpen("");
    clock.FastForwardBy(1000ms);
    EXPECT_EQ(LinkState(), 0);
    JoinOpen("Basement");
    clock.FastForwardBy(1000ms);
    std::string ssid;
    EXPECT_EQ(LinkState(&ssid), 1);
    EXPECT_EQ(ssid, "Basement");
}

TEST_F(CSimDriverLibraryTest, QualityDriftsTheSameWayEveryRun)
{
    // With drift 10 around quality 50, forty samples taken 500 ms apart over 20 s must stay within
    // 40 to 60 yet span more than 10.
    SimNetwork& n = AddOpen("Drifting", 50);
    std::string error;
    ASSERT_TRUE(world.SetNetwork(n.bssid, {{"drift", "10"}}, error));
    std::vector<int> seen;
    for (int i = 0; i < 40; ++i) {
        seen.push_back(world.Networks()[0].quality);
        clock.FastForwardBy(500ms);
    }
    EXPECT_GE(*std::min_element(seen.begin(), seen.end()), 40);
    EXPECT_LE(*std::max_element(seen.begin(), seen.end()), 60);
    EXPECT_GT(*std::max_element(seen.begin(), seen.end()) - *std::min_element(seen.begin(), seen.end()), 10);
    SimNetwork again = world.Networks()[0].network;
    EXPECT_EQ(again.QualityAt(1234), again.QualityAt(1234 + 20000));
}

// Generated PINs are eight digits long, pass verification and differ from each other. In the
// table, an 8-digit PIN passes only when its last digit matches the checksum of the others,
// 4-digit PINs pass, and other lengths and non-digits fail.
TEST_F(CSimDriverLibraryTest, WpsPinsAndTheButton)
{
    Open();
    char first[9] = {}, second[9] = {};
    library.RT_GEN_PIN(first);
    library.RT_GEN_PIN(second);
    EXPECT_EQ(strlen(first), 8u);
    EXPECT_TRUE(library.RT_VERIFY_PIN(first));
    EXPECT_TRUE(library.RT_VERIFY_PIN(second));
    EXPECT_STRNE(first, second);
    const std::pair<const char*, bool> pins[] = {
        {"12345670", true}, {"12345671", false}, {"49226874", true}, {"1234", true}, {"123", false},
        {"123456789", false}, {"1234567a", false}, {"abcd", false}, {"", false},
    };
    for (const auto& [pin, valid] : pins)
        EXPECT_EQ(library.RT_VERIFY_PIN(pin), valid) << pin;

    EXPECT_FALSE(library.RT_Get_HW_PBCStatus());
    world.PressWpsButton();
    // The press stays reported across reads until RT_Set_HW_PBCStatus clears it.
    EXPECT_TRUE(library.RT_Get_HW_PBCStatus());
    EXPECT_TRUE(library.RT_Get_HW_PBCStatus());
    library.RT_Set_HW_PBCStatus();
    EXPECT_FALSE(library.RT_Get_HW_PBCStatus());

    // No registrar anywhere: the exchange starts and never yields a credential.
    uint8_t buffer[8] = {};
    EXPECT_TRUE(library.RT_GetPIN_WS2(buffer));
    WpsCredential credential{};
    // Progress starts at 7, so the check shows the failed connect wrote 0 rather than leaving the
    // value alone.
    int progress = 7;
    char ssid[33] = {};
    clock.FastForwardBy(120s);
    EXPECT_FALSE(library.RT_WSC_Connect(credential, progress, ssid));
    EXPECT_EQ(progress, 0);
    EXPECT_FALSE(library.RT_Check_Session_Overlap());
}

// After the switch to access-point mode, linking a profile with 0, 1, 1 brings the access point up
// after exactly 1000 ms with state 2 and the profile name. The address then starts link-local.
TEST_F(CSimDriverLibraryTest, AccessPointModeAddressAndDhcpServer)
{
    Open();
    const char* name = "Kavlo 802.11n USB Wireless LAN Card";
    EXPECT_FALSE(library.RT_AP_GetIsAPMode());
    library.RT_AP_SwitchToAPMode();
    EXPECT_TRUE(library.RT_AP_GetIsAPMode());
    VuvProfile profile{};
    char ssid[33] = "Zarnwell_1A2B3C";
    library.RT_ACM_LinkVuvProfileNew(profile, ssid, ssid, 0, 1, 1);
    std::string text;
    // It comes up after the link delay.
    clock.FastForwardBy(999ms);
    EXPECT_EQ(LinkState(&text), 0);
    clock.FastForwardBy(1ms);
    EXPECT_EQ(LinkState(&text), 2);
    EXPECT_EQ(text, "Zarnwell_1A2B3C");

    EXPECT_EQ(Address().rfind("169.254.", 0), 0u);
    library.RT_SetNicTcpipAddr("Another Adapter", 0, "10.0.0.1", "255.0.0.0", "", "");
    EXPECT_FALSE(library.RT_Check_Current_NIC_IPAddress(name, "10.0.0.1"));
    library.RT_SetNicTcpipAddr(name, 0, "192.168.159.1", "255.255.255.0", "", "");
    EXPECT_EQ(Address(), "192.168.159.1");
    EXPECT_TRUE(library.RT_Check_Current_NIC_IPAddress(name, "192.168.159.1"));
    // The DHCP port check follows the world's DHCP server: false before it starts and again after
    // it quits.
    EXPECT_FALSE(library.RT_Check_VuvDHCP_Port_Work());
    world.StartDhcpServer("192.168.159.1", "192.168.159.2", "192.168.159.254");
    EXPECT_TRUE(library.RT_Check_VuvDHCP_Port_Work());
    world.QuitDhcpServer();
    EXPECT_FALSE(library.RT_Check_VuvDHCP_Port_Work());

    SimConnection ethernet;
    ethernet.name = "Ethernet";
    std::string error;
    // The public connection must exist in the world before sharing is set up with it; ICS_Ordinal3
    // then reads back the enabled flag and the public name.
    ASSERT_TRUE(world.AddConnection(ethernet, error)) << error;
    library.ICS_Ordinal2(1, name, "Ethernet");
    int enabled = 0;
    char privateName[50] = {}, publicName[128] = {};
    library.ICS_Ordinal3(enabled, privateName, publicName);
    EXPECT_EQ(enabled, 1);
    EXPECT_STREQ(publicName, "Ethernet");

    StationListBuffer stations{};
    int count = -1, entrySize = 0, reserved = 0;
    uint32_t table = 1;
    // 1600 is passed as the buffer size; with no clients, the call succeeds and overwrites the -1
    // count with zero.
    EXPECT_TRUE(library.RT_AP_GetStationList(stations, 1600, count, entrySize, table, reserved));
    EXPECT_EQ(count, 0);

    // Switching back to station mode ends the access-point link.
    library.RT_AP_SwitchToStationMode();
    EXPECT_FALSE(library.RT_AP_GetIsAPMode());
    EXPECT_EQ(LinkState(), 0);
}

} // namespace
