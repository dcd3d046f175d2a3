/*
 * Starts sway headless in a private temporary folder, waits until its IPC socket and Wayland
 * socket exist or it exits, and reads its layout through swaymsg. A missing binary or failed start
 * sets problem and leaves compositor empty, which is what Usable reports; the destructor ends the
 * compositor only when one is held.
 */
#include "tests/support/Sway.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "tests/support/Wakeups.h"

namespace {

constexpr uid_t nobody = 65534;

} // namespace

CSway::CSway()
{
    if (access("/usr/bin/sway", X_OK) != 0) {
        problem = "sway is not installed (scripts/deps installs it)";
        return;
    }
    const std::string run = folder.File("run");
    // owner_all leaves the runtime folder at mode 0700, readable by its owner alone.
    std::filesystem::create_directory(run);
    std::filesystem::permissions(run, std::filesystem::perms::owner_all);
    std::ofstream(folder.File("config")) << "output HEADLESS-1 resolution 1024x768\n";
    std::vector<std::string> argv = {"/usr/bin/sway", "-c", folder.File("config")};
    // As root, the run folder is handed to the unprivileged user and the temporary folder opened
    // to 0755 so that user can reach the config; setpriv is put in front of argv to switch user
    // and group and clear supplementary groups.
    if (geteuid() == 0) {
        if (chown(run.c_str(), nobody, nobody) != 0 || chmod(folder.Path().c_str(), 0755) != 0) {
            problem = "cannot hand " + run + " to the user nobody";
            return;
        }
        argv.insert(argv.begin(), {"/usr/bin/setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"});
    }
    // The folder watch and exit watch exist before the spawn, so a socket appearing or sway
    // exiting right after it still wakes Until.
    CWakeups wakeups;
    wakeups.Folder(run);
    compositor = std::make_unique<CSpawnedProcess>(
        argv,
        std::vector<std::string>{"PATH=/usr/bin:/bin", "XDG_RUNTIME_DIR=" + run, "HOME=" + folder.Path(),
                                 "WLR_BACKENDS=headless", "WLR_LIBINPUT_NO_DEVICES=1", "WLR_RENDERER=pixman"},
        folder.File("sway.log"));
    wakeups.Exit(compositor->Pid());
    auto ready = [&] {
        // The IPC socket's name is found by scanning the run folder for entries starting
        // "sway-ipc."; the last one listed wins.
        for (const auto& entry : std::filesystem::directory_iterator(run))
            if (entry.path().filename().string().starts_with("sway-ipc."))
                ipcSocket = entry.path().string();
        return !ipcSocket.empty() && std::filesystem::exists(Socket());
    };
    // Until also returns true when sway has exited, so ready is checked again: only both sockets
    // make it usable, otherwise the log is named.
    if (!wakeups.Until([&] { return ready() || !compositor->Running(); }, std::chrono::seconds(10)) || !ready()) {
        problem = "sway did not start, see " + folder.File("sway.log");
        compositor.reset();
    }
}

CSway::~CSway()
{
    if (compositor)
        compositor->End(std::chrono::seconds(5));
}

std::string CSway::Holds(const std::string& appId)
{
    // The tree from swaymsg is piped into a Python script that walks tiled and floating children
    // and prints type and size of each node whose app_id equals appId, with no separator between
    // matches.
    const std::string command =
        "swaymsg -s '" + ipcSocket + "' -t get_tree | python3 -c '\n"
        "import json, sys\n"
        "def walk(node):\n"
        "    if node.get(\"app_id\") == \"" + appId + "\":\n"
        "        print(node[\"type\"], \"%dx%d\" % (node[\"rect\"][\"width\"], node[\"rect\"][\"height\"]), end=\"\")\n"
        "    for child in node.get(\"nodes\", []) + node.get(\"floating_nodes\", []):\n"
        "        walk(child)\n"
        "walk(json.load(sys.stdin))'";
    std::string held;
    FILE* pipe = popen(command.c_str(), "r");
    char buffer[256];
    // fread returns 0 at end of output, ending the loop; everything read is kept.
    while (size_t n = fread(buffer, 1, sizeof buffer, pipe))
        held.append(buffer, n);
    pclose(pipe);
    return held;
}
