// The driver library's WPS calls on the NetworkManager backend, as the WPS
// engine makes them, against a router's registrar (hostapd, wired) and the
// wpa_supplicant of the adapter's interface on a private bus: the method, the
// start, the polls that bring the router's network.
#include <gtest/gtest.h>

#include <cstring>
#include <future>
#include <memory>

#include "nm/CNmDriverLibrary.h"
#include "nm/NmNames.h"
#include "platform/MockClock.h"
#include "tests/nm/WpsLab.h"

using namespace std::chrono_literals;

namespace {

class NmWpsCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string why = CNetworkLab::Unsupported(); !why.empty())
            GTEST_SKIP() << why;
        wps = std::make_unique<CWpsLab>();
        wps->Start(LabRouterWpa2Psk);

        // NetworkManager's device of that interface, as its signals told it.
        CNmState::Interfaces device;
        device[nm::DeviceInterface] = {{"Interface", sdbus::Variant(std::string(CWpsLab::Adapter))},
                                       {"DeviceType", sdbus::Variant(nm::DeviceTypeWifi)},
                                       {"State", sdbus::Variant(nm::DeviceDisconnected)}};
        state.Load({{sdbus::ObjectPath("/org/freedesktop/NetworkManager/Devices/1"), device}});
        library = std::make_unique<CNmDriverLibrary>(state, nmBus, CNmPlaces{"root", wps->bus->Address()});
        ASSERT_TRUE(library->RT_Initialize(0));
    }

    // The engine's polls, once a second on a real router.
    bool Polled(WpsCredential& credential)
    {
        return wps->AfterSupplicantSignals([&] {
            int progress = 0;
            char ssid[33] = {};
            return library->RT_WSC_Connect(credential, progress, ssid);
        });
    }

    // The engine's push-button attempt, the router's button, the credential and the stop.
    void ExpectPushButtonBringsTheRoutersNetwork()
    {
        uint8_t unused[8] = {};
        ASSERT_TRUE(library->RT_GetPIN_WS2(unused));
        wps->registrar->PushButton();
        WpsCredential credential = {};
        ASSERT_TRUE(Polled(credential)) << wps->Logs();
        EXPECT_STREQ(credential.ssid, "Zarnwell router");
        EXPECT_EQ(credential.authType, WpsAuthWpa2Psk);
        EXPECT_STREQ(credential.networkKey, "correct horse battery");
        EXPECT_FALSE(library->RT_Check_Session_Overlap());
        library->RT_WS2_stop();
    }

    std::unique_ptr<CWpsLab> wps;
    CMockClock clock;
    CNmState state;
    CNmBus nmBus{clock, ""}; // never started: WPS speaks to wpa_supplicant alone
    std::unique_ptr<CNmDriverLibrary> library;
};

TEST_F(NmWpsCallsTest, PushButtonBringsTheRoutersNetwork)
{
    library->RT_Debug_Methodflag(2);
    ExpectPushButtonBringsTheRoutersNetwork();
}

TEST_F(NmWpsCallsTest, TheAdaptersPinFromTheLibraryTypedAtTheRouterBringsItToo)
{
    char pin[9] = {};
    library->RT_GEN_PIN(pin);
    ASSERT_TRUE(library->RT_VERIFY_PIN(pin));
    library->RT_Debug_Methodflag(1);
    library->RT_WPS(pin);
    wps->registrar->EnterPin(pin);
    WpsCredential credential = {};
    ASSERT_TRUE(Polled(credential)) << wps->Logs();
    EXPECT_STREQ(credential.ssid, "Zarnwell router");
    library->RT_WS2_stop();
}

TEST_F(NmWpsCallsTest, AStopFromTheWindowNeverWaitsOnWpaSupplicantAndTheNextStartStillWorks)
{
    library->RT_Debug_Methodflag(2);
    wps->supplicant->Freeze();
    auto started = std::async(std::launch::async, [&] {
        uint8_t unused[8] = {};
        return library->RT_GetPIN_WS2(unused);
    });
    ASSERT_EQ(started.wait_for(300ms), std::future_status::timeout);

    // Had the stop waited for the start, the start would have run out of time and said so.
    ::testing::internal::CaptureStderr();
    library->RT_WS2_stop();
    ASSERT_EQ(started.wait_for(30s), std::future_status::ready);
    EXPECT_FALSE(started.get());
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");

    // Awake again, wpa_supplicant gets the cancel before the next start, which then works.
    wps->supplicant->Thaw();
    ExpectPushButtonBringsTheRoutersNetwork();
}

} // namespace
