#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/radio/CLabCertificates.h"
#include "tests/radio/CRadioPhone.h"
#include "tests/radio/CRadioRouter.h"
#include "tests/radio/RadioFixture.h"
#include "tests/support/Wakeups.h"

using namespace std::chrono_literals;

// The lab's routers of today's security, each joined by the PC's real
// NetworkManager through its own nmcli, as a user of NetworkManager joins
// them: how NetworkManager lists each, the settings each needs, the suite
// the router lets the PC in with, and what wpa_supplicant and NetworkManager
// tell their D-Bus clients when an enterprise network refuses the PC.
namespace {

// What one join came to.
struct CAttempt {
    bool linked = false;
    std::string nmcli;               // its answer to "connection up"
    std::vector<std::string> eap;    // wpa_supplicant's EAP signals, "status: parameter"
    std::vector<std::string> states; // the stick's StateChanged, "new old reason"
    std::string station;             // what the router said of the PC once nmcli was done
    std::string routerLog;           // what hostapd said meanwhile

    std::string Said() const
    {
        std::string said = "nmcli: " + nmcli + "\nEAP:";
        for (const std::string& signal : eap)
            said += "\n  " + signal;
        said += "\nstates:";
        for (const std::string& state : states)
            said += " [" + state + "]";
        return said + "\nthe router: " + station + "\nhostapd meanwhile:\n" + routerLog;
    }
};

class RadioSecurityTest : public ::testing::Test, protected CRadioLabParts {
protected:
    CLabCommandResult Nmcli(std::vector<std::string> arguments, std::chrono::milliseconds limit = 30s)
    {
        arguments.insert(arguments.begin(), {FindSystemProgram("nmcli"), "--colors", "no"});
        return lab.Run(nullptr, arguments, limit);
    }

    // Each access point NetworkManager lists, by its BSSID: its Flags,
    // WpaFlags and RsnFlags as a client reads them over D-Bus. Once it lists
    // every one of `bssids`.
    std::map<std::string, std::string> AccessPoints(const std::vector<std::string>& bssids)
    {
        auto listed = [&] {
            std::string found = Nmcli({"-g", "BSSID", "device", "wifi", "list", "--rescan", "no"}).output;
            std::erase(found, '\\');
            std::transform(found.begin(), found.end(), found.begin(), ::tolower);
            for (const std::string& bssid : bssids)
                if (found.find(bssid) == std::string::npos)
                    return false;
            return true;
        };
        bool found = false;
        for (int scan = 0; scan < 3 && !found; ++scan) {
            Nmcli({"device", "wifi", "rescan"});
            found = pc.WaitFor(listed, 30s);
        }
        EXPECT_TRUE(found) << Nmcli({"device", "wifi", "list", "--rescan", "no"}).output;
        const std::string flags =
            lab.Run(nullptr, {"/bin/sh", "-c",
                              "for ap in $(busctl --system --list tree org.freedesktop.NetworkManager | grep "
                              "/AccessPoint/); do busctl --system get-property org.freedesktop.NetworkManager $ap "
                              "org.freedesktop.NetworkManager.AccessPoint HwAddress Flags WpaFlags RsnFlags | "
                              "cut -d' ' -f2 | tr -d '\"' | tr '\\n' ' '; echo; done"})
                .output;
        std::map<std::string, std::string> points;
        std::istringstream lines(flags);
        for (std::string line; std::getline(lines, line);) {
            std::istringstream words(line);
            std::string bssid, word, rest;
            words >> bssid;
            std::transform(bssid.begin(), bssid.end(), bssid.begin(), ::tolower);
            while (words >> word)
                rest += (rest.empty() ? "" : " ") + word;
            points[bssid] = rest;
        }
        return points;
    }

