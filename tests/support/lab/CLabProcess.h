#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

// A file or folder of the test's laid over one of the machine's, seen only by
// the process (and its children) it is given to.
struct CLabMount {
    std::string source;
    std::string target;
};

struct CLabProcessOptions {
    // A network namespace the lab made (its name), or empty for the test's
    // own. A process in one also gets a mount namespace of its own with that
    // namespace's /sys, read-only, and the mounts below; its host name is its
    // own too.
    std::string netns;
    std::vector<CLabMount> mounts;
    std::vector<std::string> environment; // the whole environment, "NAME=value"
    std::string logFile;                  // standard output and error; /dev/null when empty
};

// A program the lab runs, started with `argv` (argv[0] a full path; never
// through a shell). It dies with the test process (SIGKILL when the thread
// that started it ends), and is ended by its id when this object goes. The
// constructor returns once the program runs.
class CLabProcess {
public:
    CLabProcess(std::vector<std::string> argv, CLabProcessOptions options); // throws std::runtime_error
    ~CLabProcess();
    CLabProcess(const CLabProcess&) = delete;
    CLabProcess& operator=(const CLabProcess&) = delete;

    pid_t Pid() const { return pid; }
    const std::string& Name() const { return argv0; }
    bool Running();
    void Signal(int signal);
    // The wait status once it ended by itself within `limit`.
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    // SIGTERM, SIGKILL after `grace`; the wait status, or nothing when it had
    // already been reaped.
    std::optional<int> Stop(std::chrono::milliseconds grace = std::chrono::seconds(5));

private:
    std::string argv0;
    pid_t pid = -1;
    std::optional<int> status;
};

struct CLabCommandResult {
    int exitCode = -1; // -1: ended by a signal or still running at the limit (then killed)
    std::string output;
};

// Runs a short command to its end, at most `limit`, its output captured in
// `outputFile` (overwritten).
CLabCommandResult RunLabCommand(const std::vector<std::string>& argv, const std::string& netns,
                                const std::string& outputFile,
                                std::chrono::milliseconds limit = std::chrono::seconds(10));

// The full path of a system program, from the system's own folders only;
// empty when it is not installed.
std::string FindSystemProgram(const std::string& name);

// A file's text; empty when it cannot be read.
std::string ReadTextFile(const std::string& path);
