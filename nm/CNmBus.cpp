/*
 * Runs every bus job on one worker thread. Run and Post queue jobs under queueMutex and set the
 * work event. Loop takes them in order, reading incoming messages before and after each one, and
 * once the queue is empty it marks the finished jobs done under the clock's mutex, which wakes
 * Run's waiter. A second thread polls the bus socket and an eventfd and wakes the loop when data
 * arrives. Stop sets stopping, wakes both threads and ends them.
 */
#include "nm/CNmBus.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <sdbus-c++/sdbus-c++.h>


#include "nm/BusConnection.h"
#include "platform/ThreadName.h"

CNmBus::CNmBus(CClock& clock, std::string address)
    : clock(clock), address(std::move(address)), work(clock, CEvent::AutoReset)
{
}

CNmBus::~CNmBus()
{
    // Both threads use the connection, so they are ended before it is freed.
    Stop();
    connection.reset();
    if (stopFd >= 0)
        close(stopFd);
}

void CNmBus::Stop()
{
    {
        std::lock_guard lock(queueMutex);
        stopping = true;
    }
    readCondition.notify_all();
    if (stopFd >= 0) {
        uint64_t one = 1;
        (void)!write(stopFd, &one, sizeof one);
    }
    // A call still waiting for an answer that will not come ends now.
    if (busFd >= 0)
        shutdown(busFd, SHUT_RDWR);
    work.Set();
    if (watchThread.joinable())
        watchThread.join();
    if (busThread.HasThread()) {
        // A bus thread stuck for more than a second is terminated rather than waited for.
        if (busThread.WaitFor(Ms(1000)))
            busThread.Release();
        else
            busThread.Terminate();
    }
}

bool CNmBus::Start(Job setup, std::string& problem)
{
    try {
        connection = ConnectToBus(SystemBusAddress(address));
        // Kept so Watch can poll the socket and Stop can shut it down.
        busFd = connection->getEventLoopPollData().fd;
    } catch (const sdbus::Error& error) {
        connection.reset();
        problem = error.getMessage();
        return false;
    }
    stopFd = eventfd(0, EFD_CLOEXEC);
    busThread.Start(clock, [this] { Loop(); });
    watchThread = std::thread([this] { Watch(); });
    // Queued and waited for like any job, so setup finishes before later jobs run.
    Run(std::move(setup));
    return true;
}

bool CNmBus::Run(Job job)
{
    if (!connection)
        return false;
    auto pending = std::make_shared<Pending>();
    pending->job = std::move(job);
    {
        std::lock_guard lock(queueMutex);
        // After Stop nothing is queued, and the caller returns false at once instead of waiting
        // forever.
        if (stopping)
            return false;
        queue.push_back(pending);
    }
    work.Set();
    std::unique_lock lock(clock.Mutex());
    // done is set only once the queue has emptied, so Run also waits for jobs queued after its
    // own.
    clock.WaitLocked(lock, [&] { return pending->done; }, std::nullopt);
    return true;
}

void CNmBus::Post(Job job)
{
    auto pending = std::make_shared<Pending>();
    pending->job = std::move(job);
    {
        std::lock_guard lock(queueMutex);
        if (stopping)
            return;
        queue.push_back(pending);
    }
    work.Set();
}

void CNmBus::Loop()
{
    NameThisThread("nm bus");
    for (;;) {
        // The event is auto-reset: several Sets before one Wait give a single wake, which is why
        // the inner loop empties the whole queue.
        work.Wait();
        Drain();
        for (;;) {
            std::shared_ptr<Pending> next;
            {
                std::lock_guard lock(queueMutex);
                if (queue.empty())
                    break;
                next = queue.front();
                queue.pop_front();
            }
            try {
                next->job(*connection);
            } catch (const sdbus::Error&) {
                // A job reports its own failures; one that let an error out simply ends.
            }
            // Handles the signals that came with this job's replies before the next job starts.
            Drain();
            finished.push_back(next);
        }
        // Idle: whoever waited is done.
        {
            std::lock_guard lock(clock.Mutex());
            for (const auto& pending : finished)
                pending->done = true;
            clock.NotifyLocked();
        }
        finished.clear();
        std::lock_guard lock(queueMutex);
        if (stopping) {
            // Whoever still waits is told the bus is gone.
            std::lock_guard clockLock(clock.Mutex());
            for (const auto& pending : queue)
                pending->done = true;
            clock.NotifyLocked();
            queue.clear();
            return;
        }
    }
}

void CNmBus::Drain()
{
    try {
        while (connection->processPendingRequest()) {
        }
    } catch (const sdbus::Error&) {
        // The connection broke; the watcher sees it hang up.
    }
    {
        std::lock_guard lock(queueMutex);
        // Clearing unread releases the watcher blocked in readCondition.wait.
        unread = false;
    }
    readCondition.notify_all();
}

void CNmBus::Watch()
{
    NameThisThread("nm bus watch");
    pollfd fds[2] = {{busFd, POLLIN, 0}, {stopFd, POLLIN, 0}};
    for (;;) {
        fds[0].revents = fds[1].revents = 0;
        if (poll(fds, 2, -1) < 0)
            continue;
        if (fds[1].revents)
            return;
        // Wakes the loop once more, and the watcher stops polling a socket that is gone.
        if (fds[0].revents & (POLLHUP | POLLERR | POLLNVAL)) {
            work.Set();
            return;
        }
        std::unique_lock lock(queueMutex);
        unread = true;
        lock.unlock();
        work.Set();
        lock.lock();
        // Waits until Drain has read the data, since the still-readable socket would otherwise
        // wake the loop again and again.
        readCondition.wait(lock, [&] { return !unread || stopping; });
        if (stopping)
            return;
    }
}
