// The driver library's adapter, scanning, link-status and station calls.

#include "sim/CSimDriverLibrary.h"

#include <algorithm>
#include <cstring>

#include "adapter/driver_library/LibraryText.h"

// Runs `use` on the station settings while the world lock is held, so the inherited RT_Set calls
// change them as one step. Without a session it returns false and never calls `use`.
bool CSimDriverLibrary::WithSettings(const std::function<void(CLinkSettings&)>& use)
{
    auto w = world.Lock();
    if (!w.Session())
        return false;
    use(w.Station());
    return true;
}

void CSimDriverLibrary::RT_GetAdapterList(AdapterList& list, int)
{
    auto w = world.Lock();
    // An unplugged adapter leaves the list untouched, count included. A plugged one counts as one
    // adapter, disabled or not.
    if (!w.Settings().plugged)
        return;
    list.count = 1;
    list.disabled = w.Settings().disabled ? 1 : 0;
    std::strncpy(list.deviceName, w.Settings().name.c_str(), sizeof list.deviceName - 1);
}

void CSimDriverLibrary::RT_SetDefaultAdapterIndex(int)
{
    // There is only ever the one adapter.
}

bool CSimDriverLibrary::RT_Initialize(int)
{
    // Whether the world opens a session. The adapter calls below test Session before acting.
    return world.Lock().OpenSession();
}

void CSimDriverLibrary::RT_Stop()
{
    world.Lock().CloseSession();
}

void CSimDriverLibrary::RT_PnPX_Check_Device()
{
    // The simulated system sends its device notifications unasked.
}

bool CSimDriverLibrary::RT_GetIsRadioOff()
{
    auto w = world.Lock();
    // Without a session the radio reads as on.
    return w.Session() && !w.RadioOn();
}

void CSimDriverLibrary::RT_SetRadioOff(bool off)
{
    auto w = world.Lock();
    if (w.Session())
        w.SetRadio(!off);
}

bool CSimDriverLibrary::RT_IsRadioSystemWide()
{
    // The stick's own radio.
    return false;
}

uint32_t CSimDriverLibrary::RT_GetSecuritySupport()
{
    // The stick knows only the kinds of its time.
    return 0;
}

uint32_t CSimDriverLibrary::RT_GetBandSupport()
{
    // The stick is a 2.4 GHz adapter.
    return 0;
}

bool CSimDriverLibrary::RT_Get_HW_PBCStatus()
{
    auto w = world.Lock();
    return w.Session() && w.ButtonPressed();
}

void CSimDriverLibrary::RT_Set_HW_PBCStatus()
{
    auto w = world.Lock();
    // Clearing the pressed button means one press is reported until the application acknowledges
    // it here.
    if (w.Session())
        w.ForgetButton();
}

void CSimDriverLibrary::RT_GetMacAddress(MacAddressBuffer& mac)
{
    auto w = world.Lock();
    if (w.Session())
        std::memcpy(mac.bytes, w.Settings().mac.data(), 6);
}

int CSimDriverLibrary::RT_SiteSurveyEx(SurveyBuffer& buffer, uint8_t&, int)
{
    auto w = world.Lock();
    // Returns the number of entries from the world's survey, or 0 without a session.
    return w.Session() ? w.Survey(buffer) : 0;
}

void CSimDriverLibrary::RT_Rescan()
{
    auto w = world.Lock();
    if (w.Session())
        w.Rescan();
}

void CSimDriverLibrary::RT_GetStatusLinkInfo(int& state, int& reserved, char* ssid, int ssidSize,
                                             uint8_t (&bssid)[6])
{
    auto w = world.Lock();
    // Without a session, every out-parameter keeps its value.
    if (!w.Session())
        return;
    reserved = 0;
    if (w.ApMode()) {
        // In access-point mode, a point that is up reports its own SSID with the adapter's MAC as
        // BSSID. A point that is still in its start delay reports no link.
        if (w.AccessPointUp()) {
            state = DriverLinkAccessPoint;
            CopyText(w.AccessPoint().Ssid(), ssid, ssidSize);
            std::memcpy(bssid, w.Settings().mac.data(), 6);
        } else {
            state = DriverLinkNone;
        }
        return;
    }
    SimLinkState link = w.LinkState();
    if (link == LinkDown) {
        state = DriverLinkNone;
        return;
    }
    // An attempt that has not completed is reported as associating, still with the target's SSID
    // and BSSID.
    state = link == LinkUp ? DriverLinkStation : DriverLinkAssociating;
    CopyText(w.Link().Ssid(), ssid, ssidSize);
    std::memcpy(bssid, w.Link().Bssid().data(), 6);
}

void CSimDriverLibrary::RT_GetStatusSignalInfo(int& quality, int& reserved)
{
    auto w = world.Lock();
    if (!w.Session())
        return;
    reserved = 0;
    const SimNetwork* network = w.LinkedNetwork();
    // Quality is non-zero only for an up link to a known network. It is evaluated at the world's
    // current time in clock ticks.
    quality = w.LinkState() == LinkUp && network ? network->QualityAt(w.Now().count()) : 0;
}

