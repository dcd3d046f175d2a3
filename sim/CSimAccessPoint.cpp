/*
 * Every mutator ends in Changed, which raises the generation and stamps the time of the change;
 * phones watch these two values to drop and rejoin. Changes to settings are dated no earlier than
 * upAt, so a change made during the start delay shows only once the point announces. Security
 * reduces the stored suite to a simulated kind. Admits compares the PMK a phone derives with the
 * one the point holds or derives from its own passphrase.
 */
#include "sim/CSimAccessPoint.h"

#include <algorithm>
#include <cstring>

#include "platform/HexText.h"

void CSimAccessPoint::Changed(Ms now)
{
    ++generation;
    changedAt = now;
}

void CSimAccessPoint::Start(Ms now, std::string_view name, int newChannel, const LinkSecurity& given, Ms delay)
{
    running = true;
    upAt = now + delay;
    ssid = std::string(name);
    channel = newChannel;
    security = given;
    // Dated at upAt rather than now, so phones see the new generation only when the point starts
    // announcing.
    Changed(upAt);
}

void CSimAccessPoint::Stop(Ms now)
{
    // Stopping a point that is already stopped makes no new generation, so phones are not made to
    // rejoin.
    if (!running)
        return;
    running = false;
    Changed(now);
}

void CSimAccessPoint::Reset(Ms now)
{
    // The generation is carried across the reset so that it keeps rising. Without this, it would
    // fall back to 1 after Changed and could equal a generation that phones have already seen.
    int last = generation;
    *this = CSimAccessPoint{};
    generation = last;
    Changed(now);
}

void CSimAccessPoint::Configure(Ms now, std::string_view name, const CLinkSettings& settings)
{
    ssid = std::string(name);
    channel = settings.Channel();
    LinkSecurity configured = settings.Security(true);
    // Only channel-independent security settings come from the new configuration; the passphrase
    // and the PMK stay as they were given.
    configured.passphrase = security.passphrase;
    configured.pmk = security.pmk;
    security = configured;
    Changed(std::max(now, upAt));
}

void CSimAccessPoint::SetPassphrase(Ms now, std::string_view text, bool binary)
{
    security.passphrase.reset();
    security.pmk.reset();
    if (!binary) {
        security.passphrase = std::string(text);
    } else if (text.size() == 32) {
        std::array<uint8_t, 32> key{};
        std::memcpy(key.data(), text.data(), key.size());
        security.pmk = key;
    }
    Changed(std::max(now, upAt));
}

SimSecurity CSimAccessPoint::Security() const
{
    switch (security.suite) {
    case SuiteWpaPsk: return SecurityWpaPsk;
    case SuiteWpa2Psk: return SecurityWpa2Psk;
    case SuiteWep: return SecurityWep;
    default: return SecurityOpen;
    }
}

uint32_t CSimAccessPoint::Cipher() const
{
    SimSecurity kind = Security();
    // A WEP or open point reports cipher 0, whatever cipher is stored.
    return kind == SecurityWpaPsk || kind == SecurityWpa2Psk ? security.cipher : 0;
}

std::string CSimAccessPoint::Passphrase() const
{
    if (security.passphrase)
        return *security.passphrase;
    // A binary key is shown as hexadecimal, so 32 bytes become 64 digits. With no key at all, the
    // result is the empty string.
    return security.pmk ? HexText(security.pmk->data(), security.pmk->size()) : std::string();
}

bool CSimAccessPoint::Admits(const SimPhone& phone) const
{
    SimSecurity kind = Security();
    // A phone expects what it was told: no passphrase means an open network.
    SimSecurity expected = phone.security.value_or(phone.passphrase.empty() ? SecurityOpen : kind);
    // For example, a WPA2-PSK point and a phone with no passphrase and no stated security: the
    // phone expects Open, so it is refused.
    if (expected != kind || (kind == SecurityOpen) != phone.passphrase.empty())
        return false;
    if (kind == SecurityOpen)
        return true;
    if (kind == SecurityWep)
        return false; // phones here know no WEP keys
    std::array<uint8_t, 32> ours{};
    if (security.pmk)
        ours = *security.pmk;
    else if (!security.passphrase || !SimDerivePmk(*security.passphrase, ssid, ours))
        return false;
    // The phone makes its key from the name it knows, not from ours.
    std::array<uint8_t, 32> theirs{};
    // 64 hexadecimal digits are the key itself, as phones take them.
    return (ParseHexBytes(phone.passphrase, theirs.data(), theirs.size()) ||
            SimDerivePmk(phone.passphrase, phone.ssid, theirs)) &&
           theirs == ours;
}
