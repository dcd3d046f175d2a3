/*
 * Drives the WPS engine of CAdapterWirelessZadidar over a simulated machine whose time moves only
 * when a test fast-forwards the mock clock. The fixture opens the library session first and gives
 * the adapter a recorder that wraps the library, so each library call the adapter makes is logged
 * as text and counted by prefix. Tests build routers from "key=value" text, press buttons or enter
 * PINs in the simulated world, advance the clock and then check the engine's status and countdown,
 * the link, the stored profile and the recorded calls. The last tests call
 * BuildProfileFromWpsCredential directly to check how credential fields become profile fields.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "adapter/CAdapterWirelessZadidar.h"
#include "adapter/driver_library/CRecordingDriverLibrary.h"
#include "platform/CRegistry.h"
#include "platform/MockClock.h"
#include "sim/CSimMachine.h"
#include "tests/support/CQuietSystem.h"
#include "tests/support/TempDir.h"

using namespace std::chrono_literals;

namespace {

// The profile's mode and cipher fields (the simulated world names its own
// security kinds alike).
enum { ModeWepOpen, ModeWepShared, ModeWpaPsk, ModeWpa2Psk };
// The order matters: the values 0..3 of both enums are compared with the decoded profile fields
// below.
enum { KindNone, KindWep, KindTkip, KindAes };

// Masks the mode bits and shifts them down one bit, so the result compares directly with
// ModeWepOpen..ModeWpa2Psk.
int ModeOf(const VuvProfile& profile)
{
    return static_cast<int>((profile.flags & ProfileModeMask) >> 1);
}

// The cipher field starts at bit 10; masking then shifting by ten gives KindNone..KindAes.
int CipherOf(const VuvProfile& profile)
{
    return static_cast<int>((profile.flags & ProfileCipherMask) >> 10);
}

// A push-button request carries no PIN, so the PIN field is left zeroed.
WpsRequest PushButton()
{
    return WpsRequest{WpsPushButton, {}};
}

// Copies at most one byte less than the field holds, so the zeroed last byte always ends the PIN
// text; a longer PIN is cut short.
WpsRequest AdapterPin(const std::string& pin)
{
    WpsRequest request{WpsAdapterPin, {}};
    memcpy(request.pin, pin.data(), std::min(pin.size(), sizeof request.pin - 1));
    return request;
}

// The WPS engine over the simulated machine, the library session open as the
// device watch leaves it; its calls are recorded.
class WpsEngineTest : public ::testing::Test {
protected:
    // The session is opened in the order the device watch leaves it (adapter list, default index
    // 0, initialize) before the adapter is built over the recorder rather than the library itself.
    WpsEngineTest()
    {
        clock.Participate();
        SimAdapterSettings settings;
        settings.surveyEmptyFirst = false;
        world.Configure(settings);
        AdapterList list = {};
        library.RT_GetAdapterList(list, 0);
        library.RT_SetDefaultAdapterIndex(0);
        EXPECT_TRUE(library.RT_Initialize(0));
        adapter = std::make_unique<CAdapterWirelessZadidar>(recorder, machine.services);
    }
    // Tears down in the reverse order of the constructor: the adapter first, then the clock stops
    // participating.
    ~WpsEngineTest() override
    {
        adapter.reset();
        clock.Leave();
    }

    // Splits on single spaces and hands each word to SimNetwork::Set as name and value around its
    // first '='; for example "ssid=Home wps=yes" makes Set("ssid","Home") and Set("wps","yes").
    void AddRouter(const std::string& settings)
    {
        SimNetwork network;
        std::string error;
        size_t from = 0;
        while (from < settings.size()) {
            size_t space = settings.find(' ', from);
            std::string word = settings.substr(from, space == std::string::npos ? std::string::npos : space - from);
            size_t equals = word.find('=');
            ASSERT_TRUE(network.Set(word.substr(0, equals), word.substr(equals + 1), error)) << error;
            from = space == std::string::npos ? settings.size() : space + 1;
        }
        ASSERT_TRUE(world.AddNetwork(network, error)) << error;
    }
    void PressRouter(const std::string& ssid)
    {
        std::string error;
        ASSERT_TRUE(world.PressRouterWps(ssid, error)) << error;
    }
    // Only the returned state is used; the SSID and BSSID buffers are there because QueryLink
    // fills them.
    LinkState Link()
    {
        char ssid[33] = {};
        uint8_t bssid[6] = {};
        return adapter->QueryLink(ssid, bssid);
    }
    std::string LinkedSsid()
    {
        return world.Status().ssid;
    }
    // Counts recorded calls whose text begins with the prefix, such as "RT_WSC_Connect".
    int Count(const std::string& prefix)
    {
        return static_cast<int>(recorder.CallsStartingWith(prefix).size());
    }

    // Members are built in this order: the registry needs the temporary folder, the machine needs
    // clock, system and registry, and the world, library and recorder refer into the machine, so
    // reordering them would use members not yet built.
    CMockClock clock;
    CTempDir state;
    CRegistry registry{state.Path()};
    CQuietSystem system;
    CSimMachine machine{clock, system, registry};
    CSimWorld& world = machine.world;
    CSimDriverLibrary& library = machine.library;
    CRecordingDriverLibrary recorder{library};
    std::unique_ptr<CAdapterWirelessZadidar> adapter;
};

// Each kind of security a router hands out builds a profile that links with
// it, and the profile is stored as the one to connect again.
TEST_F(WpsEngineTest, EveryCredentialKindLinks)
{
    struct Case {
        const char* router;
        int mode;
        int cipher;
    };
    const std::string hexKey(64, 'c');
    const Case cases[] = {
        {"ssid=Wpa2Aes security=wpa2-psk passphrase=correct-horse", ModeWpa2Psk, KindAes},
        {"ssid=WpaTkip security=wpa-psk passphrase=tkip-only-1", ModeWpaPsk, KindTkip},
        {"ssid=WpaAes security=wpa-psk cipher=aes passphrase=aes-only-1", ModeWpaPsk, KindAes},
        {"ssid=Mixed security=wpa-wpa2-psk passphrase=mixed-mode-1", ModeWpa2Psk, KindAes},
        {"ssid=MixedTkip security=wpa-wpa2-psk cipher=tkip passphrase=mixed-tkip-1", ModeWpa2Psk, KindTkip},
        {"ssid=Wpa2Tkip security=wpa2-psk cipher=tkip passphrase=wpa2-tkip-1", ModeWpa2Psk, KindTkip},
        {"ssid=HexKey security=wpa2-psk psk_hex=" "0123456789abcdefABCDEF0123456789abcdef0123456789ABCDEF0123456789",
         ModeWpa2Psk, KindAes},
        {"ssid=Wep40 security=wep wep_key0=1a2b3c4d5e", ModeWepOpen, KindWep},
        {"ssid=Wep104Shared security=wep wep_auth=shared wep_key2=Printer-key13 wep_key0=abcdefghijklm wep_index=2",
         ModeWepShared, KindWep},
        {"ssid=Open security=open", ModeWepOpen, KindNone},
    };
    // Each case gets the next channel, starting at 1.
    int channel = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.router);
        world.RemoveAllNetworks();
        AddRouter(std::string(c.router) + " wps=yes channel=" + std::to_string(channel++));
        // Skips "ssid=" (five characters) up to the first space; for "ssid=Open security=open" the
        // space is at 9, giving the four characters "Open".
        std::string ssid = std::string(c.router).substr(5, std::string(c.router).find(' ') - 5);
        PressRouter(ssid);
        adapter->StartWps(PushButton());
        // Two seconds covers the exchange after the router was pressed; the five seconds further
        // on cover the link.
        clock.FastForwardBy(2000ms);
        EXPECT_EQ(adapter->wpsStatus, WpsSucceeded);
        VuvProfile profile = adapter->ConnectProfile();
        EXPECT_EQ(ModeOf(profile), c.mode);
        EXPECT_EQ(CipherOf(profile), c.cipher);
        clock.FastForwardBy(5000ms);
        EXPECT_EQ(Link(), LinkConnected);
        EXPECT_EQ(LinkedSsid(), ssid);
        VuvProfile stored = {};
        ASSERT_TRUE(adapter->LoadProfile("Profile", stored));
        // The stored profile must match the built one byte for byte, padding included.
        EXPECT_EQ(memcmp(&stored, &profile, sizeof stored), 0);
        // Disconnecting and the removal of all networks at the top of the loop give each case an
        // unlinked start with one router.
        adapter->Disconnect();
    }
}

TEST_F(WpsEngineTest, AdapterPinEnteredAtTheRouterLinks)
{
    AddRouter("ssid=Home security=wpa2-psk passphrase=correct-horse wps=yes");
    char pin[9] = {};
    // The library writes eight digits plus the terminating zero into the nine-byte buffer.
    library.RT_GEN_PIN(pin);
    adapter->StartWps(AdapterPin(pin));
    clock.FastForwardBy(10s);
    // Ten seconds with the PIN not yet entered at the router leave the attempt running.
    EXPECT_EQ(adapter->wpsStatus, WpsRunning);
    std::string error;
    ASSERT_TRUE(world.EnterRouterPin("Home", pin, error)) << error;
    clock.FastForwardBy(1500ms);
    EXPECT_EQ(adapter->wpsStatus, WpsSucceeded);
    clock.FastForwardBy(5s);
    EXPECT_EQ(Link(), LinkConnected);
    // Exactly one RT_WPS call is made, and it carries the generated PIN.
    EXPECT_EQ(recorder.CallsStartingWith("RT_WPS"), std::vector<std::string>{"RT_WPS(\"" + std::string(pin) + "\")"});
}

TEST_F(WpsEngineTest, WrongPinAtTheRouterNeverDelivers)
{
    AddRouter("ssid=Home security=wpa2-psk passphrase=correct-horse wps=yes");
    adapter->StartWps(AdapterPin("12345670"));
    std::string error;
    // The router accepts a PIN other than the adapter's, so nothing is ever delivered.
    ASSERT_TRUE(world.EnterRouterPin("Home", "49226874", error)) << error;
    EXPECT_FALSE(world.EnterRouterPin("Home", "12345671", error)); // checksum wrong: the router refuses it
    clock.FastForwardBy(119s);
    EXPECT_EQ(adapter->wpsStatus, WpsRunning);
    clock.FastForwardBy(2s);
    EXPECT_EQ(adapter->wpsStatus, WpsFailed);
    EXPECT_EQ(Link(), LinkDisconnected);
    // One RT_WSC_Connect poll for each of the 120 seconds of the attempt.
    EXPECT_EQ(Count("RT_WSC_Connect"), 120);
}

// Nothing answers: the countdown runs 119 ... 0 once a second, then the
// attempt fails and the library's exchange is stopped.
TEST_F(WpsEngineTest, NothingReceivedFailsAfter120Polls)
{
    adapter->StartWps(PushButton());
    clock.FastForwardBy(300ms);
    // By 300 ms the first poll has run and the countdown has left 120 for 119.
    EXPECT_EQ(adapter->wpsCountdown, 119);
    for (int left = 118; left >= 0; --left) {
        clock.FastForwardBy(1000ms);
        ASSERT_EQ(adapter->wpsCountdown, left);
        ASSERT_EQ(adapter->wpsStatus, WpsRunning);
    }
    clock.FastForwardBy(1000ms);
    EXPECT_EQ(adapter->wpsStatus, WpsFailed);
    EXPECT_FALSE(adapter->connectBusy);
    // Only the polls repeat; RT_GetPIN_WS2 is called once, when the method starts.
    EXPECT_EQ(Count("RT_WSC_Connect"), 120);
    EXPECT_EQ(Count("RT_GetPIN_WS2"), 1);
    EXPECT_FALSE(world.Status().wpsRunning);
}

TEST_F(WpsEngineTest, AdapterButtonDuringAnAttemptRestartsIt)
{
    adapter->StartWps(PushButton());
    // At 60.3 s sixty more polls have run, so 119 has fallen to 59.
    clock.FastForwardBy(60300ms);
    EXPECT_EQ(adapter->wpsCountdown, 59);
    world.PressWpsButton();
    // The next poll sees the press; the one after starts the method again.
    clock.FastForwardBy(1000ms);
    // The restart puts the countdown back to 120 and switches the button status once.
    EXPECT_EQ(adapter->wpsCountdown, 120);
    EXPECT_EQ(Count("RT_Set_HW_PBCStatus"), 1);
    // The first poll after the restart starts the method again, seen as a second RT_GetPIN_WS2 and
    // a countdown of 119.
    clock.FastForwardBy(1300ms);
    EXPECT_EQ(adapter->wpsCountdown, 119);
    EXPECT_EQ(Count("RT_GetPIN_WS2"), 2);
    // The full 120 polls again.
    clock.FastForwardBy(118s);
    EXPECT_EQ(adapter->wpsStatus, WpsRunning);
    clock.FastForwardBy(2s);
    EXPECT_EQ(adapter->wpsStatus, WpsFailed);
}

TEST_F(WpsEngineTest, TwoRoutersInPushButtonModeAreAnOverlap)
{
    AddRouter("ssid=Home security=wpa2-psk passphrase=correct-horse wps=yes");
    AddRouter("ssid=Office security=open wps=yes");
    PressRouter("Home");
    PressRouter("Office");
    adapter->StartWps(PushButton());
    clock.FastForwardBy(1500ms);
    // Two routers pressed at the same time give an overlap, with no link and the library's
    // exchange stopped.
    EXPECT_EQ(adapter->wpsStatus, WpsOverlap);
    EXPECT_EQ(Link(), LinkDisconnected);
    EXPECT_FALSE(world.Status().wpsRunning);
}

// The router's window lasts two minutes; a press long before does nothing.
TEST_F(WpsEngineTest, RouterWindowClosesAfterTwoMinutes)
{
    AddRouter("ssid=Home security=wpa2-psk passphrase=correct-horse wps=yes");
    PressRouter("Home");
    clock.FastForwardBy(120s);
    // The press two minutes earlier has expired, so five seconds later the attempt is still
    // running.
    adapter->StartWps(PushButton());
    clock.FastForwardBy(5s);
    EXPECT_EQ(adapter->wpsStatus, WpsRunning);
    PressRouter("Home");
    clock.FastForwardBy(1s);
    // A fresh press inside the running attempt succeeds within the next second.
    EXPECT_EQ(adapter->wpsStatus, WpsSucceeded);
}

TEST_F(WpsEngineTest, PushButtonRefusedFailsAtOnce)
{
    // With the radio off the push-button start is refused, so no poll is ever made.
    library.RT_SetRadioOff(true);
    adapter->StartWps(PushButton());
    clock.FastForwardBy(1ms);
    EXPECT_EQ(adapter->wpsStatus, WpsFailed);
    EXPECT_EQ(Count("RT_WSC_Connect"), 0);
}

TEST_F(WpsEngineTest, StopEndsTheAttemptWithNoCallAfter)
{
    AddRouter("ssid=Home security=wpa2-psk passphrase=correct-horse wps=yes");
    adapter->StartWps(PushButton());
    clock.FastForwardBy(5s);
    adapter->StopWps();
    EXPECT_EQ(adapter->wpsStatus, WpsIdle);
    // A snapshot of the call count; neither the router's press nor 30 s more may add a call.
    size_t calls = recorder.Calls().size();
    PressRouter("Home");
    clock.FastForwardBy(30s);
    EXPECT_EQ(recorder.Calls().size(), calls);
    EXPECT_EQ(Link(), LinkDisconnected);
    EXPECT_FALSE(adapter->connectBusy);
}

// Whatever stops an attempt leaves the engine idle: the engine notices the
// stop after its one-second pause and would publish its failure then, while
// the stop still waits for it.
TEST_F(WpsEngineTest, EveryStopLeavesTheEngineIdle)
{
    struct Case {
        const char* name;
        std::function<void(CAdapterWirelessZadidar&)> stop;
    };
    const Case cases[] = {
        {"the window's stop", [](CAdapterWirelessZadidar& a) { a.StopWps(); }},
        {"the switch to the access point", [](CAdapterWirelessZadidar& a) { a.BeginSoftApMode(); }},
        {"a user connect", [](CAdapterWirelessZadidar& a) {
             NetworkDescription description = {};
             memcpy(description.ssid, "Cafe", 4);
             a.ConnectManual(description);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an attempt that has run five seconds.
        adapter->StartWps(PushButton());
        clock.FastForwardBy(5s);
        ASSERT_EQ(adapter->wpsStatus, WpsRunning);
        c.stop(*adapter);
        EXPECT_EQ(adapter->wpsStatus, WpsIdle);
        clock.FastForwardBy(10s);
        EXPECT_EQ(adapter->wpsStatus, WpsIdle);
        // Back to station mode with time to settle, since the access point case leaves the adapter
        // out of it.
        adapter->BeginStationMode();
        clock.FastForwardBy(10s);
    }
}

// A user connect replaces the attempt: the engine is stopped before the
// user's profile is taken, so the router's credential arriving meanwhile
// cannot take its place.
TEST_F(WpsEngineTest, UserConnectStopsTheAttemptFirst)
{
    AddRouter("ssid=Home security=wpa2-psk passphrase=correct-horse wps=yes");
    AddRouter("ssid=Cafe security=open");
    adapter->StartWps(PushButton());
    clock.FastForwardBy(5s);
    PressRouter("Home");
    NetworkDescription description = {};
    SurveyBuffer buffer = {};
    uint8_t flag = 0;
    // Surveys through the library directly, so this call is not recorded, to get a record to
    // connect to.
    int count = library.RT_SiteSurveyEx(buffer, flag, 0);
    auto cafe = std::find_if(buffer.records, buffer.records + count,
                             [](const NetworkRecord& r) { return std::string(r.ssid) == "Cafe"; });
    ASSERT_NE(cafe, buffer.records + count);
    // The router was pressed five seconds into the attempt, so its credential may be on its way;
    // the connect must leave the engine idle at once.
    adapter->ConnectToNetwork(*cafe, description);
    EXPECT_EQ(adapter->wpsStatus, WpsIdle);
    clock.FastForwardBy(10s);
    EXPECT_EQ(Link(), LinkConnected);
    EXPECT_EQ(LinkedSsid(), "Cafe");
    // The profile in use is the user's network, not the router's credential.
    EXPECT_EQ(std::string(adapter->ConnectProfile().ssid), "Cafe");
}

// Starts from a zeroed credential, so the SSID needs no terminator; the key is cut to one byte
// less than its field.
WpsCredential Credential(const char* ssid, uint32_t auth, uint32_t encryption, const std::string& key)
{
    WpsCredential credential = {};
    memcpy(credential.ssid, ssid, strlen(ssid));
    credential.authType = auth;
    credential.encryptionType = encryption;
    memcpy(credential.networkKey, key.data(), std::min(key.size(), sizeof credential.networkKey - 1));
    return credential;
}

// How routers really fill the credential, and what the profile takes of it.
TEST_F(WpsEngineTest, CredentialToProfile)
{
    struct Case {
        const char* name;
        uint32_t auth;
        uint32_t encryption;
        int mode;
        int cipher;
        uint32_t keyManagement;
        uint32_t ciphers;
    };
    // Auth and encryption values follow WPS: 0x01 open, 0x02 WPA-PSK, 0x04 shared, 0x10 WPA2
    // enterprise, 0x20 WPA2-PSK; 0x01 none, 0x02 WEP, 0x04 TKIP, 0x08 AES. Both PSK modes together
    // pick WPA2, both ciphers together pick AES.
    const Case cases[] = {
        {"mixed mode, both ciphers", 0x22, 0x0C, ModeWpa2Psk, KindAes, 0x40, 0x10},
        {"mixed mode, TKIP", 0x22, 0x04, ModeWpa2Psk, KindTkip, 0x40, 0x04},
        {"WPA-PSK, both ciphers", 0x02, 0x0C, ModeWpaPsk, KindAes, 0x04, 0x10},
        {"WPA-PSK TKIP", 0x02, 0x04, ModeWpaPsk, KindTkip, 0x04, 0x04},
        {"WPA2-PSK AES", 0x20, 0x08, ModeWpa2Psk, KindAes, 0x40, 0x10},
        {"WPA2 enterprise: no PSK mode", 0x10, 0x08, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VuvProfile profile;
        adapter->BuildProfileFromWpsCredential(Credential("Net", c.auth, c.encryption, "passphrase1"), profile);
        // Apart from mode and cipher the flags are exactly infrastructure and privacy, even for
        // the enterprise case with no PSK mode.
        EXPECT_EQ(profile.flags & ~(ProfileModeMask | ProfileCipherMask), ProfileInfrastructure | ProfilePrivacy);
        EXPECT_EQ(ModeOf(profile), c.mode);
        EXPECT_EQ(CipherOf(profile), c.cipher);
        EXPECT_EQ(profile.keyManagement, c.keyManagement);
        EXPECT_EQ(profile.pairwiseCiphers, c.ciphers);
        EXPECT_EQ(profile.groupCiphers, c.ciphers);
        EXPECT_EQ(profile.capability, 0x02u);
        EXPECT_EQ(std::string(profile.passphrase), "passphrase1");
        EXPECT_EQ(profile.passphraseLength, 11u);
    }

    // 64 characters, one of them not hexadecimal: a passphrase too long for a key.
    VuvProfile profile;
    // Sixty-three 'a' characters plus one more character make the 64 that a hexadecimal key needs.
    std::string almostHex(63, 'a');
    adapter->BuildProfileFromWpsCredential(Credential("Net", 0x20, 0x08, almostHex + "g"), profile);
    EXPECT_TRUE(std::all_of(profile.pmk, profile.pmk + 32, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(profile.passphraseLength, 64u);
    adapter->BuildProfileFromWpsCredential(Credential("Net", 0x20, 0x08, almostHex + "b"), profile);
    // With "b" at the end all 64 characters are hexadecimal: the first pair "aa" gives 0xaa and
    // the last pair "ab" gives 0xab.
    EXPECT_EQ(profile.pmk[0], 0xaa);
    EXPECT_EQ(profile.pmk[31], 0xab);

    // An open credential with no encryption sets no privacy flag.
    adapter->BuildProfileFromWpsCredential(Credential("Open", 0x01, 0x01, ""), profile);
    EXPECT_EQ(profile.flags, ProfileInfrastructure);
}

// The four key texts share one length: 10 or 26 hexadecimal digits are key
// bytes, 5 or 13 characters the key itself, anything else no key; the key
// index outside 0..3 is key 0.
TEST_F(WpsEngineTest, WepKeySlotsFromTheCredential)
{
    // Shared authentication with WEP, so the mode is WepShared; index 2 is within 0..3 and is
    // kept.
    WpsCredential credential = Credential("Wep", 0x04, 0x02, "");
    credential.wepKeyTextLength = 10;
    memcpy(credential.wepKeyTexts[0], "0102030405", 10);
    memcpy(credential.wepKeyTexts[1], "abcdeXYZ12", 10); // not hexadecimal, not 5 or 13 characters
    memcpy(credential.wepKeyTexts[2], "A1B2C3D4E5", 10);
    credential.wepKeyIndex = 2;
    VuvProfile profile;
    adapter->BuildProfileFromWpsCredential(credential, profile);
    EXPECT_EQ(ModeOf(profile), ModeWepShared);
    EXPECT_EQ(CipherOf(profile), KindWep);
    EXPECT_EQ(profile.keyIndex, 2);
    // Slot 0 "0102030405" gives five bytes ending 0x05, slot 1 is rejected, slot 2 starts with
    // 0xA1 and slot 3 is empty.
    const uint16_t lengths[4] = {5, 0, 5, 0};
    EXPECT_TRUE(std::equal(lengths, lengths + 4, profile.keyLength));
    EXPECT_EQ(profile.keys[0][4], 0x05);
    EXPECT_EQ(profile.keys[2][0], 0xA1);

    // Open authentication with WEP gives WepOpen; the 13 characters in slot 3 are kept as the key
    // bytes themselves.
    credential = Credential("Wep", 0x01, 0x02, "");
    credential.wepKeyTextLength = 13;
    memcpy(credential.wepKeyTexts[3], "Printer-key13", 13);
    credential.wepKeyIndex = 7;
    adapter->BuildProfileFromWpsCredential(credential, profile);
    EXPECT_EQ(ModeOf(profile), ModeWepOpen);
    EXPECT_EQ(profile.keyIndex, 0);
    EXPECT_EQ(profile.keyLength[3], 13);
    EXPECT_EQ(memcmp(profile.keys[3], "Printer-key13", 13), 0);

    // A length beyond the text field reads no further than the field.
    credential.wepKeyTextLength = 1000;
    adapter->BuildProfileFromWpsCredential(credential, profile);
    // Every slot ends up without a key, slot 3 included, even though its 13 characters were valid
    // a moment ago.
    EXPECT_TRUE(std::all_of(profile.keyLength, profile.keyLength + 4, [](uint16_t l) { return l == 0; }));
}

} // namespace
