#include <sdbus-c++/sdbus-c++.h>

#include "adapter/driver_library/WifiBand.h"
#include "platform/CodePage.h"
#include "tests/program/SoftApFlowFixture.h"

using namespace std::chrono_literals;

// The SoftAP tab on the computer's own Wi-Fi: the access point is
// NetworkManager's hotspot, shared from the PC's Ethernet, the whole program
// in virtual time over the NetworkManager for tests, whose phones join with
// the key they are given.
namespace {

// The USB stick, with or without an access-point mode, and the PC's Ethernet
// holding its route out, or no way out at all.
std::string World(bool accessPointMode = true, bool routeOut = true, const char* bands = R"(["2.4", "5"])")
{
    std::string world = R"({"wifi_devices": [{"interface": "wlx00c0ca112233", "driver": "kav8812u",
        "mac": "00:c0:ca:11:22:33", "usb": true, "ap": )" + std::string(accessPointMode ? "true" : "false") +
                        R"(, "bands": )" + bands + "}]";
    if (routeOut)
        world += R"(, "ethernet_devices": [{"interface": "enp3s0", "mac": "52:54:00:12:34:56", "carrier": true,
            "address": "10.0.2.15/24", "gateway": "10.0.2.2"}])";
    return world + R"(, "access_points": [{"ssid": "Lindqvist Home", "bssid": "02:00:00:00:00:01",
        "security": "wpa2-psk", "passphrase": "correct horse battery"}]})";
}

class NmSoftApFlowTest : public SoftApFlowFixture {
protected:
    explicit NmSoftApFlowTest(const std::string& world = World()) : SoftApFlowFixture(1033, world) {}

    // A phone joins the access point by its name and the key it was told;
    // its leased address, or "refused" / "not found".
    std::string Join(const std::string& mac, const std::string& name, const std::string& passphrase)
    {
        try {
            return networkManager->JoinHotspot(mac, name, Adapter().SoftApProfile().ssid, passphrase);
        } catch (const sdbus::Error& error) {
            return error.getName().find("Refused") != std::string::npos ? "refused" : "not found";
        }
    }
    // Whether NetworkManager runs the access point's connection.
    bool HotspotActive()
    {
        for (const auto& active : networkManager->Get<std::vector<sdbus::ObjectPath>>(
                 "/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager", "ActiveConnections"))
            if (networkManager->Get<std::string>(active, "org.freedesktop.NetworkManager.Connection.Active", "Id") ==
                "Zarnwell access point")
                return true;
        return false;
    }
    // A shift's end as a person checks it: success said, NetworkManager runs
    // the hotspot, and a phone with the key leases an address.
    void ExpectSharedWithAPhone()
    {
        EXPECT_TRUE(ShowsSuccess()) << Utf16ToUtf8(Panel().resultText.Text());
        EXPECT_TRUE(HotspotActive());
        EXPECT_EQ(Join("AA:BB:CC:00:00:01", "pixel", Passphrase()).rfind("192.168.159.", 0), 0u);
    }
    using Settings = std::map<std::string, std::map<std::string, sdbus::Variant>>;
    // Whether NetworkManager still keeps it among its connections.
    bool HotspotKept() { return !HotspotSettings().empty(); }
    // Its settings as NetworkManager keeps them, or none.
    Settings HotspotSettings()
    {
        std::vector<sdbus::ObjectPath> paths;
        networkManager->Proxy("/org/freedesktop/NetworkManager/Settings")
            ->callMethod("ListConnections")
            .onInterface("org.freedesktop.NetworkManager.Settings")
            .storeResultsTo(paths);
        for (const auto& path : paths) {
            Settings settings;
            networkManager->Proxy(path)
                ->callMethod("GetSettings")
                .onInterface("org.freedesktop.NetworkManager.Settings.Connection")
                .storeResultsTo(settings);
            if (settings["connection"]["id"].get<std::string>() == "Zarnwell access point")
                return settings;
        }
        return {};
    }
};

TEST_F(NmSoftApFlowTest, ShiftToSoftApBringsUpNetworkManagersHotspotSharedAndCountsThePhonesWithTheKey)
{
    At(16000ms, [&] {
        ShiftToSoftAp();
        When(1ms, [&] { return !ShiftRunning(); }, [&] {
            ExpectSharedWithAPhone();
            EXPECT_EQ(Join("AA:BB:CC:00:00:02", "stranger", "not-the-password"), "refused");
            When(1ms, [&] { return Panel().countText.Text() == u"Current Connection: 1"; }, [&] { End(); });
        });
    });
    Run();
}

