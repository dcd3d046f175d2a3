#include <gtest/gtest.h>

#include "nm/HotspotStations.h"

namespace {

CHotspotLease Lease(uint8_t last, uint8_t host)
{
    CHotspotLease lease;
    lease.mac = {0xaa, 0xbb, 0xcc, 0, 0, last};
    lease.address = {192, 168, 159, host};
    return lease;
}

CAssociatedStation Station(uint8_t last, bool authorized)
{
    CAssociatedStation station;
    station.mac = {0xaa, 0xbb, 0xcc, 0, 0, last};
    station.authorized = authorized;
    return station;
}

// A phone that left keeps its lease until it expires: where the kernel says
// who is associated, it is no client any more; a phone still in its key
// handshake is there but not counted.
TEST(HotspotStationsTest, TheKernelsWordDecidesWhoIsThereAndTheLeasesGiveTheAddress)
{
    const std::vector<CHotspotLease> leases = {Lease(1, 10), Lease(2, 11)};
    auto clients = HotspotClients(std::vector<CAssociatedStation>{Station(2, true), Station(3, false)}, leases);
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[0].mac[5], 2);
    EXPECT_EQ(clients[0].address[3], 11);
    EXPECT_TRUE(clients[0].authorized);
    EXPECT_EQ(clients[1].mac[5], 3);
    EXPECT_EQ(clients[1].address, (std::array<uint8_t, 4>{}));
    EXPECT_FALSE(clients[1].authorized);

    EXPECT_TRUE(HotspotClients(std::vector<CAssociatedStation>{}, leases).empty());
}

TEST(HotspotStationsTest, WithoutNl80211TheLeasesAreTheClients)
{
    auto clients = HotspotClients(std::nullopt, {Lease(1, 10), Lease(2, 11)});
    ASSERT_EQ(clients.size(), 2u);
    EXPECT_EQ(clients[1].address[3], 11);
    EXPECT_TRUE(clients[1].authorized);
    // Nothing to ask about an interface that is not there, whatever the kernel.
    EXPECT_FALSE(AssociatedStations("zw-no-such-if0").has_value());
}

} // namespace
