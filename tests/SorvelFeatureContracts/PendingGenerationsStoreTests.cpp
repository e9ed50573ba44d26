/*
 * Drives the store of pending generation rows against a preferences file in a temporary directory,
 * a clock moved by hand and a scripted repository. Rows come from begin (a placeholder), from
 * track (a quiz request sent and saved) or from start (a job whose end is posted on the event
 * center, called the road here). Outcomes of sends and timers arrive through the event loop, so
 * the tests process events until a condition holds before they look at the rows. Stores opened in
 * one test share the preferences, so opening another one plays a restart.
 */
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelDomain/Generation/GenerationSendScope.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <atomic>
#include <future>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <mutex>
#include <stdexcept>

using namespace sorvel;
using namespace std::chrono_literals;

namespace {

// Names the saved list, both for reading the entry directly and for telling its saves from other
// writes.
const PreferenceKey key{QString::fromLatin1(PendingGenerationsStore::storageKey)};

// The real preferences file, counting the saves of the pending list.
class CountingPreferences final : public PreferencesStore {
public:
    // Nothing is cached here: each call goes straight to the file-backed store at this path.
    explicit CountingPreferences(const QString& path) : store_(path) {}
    // Counts only setData calls under the pending key; removing the key does not count. Tests set
    // it back to 0 before the operation they measure.
    int saves = 0;

    bool boolValue(const PreferenceKey& k) const override { return store_.boolValue(k); }
    void setBool(const PreferenceKey& k, bool v) const override { store_.setBool(k, v); }
    std::optional<QString> string(const PreferenceKey& k) const override { return store_.string(k); }
    void setString(const PreferenceKey& k, const std::optional<QString>& v) const override { store_.setString(k, v); }
    std::optional<double> number(const PreferenceKey& k) const override { return store_.number(k); }
    void setNumber(const PreferenceKey& k, double v) const override { store_.setNumber(k, v); }
    std::optional<QByteArray> data(const PreferenceKey& k) const override { return store_.data(k); }
    void setData(const PreferenceKey& k, const QByteArray& v) const override
    {
        // The override is const like the interface, so the counter is reached through a cast. That
        // requires the object itself not to be const, which is how the fixture creates it.
        if (k == key)
            ++const_cast<CountingPreferences*>(this)->saves;
        store_.setData(k, v);
    }
    void remove(const PreferenceKey& k) const override { store_.remove(k); }
    void removeKeysWithPrefix(const QString& p) const override { store_.removeKeysWithPrefix(p); }

private:
    UserDefaultsStore store_;
};

// Answers quiz starts from a script and remembers what was sent.
class FakeGenerationRepository final : public GenerationRepository {
public:
    // The default reply carries no ids, so a tracked record keeps the id it was sent with. The
    // function is read outside the mutex, so tests replace it only between sends, after track has
    // returned.
    std::function<QuizGenerationStart(const QuizGenerationRequest&)> answer = [](const QuizGenerationRequest&) {
        return QuizGenerationStart{};
    };
    // Returns a copy taken under the lock, so a caller can go through it while another send is
    // appended.
    QList<QuizGenerationRequest> sent() const
    {
        std::lock_guard lock(mutex_);
        return sent_;
    }

    FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest&) override
    {
        // Only quiz starts are scripted; a test that reaches another kind gets an error and not an
        // empty success.
        throw SorvelError::notConfigured("flashcards");
    }
    QuizGenerationStart startQuizGeneration(const QuizGenerationRequest& request) override
    {
        {
            // The request is noted before the answer runs, so a start that throws is remembered
            // too. The inner block releases the lock first, which lets an answer take its time or
            // call sent() without blocking on the mutex.
            std::lock_guard lock(mutex_);
            sent_.append(request);
        }
        return answer(request);
    }
    StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest&) override
    {
        throw SorvelError::notConfigured("study guide");
    }

private:
    // Mutable because sent() is const and still has to lock.
    mutable std::mutex mutex_;
    QList<QuizGenerationRequest> sent_;
};