// Every activation of the hotspot drops the phones on it: a shift activates
// it once, with the settings it ends with (the stored channel among them, not
// the default one), and a new password once more.
TEST_F(NmSoftApFlowTest, AShiftActivatesTheHotspotOnceAndANewPasswordOnceMore)
{
    VuvProfile stored{};
    Adapter().LoadSoftApProfile(stored);
    stored.channel = 11;
    Adapter().SaveProfile("APProfile", stored);
    auto activations = [&] {
        int count = 0;
        for (const auto& call : networkManager->CallLog())
            count += call.member == "AddAndActivateConnection2" || call.member == "DeactivateConnection";
        return count;
    };
    At(16000ms, [&] {
        networkManager->ClearCallLog();
        ShiftToSoftAp();
        When(1ms, [&] { return !ShiftRunning(); }, [&] {
            ASSERT_TRUE(ShowsSuccess());
            EXPECT_EQ(activations(), 1);
            EXPECT_EQ(HotspotSettings()["802-11-wireless"]["channel"].get<uint32_t>(), 11u);
            ASSERT_EQ(Join("AA:BB:CC:00:00:01", "pixel", Passphrase()).rfind("192.168.159.", 0), 0u);
            networkManager->ClearCallLog();
            driver->Click(Editor().changeButton);
            Retype(Editor().passwordEdit, u"new-secret-42");
            driver->Click(Editor().changeButton);
            When(1s, [&] { return Join("AA:BB:CC:00:00:02", "new", "new-secret-42").rfind("192.168.159.", 0) == 0; },
                 [&] {
                     // The one before goes as the new one takes the device.
                     EXPECT_EQ(activations(), 2);
                     End();
                 });
        });
    });
    Run();
}

// An adapter with an access-point mode and a 5 GHz radio offers the band; on
// 5 GHz NetworkManager is asked for its band "a" on channel 36, and phones
// join and lease as on 2.4 GHz.
TEST_F(NmSoftApFlowTest, OnFiveGhzTheHotspotIsAskedForWithNetworkManagersBand)
{
    At(16000ms, [&] {
        ShiftToSoftAp();
        When(1ms, [&] { return !ShiftRunning(); }, [&] {
            ASSERT_TRUE(ShowsSuccess());
            EXPECT_EQ(HotspotSettings()["802-11-wireless"]["band"].get<std::string>(), "bg");
            EXPECT_TRUE(Editor().bandLabel.IsVisible());
            EXPECT_EQ(Editor().bandValue.Text(), u"2.4 GHz");
            driver->Click(Editor().changeButton);
            ASSERT_TRUE(Editor().bandList.IsVisible());
            driver->Choose(Editor().bandList, 1);
            driver->Click(Editor().changeButton);
            EXPECT_EQ(Editor().bandValue.Text(), u"5 GHz");
            When(1s, [&] { return HotspotActive() && !HotspotSettings().empty() &&
                                  HotspotSettings()["802-11-wireless"]["band"].get<std::string>() == "a"; },
                 [&] {
                     EXPECT_EQ(HotspotSettings()["802-11-wireless"]["channel"].get<uint32_t>(), 36u);
                     EXPECT_EQ(Join("AA:BB:CC:00:00:01", "pixel", Passphrase()).rfind("192.168.159.", 0), 0u);
                     VuvProfile stored{};
                     ASSERT_TRUE(Adapter().LoadProfile("APProfile", stored));
                     EXPECT_EQ(stored.band, Band5);
                     // Shown again, the page reads the band stored.
                     Editor().LoadSettings();
                     EXPECT_EQ(Editor().bandValue.Text(), u"5 GHz");
                     End();
                 });
        });
    });
    Run();
}

// A 2.4 GHz radio offers no choice: the page is the written one.
class NmSoftApOneBandTest : public NmSoftApFlowTest {
protected:
    NmSoftApOneBandTest() : NmSoftApFlowTest(World(true, true, R"(["2.4"])")) {}
};

TEST_F(NmSoftApOneBandTest, NoBandIsOffered)
{
    At(16000ms, [&] {
        ShiftToSoftAp();
        When(1ms, [&] { return !ShiftRunning(); }, [&] {
            ASSERT_TRUE(ShowsSuccess());
            EXPECT_FALSE(Editor().bandLabel.IsVisible());
            driver->Click(Editor().changeButton);
            EXPECT_FALSE(Editor().bandList.IsVisible());
            End();
        });
    });
    Run();
}

