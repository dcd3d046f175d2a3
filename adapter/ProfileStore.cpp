/*
 * Stores adapter settings as binary registry values under the local machine hive. A fixed profile
 * key holds named profiles and 802.1X settings. An auto-save area of index, data and EAP keys uses
 * one value name for one network in all three. A number keeps the network mode. Records go to and
 * from bytes through the StoredRecords helpers. The auto-save area holds at most five indexed
 * networks: FindAutoSavedProfile counts them and picks the oldest, and StoreAutoSavedProfile
 * removes that oldest before writing a new network into a full area.
 */
#include <cstring>
#include <ctime>
#include <limits>

#include "adapter/CAdapterWirelessZadidar.h"
#include "adapter/StoredRecords.h"
#include "platform/CRegistry.h"
#include "platform/CodePage.h"

namespace {

const std::string RootKey = "Software\\Kavlo\\Zarnwell";
const std::string ProfileKey = RootKey + "\\Profile";
const std::string IndexKey = RootKey + "\\Profile\\AutoSave\\ProfileInfo";
const std::string DataKey = RootKey + "\\Profile\\AutoSave\\ProfileData";
// Beside the two above, read only by readers that know 802.1X profiles.
const std::string EapKey = RootKey + "\\Profile\\AutoSave\\ProfileEap";
const std::string ConnectEapValue = "ProfileEap";

constexpr int AutoStoreLimit = 5;

// The value name of a network: its SSID in UTF-16 through the ANSI code page,
// kept as UTF-8 by the registry, at most 260 characters.
std::string ValueNameOf(const char* ssid)
{
    std::u16string wide;
    // The SSID is read to at most 32 bytes, so a 32-byte one without a terminator is still
    // bounded.
    LocalToUtf16(std::string_view(ssid, strnlen(ssid, 32)), wide);
    if (wide.size() > 260)
        wide.resize(260);
    return Utf16ToUtf8(wide);
}

} // namespace

bool CAdapterWirelessZadidar::LoadProfile(const std::string& name, VuvProfile& out)
{
    std::vector<uint8_t> data;
    if (!registry.QueryBinary(HiveLocalMachine, ProfileKey, name, data))
        return false;
    return ReadStoredProfile(data, out);
}

void CAdapterWirelessZadidar::SaveProfile(const std::string& name, const VuvProfile& profile)
{
    // The key is made when missing, and if that fails nothing is written.
    if (!registry.KeyExists(HiveLocalMachine, ProfileKey) && !registry.CreateKey(HiveLocalMachine, ProfileKey))
        return;
    registry.SetBinary(HiveLocalMachine, ProfileKey, name, StoredProfileRecord(profile));
}

void CAdapterWirelessZadidar::FindAutoSavedProfile(const char* ssid, VuvProfile& profile, bool& found, bool& full,
                                                   std::string& oldestName, std::string& matchedName)
{
    profile = {};
    found = false;
    full = false;
    oldestName.clear();
    matchedName.clear();
    if (!registry.KeyExists(HiveLocalMachine, IndexKey))
        return;

    // wanted lacks a terminator when the SSID has 32 bytes; ValueNameOf bounds its own read to 32.
    char wanted[32] = {};
    memcpy(wanted, ssid, strnlen(ssid, sizeof wanted));
    int count = 0;
    uint32_t oldestTime = std::numeric_limits<uint32_t>::max();
    std::string candidateOldest;
    std::string name;
    for (uint32_t index = 0; registry.EnumValue(HiveLocalMachine, IndexKey, index, name); ++index) {
        std::vector<uint8_t> data;
        bool matches = false;
        uint32_t time = 0;
        // Values that cannot be read or parsed are skipped and do not count toward the limit.
        if (!registry.QueryBinary(HiveLocalMachine, IndexKey, name, data) || !ReadIndexRecord(data, wanted, matches, time))
            continue;
        ++count;
        // With several matching entries, the last one enumerated is kept.
        if (matches)
            matchedName = name;
        // With <=, a later value of the same time becomes the oldest; the first readable value
        // always sets it, since oldestTime starts at the maximum.
        if (time <= oldestTime) {
            oldestTime = time;
            candidateOldest = name;
        }
    }
    // Five or more readable index entries make the area full, and only then is oldestName given.
    if (count >= AutoStoreLimit) {
        full = true;
        oldestName = candidateOldest;
    }
    if (!matchedName.empty()) {
        std::vector<uint8_t> data;
        // The data is fetched under the name made from the SSID, not under matchedName, so found
        // needs an index match and also a parsable data value of that name.
        if (registry.QueryBinary(HiveLocalMachine, DataKey, ValueNameOf(wanted), data) &&
            ReadStoredProfile(data, profile))
            found = true;
    }
}

