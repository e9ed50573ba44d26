#include "../Caches/SigningServer.h"
#include "SorvelData/APIs/AssetsAPI.h"
#include "SorvelDomain/Foundation/SignedMediaAddresses.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

TEST(AssetsAPIBatch, BlankPathsAreDroppedAndTheRestSentAsStored)
{
    SigningServer server;
    server.sign = [](const QString& key) {
        return SigningServer::Signed{key, 1, "https://cdn.example.test/signed"};
    };
    const AssetsAPI api{server.rest()};

    EXPECT_TRUE(api.fetchUrlsBatch("s1", {" ", "\t\n"}, std::nullopt).results.isEmpty());
    EXPECT_TRUE(server.requests().isEmpty()) << "nothing to sign sends nothing";

    // White space only decides whether a path counts: a stored path that begins or ends with it
    // is signed as it is stored.
    const auto reply = api.fetchUrlsBatch("s1", {" media/a.png", "media/a.png", "media/b.png\n", "media/a.png", ""}, 60);
    ASSERT_EQ(server.requests().size(), 1);
    QList<QString> sent = server.requests().first();
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (QList<QString>{" media/a.png", "media/a.png", "media/b.png\n"}));
    EXPECT_EQ(reply.results.size(), 3);
    // Card pages may load what was signed.
    EXPECT_TRUE(SignedMediaAddresses::shared().contains(QUrl("https://cdn.example.test/signed?sig=2")));
}