TEST_F(NmSoftApFlowTest, ShiftingBackToStationLeavesNothingOfTheHotspot)
{
    At(16000ms, [&] {
        ShiftToSoftAp();
        When(1ms, [&] { return !ShiftRunning(); }, [&] {
            ASSERT_TRUE(ShowsSuccess());
            driver->Click(window->stationTabButton);
            ASSERT_TRUE(StationTabPanel().shiftPanel.IsVisible());
            driver->Click(StationTabPanel().shiftPanel.shiftButton);
            When(1ms, [&] { return !ShiftRunning(); }, [&] {
                EXPECT_FALSE(HotspotActive());
                EXPECT_FALSE(HotspotKept()) << "the hotspot's connection is gone";
                EXPECT_EQ(app.currentMode, ModeStation);
                End();
            });
        });
    });
    Run();
}

// The user's own network, up before the shift, comes back by NetworkManager's
// autoconnect once the adapter is a station again: the hotspot replaced it,
// nothing blocked it.
TEST_F(NmSoftApFlowTest, BackInStationModeTheUsersOwnNetworkComesBackByItself)
{
    std::string ssid = "Lindqvist Home";
    std::map<std::string, std::map<std::string, sdbus::Variant>> own = {
        {"connection", {{"id", sdbus::Variant(std::string("Home"))},
                        {"type", sdbus::Variant(std::string("802-11-wireless"))}}},
        {"802-11-wireless", {{"ssid", sdbus::Variant(std::vector<uint8_t>(ssid.begin(), ssid.end()))},
                             {"security", sdbus::Variant(std::string("802-11-wireless-security"))}}},
        {"802-11-wireless-security", {{"key-mgmt", sdbus::Variant(std::string("wpa-psk"))},
                                      {"psk", sdbus::Variant(std::string("correct horse battery"))}}}};
    sdbus::ObjectPath path;
    networkManager->Proxy("/org/freedesktop/NetworkManager/Settings")
        ->callMethod("AddConnection")
        .onInterface("org.freedesktop.NetworkManager.Settings")
        .withArguments(own)
        .storeResultsTo(path);
    auto linkedTo = [&] {
        char linked[33] = {};
        uint8_t bssid[6] = {};
        return IsLinked(Adapter().QueryLink(linked, bssid)) ? std::string(linked) : std::string();
    };
    At(16000ms, [&] {
        ASSERT_EQ(linkedTo(), ssid);
        ShiftToSoftAp();
        When(1ms, [&] { return !ShiftRunning(); }, [&] {
            ASSERT_TRUE(ShowsSuccess());
            driver->Click(window->stationTabButton);
            driver->Click(StationTabPanel().shiftPanel.shiftButton);
            When(1ms, [&] { return !ShiftRunning(); }, [&] {
                driver->After(20000ms, [&] {
                    EXPECT_EQ(linkedTo(), ssid);
                    End();
                });
            });
        });
    });
    Run();
}

TEST_F(NmSoftApFlowTest, StartedAgainInSoftApModeTheHotspotComesBackAndQuittingTakesItAway)
{
    StoreSoftApMode();
    At(30000ms, [&] {
        EXPECT_EQ(app.currentMode, ModeSoftAp);
        EXPECT_TRUE(ShowsSuccess());
        EXPECT_TRUE(HotspotActive());
        End();
    });
    Run();
    program.reset();
    nmMachine.reset(); // Zarnwell has quit
    EXPECT_FALSE(HotspotActive());
}

// Wi-Fi switched off by the user stays off when Zarnwell starts in SoftAP
// mode: no access point broadcasts, the panel says the shift failed, and its
// Retry (the user asking) switches the radio on.
TEST_F(NmSoftApFlowTest, StartedInSoftApModeWithWiFiOffItStaysOffUntilRetry)
{
    StoreSoftApMode();
    networkManager->Proxy("/org/freedesktop/NetworkManager")
        ->callMethod("Set")
        .onInterface("org.freedesktop.DBus.Properties")
        .withArguments(std::string("org.freedesktop.NetworkManager"), std::string("WirelessEnabled"),
                       sdbus::Variant(false));
    auto radio = [&] {
        return networkManager->Get<bool>("/org/freedesktop/NetworkManager", "org.freedesktop.NetworkManager",
                                         "WirelessEnabled");
    };
    At(2000ms, [&] {
        When(1ms, [&] { return Panel().retryPanel.IsVisible(); }, [&] {
            EXPECT_FALSE(radio());
            EXPECT_FALSE(HotspotActive());
            EXPECT_FALSE(ShowsSuccess());
            driver->Click(Panel().retryPanel.retryButton); // the wait runs inside
            When(1ms, [&] { return ShowsSuccess(); }, [&] {
                EXPECT_TRUE(radio());
                EXPECT_TRUE(HotspotActive());
                End();
            });
        });
    });
    Run();
}

