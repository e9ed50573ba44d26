/*
 * Runs the study use cases against in-memory fakes that note what they are sent and fail on
 * request. Each fake is held by both the test and the use case, so a test can change its answers
 * between calls and read its notes afterwards. The submitting tests show that activity is recorded
 * only once the repository has accepted the call; the loading tests pin down fallbacks and sort
 * order. The last two cover behaviour the repositories inherit and the raw strings of review
 * ratings.
 */
#include "SorvelDomain/UseCases/StudyUseCases.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "support/Mocks/ChatRepositoryMock.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/FlashcardSetsRepositoryMock.h"
#include "support/Mocks/FlashcardsRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/StudyActivityRepositoryMock.h"
#include "support/TestSupport.h"

#include <QJsonObject>
#include <QRegularExpression>
#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class RecordingActivity final : public sorvel::testing::MockStudyActivityRepository {
public:
    void recordEvent(const StudyActivityEvent& event) override { events.append(event); }
    QList<StudyActivityEvent> events;
};

// Notes a review before it throws, so a failed submission still shows up in calls. The failure
// stays set and hits later calls too until a test clears it.
class FakeFlashcards final : public sorvel::testing::MockFlashcardsRepository {
public:
    void submitReview(const QString& setId, const QString& cardId, FlashcardReviewRating rating,
                      std::optional<std::chrono::duration<double>> timeSpent) override
    {
        calls.append({setId, cardId, rating, timeSpent});
        if (failure)
            throw *failure;
    }
    struct Call {
        QString setId;
        QString cardId;
        FlashcardReviewRating rating;
        std::optional<std::chrono::duration<double>> spent;
    };
    QList<Call> calls;
    std::optional<SorvelError> failure;
};

// Overriding one sendMessage overload would hide the others by C++ name lookup; the
// using-declaration keeps them callable on this type. Only the overload without a teaching style
// is overridden, so a styled message appears in sent only if it is passed on to that one.
class FakeChat final : public sorvel::testing::MockChatRepository {
public:
    using ChatRepository::sendMessage;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const std::optional<QList<ChatAttachment>>&, std::optional<bool>) override
    {
        // Noted as "set/conversation:text" before any failure is thrown.
        sent.append(setId + '/' + conversationId + ':' + text);
        if (failure)
            throw *failure;
        return {.quota = {.plan = "free", .limit = 10}};
    }
    QStringList sent;
    std::optional<SorvelError> failure;
};

// Overrides only the list; fetchFlashcardSet() is left to the base, which is what the defaults
// test relies on.
class FakeSets final : public sorvel::testing::MockFlashcardSetsRepository {
public:
    QList<FlashcardSet> fetchFlashcardSets() override { return sets; }
    QList<FlashcardSet> sets;
};

class FakeSetFiles final : public sorvel::testing::MockSetFilesRepository {
public:
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString&) override
    {
        // The failure wins over any metadata that is set, so a test can turn it on without
        // clearing the rest.
        if (fails)
            throw SorvelError::network();
        return metadata;
    }
    std::optional<SubjectBuildMetadata> metadata;
    bool fails = false;
};

class FakeDocuments final : public sorvel::testing::MockDocumentsRepository {
public:
    // Hands the items back in the order given, so any sorting a test sees was done by the use
    // case.
    QList<SetDocumentListItem> listDocuments(const QString&) override { return items; }
    QList<SetDocumentListItem> items;
};

FlashcardSet subject(const QString& id, const QString& name, std::optional<qint64> cardCount)
{
    FlashcardSet set;
    set.id = id;
    set.name = name;
    set.cardCount = cardCount;
    return set;
}

SetDocumentListItem document(const QString& id, std::optional<QString> title, std::optional<QDateTime> updated,
                             std::optional<QDateTime> created = std::nullopt)
{
    SetDocumentListItem item;
    item.id = id;
    item.title = std::move(title);
    item.updatedAt = std::move(updated);
    item.createdAt = std::move(created);
    return item;
}

// Members are built in the order declared, so submit has to stay last: it takes the three pointers
// above it.
struct ReviewFixture : ::testing::Test {
    std::shared_ptr<FakeFlashcards> flashcards = std::make_shared<FakeFlashcards>();
    std::shared_ptr<RecordingActivity> activity = std::make_shared<RecordingActivity>();
    // The quarter second matters: an event time cut to whole seconds would differ from the clock
    // by 250 ms.
    std::shared_ptr<ManualClock> clock =
        std::make_shared<ManualClock>(QDateTime(QDate(2026, 1, 5), QTime(12, 0, 0, 250), QTimeZone::utc()));
    SubmitFlashcardReview submit{flashcards, activity, clock, std::make_shared<SeededRandom>(7)};
};

} // namespace

