#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

// A daemon a test starts: `argv` run with exactly the environment `env`
// ("NAME=value"), standard output and error appended to `logFile`. It is
// ended (SIGKILL, by its id) by Kill or when this object goes.
class CSpawnedProcess {
public:
    CSpawnedProcess(const std::vector<std::string>& argv, const std::vector<std::string>& env,
                    const std::string& logFile);
    ~CSpawnedProcess();
    CSpawnedProcess(const CSpawnedProcess&) = delete;
    CSpawnedProcess& operator=(const CSpawnedProcess&) = delete;

    pid_t Pid() const { return pid; }
    // False once the process has ended, by itself or killed.
    bool Running();
    void Kill();
    // Asks it to end (SIGTERM) and waits for that, at most `limit`; then kills it.
    void End(std::chrono::milliseconds limit);

private:
    pid_t pid = -1;
};
