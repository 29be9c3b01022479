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
                                "http://user:word@127.0.0.1/",
                                "http:127.0.0.1",
                                "http:\\\\127.0.0.1\\x",
                                "http:///127.0.0.1/",
                                "http://%6cocalhost/",
                                "http://[nonsense/",
                                "http://127.0.0.1?x",
                                "http://127.0.0.1#x"})
        EXPECT_TRUE(is_loopback_address(address)) << address;
}

TEST(Loopback, IsNobodyElse)
{
    for (const char* address :
         {"http://example.org/127.0.0.1", "http://128.0.0.1/", "http://126.255.255.255/", "http://127.example.org/",
          "http://localhost.example/", "http://notlocalhost/", "http://127.0.0.1.example/", "http://127.0.0.1@example/",
          "http://[2001:db8::1]/", "http://[::2]/", "http://[::ffff:8.8.8.8]/", "https://example/?u=http://localhost/",
          "http://1.2.3.4.5/", "http://08.0.0.1/", "tel:127001", "data:text/html,localhost", "localhost", "",
          "http://"})
        EXPECT_FALSE(is_loopback_address(address)) << address;
}

} // namespace
} // namespace qoro
