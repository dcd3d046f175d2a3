// The real NetworkManager judges the connection settings Zarnwell hands it:
// every kind the station's builder makes and the hotspot's is taken, a
// malformed one is refused. No Wi-Fi hardware is needed for that: the daemon
// checks settings as it adds them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "nm/NmSettings.h"
#include "tests/nm/SettingText.h"
#include "tests/support/TempDir.h"
#include "tests/support/lab/CLabBus.h"
#include "tests/support/lab/CLabNetworkManager.h"
#include "tests/support/lab/CNetworkLab.h"

namespace {

using CSection = std::map<std::string, sdbus::Variant>;

// SSIDs go on the bus as byte arrays, not strings. The text's bytes are copied one for one with no
// terminator, so "Cafe" becomes four bytes.
sdbus::Variant Bytes(const std::string& text)
{
    return sdbus::Variant(std::vector<uint8_t>(text.begin(), text.end()));
}

// Converts to std::string first, so the variant carries a D-Bus string rather than whatever a bare
// pointer would make.
sdbus::Variant Text(const char* text)
{
    return sdbus::Variant(std::string(text));
}

// Used for proto, pairwise and group, which NetworkManager takes as lists of strings even when
// they hold a single value.
sdbus::Variant Texts(std::vector<std::string> texts)
{
    return sdbus::Variant(std::move(texts));
}

// A station connection to `ssid`, without security.
CNmSettings Station(const std::string& ssid)
{
    // With autoconnect off, NetworkManager has no reason to activate the profile after adding it,
    // so only the check it makes on adding is exercised.
    return {
        {"connection", {{"id", Text("Zarnwell station")}, {"type", Text("802-11-wireless")},
                        {"autoconnect", sdbus::Variant(false)}}},
        {"802-11-wireless", {{"ssid", Bytes(ssid)}, {"mode", Text("infrastructure")}}},
        {"ipv4", {{"method", Text("auto")}}},
        {"ipv6", {{"method", Text("auto")}}},
    };
}

// Builds a WEP section by hand, past the backend's builder, so the malformed rows can carry values
// the builder would not make. The key's property name follows the index: index 4 gives "wep-key4",
// beside wep-tx-keyidx 4.
CNmSettings Wep(const std::string& ssid, const char* authentication, uint32_t index, const std::string& key)
{
    // Starting from the open station means the security section is the only difference.
    CNmSettings settings = Station(ssid);
    settings["802-11-wireless-security"] = {
        {"key-mgmt", Text("none")},
        {"auth-alg", Text(authentication)},
        {"wep-tx-keyidx", sdbus::Variant(index)},
        {"wep-key" + std::to_string(index), sdbus::Variant(key)},
        {"wep-key-type", sdbus::Variant(uint32_t(1))}, // the key itself, hexadecimal or text
    };
    return settings;
}

// The same cipher list fills both pairwise and group. `ciphers` is therefore copied twice rather
// than moved, since a move for pairwise would leave group empty.
CNmSettings Wpa(CNmSettings settings, std::vector<std::string> protocols, std::vector<std::string> ciphers,
                const std::string& key)
{
    settings["802-11-wireless-security"] = {
        {"key-mgmt", Text("wpa-psk")},
        {"psk", sdbus::Variant(key)},
        {"proto", Texts(std::move(protocols))},
        {"pairwise", Texts(ciphers)},
        {"group", Texts(ciphers)},
    };
    return settings;
}

// The settings the backend builds for a station link to `ssid`.
CNmSettings Built(const std::string& ssid, const LinkSecurity& security, bool hidden = false)
{
    NmLinkRequest request;
    request.ssid = ssid;
    request.hidden = hidden;
    request.security = security;
    CNmSettings settings;
    // The rows are built while the array is initialised, before any SCOPED_TRACE is active, so the
    // ssid is the only clue to which row the builder refused.
    EXPECT_TRUE(StationSettings(request, IdentityFor(ssid, true, "root"), settings)) << ssid;
    return settings;
}

// The access point's settings as the backend builds them.
CNmSettings BuiltHotspot(const std::string& ssid, LinkSuite suite, const std::string& key, bool sharing = true,
                         int channel = 1)
{
    NmHotspotRequest request;
    request.ssid = ssid;
    request.channel = channel;
    request.suite = suite;
    // An open hotspot carries cipher 0. Every other suite here is given AES, which is why the
    // WPA-PSK hotspot row expects ccmp.
    request.cipher = suite == SuiteOpen ? 0 : CipherAes;
    // A 64-character key is read as hexadecimal, two characters per byte. For example
    // std::string(64, 'a') becomes 32 bytes of 0xAA. Any other non-empty key is a passphrase, and
    // an empty key leaves both unset, as the open hotspot needs.
    if (key.size() == 64) {
        std::array<uint8_t, 32> pmk{};
        for (size_t i = 0; i < 32; ++i)
            pmk[i] = uint8_t(std::stoi(key.substr(i * 2, 2), nullptr, 16));
        request.pmk = pmk;
    } else if (!key.empty()) {
        request.passphrase = key;
    }
    request.sharing = sharing;
    CNmSettings settings;
    // Channel 36 makes the builder emit band "a" and channel "36", as the 5 GHz row checks.
    // Channel 1 is the default for every other row.
    EXPECT_TRUE(HotspotSettings(request, "root", settings)) << ssid;
    return settings;
}

// `index` counts from 0. WepKey(true, 2, "thirteen char") stores a 13-character key in slot 2, and
// the daemon reports wep-tx-keyidx as "2". `wepKeyLength` is taken from the key itself, 5 or 13 in
// the rows.
LinkSecurity WepKey(bool sharedKey, int index, const std::string& key)
{
    LinkSecurity security;
    security.suite = SuiteWep;
    security.sharedKey = sharedKey;
    security.wepIndex = index;
    security.wepKeyLength = key.size();
    security.wepKeys[size_t(index)] = key;
    return security;
}

// Enhanced Open has no secret at all: only the suite and cipher are set.
LinkSecurity Owe()
{
    LinkSecurity security;
    security.suite = SuiteOwe;
    security.cipher = CipherAes;
    return security;
}

// A CA, and a client's certificate and key it signed, as openssl makes them.
void WriteCertificates(const CTempDir& folder)
{
    const std::string run = "cd '" + folder.Path() + "' && openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=Campus-CA "
                            "-keyout campus-ca.key -out campus-ca.pem 2>/dev/null && "
                            "openssl req -newkey rsa:2048 -nodes -subj /CN=alice -keyout alice.key -out alice.csr "
                            "2>/dev/null && openssl x509 -req -in alice.csr -CA campus-ca.pem -CAkey campus-ca.key "
                            "-CAcreateserial -days 2 -out alice.pem 2>/dev/null";
    ASSERT_EQ(std::system(run.c_str()), 0);
}

// The row for the 32-byte key starts from here and then clears the passphrase.
LinkSecurity Psk(LinkSuite suite, uint32_t cipher, const std::string& passphrase)
{
    LinkSecurity security;
    security.suite = suite;
    security.cipher = cipher;
    security.passphrase = passphrase;
    return security;
}

// TTLS gets PAP as its inner method, the others MSCHAPv2. TLS gets no anonymous identity or
// password, but takes the client certificate and key that WriteCertificates wrote, so that must
// run first. A CA file is named only with CheckCaFile.
LinkSecurity Enterprise(int method, int serverCheck, const std::string& folder)
{
    EapSettings eap;
    eap.method = method;
    eap.inner = method == EapTtls ? InnerPap : InnerMschapv2;
    eap.identity = "a.lindqvist@campus.example";
    eap.anonymousIdentity = method == EapTls ? "" : "anonymous@campus.example";
    eap.password = method == EapTls ? "" : "Vinter 2026!";
    eap.serverCheck = serverCheck;
    eap.caCertificate = serverCheck == CheckCaFile ? folder + "/campus-ca.pem" : "";
    eap.domain = "radius.campus.example";
    if (method == EapTls) {
        eap.clientCertificate = folder + "/alice.pem";
        eap.privateKey = folder + "/alice.key";
        eap.privateKeyPassword = "key secret";
    }
    LinkSecurity security;
    security.suite = SuiteEnterprise;
    security.cipher = CipherAes;
    security.eap = eap;
    return security;
}

struct CShownSetting {
    const char* section;
    const char* key;
    std::string value;
};

class NetworkManagerSettingsTest : public ::testing::Test {
protected:
    // Each test gets its own namespace "pc" with its own bus and NetworkManager. The bus must
    // exist before the daemon that is attached to it.
    void SetUp() override
    {
        if (std::string why = CNetworkLab::Unsupported(); !why.empty())
            GTEST_SKIP() << why;
        lab = std::make_unique<CNetworkLab>();
        const CLabNamespace& pc = lab->AddNamespace("pc");
        bus = std::make_unique<CLabBus>(*lab, "pc");
        nm = std::make_unique<CLabNetworkManager>(*lab, pc, *bus);
    }

