/*
 * Grades and previews cards through a live repository over an in-memory document database, then
 * reads the stored documents back to see what was written. The tests put the documents they need
 * first, call submitReview or previewIntervals, and compare the outcome with scheduleReview, with
 * fixed values or with snapshots taken before. The database's fault hook refuses chosen operations
 * or slips a second client's grade in just before a commit. Exact instants can be compared because
 * the tests move the clock themselves.
 */
#include "RepositoryTestSupport.h"
#include "SorvelData/DocumentStores/CardDocumentCodecs.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"

#include <thread>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Rating = FlashcardReviewRating;

class LiveFlashcardGradingTest : public LiveFlashcardsTest {
protected:
    // The stored scheduling state of a card.
    std::optional<FSRSCard> storedState(const QString& cardId) const
    {
        const auto fields = stored(cards.document(cardId));
        if (!fields)
            return std::nullopt;
        const CardMeta meta = CardMetaDecoder::decode(*fields, cardId);
        // No value means either that the card has no document or that its document holds no review
        // details.
        return meta.reviewDetails ? std::optional(meta.reviewDetails->card) : std::nullopt;
    }
    // A missing document, a missing "logs" field and a field that is no array all give an empty
    // list, so a size check fails plainly instead of a null pointer being followed.
    DocumentValue::Array storedLogs(const QString& cardId) const
    {
        const auto fields = stored(logs.document(cardId));
        const DocumentValue* entries = fields ? documentField(*fields, "logs") : nullptr;
        return entries && entries->asArray() ? *entries->asArray() : DocumentValue::Array();
    }
};

TEST_F(LiveFlashcardGradingTest, AGradeWritesTheCardItsLogAndTheSubjectTogether)
{
    // The same settings are repeated in the expected schedule below; change both together.
    put(subject, {{"name", str("Biology")},
                  {"reviewSettings", map({{"type", str("fsrs")}, {"requestRetention", number(0.8)}, {"maximumInterval", integer(30)}})}});
    const QDateTime now = clock->now();
    // What the buttons show before the grade is what the grade stores.
    const auto preview = repository.previewIntervals("s1", "fresh", now);
    ASSERT_EQ(preview.size(), 4);
    // A card without earlier state starts with short steps: again is due after one minute, good
    // after ten.
    EXPECT_EQ(preview[Rating::again].first.due, now.addSecs(60));
    EXPECT_EQ(preview[Rating::good].first.due, now.addSecs(600));

    // Time passes so that a grade computed at the time of the preview would not match the schedule
    // expected below, which uses the new time.
    clock->advance(std::chrono::seconds(5));
    repository.submitReview("s1", "fresh", Rating::good, std::chrono::duration<double>(-5));
    const auto state = storedState("fresh");
    ASSERT_TRUE(state);
    // nullopt stands for a card without earlier state. The result is keyed by rating, and first of
    // the pair is the scheduled card.
    FSRSCard expected = scheduleReview(std::nullopt, {{"type", "fsrs"}, {"requestRetention", 0.8}, {"maximumInterval", 30}},
                                       clock->now())[Rating::good]
                            .first;
    EXPECT_EQ(*state, expected);
    EXPECT_EQ(state->reps, 1);
    EXPECT_EQ(state->firstReview, clock->now());
    EXPECT_EQ(state->dueTs, state->due);
    const DocumentValue::Array entries = storedLogs("fresh");
    ASSERT_EQ(entries.size(), 1);
    // A negative time spent is held at zero: -5 was passed in, 0 is logged.
    EXPECT_EQ(entries[0].asMap()->value("secondsSpent"), integer(0));
    EXPECT_EQ(entries[0].asMap()->value("rating"), integer(3));
    EXPECT_EQ(stored(subject)->value("updatedAt"), stamp(clock->now()));
    EXPECT_EQ(stored(cards.document("fresh"))->value("updatedAt"), stamp(clock->now()));

    // A second grade builds on the first; without a time spent the log has no such key.
    clock->advance(std::chrono::minutes(15));
    repository.submitReview("s1", "fresh", Rating::easy, std::nullopt);
    EXPECT_EQ(storedState("fresh")->reps, 2);
    // The first review keeps the time of the first grade, 15 minutes before this one.
    EXPECT_EQ(storedState("fresh")->firstReview, expected.firstReview);
    ASSERT_EQ(storedLogs("fresh").size(), 2);
    EXPECT_FALSE(storedLogs("fresh")[1].asMap()->contains("secondsSpent"));
    EXPECT_EQ(storedLogs("fresh")[1].asMap()->value("last_elapsed_days"), integer(0));
}

