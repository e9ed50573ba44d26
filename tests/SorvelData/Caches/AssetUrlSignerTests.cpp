/*
 * Checks how AssetUrlSigner turns asset references into signed URLs: which spellings count as one
 * asset, when a request goes out, and how long a cached URL may be handed out. The fixture ties
 * the signer and the signing callback to one ManualClock, so expiries follow the time that tests
 * move by hand. A test sets `server.sign` first, then calls `signedURLs`, which asks the server
 * for what the cache lacks, and finally reads the recorded batches to see what was sent.
 */
#include "SigningServer.h"
#include "SorvelData/Caches/AssetUrlSigner.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// Mixes digits and letters so that `toUpper()` yields a different string. Six characters replace
// six, so the length stays 64.
const QString H = QString(64, QLatin1Char('a')).replace(0, 6, "0123ab");
const QString H2 = QString(64, QLatin1Char('b'));

class AssetUrlSignerTest : public ::testing::Test {
protected:
    qint64 nowMs() const { return clock->now().toMSecsSinceEpoch(); }
    // By default the server signs every path as itself, valid for an hour.
    void signEverything(qint64 validForMs = 3'600'000)
    {
        // The expiry is computed when a request arrives, so moving the clock after this call also
        // moves the expiry the server reports.
        server.sign = [this, validForMs](const QString& key) {
            return SigningServer::Signed{key, nowMs() + validForMs, "https://cdn.example.test/" + key + "?sig=1"};
        };
    }

    // Must stay above `signer`, whose initialiser reads it; members are built in declaration
    // order.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    SigningServer server;
    AssetUrlSigner signer{"user-1", clock};
};

} // namespace

TEST(AssetUrlSignerForms, NormalisedCanonicalAndHashForms)
{
    // One leading slash goes and no more: "//media" keeps its second slash, while "/media" in the
    // next case ends up with none.
    EXPECT_EQ(AssetUrlSigner::normalizeStoragePath("  //media/a.png?x=1#y \n"), "/media/a.png");
    EXPECT_EQ(AssetUrlSigner::normalizeStoragePath("/media/audio/" + H + ".mp3#t=3"), "media/audio/" + H + ".mp3");
    EXPECT_EQ(AssetUrlSigner::normalizeStoragePath("a#b?c"), "a");
    EXPECT_EQ(AssetUrlSigner::canonicalStoragePath("Media/Images/" + H.toUpper() + ".PNG"), "media/images/" + H);
    EXPECT_EQ(AssetUrlSigner::canonicalStoragePath("media/decks/" + H), "media/decks/" + H);
    EXPECT_EQ(AssetUrlSigner::canonicalStoragePath("media/other/" + H), std::nullopt);
    EXPECT_EQ(AssetUrlSigner::canonicalStoragePath(" media/images/" + H), std::nullopt) << "not trimmed";
    // A single extension after the hash is dropped, as with ".PNG" above, but a double one makes
    // the path non-canonical.
    EXPECT_EQ(AssetUrlSigner::canonicalStoragePath("media/images/" + H + ".tar.gz"), std::nullopt);
    EXPECT_EQ(AssetUrlSigner::contentHash("x/" + H.toUpper() + "/y"), H);
    EXPECT_EQ(AssetUrlSigner::contentHash("abc"), std::nullopt);
}

TEST_F(AssetUrlSignerTest, NothingToSignSendsNothing)
{
    signEverything();
    EXPECT_TRUE(signer.signedURLs("set", {}, server.rest()).isEmpty());
    // Each of these normalises to an empty path, through trimming or the loss of the leading
    // slash.
    EXPECT_TRUE(signer.signedURLs("set", {" ", "\n", "/"}, server.rest()).isEmpty());
    EXPECT_EQ(server.server.requestCount(), 0u);
}