    // Declaration order sets teardown order: nm is destroyed before bus, and bus before lab.
    std::unique_ptr<CNetworkLab> lab;
    std::unique_ptr<CLabBus> bus;
    std::unique_ptr<CLabNetworkManager> nm;
};

} // namespace

TEST_F(NetworkManagerSettingsTest, TakesEverySettingsSetTheStationAndTheHotspotMake)
{
    // The TLS row's builder needs the certificate files to exist when the rows are built.
    CTempDir files;
    WriteCertificates(files);
    // A PMK with bytes i*7, that is 0, 7, 14 … 217, all of which fit in a byte.
    std::array<uint8_t, 32> key;
    for (size_t i = 0; i < key.size(); ++i)
        key[i] = uint8_t(i * 7);
    LinkSecurity pmk = Psk(SuiteWpa2Psk, CipherAes, "");
    // Psk always sets a passphrase, even "". Clearing it leaves the 32-byte key as the only
    // secret.
    pmk.passphrase.reset();
    pmk.pmk = key;
    // Every row's settings are built here, before anything reaches the daemon.
    const struct {
        const char* what;
        CNmSettings settings;
        std::vector<CShownSetting> shown;
    } rows[] = {
        {"open", Built("Cafe", {}),
         {{"802-11-wireless", "ssid", "Cafe"}, {"802-11-wireless", "mode", "infrastructure"}}},
        {"WEP 64, open authentication, key 1",
         Built("Old 1", WepKey(false, 0, "12345")),
         {{"802-11-wireless-security", "key-mgmt", "none"}, {"802-11-wireless-security", "auth-alg", "open"}}},
        {"WEP 128, shared key, key 3",
         Built("Old 2", WepKey(true, 2, "thirteen char")),
         {{"802-11-wireless-security", "auth-alg", "shared"}, {"802-11-wireless-security", "wep-tx-keyidx", "2"}}},
        {"WEP 64, key 4", Built("Old 3", WepKey(false, 3, "\x0a\x1b\x2c\x3d\x4e")),
         {{"802-11-wireless-security", "wep-tx-keyidx", "3"}}},
        {"WPA-PSK with TKIP",
         Built("Home 1", Psk(SuiteWpaPsk, CipherTkip, "correct horse")),
         {{"802-11-wireless-security", "key-mgmt", "wpa-psk"},
          {"802-11-wireless-security", "proto", "wpa"},
          {"802-11-wireless-security", "pairwise", "tkip"}}},
        {"WPA-PSK with AES", Built("Home 2", Psk(SuiteWpaPsk, CipherAes, "correct horse")),
         {{"802-11-wireless-security", "proto", "wpa"}, {"802-11-wireless-security", "pairwise", "ccmp"}}},
        {"WPA2-PSK with TKIP", Built("Home 3", Psk(SuiteWpa2Psk, CipherTkip, "correct horse")),
         {{"802-11-wireless-security", "proto", "rsn"}, {"802-11-wireless-security", "pairwise", "tkip"}}},
        {"WPA2-PSK with AES", Built("Home 4", Psk(SuiteWpa2Psk, CipherAes, "correct horse")),
         {{"802-11-wireless-security", "proto", "rsn"}, {"802-11-wireless-security", "pairwise", "ccmp"}}},
        {"the 32-byte key", Built("Home 5", pmk), {{"802-11-wireless-security", "key-mgmt", "wpa-psk"}}},
        {"a 63-character passphrase", Built("Home 6", Psk(SuiteWpa2Psk, CipherAes, std::string(63, 'p'))),
         {{"802-11-wireless-security", "key-mgmt", "wpa-psk"}}},
        {"hidden", Built("Attic", Psk(SuiteWpa2Psk, CipherAes, "correct horse"), true),
         {{"802-11-wireless", "hidden", "true"}, {"802-11-wireless", "ssid", "Attic"}}},
        {"a 32-byte name", Built(std::string(32, 'n'), {}), {{"802-11-wireless", "ssid", std::string(32, 'n')}}},
        {"WPA3-SAE", Built("Home 7", Psk(SuiteSae, CipherAes, "grüne Tür 7")),
         {{"802-11-wireless-security", "key-mgmt", "sae"}}},
        {"Enhanced Open", Built("Tram Stop", Owe()), {{"802-11-wireless-security", "key-mgmt", "owe"}}},
        {"PEAP, a CA file and a domain", Built("eduroam 1", Enterprise(EapPeap, CheckCaFile, files.Path())),
         {{"802-11-wireless-security", "key-mgmt", "wpa-eap"},
          {"802-1x", "eap", "peap"},
          {"802-1x", "phase2-auth", "mschapv2"},
          {"802-1x", "identity", "a.lindqvist@campus.example"},
          {"802-1x", "anonymous-identity", "anonymous@campus.example"},
          {"802-1x", "domain-suffix-match", "radius.campus.example"}}},
        {"TTLS with PAP, the system's CAs", Built("eduroam 2", Enterprise(EapTtls, CheckSystemCas, files.Path())),
         {{"802-1x", "eap", "ttls"}, {"802-1x", "phase2-auth", "pap"}, {"802-1x", "system-ca-certs", "true"}}},
        {"TLS, no server check", Built("eduroam 3", Enterprise(EapTls, CheckNothing, files.Path())),
         {{"802-1x", "eap", "tls"}, {"802-1x", "client-cert", "file://" + files.File("alice.pem") + '\0'}}},
        {"the hotspot, WPA2-PSK", BuiltHotspot("Zarnwell-1A2B3C", SuiteWpa2Psk, "K4R7Q2M9"),
         {{"802-11-wireless", "mode", "ap"},
          {"ipv4", "method", "shared"},
          {"ipv4", "address-data", "192.168.159.1/24"},
          {"802-11-wireless-security", "proto", "rsn"}}},
        {"the hotspot, WPA-PSK with AES (the default)", BuiltHotspot("Zarnwell-1A2B3D", SuiteWpaPsk, "40718293"),
         {{"802-11-wireless-security", "proto", "wpa"}, {"802-11-wireless-security", "pairwise", "ccmp"}}},
        {"the hotspot, its 32-byte key", BuiltHotspot("Zarnwell-1A2B3E", SuiteWpa2Psk, std::string(64, 'a')),
         {{"802-11-wireless-security", "key-mgmt", "wpa-psk"}, {"802-11-wireless-security", "group", "ccmp"}}},
        {"the hotspot, open", BuiltHotspot("Zarnwell-open", SuiteOpen, ""),
         {{"802-11-wireless", "mode", "ap"}, {"ipv4", "method", "shared"}}},
        {"the hotspot before sharing", BuiltHotspot("Zarnwell-1A2B3F", SuiteWpa2Psk, "K4R7Q2M9", false),
         {{"ipv4", "method", "disabled"}}},
        {"the hotspot on 5 GHz", BuiltHotspot("Zarnwell-1A2B40", SuiteWpa2Psk, "K4R7Q2M9", true, 36),
         {{"802-11-wireless", "band", "a"}, {"802-11-wireless", "channel", "36"}}},
    };
    // Each row is added unsaved, and the daemon validates it as it adds it. A refusal has no path
    // to read back, so it is recorded and the row is skipped.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        sdbus::ObjectPath path;
        try {
            path = nm->AddConnectionUnsaved(row.settings);
        } catch (const sdbus::Error& error) {
            ADD_FAILURE() << "refused: " << error.getName() << ": " << error.getMessage();
            continue;
        }
        // The settings are read back from the daemon, so expectations are in the form it keeps,
        // not the form sent. The client certificate, for example, comes back as a file URI.
        CNmSettings kept = nm->GetSettings(path);
        for (const CShownSetting& s : row.shown)
            EXPECT_EQ(SettingText(kept, s.section, s.key), s.value) << s.section << "." << s.key;
    }
}