TEST_F(LiveFlashcardGradingTest, ANewCardKeepsTheFirstReviewItAlreadyHas)
{
    // The nested maps are edited in place through the pointers from asMap, so the edit has to come
    // before the document is put.
    DocumentFields fields = newCardDocument(clock->now().addDays(-1));
    (*(*fields["reviewDetails"].asMap())["card"].asMap())["first_review"] = stamp(utc(2025, 6, 1));
    put(cards.document("c1"), fields);
    repository.submitReview("s1", "c1", Rating::again, std::chrono::duration<double>(12.4));
    // The stored date wins over the time of this grade.
    EXPECT_EQ(storedState("c1")->firstReview, utc(2025, 6, 1));
    // 12.4 seconds are logged as the whole number 12.
    EXPECT_EQ(storedLogs("c1")[0].asMap()->value("secondsSpent"), integer(12));
}

TEST_F(LiveFlashcardGradingTest, AFailedGradeChangesNothingAndKeepsTheCachedStatistics)
{
    const DocumentFields before = reviewedCardDocument(clock->now().addDays(-1));
    put(cards.document("c1"), before);
    const auto subjectBefore = stored(subject);
    // Fills the cache before the refused grades, because the last check needs statistics that are
    // already there.
    repository.fetchCachedQuickStats("s1");
    countCardQueries();

    // A commit covers several documents, so that case leaves the path empty, which the hook takes
    // as a match for any path.
    struct Case {
        const char* name;
        InMemoryDocumentDatabase::Operation operation;
        QString path;
    };
    const Case cases[] = {
        {"commit refused", InMemoryDocumentDatabase::Operation::commit, {}},
        {"card unreadable", InMemoryDocumentDatabase::Operation::get, cardsPath + "/c1"},
        {"settings unreadable", InMemoryDocumentDatabase::Operation::get, "/userFlashcardSets/u1/flashcardSets/s1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        database->setFaultHook([&](InMemoryDocumentDatabase::Operation operation, const QString& path) {
            // Refused, not unreachable: an unreachable server's subject would be read from the local copy.
            if (operation == c.operation && (c.path.isEmpty() || path == c.path))
                throw DocumentDatabaseError(DocumentDatabaseError::Code::permissionDenied, QStringLiteral("refused"));
        });
        expectDatabaseError(DocumentDatabaseError::Code::permissionDenied,
                            [&] { repository.submitReview("s1", "c1", Rating::good, std::nullopt); });
        // Cleared before the checks, so that reading the card back does not meet the refusal of
        // the second case.
        database->setFaultHook({});
        EXPECT_EQ(stored(cards.document("c1")), before);
        // nullopt means that no log document was created, which storedLogs could not tell from an
        // empty log.
        EXPECT_EQ(stored(logs.document("c1")), std::nullopt);
        EXPECT_EQ(stored(subject), subjectBefore);
    }
    // The statistics were not dropped: served without a read.
    countCardQueries();
    repository.fetchCachedQuickStats("s1");
    EXPECT_EQ(cardQueries, 0);

    // The store alone gets the unconfigured app; cache and API server are the ones used above.
    LiveFlashcardsRepository refused(CardsStore("u1", unconfigured, clock, zone), cache, server.service(), clock, zone);
    expectNotConfigured([&] { refused.submitReview("s1", "c1", Rating::good, std::nullopt); });
}

