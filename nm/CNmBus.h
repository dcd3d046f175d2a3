#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/Event.h"
#include "platform/WorkerThread.h"

namespace sdbus {
class IConnection;
}

// One connection to the system bus and the thread every conversation on it
// runs on. Callers hand it jobs and wait for them; signals are dispatched on
// the same thread, so a job that returns has seen every signal that arrived
// before its last reply. The thread is a worker on the clock: while it works,
// mock time stands still, and when it waits, it waits on the clock. A second,
// plain thread only watches the socket and wakes it when something came.
class CNmBus {
public:
    using Job = std::function<void(sdbus::IConnection&)>;

    // `address` names the bus; empty: the system bus.
    CNmBus(CClock& clock, std::string address);
    ~CNmBus();
    CNmBus(const CNmBus&) = delete;
    CNmBus& operator=(const CNmBus&) = delete;

    // Connects and starts the threads; false with `problem` set when the bus
    // cannot be reached. `setup` runs first on the bus thread.
    bool Start(Job setup, std::string& problem);
    // Ends both threads; a call still waiting for an answer ends at once. What
    // the signal handlers use may go after this.
    void Stop();
    bool Running() const { return connection != nullptr; }
    CClock& Clock() { return clock; }

    // Runs `job` on the bus thread and waits, on the clock, until it, the
    // signals it brought and whatever they set off are handled and the bus is
    // idle. False when the bus is not running. A job must own what it uses: a
    // caller that is ended meanwhile does not wait.
    bool Run(Job job);
    // From any thread, a signal's handler included: `job` runs on the bus
    // thread, and the caller does not wait for it.
    void Post(Job job);

private:
    struct Pending {
        Job job;
        bool done = false; // guarded by the clock's mutex
    };

    void Loop();
    void Watch();
    void Drain();

    CClock& clock;
    std::string address;
    std::unique_ptr<sdbus::IConnection> connection;
    int busFd = -1;
    int stopFd = -1;
    CEvent work;
    std::mutex queueMutex;
    std::deque<std::shared_ptr<Pending>> queue; // guarded by queueMutex
    std::vector<std::shared_ptr<Pending>> finished; // the bus thread's own
    bool stopping = false;                       // guarded by queueMutex
    // The watcher's hand-off: the socket has data the bus thread has not read yet.
    std::condition_variable readCondition;
    bool unread = false; // guarded by queueMutex
    CWorkerThread busThread;
    std::thread watchThread;
};
