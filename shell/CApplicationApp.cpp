#include "shell/CApplicationApp.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/CPlatformServices.h"
#include "platform/CSystem.h"
#include "platform/ProcessInfo.h"
#include "platform/StateDirectory.h"

namespace {
CApplicationApp* theApp = nullptr;
constexpr char instanceName[] = "Application_Q7K2X";
}

CApplicationApp& App()
{
    return *theApp;
}

CApplicationApp::CApplicationApp(CDriverLibrary& library, const CPlatformServices& services)
    : systemInfo(services.system), adapter(library, services), system(services.system)
{
    theApp = this;
}

CApplicationApp::~CApplicationApp()
{
    theApp = nullptr;
}

bool CApplicationApp::InitInstance(const std::vector<std::string>& arguments)
{
    if (StartUp(arguments) && runMainWindow)
        runMainWindow();
    instanceDoor.reset();
    return false;
}

void CApplicationApp::CallRunningInstance()
{
    // The launcher's token lets the running window take the focus: Wayland's
    // xdg-activation token, or X11's startup notification id.
    const char* token = std::getenv("XDG_ACTIVATION_TOKEN");
    if (!token || !*token)
        token = std::getenv("DESKTOP_STARTUP_ID");
    std::string line = "show";
    if (token && *token && !std::strpbrk(token, "\r\n"))
        line += std::string(" ") + token;
    if (!CLineServer::Fits(DoorPath())) {
        SayDoorTooLong("the running copy cannot be asked to show its window");
        return;
    }
    std::string reply;
    CLineServer::Ask(DoorPath(), line, reply);
}

std::string CApplicationApp::DoorPath() const
{
    return instanceMutex.Folder() + "/" + instanceName + ".sock";
}

void CApplicationApp::SayDoorTooLong(const char* consequence) const
{
    fprintf(stderr,
            "zarnwell: %s is too long for a socket, so %s; a shorter $XDG_RUNTIME_DIR or ZARNWELL_STATE_DIR "
            "mends it\n",
            DoorPath().c_str(), consequence);
}

bool CApplicationApp::StartUp(const std::vector<std::string>& arguments)
{
    // Another instance holding the lock ends this one silently; no lock at
    // all ends it too, with a word why, as two copies could then run.
    bool alreadyRunning = false;
    if (!instanceMutex.Create(instanceName, alreadyRunning)) {
        fprintf(stderr,
                "zarnwell: cannot make the single-instance lock file in $XDG_RUNTIME_DIR or in the state folder "
                "(%s), so it does not start; ZARNWELL_STATE_DIR chooses another state folder\n",
                StateDirectoryPath(geteuid() == 0).c_str());
        exitStatus = 1;
        return false;
    }
    if (alreadyRunning) {
        instanceMutex.Close();
        CallRunningInstance();
        return false; // silently, when the running copy could be asked
    }
    // Starting it again from the desktop's menu is how a user reaches a
    // program whose tray icon cannot be seen: that start shows this one.
    if (!CLineServer::Fits(DoorPath()))
        SayDoorTooLong("starting it again cannot show this window");
    instanceDoor = std::make_unique<CLineServer>(DoorPath(), [this](std::string_view line) -> std::string {
        if (!line.starts_with("show"))
            return "error: unknown request";
        if (secondStart)
            secondStart(std::string(line.substr(std::min<size_t>(line.size(), 5))));
        return "ok";
    });
    if (!instanceDoor->Start())
        instanceDoor.reset();

    startHidden = 0;
    if (arguments.size() == 1 && arguments[0] == "hide")
        startHidden = 1;

    exePath = system.ModulePath();
    exeDir = exePath.substr(0, exePath.rfind('/') + 1);
    uint16_t version[4] = {};
    char text[32] = "V";
    if (ReadFileVersion(exePath, version))
        snprintf(text, sizeof text, "V%d.%d.%d.%d", version[0], version[1], version[2], version[3]);
    versionText = text;
    osKind = systemInfo.osKind;

    if (osKind > 4 && !system.IsElevated()) {
        instanceDoor.reset();
        instanceMutex.Close();
        system.RelaunchElevated(exePath, arguments, exeDir);
        return false;
    }

    if (startServices)
        startServices();

    // Language and settings come before the adapter's workers: the access
    // point they may bring up is named and keyed from them, and a worker
    // then never reads them half-written.
    language.Load(exeDir, system.DefaultLocaleId());
    settings.LoadSettings(exeDir, language.lcid);
    skin.BuildSkinPaths(exeDir, language.lcid, osKind);

    adapter.osKind = osKind;
    adapter.exeDir = exeDir;
    memcpy(adapter.apDefaultSsid, settings.apDefaultSsid, sizeof adapter.apDefaultSsid);
    adapter.lcid = language.lcid;
    adapter.networkMode = adapter.LoadNetworkMode();
    adapter.StartDeviceWatch();
    adapter.StartTicker();

    shownAdapterState = AdapterReady;
    shownLinkState = LinkDisconnected;
    currentMode = adapter.networkMode != 0 ? ModeSoftAp : ModeStation;
    wpsListRefresh = 0;
    softApTabActive = 0;
    return true;
}
