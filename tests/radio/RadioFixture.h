#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "tests/program/ProgramFixture.h"
#include "tests/radio/CHwsimRadios.h"
#include "tests/radio/CRadioPc.h"
#include "tests/support/lab/CNetworkLab.h"

// Only the radio lab machine may have its NetworkManager's state emptied and
// its radios made: its session says so.
inline bool InsideRadioLab()
{
    const char* lab = std::getenv("ZARNWELL_RADIO_LAB");
    if (!lab || std::string(lab) != "1")
        throw std::runtime_error("radio tests run only inside the radio lab machine (tests/radio/boot-radio-lab)");
    return true;
}

// The air, the namespaces and the PC, made before the program so that
// NetworkManager answers when the program starts.
struct CRadioLabParts {
    // A suite whose PC's stick runs an access point on 5 GHz too sets this
    // in its SetUpTestSuite, and clears it in its TearDownTestSuite.
    static inline bool fiveGhzStick = false;

    bool inside = InsideRadioLab();
    CNetworkLab lab;
    CHwsimRadios radios;
    CRadioPc pc{lab, radios, fiveGhzStick};
};

// The whole program on the radio lab's PC, in real time, driven with the
// mouse and the keyboard by the flows of `Flows` (the Station or the SoftAP
// tab's) as on the other machines. The scenario's steps wait for what the
// windows and the daemons show, each for a bounded time; a step that waits
// in vain fails the test and ends the run.
template <typename Flows>
class RadioFixture : protected CRadioLabParts, public Flows {
protected:
    RadioFixture() : Flows(1033, ProgramFixture::OnRealNetworkManager{})
    {
        this->restartRealNetworkManager = [this] { pc.RestartComputer(); };
    }

    // Runs `then` once `ready` holds, looking every 200 ms for at most
    // `limit` of real time; `seen` says what there was instead when it never held.
    void When(const std::string& what, std::function<bool()> ready, std::chrono::milliseconds limit,
              std::function<void()> then, std::function<std::string()> seen = nullptr)
    {
        waiting = what;
        waitingSeen = seen;
        WhenBy(what, ready, std::chrono::steady_clock::now() + limit, then, seen);
    }
    // A scenario's steps each have their bound, and the run one over them all;
    // a run that outlasts it says the step it last waited for.
    void Run()
    {
        this->At(std::chrono::minutes(5), [this] {
            std::string last = waiting.empty() ? "" : "; its last step waited for " + waiting;
            if (waitingSeen)
                last += " (seen: " + waitingSeen() + ")";
            Fail("the run's time ran out" + last);
        });
        Flows::Run({}, std::chrono::minutes(6));
    }

    void Fail(const std::string& why)
    {
        std::string said = why;
        for (const auto& [name, log] : witnesses) {
            const std::string text = log();
            said += "\n" + name + "'s log ends:\n" + text.substr(text.size() > 3000 ? text.size() - 3000 : 0);
        }
        ADD_FAILURE() << said;
        this->program->RequestEnd();
    }
    // A party whose log a failed step shows, beside the PC's daemons.
    void Witness(const std::string& name, std::function<std::string()> log) { witnesses.emplace_back(name, log); }
    void Finish() { this->program->RequestEnd(); }

    // `work` (a daemon stopping, a wait on one) on a thread of its own while
    // the windows run; then `then`. Programs end with the thread that started
    // them, so `work` starts none that must outlive it.
    void Meanwhile(const std::string& what, std::function<void()> work, std::function<void()> then)
    {
        meanwhile = std::async(std::launch::async, std::move(work));
        When(what, [this] { return meanwhile.wait_for(std::chrono::seconds(0)) == std::future_status::ready; },
             std::chrono::seconds(180), [this, then] {
                 meanwhile.get();
                 then();
             });
    }

    // A span of real time the scenario measures, said in its output (docs/FIGURES.md).
    void StartSpan() { spanStart = std::chrono::steady_clock::now(); }
    void SaySpan(const std::string& what)
    {
        const auto span = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                                spanStart);
        std::printf("figure: %s: %lld ms\n", what.c_str(), static_cast<long long>(span.count()));
    }

private:
    void WhenBy(const std::string& what, std::function<bool()> ready, std::chrono::steady_clock::time_point deadline,
                std::function<void()> then, std::function<std::string()> seen)
    {
        this->driver->After(std::chrono::milliseconds(200), [=, this] {
            if (ready())
                then();
            else if (std::chrono::steady_clock::now() < deadline)
                WhenBy(what, ready, deadline, then, seen);
            else
                Fail("waited in vain for " + what + (seen ? " (seen: " + seen() + ")" : ""));
        });
    }

    std::vector<std::pair<std::string, std::function<std::string()>>> witnesses{
        {"NetworkManager", [this] { return pc.Log(); }}, {"wpa_supplicant", [this] { return pc.SupplicantLog(); }}};
    std::string waiting;
    std::function<std::string()> waitingSeen;
    std::chrono::steady_clock::time_point spanStart;
    std::future<void> meanwhile;
};