// An error that carries an HTTP status through HTTPStatusProviding. An empty status plays a
// failure for which no HTTP reply came.
struct StatusError : Error, HTTPStatusProviding {
    explicit StatusError(std::optional<qint64> status) : status(status) {}
    std::optional<qint64> httpStatusCode() const override { return status; }
    std::optional<qint64> status;
};

class PendingGenerationsStoreTest : public ::testing::Test {
protected:
    // The event loop that delivers outcomes needs an application object, so it is made sure of
    // before any store exists.
    PendingGenerationsStoreTest() { sorvel::testing::ensureCoreApplication(); }

    // Opens a store on the shared preferences and clock, which reads whatever is saved at that
    // moment. Each store opened this way adds to the one notifications counter, and opening does
    // not reset it.
    std::unique_ptr<PendingGenerationsStore> open()
    {
        auto store = std::make_unique<PendingGenerationsStore>(preferences, clock);
        QObject::connect(store.get(), &PendingGenerationsStore::recordsAboutToChange, [this] { ++notifications; });
        return store;
    }
    // Reads the saved entry past the store. A missing key is parsed as null, which toArray turns
    // into an empty array, so size() is 0 and not an error.
    QJsonArray saved() const { return json::parseOrThrow(preferences->data(key).value_or("null")).toArray(); }
    // Two calls with the same name give equal requests, and the reuse of an open record depends on
    // that. requestId is left unset.
    QuizGenerationRequest request(const QString& name = "Quiz") const
    {
        QuizGenerationRequest request;
        request.setId = "set";
        request.quizName = name;
        request.questionCount = 5;
        return request;
    }
    // Tracks and waits for the outcome; the error the caller got, if any.
    std::exception_ptr track(PendingGenerationsStore& store, const QuizGenerationRequest& request)
    {
        bool finished = false;
        std::exception_ptr failure;
        // The callback writes into locals of this method, so the method has to wait for it before
        // returning.
        store.track("set", "Label", request, repository, [&](std::exception_ptr error) {
            failure = error;
            finished = true;
        });
        // An EXPECT and not an ASSERT, since ASSERT returns without a value and cannot be used in
        // a method that returns one.
        EXPECT_TRUE(sorvel::testing::processEventsUntil([&] { return finished; }));
        return failure;
    }

    // Declared before preferences, which builds its path from it. Members are destroyed in reverse
    // order, so the directory also outlives the fixture's own hold on the preferences.
    QTemporaryDir dir;
    std::shared_ptr<CountingPreferences> preferences =
        std::make_shared<CountingPreferences>(dir.path() + "/preferences.json");
    // Time stands still until a test calls advance, so ages and timeouts are exact.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<FakeGenerationRepository> repository = std::make_shared<FakeGenerationRepository>();
    // Counts recordsAboutToChange signals of the stores made by open().
    int notifications = 0;
};

} // namespace

TEST_F(PendingGenerationsStoreTest, SavedRecordsComeBackForADay)
{
    // The age is subtracted from the present time, so an age of -1h gives a start one hour ahead.
    auto record = [&](const QString& id, std::chrono::hours age) {
        return PendingGenerationRecord{.id = id,
                                       .setId = "set",
                                       .kind = PendingGenerationKind::quiz,
                                       .label = id,
                                       .startedAt = clock->now().addSecs(-std::chrono::seconds(age).count()),
                                       .request = request()};
    };
    QJsonArray entry;
    for (const auto& r : {record("23h", 23h), record("24h", 24h), record("25h", 25h), record("future", -1h)})
        entry.append(r.toJson());
    // Written before the store is opened, because the records are read at opening.
    preferences->setData(key, json::toCompactJson(entry));

    auto store = open();
    QStringList ids;
    for (const auto& r : store->records())
        ids.append(r.id);
    // A record exactly 24 hours old is still kept and one of 25 hours is dropped. A start in the
    // future does not count as old.
    EXPECT_EQ(ids, QStringList({"23h", "24h", "future"}));
    EXPECT_EQ(saved().size(), 3) << "the entry is rewritten without the old record";
    EXPECT_EQ(store->records().first(), record("23h", 23h)) << "a record survives its JSON form";

    // Placeholders are never saved, so a restart drops them.
    store->begin("set", PendingGenerationKind::flashcards, "Deck");
    // The first store holds four rows now, but a second one on the same preferences sees only the
    // three saved.
    EXPECT_EQ(open()->records().size(), 3);
}