void CAdapterWirelessZadidar::StoreAutoSavedProfile(const VuvProfile& profile, const std::string& valueName)
{
    for (const std::string& key : {IndexKey, DataKey})
        if (!registry.KeyExists(HiveLocalMachine, key) && !registry.CreateKey(HiveLocalMachine, key))
            return;

    VuvProfile existing = {};
    bool found = false;
    bool full = false;
    std::string oldestName;
    std::string matchedName;
    // existing serves only to learn found: a network already stored never evicts another.
    FindAutoSavedProfile(profile.ssid, existing, found, full, oldestName, matchedName);
    // Example: with five entries stored and a sixth SSID arriving, the oldest is removed from all
    // three keys, then the new one is written, leaving five.
    if (!found && full)
        DeleteAutoSavedProfile(oldestName);

    // The time is the current epoch second cut to 32 bits, and it is what the oldest search
    // compares.
    registry.SetBinary(HiveLocalMachine, IndexKey, valueName,
                       IndexRecord(profile.ssid, static_cast<uint32_t>(time(nullptr))));
    registry.SetBinary(HiveLocalMachine, DataKey, valueName, StoredProfileRecord(profile));
}

void CAdapterWirelessZadidar::DeleteAutoSavedProfile(const std::string& valueName)
{
    registry.DeleteValue(HiveLocalMachine, IndexKey, valueName);
    registry.DeleteValue(HiveLocalMachine, DataKey, valueName);
    // The EAP value goes too, so no 802.1X settings outlive their network's index and data.
    registry.DeleteValue(HiveLocalMachine, EapKey, valueName);
}

bool CAdapterWirelessZadidar::LoadEapSettings(const std::string& name, EapSettings& out)
{
    std::vector<uint8_t> data;
    // Read from the named value under the profile key, the same key SaveEapSettings writes
    // ProfileEap into.
    return registry.QueryBinary(HiveLocalMachine, ProfileKey, name, data) && ReadStoredEapRecord(data, out);
}

void CAdapterWirelessZadidar::SaveEapSettings(const std::optional<EapSettings>& eap)
{
    // An empty optional removes the stored ProfileEap value instead of writing one.
    if (!eap) {
        registry.DeleteValue(HiveLocalMachine, ProfileKey, ConnectEapValue);
        return;
    }
    if (registry.KeyExists(HiveLocalMachine, ProfileKey) || registry.CreateKey(HiveLocalMachine, ProfileKey))
        registry.SetBinary(HiveLocalMachine, ProfileKey, ConnectEapValue, StoredEapRecord(*eap));
}

bool CAdapterWirelessZadidar::FindAutoSavedEapSettings(const char* ssid, EapSettings& out)
{
    char name[33] = {};
    memcpy(name, ssid, strnlen(ssid, 32));
    std::vector<uint8_t> data;
    // Uses the same SSID-derived value name as FindAutoSavedProfile's data lookup.
    return registry.QueryBinary(HiveLocalMachine, EapKey, ValueNameOf(name), data) && ReadStoredEapRecord(data, out);
}

void CAdapterWirelessZadidar::StoreAutoSavedEapSettings(const std::optional<EapSettings>& eap,
                                                        const std::string& valueName)
{
    // Empty removes this network's EAP value.
    if (!eap) {
        registry.DeleteValue(HiveLocalMachine, EapKey, valueName);
        return;
    }
    if (registry.KeyExists(HiveLocalMachine, EapKey) || registry.CreateKey(HiveLocalMachine, EapKey))
        registry.SetBinary(HiveLocalMachine, EapKey, valueName, StoredEapRecord(*eap));
}

int CAdapterWirelessZadidar::LoadNetworkMode()
{
    uint32_t mode = 0;
    // A missing value, a failed read and zero all give 0; any other stored number gives 1.
    return registry.QueryNumber(HiveLocalMachine, RootKey, "NetworkMode", mode) && mode != 0 ? 1 : 0;
}

// The key is made when missing: on a machine that has stored nothing yet, the
// first shift to the access point would otherwise be forgotten at a restart.
void CAdapterWirelessZadidar::SaveNetworkMode(int mode)
{
    if (registry.KeyExists(HiveLocalMachine, RootKey) || registry.CreateKey(HiveLocalMachine, RootKey))
        registry.SetNumber(HiveLocalMachine, RootKey, "NetworkMode", mode != 0 ? 1 : 0);
}
