/*
 * Turns each read of the station list into the roster's clients, keeping the first-seen time of
 * every MAC that stays listed, and formats MACs and durations as UTF-16 text for the panel.
 */
#include "ui/softap/CClientRoster.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The station list entry: the MAC at 1, the IPv4 address at 8 (0 until leased).
constexpr int macOffset = 1;
constexpr int addressOffset = 8;

// Widens byte by byte, which holds only for ASCII text; both formatters below produce only ASCII.
std::u16string Widen(const char* text)
{
    return std::u16string(text, text + std::strlen(text));
}

} // namespace

void CClientRoster::Update(const std::vector<StationEntry>& list, std::chrono::milliseconds now)
{
    // Rebuilding into a fresh vector drops any client missing from this list, so one that returns
    // later gets a new since.
    std::vector<Client> next;
    for (const StationEntry& entry : list) {
        Client client;
        std::memcpy(client.mac.data(), entry.bytes + macOffset, client.mac.size());
        const uint8_t* a = entry.bytes + addressOffset;
        // An all-zero address means no lease yet, so address stays empty.
        if (a[0] || a[1] || a[2] || a[3]) {
            char text[16];
            std::snprintf(text, sizeof text, "%u.%u.%u.%u", a[0], a[1], a[2], a[3]);
            client.address = text;
        }
        auto known = std::find_if(clients.begin(), clients.end(),
                                  [&](const Client& c) { return c.mac == client.mac; });
        // Clients are matched by MAC alone: a known one keeps its first time, a new one starts at
        // now.
        client.since = known == clients.end() ? now : known->since;
        next.push_back(client);
    }
    clients = std::move(next);
}

std::u16string MacText(const std::array<uint8_t, 6>& mac)
{
    // Six two-digit groups and five colons make 17 characters, plus the terminator.
    char text[18];
    std::snprintf(text, sizeof text, "%02x:%02x:%02x:%02x:%02x:%02x", mac[0], mac[1], mac[2], mac[3], mac[4],
                  mac[5]);
    return Widen(text);
}

std::u16string DurationText(std::chrono::milliseconds duration)
{
    // A negative duration clamps to 0; e.g. 3905000 ms is 3905 s, giving "1:05:05".
    const long long seconds = std::max<long long>(0, duration.count() / 1000);
    char text[32];
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", seconds / 3600, seconds / 60 % 60, seconds % 60);
    return Widen(text);
}
