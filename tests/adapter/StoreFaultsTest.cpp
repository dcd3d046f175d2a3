#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/capability.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <random>

#include "tests/adapter/StoreAdapter.h"

// The store in trouble: a full disk, a read-only state folder, a file that
// is not a database, another program's database. The program, in a process
// of its own, reads the mode and the profiles as it does at start and then
// tries to save, twice over; it must keep running, say so once on standard
// error, lose nothing already stored and leave a file that is not its own
// exactly as it was.
namespace {

const std::string StoreFile = "local-machine.db";

VuvProfile Profile(const char* ssid, char fill)
{
    VuvProfile p{};
    strcpy(p.ssid, ssid);
    memset(p.passphrase, fill, 20);
    p.passphraseLength = 20;
    return p;
}

// What a start finds in the store.
struct CFound {
    int mode = -1;
    bool lastProfile = false;
    char lastSsid[36] = {};
    bool home = false;
    bool cafe = false;
};

CFound ReadAsAtStart(CAdapterWirelessZadidar& adapter)
{
    CFound found;
    found.mode = adapter.LoadNetworkMode();
    VuvProfile profile{};
    found.lastProfile = adapter.LoadProfile("Profile", profile);
    memcpy(found.lastSsid, profile.ssid, sizeof found.lastSsid);
    bool full = false;
    std::string oldest, matched;
    adapter.FindAutoSavedProfile("Home", profile, found.home, full, oldest, matched);
    adapter.FindAutoSavedProfile("Cafe", profile, found.cafe, full, oldest, matched);
    return found;
}

// Drops the right of root to write where the file modes forbid it, for good:
// a read-only folder is then read-only to this process too.
void DropFileOverride()
{
    if (geteuid() != 0)
        return;
    __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct data[2] = {};
    if (syscall(SYS_capget, &header, data) != 0)
        _exit(20);
    for (int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH}) {
        data[cap / 32].effective &= ~(1u << (cap % 32));
        data[cap / 32].permitted &= ~(1u << (cap % 32));
    }
    if (syscall(SYS_capset, &header, data) != 0)
        _exit(21);
}

struct CRun {
    CFound found;
    std::string errors;
    int status = -1;
};

// Runs the program's side in a child: `fault` first, then a start's reads,
// `laterFault`, then two rounds of saving unless it `onlyReads`. The
// database is never opened in this process.
CRun RunProgram(const std::string& folder, const std::function<void()>& fault,
                const std::function<void()>& laterFault = [] {}, bool onlyReads = false)
{
    int results[2], errors[2];
    EXPECT_EQ(pipe(results), 0);
    EXPECT_EQ(pipe(errors), 0);
    pid_t child = fork();
    if (child == 0) {
        close(results[0]);
        close(errors[0]);
        dup2(errors[1], STDERR_FILENO);
        fault();
        CStoreAdapter program(folder);
        CAdapterWirelessZadidar& adapter = program.adapter;
        CFound found = ReadAsAtStart(adapter);
        laterFault();
        for (int round = 0; round < (onlyReads ? 0 : 2); ++round) {
            adapter.SaveProfile("Profile", Profile("Office", 'o'));
            adapter.StoreAutoSavedProfile(Profile("Office", 'o'), "Office");
            adapter.StoreAutoSavedProfile(Profile("Home", 'n'), "Home");
            adapter.SaveNetworkMode(0);
        }
        (void)!write(results[1], &found, sizeof found);
        _exit(0);
    }
    close(results[1]);
    close(errors[1]);
    CRun run;
    EXPECT_EQ(read(results[0], &run.found, sizeof run.found), ssize_t(sizeof run.found));
    char buffer[4096];
    for (ssize_t n; (n = read(errors[0], buffer, sizeof buffer)) > 0;)
        run.errors.append(buffer, size_t(n));
    waitpid(child, &run.status, 0);
    close(results[0]);
    close(errors[0]);
    return run;
}

// Every file of the folder and its bytes.
std::map<std::string, std::string> Contents(const std::string& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename()] = std::string(std::istreambuf_iterator<char>(in), {});
    }
    return files;
}

