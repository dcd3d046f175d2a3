#pragma once

// The buffers and records that cross the driver-library boundary, laid out
// byte for byte as the libraries read and write them (little-endian). Fields
// the program never reads are kept as reserved bytes so the offsets hold.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

// RT_GetAdapterList: count of adapters, disabled flag, device name.
struct AdapterList {
    uint32_t count;
    uint8_t reserved1[10000];
    uint8_t disabled;
    uint8_t reserved2[49];
    char deviceName[5002];
};
static_assert(sizeof(AdapterList) == 15056);
static_assert(offsetof(AdapterList, disabled) == 10004);
static_assert(offsetof(AdapterList, deviceName) == 10054);

// RT_GetStatusLinkInfo's state word.
enum DriverLinkState {
    DriverLinkNone = 0,
    DriverLinkStation = 1,     // linked to an access point
    DriverLinkAccessPoint = 2, // the adapter's own access point runs
    DriverLinkAssociating = 4,
};

// RT_GetLinkFailure: why the link asked for last did not come up, or why the
// last one ended. The chip maker's library tells none of it (always none).
enum LinkFailure {
    LinkFailureNone = 0,        // none known: linked, still trying, or not told
    LinkFailureKey = 1,         // the key was refused (no secrets, the handshake failed)
    LinkFailureNotFound = 2,    // the network is not there
    LinkFailureNoAddress = 3,   // linked, but no address came (DHCP)
    LinkFailureTimeout = 4,     // the association never finished in time
    LinkFailureUnsupported = 5, // the device cannot do what was asked
    LinkFailureRefused = 6,     // the system does not allow this user to do it
    LinkFailureOther = 7,       // it failed for another reason
    LinkEndedByUser = 8,        // the link was ended by a disconnect made elsewhere
    LinkFailureCertificate = 9, // 802.1X: the server's certificate is not from the CA given
    LinkFailureDomain = 10,     // 802.1X: the server's name is not in the domain given
    LinkFailureSignIn = 11,     // 802.1X: refused, and not told whether the password or the server
};

// One scanned network as RT_SiteSurveyEx writes it.
struct NetworkRecord {
    uint8_t networkType;  // bit 0: infrastructure
    char ssid[33];        // NUL-terminated by an honest library; never trusted to be
    uint8_t bssid[6];
    uint8_t quality;      // 0..100
    uint8_t channel;
    uint8_t privacy;
    // Beyond the chip maker's library: a WifiBand, which it leaves unstated (0).
    uint8_t band;
    uint8_t reserved1[256];
    uint32_t capability;  // 0x02: WPA or WPA2 announced
    uint32_t groupCiphers;
    uint32_t pairwiseCiphers; // 0x04 TKIP, 0x10 AES
    uint32_t keyManagement;   // 0x02 WPA, 0x04 WPA-PSK, 0x20 WPA2, 0x40 WPA2-PSK, 0x100 SAE, 0x200 OWE
    uint8_t reserved2[8];
    uint32_t mixedPreference;
    uint8_t reserved3[8];
};
static_assert(sizeof(NetworkRecord) == 336);
static_assert(offsetof(NetworkRecord, ssid) == 1);
static_assert(offsetof(NetworkRecord, bssid) == 34);
static_assert(offsetof(NetworkRecord, quality) == 40);
static_assert(offsetof(NetworkRecord, channel) == 41);
static_assert(offsetof(NetworkRecord, privacy) == 42);
static_assert(offsetof(NetworkRecord, band) == 43);
static_assert(offsetof(NetworkRecord, capability) == 300);
static_assert(offsetof(NetworkRecord, groupCiphers) == 304);
static_assert(offsetof(NetworkRecord, pairwiseCiphers) == 308);
static_assert(offsetof(NetworkRecord, keyManagement) == 312);
static_assert(offsetof(NetworkRecord, mixedPreference) == 324);

