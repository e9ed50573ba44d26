/*
 * Drives the sheet that adds all out-of-plan files to the study plan, from opening it through the
 * question bank check, the confirm, the add request and the timed undo offer or failure toast.
 * Server answers sit behind gates that a test opens by hand, and waits run on a manual clock, so
 * each test decides the order in which answers and timeouts arrive. Results reach the model
 * through the event loop, which is why the tests pump events until a condition holds before they
 * check state. The last tests cover the wording, and a round trip through the live repository
 * against a loopback server.
 */
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanTexts.h"

#include "../SorvelData/Rest/RestTestSupport.h"
#include "SorvelData/Repositories/DocumentsRepositories.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeaturePlan/StatusCardFakes.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using namespace std::chrono_literals;
using testing::GatedDocumentsRepository;
using testing::processEventsUntil;

// The bank flag is written just for banks; for other files it keeps its default value.
SetFile file(const char* id, bool bank = false)
{
    SetFile f;
    f.id = QString::fromUtf8(id);
    f.fileName = f.id + QStringLiteral(".pdf");
    if (bank)
        f.isQuestionBank = true;
    return f;
}

// Not eligible for study and in the library role: this is what makes a file count as out of the
// plan and so addable.
SetFileSchedule library(const char* sourceId)
{
    SetFileSchedule schedule;
    schedule.sourceId = QString::fromUtf8(sourceId);
    schedule.isStudyEligible = false;
    schedule.role = QStringLiteral("library");
    return schedule;
}

CoverageUnitsResponse pending(qint64 retryMs)
{
    return {.files = {}, .pendingRetryMs = retryMs};
}

// An answer without a retry time ends the check. Passing a name that matches no file, such as
// "none", finishes it without turning any file into a question bank.
CoverageUnitsResponse complete(const char* questionFile)
{
    CoverageUnitsFile f;
    f.fileHash = QString::fromUtf8(questionFile);
    f.questionPdf = true;
    return {.files = {f}, .pendingRetryMs = std::nullopt};
}

// The row count feeds the undo message, and the schedule id lets a test tell which answer the
// model stored. With 0 rows it serves as a plain source of a schedule map.
AddedPlanRows added(int rows, const char* scheduleId = "s1")
{
    AddedPlanRows answer;
    for (int i = 0; i < rows; ++i)
        answer.rows.append({.sourceId = QStringLiteral("src%1").arg(i), .role = QStringLiteral("primary_reading")});
    answer.schedules.insert(QString::fromUtf8(scheduleId), library(scheduleId));
    return answer;
}

// The model over two out-of-plan files (a and b), a gated repository, scripted unit reads and the
// manual clock.
struct AddAllFixture : ::testing::Test {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<GatedDocumentsRepository> repository = std::make_shared<GatedDocumentsRepository>();
    testing::AnswerGate<CoverageUnitsResponse> units;
    // make() hands over the clock and a callback into the units gate, so this member must stay
    // below both. It is then also destroyed before them.
    std::unique_ptr<AddAllToPlanModel> model = make(repository);
    QList<SetFile> files{file("a"), file("b")};
    QMap<QString, SetFileSchedule> schedules{{"a", library("sa")}, {"b", library("sb")}};