TEST_F(AssetUrlSignerTest, OneSignedUrlServesEveryLookupForm)
{
    const QString written = " /Media/Images/" + H.toUpper() + ".PNG?v=2 ";
    // Refuses the bare hash, so the answer for `H` can come only from the URL signed for the path,
    // whose storage path holds the same hash.
    server.sign = [this](const QString& key) -> std::optional<SigningServer::Signed> {
        if (key.startsWith("Media/"))
            return SigningServer::Signed{"media/images/" + H + ".png", nowMs() + 3'600'000, "https://cdn.example.test/h.png?sig=1"};
        return std::nullopt;
    };
    const auto answer = signer.signedURLs("set", {written, H, written}, server.rest());
    ASSERT_EQ(server.requests().size(), 1);
    // Three references become two keys: the repeated one is dropped, and the hash comes first
    // because '0' sorts before 'M'. The path goes out normalised but in its original case.
    EXPECT_EQ(server.requests().first(), (QList<QString>{H, "Media/Images/" + H.toUpper() + ".PNG"}));
    EXPECT_EQ(server.ttls.first(), 3600);
    const QMap<QString, QString> expected{{"Media/Images/" + H.toUpper() + ".PNG", "https://cdn.example.test/h.png?sig=1"},
                                          {H, "https://cdn.example.test/h.png?sig=1"}};
    EXPECT_EQ(answer, expected);

    // Every form is now cached: a bare hash, the canonical path and another spelling cost no request.
    const auto again = signer.signedURLs("set", {H, "media/images/" + H, "/media/images/" + H + ".jpeg#x"}, server.rest(), 60s);
    EXPECT_EQ(again.size(), 3);
    EXPECT_EQ(server.requests().size(), 1);
}

TEST_F(AssetUrlSignerTest, AnswersUnderTheNormalisedPath)
{
    signEverything();
    const auto answer = signer.signedURLs("set", {"/media/audio/" + H + ".mp3#t=3"}, server.rest());
    EXPECT_EQ(answer.keys(), QList<QString>{"media/audio/" + H + ".mp3"});
}

TEST_F(AssetUrlSignerTest, MissingPathsGoOutInChunksOfTwoHundred)
{
    signEverything();
    QList<QString> paths;
    for (int i = 0; i < 450; ++i)
        paths.append(QString("media/images/p%1.png").arg(i, 3, 10, QLatin1Char('0')));
    const auto answer = signer.signedURLs("set", paths, server.rest(), 120s);
    EXPECT_EQ(answer.size(), 450);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 3);
    // 450 paths split as 200 + 200 + 50, and the requested lifetime of 120 s is repeated with each
    // batch.
    EXPECT_EQ(requests[0].size(), 200);
    EXPECT_EQ(requests[1].size(), 200);
    EXPECT_EQ(requests[2].size(), 50);
    EXPECT_EQ(server.ttls, (QList<qint64>{120, 120, 120}));
}

