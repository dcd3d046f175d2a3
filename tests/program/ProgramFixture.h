#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "nm/CNmMachine.h"
#include "platform/CRegistry.h"
#include "platform/MockClock.h"
#include "platform/RealClock.h"
#include "program/CZarnwellProgram.h"
#include "sim/CSimMachine.h"
#include "tests/support/CQuietSystem.h"
#include "tests/support/SavedEnvironment.h"
#include "tests/support/TempDir.h"
#include "tests/support/nm/FakeNetworkManager.h"
#include "ui/CApplicationDlg.h"
#include "ui/framework/CUi.h"
#include "ui/framework/CUiDriver.h"
#include "ui/framework/QtThreadSanitizer.h"

// The whole program in virtual time, started the way the executable starts
// it: the simulated machine with the shipped world (the build's
// bin/Sim/World.ini), a registry in the test's own state folder, the real
// start-up against the build's install folder, and the main window's loop.
// Given a world for it, the program runs instead on the NetworkManager backend
// over the NetworkManager for tests, whose own clock follows the program's:
// every 100 ms of clock time it is moved on as far and what it said is handled.
// Given the bus of a real NetworkManager instead (the radio lab's PC), the
// program runs on it in real time, as the executable does; the times given to
// At then count from the start of Run.
//
// Prepare the world and the store, schedule actions and checks with At (clock
// time; they run inside whatever loop runs then, modal ones included), then
// Run. The main window starts 1 ms after the adapter's workers, as it does
// after any real start-up, so its ticks (2001 ms, 4001 ms, ...) never fall on
// the instant the adapter changes state.
class ProgramFixture : public ::testing::Test {
protected:
    explicit ProgramFixture(uint32_t locale = 1033, const std::string& networkManagerWorld = "") : system(locale)
    {
        // A lock of its own: tests that run at the same time are other sessions.
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        clock.Participate();
        if (networkManagerWorld.empty()) {
            std::vector<std::string> problems;
            EXPECT_TRUE(machine.LoadWorld(BinDir() + "Sim/World.ini", problems));
            EXPECT_TRUE(problems.empty());
            program = std::make_unique<CZarnwellProgram>(machine);
            return;
        }
        networkManager = std::make_unique<CFakeNetworkManager>(networkManagerWorld);
        nmMachine = std::make_unique<CNmMachine>(clock, system, registry, networkManager->BusAddress(),
                                                 networkManager->StateFolder());
        std::string problem;
        EXPECT_TRUE(nmMachine->Start(problem)) << problem;
        program = std::make_unique<CZarnwellProgram>(*nmMachine);
    }
    struct OnRealNetworkManager {
        std::string busAddress; // empty: the system bus
    };
    ProgramFixture(uint32_t locale, const OnRealNetworkManager& real) : onRealClock(true), system(locale)
    {
        setenv("XDG_RUNTIME_DIR", runtime.Path().c_str(), 1);
        nmMachine = std::make_unique<CNmMachine>(realClock, system, registry, real.busAddress);
        std::string problem;
        EXPECT_TRUE(nmMachine->Start(problem)) << problem;
        program = std::make_unique<CZarnwellProgram>(*nmMachine);
    }
    ~ProgramFixture() override
    {
        program.reset();
        nmMachine.reset();
        if (!onRealClock)
            clock.Leave();
    }

    static std::string BinDir() { return std::string(std::getenv("ZARNWELL_BIN_DIR")) + "/"; }

    void At(std::chrono::milliseconds when, std::function<void()> action)
    {
        actions.emplace_back(when, std::move(action));
    }

    // Runs the program until its main window's loop ends, or start-up ends it.
    // A run still going at `limit` fails the test and is ended.
    void Run(const std::vector<std::string>& arguments = {},
             std::chrono::milliseconds limit = std::chrono::minutes(10))
    {
        program->onMainWindow = [this, limit](CUi& ui, CApplicationDlg& mainWindow) {
            driver = std::make_unique<CUiDriver>(ui);
            window = &mainWindow;
            if (networkManager)
                driver->At(std::chrono::milliseconds(100), [this] { FollowTime(); });
            const std::chrono::milliseconds origin = onRealClock ? realClock.Now() : std::chrono::milliseconds(0);
            for (auto& [when, action] : actions)
                driver->At(origin + when, std::move(action));
            actions.clear();
            driver->At(origin + limit, [this] {
                ADD_FAILURE() << "the program still runs";
                program->RequestEnd();
            });
            driver->RunFor(std::chrono::milliseconds(1));
        };
        program->Run(arguments);
        window = nullptr;
        driver.reset();
    }

    // The computer restarts between two runs: the program ends, the adapter
    // loses its power (its link, its access point), and a new program is made
    // on what the last one stored. Schedule its actions, then Run again.
    void RestartComputer()
    {
        program.reset();
        if (onRealClock) {
            restartRealNetworkManager();
            nmMachine->Settle();
            program = std::make_unique<CZarnwellProgram>(*nmMachine);
            return;
        }
        if (networkManager) {
            // NetworkManager starts again with what it saved; no device is connected.
            networkManager->Restart();
            nmMachine->Settle();
            program = std::make_unique<CZarnwellProgram>(*nmMachine);
            return;
        }
        machine.world.Unplug();
        machine.world.Plug();
        program = std::make_unique<CZarnwellProgram>(machine);
    }

    // The NetworkManager for tests catches up with the program's clock.
    void FollowTime()
    {
        if (networkManager->Running()) {
            std::chrono::milliseconds behind = clock.Now() - networkManager->Now();
            if (behind.count() > 0)
                networkManager->AdvanceTime(behind);
        }
        nmMachine->Settle();
        driver->After(std::chrono::milliseconds(100), [this] { FollowTime(); });
    }

    CSavedEnvironment environment{"XDG_RUNTIME_DIR"};
    CTempDir runtime;
    CTempDir state;
    CMockClock clock;
    CRealClock realClock;
    const bool onRealClock = false;
    // On a real NetworkManager: what a restart of the computer does to it.
    std::function<void()> restartRealNetworkManager;
    CRegistry registry{state.Path()};
    CQuietSystem system;
    CSimMachine machine{clock, system, registry};
    std::unique_ptr<CFakeNetworkManager> networkManager; // with a world for it
    std::unique_ptr<CNmMachine> nmMachine;                // on it
    std::unique_ptr<CZarnwellProgram> program;
    std::unique_ptr<CUiDriver> driver; // while the main window runs
    CApplicationDlg* window = nullptr; // while the main window runs

private:
    std::vector<std::pair<std::chrono::milliseconds, std::function<void()>>> actions;
};
