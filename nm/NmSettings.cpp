#include "nm/NmSettings.h"

#include <openssl/evp.h>

#include <array>
#include <vector>

#include "adapter/driver_library/Pmk.h"
#include "platform/CodePage.h"
#include "platform/HexText.h"

namespace {

using Section = std::map<std::string, sdbus::Variant>;

std::vector<uint8_t> Bytes(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

bool WepSection(const LinkSecurity& security, Section& out)
{
    // Only whole keys of the size the privacy call announced; the default one must be there.
    if (security.WepKey().empty())
        return false;
    out["key-mgmt"] = std::string("none");
    out["auth-alg"] = std::string(security.sharedKey ? "shared" : "open");
    out["wep-tx-keyidx"] = uint32_t(security.wepIndex);
    // Type 1: a key, here always as its hexadecimal digits.
    out["wep-key-type"] = uint32_t(1);
    for (size_t i = 0; i < 4; ++i) {
        const std::string& key = security.wepKeys[i];
        if (key.size() == security.wepKeyLength)
            out["wep-key" + std::to_string(i)] =
                HexText(reinterpret_cast<const uint8_t*>(key.data()), key.size());
    }
    return true;
}

bool DerivedKey(const std::string& passphrase, const std::string& ssid, std::string& hex)
{
    std::array<uint8_t, 32> key{};
    if (!DerivePmk(passphrase, ssid, key))
        return false;
    hex = HexText(key.data(), key.size());
    return true;
}

bool WpaSection(const LinkSecurity& security, const std::string& ssid, Section& out)
{
    std::string psk;
    if (security.passphrase && security.passphrase->size() >= 8 && security.passphrase->size() <= 63) {
        // A passphrase that is no UTF-8 (typed in the local code page) cannot be a
        // D-Bus string: NetworkManager gets the key it derives to instead.
        psk = *security.passphrase;
        if (!IsUtf8(psk) && !DerivedKey(*security.passphrase, ssid, psk))
            return false;
    } else if (security.pmk) {
        psk = HexText(security.pmk->data(), security.pmk->size());
    } else {
        return false;
    }
    out["key-mgmt"] = std::string("wpa-psk");
    out["psk"] = psk;
    out["proto"] = std::vector<std::string>{security.suite == SuiteWpaPsk ? "wpa" : "rsn"};
    out["pairwise"] = std::vector<std::string>{security.cipher == CipherTkip ? "tkip" : "ccmp"};
    return true;
}

bool SaeSection(const LinkSecurity& security, Section& out)
{
    // SAE takes the password as typed: a key derived from it is no use.
    if (!security.passphrase || security.passphrase->empty() || !IsUtf8(*security.passphrase))
        return false;
    out["key-mgmt"] = std::string("sae");
    out["psk"] = *security.passphrase;
    return true;
}

// NetworkManager reads a certificate or key named by its path as bytes:
// "file://", the path and a NUL.
std::vector<uint8_t> FileScheme(const std::string& path)
{
    std::vector<uint8_t> bytes = Bytes("file://" + path);
    bytes.push_back(0);
    return bytes;
}

bool EnterpriseSections(const EapSettings& eap, Section& security, Section& ieee8021x)
{
    if (eap.identity.empty())
        return false;
    security["key-mgmt"] = std::string("wpa-eap");
    ieee8021x["identity"] = eap.identity;
    switch (eap.method) {
    case EapPeap:
        ieee8021x["eap"] = std::vector<std::string>{"peap"};
        ieee8021x["phase2-auth"] = std::string("mschapv2");
        break;
    case EapTtls:
        ieee8021x["eap"] = std::vector<std::string>{"ttls"};
        ieee8021x["phase2-auth"] = std::string(eap.inner == InnerPap ? "pap" : "mschapv2");
        break;
    case EapTls:
        if (eap.clientCertificate.empty() || eap.privateKey.empty())
            return false;
        ieee8021x["eap"] = std::vector<std::string>{"tls"};
        ieee8021x["client-cert"] = FileScheme(eap.clientCertificate);
        ieee8021x["private-key"] = FileScheme(eap.privateKey);
        break;
    default: return false;
    }
    if (eap.method != EapTls && !eap.anonymousIdentity.empty())
        ieee8021x["anonymous-identity"] = eap.anonymousIdentity;
    switch (eap.serverCheck) {
    case CheckCaFile:
        if (eap.caCertificate.empty())
            return false;
        ieee8021x["ca-cert"] = FileScheme(eap.caCertificate);
        break;
    case CheckSystemCas: ieee8021x["system-ca-certs"] = true; break;
    case CheckNothing: break;
    default: return false;
    }
    if (!eap.domain.empty())
        ieee8021x["domain-suffix-match"] = eap.domain;
    // Secrets left out keep the ones NetworkManager holds for the connection
    // (nm-settings-connection.c update_auth_cb merges them when none are given).
    const std::string& secret = eap.method == EapTls ? eap.privateKeyPassword : eap.password;
    if (!secret.empty()) {
        ieee8021x[eap.method == EapTls ? "private-key-password" : "password"] = secret;
        ieee8021x[eap.method == EapTls ? "private-key-password-flags" : "password-flags"] = uint32_t(0);
    }
    return true;
}

Section AddressData(const std::string& address, uint32_t prefix)
{
    return {{"address", sdbus::Variant(address)}, {"prefix", sdbus::Variant(prefix)}};
}

} // namespace

NmConnectionIdentity IdentityFor(const std::string& ssid, bool infrastructure, const std::string& user, int choice)
{
    // A name-based uuid (RFC 4122, version 5) in a namespace of our own.
    static const uint8_t space[16] = {0x5b, 0x0e, 0x6a, 0x31, 0x9c, 0x2d, 0x4f, 0x87,
                                      0xa1, 0x44, 0x2e, 0x6f, 0x0b, 0x7d, 0x93, 0xc8};
    // Each user's own: NetworkManager hides one user's connection from another
    // user, who could then never add one with the same uuid.
    std::string name = user + "/" + (infrastructure ? "infrastructure:" : "adhoc:") + ssid;
    if (choice > 0)
        name += "#" + std::to_string(choice);
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_sha1(), nullptr);
    EVP_DigestUpdate(context, space, sizeof space);
    EVP_DigestUpdate(context, name.data(), name.size());
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    digest[6] = uint8_t((digest[6] & 0x0f) | 0x50);
    digest[8] = uint8_t((digest[8] & 0x3f) | 0x80);
    std::string hex = HexText(digest, 16);
    NmConnectionIdentity identity;
    identity.uuid = hex.substr(0, 8) + "-" + hex.substr(8, 4) + "-" + hex.substr(12, 4) + "-" + hex.substr(16, 4) +
                    "-" + hex.substr(20, 12);
    // A name NetworkManager's clients can show; an SSID D-Bus takes as no string goes as its bytes.
    identity.id = "Zarnwell " + (IsUtf8(ssid) ? ssid : HexText(reinterpret_cast<const uint8_t*>(ssid.data()), ssid.size()));
    identity.user = user;
    return identity;
}

