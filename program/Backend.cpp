/*
 * Picks the backend: a known name wins, an unknown nonempty name fails, and an empty or null name
 * falls back on whether a world file is named.
 */
#include "program/Backend.h"

bool ChooseBackend(const char* backend, const char* world, Backend& out, std::string& problem)
{
    std::string name = backend ? backend : "";
    if (name == "networkmanager") {
        out = BackendNetworkManager;
    } else if (name == "simulated") {
        out = BackendSimulated;
    } else if (!name.empty()) {
        problem = "ZARNWELL_BACKEND=" + name + " is not a backend: use networkmanager or simulated";
        return false;
    } else {
        out = world && *world ? BackendSimulated : BackendNetworkManager;
    }
    return true;
}