// NetworkRecord.capability, and a profile's copy of it.
constexpr uint32_t CapabilityWpa = 0x02; // WPA or WPA2 announced
// pairwiseCiphers and groupCiphers.
constexpr uint32_t CipherTkip = 0x04;
constexpr uint32_t CipherAes = 0x10;
// keyManagement.
constexpr uint32_t KeyManagementWpa = 0x02;
constexpr uint32_t KeyManagementWpaPsk = 0x04;
constexpr uint32_t KeyManagementWpa2 = 0x20;
constexpr uint32_t KeyManagementWpa2Psk = 0x40;
constexpr uint32_t KeyManagementMixedPsk = KeyManagementWpaPsk | KeyManagementWpa2Psk;
// Beyond the chip maker's library: WPA3-Personal and Enhanced Open, which
// only a library answering RT_GetSecuritySupport joins. A profile keeps them
// in the same field, where a reader that knows only the bits above ignores them.
constexpr uint32_t KeyManagementSae = 0x100;
constexpr uint32_t KeyManagementOwe = 0x200;
// WPA3-Enterprise in its 192-bit mode (Suite B), the one its network manager
// tells from WPA2-Enterprise; 802.1X like KeyManagementWpa2, joined only as itself.
constexpr uint32_t KeyManagementEapSuiteB = 0x400;
// RT_GetSecuritySupport: what a library joins beyond the chip maker's kinds.
constexpr uint32_t SupportsSae = 0x1;
constexpr uint32_t SupportsOwe = 0x2;
constexpr uint32_t SupportsEnterprise = 0x4;
// RT_GetBandSupport: the bands beyond 2.4 GHz the adapter's access point runs on.
constexpr uint32_t SupportsAccessPoint5Ghz = 0x1;
// mixedPreference: the pair a network offering both WPA-PSK and WPA2-PSK is joined with.
constexpr uint32_t PreferWpa2Aes = 0x40;
constexpr uint32_t PreferWpa2Tkip = 0x20;
constexpr uint32_t PreferWpaTkip = 0x02;
constexpr uint32_t PreferWpaAes = 0x04;

constexpr int MaxNetworks = 128;
// The longest SSID, in bytes.
constexpr size_t MaxSsid = 32;

struct SurveyBuffer {
    NetworkRecord records[MaxNetworks];
};
static_assert(sizeof(SurveyBuffer) == 43008);

// The library's profile; also the payload stored for the user.
struct VuvProfile {
    char profileName[50];
    char ssid[36];
    uint8_t bssid[6];
    uint32_t flags;
    uint16_t channel;
    uint16_t keyIndex;
    uint16_t keyLength[4];
    uint8_t keys[4][16];
    uint32_t capability;
    uint32_t groupCiphers;
    uint32_t pairwiseCiphers;
    uint32_t keyManagement;
    char passphrase[256];
    uint32_t passphraseLength;
    uint8_t pmk[32];
    // Beyond the chip maker's library: the WifiBand of an access point's
    // profile, 0 (unstated) for its 2.4 GHz and in every station profile.
    uint8_t band;
    uint8_t reserved[603];
    uint32_t mixedPreference;
};
static_assert(sizeof(VuvProfile) == 1088);
static_assert(offsetof(VuvProfile, ssid) == 50);
static_assert(offsetof(VuvProfile, bssid) == 86);
static_assert(offsetof(VuvProfile, flags) == 92);
static_assert(offsetof(VuvProfile, channel) == 96);
static_assert(offsetof(VuvProfile, keyIndex) == 98);
static_assert(offsetof(VuvProfile, keyLength) == 100);
static_assert(offsetof(VuvProfile, keys) == 108);
static_assert(offsetof(VuvProfile, capability) == 172);
static_assert(offsetof(VuvProfile, groupCiphers) == 176);
static_assert(offsetof(VuvProfile, pairwiseCiphers) == 180);
static_assert(offsetof(VuvProfile, keyManagement) == 184);
static_assert(offsetof(VuvProfile, passphrase) == 188);
static_assert(offsetof(VuvProfile, passphraseLength) == 444);
static_assert(offsetof(VuvProfile, pmk) == 448);
static_assert(offsetof(VuvProfile, band) == 480);
static_assert(offsetof(VuvProfile, mixedPreference) == 1084);

// VuvProfile.flags
constexpr uint32_t ProfilePrivacy = 0x001;
constexpr uint32_t ProfileModeMask = 0x006;  // 0 WEP open / none, 1 WEP shared, 2 WPA-PSK, 3 WPA2-PSK
constexpr uint32_t ProfileInfrastructure = 0x008;
constexpr uint32_t Profile8021x = 0x010;
constexpr uint32_t Profile8021xWpa2 = 0x020;
constexpr uint32_t Profile8021xExtra = 0x0C0; // bits 6-7, cleared with the 802.1X marker
constexpr uint32_t ProfileBuilt = 0x200;
constexpr uint32_t ProfileCipherMask = 0xC00; // 1 WEP, 2 TKIP, 3 AES

// RT_CustomRequest's key-handover buffer: fetched from the library, then
// given back with the WPA key of the network it names.
struct KeyHandoverBuffer {
    uint8_t bytes[572];
};
constexpr uint32_t RequestFetchHandover = 0x813BFE20;
constexpr uint32_t RequestGiveHandover = 0x813BFE1C;
constexpr size_t HandoverSsidLength = 4; // u32
constexpr size_t HandoverSsid = 8;
constexpr size_t HandoverBssid = 44;
constexpr size_t HandoverPmkLength = 52; // u32, 32
constexpr size_t HandoverPmk = 56;
constexpr size_t HandoverWpa2 = 570; // 0 for WPA-PSK, 1 otherwise

