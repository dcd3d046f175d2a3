// The driver library's access-point and WPS calls over NetworkManager.

#include <cstring>

#include "adapter/driver_library/WpsPin.h"
#include "nm/CNmDriverLibrary.h"
#include "platform/SecureRandom.h"

void CNmDriverLibrary::RT_AP_SwitchToAPMode()
{
    if (!Session())
        return;
    {
        std::lock_guard lock(mutex);
        apMode = true;
        request.reset();
    }
    DisconnectDevice();
}

void CNmDriverLibrary::RT_AP_SwitchToStationMode()
{
    std::lock_guard lock(mutex);
    if (session)
        apMode = false;
}

bool CNmDriverLibrary::RT_AP_GetIsAPMode()
{
    std::lock_guard lock(mutex);
    return session && apMode;
}

// The system's hosted access point of Windows has no counterpart here.
bool CNmDriverLibrary::RT_ACM_SoftAP_IsEnable()
{
    return false;
}

int CNmDriverLibrary::RT_ACM_SoftAP_GetStatus()
{
    return 0;
}

void CNmDriverLibrary::RT_ACM_SoftAP_Stop()
{
}

void CNmDriverLibrary::RT_ACM_SoftAP_Enable(int)
{
}

void CNmDriverLibrary::RT_SetSSID(const char*)
{
}

void CNmDriverLibrary::RT_SetIsHidden_SSID(int)
{
}

void CNmDriverLibrary::RT_SetAUTOChannel(int)
{
}

void CNmDriverLibrary::RT_Set_Filter_Type(int)
{
}

void CNmDriverLibrary::RT_AP_SetPassphrase(const char (&)[256], int)
{
}

bool CNmDriverLibrary::RT_AP_GetStationList(StationListBuffer&, int, int&, int&, uint32_t&, int&)
{
    return false;
}

void CNmDriverLibrary::LinkAccessPoint(const VuvProfile&, const std::string&)
{
}

void CNmDriverLibrary::RT_Debug_Methodflag(int)
{
}

bool CNmDriverLibrary::RT_GetPIN_WS2(uint8_t (&)[8])
{
    return false;
}

void CNmDriverLibrary::RT_WPS(const char*)
{
}

bool CNmDriverLibrary::RT_WSC_Connect(WpsCredential&, int&, char (&)[33])
{
    return false;
}

bool CNmDriverLibrary::RT_Check_Session_Overlap()
{
    return false;
}

void CNmDriverLibrary::RT_WS2_stop()
{
}

void CNmDriverLibrary::RT_GEN_PIN(char (&pin)[9])
{
    if (!Session())
        return;
    std::string text = WpsPinFrom(SecureRandom());
    std::memcpy(pin, text.c_str(), 9);
}

bool CNmDriverLibrary::RT_VERIFY_PIN(const char* pin)
{
    return Session() && pin && WpsPinValid(std::string_view(pin, strnlen(pin, 9)));
}
