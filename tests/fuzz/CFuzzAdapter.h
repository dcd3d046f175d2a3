#pragma once

#include "adapter/CAdapterWirelessZadidar.h"
#include "platform/CLauncher.h"
#include "platform/CPlatformServices.h"
#include "platform/CRegistry.h"
#include "platform/RealClock.h"
#include "tests/fuzz/CCheckingLibrary.h"
#include "tests/support/CNoSharingService.h"
#include "tests/support/CNoSystemAdapters.h"
#include "tests/support/CQuietSystem.h"

// The adapter object over the checking library, with a store of its own in
// memory; its workers never start, so what a target calls runs on its thread.
struct CFuzzAdapter {
    CRealClock clock;
    CRegistry registry{""};
    CCheckingLibrary library;
    CNoSystemAdapters systemAdapters;
    CQuietSystem system;
    CLauncher launcher;
    CNoSharingService sharing;
    CAdapterWirelessZadidar adapter{library, {clock, system, registry, systemAdapters, launcher, sharing}};
};
