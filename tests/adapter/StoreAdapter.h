#pragma once

#include <string>

#include "tests/adapter/AdapterFixture.h"

// The adapter over the store in `folder` and services that answer nothing:
// the program's side of a store test, made in a process of its own.
struct CStoreAdapter {
    explicit CStoreAdapter(const std::string& folder) : registry(folder) {}

    CRegistry registry;
    CScriptedLibrary silent;
    CFixedSystemAdapters none;
    CMockClock clock;
    CQuietSystem system;
    CLauncher launcher;
    CNoSharingService sharing;
    CAdapterWirelessZadidar adapter{silent, {clock, system, registry, none, launcher, sharing}};
};
