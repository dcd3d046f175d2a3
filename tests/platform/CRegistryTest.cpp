/*
 * Exercises CRegistry, a store of keys and typed values in separate hives, kept as one SQLite
 * database per hive in the folder given to its constructor. Tests cover key paths that ignore case
 * but keep the first spelling, value kinds and enumeration order, subtree deletion, file modes and
 * file ownership, owners that answer for keys they claim, and concurrent writers. Each test gets
 * its own temporary folder through the fixture, so nothing carries over between tests. The process
 * tests fork writers and check the stores they leave behind, including after a SIGKILL at chosen
 * write counts.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "platform/CRegistry.h"
#include "platform/CRegistryOwner.h"
#include "tests/support/TempDir.h"

namespace {

// Written in mixed case so that tests can look it up with other spellings of the same path.
const std::string Root = "Software\\Kavlo\\Zarnwell";

// The CTempDir member gives every test a fresh folder, and each CRegistry built on temp.Path()
// keeps its database files there.
class CRegistryTest : public ::testing::Test {
protected:
    CTempDir temp;
};

TEST_F(CRegistryTest, CreateKeyMakesParentsAndComparesWithoutCase)
{
    CRegistry registry(temp.Path());
    // A fresh hive has no keys below its root until something creates them.
    EXPECT_FALSE(registry.KeyExists(HiveLocalMachine, "Software"));
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, Root + "\\Profile"));
    // The single CreateKey made every ancestor, lookups ignore case, and the empty path names the
    // hive root.
    for (const char* path : {"Software", "SOFTWARE\\kavlo", "software\\KAVLO\\zarnwell\\profile", ""})
        EXPECT_TRUE(registry.KeyExists(HiveLocalMachine, path)) << path;
    // Path parts match whole, so a prefix of a key name does not match the key.
    EXPECT_FALSE(registry.KeyExists(HiveLocalMachine, "Software\\Kav"));
    // Hives are kept apart, so the same path in another hive is not there.
    EXPECT_FALSE(registry.KeyExists(HiveClassesRoot, "Software"));

    // An existing key keeps the case it was made with.
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, "SOFTWARE\\KAVLO\\Other"));
    std::string name;
    // Index 0 below the root is Software, still spelled as first created even though the second
    // CreateKey wrote it in capitals.
    ASSERT_TRUE(registry.EnumKey(HiveLocalMachine, "", 0, name));
    EXPECT_EQ(name, "Software");
    // Below kavlo, Zarnwell was made first and sits at index 0, so the new Other is at index 1.
    ASSERT_TRUE(registry.EnumKey(HiveLocalMachine, "software\\kavlo", 1, name));
    EXPECT_EQ(name, "Other");
}

TEST_F(CRegistryTest, MalformedPathsFail)
{
    CRegistry registry(temp.Path());
    uint32_t number;
    // Leading, trailing and doubled separators, and a lone separator, are refused by every call
    // that takes a path.
    for (const char* path : {"\\Software", "Software\\", "Software\\\\Kavlo", "\\"}) {
        EXPECT_FALSE(registry.CreateKey(HiveLocalMachine, path)) << path;
        EXPECT_FALSE(registry.KeyExists(HiveLocalMachine, path)) << path;
        EXPECT_FALSE(registry.SetNumber(HiveLocalMachine, path, "n", 1)) << path;
        EXPECT_FALSE(registry.QueryNumber(HiveLocalMachine, path, "n", number)) << path;
    }
    // The hive root itself can never be deleted.
    EXPECT_FALSE(registry.DeleteKey(HiveLocalMachine, ""));
}

TEST_F(CRegistryTest, ValuesRoundTripByKind)
{
    CRegistry registry(temp.Path());
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, Root));
    // The zero byte and the 0xFF byte check that binary data is kept whole and not cut at a zero.
    std::vector<uint8_t> blob = {'M', 'e', 'r', 'q', 0x04, 0x01, 0x00, 0xFF};
    EXPECT_TRUE(registry.SetNumber(HiveLocalMachine, Root, "NetworkMode", 0xDEADBEEF));
    EXPECT_TRUE(registry.SetBinary(HiveLocalMachine, Root, "Profile", blob));
    // An empty blob is a valid value and reads back as empty, not as missing.
    EXPECT_TRUE(registry.SetBinary(HiveLocalMachine, Root, "Empty", {}));
    EXPECT_TRUE(registry.SetString(HiveLocalMachine, Root, "\xE4\xB8\xAD\xE6\x96\x87 ssid", "caf\xC3\xA9"));
    // The empty name is a value of its own, the default value of the key.
    EXPECT_TRUE(registry.SetString(HiveLocalMachine, Root, "", "default"));

    uint32_t number = 0;
    std::vector<uint8_t> bytes;
    std::string text;
    // The key path and the value name are both given in another case than they were written with.
    EXPECT_TRUE(registry.QueryNumber(HiveLocalMachine, "software\\kavlo\\zarnwell", "networkmode", number));
    EXPECT_EQ(number, 0xDEADBEEF);
    EXPECT_TRUE(registry.QueryBinary(HiveLocalMachine, Root, "PROFILE", bytes));
    EXPECT_EQ(bytes, blob);
    EXPECT_TRUE(registry.QueryBinary(HiveLocalMachine, Root, "Empty", bytes));
    EXPECT_TRUE(bytes.empty());
    EXPECT_TRUE(registry.QueryString(HiveLocalMachine, Root, "\xE4\xB8\xAD\xE6\x96\x87 SSID", text));
    EXPECT_EQ(text, "caf\xC3\xA9");
    EXPECT_TRUE(registry.QueryString(HiveLocalMachine, Root, "", text));
    EXPECT_EQ(text, "default");

    // A value of another kind is not there for the query.
    EXPECT_FALSE(registry.QueryString(HiveLocalMachine, Root, "NetworkMode", text));
    EXPECT_FALSE(registry.QueryBinary(HiveLocalMachine, Root, "NetworkMode", bytes));
    EXPECT_FALSE(registry.QueryNumber(HiveLocalMachine, Root, "Profile", number));
    EXPECT_FALSE(registry.QueryNumber(HiveLocalMachine, Root, "Missing", number));
    EXPECT_FALSE(registry.QueryNumber(HiveClassesRoot, Root, "NetworkMode", number));

    // Setting a value again may change its kind.
    EXPECT_TRUE(registry.SetString(HiveLocalMachine, Root, "networkMODE", "1"));
    EXPECT_FALSE(registry.QueryNumber(HiveLocalMachine, Root, "NetworkMode", number));
    EXPECT_TRUE(registry.QueryString(HiveLocalMachine, Root, "NetworkMode", text));
    EXPECT_EQ(text, "1");
}

TEST_F(CRegistryTest, SettingNeedsAnExistingKey)
{
    CRegistry registry(temp.Path());
    // Set calls never create the key, so this fails and leaves no key behind.
    EXPECT_FALSE(registry.SetNumber(HiveLocalMachine, Root, "NetworkMode", 1));
    EXPECT_FALSE(registry.KeyExists(HiveLocalMachine, Root));
    // The root exists in any usable hive, so values can be set there without CreateKey.
    EXPECT_TRUE(registry.SetNumber(HiveLocalMachine, "", "AtTheTop", 1));
}

TEST_F(CRegistryTest, EnumerationKeepsInsertionOrder)
{
    CRegistry registry(temp.Path());
    const std::string key = Root + "\\Profile\\AutoSave\\ProfileInfo";
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, key));
    // Three values written in an order that is neither sorted nor reversed, so the enumeration
    // order shows up.
    for (const char* name : {"zeta", "Alpha", "mid"})
        ASSERT_TRUE(registry.SetBinary(HiveLocalMachine, key, name, {1}));
    ASSERT_TRUE(registry.SetBinary(HiveLocalMachine, key, "ZETA", {2})); // keeps its first place and name
    ASSERT_TRUE(registry.DeleteValue(HiveLocalMachine, key, "alpha"));
    ASSERT_TRUE(registry.SetBinary(HiveLocalMachine, key, "Alpha", {3})); // now the last

    std::vector<std::string> names;
    std::string name;
    for (uint32_t i = 0; registry.EnumValue(HiveLocalMachine, key, i, name); ++i)
        names.push_back(name);
    // zeta keeps its first place and spelling, Alpha moved to the end after its delete and
    // rewrite, and mid stays between them.
    EXPECT_EQ(names, (std::vector<std::string>{"zeta", "mid", "Alpha"}));
    EXPECT_FALSE(registry.DeleteValue(HiveLocalMachine, key, "alpha-missing"));
    // Enumerating a key that does not exist fails at index 0 instead of yielding nothing.
    EXPECT_FALSE(registry.EnumValue(HiveLocalMachine, key + "\\Nope", 0, name));

    for (const char* sub : {"b", "C", "a"})
        ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, key + "\\" + sub));
    names.clear();
    for (uint32_t i = 0; registry.EnumKey(HiveLocalMachine, key, i, name); ++i)
        names.push_back(name);
    // Subkeys are enumerated in creation order too, not sorted by name.
    EXPECT_EQ(names, (std::vector<std::string>{"b", "C", "a"}));
}

TEST_F(CRegistryTest, DeleteKeyRemovesItsSubtreeOnly)
{
    CRegistry registry(temp.Path());
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, "A\\B\\C"));
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, "A\\B2"));
    // B2 and B] share the prefix B with the deleted key, and ] comes right after the backslash in
    // byte order, so a match on the path text alone would catch them.
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, "A\\B]"));
    ASSERT_TRUE(registry.SetNumber(HiveLocalMachine, "A\\B\\C", "n", 1));
    ASSERT_TRUE(registry.SetNumber(HiveLocalMachine, "A\\B2", "n", 2));

    // The deleted path is given in lower case.
    EXPECT_TRUE(registry.DeleteKey(HiveLocalMachine, "a\\b"));
    EXPECT_FALSE(registry.KeyExists(HiveLocalMachine, "A\\B"));
    EXPECT_FALSE(registry.KeyExists(HiveLocalMachine, "A\\B\\C"));
    EXPECT_TRUE(registry.KeyExists(HiveLocalMachine, "A\\B2"));
    EXPECT_TRUE(registry.KeyExists(HiveLocalMachine, "A\\B]"));
    uint32_t number = 0;
    EXPECT_TRUE(registry.QueryNumber(HiveLocalMachine, "A\\B2", "n", number));
    EXPECT_EQ(number, 2u);
    // A key that is already gone cannot be deleted again.
    EXPECT_FALSE(registry.DeleteKey(HiveLocalMachine, "A\\B"));

    // Its values are gone with it, also when the key is made again.
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, "A\\B\\C"));
    // The recreated key starts empty, so values under a deleted key are removed rather than
    // hidden.
    EXPECT_FALSE(registry.QueryNumber(HiveLocalMachine, "A\\B\\C", "n", number));
}

TEST_F(CRegistryTest, StorePersistsInPrivateFiles)
{
    {
        CRegistry registry(temp.Path());
        ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, Root));
        ASSERT_TRUE(registry.SetNumber(HiveLocalMachine, Root, "NetworkMode", 1));
        ASSERT_TRUE(registry.CreateKey(HiveClassesRoot, "x"));
        // While the connections are open, the journal files are there too.
        int files = 0;
        // Every file in the folder must be readable and writable by its owner only, including the
        // journal files next to each database.
        for (const auto& entry : std::filesystem::directory_iterator(temp.Path())) {
            struct stat info;
            ASSERT_EQ(stat(entry.path().c_str(), &info), 0);
            EXPECT_EQ(info.st_mode & 0777, 0600u) << entry.path();
            ++files;
        }
        EXPECT_GE(files, 6); // two databases, each with its -wal and -shm
    }
    // The databases outlive the registry under these fixed names, and a new CRegistry on the same
    // folder reads what the first one wrote.
    EXPECT_TRUE(std::filesystem::exists(temp.File("local-machine.db")));
    EXPECT_TRUE(std::filesystem::exists(temp.File("classes-root.db")));
    CRegistry again(temp.Path());
    uint32_t number = 0;
    EXPECT_TRUE(again.QueryNumber(HiveLocalMachine, Root, "NetworkMode", number));
    EXPECT_EQ(number, 1u);
}

// A store made before stores were marked as the program's is still its own:
// read, written, and marked from then on.
TEST_F(CRegistryTest, AnUnmarkedStoreOfTheProgramIsKept)
{
    sqlite3* db = nullptr;
    // Builds a store by hand with the keys and vals tables the registry reads, but without any
    // application_id.
    ASSERT_EQ(sqlite3_open(temp.File("local-machine.db").c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db,
                           "PRAGMA journal_mode = WAL;"
                           "CREATE TABLE keys(id INTEGER PRIMARY KEY, folded TEXT NOT NULL UNIQUE,"
                           " parent TEXT NOT NULL, name TEXT NOT NULL);"
                           "CREATE INDEX keysByParent ON keys(parent, id);"
                           "CREATE TABLE vals(id INTEGER PRIMARY KEY, key TEXT NOT NULL, folded TEXT NOT NULL,"
                           " name TEXT NOT NULL, kind INTEGER NOT NULL, data BLOB NOT NULL, UNIQUE(key, folded));"
                           "INSERT INTO keys(folded, parent, name) VALUES('software', '', 'Software');"
                           "INSERT INTO vals(key, folded, name, kind, data) VALUES('software', 'n', 'N', 4, x'05000000');",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
    {
        CRegistry registry(temp.Path());
        uint32_t number = 0;
        // The four data bytes of the stored number read back as 5, so the hand-built row is used
        // as is.
        EXPECT_TRUE(registry.QueryNumber(HiveLocalMachine, "Software", "n", number));
        EXPECT_EQ(number, 5u);
        // Writing must work too, not just reading.
        EXPECT_TRUE(registry.SetNumber(HiveLocalMachine, "Software", "n", 6));
    }
    ASSERT_EQ(sqlite3_open(temp.File("local-machine.db").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* id = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "PRAGMA application_id", -1, &id, nullptr), SQLITE_OK);
    ASSERT_EQ(sqlite3_step(id), SQLITE_ROW);
    // After the registry has used the store, its application_id is no longer zero.
    EXPECT_NE(sqlite3_column_int(id, 0), 0);
    sqlite3_finalize(id);
    sqlite3_close(db);
}

// A restored backup or a copied home may bring looser files.
TEST_F(CRegistryTest, LooseStoreFilesAreTightenedWhenOpened)
{
    {
        CRegistry registry(temp.Path());
        ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, Root));
    }
    std::ofstream(temp.File("local-machine.db-wal")); // as a crash leaves it
    // Both the database and the leftover journal get group and world read bits.
    for (const char* name : {"local-machine.db", "local-machine.db-wal"})
        ASSERT_EQ(chmod(temp.File(name).c_str(), 0644), 0);
    // Opening the folder again must set both files back to owner-only without losing data.
    CRegistry registry(temp.Path());
    for (const char* name : {"local-machine.db", "local-machine.db-wal"}) {
        struct stat info;
        ASSERT_EQ(stat(temp.File(name).c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << name;
    }
    EXPECT_TRUE(registry.KeyExists(HiveLocalMachine, Root));
}

TEST_F(CRegistryTest, StoreFileOfAnotherUserIsNotUsed)
{
    // Giving a file to another user needs root, so the test cannot run otherwise.
    if (geteuid() != 0)
        GTEST_SKIP() << "only root can give a file to another user";
    std::ofstream(temp.File("local-machine.db"));
    ASSERT_EQ(chmod(temp.File("local-machine.db").c_str(), 0644), 0);
    // An empty database file owned by a uid other than the test's, with loose modes.
    ASSERT_EQ(chown(temp.File("local-machine.db").c_str(), 65534, 65534), 0);
    testing::internal::CaptureStderr();
    CRegistry registry(temp.Path());
    std::string message = testing::internal::GetCapturedStderr();
    // The registry reports the file by its full path on stderr.
    EXPECT_NE(message.find(temp.File("local-machine.db") + " belongs to another user"), std::string::npos)
        << message;
    // The hive whose file belongs to someone else refuses every write.
    EXPECT_FALSE(registry.CreateKey(HiveLocalMachine, Root));
    EXPECT_TRUE(registry.CreateKey(HiveClassesRoot, "x")); // the other hive's files are this user's
    struct stat info;
    ASSERT_EQ(stat(temp.File("local-machine.db").c_str(), &info), 0);
    // The foreign file is left exactly as it was: its mode is not tightened and nothing is written
    // into it.
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(info.st_size, 0);
}

TEST_F(CRegistryTest, UnusableFolderFailsEverything)
{
    // An empty folder name and a folder that does not exist both leave every hive unusable.
    for (std::string folder : {std::string(), temp.File("missing")}) {
        CRegistry registry(folder);
        uint32_t number;
        std::string name;
        EXPECT_FALSE(registry.CreateKey(HiveLocalMachine, "A"));
        // Not even the root exists when there is no usable store.
        EXPECT_FALSE(registry.KeyExists(HiveLocalMachine, ""));
        EXPECT_FALSE(registry.SetNumber(HiveLocalMachine, "", "n", 1));
        EXPECT_FALSE(registry.QueryNumber(HiveLocalMachine, "", "n", number));
        EXPECT_FALSE(registry.EnumKey(HiveLocalMachine, "", 0, name));
    }
}

// Claims two spellings of one key in the classes-root hive and answers only for its default value.
class CFakeOwner : public CRegistryOwner {
public:
    bool Owns(RegistryHive hive, const std::string& key) override
    {
        // Plain string comparison, so only these two spellings are claimed by this owner.
        return hive == HiveClassesRoot && (key == ".htm" || key == ".HTM");
    }
    bool QueryString(RegistryHive, const std::string&, const std::string& name, std::string& out) override
    {
        // Only the default, empty-named value exists for the owner.
        if (!name.empty())
            return false;
        out = "htmlfile";
        return true;
    }
};

TEST_F(CRegistryTest, OwnedKeysAreReadFromTheOwnerAndNeverWritten)
{
    CFakeOwner owner;
    CRegistry registry(temp.Path());
    // The owner is passed by pointer; here it lives on the stack for the whole test.
    registry.AddOwner(&owner);
    std::string text;
    uint32_t number;
    // The answer comes from the owner, since nothing was ever written for this key in the store.
    EXPECT_TRUE(registry.QueryString(HiveClassesRoot, ".htm", "", text));
    EXPECT_EQ(text, "htmlfile");
    EXPECT_FALSE(registry.QueryString(HiveClassesRoot, ".htm", "Other", text));
    // The owner answers only string queries here, so a number query on the same value fails.
    EXPECT_FALSE(registry.QueryNumber(HiveClassesRoot, ".htm", "", number));
    // An owned key exists even though it is not in the database.
    EXPECT_TRUE(registry.KeyExists(HiveClassesRoot, ".htm"));

    EXPECT_FALSE(registry.CreateKey(HiveClassesRoot, ".htm"));
    // Owns only matches the exact names, yet this subkey is refused, so paths below an owned key
    // are refused as well.
    EXPECT_FALSE(registry.CreateKey(HiveClassesRoot, ".HTM\\below"));
    EXPECT_FALSE(registry.SetString(HiveClassesRoot, ".htm", "", "evil"));
    EXPECT_FALSE(registry.DeleteValue(HiveClassesRoot, ".htm", ""));
    EXPECT_FALSE(registry.DeleteKey(HiveClassesRoot, ".htm"));
    // The same path in the other hive is the user's.
    EXPECT_TRUE(registry.CreateKey(HiveLocalMachine, ".htm"));

    // A registry without the owner sees only the database, and finds neither the key nor any
    // subkey of the root there, so none of the refused writes reached the store.
    CRegistry withoutOwner(temp.Path());
    EXPECT_FALSE(withoutOwner.KeyExists(HiveClassesRoot, ".htm"));
    EXPECT_FALSE(withoutOwner.EnumKey(HiveClassesRoot, "", 0, text));
}

TEST_F(CRegistryTest, ThreadsWriteAtOnce)
{
    CRegistry registry(temp.Path());
    ASSERT_TRUE(registry.CreateKey(HiveLocalMachine, Root));
    std::vector<std::thread> threads;
    std::vector<int> failures(4, 0);
    // Four threads share one CRegistry and each writes 25 values with distinct names to the same
    // key.
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (uint32_t i = 0; i < 25; ++i) {
                if (!registry.SetNumber(HiveLocalMachine, Root, "t" + std::to_string(t) + "-" + std::to_string(i), i))
                    ++failures[t];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
    std::string name;
    // 4 × 25 = 100 distinct values, so indexes 0 to 99 exist and 100 does not: no write was lost
    // or merged.
    EXPECT_TRUE(registry.EnumValue(HiveLocalMachine, Root, 99, name));
    EXPECT_FALSE(registry.EnumValue(HiveLocalMachine, Root, 100, name));
}

// Processes: the parent holds no open database while its children run, as a
// SQLite connection must not cross a fork.

constexpr int WriterValues = 6;
constexpr size_t WriterValueSize = 12000; // several database pages

// Fills a value with the 4-byte generation number over and over; 12000 is a multiple of 4, so each
// memcpy stays inside the buffer.
std::vector<uint8_t> Generation(uint32_t generation)
{
    std::vector<uint8_t> bytes(WriterValueSize);
    for (size_t i = 0; i < bytes.size(); i += 4)
        std::memcpy(&bytes[i], &generation, 4);
    return bytes;
}

constexpr int64_t Missing = -1; // as if written one generation before the first
constexpr int64_t Torn = -2;

// Returns a value's generation, Missing if it is absent, or Torn if its size or any of its 4-byte
// words does not match a whole Generation pattern.
int64_t GenerationOf(CRegistry& registry, int value)
{
    std::vector<uint8_t> bytes;
    if (!registry.QueryBinary(HiveLocalMachine, Root, "v" + std::to_string(value), bytes))
        return Missing;
    uint32_t generation;
    if (bytes.size() != WriterValueSize)
        return Torn;
    std::memcpy(&generation, bytes.data(), 4);
    // The first word gives the generation, and the whole value must equal the pattern built from
    // it, so a mix of two generations counts as Torn.
    return bytes == Generation(generation) ? generation : Torn;
}

// A file system that kills the process with SIGKILL right after its n-th
// write, so the writer dies at a chosen point inside a transaction, between
// two page writes or a page write and its sync.
sqlite3_vfs* realVfs = nullptr;
// A copy of the default VFS with only xOpen replaced.
sqlite3_vfs killingVfs;
// Counts down on every write through a counted file; the write that brings it to zero is the last
// one.
long writesLeft = 0;

// The database and its journal files have different methods; each gets a
// copy whose xWrite counts.
struct CountedMethods {
    const sqlite3_io_methods* real;
    sqlite3_io_methods counted;
};
// Room for four distinct method tables; a file whose table does not fit is left uncounted.
CountedMethods methods[4];
int methodCount = 0;

// Forwards to the real xWrite of the table the file was given, then counts the write; a file with
// no matching table gets SQLITE_IOERR_WRITE and is still counted.
int KillingWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset)
{
    int result = SQLITE_IOERR_WRITE;
    for (int i = 0; i < methodCount; ++i) {
        if (file->pMethods == &methods[i].counted)
            result = methods[i].real->xWrite(file, data, amount, offset);
    }
    // The kill comes after the real write returns, so the data of the n-th write may already be in
    // the file.
    if (--writesLeft == 0)
        raise(SIGKILL);
    return result;
}

// Opens through the real VFS, then swaps the file's method table for a counted copy, made once per
// distinct real table and reused after that.
int KillingOpen(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags)
{
    int result = realVfs->xOpen(realVfs, name, file, flags, outFlags);
    // A failed open, or a file without methods, has nothing to count.
    if (result != SQLITE_OK || !file->pMethods)
        return result;
    int i = 0;
    while (i < methodCount && methods[i].real != file->pMethods)
        ++i;
    if (i == methodCount) {
        if (methodCount == static_cast<int>(std::size(methods)))
            return result;
        methods[i].real = file->pMethods;
        methods[i].counted = *file->pMethods;
        methods[i].counted.xWrite = KillingWrite;
        ++methodCount;
    }
    file->pMethods = &methods[i].counted;
    return result;
}

// Called only in the forked writer, so the killing VFS never takes effect in the test process.
void KillAfterWrites(long writes)
{
    realVfs = sqlite3_vfs_find(nullptr);
    killingVfs = *realVfs;
    killingVfs.zName = "killing";
    killingVfs.pNext = nullptr;
    killingVfs.xOpen = KillingOpen;
    writesLeft = writes;
    // Registered as the default, so the CRegistry opened right after uses it for every file.
    sqlite3_vfs_register(&killingVfs, 1);
}

// Writes generation after generation of every value, one transaction each,
// until the file system kills it.
[[noreturn]] void RunWriter(const std::string& folder, long killAfter)
{
    KillAfterWrites(killAfter);
    CRegistry registry(folder);
    // Go on where the previous writer was killed.
    int64_t generation = std::max<int64_t>(GenerationOf(registry, 0), 0);
    int value = 0;
    // Skips values already at that generation; with v0..v2 at 7 and v3 at 6, writing resumes with
    // v3 at generation 7.
    while (value < WriterValues && GenerationOf(registry, value) == generation)
        ++value;
    // The key already exists after the first run, so this relies on CreateKey succeeding for an
    // existing key.
    if (!registry.CreateKey(HiveLocalMachine, Root))
        _exit(3);
    // Exit code 5 means the limit was reached without a kill, and the parent then reports an
    // unexpected status.
    for (; generation < 100000; ++generation, value = 0) {
        for (; value < WriterValues; ++value) {
            if (!registry.SetBinary(HiveLocalMachine, Root, "v" + std::to_string(value),
                                    Generation(static_cast<uint32_t>(generation))))
                _exit(4);
        }
    }
    _exit(5);
}

TEST_F(CRegistryTest, WriterKilledMidStreamLeavesOldOrNewValues)
{
    // Kill points all over the stream: the first transactions, single page
    // writes, and later ones that include checkpoints into the database.
    for (long killAfter : {3L, 8L, 13L, 29L, 57L, 101L, 222L, 467L, 1009L, 2203L, 3001L}) {
        // The folder is shared by all iterations, so each writer resumes where the one killed
        // before it stopped.
        pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0)
            RunWriter(temp.Path(), killAfter);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        // Exit codes 3 to 5 from RunWriter, or any other end, fail here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "writer ended with status " << status << " before write " << killAfter;

        // Written in order v0..v5, one generation after another: each value
        // is whole, and none is ahead of the one before it or more than one
        // generation behind v0.
        CRegistry registry(temp.Path());
        // This registry is destroyed at the end of each iteration, before the next fork.
        std::vector<int64_t> generations;
        for (int value = 0; value < WriterValues; ++value)
            generations.push_back(GenerationOf(registry, value));
        for (int value = 0; value < WriterValues; ++value) {
            ASSERT_NE(generations[value], Torn) << "value " << value << ", kill after " << killAfter;
            // Missing counts as one generation before the first, so v0 at 0 with v1 not yet
            // written gives -1, which satisfies both this bound and the order below.
            EXPECT_GE(generations[value], generations[0] - 1) << "value " << value << ", kill after " << killAfter;
            if (value > 0) {
                EXPECT_LE(generations[value], generations[value - 1]) << "value " << value;
            }
        }
    }
}

TEST_F(CRegistryTest, TwoProcessesWritingAtOnceBothSucceed)
{
    constexpr int Writes = 40;
    // Used as a start gate: neither child writes anything to it, and they wait for end of file
    // instead.
    int gate[2];
    ASSERT_EQ(pipe(gate), 0);
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = fork();
        ASSERT_GE(children[c], 0);
        if (children[c] == 0) {
            // Each child drops its copy of the write end; read sees end of file only after the
            // parent has closed its own, which happens once both children exist.
            close(gate[1]);
            char byte;
            if (read(gate[0], &byte, 1) != 0) // both start when the gate closes
                _exit(6);
            CRegistry registry(temp.Path());
            const std::string key = Root + "\\Writer" + std::to_string(c);
            if (!registry.CreateKey(HiveLocalMachine, key))
                _exit(7);
            for (uint32_t i = 0; i < Writes; ++i) {
                if (!registry.SetNumber(HiveLocalMachine, key, "n" + std::to_string(i), i)
                    || !registry.SetNumber(HiveLocalMachine, Root, "last" + std::to_string(c), i))
                    _exit(8);
            }
            _exit(0);
        }
    }
    // Closing the write end in the parent releases both children at about the same moment.
    close(gate[0]);
    close(gate[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
    }
    CRegistry registry(temp.Path());
    for (int c = 0; c < 2; ++c) {
        uint32_t number = 0;
        EXPECT_TRUE(registry.QueryNumber(HiveLocalMachine, Root, "last" + std::to_string(c), number));
        // Both children's last writes to the shared key are there, so neither process lost its
        // writes to the other.
        EXPECT_EQ(number, Writes - 1u);
        std::string name;
        // Values under each writer's own key are in insertion order, so index 39 is the last of
        // the 40 names written.
        EXPECT_TRUE(registry.EnumValue(HiveLocalMachine, Root + "\\Writer" + std::to_string(c), Writes - 1, name));
        EXPECT_EQ(name, "n" + std::to_string(Writes - 1));
    }
}

} // namespace