TEST_F(LiveFlashcardGradingTest, TwoClientsGradingOneCardAtOnceLoseNothing)
{
    // Starts at 4 reps, so two grades have to bring it to 6. If one overwrote the other, it would
    // stop at 5 and the log would hold one entry.
    put(cards.document("c1"), reviewedCardDocument(clock->now().addDays(-1), 4));
    // The other device's grade lands between this one's read and its commit.
    LiveFlashcardsRepository otherDevice = makeRepository();
    bool interleaved = false;
    database->setFaultHook([&](InMemoryDocumentDatabase::Operation operation, const QString&) {
        if (operation != InMemoryDocumentDatabase::Operation::commit || interleaved)
            return;
        // Set before the nested grade, because that grade commits too and enters this hook again;
        // without the flag the hook would recurse without end. Later commits of the outer grade
        // pass for the same reason.
        interleaved = true;
        otherDevice.submitReview("s1", "c1", Rating::again, std::chrono::duration<double>(3));
    });
    // The card has changed by the time this grade commits, so it has to be worked out again from
    // the other device's result. That is why the log holds 3 seconds first and 8 second.
    repository.submitReview("s1", "c1", Rating::good, std::chrono::duration<double>(8));
    database->setFaultHook({});
    ASSERT_TRUE(interleaved);
    const FSRSCard state = *storedState("c1");
    EXPECT_EQ(state.reps, 6);
    // The lapse of the other device's "again" survives this device's "good".
    EXPECT_EQ(state.lapses, 1);
    const DocumentValue::Array entries = storedLogs("c1");
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries[0].asMap()->value("secondsSpent"), integer(3));
    EXPECT_EQ(entries[1].asMap()->value("secondsSpent"), integer(8));
    EXPECT_EQ(entries[1].asMap()->value("state"), integer(3)); // graded from the relearning state
}

TEST_F(LiveFlashcardGradingTest, ManyGradesFromTwoThreadsAllLand)
{
    put(cards.document("c1"), reviewedCardDocument(clock->now().addDays(-1), 1));
    constexpr int perThread = 12;
    // Both threads count here, hence the atomics; the totals are read after the joins.
    std::atomic<int> landed{0};
    std::atomic<int> gaveUp{0};
    const auto grade = [&](int offset) {
        LiveFlashcardsRepository device = makeRepository();
        for (int i = 0; i < perThread; ++i) {
            // Another kind of exception would leave the thread function and end the program
            // through std::terminate.
            try {
                // Each log is told apart by its time spent.
                device.submitReview("s1", "c1", Rating::good, std::chrono::duration<double>(offset + i));
                ++landed;
            } catch (const DocumentDatabaseError& error) {
                // Contention beyond the retries fails the grade as a whole, which is allowed.
                EXPECT_EQ(error.code(), DocumentDatabaseError::Code::aborted);
                ++gaveUp;
            }
        }
    };
    // The offsets give 0 to 11 and 100 to 111 seconds, so no two grades log the same time spent.
    std::thread first(grade, 0);
    std::thread second(grade, 100);
    first.join();
    second.join();
    EXPECT_EQ(landed + gaveUp, 2 * perThread);
    // If all grades gave up, the two checks below would still hold with zero landed, so at least
    // one has to succeed.
    EXPECT_GT(landed, 0);
    // A grade that gave up must leave neither a rep nor a log entry: with 20 landed, the card has
    // 21 reps and the log 20 entries.
    EXPECT_EQ(storedState("c1")->reps, 1 + landed);
    EXPECT_EQ(storedLogs("c1").size(), landed);
}

