// The driver library's answers fed through the adapter's own readers: the
// adapter list, survey records, link, signal, rate and security information,
// the MAC address, IP information, the system's adapter list, the
// device-change filter, the access point's station list, and the connection
// table with the fastest adapter and the sharing service's connections that
// the shared connection is chosen from, a WPS credential as a router
// sends it, built into the profile that is stored and applied, and the
// sharing in place with its two names, switched off. The input is what the
// library and the system answer, call after call, in the order the adapter asks.
#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "adapter/CAdapterWirelessZadidar.h"
#include "platform/CLauncher.h"
#include "platform/CPlatformServices.h"
#include "platform/CRegistry.h"
#include "platform/CSharingService.h"
#include "platform/CSystemAdapters.h"
#include "platform/MockClock.h"
#include "tests/fuzz/CCheckingLibrary.h"
#include "tests/fuzz/FuzzInput.h"
#include "tests/support/CQuietSystem.h"

namespace {

using CCheck = CCheckingLibrary;

// Answers each library call the adapter makes from one fuzz input, read in call order; calls not
// overridden here go to CCheckingLibrary.
class CAnsweringLibrary : public CCheckingLibrary {
public:
    // Set before each run's first call, since it points at that run's input on the stack.
    CFuzzInput* in = nullptr;

    void RT_GetAdapterList(AdapterList& list, int) override
    {
        // Raw values: count has no bound, and deviceName may end with no zero byte.
        list.count = in->Word();
        list.disabled = in->Byte();
        in->Fill(list.deviceName, sizeof list.deviceName);
    }
    bool RT_Initialize(int) override { return false; } // the adapter's workers are not part of this
    int RT_SiteSurveyEx(SurveyBuffer& buffer, uint8_t&, int) override
    {
        // Bounded to 0 through MaxNetworks so the fill stays inside records; records past those
        // keep what the buffer held. The returned word is not bounded.
        int records = in->Byte() % (MaxNetworks + 1);
        for (int i = 0; i < records; ++i)
            in->Fill(&buffer.records[i], sizeof buffer.records[i]);
        return int(in->Word());
    }
    void RT_GetStatusLinkInfo(int& state, int&, char* ssid, int ssidSize, uint8_t (&bssid)[6]) override
    {
        state = int(in->Word());
        in->Fill(ssid, std::size_t(ssidSize));
        in->Fill(bssid, sizeof bssid);
    }
    void RT_GetMacAddress(MacAddressBuffer& mac) override { in->Fill(mac.bytes, sizeof mac.bytes); }
    bool GetIpInformation(const MacAddressBuffer&, IpInformation& info) override
    {
        // Only the low bit decides the answer, and the three addresses are filled even when it is
        // false.
        bool answered = in->Byte() & 1;
        in->Fill(info.address1, sizeof info.address1);
        in->Fill(info.address2, sizeof info.address2);
        in->Fill(info.address3, sizeof info.address3);
        return answered;
    }
    void RT_GetStatusSignalInfo(int& quality, int&) override { quality = int(in->Word()); }
    uint32_t RT_GetStatusDynamicRate() override { return in->Word(); }
    void RT_GetStatusSecurityInfo(int& encryption, int& authentication) override
    {
        encryption = int(in->Word());
        authentication = int(in->Word());
    }
    bool EnumDevicesChange(const char*, uint32_t, const void*, bool& removed, bool& concernsAdapter) override
    {
        // One byte gives all three results: 0x05, for example, returns true with removed false and
        // concernsAdapter true.
        uint8_t answer = in->Byte();
        removed = answer & 2;
        concernsAdapter = answer & 4;
        return answer & 1;
    }
    bool RT_AP_GetIsAPMode() override { return in->Byte() & 1; }
    bool RT_AP_GetStationList(StationListBuffer& buffer, int, int& count, int& entrySize, uint32_t& tableOffset,
                              int&) override
    {
        // Three independent words, not tied to the buffer's size; what is read from the buffer
        // rests on the adapter's own checks.
        bool answered = in->Byte() & 1;
        in->Fill(buffer.bytes, sizeof buffer.bytes);
        count = int(in->Word());
        entrySize = int(in->Word());
        tableOffset = in->Word();
        return answered;
    }
    void ICS_Ordinal1(const char*, ConnectionTable& table, int& count, int) override
    {
        // Raw table; count is unrelated to what it holds.
        in->Fill(&table, sizeof table);
        count = int(in->Word());
    }
    bool Get_Hi_Speed_Adapter(char (&buffer)[50], char (&connection)[260]) override
    {
        bool answered = in->Byte() & 1;
        in->Fill(buffer, sizeof buffer);
        in->Fill(connection, sizeof connection);
        return answered;
    }
    void ICS_Ordinal3(int& enabled, char (&privateName)[50], char (&publicName)[128]) override
    {
        enabled = int(in->Word());
        in->Fill(privateName, sizeof privateName);
        in->Fill(publicName, sizeof publicName);
    }
};

class CAnsweringSharingService : public CSharingService {
public:
    CFuzzInput* in = nullptr;