    std::unique_ptr<AddAllToPlanModel> make(std::shared_ptr<DocumentsRepository> documents)
    {
        return std::make_unique<AddAllToPlanModel>(QStringLiteral("set"), std::move(documents),
                                                   [this] { return units.take(); }, clock,
                                                   std::make_shared<SeededRandom>(7));
    }
    void openReady()
    {
        model->open(files, schedules);
        units.send(complete("none"));
        ASSERT_TRUE(processEventsUntil([&] { return !model->checking(); }));
    }
    void addWith(std::optional<AddedPlanRows> answer)
    {
        openReady();
        model->confirm();
        repository->adds.send(std::move(answer));
        // The revision is read before events are pumped, so the add's answer has not yet been
        // counted. It rises by one even when the answer says nothing changed.
        const qint64 revision = model->refreshRevision();
        ASSERT_TRUE(processEventsUntil([&] { return model->refreshRevision() == revision + 1; }));
    }
    // Answers the `n`th read of the coverage units once it is asked.
    void answerRead(int n, CoverageUnitsResponse response)
    {
        ASSERT_TRUE(processEventsUntil([&] { return units.calls() == n; }));
        units.send(std::move(response));
    }
    // Moves the manual clock once the `n`th wait of the check has begun.
    void advanceWait(int n, std::chrono::nanoseconds by)
    {
        // The clock's list also records undo and toast timers, so n is right just while the check
        // is the sole source of waits.
        ASSERT_TRUE(processEventsUntil([&] { return clock->requestedSleeps().size() == n; }));
        clock->advance(by);
    }
    // Moves the manual clock once a timer of the model sleeps on it, then lets its result arrive.
    void advance(std::chrono::nanoseconds by, int sleepers = 1)
    {
        // Advancing before the timer sleeps would let it start from the later time and end too
        // late. Pass a higher count when several timers must be asleep together.
        ASSERT_TRUE(clock->waitForSleepers(sleepers));
        clock->advance(by);
        QCoreApplication::processEvents();
    }
};

TEST_F(AddAllFixture, AnAddOrItsUndoAnsweredAfterTheSheetClosedStillReachesTheServer)
{
    for (const bool undo : {false, true}) {
        // Each round builds a new model, but the repository is shared, so its answered count
        // carries over and has to be compared with the value taken before.
        SCOPED_TRACE(undo ? "the undo" : "the add");
        model = make(repository);
        if (undo) {
            addWith(added(2));
            ASSERT_TRUE(model->undo());
            model->undoAdd();
        } else {
            openReady();
            model->confirm();
        }
        const int before = repository->answered;
        // The learner closes the plan home while the server has not answered.
        model.reset();
        if (undo)
            repository->undos.send(QMap<QString, SetFileSchedule>{});
        else
            repository->adds.send(added(2));
        EXPECT_TRUE(processEventsUntil([&] { return repository->answered == before + 1; }));
    }
}

TEST_F(AddAllFixture, OpenWithoutRowsNeitherShowsTheSheetNorChecks)
{
    schedules["a"].isStudyEligible = true; // one file still in the plan: nothing is added
    model->open(files, schedules);
    EXPECT_TRUE(model->rows().isEmpty());
    EXPECT_FALSE(model->isPresented());
    EXPECT_FALSE(model->checking());
    EXPECT_EQ(units.calls(), 0);
}

TEST_F(AddAllFixture, TheCheckClassesQuestionBanksFromTheCoverageUnits)
{
    model->open(files, schedules);
    EXPECT_TRUE(model->isPresented());
    EXPECT_TRUE(model->checking());
    EXPECT_EQ(model->questionBankCount(), 0);
    // The add count is checked after the check has finished, which also shows that this confirm is
    // not queued and sent later.
    model->confirm(); // refused while checking
    units.send(complete("b"));
    ASSERT_TRUE(processEventsUntil([&] { return !model->checking(); }));
    EXPECT_EQ(model->questionBankCount(), 1);
    EXPECT_EQ(model->rows().at(1).role, PlanEntryRole::practice);
    EXPECT_EQ(repository->adds.calls(), 0);
    EXPECT_FALSE(model->pendingSince());
}

TEST_F(AddAllFixture, AFailedReadClassesTheFilesByTheirOwnFlags)
{
    files[0] = file("a", true);
    model->open(files, schedules);
    // A failed read ends the check instead of leaving the sheet waiting, and the classes then come
    // from the files' own flags. A bank known just from its flag is counted but does not enter
    // practiceOnly.
    units.fail(std::make_exception_ptr(Error(QStringLiteral("offline"))));
    ASSERT_TRUE(processEventsUntil([&] { return !model->checking(); }));
    EXPECT_EQ(model->questionBankCount(), 1);
    EXPECT_TRUE(model->practiceOnly().isEmpty());
}

