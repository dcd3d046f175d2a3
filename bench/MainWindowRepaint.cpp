// The main window with the list of a world's networks, painted whole again
// and again on the offscreen platform; prints the median in microseconds:
//
//   zarnwell_bench_repaint WORLD_FILE [TIMES]
//
// The program runs as the executable runs it, on a mock clock so that the
// list is there without waiting; its state lives in a folder of its own.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/CLinuxSystem.h"
#include "platform/CRegistry.h"
#include "platform/MockClock.h"
#include "program/CZarnwellProgram.h"
#include "sim/CSimMachine.h"
#include "ui/CApplicationDlg.h"
#include "ui/framework/CUiDriver.h"

using namespace std::chrono_literals;

namespace {

// The running system, elevated and current, its install folder this build's.
class CBenchSystem final : public CSystem {
public:
    std::string ModulePath() override
    {
        const std::string self = system.ModulePath();
        return self.substr(0, self.rfind('/') + 1) + "zarnwell";
    }
    COsVersionInfo OsVersion() override { return system.OsVersion(); }
    bool IsWow64() override { return false; }
    bool IsElevated() override { return true; }
    void RelaunchElevated(const std::string&, const std::vector<std::string>&, const std::string&) override {}
    uint32_t DefaultLocaleId() override { return 1033; }

private:
    CLinuxSystem system;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: zarnwell_bench_repaint WORLD_FILE [TIMES]\n");
        return 2;
    }
    const int times = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    char pattern[] = "/tmp/zarnwell-repaint-XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string scratch = pattern;
    setenv("XDG_RUNTIME_DIR", scratch.c_str(), 1);

    std::vector<double> micros;
    {
        CMockClock clock;
        clock.Participate();
        CBenchSystem system;
        CRegistry registry(scratch);
        CSimMachine machine(clock, system, registry);
        std::vector<std::string> problems;
        if (!machine.LoadWorld(argv[1], problems) || !problems.empty())
            std::fprintf(stderr, "zarnwell_bench_repaint: cannot read all of %s\n", argv[1]);
        CZarnwellProgram program(machine);
        std::unique_ptr<CUiDriver> driver;
        program.onMainWindow = [&](CUi& ui, CApplicationDlg& window) {
            driver = std::make_unique<CUiDriver>(ui);
            // Inside the main window's loop, once the first scan has listed the world.
            driver->At(20s, [&] {
                for (int i = 0; i < times; ++i) {
                    const auto start = std::chrono::steady_clock::now();
                    window.Render();
                    micros.push_back(
                        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
                }
                program.RequestEnd();
            });
        };
        program.Run({});
        clock.Leave();
    }
    std::filesystem::remove_all(scratch);
    if (micros.empty())
        return 1;
    std::sort(micros.begin(), micros.end());
    std::printf("%.1f\n", micros[micros.size() / 2]);
    return 0;
}