    // A connection `id` for `ssid` made with nmcli from `settings`, brought
    // up while dbus-monitor watches the system bus, then removed.
    CAttempt Join(CRadioRouter& router, const std::string& id, const std::string& ssid,
                  const std::vector<std::string>& settings)
    {
        std::vector<std::string> add = {"connection", "add", "type",     "wifi", "ifname", pc.Stick().interfaceName,
                                        "con-name",   id,    "ssid",     ssid,   "connection.autoconnect", "no"};
        add.insert(add.end(), settings.begin(), settings.end());
        CLabCommandResult added = Nmcli(add);
        EXPECT_EQ(added.exitCode, 0) << added.output;

        const std::string log = lab.File(id + "-signals");
        CWakeups written;
        written.Folder(lab.Folder());
        CLabProcess monitor({FindSystemProgram("dbus-monitor"), "--system",
                             "type='signal',interface='fi.w1.wpa_supplicant1.Interface',member='EAP'",
                             "type='signal',interface='org.freedesktop.NetworkManager.Device',member='StateChanged'"},
                            CLabProcessOptions{"", {}, {"PATH=/usr/bin:/bin"}, log});
        // It has its bus name, then gives it up, once it watches.
        EXPECT_TRUE(written.Until([&] { return ReadTextFile(log).find("NameLost") != std::string::npos; }, 10s));

        CAttempt attempt;
        const size_t routerStart = router.Log().size();
        CLabCommandResult up = Nmcli({"--wait", "120", "connection", "up", "id", id}, 150s);
        attempt.linked = up.exitCode == 0;
        attempt.nmcli = up.output;
        attempt.station = router.Station(pc.Stick().mac);
        // The stick settles linked, or disconnected after its failure.
        auto settled = [&] {
            Read(ReadTextFile(log), attempt);
            for (const std::string& state : attempt.states)
                if (state.rfind("100 ", 0) == 0 || state.rfind("30 120 ", 0) == 0)
                    return true;
            return false;
        };
        EXPECT_TRUE(written.Until(settled, 30s)) << attempt.Said();
        monitor.Stop();
        // Its frames and handshakes during the attempt.
        std::istringstream said(router.Log().substr(routerStart));
        for (std::string line; std::getline(said, line) && attempt.routerLog.size() < 8000;)
            if (line.find("hexdump") == std::string::npos && line.find("nl80211:") == std::string::npos &&
                line.find("RATE[") == std::string::npos)
                attempt.routerLog += line + "\n";
        Nmcli({"connection", "down", "id", id});
        Nmcli({"connection", "delete", "id", id});
        return attempt;
    }

