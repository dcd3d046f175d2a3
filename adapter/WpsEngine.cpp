#include <algorithm>
#include <cstring>

#include "adapter/CAdapterWirelessZadidar.h"
#include "adapter/KeyDerivation.h"
#include "adapter/driver_library/ProfileSecurity.h"
#include "platform/HexText.h"

using namespace std::chrono_literals;

namespace {

constexpr int WpsPolls = 120;
constexpr size_t HexKeyLength = 64;

// The library's methods
constexpr int MethodFlagPin = 1;
constexpr int MethodFlagPushButton = 2;

bool IsHexDigit(char c)
{
    return HexDigit(c) >= 0;
}

// The key texts carry one length for all four. A slot takes its text as 10
// or 26 hexadecimal digits (5 or 13 key bytes) or as 5 or 13 characters,
// like a key typed in; a text of another length, or not all hexadecimal at
// 10 or 26, or empty, leaves its slot without a key.
void SetWepKeysFromCredential(const WpsCredential& credential, VuvProfile& profile)
{
    size_t length = std::min<size_t>(credential.wepKeyTextLength, sizeof credential.wepKeyTexts[0]);
    for (int i = 0; i < 4; ++i) {
        const char* text = credential.wepKeyTexts[i];
        if (strnlen(text, length) != length)
            continue;
        if ((length == 10 || length == 26) && std::all_of(text, text + length, IsHexDigit)) {
            HexToBytes(text, length, profile.keys[i], length / 2);
            profile.keyLength[i] = static_cast<uint16_t>(length / 2);
        } else if (length == 5 || length == 13) {
            memcpy(profile.keys[i], text, length);
            profile.keyLength[i] = static_cast<uint16_t>(length);
        }
    }
}

} // namespace

void CAdapterWirelessZadidar::GeneratePin(char (&pin)[9])
{
    memset(pin, 0, sizeof pin);
    lib.RT_GEN_PIN(pin);
    pin[8] = '\0';
}

bool CAdapterWirelessZadidar::VerifyPin(const char* pin)
{
    return lib.RT_VERIFY_PIN(pin);
}

void CAdapterWirelessZadidar::StartWps(const WpsRequest& request)
{
    std::lock_guard lock(*wpsLock);
    wpsRequest = request;
    wpsRequest.pin[sizeof wpsRequest.pin - 1] = '\0';
    wpsStatus = WpsIdle;
    BeginWps();
}

// The worker takes its own copy of the request as it starts.
void CAdapterWirelessZadidar::BeginWps()
{
    wpsCountdown = 0;
    EndWpsLocked();
    wpsRun = true;
    WpsRequest request = wpsRequest;
    StartWorker(SlotWps, [this, request] {
        connectBusy = true;
        RunWps(request);
        connectBusy = false;
    });
}

void CAdapterWirelessZadidar::StopWps()
{
    std::lock_guard lock(*wpsLock);
    lib.RT_WS2_stop();
    EndWpsLocked();
}

void CAdapterWirelessZadidar::EndWps()
{
    std::lock_guard lock(*wpsLock);
    EndWpsLocked();
}

void CAdapterWirelessZadidar::EndWpsLocked()
{
    wpsRun = false;
    wpsStatus = WpsIdle;
    StopWorker(SlotWps);
    // The engine notices the stop after its pause and publishes its failure
    // while the stop still waits for it; stopped means idle.
    wpsStatus = WpsIdle;
}

void CAdapterWirelessZadidar::RunWps(const WpsRequest& request)
{
    wpsStatus = WpsRunning;
    wpsCountdown = WpsPolls;
    lib.RT_ACM_Delete_AllProfiles();
    int32_t result = WpsFailed;

    while (wpsRun) {
        if (wpsCountdown == WpsPolls) {
            if (request.method == WpsPushButton) {
                lib.RT_Debug_Methodflag(MethodFlagPushButton);
                uint8_t pin[8] = {};
                if (!lib.RT_GetPIN_WS2(pin))
                    break;
            } else {
                lib.RT_Debug_Methodflag(MethodFlagPin);
                lib.RT_WPS(request.pin);
            }
            clock.Sleep(300ms);
        }
        if (wpsCountdown <= 0) {
            lib.RT_WS2_stop();
            break;
        }
        --wpsCountdown;

        WpsCredential credential = {};
        int progress = 0;
        char ssid[33] = {};
        if (lib.RT_WSC_Connect(credential, progress, ssid)) {
            ConnectWithWpsCredential(credential);
            wpsStatus = WpsSucceeded;
            return;
        }
        if (progress == 0) {
            if (lib.RT_Check_Session_Overlap()) {
                result = WpsOverlap;
                break;
            }
            if (lib.RT_Get_HW_PBCStatus()) {
                // The adapter's button pressed again: the attempt starts over.
                lib.RT_Set_HW_PBCStatus();
                wpsCountdown = WpsPolls;
            }
        }
        clock.Sleep(1000ms);
    }
    wpsStatus = result;
    lib.RT_WS2_stop();
}