TEST_F(PendingGenerationsStoreTest, UnreadableRecordsAreKeptAndNeverDropTheOthers)
{
    const PendingGenerationRecord good{.id = "good",
                                       .setId = "set",
                                       .kind = PendingGenerationKind::quiz,
                                       .label = "L",
                                       .startedAt = clock->now(),
                                       .request = request()};
    // Sound JSON whose kind is not known, so only this record is unreadable and not the entry as a
    // whole.
    const QJsonObject essay{{"id", "bad"}, {"setId", "set"}, {"kind", "essay"}, {"label", "L"}, {"startedAt", 1.0}};
    preferences->setData(key, json::toCompactJson(QJsonArray{essay, good.toJson()}));

    auto store = open();
    EXPECT_EQ(store->records(), QList<PendingGenerationRecord>{good});
    // Removing the readable record forces a save, which shows what happens to the unreadable one.
    store->remove("good");
    EXPECT_EQ(saved(), QJsonArray{essay}) << "what could not be read is written back as it was";

    // An entry that is no array at all stays until the list changes.
    preferences->setData(key, "not json");
    auto again = open();
    EXPECT_TRUE(again->records().isEmpty());
    // Opening alone must not overwrite an entry it could not read.
    EXPECT_EQ(preferences->data(key), QByteArray("not json"));
    // No row matches, but finish assigns the list all the same and thereby saves it, so the text
    // gives way to an empty array.
    again->finish("set", PendingGenerationKind::quiz);
    EXPECT_EQ(saved(), QJsonArray());
}

