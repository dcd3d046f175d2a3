/*
 * Shares an internet connection through the access-point adapter and runs a DHCP server for its
 * clients. SetInternetSharing first clears the sharing pair, the access point's sharing and its
 * address. When sharing is wanted, it picks an upstream connection with ChooseInternetConnection
 * and asks for sharing up to three times. Only then does it start the DHCP program and the access
 * point's sharing. The DHCP server is an external program started hidden from exeDir, told to quit
 * with "-q", and terminated by image name if it lingers.
 */
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "adapter/CAdapterWirelessZadidar.h"
#include "platform/CLauncher.h"
#include "platform/CSharingService.h"
#include "platform/CodePage.h"
#include "platform/CommandLine.h"

using namespace std::chrono_literals;

namespace {

constexpr char ServerAddress[] = "192.168.159.1";
constexpr char ServerMask[] = "255.255.255.0";
constexpr char FirstLease[] = "192.168.159.2";
constexpr char LastLease[] = "192.168.159.254";
constexpr char ServerImage[] = "DORAVEZ.exe";
// The number of entries in ConnectionTable, used both to clamp the library's count and to cap
// enumeration.
constexpr int MaxConnections = 10;
// A server that survives termination is given up on after this many tries.
constexpr int TerminateTries = 5;

// Media types the system's sharing service numbers.
constexpr uint32_t MediaLan = 3;
constexpr uint32_t MediaPppoe = 6;
constexpr uint32_t MediaBridge = 7;
constexpr uint32_t StatusConnected = 2;

// A text of a fixed field that may lack its terminator.
std::string FieldText(const char* field, size_t size)
{
    // strnlen bounds the read to the field, so a name without a terminator stops at its last byte.
    return std::string(field, strnlen(field, size));
}

template <size_t N>
void CopyText(char (&out)[N], std::string_view text)
{
    // Text is cut to N-1 bytes: with N 50, a 60-byte text keeps 49 bytes plus the terminator.
    size_t length = std::min(text.size(), N - 1);
    memcpy(out, text.data(), length);
    out[length] = '\0';
}

std::string ToLocal(const std::string& utf8)
{
    std::string local;
    // UTF-8 is converted to UTF-16, then to the local code page.
    Utf16ToLocal(Utf8ToUtf16(utf8), local);
    return local;
}

} // namespace

bool CAdapterWirelessZadidar::SetInternetSharing(bool enable)
{
    if (!enable)
        StopDhcpServer();
    std::string device = AdapterName();
    int enabled = 0;
    char privateName[50] = {};
    char publicName[128] = {};
    lib.ICS_Ordinal3(enabled, privateName, publicName);
    // The library may fill either name to its last byte: passed on whole and terminated.
    lib.ICS_Ordinal2(0, FieldText(privateName, sizeof privateName).c_str(),
                     FieldText(publicName, sizeof publicName).c_str());
    lib.ICS_Ordinal5("");
    lib.RT_DisableSoftAP_ICS();
    lib.RT_SetSoftAP_TcpIpAddress(device.c_str(), 1, "", "");
    if (!enable)
        return true;

    // Cleared first, so a failed choice leaves an empty name, which is the test below.
    memset(internetConnection, 0, sizeof internetConnection);
    ChooseInternetConnection(internetConnection);
    if (internetConnection[0] == '\0')
        return false; // nothing to share: no sharing and no server
    lib.ICS_Ordinal2(0, device.c_str(), internetConnection);
    lib.RT_SetNicTcpipAddr(device.c_str(), 1, "", "", "", "");
    lib.ICS_Ordinal2(1, device.c_str(), internetConnection);
    bool shared = SharingEnabled();
    // Two more asks, three in all, each checked through SharingEnabled.
    for (int ask = 0; ask < 2 && !shared; ++ask) {
        lib.ICS_Ordinal2(1, device.c_str(), internetConnection);
        shared = SharingEnabled();
    }
    if (!shared) {
        // Asked three times, it never took: the clients would get addresses
        // and no way out, so nothing is served and the switch fails.
        memset(internetConnection, 0, sizeof internetConnection);
        return false;
    }
    StartDhcpServer(ServerAddress, FirstLease, LastLease);
    lib.RT_EnableSoftAP_ICS(device.c_str(), internetConnection);
    return true;
}

bool CAdapterWirelessZadidar::SharingEnabled()
{
    int enabled = 0;
    char privateName[50] = {};
    char publicName[128] = {};
    lib.ICS_Ordinal3(enabled, privateName, publicName);
    return enabled != 0;
}

