#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <optional>
#include <sstream>

#include "adapter/StoredRecords.h"
#include "tests/adapter/AdapterFixture.h"
#include "tests/adapter/StoreAdapter.h"
#include "tests/support/StoreSteps.h"

namespace {

const std::string RootKey = "Software\\Kavlo\\Zarnwell";
const std::string ProfileKey = RootKey + "\\Profile";
const std::string IndexKey = ProfileKey + "\\AutoSave\\ProfileInfo";
const std::string DataKey = ProfileKey + "\\AutoSave\\ProfileData";

// Every part of the payload says which save it came from, so a torn value shows.
VuvProfile Generation(uint32_t n, const char* ssid = "Home")
{
    VuvProfile p{};
    strcpy(p.ssid, ssid);
    memset(p.passphrase, 'a' + n % 26, 63);
    memset(p.pmk, static_cast<uint8_t>(n), sizeof p.pmk);
    memset(p.reserved, static_cast<uint8_t>(n >> 8), sizeof p.reserved);
    p.mixedPreference = n;
    return p;
}

bool Consistent(const VuvProfile& p)
{
    if (strnlen(p.ssid, sizeof p.ssid) == sizeof p.ssid)
        return false;
    VuvProfile expected = Generation(p.mixedPreference, p.ssid);
    return memcmp(&p, &expected, sizeof p) == 0;
}

// Ends the writer whatever the test's outcome.
struct CKillOnExit {
    pid_t pid;
    ~CKillOnExit()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Lines from a writer child, one write(2) each.
void Tell(int fd, const std::string& line)
{
    std::string text = line + "\n";
    if (write(fd, text.data(), text.size()) != ssize_t(text.size()))
        _exit(2);
}

std::optional<std::string> ReadLine(int fd)
{
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1) {
        if (c == '\n')
            return line;
        line += c;
    }
    return std::nullopt;
}

using ProfileStoreCrashTest = AdapterFixture;

// The store is opened in the child only: a database connection must never
// cross a fork. The parent opens it once the writer is gone.
TEST_F(ProfileStoreCrashTest, WriterKilledMidStreamLeavesAWholeProfile)
{
    int told[2];
    ASSERT_EQ(pipe(told), 0);
    pid_t writer = fork();
    ASSERT_GE(writer, 0);
    if (writer == 0) {
        // Only the registry in the child: no threads of the parent exist here.
        close(told[0]);
        CRegistry own(state.Path());
        CScriptedLibrary silent;
        CFixedSystemAdapters none;
        CMockClock childClock;
        CNoSharingService noSharing;
        CAdapterWirelessZadidar store(silent, {childClock, system, own, none, launcher, noSharing});
        for (uint32_t i = 1;; ++i) {
            store.SaveProfile("Profile", Generation(i));
            Tell(told[1], std::to_string(i)); // saved
        }
    }
    CKillOnExit guard{writer};
    close(told[1]);
    uint32_t saved = 0;
    while (saved < 20) // twenty saves done, more under way
        saved = std::stoul(ReadLine(told[0]).value_or("0"));
    kill(writer, SIGKILL);
    int status = 0;
    waitpid(writer, &status, 0);
    guard.pid = -1;
    ASSERT_TRUE(WIFSIGNALED(status));
    while (std::optional<std::string> line = ReadLine(told[0]))
        saved = std::stoul(*line);
    close(told[0]);

    VuvProfile loaded{};
    ASSERT_TRUE(adapter->LoadProfile("Profile", loaded));
    EXPECT_TRUE(Consistent(loaded));
    // Every save that returned survives; the one under way may have too.
    EXPECT_GE(loaded.mixedPreference, saved);
    EXPECT_LE(loaded.mixedPreference, saved + 1);
}

// What a value of the store holds: nothing, or what the save of `generation`
// wrote ("-" for none in the writer's lines).
using CValues = std::map<std::string, std::optional<uint32_t>>;

// The writer's side of one round: a start's reads, then the saves of
// generation `g`, each state every value passes through in a save told before
// it starts, in order, and "done" after it returns. Seven networks take turns in the automatic store
// of five, so entries are replaced too.
[[noreturn]] void RunWriter(const std::string& folder, uint32_t g, long stopAt, int fd)
{
    StopAtStoreStep(stopAt, [fd] {
        Tell(fd, "stopped");
        for (;;)
            pause();
    });
    CStoreAdapter program(folder);
    CAdapterWirelessZadidar& adapter = program.adapter;
    // The start: the mode and the last profile, as the program reads them.
    adapter.LoadNetworkMode();
    VuvProfile last{};
    adapter.LoadProfile("Profile", last);
    StartCountingStoreSteps();

    Tell(fd, "Profile " + std::to_string(g));
    adapter.SaveProfile("Profile", Generation(g));
    Tell(fd, "done");

    for (uint32_t n = g * 2; n < g * 2 + 2; ++n) {
        std::string ssid = "Net" + std::to_string(n % 7);
        VuvProfile existing{};
        bool found = false, full = false;
        std::string oldest, matched;
        adapter.FindAutoSavedProfile(ssid.c_str(), existing, found, full, oldest, matched);
        if (!found && full) {
            Tell(fd, "Index/" + oldest + " -");
            Tell(fd, "Data/" + oldest + " -");
        }
        Tell(fd, "Index/" + ssid + " " + std::to_string(g));
        Tell(fd, "Data/" + ssid + " " + std::to_string(g));
        adapter.StoreAutoSavedProfile(Generation(g, ssid.c_str()), ssid);
        Tell(fd, "done");
    }

    Tell(fd, "NetworkMode " + std::to_string(g % 2));
    adapter.SaveNetworkMode(int(g % 2));
    Tell(fd, "done");
    Tell(fd, "steps " + std::to_string(StoreStepsCounted()));
    _exit(0);
}

std::string Describe(const std::optional<uint32_t>& value)
{
    return value ? std::to_string(*value) : "none";
}

// Every value of the store as it reads now, in a generation or a mode; a
// value that is not whole reads as a message in `torn`.
CValues ReadStore(CRegistry& registry, std::vector<std::string>& torn)
{
    CValues values;
    std::vector<uint8_t> data;
    VuvProfile profile;
    if (registry.QueryBinary(HiveLocalMachine, ProfileKey, "Profile", data)) {
        if (ReadStoredProfile(data, profile) && Consistent(profile) && std::string(profile.ssid) == "Home")
            values["Profile"] = profile.mixedPreference;
        else
            torn.push_back("Profile");
    }
    uint32_t mode = 0;
    if (registry.QueryNumber(HiveLocalMachine, RootKey, "NetworkMode", mode))
        values["NetworkMode"] = mode;
    std::string name;
    for (uint32_t i = 0; registry.EnumValue(HiveLocalMachine, IndexKey, i, name); ++i) {
        char wanted[32] = {};
        memcpy(wanted, name.data(), std::min(name.size(), sizeof wanted));
        bool matches = false;
        uint32_t time = 0;
        if (registry.QueryBinary(HiveLocalMachine, IndexKey, name, data) && data.size() == 46 &&
            ReadIndexRecord(data, wanted, matches, time) && matches)
            values["Index/" + name] = 0; // an entry says no generation; whole is all it can be
        else
            torn.push_back("Index/" + name);
    }
    for (uint32_t i = 0; registry.EnumValue(HiveLocalMachine, DataKey, i, name); ++i) {
        if (registry.QueryBinary(HiveLocalMachine, DataKey, name, data) && ReadStoredProfile(data, profile) &&
            Consistent(profile) && profile.ssid == name)
            values["Data/" + name] = profile.mixedPreference;
        else
            torn.push_back("Data/" + name);
    }
    return values;
}

// A writer process is stopped at every step by which SQLite changes the
// store's files during a round of saves (the last profile, two networks of
// the automatic store, the mode) and killed there, one step further each
// round, so the kills fall all over the saves. After each kill the store
// opens as at a start, every value reads back whole, each save that returned
// survives, and each value a save under way may have changed is old or new.
TEST_F(ProfileStoreCrashTest, AKillAtEveryStepOfTheSavesLosesNothingSaved)
{
    adapter.reset(); // the parent keeps no connection across its forks
    CValues saved;   // what the saves that returned left
    long kills = 0;
    long roundSteps = 0;
    for (uint32_t g = 1;; ++g) {
        int told[2];
        ASSERT_EQ(pipe(told), 0);
        pid_t writer = fork();
        ASSERT_GE(writer, 0);
        if (writer == 0) {
            close(told[0]);
            RunWriter(state.Path(), g, g, told[1]);
        }
        CKillOnExit guard{writer};
        close(told[1]);
        // Each value the save under way changes may be left in any of the
        // states it passes through; it ends in the last one told.
        std::map<std::string, std::set<std::optional<uint32_t>>> underWay;
        CValues afterIt;
        bool stopped = false;
        while (std::optional<std::string> line = ReadLine(told[0])) {
            std::istringstream words(*line);
            std::string key, value;
            words >> key >> value;
            if (key == "stopped") {
                stopped = true;
                break;
            } else if (key == "done") {
                for (const auto& [k, v] : afterIt)
                    saved[k] = v;
                underWay.clear();
                afterIt.clear();
            } else if (key == "steps") {
                roundSteps = std::stol(value);
            } else if (!value.empty()) {
                std::optional<uint32_t> generation;
                if (value != "-")
                    generation = key.starts_with("Index/") ? 0 : std::stoul(value);
                underWay[key].insert(generation);
                afterIt[key] = generation;
            } else {
                FAIL() << "writer: " << *line;
            }
        }
        close(told[0]);
        if (stopped)
            kill(writer, SIGKILL);
        int status = 0;
        waitpid(writer, &status, 0);
        guard.pid = -1;
        if (!stopped) {
            // The round ended before its step g: every step has had its kill.
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
            break;
        }
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
        ++kills;

        // The store opens as at a start, with no word of trouble.
        testing::internal::CaptureStderr();
        std::vector<std::string> torn;
        CValues now;
        {
            CRegistry registry(state.Path());
            now = ReadStore(registry, torn);
        }
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << "kill " << g;
        EXPECT_TRUE(torn.empty()) << "kill " << g << ": " << torn.front();
        std::set<std::string> keys;
        for (const CValues* values : {&saved, &afterIt, &now})
            for (const auto& [k, v] : *values)
                keys.insert(k);
        for (const std::string& key : keys) {
            bool isOld = now[key] == saved[key];
            bool isNew = underWay[key].contains(now[key]);
            EXPECT_TRUE(isOld || isNew) << "kill " << g << ", " << key << ": " << Describe(now[key]) << ", saved "
                                        << Describe(saved[key]);
            saved[key] = now[key];
        }
        if (HasFailure())
            break;
    }
    EXPECT_GE(kills, 100) << "a round of saves takes " << roundSteps << " steps";
    EXPECT_GE(kills, roundSteps) << "a kill at every step of a round";
}

} // namespace