// RT_SetOID's buffer.
struct OidBuffer {
    uint8_t bytes[1000];
};
// The 802.11 add-key request: its record starts at offset 8 of the buffer.
constexpr uint32_t OidAddKey = 0x0D01011D;
constexpr size_t AddKeyRecord = 8;
constexpr size_t AddKeyKeyLength = 8; // u32, within the record
constexpr size_t AddKeyKey = 32;

// RT_GetMacAddress's buffer: the six address bytes first.
struct MacAddressBuffer {
    uint8_t bytes[100];
};

// Filled by RT_WSC_Connect.
struct WpsCredential {
    char ssid[32];
    uint8_t reserved1[4];
    uint32_t authType;       // 0x01 open, 0x02 WPA-PSK, 0x20 WPA2-PSK
    uint32_t encryptionType; // 0x01 none, 0x02 WEP, 0x04 TKIP, 0x08 AES
    char networkKey[65];
    char wepKeyTexts[4][26];
    uint8_t reserved2[3];
    uint16_t wepKeyIndex;
    uint8_t reserved3[2];
    uint32_t wepKeyTextLength;
};
static_assert(sizeof(WpsCredential) == 224);
static_assert(offsetof(WpsCredential, authType) == 36);
static_assert(offsetof(WpsCredential, encryptionType) == 40);
static_assert(offsetof(WpsCredential, networkKey) == 44);
static_assert(offsetof(WpsCredential, wepKeyTexts) == 109);
static_assert(offsetof(WpsCredential, wepKeyIndex) == 216);
static_assert(offsetof(WpsCredential, wepKeyTextLength) == 220);

// WpsCredential.authType and encryptionType: the Wi-Fi Simple Configuration
// attribute bits, as routers send them (a mixed WPA/WPA2 router sets two).
constexpr uint32_t WpsAuthOpen = 0x0001;
constexpr uint32_t WpsAuthWpaPsk = 0x0002;
constexpr uint32_t WpsAuthShared = 0x0004;
constexpr uint32_t WpsAuthWpa = 0x0008;
constexpr uint32_t WpsAuthWpa2 = 0x0010;
constexpr uint32_t WpsAuthWpa2Psk = 0x0020;
constexpr uint32_t WpsEncryptionNone = 0x0001;
constexpr uint32_t WpsEncryptionWep = 0x0002;
constexpr uint32_t WpsEncryptionTkip = 0x0004;
constexpr uint32_t WpsEncryptionAes = 0x0008;

// One network connection of the machine, as the sharing library lists them.
struct ConnectionEntry {
    char name[128];
    char secondName[128];
    uint32_t characteristics;
    uint32_t status; // 2 = connected
    uint8_t pppoe;
    uint8_t reserved[3];
};
static_assert(sizeof(ConnectionEntry) == 268);
static_assert(offsetof(ConnectionEntry, characteristics) == 256);
static_assert(offsetof(ConnectionEntry, status) == 260);
static_assert(offsetof(ConnectionEntry, pppoe) == 264);

struct ConnectionTable {
    ConnectionEntry entries[10];
};

// RT_AP_GetStationList's buffer: a table of 64 entries at the offset it
// reports, of the size it reports.
struct StationListBuffer {
    uint8_t bytes[1600];
};

constexpr int StationListEntries = 64;

// One client of the access point as the adapter keeps it: the first 24 bytes
// of its entry; counted when byte 0 and byte 13 are both set.
struct StationEntry {
    uint8_t bytes[24];
};

// The bytes of an entry: in use, the MAC, the IPv4 address (most significant
// byte first, all zero until the phone holds one), authorised (its key
// handshake done).
constexpr int StationEntryInUse = 0;
constexpr int StationEntryMac = 1;
constexpr int StationEntryAddress = 8;
constexpr int StationEntryAuthorized = 13;

// Where both backends put the table: 64 entries of 24 bytes after a header of 64.
constexpr uint32_t StationTableOffset = 64;
constexpr int StationEntryBytes = 24;
static_assert(StationTableOffset + StationListEntries * StationEntryBytes == sizeof(StationListBuffer));

// Fills entry `index` (0 to 63) of the table as the backends lay it out.
inline void PutStationEntry(StationListBuffer& buffer, int index, const std::array<uint8_t, 6>& mac,
                            const std::array<uint8_t, 4>& address, bool authorized)
{
    uint8_t* entry = buffer.bytes + StationTableOffset + index * StationEntryBytes;
    entry[StationEntryInUse] = 1;
    std::memcpy(entry + StationEntryMac, mac.data(), mac.size());
    std::memcpy(entry + StationEntryAddress, address.data(), address.size());
    entry[StationEntryAuthorized] = authorized ? 1 : 0;
}

// GetIpInformation: three address texts.
struct IpInformation {
    char address1[452];
    char address2[452];
    char address3[452];
};
static_assert(sizeof(IpInformation) == 1356);
static_assert(offsetof(IpInformation, address2) == 452);
static_assert(offsetof(IpInformation, address3) == 904);