TEST_F(AddAllFixture, PendingAnswersWaitAtLeastOneMillisecondAndAtMostAMinute)
{
    model->open(files, schedules);
    answerRead(1, pending(0));
    advanceWait(1, 1ms);
    // The cap must be applied to the milliseconds, before they are converted: multiplying this
    // value by a million would overflow.
    answerRead(2, pending(std::numeric_limits<qint64>::max())); // milliseconds past 64-bit nanoseconds
    advanceWait(2, 60s);
    answerRead(3, complete("a"));
    ASSERT_TRUE(processEventsUntil([&] { return !model->checking(); }));
    EXPECT_EQ(clock->requestedSleeps(), (QList<std::chrono::nanoseconds>{1ms, 60s}));
    EXPECT_EQ(model->questionBankCount(), 1);

    // Values from 1 to 60,000 ms pass through unchanged, as 2500 does; those outside are pulled to
    // the nearer limit, so -5 gives 1 ms and 60,001 gives 60 s.
    const struct {
        qint64 retryMs;
        std::chrono::nanoseconds wait;
    } waits[] = {{-5, 1ms}, {0, 1ms}, {1, 1ms}, {2500, 2500ms}, {60'000, 60s}, {60'001, 60s}};
    for (const auto& w : waits)
        EXPECT_EQ(AddAllToPlanModel::pendingWait(w.retryMs), w.wait) << w.retryMs;
}

