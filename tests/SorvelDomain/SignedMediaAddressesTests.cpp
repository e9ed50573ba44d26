/*
 * Checks a bounded memory of https addresses that matches by host, port and path and ignores the
 * query. Once full, it forgets the addresses that were used longest ago.
 */
#include "SorvelDomain/Foundation/SignedMediaAddresses.h"

#include <gtest/gtest.h>

using namespace sorvel;

TEST(SignedMediaAddresses, AnAddressCountsByHostPortAndPathHoweverItIsWritten)
{
    SignedMediaAddresses addresses;
    addresses.remember(QUrl("https://storage.example.test/b/media%2Fimages%2Fcell.png?X-Goog-Signature=a%2Fb"));
    addresses.remember(QUrl("http://storage.example.test/plain.png"));
    EXPECT_EQ(addresses.size(), 1) << "only https is remembered";
    // Host case, the default port 443, an encoded or plain slash and a different query all leave
    // the address the same.
    for (const char* same : {"https://STORAGE.example.test:443/b/media%2Fimages%2Fcell.png?X-Goog-Signature=a/b",
                             "https://storage.example.test/b/media/images/cell.png?other=1"})
        EXPECT_TRUE(addresses.contains(QUrl(same))) << same;
    for (const char* other : {"https://storage.example.test/b/media/images/pixel.png",
                              "https://storage.example.test:8443/b/media/images/cell.png",
                              "https://tracker.example.test/b/media/images/cell.png",
                              "http://storage.example.test/plain.png"})
        EXPECT_FALSE(addresses.contains(QUrl(other))) << other;
}

TEST(SignedMediaAddresses, TheLeastRecentlyUsedAreForgottenBeyondTheCapacity)
{
    SignedMediaAddresses addresses;
    const auto address = [](qsizetype i) { return QUrl(QStringLiteral("https://s.example.test/%1.png").arg(i)); };
    for (qsizetype i = 0; i < SignedMediaAddresses::capacity; ++i)
        addresses.remember(address(i));
    // Remembering a known address renews its place, which leaves address 1 as the oldest.
    addresses.remember(address(0)); // used again: now the newest
    addresses.remember(address(SignedMediaAddresses::capacity));
    // The size is checked as a range because one overflow may drop several entries, as long as at
    // least half the capacity remains.
    EXPECT_LE(addresses.size(), SignedMediaAddresses::capacity);
    EXPECT_GE(addresses.size(), SignedMediaAddresses::capacity / 2);
    EXPECT_TRUE(addresses.contains(address(0)));
    EXPECT_TRUE(addresses.contains(address(SignedMediaAddresses::capacity)));
    EXPECT_FALSE(addresses.contains(address(1)));
}