TEST_F(LiveFlashcardGradingTest, DatesBeyondTheDatabaseRangeAreHeldAtItsBounds)
{
    // A stored due date in milliseconds far past year 9999, and settings that would push the next
    // due date past it too.
    DocumentFields fields = reviewedCardDocument(clock->now().addDays(-1));
    // A reference into the nested map of fields, so the changes below reach the document that is
    // put.
    DocumentFields& card = *(*fields["reviewDetails"].asMap())["card"].asMap();
    card["due"] = integer(8'000'000'000'000'000);
    // A huge stability asks for a huge interval, and the equally huge maximumInterval below does
    // not cut it down.
    card["stability"] = number(1e12);
    put(cards.document("c1"), fields);
    put(subject, {{"name", str("Biology")}, {"reviewSettings", map({{"type", str("fsrs")}, {"maximumInterval", number(1e12)}})}});

    const auto preview = repository.previewIntervals("s1", "c1", clock->now());
    ASSERT_EQ(preview.size(), 4);
    // The last millisecond within the last second that the database can hold.
    const QDateTime latest = QDateTime::fromMSecsSinceEpoch(DocumentTimestamp::maximumSeconds * 1000 + 999, QTimeZone::utc());
    EXPECT_EQ(preview[Rating::easy].first.due, latest);

    repository.submitReview("s1", "c1", Rating::easy, std::nullopt);
    const FSRSCard state = *storedState("c1");
    EXPECT_EQ(state.due, latest);
    EXPECT_EQ(state.dueTs, latest);
    EXPECT_EQ(state.reps, 3);
}

TEST_F(LiveFlashcardGradingTest, PreviewsNeverFail)
{
    put(cards.document("c1"), reviewedCardDocument(clock->now().addDays(-1)));
    EXPECT_EQ(repository.previewIntervals("s1", "c1", clock->now()).size(), 4);
    refuse("/userFlashcardSets/u1/flashcardSets/s1", DocumentDatabaseError::Code::permissionDenied);
    // submitReview throws on this same refusal, while a preview gives an empty map, so a caller
    // has to expect that a rating has no entry.
    EXPECT_TRUE(repository.previewIntervals("s1", "c1", clock->now()).isEmpty());
    stopRefusing();
    // Weights that are no weight list of this model leave the defaults, not a short read.
    put(subject, {{"reviewSettings", map({{"type", str("fsrs")}, {"w", array({number(1), number(2)})}})}});
    // Empty settings make scheduleReview use its defaults, so equality shows that the two-number
    // list was ignored as a whole.
    EXPECT_EQ(repository.previewIntervals("s1", "c1", clock->now()),
              scheduleReview(storedState("c1"), {}, clock->now()));
}

// Every review reads the subject's settings anew: a change, also one of a value's type alone,
// takes effect at the next review, and the schedule is the one those settings give.
TEST_F(LiveFlashcardGradingTest, AChangedSettingTakesEffectAtTheNextReview)
{
    // Copies the default weights and replaces the entry at index 8, so two such lists differ in a
    // single number.
    const auto weights = [](double eighth) {
        DocumentValue::Array list;
        for (double weight : FSRSParameters::defaultWeights)
            list.append(number(weight));
        list[8] = number(eighth);
        return array(list);
    };
    struct Case {
        const char* change;
        DocumentFields before, after;
    };
    // Going from 1 to true matters because a loose comparison takes the two for equal, and
    // settings compared that way would look unchanged.
    const Case cases[] = {
        {"a longer longest interval", {{"maximumInterval", integer(3)}}, {{"maximumInterval", integer(30)}}},
        {"a number become a flag", {{"maximumInterval", integer(1)}}, {{"maximumInterval", boolean(true)}}},
        {"one weight", {{"w", weights(1.49)}}, {{"w", weights(0.5)}}},
        {"another retention", {{"requestRetention", number(0.9)}}, {{"requestRetention", number(0.7)}}},
    };
    put(cards.document("c1"), reviewedCardDocument(clock->now().addDays(-1)));
    const QDateTime now = clock->now();
    const auto settings = [](DocumentFields fields) {
        fields.insert("type", str("fsrs"));
        return DocumentValue::map(fields);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        put(subject, {{"reviewSettings", settings(c.before)}});
        // Both previews use the same card and the same now, so a difference between them can come
        // from the settings alone.
        const auto before = repository.previewIntervals("s1", "c1", now);
        put(subject, {{"reviewSettings", settings(c.after)}});
        const auto after = repository.previewIntervals("s1", "c1", now);
        ASSERT_EQ(after.size(), 4);
        // Guards the case itself: if old and new settings gave the same schedule, the checks below
        // would pass with stale settings too.
        EXPECT_NE(after, before);
        // Reads the settings through a separate store, so the expected intervals do not depend on
        // what the repository under test holds.
        const QVariantMap read =
            CardsStore(QStringLiteral("u1"), app, clock, zone).gateway().fetchReviewSettings("s1").value_or(QVariantMap());
        const auto seconds = FSRSCard::intervalPreview(storedState("c1"), now, read);
        for (Rating rating : {Rating::again, Rating::hard, Rating::good, Rating::easy})
            EXPECT_EQ(double(now.secsTo(after[rating].first.due)), seconds[rating]) << int(rating);
    }
}

} // namespace