TEST_F(PendingGenerationsStoreTest, TrackKeepsOrRemovesTheRecordByTheFailure)
{
    // In each row, fails says whether the caller gets an error and kept whether the record stays.
    // A plain refusal (409, 404, validation, unauthorized, not configured) drops the record. A
    // failure that leaves the outcome open (503, no status, network, unknown or any other
    // exception) keeps it, in the list and in the file. The caller hears of the error in both
    // cases.
    const struct {
        const char* name;
        std::function<QuizGenerationStart(const QuizGenerationRequest&)> answer;
        bool fails;
        bool kept;
    } cases[] = {
        {"accepted", [](const QuizGenerationRequest& r) { return QuizGenerationStart{"quiz", r.requestId}; }, false, true},
        {"409", [](auto&) -> QuizGenerationStart { throw ServerRejectionError(409, "Already running"); }, true, false},
        {"404 status", [](auto&) -> QuizGenerationStart { throw StatusError(404); }, true, false},
        {"503", [](auto&) -> QuizGenerationStart { throw StatusError(503); }, true, true},
        {"no reply", [](auto&) -> QuizGenerationStart { throw StatusError(std::nullopt); }, true, true},
        {"network", [](auto&) -> QuizGenerationStart { throw SorvelError::network(); }, true, true},
        {"unknown", [](auto&) -> QuizGenerationStart { throw SorvelError::unknown(); }, true, true},
        {"validation", [](auto&) -> QuizGenerationStart { throw SorvelError::validation("no"); }, true, false},
        {"unauthorized", [](auto&) -> QuizGenerationStart { throw SorvelError::unauthorized(); }, true, false},
        {"not configured", [](auto&) -> QuizGenerationStart { throw SorvelError::notConfigured("x"); }, true, false},
        {"other", [](auto&) -> QuizGenerationStart { throw std::runtime_error("x"); }, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A record kept by the case before would otherwise be loaded by the new store and spoil
        // the counts.
        preferences->remove(key);
        auto store = open();
        repository->answer = c.answer;
        const std::exception_ptr failure = track(*store, request());
        EXPECT_EQ(bool(failure), c.fails);
        EXPECT_EQ(store->records().size(), c.kept ? 1 : 0);
        EXPECT_EQ(saved().size(), c.kept ? 1 : 0);
        if (c.kept) {
            const PendingGenerationRecord& record = store->records().first();
            EXPECT_FALSE(record.error) << "the store never writes an error text itself";
            // The repository remembers the requests of all cases so far, hence the last one.
            EXPECT_EQ(record.id, repository->sent().last().requestId) << "the record id is the request id sent";
            // The id is given only to the request that is sent; the record keeps the request as
            // the caller made it, without one. This is what lets an equal request find the record
            // again.
            EXPECT_FALSE(record.request->requestId);
        }
    }
}

TEST_F(PendingGenerationsStoreTest, TrackReusesAnOpenRecordUntilTheServerReKeysIt)
{
    auto store = open();
    // No id in the reply, so the record stays under the id made for it.
    repository->answer = [](const QuizGenerationRequest&) { return QuizGenerationStart{}; };
    store->begin("set", PendingGenerationKind::quiz, "Placeholder");
    ASSERT_FALSE(track(*store, request()));
    const QString id = store->records().last().id;
    EXPECT_EQ(id, id.toLower());
    // The two sorts of rows differ in the case of their ids: a tracked record's is lower case, a
    // placeholder's upper case.
    EXPECT_EQ(store->records().first().id, store->records().first().id.toUpper());

    // Put behind the tracked record so that its move can be seen: the order goes from Placeholder,
    // tracked, Another to Placeholder, Another, tracked.
    store->begin("set", PendingGenerationKind::quiz, "Another");
    // Without this step the renewed start time could not be told from the first one.
    clock->advance(10s);
    ASSERT_FALSE(track(*store, request()));
    ASSERT_EQ(store->records().size(), 3);
    EXPECT_EQ(store->records().last().id, id) << "the same job keeps its id and moves to the end";
    EXPECT_EQ(store->records().last().startedAt, clock->now());
    // The repeated send goes out under the same request id, so both requests name one job.
    EXPECT_EQ(repository->sent()[0].requestId, repository->sent()[1].requestId);

    // The server names its own request id: the record is re-keyed in place and keeps the request as
    // it was sent, so an equal request no longer matches it.
    repository->answer = [](const QuizGenerationRequest&) { return QuizGenerationStart{"quiz", QString("srv-1")}; };
    ASSERT_FALSE(track(*store, request()));
    ASSERT_EQ(store->records().size(), 3);
    // A copy, as the list changes again below and the record must then be found unaltered.
    const PendingGenerationRecord rekeyed = store->records().last();
    EXPECT_EQ(rekeyed.id, "srv-1");
    EXPECT_EQ(rekeyed.request->requestId, id);

    repository->answer = [](const QuizGenerationRequest&) { return QuizGenerationStart{}; };
    ASSERT_FALSE(track(*store, request()));
    // The re-keyed record now holds a request with an id, which the new request lacks. They
    // differ, so a fourth row with a fresh id is added and the third stays as it was.
    ASSERT_EQ(store->records().size(), 4);
    EXPECT_EQ(store->records()[2], rekeyed);
    EXPECT_NE(store->records().last().id, id);
}

// A generation whose results have not shown after its time does not vanish: its row turns into a
// notice the learner reads and dismisses.
TEST_F(PendingGenerationsStoreTest, APlaceholderLeftWithoutResultsTurnsIntoANotice)
{
    auto store = open();
    store->begin("set", PendingGenerationKind::studyGuide, "Guide");
    // The clock may move only once the store's timer is waiting on it; an advance made earlier
    // would not count for that timer.
    ASSERT_TRUE(clock->waitForSleepers(1));
    // Each row has 300 seconds from its own start. The first begins at 0 and the second at 120, so
    // after 179 more the first is 299 seconds old, and one more second ends its time.
    clock->advance(120s);
    store->begin("set", PendingGenerationKind::studyGuide, "Later");
    clock->advance(179s);
    // Gives a notice that came too early the chance to appear before the check that there is none.
    QCoreApplication::processEvents();
    ASSERT_EQ(store->records().size(), 2);
    EXPECT_FALSE(store->records().first().error);

    clock->advance(1s);
    ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return store->records().first().error.has_value(); }));
    EXPECT_EQ(store->records().first().label, "Guide");
    EXPECT_EQ(*store->records().first().error, PendingGenerationsStore::noResultsText());
    EXPECT_FALSE(store->records().last().error);
    // After the first row has turned, the store must be waiting again for the second, which is 180
    // seconds old and due in 120.
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(120s);
    ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return store->records().last().error.has_value(); }));
    ASSERT_EQ(store->records().size(), 2) << "both stay until dismissed or their results show";
    // Results clear the rows of their set and kind, those that had become notices included.
    store->finish("set", PendingGenerationKind::studyGuide);
    EXPECT_TRUE(store->records().isEmpty());
}

