// The composition root: the one place that knows every layer. It puts the
// real platform (clock, system queries, registry) under the machine the
// environment chooses, the computer's own Wi-Fi or the simulated adapter, and
// runs the program on it.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "nm/CNmMachine.h"
#include "platform/CDesktopRegistry.h"
#include "platform/CLinuxSystem.h"
#include "platform/CRegistry.h"
#include "platform/RealClock.h"
#include "platform/StateDirectory.h"
#include "program/Backend.h"
#include "program/CEndSignals.h"
#include "program/CZarnwellProgram.h"
#include "sim/CSimMachine.h"
#include "sim/SimCommand.h"
#include "sim/SimWorldFile.h"
#include "ui/framework/CTrayIcon.h"
#include "ui/framework/DesktopPlatform.h"
#include "ui/framework/QtThreadSanitizer.h"

namespace {

std::unique_ptr<CMachine> SimulatedMachine(CClock& clock, CSystem& system, CRegistry& registry)
{
    auto machine = std::make_unique<CSimMachine>(clock, system, registry);
    const std::string exePath = system.ModulePath();
    const std::string worldPath = SimWorldPath(exePath.substr(0, exePath.rfind('/') + 1));
    std::vector<std::string> problems;
    if (!machine->LoadWorld(worldPath, problems))
        fprintf(stderr,
                "zarnwell: %s: the simulated world cannot be read; the adapter starts with nothing around it\n",
                worldPath.c_str());
    for (const std::string& problem : problems)
        fprintf(stderr, "zarnwell: %s: %s\n", worldPath.c_str(), problem.c_str());
    return machine;
}

std::unique_ptr<CMachine> NetworkManagerMachine(CClock& clock, CSystem& system, CRegistry& registry)
{
    auto machine = std::make_unique<CNmMachine>(clock, system, registry, "");
    std::string problem;
    // It keeps listening: a NetworkManager that starts later brings its device.
    if (!machine->Start(problem))
        fprintf(stderr,
                "zarnwell: NetworkManager does not answer on the system bus (%s), so no Wi-Fi adapter can be "
                "managed; to try Zarnwell on its simulated adapter, start it with ZARNWELL_BACKEND=simulated\n",
                problem.c_str());
    return machine;
}

} // namespace

int main(int argc, char** argv)
{
    // Before any thread starts, so that only the signal thread takes them.
    CEndSignals::Block();

    // Without a desktop the toolkit would abort with an unhelpful message.
    std::string problem;
    if (!SelectDesktopPlatform(problem)) {
        fprintf(stderr, "zarnwell: %s\n", problem.c_str());
        return 1;
    }
    Backend backend;
    if (!ChooseBackend(getenv("ZARNWELL_BACKEND"), getenv("ZARNWELL_WORLD"), backend, problem)) {
        fprintf(stderr, "zarnwell: %s\n", problem.c_str());
        return 1;
    }

    std::vector<std::string> arguments(argv + 1, argv + argc);
    CRealClock clock;
    CLinuxSystem system;
    CRegistry registry(StateDirectory());
    CDesktopRegistry desktopKeys;
    registry.AddOwner(&desktopKeys);

    std::unique_ptr<CMachine> machine = backend == BackendSimulated
                                            ? SimulatedMachine(clock, system, registry)
                                            : NetworkManagerMachine(clock, system, registry);
    CZarnwellProgram program(*machine);
    program.controlPath = SimSocketPath();
    program.onMainWindow = [backend](CUi&, CApplicationDlg&) {
        fprintf(stderr, backend == BackendSimulated
                            ? "zarnwell: running on the simulated adapter (zarnwell-sim drives it; Ctrl+C ends)\n"
                            : "zarnwell: running on the computer's own Wi-Fi through NetworkManager (Ctrl+C ends)\n");
        if (!CTrayIcon::Available())
            fprintf(stderr, "zarnwell: this desktop shows no tray icons (no StatusNotifierItem host, no XEmbed "
                            "tray), so the window stays on the screen: closing it minimises it, and starting "
                            "zarnwell again brings it forward\n");
    };
    {
        // Every signal asks for the end, however many come: a second one is
        // never left blocked, and an early one ends the main window as it starts.
        CEndSignals signals([&](int) { program.RequestEnd(); });
        program.Run(arguments);
    }
    return program.app.exitStatus;
}
