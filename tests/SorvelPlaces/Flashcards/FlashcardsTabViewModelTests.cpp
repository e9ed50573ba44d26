/*
 * Drives a flashcards tab view model through overlapping loads, failing reads and a stored daily
 * target, with mocked repositories and a manual clock. The card repository numbers its
 * listCardMetas calls from 0, and a test scripts the gate, answer or failure of each number before
 * that call comes. Starting a load hands back a flag that the model's completion callback sets,
 * and the tests pump events until it is true before they read the shelf. Since scripts go by call
 * number, a test with several loads has to count its calls across all of them.
 */
#include "support/Mocks/FlashcardsRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "SorvelPlaces/Flashcards/FlashcardsTabViewModel.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "support/TestSupport.h"

#include <atomic>
#include <future>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::Return;
using ::testing::Throw;

namespace {

CardMeta card(const QString& id, const QString& file)
{
    CardMeta meta;
    meta.id = id;
    meta.fileHash = file;
    return meta;
}

SetFile file(const QString& id)
{
    SetFile result;
    result.id = id;
    result.fileName = id + QStringLiteral(".pdf");
    return result;
}

// Card metas answered per call, each call held until the test releases it.
class GatedCards : public MockFlashcardsRepository {
public:
    QList<CardMeta> listCardMetas(const QString&) override
    {
        // The script for this call is copied out under the lock and waited on after it, so a held
        // call does not keep the next one from getting in.
        std::shared_future<void> gate;
        QList<CardMeta> answer;
        bool fails = false;
        {
            std::lock_guard lock(mutex);
            const int call = calls++;
            // A number without a gate runs straight through, and one without an answer gets an
            // empty list.
            gate = gates.value(call, ready());
            answer = answers.value(call);
            fails = failures.contains(call);
        }
        gate.wait();
        if (fails)
            throw SorvelError::unknown(QStringLiteral("metas"));
        return answer;
    }

    // The promise is already fulfilled, so waiting on this future returns at once.
    static std::shared_future<void> ready()
    {
        std::promise<void> done;
        done.set_value();
        return done.get_future().share();
    }

    std::mutex mutex;
    // Atomic because the tests poll and reset it without taking the mutex.
    std::atomic<int> calls{0};
    // These three are keyed by call number, and the tests fill them while no load is running.
    QMap<int, std::shared_future<void>> gates;
    QMap<int, QList<CardMeta>> answers;
    QSet<int> failures;
};

class FlashcardsTabViewModelTest : public ::testing::Test {
protected:
    FlashcardsTabViewModelTest()
    {
        ensureCoreApplication();
        model = std::make_unique<FlashcardsTabViewModel>(FlashcardsTabViewModel::Inputs{
            .dependencies = {.flashcardsRepository = cards},
            .setFilesRepository = files,
            .setId = QStringLiteral("set"),
            .clock = clock,
            .timeZone = QTimeZone::utc(),
        });
    }

    // Starts a load and tells when it has ended.
    std::shared_ptr<bool> load()
    {
        auto ended = std::make_shared<bool>(false);
        // The callback shares ownership of the flag, so it still has somewhere to write if a
        // failed assertion ends the test before the load does.
        model->load([ended] { *ended = true; });
        return ended;
    }

