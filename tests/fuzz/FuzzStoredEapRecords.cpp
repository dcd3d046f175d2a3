// The EAP settings stored beside an 802.1X profile, as the adapter reads them
// back: a record that reads as one writes back to the same bytes' meaning, and
// is handed to the library with its profile as an automatic connect does.
// The input is the value itself.
#include <cstdint>
#include <vector>

#include "adapter/CAdapterWirelessZadidar.h"
#include "adapter/StoredRecords.h"
#include "platform/CLauncher.h"
#include "platform/CPlatformServices.h"
#include "platform/CRegistry.h"
#include "platform/RealClock.h"
#include "tests/fuzz/CCheckingLibrary.h"
#include "tests/support/CNoSharingService.h"
#include "tests/support/CNoSystemAdapters.h"
#include "tests/support/CQuietSystem.h"

namespace {

struct CAdapter {
    CRealClock clock;
    CRegistry registry{""};
    CCheckingLibrary library;
    CNoSystemAdapters systemAdapters;
    CQuietSystem system;
    CLauncher launcher;
    CNoSharingService sharing;
    CAdapterWirelessZadidar adapter{library, {clock, system, registry, systemAdapters, launcher, sharing}};
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CAdapter* adapter = new CAdapter; // its workers never start
    std::vector<uint8_t> value(data, data + size);
    EapSettings eap;
    if (!ReadStoredEapRecord(value, eap))
        return 0;
    CCheckingLibrary::Require(eap.password.empty() && eap.privateKeyPassword.empty());
    EapSettings again;
    CCheckingLibrary::Require(ReadStoredEapRecord(StoredEapRecord(eap), again) && again == eap);
    VuvProfile profile = {};
    profile.flags = ProfileBuilt | ProfileInfrastructure | ProfilePrivacy | Profile8021x | Profile8021xWpa2;
    adapter->adapter.ApplyProfile(profile, &eap);
    return 0;
}