// A generation is ended by what started it, on the road with its id: a failed send turns the row into
// a notice with its text that can start it again, and every follower of the road hears of the end.
TEST_F(PendingGenerationsStoreTest, AStartThatFailsEndsOnTheRoadWithItsErrorAndStartsAgain)
{
    const auto road = SorvelDomainEventCenter::make();
    PendingGenerationsStore store(preferences, clock, road);
    QList<SorvelDomainEvent> heard;
    QObject follower;
    // The follower object is what the subscription belongs to, and it lives until the end of the
    // test.
    road->subscribe(&follower, [&](const SorvelDomainEvent& event) { heard << event; });
    // Atomic because a send can run on another thread while this one processes events.
    std::atomic<int> sends = 0;
    bool finished = false;
    const QString id = store.start(
        "set", PendingGenerationKind::flashcards, "Chapter 1",
        {.send = [&] {
             // Only the first send throws, so the second start of the same job goes through.
             if (++sends == 1)
                 throw std::runtime_error("offline");
         },
         .describe = [](const std::exception_ptr&) { return QStringLiteral("You are offline."); }},
        [&](std::exception_ptr error) { finished = error != nullptr; });
    // Checked before any events are processed: the row does not wait for the send.
    ASSERT_EQ(store.records().size(), 1) << "the row shows from the start";
    EXPECT_FALSE(store.records().first().error);
    ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return finished; }));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_TRUE(heard.first().touches(SorvelDomainEvent::Area::generations, "set"));
    // The event carries the id that start returned and the text that describe made from the
    // exception, so a follower can tell which row ended and why.
    EXPECT_EQ(heard.first().generationEnd, (SorvelDomainEvent::GenerationEnd{id, QStringLiteral("You are offline.")}));
    EXPECT_EQ(store.records().first().error, QStringLiteral("You are offline."));
    ASSERT_TRUE(store.canStartAgain(id));

    // The failed row is replaced and not joined by another: one row remains, with a new id, the
    // old label and no error. The old id can no longer be started again.
    store.startAgain(id);
    // Waits for the send itself, since the callback given to start reports the first failure and
    // is already true.
    ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return sends.load() == 2; }));
    ASSERT_EQ(store.records().size(), 1);
    const PendingGenerationRecord again = store.records().first();
    EXPECT_NE(again.id, id);
    EXPECT_EQ(again.label, "Chapter 1");
    EXPECT_FALSE(again.error);
    EXPECT_FALSE(store.canStartAgain(id));
    // Ends the row by its own id with the area its results belong to, which removes it and leaves
    // no notice.
    store.end("set", again.id, SorvelDomainEvent::Area::cards);
    EXPECT_TRUE(store.records().isEmpty()) << "its results end it";
    EXPECT_FALSE(store.canStartAgain(again.id));
}