TEST_F(ReviewFixture, RecordsTheAttemptAfterTheGradeWasStored)
{
    submit.execute("set-1", "card-9", FlashcardReviewRating::good, std::chrono::seconds(42));
    ASSERT_EQ(flashcards->calls.size(), 1);
    EXPECT_EQ(flashcards->calls[0].rating, FlashcardReviewRating::good);
    // The repository gets the time as a duration, while the event's meta below holds it as the
    // text "42", with no fraction or unit.
    EXPECT_EQ(flashcards->calls[0].spent, std::chrono::seconds(42));
    ASSERT_EQ(activity->events.size(), 1);
    // A copy: the next submission appends to the list and may move its elements.
    const StudyActivityEvent event = activity->events[0];
    EXPECT_EQ(event.type, StudyActivityEventType::attempt);
    EXPECT_EQ(event.at, clock->now().toMSecsSinceEpoch());
    EXPECT_EQ(event.item.toJson(), QJsonObject({{"tool", "flashcards"}, {"setId", "set-1"}}));
    EXPECT_EQ(event.meta, (QMap<QString, QString>{{"secondsSpent", "42"}}));
    // An upper-case version 4 UUID: the third group starts with 4 and the fourth with 8, 9, A or
    // B.
    EXPECT_TRUE(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$")
                    .match(event.id)
                    .hasMatch())
        << event.id.toStdString();

    // With no time measured, meta is absent altogether and not an empty map, and the repository is
    // told nothing about time either.
    submit.execute("set-1", "card-9", FlashcardReviewRating::again, std::nullopt);
    ASSERT_EQ(activity->events.size(), 2);
    EXPECT_FALSE(activity->events[1].meta);
    EXPECT_FALSE(flashcards->calls[1].spent);
    // The same card reviewed again is a new event with its own id; the seeded generator must move
    // on between the two.
    EXPECT_NE(activity->events[1].id, event.id);
}

TEST_F(ReviewFixture, AFailedSubmissionLeavesNoActivity)
{
    flashcards->failure = SorvelError::network(QStringLiteral("offline"));
    // Caught by hand because the error's case and its description are both examined, which
    // EXPECT_THROW alone wouldn't allow. ADD_FAILURE is reached only if nothing was thrown.
    try {
        submit.execute("set-1", "card-9", FlashcardReviewRating::hard, std::chrono::seconds(10));
        ADD_FAILURE() << "submitted";
    } catch (const SorvelError& e) {
        EXPECT_EQ(e.errorCase(), SorvelError::Case::network);
        EXPECT_EQ(e.underlyingDescription(), "offline");
    }
    // One call shows that the grade was tried and not retried; the empty event list shows that
    // recording comes after it.
    EXPECT_EQ(flashcards->calls.size(), 1);
    EXPECT_TRUE(activity->events.isEmpty());
}

TEST(SendChatMessageUseCase, RecordsOnlyASentMessage)
{
    auto chat = std::make_shared<FakeChat>();
    auto activity = std::make_shared<RecordingActivity>();
    auto clock = std::make_shared<ManualClock>();
    const SendChatMessage send(chat, activity, clock, std::make_shared<SeededRandom>(1));

    const ChatSendResult result = send.execute("s", "t", "hello", std::nullopt, true, ChatTeachingStyle::socratic);
    EXPECT_EQ(result.quota.plan, "free");
    // The text arrives without any trace of the teaching style, through the overload that takes
    // none.
    EXPECT_EQ(chat->sent, QStringList({"s/t:hello"}));
    ASSERT_EQ(activity->events.size(), 1);
    EXPECT_EQ(activity->events[0].type, StudyActivityEventType::sendMessage);
    EXPECT_EQ(activity->events[0].item.toJson(), QJsonObject({{"tool", "chat"}, {"setId", "s"}, {"conversationId", "t"}}));
    EXPECT_FALSE(activity->events[0].meta);
    // The JSON spelling is "send_message", unlike the enumerator's name.
    EXPECT_EQ(activity->events[0].toJson().toObject().value("type"), "send_message");

    chat->failure = SorvelError::unauthorized();
    EXPECT_THROW(send.execute("s", "t", "again", std::nullopt, std::nullopt, ChatTeachingStyle::direct), SorvelError);
    // Still the one event of the first message: the refused one added nothing.
    EXPECT_EQ(activity->events.size(), 1);
}

