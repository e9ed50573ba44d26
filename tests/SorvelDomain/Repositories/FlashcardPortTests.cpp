/*
 * Checks what the flashcard ports answer through operations that the tests leave to their default
 * bodies. The tests stub a required read, mostly fetchFlashcards(), and then call the operations
 * that build on it: metadata lists, scoped lists, the learned-today count and scoped review
 * sessions. The fixture supplies five cards and a repository whose clock stands still at noon UTC,
 * so "today" and "due" have fixed answers. Operations without a useful default are checked as
 * failures through expectDefaultFailures().
 */
#include "DefaultBodyCases.h"
#include "support/Mocks/FlashcardMediaRepositoryMock.h"
#include "support/Mocks/FlashcardSetsRepositoryMock.h"
#include "support/Mocks/FlashcardsRepositoryMock.h"
#include "support/TestSupport.h"

#include <QTimeZone>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Return;
using ::testing::Throw;

namespace {

const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

FlashcardSet subject(const QString& id, const QString& name)
{
    FlashcardSet set;
    set.id = id;
    set.name = name;
    return set;
}

// A card of the given file; reviewed first `firstReviewAgo` before noon and due `dueIn` after it,
// or never reviewed.
Flashcard card(const QString& id, std::optional<QString> fileHash, std::optional<std::chrono::seconds> firstReviewAgo = {},
               std::chrono::seconds dueIn = 0s)
{
    Flashcard card;
    card.id = id;
    card.setId = "set";
    CardMeta meta;
    meta.id = id;
    meta.fileHash = std::move(fileHash);
    // Creation lies on 8 February, well before the study day, so a card that counts as learned
    // today does so through its first review.
    meta.createdAt = noon.addDays(-30);
    // Without a first review the metadata carries no review details, and the sessions below treat
    // such a card as new.
    if (firstReviewAgo) {
        FSRSCard state;
        // `dueIn` may be negative: a2 passes -1h, so it fell due at 11:00 and is overdue at noon.
        state.due = noon.addSecs(dueIn.count());
        state.reps = 1;
        state.state = FSRSState::review;
        state.firstReview = noon.addSecs(-firstReviewAgo->count());
        meta.reviewDetails = FSRSReviewDetails::make(state);
    }
    card.meta = meta;
    return card;
}

// Leaves `meta` unset, unlike card(), to show that listings keep a card that has no metadata.
Flashcard bareCard(const QString& id)
{
    Flashcard card;
    card.id = id;
    card.setId = "set";
    return card;
}

struct FlashcardsFixture : ::testing::Test {
    // Declared before `repo`, whose initializer uses it; members are initialized in declaration
    // order.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(noon);
    MockFlashcardsRepository repo{clock, QTimeZone::utc()};
    // a1 and a2 from file "a" (a2 learned today), b1 from file "b", n1 without a source, bare without metadata.
    QList<Flashcard> cards = {card("a1", "a"), card("a2", "a", 2h, -1h), card("b1", "b"), card("n1", std::nullopt),
                              bareCard("bare")};
};

} // namespace

TEST(FlashcardSetsRepositoryDefaults, FindTheFirstMatchingSubjectOrFailAsNotConfigured)
{
    MockFlashcardSetsRepository sets;
    // Two subjects share the id "s1", so the lookup has to settle on the first in list order.
    ON_CALL(sets, fetchFlashcardSets())
        .WillByDefault(Return(QList<FlashcardSet>{subject("s1", "first"), subject("s2", "x"), subject("s1", "second")}));
    EXPECT_EQ(sets.fetchFlashcardSet("s1")->name, "first");
    EXPECT_EQ(sets.fetchFlashcardSet("missing"), std::nullopt);

    expectDefaultFailures({
        notConfigured("attachCorpus", [&] { sets.attachCorpus("s1", "law"); }, "corpus/attach"),
        notConfigured("deleteFlashcardSet", [&] { sets.deleteFlashcardSet("s1"); }, "delete-flashcard-set"),
        notConfigured("renameFlashcardSet", [&] { sets.renameFlashcardSet("s1", "new"); }, "rename-flashcard-set"),
    });
}

