/*
 * Applies one key=value setting of the [Computer] section. The key is ASCII case-folded;
 * hosted_network takes one of three words, and the three yes/no keys share one parse through a
 * reference to the chosen flag.
 */
#include "sim/SimComputerSettings.h"

#include "platform/AsciiCase.h"
#include "sim/SimNetwork.h"

bool SimComputerSettings::Set(std::string_view rawKey, std::string_view value, std::string& error)
{
    std::string key = FoldAscii(rawKey);
    if (key == "hosted_network") {
        // Values are compared exactly, so "Enabled" fails even though the key itself is folded.
        if (value == "disabled")
            hostedNetwork = HostedDisabled;
        else if (value == "enabled")
            hostedNetwork = HostedEnabled;
        else if (value == "running")
            hostedNetwork = HostedRunning;
        else {
            error = "hosted_network must be disabled, enabled or running";
            return false;
        }
        return true;
    }
    if (key == "dhcp_quits" || key == "dhcp_terminable" || key == "sharing_allowed") {
        bool& flag = key == "dhcp_quits" ? dhcpQuits : key == "dhcp_terminable" ? dhcpTerminable : sharingAllowed;
        if (!SimParseBool(value, flag)) {
            error = key + " must be yes or no";
            return false;
        }
        return true;
    }
    error = "unknown key " + key;
    return false;
}
