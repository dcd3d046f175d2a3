// What the test NetworkManager's scans show: every network in range with the
// flags its real security gives, hidden ones nameless until probed by name.

#include "tests/fakenm/NmFixture.h"

using namespace std::chrono_literals;

namespace {

// Fixture helpers that query the fixture's single wireless device over D-Bus through the test
// NetworkManager's proxies.
class NmScanTest : public NmFixture {
protected:
    // Calls the named method on the device's wireless interface and turns the returned object
    // paths into strings, in the order they come back. The default, GetAllAccessPoints, includes
    // nameless entries, while GetAccessPoints leaves them out (see the hidden-network test).
    std::vector<std::string> AccessPoints(const char* method = "GetAllAccessPoints")
    {
        std::vector<sdbus::ObjectPath> aps;
        nm.Proxy(Device())->callMethod(method).onInterface(WirelessInterface).storeResultsTo(aps);
        return {aps.begin(), aps.end()};
    }

    // With no SSIDs the options dictionary goes out empty. Otherwise each SSID goes as a byte
    // array under "ssids", and that probe by name is what makes a hidden network show its name.
    void RequestScan(const std::vector<std::string>& ssids = {})
    {
        std::map<std::string, sdbus::Variant> options;
        if (!ssids.empty()) {
            std::vector<std::vector<uint8_t>> probes;
            for (const std::string& ssid : ssids)
                probes.push_back(Bytes(ssid));
            options["ssids"] = sdbus::Variant(probes);
        }
        nm.Proxy(Device())->callMethod("RequestScan").onInterface(WirelessInterface).withArguments(options);
    }

    std::string BssidOf(const std::string& ap)
    {
        return nm.Get<std::string>(ap, ApInterface, "HwAddress");
    }
};

// The comparison runs index by index, so the fake must list access points in this order. For
// example, "Mixed" gives 0x14c, which is PSK 0x100 plus TKIP pairwise 0x4, CCMP pairwise 0x8 and
// TKIP group 0x40. "Wpa" gives 0x144 (PSK, TKIP pairwise, TKIP group). The last, nameless entry
// uses the same 0x188 as "Wpa2".
TEST_F(NmScanTest, EveryNetworkInRangeShowsTheFlagsItsSecurityGives)
{
    struct Shown {
        std::string ssid;
        uint32_t flags, wpa, rsn;
    };
    // Privacy alone for WEP; each IE its key management, pairwise ciphers and group cipher
    // (PSK 0x100, 802.1X 0x200, SAE 0x400, OWE 0x800; TKIP 0x4/0x40, CCMP 0x8/0x80).
    const std::vector<Shown> expected = {
        {"Open", 0, 0, 0},        {"WepOpen", 1, 0, 0},          {"WepShared", 1, 0, 0},
        {"Wpa", 1, 0x144, 0},     {"Wpa2", 1, 0, 0x188},         {"Mixed", 1, 0x14c, 0x14c},
        {"Enterprise", 1, 0, 0x288}, {"Wpa3", 1, 0, 0x488},     {"Owe", 1, 0, 0x888}, {"", 1, 0, 0x188}};
    std::vector<Shown> shown;
    for (const std::string& ap : AccessPoints()) {
        auto ssid = nm.Get<std::vector<uint8_t>>(ap, ApInterface, "Ssid");
        shown.push_back({std::string(ssid.begin(), ssid.end()), nm.Get<uint32_t>(ap, ApInterface, "Flags"),
                         nm.Get<uint32_t>(ap, ApInterface, "WpaFlags"), nm.Get<uint32_t>(ap, ApInterface, "RsnFlags")});
    }
    ASSERT_EQ(shown.size(), expected.size());  // "Far" is out of range
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(shown[i].ssid, expected[i].ssid);
        // Streaming the SSID labels a failing row, since several rows share the same expected flag
        // values.
        EXPECT_EQ(shown[i].flags, expected[i].flags) << expected[i].ssid;
        EXPECT_EQ(shown[i].wpa, expected[i].wpa) << expected[i].ssid;
        EXPECT_EQ(shown[i].rsn, expected[i].rsn) << expected[i].ssid;
    }
    // LastScan is -1 only before any scan, so the fixture's setup has already run at least one.
    EXPECT_NE(nm.Get<int64_t>(Device(), WirelessInterface, "LastScan"), -1);
}

TEST_F(NmScanTest, AHiddenNetworkIsNamedOnlyWhenProbedByName)
{
    // Before a probe, the network shows only without a name.
    EXPECT_EQ(ApPath(Device(), "Hidden"), "");
    nm.AdvanceTime(1500ms);  // scans are at least this far apart
    RequestScan({"Hidden"});

    std::string named = ApPath(Device(), "Hidden");
    ASSERT_NE(named, "");
    // Both the named and the nameless entries carry the same BSSID, so they are two objects for
    // one radio.
    EXPECT_EQ(BssidOf(named), "02:00:00:00:00:0A");
    // The nameless one stays beside it; GetAccessPoints leaves nameless ones out.
    std::string nameless = ApPath(Device(), "");
    ASSERT_NE(nameless, "");
    EXPECT_EQ(BssidOf(nameless), "02:00:00:00:00:0A");
    auto visible = AccessPoints("GetAccessPoints");
    EXPECT_EQ(std::count(visible.begin(), visible.end(), nameless), 0);
    EXPECT_EQ(std::count(visible.begin(), visible.end(), named), 1);
}

