// The driver library's access-point calls: the adapter's own access point and
// the system's hosted one.

#include <arpa/inet.h>

#include <cstring>

#include "sim/CSimDriverLibrary.h"
#include "adapter/driver_library/LibraryText.h"

// Each call here first takes the world's lock and checks Session(), so without a session opened by
// RT_Initialize a setter does nothing and a query answers false or 0.
void CSimDriverLibrary::RT_AP_SwitchToAPMode()
{
    auto w = world.Lock();
    if (w.Session())
        w.SwitchToApMode();
}

void CSimDriverLibrary::RT_AP_SwitchToStationMode()
{
    auto w = world.Lock();
    if (w.Session())
        w.SwitchToStationMode();
}

bool CSimDriverLibrary::RT_AP_GetIsAPMode()
{
    auto w = world.Lock();
    return w.Session() && w.ApMode();
}

bool CSimDriverLibrary::RT_ACM_SoftAP_IsEnable()
{
    auto w = world.Lock();
    return w.Session() && w.HostedNetwork().Enabled();
}

// The hosted network works out its status from the radio state passed in, so the same hosted state
// can report differently with the radio off.
int CSimDriverLibrary::RT_ACM_SoftAP_GetStatus()
{
    auto w = world.Lock();
    return w.Session() ? w.HostedNetwork().Status(w.RadioOn()) : 0;
}

void CSimDriverLibrary::RT_ACM_SoftAP_Stop()
{
    auto w = world.Lock();
    if (w.Session())
        w.HostedNetwork().Stop();
}

void CSimDriverLibrary::RT_ACM_SoftAP_Enable(int value)
{
    auto w = world.Lock();
    if (w.Session())
        w.HostedNetwork().SetEnabled(value != 0);
}

void CSimDriverLibrary::RT_SetSSID(const char* ssid)
{
    auto w = world.Lock();
    // The SSID is taken only in access-point mode, cut to 32 bytes by BoundedText, and handed over
    // together with the station settings.
    if (w.Session() && w.ApMode())
        w.AccessPoint().Configure(w.Now(), BoundedText(ssid, 32), w.Station());
}

// The access point announces its name, on its own channel choice, to everyone.
void CSimDriverLibrary::RT_SetIsHidden_SSID(int) {}

void CSimDriverLibrary::RT_SetAUTOChannel(int) {}

void CSimDriverLibrary::RT_Set_Filter_Type(int) {}

void CSimDriverLibrary::RT_AP_SetPassphrase(const char (&passphrase)[256], int length)
{
    auto w = world.Lock();
    // The length is checked against the 256-byte array, so a negative or oversized length is
    // ignored instead of being read past the buffer.
    if (!w.Session() || !w.ApMode() || length < 0 || length > int(sizeof passphrase))
        return;
    // 64 announces the 32-byte binary key.
    bool binaryKey = length == 64;
    // Length 64 passes only the first 32 bytes, flagged as a binary key; length 12 passes those 12
    // bytes as passphrase text.
    w.AccessPoint().SetPassphrase(w.Now(), std::string_view(passphrase, binaryKey ? 32 : size_t(length)), binaryKey);
}

bool CSimDriverLibrary::RT_AP_GetStationList(StationListBuffer& buffer, int size, int& count, int& entrySize,
                                             uint32_t& tableOffset, int& reserved)
{
    auto w = world.Lock();
    // The caller's size must equal sizeof(StationListBuffer) exactly; on a mismatch this returns
    // false and the outputs are not written.
    if (!w.Session() || !w.ApMode() || size != int(sizeof(StationListBuffer)))
        return false;
    count = 0;
    for (const SimPhoneView& view : w.Phones()) {
        // Phones that are away are left out, and once StationListEntries rows are filled every
        // later phone is skipped, so count never exceeds the table.
        if (view.state == PhoneAway || count == StationListEntries)
            continue;
        std::array<uint8_t, 4> address{};
        // inet_pton returns 1 only for valid dotted IPv4 text; an empty or unparsable address is
        // reported as four zero bytes.
        if (view.address.empty() || inet_pton(AF_INET, view.address.c_str(), address.data()) != 1)
            address = {};
        // The last argument marks the row as joined; phones in any other non-away state are still
        // listed, but not as joined.
        PutStationEntry(buffer, count, view.phone.mac, address, view.state == PhoneJoined);
        ++count;
    }
    entrySize = StationEntryBytes;
    tableOffset = StationTableOffset;
    reserved = 0;
    return true;
}
