#include "kit/NetworkZone.h"

#include <gtest/gtest.h>

#include <string>

namespace qoro
{
namespace
{

TEST(NetworkZone, ThisMachineIsRecognisedHoweverItsAddressIsSpelt)
{
    for (const char* address : {"http://127.0.0.1/",
                                "http://127.255.3.4:8080",
                                "HTTPS://LOCALHOST/x",
                                "http://localhost.",
                                "ws://localhost:1",
                                "http://a.localhost/",
                                "http://0.0.0.0/",
                                "http://0/",
                                "http://127.1/",
                                "http://2130706433/",
                                "http://0x7f000001/",
                                "http://0177.0.0.1/",
                                "http://0x7f.1/",
                                "http://[::1]/",
                                "http://[::]:80/",
                                "http://[0:0:0:0:0:0:0:1]/",
                                "http://[::ffff:127.0.0.1]/",
                                "http://[::ffff:7f00:1]/",
                                "http://[::127.0.0.1]/",
                                "http://user:word@127.0.0.1/",
                                "http:127.0.0.1",
                                "http:\\\\127.0.0.1\\x",
                                "http:///127.0.0.1/",
                                "http://127.0.0.1?x",
                                "http://127.0.0.1#x"})
        EXPECT_EQ(zone_named_by(address), NetworkZone::Machine) << address;
}

TEST(NetworkZone, OtherAddressesAreNotThisMachine)
{
    for (const char* address : {"http://%6cocalhost/",
                                "http://[nonsense/",
                                "http://example.org/127.0.0.1",
                                "http://128.0.0.1/",
                                "http://126.255.255.255/",
                                "http://127.example.org/",
                                "http://localhost.example/",
                                "http://notlocalhost/",
                                "http://127.0.0.1.example/",
                                "http://127.0.0.1@example/",
                                "http://[2001:db8::1]/",
                                "http://[::2]/",
                                "http://[::ffff:8.8.8.8]/",
                                "https://example/?u=http://localhost/",
                                "http://1.2.3.4.5/",
                                "http://08.0.0.1/",
                                "tel:127001",
                                "data:text/html,localhost",
                                "localhost",
                                "",
                                "http://"})
        EXPECT_EQ(zone_named_by(address), NetworkZone::Public) << address;
}

TEST(NetworkZone, PrivateNetworksIncludeTheirFirstAndLastAddresses)
{
    // RFC 1918, RFC 6598, RFC 3927, RFC 2544; RFC 4193, RFC 4291, RFC 3879, RFC 8215.
    for (const char* address :
         {"10.0.0.0", "10.255.255.255", "100.64.0.0", "100.127.255.255", "169.254.0.0", "169.254.169.254",
          "169.254.255.255", "172.16.0.0", "172.31.255.255", "192.168.0.0", "192.168.255.255", "198.18.0.0",
          "198.19.255.255", "[fc00::]", "[fdff:ffff:ffff:ffff:ffff:ffff:ffff:ffff]", "[fe80::1]", "[febf::1]",
          "[fec0::1]", "[64:ff9b:1::808:808]"})
        EXPECT_EQ(zone_named_by(std::string("http://") + address + ":8080/x"), NetworkZone::Private) << address;
    for (const char* address : {"9.255.255.255", "11.0.0.0", "100.63.255.255", "100.128.0.0", "169.253.255.255",
                                "169.255.0.0", "172.15.255.255", "172.32.0.0", "192.167.255.255", "192.169.0.0",
                                "198.17.255.255", "198.20.0.0", "[fbff::1]", "[fe7f::1]", "[64:ff9b:2::a00:1]"})
        EXPECT_EQ(zone_named_by(std::string("http://") + address + "/"), NetworkZone::Public) << address;
}

TEST(NetworkZone, AnAddressThatEmbedsAnIpv4AddressHasItsZone)
{
    for (const char* address : {"[::ffff:10.0.0.1]", "[::ffff:a00:1]", "[::192.168.1.1]", "[64:ff9b::172.16.0.1]",
                                "[64:ff9b::a9fe:a9fe]", "[2002:c0a8:101::1]", "0xa.1", "2886729729", "0300.0250.1.1"})
        EXPECT_EQ(zone_named_by(std::string("https://") + address + "/"), NetworkZone::Private) << address;
    for (const char* address : {"[64:ff9b::127.0.0.1]", "[2002:7f00:1::]", "[64:ff9b::]"})
        EXPECT_EQ(zone_named_by(std::string("https://") + address + "/"), NetworkZone::Machine) << address;
    for (const char* address : {"[64:ff9b::8.8.8.8]", "[2002:808:808::1]"})
        EXPECT_EQ(zone_named_by(std::string("https://") + address + "/"), NetworkZone::Public) << address;
}

TEST(NetworkZone, PrivateNetworksReachPrivateNetworksAndNotThisMachine)
{
    EXPECT_FALSE(leads_inward("http://192.168.1.1/page.html", "http://10.0.0.1/"));
    EXPECT_FALSE(leads_inward("http://192.168.1.1/page.html", "http://ads.example/"));
    EXPECT_TRUE(leads_inward("http://192.168.1.1/page.html", "http://127.0.0.1/"));
    EXPECT_FALSE(leads_inward("http://127.0.0.1/page.html", "http://10.0.0.1/"));
}

TEST(NetworkZone, APublicOriginReachesPrivateNetworksOnlyIfTheyAreOpen)
{
    EXPECT_TRUE(leads_inward("http://ads.example/", "http://10.0.0.1/"));
    EXPECT_FALSE(leads_inward("http://ads.example/", "http://10.0.0.1/", NetworkZone::Private));
    EXPECT_TRUE(leads_inward("http://ads.example/", "http://127.0.0.1/", NetworkZone::Private));
}

constexpr const char* Elsewhere = "http://ads.example/page.html";

TEST(NetworkZone, RemoteOriginsDoNotReachThisMachine)
{
    for (const char* address : {"http://127.0.0.1/", "wss://localhost/x", "http://[::1]/"})
        EXPECT_TRUE(leads_inward(Elsewhere, address)) << address;
    for (const char* address :
         {"http://ads.example/127.0.0.1", "https://[2001:db8::1]/", "tel:127001", "", "Tea {n}: now", "back\\slash"})
        EXPECT_FALSE(leads_inward(Elsewhere, address)) << address;
}

TEST(NetworkZone, AnUnparsableTargetCountsAsThisMachine)
{
    for (const char* address : {"http://%6cocalhost/", "http://[nonsense/", "http://[::1%25lo]/",
                                "http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", // 127 in fullwidth digits
                                "http://127\xE3\x80\x82"
                                "0\xE3\x80\x82"
                                "0\xE3\x80\x82"
                                "1/", // other full stop characters
                                "http://\xEF\xBD\x8Cocalhost/",
                                "http://local\xC2\xADhost/", // soft hyphen
                                "http:\t//127.0.0.1/", "http://127.0.0.{Zulix-Seq}:8999/", "http://{host}/x",
                                "{scheme}://127.0.0.1/", "{nothing}http://127.0.0.1/", "http://{user}@127.0.0.1/"})
        EXPECT_TRUE(leads_inward(Elsewhere, address)) << address;
    EXPECT_FALSE(leads_inward(Elsewhere, "http://ads.example/{Zulix-Seq}"));
    EXPECT_FALSE(leads_inward(Elsewhere, "http://ads.example?n={Zulix-Seq}"));
    EXPECT_FALSE(leads_inward(Elsewhere, "tel:{number}//"));
}

TEST(NetworkZone, LocalOriginsReachThisMachine)
{
    for (const char* address : {"http://127.0.0.1/", "http://%6cocalhost/", "http://{host}/"})
        EXPECT_FALSE(leads_inward("http://localhost:8000/page.html", address)) << address;
}

TEST(NetworkZone, AnUnparsableOriginCountsAsRemote)
{
    for (const char* page : {"http://%6cocalhost/", "http://[nonsense/", "http://{host}/",
                             "http://\xC3\xA9vil.example/", "about:blank", ""})
        EXPECT_TRUE(leads_inward(page, "http://127.0.0.1/")) << page;
}

} // namespace
} // namespace qoro
