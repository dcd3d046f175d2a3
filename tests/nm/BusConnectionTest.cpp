#include "nm/BusConnection.h"

#include <gtest/gtest.h>
#include <sdbus-c++/sdbus-c++.h>

#include "tests/support/PrivateBus.h"

using namespace std::chrono_literals;

namespace {

const char* const TestInterface = "com.kavlo.Zarnwell.Test";

std::string BusId(sdbus::IConnection& connection)
{
    std::string id;
    sdbus::createProxy(connection, "org.freedesktop.DBus", "/org/freedesktop/DBus")
        ->callMethod("GetId")
        .onInterface("org.freedesktop.DBus")
        .storeResultsTo(id);
    return id;
}

} // namespace

// A condition that calls on the connection it waits on makes sd-bus read
// whatever came before the answer; the wait handles that at once instead of
// sleeping on a socket that has nothing more to say.
TEST(WaitOnBus, WhatTheConditionsOwnCallReadIsHandledAtOnce)
{
    CPrivateBus bus;
    auto waiter = ConnectToBus(bus.Address());
    auto sender = ConnectToBus(bus.Address());
    bool told = false;
    auto match = waiter->addMatch(std::string("type='signal',interface='") + TestInterface + "'",
                                  [&](sdbus::Message&) { told = true; });
    BusId(*waiter); // the match is in place at the bus
    auto object = sdbus::createObject(*sender, "/com/kavlo/Zarnwell/Test");
    object->registerSignal("Told").onInterface(TestInterface);
    object->finishRegistration();

    int looks = 0;
    auto began = std::chrono::steady_clock::now();
    bool held = WaitOnBus(*waiter, 30s, [&] {
        if (++looks == 1) {
            object->emitSignal("Told").onInterface(TestInterface);
            BusId(*sender); // the bus has passed the signal on
            BusId(*waiter); // and the waiter's answer comes after it
        }
        return told;
    });
    EXPECT_TRUE(held);
    EXPECT_EQ(looks, 2);
    EXPECT_LT(std::chrono::steady_clock::now() - began, 10s);
}

TEST(WaitOnBus, GivesUpAtItsLimit)
{
    CPrivateBus bus;
    auto waiter = ConnectToBus(bus.Address());
    EXPECT_FALSE(WaitOnBus(*waiter, 50ms, [] { return false; }));
}