    // dbus-monitor's account of the signals, into `attempt`.
    static void Read(const std::string& monitored, CAttempt& attempt)
    {
        attempt.eap.clear();
        attempt.states.clear();
        std::vector<std::string>* into = nullptr;
        std::istringstream lines(monitored);
        for (std::string line; std::getline(lines, line);) {
            if (line.rfind("signal ", 0) == 0) {
                into = line.ends_with("member=EAP")            ? &attempt.eap
                       : line.ends_with("member=StateChanged") ? &attempt.states
                                                               : nullptr;
                if (into)
                    into->emplace_back();
                continue;
            }
            // An argument: "   string \"status\"" or "   uint32 100".
            size_t type = line.find_first_not_of(' ');
            if (!into || type == std::string::npos)
                continue;
            std::string value = line.substr(line.find(' ', type) + 1);
            if (value.size() >= 2 && value.front() == '"')
                value = value.substr(1, value.size() - 2);
            std::string& signal = into->back();
            signal += signal.empty() ? value : (into == &attempt.eap ? ": " : " ") + value;
        }
    }
};

// An access point's flags as NetworkManager lists them: Flags (1: privacy),
// WpaFlags and RsnFlags, whose bits are pairwise CCMP 0x8, group CCMP 0x80,
// PSK 0x100, 802.1X 0x200, SAE 0x400, OWE 0x800 and OWE transition 0x1000.
TEST_F(RadioSecurityTest, PersonalAndEnhancedOpenRoutersAreListedAndLetThePcIn)
{
    std::map<std::string, CRadioRouter> routers;
    routers.try_emplace("sae", lab, radios, "sae",
                        CRadioNetwork{.ssid = "Sae Only", .security = RadioWpa3Sae, .key = "sae password 1"});
    routers.try_emplace("mixed", lab, radios, "mixed",
                        CRadioNetwork{.ssid = "Sae Mixed", .security = RadioWpa2Wpa3, .key = "mixed password",
                                      .subnet = "192.168.2"});
    routers.try_emplace("owe", lab, radios, "owe",
                        CRadioNetwork{.ssid = "Owe Only", .security = RadioOwe, .subnet = "192.168.3"});
    routers.try_emplace("transition", lab, radios, "transition",
                        CRadioNetwork{.ssid = "Owe Transition", .security = RadioOweTransition,
                                      .subnet = "192.168.4"});
    auto bssid = [&](const char* router) { return routers.at(router).Radio().mac; };
    const std::string hiddenOwe = bssid("transition").substr(0, 15) + "01"; // hostapd's next address
    std::map<std::string, std::string> listed =
        AccessPoints({bssid("sae"), bssid("mixed"), bssid("owe"), bssid("transition"), hiddenOwe});
    EXPECT_EQ(listed[bssid("sae")], "1 0 1160");
    EXPECT_EQ(listed[bssid("mixed")], "1 0 1416");
    EXPECT_EQ(listed[bssid("owe")], "1 0 2184");
    EXPECT_EQ(listed[bssid("transition")], "0 0 4096");
    EXPECT_EQ(listed[hiddenOwe], "1 0 6280");

    const struct {
        const char* router;
        const char* ssid;
        std::vector<std::string> settings;
        const char* suite; // the AKM suite the router names for the PC; empty: none, open
    } cases[] = {
        {"sae", "Sae Only", {"wifi-sec.key-mgmt", "sae", "wifi-sec.psk", "sae password 1"}, "00-0f-ac-8"},
        // NetworkManager offers SAE beside PSK for wpa-psk, and the station takes it.
        {"sae", "Sae Only", {"wifi-sec.key-mgmt", "wpa-psk", "wifi-sec.psk", "sae password 1"}, "00-0f-ac-8"},
        {"mixed", "Sae Mixed", {"wifi-sec.key-mgmt", "sae", "wifi-sec.psk", "mixed password"}, "00-0f-ac-8"},
        {"mixed", "Sae Mixed", {"wifi-sec.key-mgmt", "wpa-psk", "wifi-sec.psk", "mixed password"}, "00-0f-ac-8"},
        {"owe", "Owe Only", {"wifi-sec.key-mgmt", "owe"}, "00-0f-ac-18"},
        // With the open network's name, owe lands on the transition's hidden side.
        {"transition", "Owe Transition", {"wifi-sec.key-mgmt", "owe"}, "00-0f-ac-18"},
        {"transition", "Owe Transition", {}, ""},
    };
    // hostapd's first Enhanced Open answer comes, under emulation, later than
    // the station's kernel waits for it (docs/ARCHITECTURE.md): a guest on each
    // network has been through that first.
    std::vector<std::unique_ptr<CRadioPhone>> guests;
    for (const char* ssid : {"Owe Only", "Owe Transition"}) {
        guests.push_back(std::make_unique<CRadioPhone>(lab, radios, "guest" + std::to_string(guests.size())));
        guests.back()->JoinEnhancedOpen(ssid);
        ASSERT_TRUE(guests.back()->WaitAssociationAnswered(90s)) << guests.back()->Log();
    }
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.ssid) + " with" + (c.settings.empty() ? " no security" : " " + c.settings[1]));
        CAttempt attempt = Join(routers.at(c.router), "try" + std::to_string(++n), c.ssid, c.settings);
        EXPECT_TRUE(attempt.linked) << attempt.Said();
        EXPECT_NE(attempt.station.find("[AUTHORIZED]"), std::string::npos) << attempt.Said();
        if (*c.suite) {
            EXPECT_NE(attempt.station.find(std::string("AKMSuiteSelector=") + c.suite + "\n"), std::string::npos)
                << attempt.Said();
        } else {
            EXPECT_EQ(attempt.station.find("AKMSuiteSelector="), std::string::npos) << attempt.Said();
        }
    }

    // A wrong SAE password never gets past SAE's commit: wpa_supplicant
    // sets the network aside, and NetworkManager, never asked for secrets,
    // fails with the network not found (53), where a wrong WPA2 key brings
    // need-auth.
    CAttempt wrong = Join(routers.at("sae"), "wrong", "Sae Only",
                          {"wifi-sec.key-mgmt", "sae", "wifi-sec.psk", "not the password"});
    EXPECT_FALSE(wrong.linked) << wrong.Said();
    EXPECT_EQ(wrong.station.find("[AUTHORIZED]"), std::string::npos) << wrong.Said();
    ASSERT_GE(wrong.states.size(), 2u) << wrong.Said();
    EXPECT_EQ(std::vector<std::string>(wrong.states.end() - 2, wrong.states.end()),
              (std::vector<std::string>{"120 50 53", "30 120 0"}))
        << wrong.Said();
}