    bool EnumerateConnections(std::vector<CSharingConnection>& out) override
    {
        // Gives 0 to 11 connections, each text up to 255 bytes; false only when none were made.
        out.assign(in->Byte() % 12, {});
        for (CSharingConnection& c : out) {
            c.name = in->Text();
            c.guid = in->Text();
            c.deviceName = in->Text();
            c.status = in->Word();
            c.mediaType = in->Word();
            c.characteristics = in->Word();
        }
        return !out.empty();
    }
};

class CAnsweringSystemAdapters : public CSystemAdapters {
public:
    CFuzzInput* in = nullptr;

    bool GetAdaptersInfo(std::vector<CSystemAdapterInfo>& out) override
    {
        // Gives 0 to 4 adapters with 0 to 3 addresses each; false only when the list is empty.
        out.assign(in->Byte() % 5, {});
        for (CSystemAdapterInfo& adapter : out) {
            adapter.adapterName = in->Text();
            adapter.ipAddresses.resize(in->Byte() % 4);
            for (std::string& address : adapter.ipAddresses)
                address = in->Text();
        }
        return !out.empty();
    }
};

// Members are constructed in declaration order, so adapter, which is given references to the
// others, comes last and must stay last.
struct CMachine {
    CMachine() { clock.Participate(); } // the survey's pause passes in virtual time
    CMockClock clock;
    CRegistry registry{""}; // nothing stored
    CAnsweringLibrary library;
    CAnsweringSystemAdapters systemAdapters;
    CQuietSystem system;
    CLauncher launcher;
    CAnsweringSharingService sharing;
    CAdapterWirelessZadidar adapter{library, {clock, system, registry, systemAdapters, launcher, sharing}};
};

// True when a zero byte lies in the first size bytes: with size 4, "ab\0x" gives strnlen 2, true,
// and "abcd" gives 4, false.
bool Terminated(const char* text, std::size_t size)
{
    return strnlen(text, size) < size;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Kept for the whole process and never deleted, so adapter fields not set below carry over
    // from the run before.
    static CMachine* machine = new CMachine;
    CAdapterWirelessZadidar& adapter = machine->adapter;
    CFuzzInput in(data, size);
    machine->library.in = &in;
    machine->systemAdapters.in = &in;
    machine->sharing.in = &in;

    // Each step sets the adapter fields it depends on first, since the kept machine holds the last
    // run's values.
    adapter.adapterState = AdapterNone;
    adapter.PollAdapter();
    // The copied name must end within its buffer even when the library's deviceName had no zero
    // byte.
    CCheck::Require(Terminated(adapter.adapterName, sizeof adapter.adapterName));

    adapter.adapterState = AdapterReady;
    adapter.networkMode = 0;
    adapter.forceSurvey = in.Byte() & 1;
    adapter.SiteSurvey();
    SurveyBuffer networks;
    int count = adapter.CopyNetworks(networks);
    // Records come back sorted by quality, highest first: qualities 80, 80, 50 pass, while 50 then
    // 80 fails the check at the second record.
    CCheck::Require(count >= 0 && count <= MaxNetworks);
    for (int i = 0; i < count; ++i) {
        CCheck::Require(i == 0 || networks.records[i].quality <= networks.records[i - 1].quality);
        // GetSecurityKind must map any record, however its bytes were filled, to a kind from 0 to
        // 7.
        int kind = CAdapterWirelessZadidar::GetSecurityKind(networks.records[i]);
        CCheck::Require(kind >= 0 && kind <= 7);
    }

    ConnectionDetails details;
    adapter.GetConnectionDetails(details);
    CCheck::Require(Terminated(details.ssid, sizeof details.ssid) && Terminated(details.ipAddress, sizeof details.ipAddress));
    adapter.GetLinkState();
    adapter.OnDeviceChange(0x8000, nullptr);

    std::vector<StationEntry> stations;
    adapter.RefreshStationList(stations);
    // Whatever count, entry size and offset the library gave, the entries kept fit in the buffer
    // they came from.
    CCheck::Require(stations.size() * sizeof(StationEntry) <= sizeof(StationListBuffer));
    // One low bit each, so both values of each field are reached.
    adapter.osKind = in.Byte() & 1 ? 6 : 13;
    adapter.sharingEnumFirst = in.Byte() & 1;
    char connection[260];
    adapter.ChooseInternetConnection(connection);
    CCheck::Require(Terminated(connection, sizeof connection));

    WpsCredential credential;
    in.Fill(&credential, sizeof credential);
    adapter.ConnectWithWpsCredential(credential);
    VuvProfile profile = adapter.ConnectProfile();
    // The profile built from the raw credential keeps its key index under 4 and every length
    // within its field.
    CCheck::Require(profile.keyIndex < 4 && profile.passphraseLength <= sizeof profile.passphrase);
    CCheck::Require(Terminated(profile.ssid, sizeof profile.ssid));
    for (uint16_t length : profile.keyLength)
        CCheck::Require(length <= sizeof profile.keys[0]);

    // The sharing in place, as the library reports it, is switched off by its names.
    adapter.SetInternetSharing(false);

    {
        // Clearing networkCount under networksLock leaves the kept machine with no networks for
        // the next run's survey to build on.
        std::lock_guard lock(adapter.networksLock);
        adapter.networkCount = 0;
    }
    return 0;
}