// Another program's database: one table, and with `wal` rows in a journal
// it has not yet copied into the database.
void MakeForeignDatabase(const std::string& path, bool wal)
{
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    const char* sql = wal ? "PRAGMA journal_mode = WAL; CREATE TABLE notes(text); PRAGMA wal_checkpoint;"
                            "PRAGMA wal_autocheckpoint = 0; INSERT INTO notes VALUES('kept');"
                          : "CREATE TABLE notes(text); INSERT INTO notes VALUES('kept');";
    ASSERT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK);
    if (wal) {
        // Left as a crashed program leaves it: its journal and index stay.
        std::string copy = path + ".copy";
        std::filesystem::copy_file(path + "-wal", copy + "-wal");
        std::filesystem::copy_file(path + "-shm", copy + "-shm");
        std::filesystem::copy_file(path, copy);
        sqlite3_close(db);
        for (const char* suffix : {"", "-wal", "-shm"}) {
            std::filesystem::remove(path + suffix);
            std::filesystem::rename(copy + suffix, path + suffix);
        }
        return;
    }
    sqlite3_close(db);
}

class StoreFaultsTest : public ::testing::Test {
protected:
    // A store as a previous run left it: mode 1, the last profile and two
    // remembered networks.
    void SetUp() override
    {
        CStoreAdapter program(state.Path());
        CAdapterWirelessZadidar& adapter = program.adapter;
        adapter.SaveProfile("Profile", Profile("Home", 'h'));
        adapter.StoreAutoSavedProfile(Profile("Home", 'h'), "Home");
        adapter.StoreAutoSavedProfile(Profile("Cafe", 'c'), "Cafe");
        adapter.SaveNetworkMode(1);
    }

    // What a normal start finds now, in a process of its own.
    CFound ReadNormally()
    {
        CRun run = RunProgram(state.Path(), [] {}, [] {}, true);
        return run.found;
    }

    CTempDir state;
};

void ExpectStored(const CFound& found)
{
    EXPECT_EQ(found.mode, 1);
    EXPECT_TRUE(found.lastProfile);
    EXPECT_STREQ(found.lastSsid, "Home");
    EXPECT_TRUE(found.home);
    EXPECT_TRUE(found.cafe);
}

void ExpectOneLine(const CRun& run, const std::string& text)
{
    EXPECT_TRUE(WIFEXITED(run.status) && WEXITSTATUS(run.status) == 0) << "status " << run.status;
    EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    EXPECT_NE(run.errors.find(text), std::string::npos) << run.errors;
}

// No file of the store may grow any more.
void FillTheDisk()
{
    signal(SIGXFSZ, SIG_IGN);
    rlimit limit{4096, RLIM_INFINITY};
    setrlimit(RLIMIT_FSIZE, &limit);
}

TEST_F(StoreFaultsTest, AFullDiskKeepsWhatIsStored)
{
    for (bool fullAtStart : {true, false}) {
        SCOPED_TRACE(fullAtStart ? "full at start" : "full once started");
        CRun run = fullAtStart ? RunProgram(state.Path(), FillTheDisk) : RunProgram(state.Path(), [] {}, FillTheDisk);
        ExpectStored(run.found);
        ExpectOneLine(run, "zarnwell: cannot write " + state.File(StoreFile));
        ExpectStored(ReadNormally());
    }
}

TEST_F(StoreFaultsTest, AReadOnlyFolderKeepsWhatIsStored)
{
    ASSERT_EQ(chmod(state.Path().c_str(), 0500), 0);
    CRun run = RunProgram(state.Path(), DropFileOverride);
    ASSERT_EQ(chmod(state.Path().c_str(), 0700), 0);
    ExpectStored(run.found);
    ExpectOneLine(run, "zarnwell: cannot write " + state.File(StoreFile));
    ExpectStored(ReadNormally());
}

// A file that is not the program's store is read as nothing and never written.
TEST_F(StoreFaultsTest, AFileThatIsNotTheStoreIsLeftAsItIs)
{
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* why;
    };
    const Case cases[] = {
        {"garbage",
         [](const std::string& path) {
             std::mt19937 random(7);
             std::string bytes(8192, '\0');
             for (char& c : bytes)
                 c = char(random());
             std::ofstream(path, std::ios::binary) << bytes;
         },
         "file is not a database"},
        {"another program's database", [](const std::string& path) { MakeForeignDatabase(path, false); },
         "another program's database"},
        {"another program's database with its journal",
         [](const std::string& path) { MakeForeignDatabase(path, true); }, "another program's database"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTempDir folder;
        c.make(folder.File(StoreFile));
        auto before = Contents(folder.Path());
        CRun run = RunProgram(folder.Path(), [] {});
        EXPECT_EQ(run.found.mode, 0);
        EXPECT_FALSE(run.found.lastProfile);
        EXPECT_FALSE(run.found.home);
        ExpectOneLine(run, folder.File(StoreFile) + " is not Zarnwell's store (" + c.why + ")");
        EXPECT_TRUE(Contents(folder.Path()) == before) << "a file that is not the store changed";
    }
}

} // namespace
