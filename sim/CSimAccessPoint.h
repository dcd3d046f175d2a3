#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "adapter/driver_library/CLinkSettings.h"
#include "sim/SimPhone.h"

// The adapter's own access point in access-point mode: its settings, and
// whether a phone's credentials fit them. At every moment it runs what it
// was last given: the profile it was linked with, then what the RT_Set calls
// and the passphrase call change. Every change of its settings, and
// every start and stop, is a new generation that the phones see: they drop
// and join again. Part of the world's state: used only under the world's
// mutex.
class CSimAccessPoint {
public:
    // RT_ACM_LinkVuvProfileNew with the access-point flags: it comes up under
    // `name` on `channel`, running `security`, once `delay` has passed.
    void Start(Ms now, std::string_view name, int channel, const LinkSecurity& security, Ms delay);
    // It stops announcing; its settings stay for the next start.
    void Stop(Ms now);
    // Stopped, its settings gone; still a new generation for the phones.
    void Reset(Ms now);
    bool Started() const { return running; }
    // Started and announcing.
    bool Up(Ms now) const { return running && now >= upAt; }
    // RT_SetSSID: it takes its name, and the channel and security configured
    // before it; its key stays the one it was given.
    void Configure(Ms now, std::string_view name, const CLinkSettings& settings);
    // RT_AP_SetPassphrase: a text, or the 32-byte binary key.
    void SetPassphrase(Ms now, std::string_view passphrase, bool binaryKey);

    const std::string& Ssid() const { return ssid; }
    int Channel() const { return channel; }
    // Open, WPA-PSK or WPA2-PSK; WEP for privacy without a WPA mode.
    SimSecurity Security() const;
    // CipherTkip or CipherAes; 0 without WPA.
    uint32_t Cipher() const;
    // The passphrase, or a key given as such in hexadecimal.
    std::string Passphrase() const;

    int Generation() const { return generation; }
    Ms ChangedAt() const { return changedAt; }
    // Whether the phone's passphrase and security fit what it runs now.
    bool Admits(const SimPhone& phone) const;

private:
    void Changed(Ms now);

    bool running = false;
    Ms upAt{0};
    std::string ssid;
    int channel = 1;
    LinkSecurity security;
    int generation = 0;
    Ms changedAt{0};
};
