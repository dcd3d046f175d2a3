/*
 * Tests CSimMachine, which joins a simulated world with platform services built on the test's
 * clock, system and registry. The first test checks that the services refer to those same objects
 * and show the simulated adapter and its connection name. It also checks that device events reach
 * a listener until it is cleared, and that the registry key goes away with the machine. The second
 * test loads the world file from the build's binary directory and opens and removes a control
 * socket.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "platform/CRegistry.h"
#include "platform/MockClock.h"
#include "sim/CSimMachine.h"
#include "adapter/driver_library/DeviceBroadcast.h"
#include "tests/support/CQuietSystem.h"
#include "tests/support/TempDir.h"

namespace {

// Registry path where the machine keeps the simulated adapter's connection name while it exists.
const std::string connectionKey =
    "SYSTEM\\CurrentControlSet\\Control\\Network\\{4D36E972-E325-11CE-BFC1-08002BE10318}\\"
    "Kavlo 802.11n USB Wireless LAN Card\\Connection";

class CSimMachineTest : public ::testing::Test {
protected:
    // The clock is joined when the fixture is built and left in the destructor body, which runs
    // before the members are destroyed.
    CSimMachineTest() { clock.Participate(); }
    ~CSimMachineTest() override { clock.Leave(); }

    CMockClock clock;
    CTempDir state;
    // The registry is declared after state, so the temporary directory exists before the registry
    // is built on its path.
    CRegistry registry{state.Path()};
    CQuietSystem system;
};

TEST_F(CSimMachineTest, ItsServicesShowTheWorldAndItsKeyGoesWithIt)
{
    std::string name;
    {
        CSimMachine machine(clock, system, registry);
        const CPlatformServices& services = machine.services;
        EXPECT_EQ(&services.clock, &clock);
        EXPECT_EQ(&services.system, &system);
        EXPECT_EQ(&services.registry, &registry);

        std::vector<CSystemAdapterInfo> adapters;
        ASSERT_TRUE(services.systemAdapters.GetAdaptersInfo(adapters));
        EXPECT_EQ(adapters.at(0).adapterName, "Kavlo 802.11n USB Wireless LAN Card");
        ASSERT_TRUE(services.registry.QueryString(HiveLocalMachine, connectionKey, "Name", name));
        EXPECT_EQ(name, "Wireless Network Connection 2");
        // ipconfig runs on the machine, not on the computer the test runs on.
        EXPECT_TRUE(services.launcher.StartHidden("ipconfig /renew \"Wireless Network Connection 2\""));

        std::vector<uint32_t> events;
        machine.SetDeviceChangeListener([&](uint32_t type, const void* data) {
            events.push_back(type);
            EXPECT_NE(data, nullptr);
        });
        machine.world.Unplug();
        machine.world.Plug();
        // Once the listener is cleared, the second unplug is not recorded.
        machine.SetDeviceChangeListener(nullptr);
        machine.world.Unplug();
        EXPECT_EQ(events, (std::vector<uint32_t>{DeviceRemoveComplete, DeviceArrival}));
    }
    // With the machine out of scope, the connection name is no longer in the registry.
    EXPECT_FALSE(registry.QueryString(HiveLocalMachine, connectionKey, "Name", name));
}

TEST_F(CSimMachineTest, ItLoadsAWorldFileAndServesTheControlSocketUntilStopped)
{
    CSimMachine machine(clock, system, registry);
    std::vector<std::string> problems;
    EXPECT_TRUE(machine.LoadWorld(std::string(getenv("ZARNWELL_BIN_DIR")) + "/Sim/World.ini", problems));
    EXPECT_TRUE(problems.empty());
    EXPECT_FALSE(machine.world.Networks().empty());
    // A missing world file makes LoadWorld return false.
    EXPECT_FALSE(machine.LoadWorld(state.File("missing.ini"), problems));

    const std::string socket = state.File("sim.sock");
    EXPECT_TRUE(machine.StartControl(socket));
    EXPECT_TRUE(std::filesystem::exists(socket));
    machine.StopControl();
    // StopControl removes the socket file it created.
    EXPECT_FALSE(std::filesystem::exists(socket));
}

} // namespace
