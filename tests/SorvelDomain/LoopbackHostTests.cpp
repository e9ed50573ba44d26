/*
 * Checks which host texts count as this machine.
 */
#include "SorvelDomain/Foundation/LoopbackHost.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(LoopbackHost, OnlyThisMachinesNamesAndAddressesAreLoopback)
{
    for (const char* host : {"localhost", "LocalHost", "127.0.0.1", "127.1.2.3", "127.255.255.255", "::1"})
        EXPECT_TRUE(isLoopbackHost(QString::fromUtf8(host))) << host;
    for (const char* host : {"", "127.example.com", "127.0.0.1.example.com", "127.0.0", "127.0.0.256", "127.0.0.-1",
                             "127.0.0.+1", "127.0.0.1 ", "127.0.0.\u0661", "127..0.1", "128.0.0.1", "0x7f.0.0.1", "::2", "localhost.example.com"})
        EXPECT_FALSE(isLoopbackHost(QString::fromUtf8(host))) << host;
}