TEST(SubjectNavSummaryUseCase, ListedAndUnlisted)
{
    auto sets = std::make_shared<FakeSets>();
    // The id "a" appears twice on purpose: the first entry must win, giving "Anatomy" and 12 and
    // not "Second" and 1.
    sets->sets = {subject("a", "Anatomy", 12), subject("b", "Botany", std::nullopt), subject("a", "Second", 1)};
    auto files = std::make_shared<FakeSetFiles>();
    const LoadSubjectNavSummary load(sets, files);

    const SubjectNavSummary listed = load.execute("a");
    EXPECT_EQ(listed.subjectTitle, "Anatomy");
    EXPECT_TRUE(listed.subjectListed);
    EXPECT_EQ(listed.flashcardsCount, 12);
    // A listed subject without a card count shows 0, the same as an unlisted one; subjectListed is
    // what tells them apart.
    EXPECT_EQ(load.execute("b").flashcardsCount, 0);
    EXPECT_TRUE(load.execute("b").subjectListed);
    const SubjectNavSummary missing = load.execute("zzz");
    EXPECT_EQ(missing.subjectTitle, "Subject");
    EXPECT_FALSE(missing.subjectListed);
    EXPECT_EQ(missing.flashcardsCount, 0);

    // Only a deletion id that isn't empty means a deletion is running. No metadata and an empty id
    // both answer false.
    EXPECT_FALSE(load.isBeingDeleted("a"));
    files->metadata = SubjectBuildMetadata();
    files->metadata->deletionId = QString();
    EXPECT_FALSE(load.isBeingDeleted("a"));
    files->metadata->deletionId = "del-1";
    EXPECT_TRUE(load.isBeingDeleted("a"));
    // The metadata still holds "del-1", but a failed fetch answers false and does not throw.
    files->fails = true;
    EXPECT_FALSE(load.isBeingDeleted("a"));
}

TEST(LoadSetDocumentsUseCase, NewestFirstThenTitle)
{
    auto repo = std::make_shared<FakeDocuments>();
    const QDateTime today(QDate(2026, 1, 6), QTime(9, 0), QTimeZone::utc());
    // Given oldest first, so the result can't come from the input order. "last-week" has no update
    // time and is placed by its creation time, seven days back.
    repo->items = {document("last-week", "L", std::nullopt, today.addDays(-7)), document("yesterday", "Y", today.addDays(-1)),
                   document("today", "T", today)};
    const LoadSetDocuments load(repo, QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(idsOf(load.execute("s")), QStringList({"today", "yesterday", "last-week"}));

    // With equal dates the title decides. A missing title comes first, and the space before "beta"
    // doesn't lift it above "Alpha", as comparing raw characters would.
    repo->items = {document("beta", " beta", today), document("alpha", "Alpha", today), document("untitled", std::nullopt, today)};
    EXPECT_EQ(idsOf(load.execute("s")), QStringList({"untitled", "alpha", "beta"}));

    // Undated documents come after dated ones, even one thirty years old. "Same" and "same" count
    // as equal, so those two keep the repository's order.
    repo->items = {document("second", "Same", std::nullopt), document("first", "same", std::nullopt),
                   document("dated", "Z", today.addYears(-30))};
    EXPECT_EQ(idsOf(load.execute("s")), QStringList({"dated", "second", "first"}));
}

TEST(RepositoryDefaults, FetchFlashcardSetAndStyledSend)
{
    FakeSets sets;
    // The stored ids use the single character é, the lookup below an e with a combining accent. A
    // plain QString comparison finds them different, so the lookup must treat canonically equal
    // spellings as one; of two matches it returns the first.
    sets.sets = {subject("caf\u00E9", "First", 1), subject("caf\u00E9", "Second", 2)};
    ASSERT_TRUE(sets.fetchFlashcardSet("cafe\u0301"));
    EXPECT_EQ(sets.fetchFlashcardSet("cafe\u0301")->name, "First");
    EXPECT_FALSE(sets.fetchFlashcardSet("other"));

    FakeChat chat;
    // Called through the base reference, as a use case would; the styled overload must end in the
    // one the fake overrides.
    ChatRepository& port = chat;
    port.sendMessage("s", "t", "styled", std::nullopt, std::nullopt, ChatTeachingStyle::socratic);
    EXPECT_EQ(chat.sent, QStringList({"s/t:styled"}));
}

TEST(FlashcardReviewRatingVocabulary, RawValues)
{
    EXPECT_EQ(json::decode<FlashcardReviewRating>(QJsonValue("good")), FlashcardReviewRating::good);
    // Raw values are matched with their case. An unknown one throws when decoded from JSON but
    // gives nullopt from fromRaw(), so callers handle the two differently.
    EXPECT_THROW(json::decode<FlashcardReviewRating>(QJsonValue("Good")), DecodingError);
    EXPECT_EQ(fromRaw<FlashcardReviewRating>(u"Easy"), std::nullopt);
    EXPECT_EQ(toRaw(FlashcardReviewRating::again), "again");
}
