/*
 * Finds the simulated world's settings file and loads it into a CSimWorld. SimWorldPath prefers an
 * environment variable over a path beside the executable. LoadSimWorld reads every section of the
 * profile file and sends each key to the settings object that the section's name selects. It keeps
 * the networks, connections and phones whose sections set and finish cleanly, then replaces the
 * world's configuration and lists with them. A refused key, section or entry is added as text to
 * the caller's problems list and does not stop the load.
 */
#include "sim/SimWorldFile.h"

#include <cstdlib>

#include "platform/AsciiCase.h"
#include "platform/CodePage.h"
#include "platform/ProfileFile.h"
#include "sim/CSimWorld.h"

// An unset or empty ZARNWELL_WORLD falls back to the default, so an exeDir of "/opt/app" gives
// "/opt/app/Sim/World.ini".
std::string SimWorldPath(const std::string& exeDir)
{
    const char* path = std::getenv("ZARNWELL_WORLD");
    if (path && *path)
        return path;
    return exeDir + "/Sim/World.ini";
}

// Returns false only when the file cannot be opened, and then the world is not touched; otherwise
// returns true even when problems were found. Problems are appended to the list, never cleared.
bool LoadSimWorld(const std::string& path, CSimWorld& world, std::vector<std::string>& problems)
{
    CProfileFile file;
    if (!file.Open(path))
        return false;
    // Everything is gathered into locals first, so the world changes only once the whole file has
    // been read.
    SimAdapterSettings adapter;
    SimComputerSettings computer;
    std::vector<SimNetwork> networks;
    std::vector<SimConnection> connections;
    std::vector<SimPhone> phones;
    for (const std::u16string& section : file.Sections()) {
        std::string name = Utf16ToUtf8(section);
        // Section names are compared after ASCII folding, so "ADAPTER" matches. List sections
        // match by prefix only, so "[Network2]" and "[NetworkHome]" each become a separate
        // network.
        std::string folded = FoldAscii(name);
        bool isAdapter = folded == "adapter";
        bool isComputer = folded == "computer";
        bool isNetwork = folded.starts_with("network");
        bool isConnection = folded.starts_with("connection");
        bool isPhone = folded.starts_with("phone");
        if (!isAdapter && !isComputer && !isNetwork && !isConnection && !isPhone) {
            problems.push_back("[" + name + "]: unknown section");
            continue;
        }
        // Fresh objects for each section keep one section's keys out of the next; only the object
        // for this section's kind is used.
        SimNetwork network;
        SimConnection connection;
        SimPhone phone;
        // A bad key of [Adapter] or [Computer] is left out; a bad key of any
        // other section leaves the whole section out.
        bool good = true;
        for (const std::u16string& key : file.Keys(section)) {
            // SSIDs and passphrases are taken as UTF-8 bytes whatever the file's encoding.
            std::string value = Utf16ToUtf8(file.GetString(section, key, u"", CProfileFile::maxLineChars));
            std::string keyText = Utf16ToUtf8(key);
            std::string error;
            bool set = isAdapter    ? adapter.Set(keyText, value, error)
                       : isComputer ? computer.Set(keyText, value, error)
                       : isNetwork  ? network.Set(keyText, value, error)
                       : isConnection ? connection.Set(keyText, value, error)
                                      : phone.Set(keyText, value, error);
            if (!set) {
                // Once a list-section key fails, good stays false for the rest of the section,
                // because later successes never set it back. Later keys are still tried and still
                // reported.
                good = isAdapter || isComputer;
                problems.push_back("[" + name + "] " + error +
                                   (good ? ": refused, its default stays" : ": refused with its section"));
            }
        }
        // error stays empty unless Finish runs and fails, and Finish runs only for a list section
        // with no refused key.
        std::string error;
        if (good && isNetwork && network.Finish(error))
            networks.push_back(network);
        else if (good && isConnection && connection.Finish(error))
            connections.push_back(connection);
        else if (good && isPhone && phone.Finish(error))
            phones.push_back(phone);
        if (!error.empty())
            problems.push_back("[" + name + "] " + error + ": refused with its section");
    }
    // Adapter and computer settings apply even after refused keys, which keep their defaults. The
    // lists are then emptied, so entries with no section in the file disappear.
    world.Configure(adapter);
    world.ConfigureComputer(computer);
    world.RemoveAllNetworks();
    world.RemoveAllConnections();
    world.RemoveAllPhones();
    // One error string serves every Add call and is pushed only when that call fails; later items
    // are still added.
    std::string error;
    for (SimNetwork& network : networks)
        if (!world.AddNetwork(network, error))
            problems.push_back(error);
    for (SimConnection& connection : connections)
        if (!world.AddConnection(connection, error))
            problems.push_back(error);
    for (SimPhone& phone : phones)
        if (!world.AddPhone(phone, error))
            problems.push_back(error);
    return true;
}
