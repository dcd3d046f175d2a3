/*
 * Tests CNamedMutex, a lock shared across processes and kept as a NAME.lock file in a folder.
 * Create reports whether another holder already has it, Close releases it, and a killed holder's
 * lock frees itself. The folder is XDG_RUNTIME_DIR when that is a private folder of the user's,
 * and the state folder from its environment variable otherwise. The fixture points XDG_RUNTIME_DIR
 * at a temp folder and restores it afterwards, and a forked child gives a second process's view.
 */
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/CNamedMutex.h"
#include "tests/support/SavedEnvironment.h"
#include "tests/support/TempDir.h"

namespace {

class CNamedMutexTest : public ::testing::Test {
protected:
    // Done in the constructor, before any test body, so every mutex made in a test finds its
    // folder inside the temp folder.
    CNamedMutexTest()
    {
        const char* value = std::getenv("XDG_RUNTIME_DIR");
        saved = value ? std::optional<std::string>(value) : std::nullopt;
        setenv("XDG_RUNTIME_DIR", temp.Path().c_str(), 1);
    }
    ~CNamedMutexTest() override
    {
        if (saved)
            setenv("XDG_RUNTIME_DIR", saved->c_str(), 1);
        else
            unsetenv("XDG_RUNTIME_DIR");
    }