// Spelled out as a faulty builder would make them.
TEST_F(NetworkManagerSettingsTest, RefusesMalformedSettings)
{
    // Valid WPA-PSK settings until auth-alg "shared" is added, which belongs only to WEP.
    CNmSettings sharedWpa = Wpa(Station("Home"), {"rsn"}, {"ccmp"}, "correct horse");
    sharedWpa["802-11-wireless-security"]["auth-alg"] = Text("shared");
    // The builder's open hotspot is otherwise accepted, so removing band alone is what leaves
    // channel 1 without one.
    CNmSettings channelAlone = BuiltHotspot("Zarnwell-1A2B3C", SuiteOpen, "");
    channelAlone["802-11-wireless"].erase("band");
    CTempDir files;
    WriteCertificates(files);
    // key-mgmt stays wpa-eap while the 802-1x section is removed.
    CNmSettings eapAlone = Built("eduroam", Enterprise(EapPeap, CheckSystemCas, files.Path()));
    eapAlone.erase("802-1x");
    CNmSettings tlsWithoutKey = Built("eduroam", Enterprise(EapTls, CheckSystemCas, files.Path()));
    tlsWithoutKey["802-1x"].erase("private-key");
    // Length boundaries: 7 characters is one below the shortest passphrase (8), 65 is one above
    // the longest (63), 64 is the raw-key length but not hexadecimal, and 33 bytes is one over the
    // SSID limit of 32.
    const struct {
        const char* what;
        CNmSettings settings;
    } rows[] = {
        {"a 7-character passphrase", Wpa(Station("Home"), {"rsn"}, {"ccmp"}, "1234567")},
        {"a 64-character key that is not hexadecimal", Wpa(Station("Home"), {"rsn"}, {"ccmp"}, std::string(64, 'g'))},
        {"a 65-character passphrase", Wpa(Station("Home"), {"rsn"}, {"ccmp"}, std::string(65, 'p'))},
        {"a 9-digit WEP key", Wep("Old", "open", 0, "123456789")},
        {"WEP key 5", Wep("Old", "open", 4, "12345")},
        {"a 33-byte name", Station(std::string(33, 'n'))},
        {"shared-key authentication with WPA", sharedWpa},
        {"the hotspot's channel without its band", channelAlone},
        {"802.1X without its settings", eapAlone},
        {"TLS without its key", tlsWithoutKey},
    };
    // A row the daemon takes is a failure. A refusal must come under the connection-settings error
    // names; rfind(prefix, 0) == 0 tests that the name starts with that prefix.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        try {
            nm->AddConnectionUnsaved(row.settings);
            ADD_FAILURE() << "taken";
        } catch (const sdbus::Error& error) {
            // Refused for what the settings say, not for who asks or for time.
            EXPECT_EQ(error.getName().rfind("org.freedesktop.NetworkManager.Settings.Connection.", 0), 0u)
                << error.getName() << ": " << error.getMessage();
        }
    }
}
