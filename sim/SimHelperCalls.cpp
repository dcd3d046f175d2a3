// The calls of the machine around the adapter: its addresses and the DHCP
// server's port (driver library), the sharing library, the device-change
// filter and the IP helper.

#include <algorithm>
#include <cstring>
#include <iterator>

#include "sim/CSimDriverLibrary.h"
#include "adapter/driver_library/DeviceBroadcast.h"
#include "adapter/driver_library/LibraryText.h"

namespace {

// Whether a caller's device name names the adapter.
bool IsAdapter(CSimWorld::Locked& w, const char* deviceName)
{
    // At most 256 bytes of the name are read and compared exactly with the configured name; an
    // adapter that is not present never matches.
    return w.Present() && BoundedText(deviceName, 256) == w.Settings().name;
}

} // namespace

void CSimDriverLibrary::RT_EnableSoftAP_ICS(const char* deviceName, const char* internetConnection)
{
    auto w = world.Lock();
    // Only a call naming the adapter switches sharing on; the internet connection name is read up
    // to 259 bytes.
    if (IsAdapter(w, deviceName))
        w.Sharing().SetSoftApIcs(true, BoundedText(internetConnection, 259));
}

void CSimDriverLibrary::RT_DisableSoftAP_ICS()
{
    auto w = world.Lock();
    // Switching off needs only the adapter to be present, with no name check.
    if (w.Present())
        w.Sharing().SetSoftApIcs(false, "");
}

void CSimDriverLibrary::RT_SetNicTcpipAddr(const char* deviceName, int automatic, const char* address,
                                           const char*, const char*, const char*)
{
    // The three trailing strings are dropped; only the device name, the automatic flag and the
    // address are passed on.
    RT_SetSoftAP_TcpIpAddress(deviceName, automatic, address, nullptr);
}

void CSimDriverLibrary::RT_SetSoftAP_TcpIpAddress(const char* deviceName, int automatic, const char* address,
                                                  const char*)
{
    auto w = world.Lock();
    if (IsAdapter(w, deviceName))
        w.SetAddress(automatic != 0, BoundedText(address, 15));
}

bool CSimDriverLibrary::RT_Check_Current_NIC_IPAddress(const char* deviceName, const char* address)
{
    auto w = world.Lock();
    return IsAdapter(w, deviceName) && w.Address() == BoundedText(address, 256);
}

bool CSimDriverLibrary::RT_Check_VuvDHCP_Port_Work()
{
    auto w = world.Lock();
    // The server listens on the adapter's address, so it answers only once the adapter holds it.
    return w.DhcpServer().Running() && w.Present() && w.Address() == w.DhcpServer().Server();
}

// The PC's connections besides the one of `deviceName`; the second name is
// the device behind each.
void CSimDriverLibrary::ICS_Ordinal1(const char* deviceName, ConnectionTable& table, int& count, int)
{
    auto w = world.Lock();
    std::string own = BoundedText(deviceName, 256);
    count = 0;
    for (const SimConnection& connection : w.Connections()) {
        // The connection whose device is the caller's own is left out; once the table is full,
        // later connections are skipped.
        if (connection.device == own || count == int(std::size(table.entries)))
            continue;
        ConnectionEntry& entry = table.entries[count++];
        CopyText(connection.name, entry.name, sizeof entry.name);
        CopyText(connection.device, entry.secondName, sizeof entry.secondName);
        entry.characteristics = connection.characteristics;
        entry.status = connection.Status();
        // The PPPoE flag is 1 only for MediaPppoe; LAN, phone and bridge connections get 0.
        entry.pppoe = connection.media == MediaPppoe ? 1 : 0;
    }
}

void CSimDriverLibrary::ICS_Ordinal2(int enable, const char* privateConnection, const char* publicConnection)
{
    // The temporary Locked lives until the end of the full expression, so the lock is held for the
    // whole Share call.
    world.Lock().Share(enable != 0, BoundedText(privateConnection, 127), BoundedText(publicConnection, 259));
}

void CSimDriverLibrary::ICS_Ordinal3(int& enabled, char (&privateName)[50], char (&publicName)[128])
{
    auto w = world.Lock();
    enabled = w.Sharing().Enabled() ? 1 : 0;
    CopyText(w.Sharing().PrivateConnection(), privateName, sizeof privateName);
    CopyText(w.Sharing().PublicConnection(), publicName, sizeof publicName);
}

// Clears the sharing of every connection.
void CSimDriverLibrary::ICS_Ordinal5(const char*)
{
    // Empty names for both sides turn sharing off.
    world.Lock().Share(false, "", "");
}

// The connected connection with the fastest link, when exactly one is
// fastest; dial-ups and modems report no speed.
bool CSimDriverLibrary::Get_Hi_Speed_Adapter(char (&device)[50], char (&connection)[260])
{
    auto w = world.Lock();
    const SimConnection* fastest = nullptr;
    bool tie = false;
    for (const SimConnection& each : w.Connections()) {
        // Disconnected links, links without a reported speed and the adapter's own device are
        // never candidates.
        if (!each.connected || each.speedMbps <= 0 || each.device == w.Settings().name)
            continue;
        // A faster connection clears an earlier tie: speeds 100, 100, 1000 give 1000, while 1000,
        // 100, 1000 end with a tie and return false.
        if (!fastest || each.speedMbps > fastest->speedMbps) {
            fastest = &each;
            tie = false;
        } else if (each.speedMbps == fastest->speedMbps) {
            tie = true;
        }
    }
    if (!fastest || tie)
        return false;
    CopyText(fastest->device, device, sizeof device);
    CopyText(fastest->name, connection, sizeof connection);
    return true;
}

void CSimDriverLibrary::ICS_DHCP_Enable(const char*, const char* server, const char* rangeStart, const char* rangeEnd)
{
    // The device argument is ignored; the server and range texts are only recorded by Sharing,
    // each cut to 15 bytes.
    world.Lock().Sharing().TellDhcp(BoundedText(server, 15), BoundedText(rangeStart, 15), BoundedText(rangeEnd, 15));
}

bool CSimDriverLibrary::EnumDevicesChange(const char* deviceName, uint32_t eventType, const void* eventData,
                                          bool& removed, bool& concernsAdapter)
{
    // The library's filter decides; `concernsAdapter` is written only on a match and left as it
    // was otherwise.
    if (!IsDeviceChangeOf(deviceName, eventType, eventData, removed))
        return false;
    concernsAdapter = true;
    return true;
}

bool CSimDriverLibrary::GetIpInformation(const MacAddressBuffer& mac, IpInformation& info)
{
    auto w = world.Lock();
    // The six MAC bytes from the settings are compared one by one with the start of mac.bytes.
    if (!w.Present() || !std::equal(w.Settings().mac.begin(), w.Settings().mac.end(), mac.bytes))
        return false;
    std::string address = w.Address();
    // Only address1 is filled; every other field of `info` stays as the caller left it.
    std::strncpy(info.address1, address.c_str(), sizeof info.address1 - 1);
    return true;
}