TEST_F(NmSoftApFlowTest, ANewPasswordWhilePhonesAreJoinedDropsTheOldKeyAndTheNewOneJoins)
{
    OnceUp([&] {
        const std::string old = Passphrase();
        ASSERT_EQ(Join("AA:BB:CC:00:00:01", "old", old).rfind("192.168.159.", 0), 0u);
        driver->Click(Editor().changeButton);
        Retype(Editor().passwordEdit, u"new-secret-42");
        driver->Click(Editor().changeButton);
        When(1s, [&] { return Join("AA:BB:CC:00:00:02", "new", "new-secret-42").rfind("192.168.159.", 0) == 0; },
             [&, old] {
                 EXPECT_EQ(Join("AA:BB:CC:00:00:03", "another-old", old), "refused");
                 End();
             });
    });
    Run();
}

// What keeps the hotspot from sharing ends the shift in "Sharing failure",
// never in a hang: no route out (the hotspot would run, but no phone would
// reach anything), or a device without an access-point mode.
struct Unshared {
    const char* what;
    bool accessPointMode;
    bool routeOut;
};

class NmSoftApFailureTest : public NmSoftApFlowTest, public ::testing::WithParamInterface<Unshared> {
protected:
    NmSoftApFailureTest() : NmSoftApFlowTest(World(GetParam().accessPointMode, GetParam().routeOut)) {}
};

TEST_P(NmSoftApFailureTest, TheShiftEndsInSharingFailure)
{
    At(16000ms, [&] {
        ShiftToSoftAp();
        When(1ms, [&] { return !ShiftRunning(); }, [&] {
            EXPECT_EQ(Panel().resultText.Text(), u"Sharing failure");
            EXPECT_TRUE(Panel().retryPanel.IsVisible());
            End();
        });
    });
    Run();
}

INSTANTIATE_TEST_SUITE_P(Without, NmSoftApFailureTest,
                         ::testing::Values(Unshared{"RouteOut", true, false}, Unshared{"AccessPointMode", false, true}),
                         [](const auto& info) { return std::string(info.param.what); });

// An access point can take NetworkManager seconds on a USB stick; up to just
// before wpa_supplicant's limit (24 s here) the shift's link waits and address
// checks still see it come up, and never say failure while it does.
class NmSlowSoftApTest : public NmSoftApFlowTest {
protected:
    NmSlowSoftApTest() : NmSoftApFlowTest(R"({"association_ms": 24000, )" + World().substr(1)) {}
};

TEST_F(NmSlowSoftApTest, ASlowAccessPointIsWaitedForAndTheShiftSucceeds)
{
    At(16000ms, [&] {
        ShiftToSoftAp();
        When(1ms, [&] { return !ShiftRunning(); }, [&] {
            ExpectSharedWithAPhone();
            End();
        });
    });
    Run();
}

// NetworkManager before 1.16 has no AddAndActivateConnection2, which the
// hotspot needs: Zarnwell says so once as it starts, and the shift to SoftAP
// fails as on a device without an access-point mode, with no error of the bus.
class NmOldSoftApTest : public NmSoftApFlowTest {
protected:
    NmOldSoftApTest() : NmSoftApFlowTest(R"({"version": "1.14.6", )" + World().substr(1)) {}
};

TEST_F(NmOldSoftApTest, AnOlderNetworkManagerIsToldOnceAndTheShiftFails)
{
    program.reset();
    nmMachine.reset();
    testing::internal::CaptureStderr();
    nmMachine = std::make_unique<CNmMachine>(clock, system, registry, networkManager->BusAddress(),
                                             networkManager->StateFolder());
    std::string problem;
    ASSERT_TRUE(nmMachine->Start(problem)) << problem;
    program = std::make_unique<CZarnwellProgram>(*nmMachine);
    At(16000ms, [&] {
        ShiftToSoftAp();
        When(1ms, [&] { return !ShiftRunning(); }, [&] {
            EXPECT_FALSE(ShowsSuccess());
            EXPECT_FALSE(HotspotActive());
            End();
        });
    });
    Run();
    std::string said = testing::internal::GetCapturedStderr();
    const std::string line = "zarnwell: NetworkManager 1.14.6 is older than 1.16: SoftAP mode needs 1.16 or newer\n";
    size_t first = said.find(line);
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find(line, first + 1), std::string::npos) << "said once";
    EXPECT_EQ(said.find("did not start the access point"), std::string::npos) << said;
}

} // namespace
