// Sharing and DHCP for real: NetworkManager shares the PC's route with the
// phones on the hotspot's interface, its dnsmasq leases them addresses, and
// Zarnwell's client list reads who holds one.
#include <gmock/gmock.h>

#include <arpa/inet.h>

#include <ctime>

#include "nm/HotspotLeases.h"
#include "tests/nm/HotspotNetwork.h"
#include "tests/support/Wakeups.h"

using namespace std::chrono_literals;
using ::testing::StartsWith;
using ::testing::UnorderedElementsAre;

namespace {

// Each test gets a fresh CHotspotNetwork, built only after the lab reports that this machine can
// run it; otherwise the test is skipped.
class HotspotSharingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::string why = CNetworkLab::Unsupported(); !why.empty())
            GTEST_SKIP() << why;
        network = std::make_unique<CHotspotNetwork>();
    }

    // The client list's entries as "MAC address name".
    std::vector<std::string> ClientList()
    {
        std::vector<CHotspotLease> leases;
        // Reads the access point's lease file at the current time, so leases already expired drop
        // out; the result flag is ignored, leaving an empty list before the file exists.
        ReadHotspotLeases(network->nm->LeaseFolder(), CHotspotNetwork::AccessPoint, std::time(nullptr), leases);
        std::vector<std::string> shown;
        for (const CHotspotLease& lease : leases) {
            // 18 bytes hold six two-digit groups, five colons and the terminator.
            char mac[18], address[INET_ADDRSTRLEN];
            std::snprintf(mac, sizeof mac, "%02x:%02x:%02x:%02x:%02x:%02x", lease.mac[0], lease.mac[1],
                          lease.mac[2], lease.mac[3], lease.mac[4], lease.mac[5]);
            inet_ntop(AF_INET, lease.address.data(), address, sizeof address);
            shown.push_back(std::string(mac) + " " + address + " " + lease.name);
        }
        return shown;
    }

    std::unique_ptr<CHotspotNetwork> network;
};

} // namespace

TEST_F(HotspotSharingTest, PhonesLeaseReachTheInternetAndLeaveTheClientListWhenTheyRelease)
{
    network->nm->Activate(CHotspotNetwork::SharedConnection(), CHotspotNetwork::AccessPoint, 20s);
    // Its dnsmasq writes the lease file anew at every change.
    CWakeups leasesWritten;
    leasesWritten.Folder(network->nm->LeaseFolder());
    CLabPhone& phone1 = network->AddPhone("phone1", "02:5a:00:00:00:01");
    CLabPhone& phone2 = network->AddPhone("phone2", "02:5a:00:00:00:02");
    // No phone has asked for an address yet, so nothing is listed.
    EXPECT_TRUE(ClientList().empty());

    phone1.StartDhcp();
    phone2.StartDhcp();
    std::string address1 = phone1.Lease(20s);
    std::string address2 = phone2.Lease(20s);
    ASSERT_THAT(address1, StartsWith("192.168.159."));
    ASSERT_THAT(address2, StartsWith("192.168.159."));
    EXPECT_NE(address1, address2);
    EXPECT_TRUE(phone1.Ping(CHotspotNetwork::Internet));
    EXPECT_TRUE(phone2.Ping(CHotspotNetwork::Internet));

    // Waits up to 5 seconds for both leases to be written before the list is checked in full.
    leasesWritten.Until([&] { return ClientList().size() == 2; }, 5s);
    EXPECT_THAT(ClientList(), UnorderedElementsAre("02:5a:00:00:00:01 " + address1 + " phone1",
                                                   "02:5a:00:00:00:02 " + address2 + " phone2"));

    // Releasing hands the lease back, so the rewritten file leaves only phone1 listed.
    phone2.Release();
    leasesWritten.Until([&] { return ClientList().size() == 1; }, 5s);
    EXPECT_THAT(ClientList(), UnorderedElementsAre("02:5a:00:00:00:01 " + address1 + " phone1"));
}