TEST_F(AddAllFixture, AfterTheWindowRunsOutALaterCheckGivesUpAtItsFirstPendingRead)
{
    model->open(files, schedules);
    answerRead(1, pending(60'000));
    advanceWait(1, 60s);
    answerRead(2, pending(60'000));
    advanceWait(2, 60s);
    answerRead(3, pending(60'000)); // 120 s after the first pending answer: the window is spent
    ASSERT_TRUE(processEventsUntil([&] { return !model->checking(); }));
    // The time of the first pending answer outlives both the end of this check and the close
    // below. The next check therefore inherits the spent window instead of getting a new one.
    ASSERT_TRUE(model->pendingSince());

    model->close();
    model->open(files, schedules);
    EXPECT_TRUE(model->checking());
    units.send(pending(60'000));
    ASSERT_TRUE(processEventsUntil([&] { return !model->checking(); }));
    // Three reads from the first check plus one from the second. The sleeps stay at two, because
    // neither check waits again once the window is spent.
    EXPECT_EQ(units.calls(), 4);
    EXPECT_EQ(clock->requestedSleeps().size(), 2);
}

TEST_F(AddAllFixture, CloseEndsTheCheckAndItsLateAnswerIsDropped)
{
    model->open(files, schedules);
    // The read has to be in flight before the close, or there would be no late answer to drop.
    // Applying that answer would raise the bank count to 1.
    ASSERT_TRUE(processEventsUntil([&] { return units.calls() == 1; }));
    model->close();
    EXPECT_FALSE(model->isPresented());
    EXPECT_FALSE(model->checking());
    units.send(complete("a"));
    QCoreApplication::processEvents();
    EXPECT_EQ(model->questionBankCount(), 0);
}

TEST_F(AddAllFixture, ASecondConfirmWhileSavingSendsNothing)
{
    openReady();
    model->confirm();
    model->confirm();
    // Saving is set within confirm() itself, before any event runs, and that is what turns the
    // second call away.
    EXPECT_TRUE(model->saving());
    repository->adds.send(added(2));
    ASSERT_TRUE(processEventsUntil([&] { return !model->saving(); }));
    EXPECT_EQ(repository->adds.calls(), 1);
    EXPECT_FALSE(model->isPresented());
    // The number in the message matches the rows the server answered with.
    EXPECT_EQ(model->undo()->message, QStringLiteral("2 documents added to your plan."));
    EXPECT_EQ(model->storedSchedules(), added(2).schedules);
    EXPECT_EQ(model->refreshRevision(), 1);
}

TEST_F(AddAllFixture, TheUndoOfferLastsSixSecondsAndAnOlderTimerClearsOnlyItsOwnOffer)
{
    addWith(added(1));
    const AddAllToPlanUndo first = *model->undo();
    model->undoShown();
    advance(3s);
    // The new offer does not cancel the first one's timer. With the first shown at 0 s and the
    // second at 3 s, the timers end at 6 s and 9 s.
    addWith(added(2));
    ASSERT_NE(model->undo(), first);
    const AddAllToPlanUndo second = *model->undo();
    model->undoShown();
    advance(3s, 2); // the first offer's timer ends and leaves the second
    // Gives the first timer's result time to arrive, so that a wrong clearing would be seen by the
    // next check.
    sorvel::testing::settleOrFail();
    EXPECT_EQ(model->undo(), second);
    advance(3s);
    ASSERT_TRUE(processEventsUntil([&] { return !model->undo(); }));
}

// The keyboard on the offer's Undo holds it past its six seconds; it goes as the keyboard leaves,
// and a keyboard that left before the time ran out leaves the offer its own time.
TEST_F(AddAllFixture, TheUndoOfferStaysWhileTheKeyboardIsOnItAndGoesAsItLeaves)
{
    addWith(added(1));
    model->undoShown();
    model->holdUndo(true);
    advance(6s);
    // An offer that is held when its time ends is marked overdue instead of being cleared, and
    // letting go then removes it at once.
    ASSERT_TRUE(processEventsUntil([&] { return model->undoOverdue(); }));
    EXPECT_TRUE(model->undo()) << "held through its time";
    model->holdUndo(false);
    EXPECT_FALSE(model->undo()) << "let go after its time ran out";

    // The new offer must not inherit the overdue mark, or the release below would drop it straight
    // away.
    addWith(added(2));
    model->undoShown();
    model->holdUndo(true);
    model->holdUndo(false);
    EXPECT_TRUE(model->undo()) << "let go before its time: it keeps the rest of it";
    advance(6s);
    EXPECT_TRUE(processEventsUntil([&] { return !model->undo(); }));
}

TEST_F(AddAllFixture, AFailedAddShowsAFourSecondToastAndLogs)
{
    QStringList events;
    std::mutex mutex;
    FeatureLog::setSink([&](const QString&, const QString& event, const QString&) {
        // The sink and the test may run on different threads, so the list is guarded.
        std::lock_guard lock(mutex);
        events.append(event);
    });
    openReady();
    model->confirm();
    repository->adds.fail(std::make_exception_ptr(Error(QStringLiteral("offline"))));
    ASSERT_TRUE(processEventsUntil([&] { return model->toast().has_value(); }));
    EXPECT_EQ(model->toast(), AddAllToPlanTexts::failedText());
    EXPECT_FALSE(model->storedSchedules());
    EXPECT_FALSE(model->undo());
    // A failed add raises the revision as well, so the host refreshes whatever the outcome.
    EXPECT_EQ(model->refreshRevision(), 1);
    // Flushing delivers the event before the sink is removed. The sink must go before the test
    // ends, since it refers to local variables.
    FeatureLog::flush();
    FeatureLog::setSink({});
    EXPECT_TRUE(events.contains(QStringLiteral("plan.addAllToPlan.failed")));
    model->toastShown();
    advance(4s);
    ASSERT_TRUE(processEventsUntil([&] { return !model->toast(); }));
}

// The offer's six seconds and the toast's four run from when the host shows them, once for each
// offer and each notice: the same words posted again are a notice of their own.
TEST_F(AddAllFixture, TheUndoAndTheToastGiveTheirTimeFromWhenTheyAreShown)
{
    // Counts timers by their exact length. The undo and toast lifetimes differ, so neither count
    // picks up the other's timers.
    const auto sleeps = [&](std::chrono::seconds lifetime) {
        return clock->requestedSleeps().count(std::chrono::nanoseconds(lifetime));
    };
    addWith(added(1));
    sorvel::testing::settleOrFail();
    EXPECT_EQ(sleeps(AddAllToPlanModel::undoLifetime), 0) << "its time ran while it was not on screen";
    model->undoShown();
    // Showing the same offer twice must not start a second timer.
    model->undoShown();
    ASSERT_TRUE(processEventsUntil([&] { return sleeps(AddAllToPlanModel::undoLifetime) == 1; }));
    advance(6s);
    ASSERT_TRUE(processEventsUntil([&] { return !model->undo(); }));

    // The clock stands still through the loop, so the first toast's four seconds have not passed
    // when the second failure arrives with the same text. Comparing the words alone would miss the
    // new notice; its own timer takes the count from 1 to 2.
    for (int failure = 1; failure <= 2; ++failure) {
        SCOPED_TRACE(failure);
        model->open(files, schedules);
        units.send(complete("none"));
        ASSERT_TRUE(processEventsUntil([&] { return !model->checking(); }));
        model->confirm();
        repository->adds.fail(std::make_exception_ptr(Error(QStringLiteral("offline"))));
        ASSERT_TRUE(processEventsUntil([&] { return !model->saving(); }));
        sorvel::testing::settleOrFail();
        ASSERT_EQ(model->toast(), AddAllToPlanTexts::failedText());
        EXPECT_EQ(sleeps(AddAllToPlanModel::toastLifetime), failure - 1) << "its time ran while it was not on screen";
        model->toastShown();
        ASSERT_TRUE(processEventsUntil([&] { return sleeps(AddAllToPlanModel::toastLifetime) == failure; }));
    }
    // The loop has already seen the sleep requested, so the clock can be moved directly.
    clock->advance(4s);
    ASSERT_TRUE(processEventsUntil([&] { return !model->toast(); }));
}

TEST_F(AddAllFixture, AnAddThatChangedNothingOffersNoUndo)
{
    // An empty answer is a success without changes, not a failure, so there is no toast either,
    // though the revision still rises.
    addWith(std::nullopt);
    EXPECT_FALSE(model->undo());
    EXPECT_FALSE(model->toast());
    EXPECT_FALSE(model->storedSchedules());
    EXPECT_EQ(model->refreshRevision(), 1);
}

TEST_F(AddAllFixture, AFailedUndoComesBackAsANewOfferThatCanBeTriedAgain)
{
    addWith(added(2));
    const AddAllToPlanUndo offer = *model->undo();
    model->undoAdd();
    model->undoAdd(); // refused while the first is in flight
    repository->undos.fail(std::make_exception_ptr(Error(QStringLiteral("offline"))));
    ASSERT_TRUE(processEventsUntil([&] { return !model->undoSending(); }));
    EXPECT_EQ(repository->undos.calls(), 1);
    ASSERT_TRUE(model->undo());
    // A new id marks this as a separate offer that gets its own showing time. It keeps the rows
    // and schedules of the add, which the retry needs.
    EXPECT_NE(model->undo()->id, offer.id);
    EXPECT_EQ(model->undo()->message, AddAllToPlanTexts::failedText());
    EXPECT_EQ(model->undo()->added, offer.added);
    // The add had stored its schedules, and they are gone once the undo has been tried. The
    // revision goes to 1 for the add, 2 for the failed undo and 3 for the retry.
    EXPECT_FALSE(model->storedSchedules());
    EXPECT_EQ(model->refreshRevision(), 2);

    model->undoAdd();
    repository->undos.send(added(0, "restored").schedules);
    ASSERT_TRUE(processEventsUntil([&] { return model->refreshRevision() == 3; }));
    EXPECT_FALSE(model->undo());
    // After a successful undo the stored schedules are the ones the server sent back, not those
    // from the add.
    EXPECT_EQ(model->storedSchedules(), added(0, "restored").schedules);
}

TEST_F(AddAllFixture, WithoutARepositoryConfirmAndUndoDoNothing)
{
    // With no repository the confirm is ignored: nothing is being saved and the sheet stays open.
    model = make(nullptr);
    openReady();
    model->confirm();
    EXPECT_FALSE(model->saving());
    EXPECT_TRUE(model->isPresented());
}

TEST(AddAllToPlanTexts, ButtonTitlesAndEnglishPluralForms)
{
    // "n of them" appears when fewer files can be added than are out of the plan, as with 3 of 5.
    // A smaller out-of-plan count is tolerated: 2 and 1 still reads "all 2".
    const struct {
        qint64 addable;
        qint64 outOfPlan;
        const char* title;
    } titles[] = {{3, 5, "Add 3 of them to the plan"}, {1, 1, "Add it to the plan"}, {4, 4, "Add all 4 to the plan"},
                  {2, 1, "Add all 2 to the plan"}, {1, 0, "Add it to the plan"}};
    for (const auto& t : titles)
        EXPECT_EQ(AddAllToPlanTexts::buttonTitle(t.addable, t.outOfPlan), QString::fromUtf8(t.title)) << t.addable;

    // No stray count in the sentences whose count only picks the plural.
    EXPECT_EQ(AddAllToPlanTexts::bankHowText(3), QStringLiteral("Practiced as question sets."));
    EXPECT_EQ(AddAllToPlanTexts::bankHowText(1), QStringLiteral("Practiced as a question set."));
    EXPECT_EQ(AddAllToPlanTexts::readingHowText(2), QStringLiteral("Read by sections."));
    EXPECT_EQ(AddAllToPlanTexts::bankCountText(1), QStringLiteral("1 question bank"));
    EXPECT_EQ(AddAllToPlanTexts::readingCountText(2), QStringLiteral("2 reading documents"));
    EXPECT_EQ(AddAllToPlanTexts::sheetTitle(1), QStringLiteral("Add 1 document to your plan"));
    // Zero takes the plural form.
    EXPECT_EQ(AddAllToPlanTexts::sheetTitle(0), QStringLiteral("Add 0 documents to your plan"));
    EXPECT_EQ(AddAllToPlanTexts::noteText(0), AddAllToPlanTexts::noteText(2));
    EXPECT_NE(AddAllToPlanTexts::noteText(1), AddAllToPlanTexts::noteText(2));
}

// The live repository against a back end that keeps the plan structure: the add puts both files
// into the plan and the undo gives the structure back as it was.
TEST_F(AddAllFixture, LiveAddAndUndoRoundTripThePlanStructure)
{
    testing::RestHarness server;
    std::mutex mutex;
    // The "keep" and "required" fields play no part in adding to the plan. They are here to show
    // that a round trip does not lose fields like these.
    QByteArray structure = R"({"expectedSources":[{"id":"sa","uploadedFileHash":"a","role":"library"},)"
                           R"({"id":"sb","uploadedFileHash":"b","role":"library","required":false}],"keep":1})";
    const QByteArray original = structure;
    // A PUT replaces the stored structure with its body, and each response returns the current
    // one. The handler can run on a server thread, hence the lock here and around the test's own
    // reads.
    const auto answer = [&](const testing::LoopbackRequest& request, testing::LoopbackResponse& response) {
        std::lock_guard lock(mutex);
        if (request.method == "PUT")
            structure = QByteArray::fromStdString(request.body);
        response.setContent(R"({"structure":)" + structure.toStdString() + "}", "application/json");
    };
    server.api.handleRegex("*", "/api/flashcard-set/set/plan/structure", answer);
    model = make(std::make_shared<LiveDocumentsRepository>(DocumentsAPI{server.service()}));
    openReady();
    model->confirm();
    ASSERT_TRUE(processEventsUntil([&] { return model->refreshRevision() == 1; }));
    ASSERT_TRUE(model->undo());
    EXPECT_EQ(model->undo()->added.rows.size(), 2);
    {
        std::lock_guard lock(mutex);
        EXPECT_TRUE(structure.contains(R"("role":"primary_reading")"));
    }
    model->undoAdd();
    ASSERT_TRUE(processEventsUntil([&] { return model->refreshRevision() == 2; }));
    std::lock_guard lock(mutex);
    // The parsed values are compared, so a different key order or spacing after the round trip
    // does not matter.
    EXPECT_EQ(AnyCodable::parse(QString::fromUtf8(structure)), AnyCodable::parse(QString::fromUtf8(original)));
}

} // namespace
} // namespace sorvel