TEST_F(AssetUrlSignerTest, UrlsTooCloseToExpiryAreStoredButNeverHandedOut)
{
    // 240 s of validity is less than the default margin of 300 s, so even a URL fresh from the
    // server is refused.
    signEverything(240'000);
    const QString path = "media/images/" + H + ".png";
    EXPECT_TRUE(signer.signedURLs("set", {path}, server.rest()).isEmpty());
    EXPECT_EQ(signer.cache().size(), 0) << "the second lookup removed every entry it tried";

    // The expiry is an hour away here, so the malformed URL alone decides the outcome.
    server.sign = [this](const QString& key) {
        return SigningServer::Signed{key, nowMs() + 3'600'000, "http://[::1"};
    };
    EXPECT_TRUE(signer.signedURLs("set", {"media/x.png"}, server.rest()).isEmpty()) << "an unparseable URL is skipped";
    EXPECT_EQ(signer.cache().size(), 0);
}

TEST_F(AssetUrlSignerTest, EarlyRefreshMargins)
{
    const QString soon = "media/images/" + H + ".png";
    const QString later = "media/images/" + H2 + ".png";
    // The two entries lie on either side of the 300 s default margin: 200 s left is too little,
    // 1000 s is enough.
    signer.storeSignedURLs("set",
                           {{soon, "https://cdn.example.test/soon", nowMs() + 200'000, std::nullopt},
                            {later, "https://cdn.example.test/later", nowMs() + 1'000'000, std::nullopt}},
                           clock->now());
    EXPECT_EQ(signer.cachedURL("set", soon, clock->now()), std::nullopt);
    // With a zero margin, 200 s left would pass, so a miss here shows that the entry is gone and
    // not merely refused.
    EXPECT_EQ(signer.cachedURL("set", soon, clock->now(), 0s), std::nullopt) << "the failed lookup removed it";
    EXPECT_EQ(signer.cachedURL("set", later, clock->now()), "https://cdn.example.test/later");
    // The caller's margin replaces the default: 1000 s left does not cover 1800 s.
    EXPECT_EQ(signer.cachedURL("set", later, clock->now(), 1800s), std::nullopt);
    EXPECT_EQ(signer.cachedURL("set", later, clock->now()), std::nullopt) << "and that lookup removed it";

    // Expiry counts from the clock: an entry valid for 1000 s fades once 700 s have passed.
    signer.storeSignedURLs("set", {{later, "https://cdn.example.test/later", nowMs() + 1'000'000, std::nullopt}}, clock->now());
    clock->advance(699s);
    EXPECT_TRUE(signer.cachedURL("set", later, clock->now()));
    // At 699 s, 301 s remain and the lookup succeeds; at 700 s exactly 300 s remain and it fails.
    // The time left must exceed the margin.
    clock->advance(1s);
    EXPECT_FALSE(signer.cachedURL("set", later, clock->now()));
}

TEST_F(AssetUrlSignerTest, UsersAndSubjectsNeverShareEntries)
{
    signEverything();
    const QString path = "media/images/" + H + ".png";
    signer.signedURLs("set-a", {path}, server.rest());
    AssetUrlSigner other("user-2", clock);
    // `cachedURL` is given no RestService, so a miss cannot be filled by signing again.
    EXPECT_EQ(other.cachedURL("set-a", path, clock->now()), std::nullopt);
    EXPECT_EQ(signer.cachedURL("set-b", path, clock->now()), std::nullopt);
    // The hash is the same in both sets, so a hash lookup that ignored the subject would find the
    // entry of "set-a".
    EXPECT_EQ(signer.cachedURL("set-b", H, clock->now()), std::nullopt);
    EXPECT_TRUE(signer.cachedURL("set-a", H, clock->now()));
}

TEST_F(AssetUrlSignerTest, AFailedChunkFailsTheCallButKeepsEarlierChunks)
{
    signEverything();
    server.failRequest = 2;
    QList<QString> paths;
    for (int i = 0; i < 450; ++i)
        paths.append(QString("media/images/p%1.png").arg(i, 3, 10, QLatin1Char('0')));
    EXPECT_THROW(signer.signedURLs("set", paths, server.rest()), HTTPError);
    // The server records a batch before it answers 500, so the failed one counts. The third chunk
    // was not sent.
    ASSERT_EQ(server.requests().size(), 2);
    const QList<QString> firstChunk = server.requests().first();

    server.failRequest = 0;
    const auto answer = signer.signedURLs("set", paths, server.rest());
    EXPECT_EQ(answer.size(), 450);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 4);
    // The first 200 URLs come from the cache, leaving 250 paths in batches of 200 and 50. Indexes
    // 0 and 1 belong to the call that failed.
    EXPECT_EQ(requests[2].size() + requests[3].size(), 250);
    for (const QString& path : requests[2] + requests[3])
        EXPECT_FALSE(firstChunk.contains(path)) << path.toStdString();
}