TEST_F(FlashcardsFixture, CardListsAndMetadataComeFromTheFullCardList)
{
    // ON_CALL, since the list is read again for each scope and the number of reads is not under
    // test.
    ON_CALL(repo, fetchFlashcards(QString("set"))).WillByDefault(Return(cards));

    const QList<CardMeta> metas = repo.listCardMetas("set");
    ASSERT_EQ(metas.size(), 5);
    EXPECT_EQ(metas[0], *cards[0].meta);
    // A card without metadata is still listed, as a CardMeta that holds just the card's id.
    CardMeta bare;
    bare.id = "bare";
    EXPECT_EQ(metas[4], bare);

    struct Case {
        const char* name;
        std::optional<FlashcardFileScope> scope;
        QStringList expected;
    };
    // "Unsourced" is relative to the file hashes given: with {"a"}, b1 counts as unsourced because
    // "b" is not among them, and with no hashes every card does. Card ids select without ordering,
    // so {"bare", "b1"} comes back as b1, bare, in list order. An empty id list selects nothing,
    // whereas an absent scope selects the whole subject.
    const QList<Case> scopes = {
        {"no scope", std::nullopt, {"a1", "a2", "b1", "n1", "bare"}},
        {"one file", FlashcardFileScope::file("a"), {"a1", "a2"}},
        {"unsourced", FlashcardFileScope::unsourced({"a"}), {"b1", "n1", "bare"}},
        {"unsourced, no known files", FlashcardFileScope::unsourced({}), {"a1", "a2", "b1", "n1", "bare"}},
        {"card ids", FlashcardFileScope::cards({"bare", "b1"}), {"b1", "bare"}},
        {"no card ids", FlashcardFileScope::cards({}), {}},
    };
    for (const Case& c : scopes) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(idsOf(repo.listFlashcards("set", c.scope)), c.expected);
    }
}

TEST_F(FlashcardsFixture, LearnedTodayCountsFirstReviewsOfTheStudyDayAndNeverFails)
{
    // The first read succeeds and the second throws. Of the five cards just a2 has a first review,
    // at 10:00, which gives 1; the failed read is answered with 0 and no exception.
    EXPECT_CALL(repo, fetchFlashcards(QString("set")))
        .WillOnce(Return(cards))
        .WillOnce(Throw(SorvelError::network()));
    EXPECT_EQ(repo.loadLearnedToday("set"), 1);
    EXPECT_EQ(repo.loadLearnedToday("set"), 0);
}

TEST_F(FlashcardsFixture, ScopedReviewSessionsSelectWithinTheScopeAndTheDailyAllowance)
{
    FlashcardReviewSession whole;
    whole.totalCardCount = 99;
    // Without a scope the call is handed to the two-argument overload. The count of 99 cannot come
    // from the fixture's five cards, so it shows that this overload's answer is returned as it is.
    EXPECT_CALL(repo, loadReviewSession(QString("set"), 20)).WillOnce(Return(whole));
    EXPECT_EQ(repo.loadReviewSession("set", 20, std::nullopt).totalCardCount, 99) << "no scope: the whole subject";

    ON_CALL(repo, fetchFlashcards(QString("set"))).WillByDefault(Return(cards));
    // The limit of 2 less the one card learned today leaves room for one new card. a2 is due and
    // comes first, then a1 fills that place.
    const FlashcardReviewSession session = repo.loadReviewSession("set", 2, FlashcardFileScope::file("a"));
    EXPECT_EQ(idsOf(session.cards), QStringList({"a2", "a1"})) << "due cards first, then new ones";
    EXPECT_EQ(session.learnedTodayCount, 1);
    EXPECT_EQ(session.dailyNewCardsRemaining, 1);
    EXPECT_EQ(session.storedTargetNewCardsPerDay, std::nullopt);

    EXPECT_EQ(repo.loadReviewSession("set", 1, FlashcardFileScope::file("a")).dailyNewCardsRemaining, 0)
        << "never negative";
    // A negative limit is also held at zero.
    EXPECT_EQ(repo.loadReviewSession("set", -5, FlashcardFileScope::file("a")).dailyNewCardsRemaining, 0);
    EXPECT_EQ(FlashcardReviewSession::newCardAllowance(20, 25), 0);
    // A negative learned count is taken as 0 and does not raise the allowance to 23.
    EXPECT_EQ(FlashcardReviewSession::newCardAllowance(20, -3), 20);
}