void CAdapterWirelessZadidar::ConnectWithWpsCredential(const WpsCredential& credential)
{
    VuvProfile profile;
    BuildProfileFromWpsCredential(credential, profile);
    // A WEP profile keeps the default key's text, for the password dialog.
    if ((profile.flags & ProfilePrivacy) && !(profile.capability & CapabilityWpa)) {
        uint16_t index = credential.wepKeyIndex < 4 ? credential.wepKeyIndex : 0;
        size_t length = std::min<size_t>(credential.wepKeyTextLength, sizeof credential.wepKeyTexts[index]);
        memset(profile.passphrase, 0, sizeof profile.passphrase);
        memcpy(profile.passphrase, credential.wepKeyTexts[index], length);
        profile.passphraseLength = static_cast<uint32_t>(length);
    }
    // The user chose this network as much as one clicked in the list: it is
    // stored the same way, and joined again when its link drops, even after
    // an earlier Disconnect.
    SetConnectProfile(profile);
    if (profile.flags & ProfilePrivacy)
        AutoSaveProfile();
    SaveConnectProfile();
    ApplyProfile(profile);
}

void CAdapterWirelessZadidar::BuildProfileFromWpsCredential(const WpsCredential& credential, VuvProfile& profile)
{
    profile = {};
    profile.flags = ProfileInfrastructure;
    size_t ssidLength = strnlen(credential.ssid, MaxSsid);
    memcpy(profile.profileName, credential.ssid, ssidLength);
    memcpy(profile.ssid, credential.ssid, ssidLength);
    profile.channel = 0;
    profile.keyIndex = 0;

    if (credential.encryptionType == WpsEncryptionNone)
        return;
    profile.flags |= ProfilePrivacy;

    if (credential.encryptionType == WpsEncryptionWep) {
        SetMode(profile, credential.authType == WpsAuthOpen ? SecurityWepOpen : SecurityWepShared);
        SetCipher(profile, CipherWep);
        profile.keyIndex = credential.wepKeyIndex < 4 ? credential.wepKeyIndex : 0;
        SetWepKeysFromCredential(credential, profile);
        return;
    }

    size_t keyLength = strnlen(credential.networkKey, sizeof credential.networkKey);
    memcpy(profile.passphrase, credential.networkKey, keyLength);
    profile.passphraseLength = static_cast<uint32_t>(keyLength);
    profile.capability = CapabilityWpa;

    // Routers in WPA/WPA2 mixed mode send both authentication bits, often
    // with both cipher bits: the profile takes the strongest pair both
    // allow, WPA2 before WPA and AES before TKIP.
    bool wpa2 = credential.authType & WpsAuthWpa2Psk;
    bool wpa = credential.authType & WpsAuthWpaPsk;
    if (wpa2 || wpa) {
        SetMode(profile, wpa2 ? SecurityWpa2Psk : SecurityWpaPsk);
        profile.keyManagement = wpa2 ? KeyManagementWpa2Psk : KeyManagementWpaPsk;
        profile.flags &= ~Profile8021x;
        bool tkipOnly =
            (credential.encryptionType & WpsEncryptionTkip) && !(credential.encryptionType & WpsEncryptionAes);
        SetCipher(profile, tkipOnly ? CipherKindTkip : CipherKindAes);
        profile.pairwiseCiphers = profile.groupCiphers = tkipOnly ? CipherTkip : CipherAes;
    }

    if (credential.encryptionType & (WpsEncryptionTkip | WpsEncryptionAes)) {
        const char* key = profile.passphrase;
        if (keyLength == HexKeyLength && std::all_of(key, key + HexKeyLength, IsHexDigit)) {
            HexToBytes(key, HexKeyLength, profile.pmk, sizeof profile.pmk);
        } else {
            DerivePmk(key, keyLength, reinterpret_cast<const uint8_t*>(profile.ssid), ssidLength, profile.pmk);
            uint8_t unused[100] = {};
            lib.RT_PasswordHash(profile.passphrase, static_cast<int>(keyLength), profile.ssid,
                                static_cast<int>(ssidLength), unused);
        }
    }
}