// LastScan is in milliseconds. A request made right after the setup's scan waits until 1500 ms
// have passed, so the value moves from first to first + 1500 only on the last millisecond. In the
// second half the request is made at first + 3000 and takes 3000 ms, so LastScan records the
// finish time, first + 6000, not the time of the request.
TEST_F(NmScanTest, ScansAreAtLeastASecondAndAHalfApartAndAnswerBeforeTheReply)
{
    const std::string device = Device();
    const int64_t first = nm.Get<int64_t>(device, WirelessInterface, "LastScan");
    RequestScan();
    EXPECT_EQ(nm.Get<int64_t>(device, WirelessInterface, "LastScan"), first);
    nm.AdvanceTime(1499ms);
    EXPECT_EQ(nm.Get<int64_t>(device, WirelessInterface, "LastScan"), first);
    nm.AdvanceTime(1ms);
    EXPECT_EQ(nm.Get<int64_t>(device, WirelessInterface, "LastScan"), first + 1500);

    // A scan that takes time reports when it is done.
    nm.SetTiming({{"scan_ms", sdbus::Variant(int32_t(3000))}});
    nm.AdvanceTime(1500ms);
    RequestScan();
    nm.AdvanceTime(2999ms);
    EXPECT_EQ(nm.Get<int64_t>(device, WirelessInterface, "LastScan"), first + 1500);
    nm.AdvanceTime(1ms);
    EXPECT_EQ(nm.Get<int64_t>(device, WirelessInterface, "LastScan"), first + 6000);
}

// BSSID ...:01 is the "Open" network. The first scan without it still lists it, and only the
// second drops it. Bringing it back with a strength of 33 takes a single scan, and the new
// strength shows on the new object.
TEST_F(NmScanTest, ANetworkOutOfRangeGoesAfterTwoScansWithoutIt)
{
    nm.SetAccessPoint("02:00:00:00:00:01", {{"in_range", sdbus::Variant(false)}});
    nm.AdvanceTime(1500ms);
    RequestScan();
    EXPECT_NE(ApPath(Device(), "Open"), "");
    nm.AdvanceTime(1500ms);
    RequestScan();
    EXPECT_EQ(ApPath(Device(), "Open"), "");

    nm.SetAccessPoint("02:00:00:00:00:01", {{"in_range", sdbus::Variant(true)}, {"strength", sdbus::Variant(uint32_t(33))}});
    nm.AdvanceTime(1500ms);
    RequestScan();
    std::string back = ApPath(Device(), "Open");
    ASSERT_NE(back, "");
    EXPECT_EQ(nm.Get<uint8_t>(back, ApInterface, "Strength"), 33);
}

TEST_F(NmScanTest, ADisconnectedDeviceScansWithARandomAddress)
{
    const std::string device = Device();
    EXPECT_EQ(nm.Get<std::string>(device, WirelessInterface, "PermHwAddress"), "00:C0:CA:11:22:33");
    const std::string scanning = nm.Get<std::string>(device, DeviceInterface, "HwAddress");
    EXPECT_NE(scanning, "00:C0:CA:11:22:33");
    // The low two bits of the first octet must be 10. For example, "02" gives 2 & 3 = 2, where bit
    // 1 set means locally administered and bit 0 clear means unicast.
    EXPECT_EQ(std::stoi(scanning.substr(0, 2), nullptr, 16) & 0x03, 0x02);  // locally administered, unicast

    AddAndActivate(WifiProfile("Open"), ApPath(device, "Open"));
    // Once connected, the device goes back to its permanent address.
    EXPECT_EQ(nm.Get<std::string>(device, DeviceInterface, "HwAddress"), "00:C0:CA:11:22:33");
}

// Only calls made through the client proxies are logged. Clearing the log first makes the counts
// below exact.
TEST_F(NmScanTest, TheCallLogHoldsWhatClientsAskedSinceItWasCleared)
{
    nm.ClearCallLog();
    nm.Get<uint32_t>(Device(), DeviceInterface, "State");  // GetDevices, then Properties.Get

    auto calls = nm.CallLog();
    ASSERT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[0].interface + "." + calls[0].member, "org.freedesktop.NetworkManager.GetDevices");
    EXPECT_EQ(calls[1].interface + "." + calls[1].member, "org.freedesktop.DBus.Properties.Get");
    EXPECT_EQ(calls[1].path, Device());
    nm.AdvanceTime(std::chrono::minutes(1));  // the world's control is not a client's call
    // The third entry is the GetDevices made by Device() for the path comparison above.
    // AdvanceTime adds nothing.
    EXPECT_EQ(nm.CallLog().size(), 3u);      // the Device() just above
}

} // namespace