TEST_F(FlashcardsFixture, TheStoredTargetReplacesTheLimitWhenAskedFor)
{
    ON_CALL(repo, fetchFlashcards(QString("set"))).WillByDefault(Return(cards));
    // This scope holds b1, n1 and bare, but not a2, the card learned today. The allowances below
    // are still one short of the limit, so learned cards are counted over the whole subject and
    // not within the scope.
    const auto scope = FlashcardFileScope::unsourced({"a"});

    // Three actions mean exactly three reads. The last session below passes false, and a fourth
    // read there would fail this expectation.
    EXPECT_CALL(repo, fetchTargetNewCardsPerDay(QString("set")))
        .WillOnce(Return(std::optional<qint64>(5)))
        .WillOnce(Return(std::optional<qint64>(-3)))
        .WillOnce(Throw(SorvelError::network()));
    // The caller's limit of 0 is replaced by the stored 5, and 5 - 1 leaves 4.
    const auto stored = repo.loadReviewSession("set", 0, true, scope);
    EXPECT_EQ(stored.dailyNewCardsRemaining, 4) << "the limit is the stored 5 less the card learned today";
    EXPECT_EQ(stored.storedTargetNewCardsPerDay, 5);
    // A negative stored target allows no new cards but is still reported unchanged as -3.
    const auto negative = repo.loadReviewSession("set", 10, true, scope);
    EXPECT_EQ(negative.dailyNewCardsRemaining, 0);
    EXPECT_EQ(negative.storedTargetNewCardsPerDay, -3);
    const auto failed = repo.loadReviewSession("set", 10, true, scope);
    EXPECT_EQ(failed.dailyNewCardsRemaining, 9) << "a failed read keeps the caller's limit";
    EXPECT_EQ(failed.storedTargetNewCardsPerDay, std::nullopt);

    // With the flag off the caller's limit of 10 applies, 10 - 1 = 9, and no stored target is
    // reported.
    const auto unread = repo.loadReviewSession("set", 10, false, scope);
    EXPECT_EQ(unread.dailyNewCardsRemaining, 9);
    EXPECT_EQ(unread.storedTargetNewCardsPerDay, std::nullopt);
}

TEST_F(FlashcardsFixture, TheOtherDefaultsDoNothingOrFailAsNotConfigured)
{
    // These two calls return nothing to compare; the test passes them as long as they do not
    // throw.
    repo.dropCachedCardMetas("set");
    MockFlashcardMediaRepository media;
    media.prewarm("set", {"<img src=\"a.png\">"});

    // saveCard is called with its class name, which bypasses virtual dispatch and runs the port's
    // own body instead of the mock's.
    expectDefaultFailures({
        notConfigured("saveCard", [&] { repo.FlashcardsRepository::saveCard("set", "c", "{}", {}); }, "Flashcard editing"),
        notConfigured("createOrRefreshShare", [&] { repo.createOrRefreshShare("set", true); }, "Flashcard sharing"),
        notConfigured("revokeShare", [&] { repo.revokeShare("set"); }, "Flashcard sharing"),
        notConfigured("exportApkg", [&] { repo.exportApkg("set", std::nullopt); }, "Anki export"),
    });
}
