// One tick of the adapter's ticker on the real clock, as an idle program
// makes it twice a second: the ticker sets the device watch's and the button
// watch's events and sleeps; each watcher wakes, finds nothing to do and
// waits again. Here the sleep is 3 ms, so a run holds many ticks:
//
//   zarnwell_bench_clock
//
// Reports the CPU time of the whole process a tick and, as counters, the
// voluntary and involuntary context switches a tick (getrusage): one
// voluntary switch a thread is what the design asks for.
#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <atomic>

#include "platform/Event.h"
#include "platform/RealClock.h"
#include "platform/WorkerThread.h"

namespace {

void TickerTick(benchmark::State& state)
{
    CRealClock clock;
    CEvent deviceWatch(clock, CEvent::AutoReset);
    CEvent buttonWatch(clock, CEvent::AutoReset);
    std::atomic<bool> run = true;
    CWorkerThread watchers[2];
    watchers[0].Start(clock, [&] {
        while (run)
            deviceWatch.Wait();
    });
    watchers[1].Start(clock, [&] {
        while (run)
            buttonWatch.Wait();
    });
    rusage before{}, after{};
    getrusage(RUSAGE_SELF, &before);
    for (auto _ : state) {
        deviceWatch.Set();
        buttonWatch.Set();
        clock.Sleep(Ms(3));
    }
    getrusage(RUSAGE_SELF, &after);
    run = false;
    deviceWatch.Set();
    buttonWatch.Set();
    for (CWorkerThread& watcher : watchers)
        watcher.WaitFor(Ms(1000));
    const double ticks = double(state.iterations());
    state.counters["voluntary"] = double(after.ru_nvcsw - before.ru_nvcsw) / ticks;
    state.counters["involuntary"] = double(after.ru_nivcsw - before.ru_nivcsw) / ticks;
}
BENCHMARK(TickerTick)->Iterations(1000)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
