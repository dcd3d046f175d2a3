// The driver library's WPS calls on the NetworkManager backend, as the WPS
// engine makes them, against a router's registrar (hostapd, wired) and the
// wpa_supplicant of the adapter's interface on a private bus: the method, the
// start, the polls that bring the router's network.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>

#include "nm/CNmDriverLibrary.h"
#include "nm/NmNames.h"
#include "platform/MockClock.h"
#include "tests/support/lab/CLabBus.h"
#include "tests/support/lab/CLabRouter.h"
#include "tests/support/lab/CLabSupplicant.h"
#include "tests/support/lab/CNetworkLab.h"

using namespace std::chrono_literals;

namespace {

const char* const Adapter = "wlan0";
const std::array<uint8_t, 6> AdapterMac = {0x02, 0x5a, 0x00, 0x00, 0x00, 0xaa};

class NmWpsCallsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string why = CNetworkLab::Unsupported(); !why.empty())
            GTEST_SKIP() << why;
        lab = std::make_unique<CNetworkLab>();
        const CLabNamespace& router = lab->AddNamespace("router");
        const CLabNamespace& adapter = lab->AddNamespace("adapter");
        lab->Link(router, "eth0", adapter, Adapter);
        lab->Ip(adapter, {"link", "set", Adapter, "address", "02:5a:00:00:00:aa"});
        registrar = std::make_unique<CLabRouter>(*lab, router, "eth0", AdapterMac, "Zarnwell router", LabRouterWpa2Psk,
                                                 "correct horse battery");
        bus = std::make_unique<CLabBus>(*lab, "adapter");
        supplicant = std::make_unique<CLabSupplicant>(*lab, adapter, *bus, Adapter);

        // NetworkManager's device of that interface, as its signals told it.
        CNmState::Interfaces device;
        device[nm::DeviceInterface] = {{"Interface", sdbus::Variant(std::string(Adapter))},
                                       {"DeviceType", sdbus::Variant(nm::DeviceTypeWifi)},
                                       {"State", sdbus::Variant(nm::DeviceDisconnected)}};
        state.Load({{sdbus::ObjectPath("/org/freedesktop/NetworkManager/Devices/1"), device}});
        library = std::make_unique<CNmDriverLibrary>(state, nmBus, CNmPlaces{"root", bus->Address()});
        ASSERT_TRUE(library->RT_Initialize(0));
    }

    // The engine's polls, once a second on a real router.
    bool Polled(WpsCredential& credential)
    {
        // Looked at after each of wpa_supplicant's signals, once the library's client has handled it too.
        return bus->WaitForSignals(
            "type='signal',sender='fi.w1.wpa_supplicant1'",
            [&](sdbus::IConnection&) {
                bus->Barrier();
                int progress = 0;
                char ssid[33] = {};
                return library->RT_WSC_Connect(credential, progress, ssid);
            },
            15s);
    }

    std::unique_ptr<CNetworkLab> lab;
    std::unique_ptr<CLabRouter> registrar;
    std::unique_ptr<CLabBus> bus;
    std::unique_ptr<CLabSupplicant> supplicant;
    CMockClock clock;
    CNmState state;
    CNmBus nmBus{clock, ""}; // never started: WPS speaks to wpa_supplicant alone
    std::unique_ptr<CNmDriverLibrary> library;
};

TEST_F(NmWpsCallsTest, PushButtonBringsTheRoutersNetwork)
{
    library->RT_Debug_Methodflag(2);
    uint8_t unused[8] = {};
    ASSERT_TRUE(library->RT_GetPIN_WS2(unused));
    registrar->PushButton();
    WpsCredential credential = {};
    ASSERT_TRUE(Polled(credential)) << supplicant->Log();
    EXPECT_STREQ(credential.ssid, "Zarnwell router");
    EXPECT_EQ(credential.authType, WpsAuthWpa2Psk);
    EXPECT_STREQ(credential.networkKey, "correct horse battery");
    EXPECT_FALSE(library->RT_Check_Session_Overlap());
    library->RT_WS2_stop();
}

TEST_F(NmWpsCallsTest, TheAdaptersPinFromTheLibraryTypedAtTheRouterBringsItToo)
{
    char pin[9] = {};
    library->RT_GEN_PIN(pin);
    ASSERT_TRUE(library->RT_VERIFY_PIN(pin));
    library->RT_Debug_Methodflag(1);
    library->RT_WPS(pin);
    registrar->EnterPin(pin);
    WpsCredential credential = {};
    ASSERT_TRUE(Polled(credential)) << supplicant->Log();
    EXPECT_STREQ(credential.ssid, "Zarnwell router");
    library->RT_WS2_stop();
}

} // namespace