uint32_t CSimDriverLibrary::RT_GetStatusDynamicRate()
{
    auto w = world.Lock();
    if (!w.Session() || w.LinkState() != LinkUp)
        return 0;
    const SimNetwork* network = w.LinkedNetwork();
    // Units of 100 bit/s.
    return network ? network->LinkRateKbps() * 10 : 0;
}

void CSimDriverLibrary::RT_GetStatusSecurityInfo(int& encryption, int& authentication)
{
    auto w = world.Lock();
    if (!w.Session())
        return;
    // Only an up link reports its security; associating or down gives default-constructed values.
    LinkSecurityInfo security = w.LinkState() == LinkUp ? w.Link().Security() : LinkSecurityInfo{};
    encryption = security.encryption;
    authentication = security.authentication;
}

int CSimDriverLibrary::RT_GetLinkFailure()
{
    // The adapter tells no reasons: a link shows only whether it is up.
    return LinkFailureNone;
}

int CSimDriverLibrary::RT_GetVerdictSeconds()
{
    return 0;
}

void CSimDriverLibrary::RT_Disassociate()
{
    auto w = world.Lock();
    if (w.Session())
        w.Disassociate();
}

void CSimDriverLibrary::RT_ACM_Disconnect()
{
    RT_Disassociate();
}

void CSimDriverLibrary::RT_ACM_Delete_AllProfiles()
{
    // Without a profile the library holds no connection either.
    RT_Disassociate();
}

void CSimDriverLibrary::RT_SetNetworkType(int)
{
    // The association itself says whether it joins an access point or an ad hoc network.
}

int CSimDriverLibrary::RT_GetPowerSaveMode()
{
    auto w = world.Lock();
    return w.Session() ? w.Tuning().powerSaveMode : 0;
}

void CSimDriverLibrary::RT_SetPowerSaveMode(int mode)
{
    auto w = world.Lock();
    if (w.Session())
        w.Tuning().powerSaveMode = mode;
}

void CSimDriverLibrary::RT_GetRates(int& rate1, int& rate2, int& rate3, int& rate4, int& rate5)
{
    auto w = world.Lock();
    if (!w.Session())
        return;
    const std::array<int, 5>& rates = w.Tuning().rates;
    rate1 = rates[0];
    rate2 = rates[1];
    rate3 = rates[2];
    rate4 = rates[3];
    rate5 = rates[4];
}

void CSimDriverLibrary::RT_SetRates(bool rate1, int rate2, int rate3, int rate4, int rate5)
{
    auto w = world.Lock();
    // The first rate arrives as a bool and is stored as 1 or 0.
    if (w.Session())
        w.Tuning().rates = {rate1 ? 1 : 0, rate2, rate3, rate4, rate5};
}

int CSimDriverLibrary::RT_GetPreambleMode()
{
    auto w = world.Lock();
    return w.Session() ? w.Tuning().preambleMode : 0;
}

void CSimDriverLibrary::RT_SetPreambleMode(int mode)
{
    auto w = world.Lock();
    if (w.Session())
        w.Tuning().preambleMode = mode;
}

void CSimDriverLibrary::RT_PasswordHash(const char* passphrase, int length, const char* ssid, int ssidLength,
                                        uint8_t (&out)[100])
{
    // The temporary lock from world.Lock() ends with this statement. A null pointer, a negative
    // length or no session leaves `out` untouched.
    if (!passphrase || !ssid || length < 0 || ssidLength < 0 || !world.Lock().Session())
        return;
    // Outside the lock: the derivation takes a while.
    std::array<uint8_t, 32> pmk{};
    // Only the first 32 bytes of `out` are written, and only when derivation succeeds.
    if (SimDerivePmk(std::string_view(passphrase, size_t(length)), std::string_view(ssid, size_t(ssidLength)), pmk))
        std::copy(pmk.begin(), pmk.end(), out);
}

void CSimDriverLibrary::RT_ACM_LinkVuvProfileNew(const VuvProfile& profile, const char (&)[33], const char (&ssid)[33],
                                                 int infrastructure, int flag1, int flag2)
{
    auto w = world.Lock();
    if (!w.Session())
        return;
    // The SSID is limited to 32 characters.
    std::string name = BoundedText(ssid, 32);
    // Flags 1 and 1 mark an access-point profile. It starts the point only in access-point mode,
    // on the station settings' channel, after the configured link delay.
    if (flag1 == 1 && flag2 == 1) {
        if (w.ApMode())
            w.AccessPoint().Start(w.Now(), name, w.Station().Channel(), ProfileLinkSecurity(profile),
                                  w.Settings().linkDelay);
        return;
    }
    // Flags 0 and 0 associate as a station only outside access-point mode. Any other flag
    // combination does nothing.
    if (flag1 == 0 && flag2 == 0 && !w.ApMode())
        w.Associate(name, infrastructure != 0);
}
