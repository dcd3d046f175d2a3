#pragma once

#include <sdbus-c++/sdbus-c++.h>

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/lab/CLabProcess.h"

class CLabBus;
class CLabNamespace;
class CNetworkLab;

// A connection's settings as NetworkManager takes them: a{sa{sv}}.
using CNmSettings = std::map<std::string, std::map<std::string, sdbus::Variant>>;

// The real NetworkManager (/usr/sbin/NetworkManager) inside a namespace of the
// lab, on the lab's bus, with a keyfile configuration of the lab's (no polkit,
// no DNS or host name handling, no automatic connections) that leaves the
// interfaces in `unmanaged` alone. Every place it reads state from or writes
// to (/run, /var/lib/NetworkManager, /etc/NetworkManager with its
// system-connections and dnsmasq-shared.d) is a folder of the lab's, seen by it
// alone; its logs go to a file of the lab's, and the kernel modules it would
// load for sharing are left unloaded. Going, it is stopped as a system stops it
// (SIGTERM), so it takes down what it brought up: its dnsmasq and nftables table.
class CLabNetworkManager {
public:
    CLabNetworkManager(CNetworkLab& lab, const CLabNamespace& space, CLabBus& bus,
                       const std::vector<std::string>& unmanaged = {});
    ~CLabNetworkManager();
    CLabNetworkManager(const CLabNetworkManager&) = delete;
    CLabNetworkManager& operator=(const CLabNetworkManager&) = delete;

    // The folder it has as /var/lib/NetworkManager, where its dnsmasq keeps leases.
    std::string LeaseFolder() const { return folder + "/lib"; }
    // The folder it has as /run.
    std::string RunFolder() const { return folder + "/run"; }
    pid_t Pid() const { return daemon ? daemon->Pid() : -1; }
    std::string Log() const;

    // NetworkManager's answers, its errors thrown as sdbus::Error.
    sdbus::ObjectPath AddConnectionUnsaved(const CNmSettings& settings);
    CNmSettings GetSettings(const sdbus::ObjectPath& connection);
    // Adds `settings` and activates them on `interfaceName`; throws, with the
    // end of its log, unless activated within `limit`.
    void Activate(const CNmSettings& settings, const std::string& interfaceName, std::chrono::milliseconds limit);

    void Stop();
    // Ends a NetworkManager as a system stops it (SIGTERM, then SIGKILL), and
    // the dnsmasq it started for sharing, whose pid files are in `runFolder`.
    static void End(CLabProcess& daemon, const std::string& runFolder);

private:
    std::unique_ptr<sdbus::IProxy> Proxy(const std::string& path);
    std::runtime_error Failure(const std::string& what) const;

    CLabBus& bus;
    std::string folder;
    std::unique_ptr<CLabProcess> daemon;
    std::unique_ptr<sdbus::IConnection> connection;
};
