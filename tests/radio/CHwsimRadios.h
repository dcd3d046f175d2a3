#pragma once

#include <string>

struct nl_sock;

// The kernel's simulated radios (mac80211_hwsim), made for one test: each a
// wiphy of the given name with one station interface, all on one simulated
// air. A radio can be pulled out as a USB stick is; the rest go with this
// object (the kernel removes what a closed socket made).
class CHwsimRadios {
public:
    struct Radio {
        int id = -1;
        std::string phy;           // the wiphy, named as asked
        std::string interfaceName; // its station interface
        std::string mac;           // its permanent address, aa:bb:...
    };

    CHwsimRadios(); // throws std::runtime_error
    ~CHwsimRadios();
    CHwsimRadios(const CHwsimRadios&) = delete;
    CHwsimRadios& operator=(const CHwsimRadios&) = delete;

    // `fiveGhz`: the radio follows mac80211_hwsim's own regulatory domain,
    // which lets an access point start on 5 GHz's channels 36 to 48 with no
    // regulatory database loaded; otherwise the kernel's world domain rules it.
    Radio Add(const std::string& phy, bool fiveGhz = false);
    void Remove(const Radio& radio);

private:
    int Command(int command, int radioId, const std::string& phy, bool fiveGhz = false);

    nl_sock* socket = nullptr;
    int family = -1;
};