bool OwnConnection(const NmSettings& settings, const std::string& user)
{
    auto connection = settings.find("connection");
    auto wireless = settings.find("802-11-wireless");
    if (user.empty() || connection == settings.end() || wireless == settings.end())
        return false;
    auto uuid = connection->second.find("uuid");
    auto ssid = wireless->second.find("ssid");
    auto mode = wireless->second.find("mode");
    if (uuid == connection->second.end() || !uuid->second.containsValueOfType<std::string>() ||
        ssid == wireless->second.end() || !ssid->second.containsValueOfType<std::vector<uint8_t>>())
        return false;
    const auto bytes = ssid->second.get<std::vector<uint8_t>>();
    const bool infrastructure = mode == wireless->second.end() || !mode->second.containsValueOfType<std::string>() ||
                                mode->second.get<std::string>() != "adhoc";
    const std::string name(bytes.begin(), bytes.end());
    const std::string given = uuid->second.get<std::string>();
    for (int choice = 0; choice < IdentityChoices; ++choice)
        if (IdentityFor(name, infrastructure, user, choice).uuid == given)
            return true;
    return false;
}

bool StationSettings(const NmLinkRequest& request, const NmConnectionIdentity& identity, NmSettings& out)
{
    if (request.ssid.empty() || request.ssid.size() > 32 || identity.user.empty())
        return false;
    Section security;
    Section ieee8021x;
    switch (request.security.suite) {
    case SuiteOpen: break;
    case SuiteWep:
        if (!WepSection(request.security, security))
            return false;
        break;
    case SuiteWpaPsk:
    case SuiteWpa2Psk:
        if (!request.infrastructure || !WpaSection(request.security, request.ssid, security))
            return false;
        break;
    case SuiteSae:
        if (!request.infrastructure || !SaeSection(request.security, security))
            return false;
        break;
    case SuiteOwe:
        if (!request.infrastructure)
            return false;
        security["key-mgmt"] = std::string("owe");
        break;
    case SuiteEnterprise:
        if (!request.infrastructure || !request.security.eap ||
            !EnterpriseSections(*request.security.eap, security, ieee8021x))
            return false;
        // A 192-bit network joins no other key management, nor the others it
        // (nm-setting-wireless.c nm_setting_wireless_ap_security_compatible).
        if (request.security.suiteB)
            security["key-mgmt"] = std::string("wpa-eap-suite-b-192");
        break;
    default: return false; // WPA-None has no setting here
    }

    out.clear();
    Section& connection = out["connection"];
    connection["id"] = identity.id;
    connection["uuid"] = identity.uuid;
    connection["type"] = std::string("802-11-wireless");
    // Zarnwell reconnects on its own; NetworkManager must not do it behind its back.
    connection["autoconnect"] = false;
    connection["permissions"] = std::vector<std::string>{"user:" + identity.user};

    Section& wireless = out["802-11-wireless"];
    wireless["ssid"] = Bytes(request.ssid);
    wireless["mode"] = std::string(request.infrastructure ? "infrastructure" : "adhoc");
    if (request.hidden)
        wireless["hidden"] = true;
    if (!security.empty()) {
        wireless["security"] = std::string("802-11-wireless-security");
        out["802-11-wireless-security"] = security;
    }
    if (!ieee8021x.empty())
        out["802-1x"] = ieee8021x;
    Section& ipv4 = out["ipv4"];
    ipv4["method"] = std::string("auto");
    // What Zarnwell shows of a link is its IPv4 address: a join that gets none
    // fails, and within the wait for it, so the user learns why
    // (nm-device.c _dev_ip_state_check fails a family that may not fail).
    ipv4["may-fail"] = false;
    ipv4["dhcp-timeout"] = int32_t(StationDhcpTimeoutSeconds);
    out["ipv6"]["method"] = std::string("auto");
    return true;
}