TEST_F(RadioSecurityTest, EnterpriseMethodsAndHowEachRefusalIsTold)
{
    CLabCertificates certificates(lab);
    CRadioRouter campus(lab, radios, "campus",
                        {.ssid = "Campus", .security = RadioWpa2Enterprise, .key = "campus password",
                         .certificates = &certificates});
    EXPECT_EQ(AccessPoints({campus.Radio().mac})[campus.Radio().mac], "1 0 648");

    const std::string authority = certificates.authority, impostor = certificates.otherAuthority;
    const std::string server = CLabCertificates::ServerName;
    auto inner = [](const char* method, const char* identity, const char* phase2, const char* password,
                    const std::string& ca, const std::string& domain) {
        return std::vector<std::string>{"wifi-sec.key-mgmt",  "wpa-eap", "802-1x.eap",           method,
                                        "802-1x.identity",    identity,  "802-1x.ca-cert",       ca,
                                        "802-1x.domain-suffix-match", domain, "802-1x.phase2-auth", phase2,
                                        "802-1x.password",    password,  "802-1x.password-flags", "0"};
    };
    const std::vector<std::string> tls = {"wifi-sec.key-mgmt", "wpa-eap", "802-1x.eap", "tls", "802-1x.identity", "dev",
                                          "802-1x.ca-cert", authority, "802-1x.domain-suffix-match", server,
                                          "802-1x.client-cert", certificates.clientCert, "802-1x.private-key",
                                          certificates.clientKey, "802-1x.private-key-password",
                                          CLabCertificates::ClientKeyPassword, "802-1x.private-key-password-flags", "0"};
    auto round = [](const char* method, const char* verification, const char* alert, const char* completion) {
        std::vector<std::string> signals = {"started: ", std::string("accept proposed method: ") + method,
                                            std::string("remote certificate verification: ") + verification};
        if (alert)
            signals.push_back(std::string("local TLS alert: ") + alert);
        signals.push_back(std::string("completion: ") + completion);
        return signals;
    };
    const struct {
        const char* what;
        std::vector<std::string> settings;
        std::vector<std::string> eap; // one round of wpa_supplicant's; a refusal brings the same again
    } cases[] = {
        {"PEAP", inner("peap", "ada", "mschapv2", "campus password", authority, server),
         round("PEAP", "success", nullptr, "success")},
        {"TTLS/PAP", inner("ttls", "ben", "pap", "campus password", authority, server),
         round("TTLS", "success", nullptr, "success")},
        {"TTLS/MSCHAPv2", inner("ttls", "cleo", "mschapv2", "campus password", authority, server),
         round("TTLS", "success", nullptr, "success")},
        {"TLS", tls, round("TLS", "success", nullptr, "success")},
        {"PEAP, a wrong password", inner("peap", "ada", "mschapv2", "wrong password", authority, server),
         round("PEAP", "success", nullptr, "failure")},
        {"TTLS/PAP, a wrong password", inner("ttls", "ben", "pap", "wrong password", authority, server),
         round("TTLS", "success", nullptr, "failure")},
        {"TTLS/MSCHAPv2, a wrong password", inner("ttls", "cleo", "mschapv2", "wrong password", authority, server),
         round("TTLS", "success", nullptr, "failure")},
        {"a server of an unknown CA", inner("peap", "ada", "mschapv2", "campus password", impostor, server),
         round("PEAP", "self-signed certificate in certificate chain", "unknown CA", "failure")},
        {"a server of another name", inner("peap", "ada", "mschapv2", "campus password", authority, "wifi.other.example"),
         round("PEAP", "Domain suffix mismatch", "internal error", "failure")},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        CAttempt attempt = Join(campus, "try" + std::to_string(++n), "Campus", c.settings);
        const bool refused = c.eap.back() == "completion: failure";
        EXPECT_EQ(attempt.linked, !refused) << attempt.Said();
        EXPECT_EQ(attempt.station.find("[AUTHORIZED]") != std::string::npos, !refused) << attempt.Said();
        if (!refused) {
            EXPECT_NE(attempt.station.find("AKMSuiteSelector=00-0f-ac-1\n"), std::string::npos) << attempt.Said();
        }
        ASSERT_GE(attempt.eap.size(), c.eap.size()) << attempt.Said();
        for (size_t at = 0; at < attempt.eap.size(); ++at)
            EXPECT_EQ(attempt.eap[at], c.eap[at % c.eap.size()]) << attempt.Said();
        EXPECT_EQ(attempt.eap.size() % c.eap.size(), 0u) << attempt.Said();
        // Refused, wpa_supplicant tries once more; then NetworkManager asks
        // its agents for new secrets, and with none it fails for want of them.
        EXPECT_GE(attempt.states.size(), 2u) << attempt.Said();
        if (refused && attempt.states.size() >= 2) {
            EXPECT_EQ(std::vector<std::string>(attempt.states.end() - 2, attempt.states.end()),
                      (std::vector<std::string>{"120 60 7", "30 120 0"}))
                << attempt.Said();
        }
    }
}

} // namespace