    // What a second process sees: 0 free (it got the mutex), 1 already
    // existed, 2 failure.
    static int OtherProcessSees(const std::string& name)
    {
        // The child makes its own mutex and reports through its exit code; _exit skips the atexit
        // handlers it inherited from the parent.
        pid_t child = fork();
        if (child == 0) {
            CNamedMutex mutex;
            bool existed = false;
            _exit(!mutex.Create(name, existed) ? 2 : existed ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // -1 when the child ended by a signal instead of exiting.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::optional<std::string> saved;
    CTempDir temp;
};

TEST_F(CNamedMutexTest, SecondHolderSeesItUntilClosed)
{
    CNamedMutex mutex;
    bool existed = true;
    // The lock file appears at Create and stays while the lock is held.
    ASSERT_TRUE(mutex.Create("Application_Q7K2X", existed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(std::filesystem::exists(temp.File("Application_Q7K2X.lock")));
    EXPECT_EQ(OtherProcessSees("Application_Q7K2X"), 1);
    EXPECT_EQ(OtherProcessSees("Other"), 0);

    // In the same process too, as with a second handle.
    CNamedMutex second;
    ASSERT_TRUE(second.Create("Application_Q7K2X", existed));
    EXPECT_TRUE(existed);

    mutex.Close();
    EXPECT_EQ(OtherProcessSees("Application_Q7K2X"), 0);
}

TEST_F(CNamedMutexTest, CrashedHolderReleasesIt)
{
    // The pipe makes the parent wait until the child holds the lock before it tries the lock
    // itself.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    pid_t holder = fork();
    ASSERT_GE(holder, 0);
    if (holder == 0) {
        CNamedMutex mutex;
        bool existed = false;
        char byte = mutex.Create("Application_Q7K2X", existed) && !existed ? 'y' : 'n';
        if (write(ready[1], &byte, 1) != 1)
            _exit(1);
        pause(); // until killed
        _exit(0);
    }
    close(ready[1]);
    char byte = 0;
    ASSERT_EQ(read(ready[0], &byte, 1), 1);
    close(ready[0]);
    EXPECT_EQ(byte, 'y');

    CNamedMutex mutex;
    bool existed = false;
    // While the child lives, Create still succeeds but reports that the lock existed.
    EXPECT_TRUE(mutex.Create("Application_Q7K2X", existed));
    EXPECT_TRUE(existed);

    // After SIGKILL the child never runs Close, yet the next Create finds the lock free, so the
    // release comes from the process ending.
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(mutex.Create("Application_Q7K2X", existed));
    EXPECT_FALSE(existed);
}

TEST_F(CNamedMutexTest, BadNamesAndFoldersFail)
{
    CNamedMutex mutex;
    bool existed = true;
    // An empty name and a name that climbs out of the folder both fail, and the failure sets
    // existed back to false.
    EXPECT_FALSE(mutex.Create("", existed));
    EXPECT_FALSE(mutex.Create("../escape", existed));
    EXPECT_FALSE(existed);
}

TEST_F(CNamedMutexTest, RuntimeFolderThatCannotHoldTheFileFallsBackToTheStateFolder)
{
    CSavedEnvironment environment{"ZARNWELL_STATE_DIR"};
    setenv("ZARNWELL_STATE_DIR", temp.File("state").c_str(), 1);
    // The runtime folder does not exist, so the lock goes to the state folder, which Create makes
    // when it is missing.
    setenv("XDG_RUNTIME_DIR", temp.File("missing").c_str(), 1);
    CNamedMutex mutex;
    bool existed = true;
    ASSERT_TRUE(mutex.Create("Application_Q7K2X", existed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(std::filesystem::exists(temp.File("state/Application_Q7K2X.lock")));
    EXPECT_EQ(OtherProcessSees("Application_Q7K2X"), 1);

    // Neither folder can hold it: no lock at all.
    mutex.Close();
    // A plain file named "file" makes file/state impossible to create, so with both folders
    // unusable Create fails.
    std::ofstream(temp.File("file")) << "x";
    setenv("ZARNWELL_STATE_DIR", temp.File("file/state").c_str(), 1);
    EXPECT_FALSE(mutex.Create("Application_Q7K2X", existed));
}

// A runtime folder someone else could write to, or could point elsewhere, is
// no place for the lock: the state folder holds it instead.
TEST_F(CNamedMutexTest, OnlyAPrivateRuntimeFolderOfTheUsersHoldsTheLock)
{
    CSavedEnvironment environment{"ZARNWELL_STATE_DIR"};
    setenv("ZARNWELL_STATE_DIR", temp.File("state").c_str(), 1);
    namespace fs = std::filesystem;
    struct Case {
        const char* name;
        std::string runtime; // XDG_RUNTIME_DIR
        std::function<void(const std::string&)> make;
        bool used;
    };
    // Makes a folder and sets its mode exactly, whatever the umask allowed.
    auto folder = [](fs::perms mode) {
        return [mode](const std::string& path) {
            fs::create_directory(path);
            fs::permissions(path, mode);
        };
    };
    std::vector<Case> cases = {
        {"private", temp.File("private"), folder(fs::perms::owner_all), true},
        {"others may read it", temp.File("readable"),
         folder(fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec), true},
        {"the group may write", temp.File("group"), folder(fs::perms::owner_all | fs::perms::group_all), false},
        {"anyone may write", temp.File("shared"), folder(fs::perms::all | fs::perms::sticky_bit), false},
        // Made where the test runs, so only the rule refuses it.
        {"relative", "relative", folder(fs::perms::owner_all), false},
        {"a link to a private folder", temp.File("link"),
         [&](const std::string& path) {
             folder(fs::perms::owner_all)(temp.File("target"));
             fs::create_directory_symlink(temp.File("target"), path);
         },
         false},
        {"a file", temp.File("file"), [](const std::string& path) { std::ofstream(path) << "x"; }, false},
    };
    // Only root can give the folder to another user, so that case is added only then.
    if (geteuid() == 0)
        cases.push_back({"another user's", temp.File("theirs"),
                         [&](const std::string& path) {
                             folder(fs::perms::owner_all)(path);
                             ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
                         },
                         false});
    const std::string inState = temp.File("state/Application_Q7K2X.lock");
    const fs::path before = fs::current_path();
    // The working directory moves into the temp folder so that the relative case's folder is made
    // there; it is put back after the loop.
    fs::current_path(temp.Path());
    for (const Case& c : cases) {
        c.make(c.runtime);
        setenv("XDG_RUNTIME_DIR", c.runtime.c_str(), 1);
        // With the state folder's lock removed first, whether it exists afterwards shows which
        // folder this case used.
        fs::remove(inState);
        // Each mutex lives only for its own pass of the loop, so the last case's lock is gone
        // before the next Create and existed can be false each time.
        CNamedMutex mutex;
        bool existed = true;
        if (!mutex.Create("Application_Q7K2X", existed)) {
            ADD_FAILURE() << c.name;
            continue;
        }
        EXPECT_FALSE(existed) << c.name;
        EXPECT_EQ(mutex.Folder(), c.used ? c.runtime : temp.File("state")) << c.name;
        EXPECT_EQ(fs::exists(inState), !c.used) << c.name;
        EXPECT_EQ(OtherProcessSees("Application_Q7K2X"), 1) << c.name;
    }
    fs::current_path(before);
}

TEST_F(CNamedMutexTest, WithoutRuntimeFolderUsesStateFolder)
{
    // With no runtime folder at all, the state folder is used directly; this test saves and
    // restores the state variable itself.
    unsetenv("XDG_RUNTIME_DIR");
    const char* state = std::getenv("ZARNWELL_STATE_DIR");
    std::optional<std::string> savedState = state ? std::optional<std::string>(state) : std::nullopt;
    setenv("ZARNWELL_STATE_DIR", temp.File("state").c_str(), 1);
    CNamedMutex mutex;
    bool existed = true;
    EXPECT_TRUE(mutex.Create("Application_Q7K2X", existed));
    EXPECT_FALSE(existed);
    EXPECT_TRUE(std::filesystem::exists(temp.File("state/Application_Q7K2X.lock")));
    mutex.Close();
    if (savedState)
        setenv("ZARNWELL_STATE_DIR", savedState->c_str(), 1);
    else
        unsetenv("ZARNWELL_STATE_DIR");
}

} // namespace