void NmHotspotRequest::TakeSecurity(const LinkSecurity& security)
{
    suite = security.suite;
    cipher = suite == SuiteWpaPsk || suite == SuiteWpa2Psk ? security.cipher : 0;
    passphrase = cipher ? security.passphrase : std::nullopt;
    pmk = cipher && !passphrase ? security.pmk : std::nullopt;
}

bool HotspotSettings(const NmHotspotRequest& request, const std::string& user, NmSettings& out)
{
    if (request.ssid.empty() || request.ssid.size() > 32 || user.empty())
        return false;
    Section security;
    if (request.suite == SuiteWpaPsk || request.suite == SuiteWpa2Psk) {
        LinkSecurity key;
        key.suite = request.suite;
        key.cipher = request.cipher;
        key.passphrase = request.passphrase;
        key.pmk = request.pmk;
        if (!WpaSection(key, request.ssid, security))
            return false;
        // Phones join with the one cipher the access point offers.
        security["group"] = std::vector<std::string>{request.cipher == CipherTkip ? "tkip" : "ccmp"};
    } else if (request.suite != SuiteOpen) {
        return false;
    }

    out.clear();
    Section& connection = out["connection"];
    connection["id"] = std::string("Zarnwell access point");
    connection["type"] = std::string("802-11-wireless");
    connection["autoconnect"] = false;
    connection["permissions"] = std::vector<std::string>{"user:" + user};

    Section& wireless = out["802-11-wireless"];
    wireless["ssid"] = Bytes(request.ssid);
    wireless["mode"] = std::string("ap");
    // On 5 GHz only the channels that need no watch for radar (36 to 48): an
    // access point starts on them at once, and in every regulatory domain.
    const bool fiveGhz = request.channel >= 36 && request.channel <= 48 && request.channel % 4 == 0;
    if ((request.channel >= 1 && request.channel <= 14) || fiveGhz) {
        wireless["band"] = std::string(fiveGhz ? "a" : "bg");
        wireless["channel"] = uint32_t(request.channel);
    }
    if (!security.empty()) {
        wireless["security"] = std::string("802-11-wireless-security");
        out["802-11-wireless-security"] = security;
    }
    Section& ipv4 = out["ipv4"];
    if (request.sharing) {
        // NetworkManager's shared mode takes its address from the first entry.
        ipv4["method"] = std::string("shared");
        ipv4["address-data"] = std::vector<Section>{AddressData(request.address, request.prefix)};
    } else {
        ipv4["method"] = std::string("disabled");
    }
    out["ipv6"]["method"] = std::string("ignore");
    return true;
}
