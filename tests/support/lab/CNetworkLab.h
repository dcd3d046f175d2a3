#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/lab/CLabProcess.h"

// A network namespace of the lab's, named <prefix>-<pid>-<n> so that labs of
// several test processes on one machine never meet.
class CLabNamespace {
public:
    CLabNamespace(std::string name, std::string role) : name(std::move(name)), role(std::move(role)) {}

    const std::string& Name() const { return name; }
    const std::string& Role() const { return role; } // "pc", "phone1": for messages and file names

private:
    std::string name;
    std::string role;
};

// Network namespaces joined only to each other by veth pairs, and a folder
// for everything the daemons in them write. No namespace is linked to the
// machine's own interfaces, so nothing has a route out.
//
// Going, it ends every process still inside its namespaces (by id), deletes
// the namespaces and then the folder. Namespaces and folders a crashed test
// left behind (both named after its process, which is gone) are deleted when
// the next lab starts.
class CNetworkLab {
public:
    // Why this machine cannot run a lab (not root, no network namespaces);
    // empty when it can. For GTEST_SKIP.
    static std::string Unsupported();

    CNetworkLab();
    ~CNetworkLab();
    CNetworkLab(const CNetworkLab&) = delete;
    CNetworkLab& operator=(const CNetworkLab&) = delete;

    const std::string& Folder() const { return folder; }
    std::string File(const std::string& name) const { return folder + "/" + name; }

    CLabNamespace& AddNamespace(const std::string& role);
    // A veth pair, `aName` in `a` and `bName` in `b`, both up.
    void Link(const CLabNamespace& a, const std::string& aName, const CLabNamespace& b, const std::string& bName);
    // `ip` with `arguments` inside `space`; throws with its output when it fails.
    void Ip(const CLabNamespace& space, const std::vector<std::string>& arguments);
    // A command inside `space` (or the test's own namespace with nullptr), to its end.
    CLabCommandResult Run(const CLabNamespace* space, const std::vector<std::string>& argv,
                          std::chrono::milliseconds limit = std::chrono::seconds(10));

    static constexpr const char* Prefix = "zwlab";

private:
    void DeleteNamespace(const std::string& name);

    std::string folder;
    std::string ip;
    std::vector<std::unique_ptr<CLabNamespace>> spaces;
    std::atomic<int> commands = 0; // scenarios wait on daemons from threads of their own
};
