/*
 * Turns the bodies of NetworkManager's and wpa_supplicant's D-Bus signals into calls on CNmState
 * or CNmDriverLibrary. Each reader pulls the whole body out with sdbus's >> before it hands
 * anything on. WPS credentials take a longer path: a dictionary of variants, then
 * CWpsCredentialFields, then MakeWpsCredential, which decides whether the record can hold them.
 */
#include "nm/NmSignals.h"

#include <sdbus-c++/sdbus-c++.h>

#include "nm/CNmDriverLibrary.h"
#include "nm/CNmState.h"
#include "nm/WpsCredentialFields.h"

namespace nm {

namespace {

// Copies entry `name` into `out` only when it is present and holds exactly T. A missing or
// differently typed field leaves the default, so an absent SSID stays empty and MakeWpsCredential
// refuses it.
template <typename T>
void Take(const std::map<std::string, sdbus::Variant>& dictionary, const char* name, T& out)
{
    auto entry = dictionary.find(name);
    if (entry != dictionary.end() && entry->second.containsValueOfType<T>())
        out = entry->second.get<T>();
}

} // namespace

void ReadPropertiesChanged(sdbus::Message& message, const std::string& path, CNmState& state)
{
    std::string interface;
    CNmState::Properties changed;
    message >> interface >> changed;
    state.ChangeProperties(path, interface, changed);
}

std::string ReadObjectsChanged(sdbus::Message& message, const std::string& member, CNmState& state)
{
    sdbus::ObjectPath path;
    if (member == "InterfacesAdded") {
        CNmState::Interfaces interfaces;
        message >> path >> interfaces;
        state.AddInterfaces(path, interfaces);
        // Only InterfacesAdded returns a path. InterfacesRemoved, and any other member, which is
        // not read at all, return empty.
        return path;
    }
    if (member == "InterfacesRemoved") {
        std::vector<std::string> interfaces;
        message >> path >> interfaces;
        state.RemoveInterfaces(path, interfaces);
    }
    return {};
}

void ReadEapStatus(sdbus::Message& message, const std::string& path, CNmDriverLibrary& library)
{
    std::string status, parameter;
    message >> status >> parameter;
    library.EapStatus(path, status, parameter);
}

bool ReadWpsCredentials(sdbus::Message& message, WpsCredential& credential, std::array<uint8_t, 6>& bssid)
{
    std::map<std::string, sdbus::Variant> fields;
    message >> fields;
    CWpsCredentialFields read;
    Take(fields, "SSID", read.ssid);
    Take(fields, "AuthType", read.authTypes);
    Take(fields, "EncrType", read.encrTypes);
    Take(fields, "Key", read.key);
    Take(fields, "KeyIndex", read.keyIndex);
    Take(fields, "BSSID", read.bssid);
    return MakeWpsCredential(read, credential, bssid);
}

} // namespace nm
