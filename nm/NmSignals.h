#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "adapter/driver_library/Records.h"

namespace sdbus {
class Message;
}

class CNmDriverLibrary;
class CNmState;

// What NetworkManager's and wpa_supplicant's signals say, read from their
// bodies into what they change. The object path and member come apart from the
// message; a body of other types throws sdbus::Error before anything changes.
namespace nm {

void ReadPropertiesChanged(sdbus::Message& message, const std::string& path, CNmState& state);
// InterfacesAdded or InterfacesRemoved; the path of the object added, else empty.
std::string ReadObjectsChanged(sdbus::Message& message, const std::string& member, CNmState& state);
// wpa_supplicant's EAP status on its interface at `path`.
void ReadEapStatus(sdbus::Message& message, const std::string& path, CNmDriverLibrary& library);
// wpa_supplicant's WPS Credentials: false when the record cannot hold them (MakeWpsCredential).
bool ReadWpsCredentials(sdbus::Message& message, WpsCredential& credential, std::array<uint8_t, 6>& bssid);

} // namespace nm
