// Whose a connection is: X-Forwarded-For counts only from a trusted proxy, and then only its
// last address, the one the proxy wrote itself.

#include "server/client_address.h"

#include <gtest/gtest.h>

namespace tessarin::server {
namespace {

TEST(ClientAddress, TheForwardedAddressCountsOnlyFromATrustedProxy) {
    const std::vector<std::string> trusted{"127.0.0.1", "::1"};
    struct Case {
        const char* what;
        std::string peer;
        std::vector<std::string> forwarded_for;
        std::string client;
    };
    const Case cases[] = {
        {"through the proxy", "127.0.0.1", {"203.0.113.7"}, "203.0.113.7"},
        {"through the IPv6 proxy", "::1", {"2001:db8::7"}, "2001:db8::7"},
        {"a direct client's own header", "198.51.100.2", {"203.0.113.7"}, "198.51.100.2"},
        {"a client's earlier entries", "127.0.0.1", {"198.51.100.1, 203.0.113.7"}, "203.0.113.7"},
        {"a client's own header line", "127.0.0.1", {"198.51.100.1", "203.0.113.7"}, "203.0.113.7"},
        {"spaces around", "127.0.0.1", {"198.51.100.1 ,\t203.0.113.7 "}, "203.0.113.7"},
        {"IPv4 inside IPv6", "127.0.0.1", {"::ffff:203.0.113.7"}, "203.0.113.7"},
        {"no header", "127.0.0.1", {}, "127.0.0.1"},
        {"an empty header", "127.0.0.1", {""}, "127.0.0.1"},
        {"a name, not an address", "127.0.0.1", {"client.example"}, "127.0.0.1"},
        {"an address with a port", "127.0.0.1", {"203.0.113.7:4711"}, "127.0.0.1"},
        {"a last entry left empty", "127.0.0.1", {"203.0.113.7,"}, "127.0.0.1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(client_address(c.peer, c.forwarded_for, trusted), c.client) << c.what;
    }
    EXPECT_EQ(client_address("127.0.0.1", {"203.0.113.7"}, {}), "127.0.0.1")
        << "with no proxy trusted the header counts for nothing";
}

TEST(ClientAddress, AddressesInOneSpelling) {
    EXPECT_EQ(ip_address("127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(ip_address("::ffff:127.0.0.1"), "127.0.0.1");
    EXPECT_EQ(ip_address("0:0:0:0:0:0:0:1"), "::1");
    EXPECT_EQ(ip_address("localhost"), std::nullopt);
    EXPECT_EQ(ip_address(""), std::nullopt);
    EXPECT_EQ(ip_address("127.0.0.1:80"), std::nullopt);
}

} // namespace
} // namespace tessarin::server
