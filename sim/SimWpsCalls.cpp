// The driver library's WPS calls.

#include <algorithm>
#include <cstring>

#include "sim/CSimDriverLibrary.h"
#include "adapter/driver_library/LibraryText.h"
#include "adapter/driver_library/WpsPin.h"

void CSimDriverLibrary::RT_Debug_Methodflag(int method)
{
    // Each call holds the world lock for its whole body and does nothing, or fails, when there is
    // no session.
    auto w = world.Lock();
    if (w.Session())
        w.Wps().SetMethod(method);
}

bool CSimDriverLibrary::RT_GetPIN_WS2(uint8_t (&buffer)[8])
{
    auto w = world.Lock();
    // Refused in access-point mode or with the radio off.
    if (!w.Session() || w.ApMode() || !w.RadioOn())
        return false;
    // The push-button method runs with the all-zero PIN.
    std::fill(buffer, buffer + 8, uint8_t('0'));
    w.Wps().Start("00000000");
    return true;
}

void CSimDriverLibrary::RT_WPS(const char* pin)
{
    auto w = world.Lock();
    if (w.Session() && !w.ApMode() && w.RadioOn())
        w.Wps().Start(BoundedText(pin, 8));
}

bool CSimDriverLibrary::RT_WSC_Connect(WpsCredential& credential, int& progress, char (&ssid)[33])
{
    auto w = world.Lock();
    // progress is set to 0 before anything else, so any failure reports 0.
    progress = 0;
    if (!w.Session() || !w.WpsExchange(credential))
        return false;
    // The exchange ran to its end.
    progress = 100;
    std::memcpy(ssid, credential.ssid, sizeof credential.ssid);
    // The last byte is always a terminator, whatever the copied bytes held.
    ssid[32] = '\0';
    return true;
}

bool CSimDriverLibrary::RT_Check_Session_Overlap()
{
    auto w = world.Lock();
    return w.Session() && w.WpsOverlap();
}

void CSimDriverLibrary::RT_WS2_stop()
{
    auto w = world.Lock();
    if (w.Session())
        w.Wps().Stop();
}

void CSimDriverLibrary::RT_GEN_PIN(char (&pin)[9])
{
    auto w = world.Lock();
    if (!w.Session())
        return;
    std::string text = w.NextPin();
    // With no session, pin is left as the caller passed it.
    std::memcpy(pin, text.c_str(), 9);
}

bool CSimDriverLibrary::RT_VERIFY_PIN(const char* pin)
{
    auto w = world.Lock();
    // A null pin gives false before it is read.
    return w.Session() && pin && WpsPinValid(BoundedText(pin, 9));
}
