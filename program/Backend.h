#pragma once

#include <string>

// Which machine the program runs on.
enum Backend { BackendNetworkManager, BackendSimulated };

// ZARNWELL_BACKEND ("networkmanager" or "simulated") names it; without it, a
// world file given in ZARNWELL_WORLD asks for the simulated adapter and
// everything else is the computer's own Wi-Fi, so a real PC never shows the
// simulated world unasked. Either value may be null. False with `problem`
// set for a name it does not know.
bool ChooseBackend(const char* backend, const char* world, Backend& out, std::string& problem);