    std::shared_ptr<GatedCards> cards = std::make_shared<GatedCards>();
    std::shared_ptr<MockSetFilesRepository> files = std::make_shared<MockSetFilesRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<FlashcardsTabViewModel> model;
};

TEST_F(FlashcardsTabViewModelTest, OnlyTheLatestLoadPublishesWhicheverEndsFirst)
{
    ON_CALL(*files, fetchSetFilesWithPlanConfig).WillByDefault(Return(QList<SetFile>{file("a")}));
    // Both loads start at one instant of the manual clock; the sequence decides.
    for (const bool firstEndsLast : {true, false}) {
        SCOPED_TRACE(firstEndsLast ? "first ends last" : "second ends last");
        // Starting the count again makes this round's two loads calls 0 and 1, which is how the
        // gates and answers below are keyed.
        cards->calls = 0;
        std::promise<void> first, second;
        cards->gates = {{0, first.get_future().share()}, {1, second.get_future().share()}};
        cards->answers = {{0, {card("1", "a")}}, {1, {card("1", "a"), card("2", "a")}}};
        // The second starts once the first has asked for its metas, so the calls come in order.
        const auto firstEnded = load();
        ASSERT_TRUE(processEventsUntil([&] { return cards->calls == 1; }));
        const auto secondEnded = load();
        ASSERT_TRUE(processEventsUntil([&] { return cards->calls == 2; }));
        (firstEndsLast ? second : first).set_value();
        ASSERT_TRUE(processEventsUntil([&] { return firstEndsLast ? *secondEnded : *firstEnded; }));
        if (firstEndsLast) {
            EXPECT_FALSE(model->isLoading());
            // Call 0 answers one card and call 1 two, so the total tells which load was published.
            EXPECT_EQ(model->shelf()->totals.total, 2);
        } else {
            EXPECT_TRUE(model->isLoading()) << "an earlier load leaves the later one loading";
        }
        (firstEndsLast ? first : second).set_value();
        ASSERT_TRUE(processEventsUntil([&] { return *firstEnded && *secondEnded; }));
        EXPECT_FALSE(model->isLoading());
        ASSERT_TRUE(model->shelf());
        EXPECT_EQ(model->shelf()->totals.total, 2) << "the second load's shelf stays";
    }
}

TEST_F(FlashcardsTabViewModelTest, FailedReadsDegrade)
{
    // Calls 0 to 2 are scripted here; call 2 is turned into a failure further down, and call 3
    // gets its answer just before the last load.
    cards->answers = {{0, {card("1", "a"), card("2", "b")}}, {1, {card("1", "a")}}, {2, {card("1", "a")}}};
    EXPECT_CALL(*files, fetchSetFilesWithPlanConfig)
        .WillOnce(Return(QList<SetFile>{file("a"), file("b")}))
        .WillOnce(Throw(SorvelError::unknown(QStringLiteral("files"))))
        .WillRepeatedly(Return(QList<SetFile>{file("a")}));
    // The init-capture starts the load once, when the lambda is made; the repeated polls then read
    // the same flag.
    ASSERT_TRUE(processEventsUntil([ended = load()] { return *ended; }));
    EXPECT_EQ(model->shelf()->tiles.size(), 2);
    EXPECT_EQ(model->shelf()->newCardAllowance, 25) << "no stored target";
    EXPECT_FALSE(model->errorMessage());

    // A failed file list: the old files stay, the shelf has no tiles but counts every card.
    ASSERT_TRUE(processEventsUntil([ended = load()] { return *ended; }));
    EXPECT_EQ(model->files().size(), 2);
    EXPECT_TRUE(model->shelf()->tiles.isEmpty());
    // The metas of call 1 did arrive, so the total drops from two cards to one although the file
    // list failed.
    EXPECT_EQ(model->shelf()->totals.total, 1);
    EXPECT_TRUE(model->errorMessage());

    // Failed card metas keep the shelf; a later success clears the error.
    cards->failures = {2};
    // A copy, because the shelf before the load has to be compared by value with the one after it.
    const FlashcardShelf before = *model->shelf();
    ASSERT_TRUE(processEventsUntil([ended = load()] { return *ended; }));
    EXPECT_EQ(*model->shelf(), before);
    EXPECT_TRUE(model->errorMessage());
    EXPECT_FALSE(model->isLoading());
    cards->answers[3] = {card("1", "a")};
    ASSERT_TRUE(processEventsUntil([ended = load()] { return *ended; }));
    EXPECT_FALSE(model->errorMessage());
    // The last load reads both lists, so the two files kept since the first load give way to the
    // one now answered.
    EXPECT_EQ(model->files().size(), 1);
}

TEST_F(FlashcardsTabViewModelTest, AStoredTargetSetsTheAllowance)
{
    EXPECT_CALL(*cards, fetchTargetNewCardsPerDay).WillOnce(Return(std::optional<qint64>(3)));
    cards->answers = {{0, {card("1", "a"), card("2", "a"), card("3", "a"), card("4", "a")}}};
    ASSERT_TRUE(processEventsUntil([ended = load()] { return *ended; }));
    // Four new cards against a stored target of 3: three fall on today and 4 - 3 = 1 is left for
    // later.
    EXPECT_EQ(model->shelf()->newCardAllowance, 3);
    EXPECT_EQ(model->shelf()->newCardsToday(), 3);
    EXPECT_EQ(model->shelf()->newCardsLater(), 1);
}

} // namespace