// Results that name no row (as the server's and the demo's do) end one placeholder of their kind in
// their subject, the oldest, a notice that nothing came back included; nothing else.
TEST_F(PendingGenerationsStoreTest, ResultsThatNameNoRowEndTheOldestPlaceholderOfTheirKindInTheirSubject)
{
    using Area = SorvelDomainEvent::Area;
    const auto road = SorvelDomainEventCenter::make();
    PendingGenerationsStore store(preferences, clock, road);
    // A tracked record stands first in the list, so the quiz step below would take it if results
    // without an id could end tracked records.
    ASSERT_FALSE(track(store, request()));
    const QString tracked = store.records().first().id;
    const QString silent = store.begin("set", PendingGenerationKind::flashcards, "Silent");
    // The notice that nothing came back is the one error text that leaves a row open to late
    // results. The next row gets another text and is passed over.
    store.markFailed(silent, PendingGenerationsStore::noResultsText(), std::nullopt);
    const QString failed = store.begin("set", PendingGenerationKind::flashcards, "Failed");
    store.markFailed(failed, QStringLiteral("You are offline."), std::nullopt);
    const QString cards = store.begin("set", PendingGenerationKind::flashcards, "Cards");
    const QString quiz = store.begin("set", PendingGenerationKind::quiz, "Quiz");
    const QString guide = store.begin("set", PendingGenerationKind::studyGuide, "Guide");
    const QString elsewhere = store.begin("other", PendingGenerationKind::flashcards, "Elsewhere");
    const auto ids = [&] {
        QStringList left;
        for (const PendingGenerationRecord& record : store.records())
            left << record.id;
        return left;
    };
    // The steps build on one another: each list is what remains of the one before. Seven rows
    // shrink to three, which are the tracked record, the failed start and the row of the other
    // subject.
    const struct {
        const char* name;
        SorvelDomainEvent event;
        QStringList left;
    } steps[] = {
        {"a change that ends nothing", SorvelDomainEvent::of(Area::cards, "set"),
         {tracked, silent, failed, cards, quiz, guide, elsewhere}},
        {"cards: the silent notice, oldest", SorvelDomainEvent::generationEnded("set", QString(), Area::cards),
         {tracked, failed, cards, quiz, guide, elsewhere}},
        {"cards by a server job's id: the next, past the failed start",
         SorvelDomainEvent::generationEnded("set", QStringLiteral("job-7"), Area::cards), {tracked, failed, quiz, guide, elsewhere}},
        {"cards again: none left to end", SorvelDomainEvent::generationEnded("set", QString(), Area::cards),
         {tracked, failed, quiz, guide, elsewhere}},
        {"a quiz", SorvelDomainEvent::generationEnded("set", QString(), Area::quizzes), {tracked, failed, guide, elsewhere}},
        {"an error that names no row", SorvelDomainEvent::generationEnded("set", QString(), {}, QStringLiteral("x")),
         {tracked, failed, guide, elsewhere}},
        {"a guide", SorvelDomainEvent::generationEnded("set", QString(), Area::notes), {tracked, failed, elsewhere}},
    };
    for (const auto& step : steps) {
        road->post(step.event);
        // The rows are read right after the post, with no events processed in between, so an event
        // posted on the store's own thread has to take effect at once.
        EXPECT_EQ(ids(), step.left) << step.name;
    }
}

