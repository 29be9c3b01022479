#include "kit/Loopback.h"

#include <gtest/gtest.h>

namespace qoro
{
namespace
{

TEST(Loopback, IsThisMachineHoweverItsAddressIsSpelt)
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
        EXPECT_TRUE(is_loopback_address(address)) << address;
}

TEST(Loopback, IsNobodyElse)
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
        EXPECT_FALSE(is_loopback_address(address)) << address;
}

constexpr const char* Elsewhere = "http://ads.example/page.html";

TEST(Loopback, NothingFromElsewhereLeadsHere)
{
    for (const char* address : {"http://127.0.0.1/", "wss://localhost/x", "http://[::1]/"})
        EXPECT_TRUE(leads_to_this_machine(Elsewhere, address)) << address;
    for (const char* address :
         {"http://ads.example/127.0.0.1", "https://[2001:db8::1]/", "tel:127001", "", "Tea {n}: now", "back\\slash"})
        EXPECT_FALSE(leads_to_this_machine(Elsewhere, address)) << address;
}

TEST(Loopback, AHostThatCannotBeReadMayBeHere)
{
    for (const char* address : {"http://%6cocalhost/", "http://[nonsense/", "http://[::1%25lo]/",
                                "http://\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x97.0.0.1/", // 127 in full width
                                "http://127\xE3\x80\x82"
                                "0\xE3\x80\x82"
                                "0\xE3\x80\x82"
                                "1/", // other full stops
                                "http://\xEF\xBD\x8Cocalhost/",
                                "http://local\xC2\xADhost/", // a soft hyphen
                                "http:\t//127.0.0.1/", "http://127.0.0.{Zulix-Seq}:8999/", "http://{host}/x",
                                "{scheme}://127.0.0.1/", "{nothing}http://127.0.0.1/", "http://{user}@127.0.0.1/"})
        EXPECT_TRUE(leads_to_this_machine(Elsewhere, address)) << address;
    EXPECT_FALSE(leads_to_this_machine(Elsewhere, "http://ads.example/{Zulix-Seq}"));
    EXPECT_FALSE(leads_to_this_machine(Elsewhere, "http://ads.example?n={Zulix-Seq}"));
}

TEST(Loopback, WhoComesFromHereReachesIt)
{
    for (const char* address : {"http://127.0.0.1/", "http://%6cocalhost/", "http://{host}/"})
        EXPECT_FALSE(leads_to_this_machine("http://localhost:8000/page.html", address)) << address;
}

TEST(Loopback, WhoCannotBeReadComesFromElsewhere)
{
    for (const char* page : {"http://%6cocalhost/", "http://[nonsense/", "http://{host}/",
                             "http://\xC3\xA9vil.example/", "about:blank", ""})
        EXPECT_TRUE(leads_to_this_machine(page, "http://127.0.0.1/")) << page;
}

} // namespace
} // namespace qoro
