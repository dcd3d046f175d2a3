#pragma once

#include <memory>
#include <string>

#include "tests/support/SpawnedProcess.h"
#include "tests/support/TempDir.h"

// A D-Bus daemon of the test's own, on a Unix socket in its own folder, with a
// configuration that lets every client own any name and call anything, less
// what `policies` (<policy> elements, as a system bus's configuration
// snippets hold them) takes away: what a test hands its daemons and the
// program as their system bus. The daemon is ended by its id and the folder
// removed when this object goes.
class CPrivateBus {
public:
    explicit CPrivateBus(const std::string& policies = {});
    CPrivateBus(const CPrivateBus&) = delete;
    CPrivateBus& operator=(const CPrivateBus&) = delete;

    // "unix:path=...", for DBUS_SYSTEM_BUS_ADDRESS or
    // sdbus::createSessionBusConnectionWithAddress.
    const std::string& Address() const { return address; }
    const CTempDir& Folder() const { return folder; }

private:
    CTempDir folder;
    std::string address;
    std::unique_ptr<CSpawnedProcess> daemon;
};