// Two generations run in one subject: each row ends by its own result, in whichever order they come.
TEST_F(PendingGenerationsStoreTest, TwoGenerationsInOneSubjectEachEndByTheirOwnResult)
{
    const auto road = SorvelDomainEventCenter::make();
    PendingGenerationsStore store(preferences, clock, road);
    std::atomic<int> sent = 0;
    // One job serves both starts. It tells the store no job ids, so a result under a server's id
    // cannot be matched to its row.
    const PendingGenerationsStore::Job job{.send = [&] { ++sent; }, .describe = [](const std::exception_ptr&) { return QString(); }};
    const QString first = store.start("set", PendingGenerationKind::flashcards, "Chapter 1", job);
    const QString second = store.start("set", PendingGenerationKind::flashcards, "Chapter 2", job);
    // Both sends must be out before the first result is posted.
    ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return sent.load() == 2; }, std::chrono::seconds(30)));
    ASSERT_EQ(store.records().size(), 2);

    // The server's first job ends under an id no row has.
    road->post(SorvelDomainEvent::generationEnded("set", QStringLiteral("job-1"), SorvelDomainEvent::Area::cards));
    ASSERT_EQ(store.records().size(), 1) << "the second one still runs: its row stays";
    EXPECT_EQ(store.records().first().id, second);
    EXPECT_FALSE(store.records().first().error);

    // A row's own id ends exactly that row.
    store.end("set", second, SorvelDomainEvent::Area::cards);
    EXPECT_TRUE(store.records().isEmpty());
    EXPECT_FALSE(store.canStartAgain(first));
}

// Two generations of one kind in one subject, each ending by its own job whichever ends first: by
// the id the server gave its job, or within its own start (as the demo's do), while the other's
// start is still on its way. One job ends exactly one row.
TEST_F(PendingGenerationsStoreTest, EachGenerationOfAKindIsEndedByItsOwnJobWhicheverEndsFirst)
{
    using Area = SorvelDomainEvent::Area;
    const auto road = SorvelDomainEventCenter::make();
    PendingGenerationsStore store(preferences, clock, road);
    // Rows are compared by label here, because the ids are made by the store.
    const auto labels = [&] {
        QStringList left;
        for (const PendingGenerationRecord& record : store.records())
            left << record.label;
        return left;
    };
    std::atomic<int> sent = 0;
    // The server's jobs: "run-" and the chapter's number.
    const auto job = [&](int chapter) {
        // Telling the job id from within the send ties it to the row being sent, so a later result
        // under run-2 finds Chapter 2. The chapter is captured by value, as the parameter is gone
        // when the send runs.
        return PendingGenerationsStore::Job{.send = [&sent, chapter] {
                                                GenerationSendScope::tellJobIds({QStringLiteral("run-%1").arg(chapter)});
                                                ++sent;
                                            },
                                            .describe = [](const std::exception_ptr&) { return QString(); }};
    };
    int started = 0;
    store.start("set", PendingGenerationKind::flashcards, "Chapter 1", job(1), [&](std::exception_ptr) { ++started; });
    store.start("set", PendingGenerationKind::flashcards, "Chapter 2", job(2), [&](std::exception_ptr) { ++started; });
    // Waits for the callbacks and not for the sends alone, so that both starts are complete, with
    // their job ids told, before a result names one.
    ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return started == 2; }, std::chrono::seconds(30)));
    EXPECT_EQ(sent.load(), 2);
    // Taking the oldest row would end Chapter 1 here; the told id picks Chapter 2.
    road->post(SorvelDomainEvent::generationEnded("set", QStringLiteral("run-2"), Area::cards));
    EXPECT_EQ(labels(), QStringList{"Chapter 1"}) << "the second's job ended first";
    // The id is still known as that of a job already ended, so it must not fall back to the oldest
    // placeholder and take Chapter 1 with it.
    road->post(SorvelDomainEvent::generationEnded("set", QStringLiteral("run-2"), Area::cards));
    EXPECT_EQ(labels(), QStringList{"Chapter 1"}) << "a job ends once";
    road->post(SorvelDomainEvent::generationEnded("set", QStringLiteral("run-1"), Area::cards));
    EXPECT_TRUE(labels().isEmpty());

    // Results that come with the start: the first start is held on its way while the second ends.
    std::promise<void> release;
    // A shared future can be copied, and the send that captures it has to be copyable to be stored
    // as a function.
    std::shared_future<void> held = release.get_future().share();
    store.start("set", PendingGenerationKind::quiz, "Quiz 1",
                {.send = [road, held] {
                     // Holds up only the thread of this send; the test goes on processing events
                     // while Quiz 1 is on its way.
                     held.wait();
                     // Within a send, generationId() gives the id of the row being sent, so the
                     // result ends its own row though the start has not returned.
                     road->post(SorvelDomainEvent::generationEnded("set", *GenerationSendScope::generationId(), Area::quizzes));
                 },
                 .describe = [](const std::exception_ptr&) { return QString(); }});
    std::atomic<bool> secondSent = false;
    store.start("set", PendingGenerationKind::quiz, "Quiz 2",
                {.send = [road, &secondSent] {
                     road->post(SorvelDomainEvent::generationEnded("set", *GenerationSendScope::generationId(), Area::quizzes));
                     secondSent = true;
                 },
                 .describe = [](const std::exception_ptr&) { return QString(); }});
    // The flag alone is not enough, as the row may go only when events are processed here, so both
    // conditions are awaited. Quiz 1 must be left although it is the older row.
    ASSERT_TRUE(sorvel::testing::processEventsUntil([&] { return secondSent.load() && labels() == QStringList{"Quiz 1"}; },
                                                    std::chrono::seconds(30)))
        << labels().join(", ").toStdString();
    // Lets the first send go on and post its own result, which ends the last row.
    release.set_value();
    EXPECT_TRUE(sorvel::testing::processEventsUntil([&] { return labels().isEmpty(); }, std::chrono::seconds(30)));
}

