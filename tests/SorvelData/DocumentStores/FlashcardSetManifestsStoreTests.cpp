/*
 * Checks how media manifests are read from a subject document and kept in a cache that is handed
 * to the store. The fixture's clock drives the expiry and its read counter tells a cached answer
 * from a new read, so no test has to wait. A load that succeeds is kept, even for a missing
 * document, while a load that throws leaves nothing behind.
 */
#include "SorvelData/DocumentStores/DocumentStoreSupport.h"
#include "SorvelData/DocumentStores/FlashcardSetManifestsStore.h"
#include "StoreTestSupport.h"

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

class FlashcardSetManifestsStoreTest : public DocumentStoreTest {
protected:
    // Declared before the store because members are initialised in this order and the store's
    // constructor takes the cache. Keeping the pointer lets a test look into the cache or share it
    // with a second store.
    std::shared_ptr<FlashcardSetManifestsCache> cache = std::make_shared<FlashcardSetManifestsCache>();
    FlashcardSetManifestsStore store{QStringLiteral("u1"), cache, clock, app};
    DocumentPath subject = StorePaths::subject(QStringLiteral("u1"), QStringLiteral("s1"));
};

TEST_F(FlashcardSetManifestsStoreTest, ManifestFieldsReadLeniently)
{
    // An entry is either the path itself or a map with a path field. Unusable entries drop out one
    // by one, but a group that is not a map stays as an empty group, so g2 is still a key.
    put(subject, {{"imageManifest", map({{"g1", map({{"a.png", str("media/images/a.png")},
                                                     {"b.png", map({{"path", str("media/images/b.png")}})},
                                                     {"empty.png", str("")},
                                                     {"number.png", integer(3)},
                                                     {"no-path.png", map({{"path", str("")}})},
                                                     {"path-number.png", map({{"path", integer(1)}})}})},
                                          {"g2", str("not a map")}})},
                  {"audioManifest", str("not a map")}});
    const FlashcardSetManifests manifests = store.loadManifests(QStringLiteral("s1"));
    EXPECT_EQ(manifests.image, (FlashcardSetManifests::Manifest{{"g1", {{"a.png", "media/images/a.png"}, {"b.png", "media/images/b.png"}}},
                                                                {"g2", {}}}));
    EXPECT_TRUE(manifests.audio.isEmpty());
    EXPECT_TRUE(manifests.video.isEmpty());
}

TEST_F(FlashcardSetManifestsStoreTest, ALoadIsCachedForTenMinutesMissingDocumentsIncluded)
{
    put(subject, {{"videoManifest", map({{"g", map({{"v.mp4", str("media/video/v.mp4")}})}})}});
    const FlashcardSetManifests first = store.loadManifests(QStringLiteral("s1"));
    EXPECT_EQ(first.video.value("g").value("v.mp4"), "media/video/v.mp4");
    EXPECT_EQ(store.loadManifests(QStringLiteral("gone")), FlashcardSetManifests());
    EXPECT_EQ(reads, 2);

    // Emptying the document makes a new read visible: the old manifests after 599 seconds can only
    // come from the cache. One more second makes the ten minutes full.
    put(subject, {});
    clock->advance(599s);
    EXPECT_EQ(store.loadManifests(QStringLiteral("s1")), first);
    EXPECT_EQ(store.loadManifests(QStringLiteral("gone")), FlashcardSetManifests());
    EXPECT_EQ(reads, 2);

    // At exactly the expiry the entry is gone and the document is read again.
    clock->advance(1s);
    EXPECT_EQ(store.loadManifests(QStringLiteral("s1")), FlashcardSetManifests());
    EXPECT_EQ(reads, 3);
}

TEST_F(FlashcardSetManifestsStoreTest, FailedReadsAreLoggedEachTimeAndNotCached)
{
    // The second attempt must fail and log again; a cached failure would leave one line instead of
    // two.
    refuse("/userFlashcardSets/u1/flashcardSets/s1", DocumentDatabaseError::Code::unavailable);
    for (int attempt = 0; attempt < 2; ++attempt)
        expectDatabaseError(DocumentDatabaseError::Code::unavailable, [&] { store.loadManifests(QStringLiteral("s1")); });
    const auto lines = log.lines("firestore.setManifests.load.failed");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].attributes.value("path"), "/userFlashcardSets/u1/flashcardSets/s1");
    EXPECT_EQ(lines[0].attributes.value("setId"), "s1");
    EXPECT_EQ(lines[0].attributes.value("firestoreCode"), "14");

    // The clock has not moved since the failures, so a remembered failure or empty result would
    // still be valid and would hide the new manifest.
    stopRefusing();
    put(subject, {{"imageManifest", map({{"g", map({{"a", str("b")}})}})}});
    EXPECT_EQ(store.loadManifests(QStringLiteral("s1")).image.value("g").value("a"), "b");
}

TEST_F(FlashcardSetManifestsStoreTest, NotConfiguredEveryCallLogsItsSkipAndNothingIsCached)
{
    // Uses the same cache as the fixture's store, so an entry left by a refused load would also be
    // served to a configured store.
    const FlashcardSetManifestsStore refused(QStringLiteral("u1"), cache, clock, unconfigured);
    expectNotConfigured([&] { refused.loadManifests(QStringLiteral("s1")); });
    expectNotConfigured([&] { refused.loadManifests(QStringLiteral("s1")); });
    const auto lines = log.lines("firestore.setManifests.load.skipped");
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].attributes, (QMap<QString, QString>{{"reason", "firebase_not_configured"},
                                                           {"expectedUid", "u1"},
                                                           {"projectId", "unknown"},
                                                           {"path", "/userFlashcardSets/<uid>/flashcardSets/<setId>"},
                                                           {"setId", "s1"}}));
    EXPECT_EQ(cache->validManifests(QStringLiteral("s1"), clock->now()), std::nullopt);
}

} // namespace