bool CAdapterWirelessZadidar::ChooseInternetConnection(char (&out)[260])
{
    memset(out, 0, sizeof out);
    ConnectionTable table = {};
    int count = 0;
    // On osKind 5 or 6, only the first call goes to the library; later calls enumerate through the
    // sharing service.
    if ((osKind == 5 || osKind == 6) && !sharingEnumFirst) {
        EnumerateSharingConnections(AdapterName().c_str(), table, count);
    } else {
        sharingEnumFirst = false;
        lib.ICS_Ordinal1(AdapterName().c_str(), table, count, 0);
    }
    // The table has ten entries, whatever count the library reports.
    count = std::clamp(count, 0, MaxConnections);

    std::vector<const ConnectionEntry*> candidates;
    for (int i = 0; i < count; ++i) {
        const ConnectionEntry& entry = table.entries[i];
        // A candidate must not be named "1394…", must have characteristics other than 0 or 9, and
        // must be connected.
        if (strncmp(entry.name, "1394", 4) != 0 && entry.characteristics != 0 && entry.characteristics != 9 &&
            entry.status == StatusConnected)
            candidates.push_back(&entry);
    }
    if (candidates.empty())
        return false;
    // One candidate is taken as it stands. With several, the library's fastest adapter wins, then
    // the first PPPoE entry, then the first whose secondName contains "3G Modem"; otherwise none
    // is chosen.
    if (candidates.size() == 1) {
        CopyText(out, FieldText(candidates[0]->name, sizeof candidates[0]->name));
        return true;
    }
    char device[50] = {};
    char fastest[260] = {};
    if (lib.Get_Hi_Speed_Adapter(device, fastest)) {
        CopyText(out, FieldText(fastest, sizeof fastest));
        return true;
    }
    for (const ConnectionEntry* entry : candidates) {
        if (entry->pppoe == 1) {
            CopyText(out, FieldText(entry->name, sizeof entry->name));
            return true;
        }
    }
    for (const ConnectionEntry* entry : candidates) {
        if (FieldText(entry->secondName, sizeof entry->secondName).find("3G Modem") != std::string::npos) {
            CopyText(out, FieldText(entry->name, sizeof entry->name));
            return true;
        }
    }
    return false;
}

bool CAdapterWirelessZadidar::EnumerateSharingConnections(const char* device, ConnectionTable& table, int& count)
{
    count = 0;
    std::vector<CSharingConnection> connections;
    if (!sharingService.EnumerateConnections(connections))
        return false;
    for (const CSharingConnection& c : connections) {
        bool media = c.mediaType == MediaLan || c.mediaType == MediaPppoe || c.mediaType == MediaBridge;
        std::string guid = ToLocal(c.guid);
        // Skipped: other media, "1394" devices, this adapter (its GUID text equals device), and
        // anything past ten entries.
        if (!media || c.deviceName.starts_with("1394") || guid == device || count == MaxConnections)
            continue;
        ConnectionEntry& entry = table.entries[count++];
        CopyText(entry.name, ToLocal(c.name));
        // Here secondName holds the GUID, so the "3G Modem" test in ChooseInternetConnection
        // searches that text for these entries.
        CopyText(entry.secondName, guid);
        entry.characteristics = c.characteristics;
        entry.status = c.status;
        entry.pppoe = c.mediaType == MediaPppoe ? 1 : 0;
    }
    return true;
}

// The program by its absolute path, quoted, since the folder may hold blanks.
// A folder with a double quote cannot be named on a command line: nothing is
// started from it.
bool CAdapterWirelessZadidar::RunDhcpProgram(const std::string& arguments)
{
    if (exeDir.empty() || exeDir.front() != '/' || exeDir.find('"') != std::string::npos)
        return false;
    // exeDir must end with a separator, since the program name is appended directly.
    return launcher.StartHidden("\"" + exeDir + "DORAVEZ\" " + arguments);
}

void CAdapterWirelessZadidar::StopDhcpServer()
{
    RunDhcpProgram("-q");
    // A server that will not end is left after a few tries, and said so once.
    uint32_t pid = 0;
    bool running = FindDhcpServerProcess(pid);
    // Up to five terminations, 100 ms apart. A server that survives all of them leaves
    // dhcpServerStopped false, and exchange makes the message appear only once.
    for (int attempt = 0; running && attempt < TerminateTries; ++attempt) {
        launcher.TerminateProcess(pid);
        clock.Sleep(100ms);
        running = FindDhcpServerProcess(pid);
    }
    dhcpServerStopped = !running;
    if (running && !dhcpServerStuckSaid.exchange(true))
        fprintf(stderr, "zarnwell: the DHCP server (process %u) does not end; it is left running\n", pid);
}

void CAdapterWirelessZadidar::StartDhcpServer(const char* server, const char* first, const char* last)
{
    // Any earlier server is stopped before the address changes.
    StopDhcpServer();
    std::string device = AdapterName();
    lib.RT_SetNicTcpipAddr(device.c_str(), 0, server, ServerMask, "", "");
    std::string start = std::string("-v -ip ") + server + " -range " + first + "-" + last;
    RunDhcpProgram(start);
    clock.Sleep(1000ms);
    // In each of two rounds, nothing is done if the address is already present. Otherwise it is
    // set again, and if it is now present but no server runs, the program is started again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (lib.RT_Check_Current_NIC_IPAddress(device.c_str(), server))
            continue;
        lib.RT_SetSoftAP_TcpIpAddress(device.c_str(), 0, server, ServerMask);
        clock.Sleep(500ms);
        uint32_t pid = 0;
        if (lib.RT_Check_Current_NIC_IPAddress(device.c_str(), server) && !FindDhcpServerProcess(pid)) {
            RunDhcpProgram(start);
            clock.Sleep(500ms);
        }
    }
    bool answers = lib.RT_Check_VuvDHCP_Port_Work();
    // Up to five checks in all, 500 ms apart, about two seconds.
    for (int check = 0; check < 4 && !answers; ++check) {
        clock.Sleep(500ms);
        answers = lib.RT_Check_VuvDHCP_Port_Work();
    }
    // When the port never answers, the lease range is passed empty.
    if (answers)
        lib.ICS_DHCP_Enable(device.c_str(), server, first, last);
    else
        lib.ICS_DHCP_Enable(device.c_str(), server, "", "");
}

bool CAdapterWirelessZadidar::FindDhcpServerProcess(uint32_t& pid)
{
    for (const CProcessEntry& process : launcher.Processes()) {
        // The first process whose image name matches exactly wins; its pid is what StopDhcpServer
        // terminates.
        if (process.imageName == ServerImage) {
            pid = process.pid;
            return true;
        }
    }
    return false;
}