TEST_F(PendingGenerationsStoreTest, EveryAssignmentNotifiesAndSaves)
{
    // Opened through the fixture, which connects the notifications counter that the table below
    // reads.
    auto store = open();
    ASSERT_FALSE(track(*store, request()));
    const QString tracked = store->records().first().id;
    store->begin("set", PendingGenerationKind::quiz, "Placeholder");
    store->begin("other", PendingGenerationKind::quiz, "Other set");

    // The numbers are those of one operation. Removing an unknown id or finishing nothing still
    // notifies and saves once, while markFailed of an unknown id does neither and of a known one
    // does both twice. The order matters: the second finish has nothing to find only because the
    // first one ran.
    const struct {
        const char* name;
        std::function<void()> operation;
        int notifications;
        int saves;
    } cases[] = {
        {"remove of an unknown id", [&] { store->remove("nope"); }, 1, 1},
        {"markFailed of an unknown id", [&] { store->markFailed("nope", "x", std::nullopt); }, 0, 0},
        {"markFailed", [&] { store->markFailed(tracked, "Import failed", QuizImportFailureReason::noExistingQuestions); },
         2, 2},
        {"finish", [&] { store->finish("set", PendingGenerationKind::quiz); }, 1, 1},
        {"finish of nothing", [&] { store->finish("set", PendingGenerationKind::quiz); }, 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both counters go back to 0 so that the setup and the case before are not counted.
        notifications = 0;
        preferences->saves = 0;
        c.operation();
        EXPECT_EQ(notifications, c.notifications);
        EXPECT_EQ(preferences->saves, c.saves);
    }

    // finish took the placeholder of that set and kind only; the tracked record stays, failed.
    ASSERT_EQ(store->records().size(), 2);
    // Two rows are left, but the other one belongs to another set, so the filter by set and kind
    // returns one.
    EXPECT_EQ(store->records(QString("set"), PendingGenerationKind::quiz).size(), 1);
    const PendingGenerationRecord failed = store->records().first();
    EXPECT_EQ(failed.error, "Import failed");
    EXPECT_EQ(failed.failureReason, QuizImportFailureReason::noExistingQuestions);
    // The error text and its reason are saved with the record, so a failed row looks the same
    // after a restart.
    EXPECT_EQ(PendingGenerationRecord::fromJson(saved().first()), failed);

    // The text given to insert replaces the record's own error and clears the reason, which
    // belonged to the old one; the id stays.
    store->insert(failed, "Try again");
    EXPECT_EQ(store->records().last().error, "Try again");
    EXPECT_FALSE(store->records().last().failureReason);
    EXPECT_EQ(store->records().last().id, failed.id);
    EXPECT_TRUE(store->records(QString("nobody"), PendingGenerationKind::quiz).isEmpty());
}
