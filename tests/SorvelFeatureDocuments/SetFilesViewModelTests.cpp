/*
 * Drives SetFilesViewModel against mocked repositories and checks what it shows while schedule
 * saves, source edits, deletes and reloads overlap. Repository calls run off the test thread, so
 * gates hold a reply at a chosen point while the test pumps the event loop until a callback
 * arrives. Most tests load the model first, because the schedules read then are what a save starts
 * from. Whether the server supports file dates and finish-by days is remembered across models, so
 * the fixture resets it around each test. The parameterised cases at the end check when a buried
 * or suspended file is held back, by the plan's time zone.
 */
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelFeatureDocuments/SetFilesViewModel.h"
#include "support/CaseNames.h"
#include "support/Gate.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <atomic>
#include <mutex>

namespace sorvel {
namespace {

using ::testing::_;
using ::testing::Return;
using testing::Gate;

// The schedule calls as well, which the shared mock leaves to the port's defaults.
class FileDocumentsMock : public testing::DocumentsRepositoryMock {
public:
    MOCK_METHOD((QMap<QString, SetFileSchedule>), fileSchedules, (const QString&), (override));
    MOCK_METHOD(SetFileScheduleReply, updateSourceSchedule, (const QString&, const SetFileSchedulePatch&), (override));
    MOCK_METHOD((std::optional<QMap<QString, SetFileSchedule>>), editSource,
                (const QString&, const QString&, const SetFileSourceEdit&), (override));
};

// Makes the plan configuration read mockable too. Without an action set by a test it yields an
// empty optional, so a load then brings no plan configuration.
class PlanFilesMock : public testing::SetFilesRepositoryMock {
public:
    MOCK_METHOD(std::optional<LearningPlanConfig>, fetchLearningPlanConfig, (const QString&), (override));
};


SetFile pdf(const QString& id) { return {.id = id, .fileName = id + ".pdf"}; }

// Sets the id and role and leaves the rest at its defaults: no bury day, no finish-by day, not
// suspended. Tests rely on this when they use it as an answer that lacks the day just saved.
SetFileSchedule entry(const QString& id) { return {.sourceId = id, .role = "primary_reading"}; }

// Sets one field of the patch and leaves the others unset, so the save asks for a bury day and
// nothing else.
SetFileSchedulePatch buryPatch(const QString& id, const QString& day)
{
    return {.sourceId = id, .buriedUntil = SchedulePatch<QString>::set(day)};
}

SetFileSchedulePatch finishPatch(const QString& id, const QString& day)
{
    return {.sourceId = id, .finishBy = SchedulePatch<QString>::set(day)};
}

// The mocks and the clock are members with initialisers, so they exist before the constructor body
// puts default answers on them. Tests add their own expectations on top, and the newer ones take
// precedence.
class SetFilesViewModelTest : public ::testing::Test {
protected:
    SetFilesViewModelTest()
    {
        // The support flags outlive a single model, so one turned off by another test in the same
        // process would hide dates here.
        SetFilesViewModel::resetServerSupport();
        // The default answers match the set id "set" only; a model made for another id gets the
        // mocks' empty results.
        ON_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillByDefault(Return(QList<SetFile>{pdf("a"), pdf("b")}));
        ON_CALL(*documents_, fileSchedules(QString("set")))
            .WillByDefault(Return(QMap<QString, SetFileSchedule>{{"a", entry("a")}, {"b", entry("b")}}));
    }
    ~SetFilesViewModelTest() override { SetFilesViewModel::resetServerSupport(); }

    std::shared_ptr<SorvelDomainEventCenter> road_ = SorvelDomainEventCenter::make();

    // Every model from here shares the same repositories, clock and event centre, so a second one
    // differs by its set id alone. The Berlin zone is deliberately not the zone of any calendar
    // case below.
    std::unique_ptr<SetFilesViewModel> makeModel(const QString& setId = "set")
    {
        return std::make_unique<SetFilesViewModel>(
            DocumentsFeatureDependencies{.documentsRepository = documents_, .setFilesRepository = files_, .events = road_}, setId, clock_,
            QTimeZone("Europe/Berlin"));
    }
    // Returns once the load has reported its end. The assertion leaves this helper only, so a
    // timed-out load is recorded as a failure but the calling test carries on.
    void loaded(SetFilesViewModel& model)
    {
        bool done = false;
        model.load([&] { done = true; });
        ASSERT_TRUE(testing::processEventsUntil([&] { return done; }));
    }
    // Turns the callback into a return value by pumping events until it has run. If it does not
    // run in time the expectation fails the test, so the fallback value cannot pass for a real
    // refusal.
    SetFileScheduleSave save(SetFilesViewModel& model, const SetFile& file, const SetFileSchedulePatch& patch)
    {
        std::optional<SetFileScheduleSave> outcome;
        model.saveSchedule(file, patch, [&](SetFileScheduleSave saved) { outcome = saved; });
        EXPECT_TRUE(testing::processEventsUntil([&] { return outcome.has_value(); }));
        return outcome.value_or(SetFileScheduleSave::failed);
    }

    // NiceMock keeps calls without an expectation quiet, so a test states just the calls it cares
    // about.
    std::shared_ptr<::testing::NiceMock<FileDocumentsMock>> documents_ =
        std::make_shared<::testing::NiceMock<FileDocumentsMock>>();
    std::shared_ptr<::testing::NiceMock<PlanFilesMock>> files_ = std::make_shared<::testing::NiceMock<PlanFilesMock>>();
    std::shared_ptr<ManualClock> clock_ = std::make_shared<ManualClock>();
};

// Saves of one set go out one after the other, while their changes are shown at once as layers
// over the last known schedules. Refusing the first must remove its layer and leave the second's.
TEST_F(SetFilesViewModelTest, ASecondSaveStaysShownOverTheFirstsRefusal)
{
    auto model = makeModel();
    loaded(*model);
    // The first gate tells the test that the request has reached the repository, the second holds
    // the answer back until the shown state has been checked.
    Gate firstSent;
    Gate answerFirst;
    QList<SetFileSchedulePatch> sent;
    EXPECT_CALL(*documents_, updateSourceSchedule(QString("set"), _))
        .WillOnce([&](const QString&, const SetFileSchedulePatch& patch) -> SetFileScheduleReply {
            sent.append(patch);
            firstSent.open();
            answerFirst.wait();
            throw SorvelError::network();
        })
        .WillOnce([&](const QString&, const SetFileSchedulePatch& patch) {
            sent.append(patch);
            QMap<QString, SetFileSchedule> saved{{"a", entry("a")}, {"b", entry("b")}};
            // The reply replaces the schedules, so it must carry the suspension itself for the
            // file to stay suspended after the second save ends.
            saved["a"].isSuspended = true;
            return SetFileScheduleReply{.schedules = saved};
        });
    std::optional<SetFileScheduleSave> first;
    std::optional<SetFileScheduleSave> second;
    model->saveSchedule(pdf("a"), buryPatch("a", "2026-01-09"), [&](SetFileScheduleSave s) { first = s; });
    model->saveSchedule(pdf("a"), {.sourceId = "a", .suspended = SchedulePatch<bool>::set(true)},
                        [&](SetFileScheduleSave s) { second = s; });
    // Both show at once, the second over the first; only the first is on the wire.
    EXPECT_EQ(model->schedules()["a"].buriedUntil, "2026-01-09");
    EXPECT_TRUE(model->schedules()["a"].isSuspended);
    EXPECT_TRUE(model->isSavingSchedule());
    // Without this wait the worker might not have appended its patch yet, and the count below
    // could still be 0. It also orders the worker's write to the list before the read here.
    firstSent.wait();
    EXPECT_EQ(sent.size(), 1);
    answerFirst.open();
    ASSERT_TRUE(testing::processEventsUntil([&] { return first.has_value(); }));
    EXPECT_EQ(*first, SetFileScheduleSave::failed);
    // The refused bury is withdrawn; the queued suspension still shows.
    EXPECT_EQ(model->schedules()["a"].buriedUntil, std::nullopt);
    // Holds whether or not the second answer has arrived by now, since both the pending patch and
    // that answer suspend the file.
    EXPECT_TRUE(model->schedules()["a"].isSuspended);
    EXPECT_TRUE(model->errorMessage());
    ASSERT_TRUE(testing::processEventsUntil([&] { return second.has_value(); }));
    EXPECT_EQ(*second, SetFileScheduleSave::saved);
    EXPECT_EQ(sent.size(), 2);
    EXPECT_FALSE(model->isSavingSchedule());
}

// A read that began before a save may describe the server as it was before it, so its result must
// not overwrite what the save shows.
TEST_F(SetFilesViewModelTest, AScheduleReadThatRanAcrossASaveIsDropped)
{
    auto model = makeModel();
    loaded(*model);
    Gate readStarted;
    Gate answerRead;
    // Set after the first load, so the held answer goes to the reload and not to the initial read.
    EXPECT_CALL(*documents_, fileSchedules(QString("set")))
        .WillOnce([&](const QString&) {
            readStarted.open();
            answerRead.wait();
            // A stale answer: nothing buried.
            return QMap<QString, SetFileSchedule>{{"a", entry("a")}, {"b", entry("b")}};
        })
        .WillRepeatedly(Return(QMap<QString, SetFileSchedule>{{"a", entry("a")}, {"b", entry("b")}}));
    Gate answerSave;
    EXPECT_CALL(*documents_, updateSourceSchedule(QString("set"), _)).WillOnce([&](const QString&, const SetFileSchedulePatch&) {
        answerSave.wait();
        QMap<QString, SetFileSchedule> saved{{"a", entry("a")}, {"b", entry("b")}};
        saved["a"].buriedUntil = "2026-01-09";
        return SetFileScheduleReply{.schedules = saved};
    });
    bool reloaded = false;
    model->load([&] { reloaded = true; });
    // Makes sure the read is under way before the save starts; otherwise it could begin after the
    // save and the overlap would not be tested.
    readStarted.wait();
    std::optional<SetFileScheduleSave> outcome;
    model->saveSchedule(pdf("a"), buryPatch("a", "2026-01-09"), [&](SetFileScheduleSave s) { outcome = s; });
    answerRead.open();
    ASSERT_TRUE(testing::processEventsUntil([&] { return reloaded; }));
    // The save is still held here, so the day shown comes from the pending patch. After the save
    // is answered, the same day has to come from its reply.
    EXPECT_EQ(model->schedules()["a"].buriedUntil, "2026-01-09") << "the stale read was applied";
    answerSave.open();
    ASSERT_TRUE(testing::processEventsUntil([&] { return outcome.has_value(); }));
    EXPECT_EQ(model->schedules()["a"].buriedUntil, "2026-01-09");
}

// Three outcomes leave the model without fresh schedules: a reply that lacks them, a failed save
// and an edit that returns nothing. After each one it has to ask the server again.
TEST_F(SetFilesViewModelTest, AnswersWithoutSchedulesAndFailuresReadThemAgain)
{
    auto model = makeModel();
    loaded(*model);
    QMap<QString, SetFileSchedule> server{{"a", entry("a")}, {"b", entry("b")}};
    // Marks the server's newer state. The first load showed this file unsuspended, so seeing it
    // suspended later proves that a new read was applied.
    server["b"].isSuspended = true;
    LearningPlanConfig config;
    config.examDate = "2026-03-01";
    // One read for each of the three operations below. The initial load came before this
    // expectation and is not counted.
    EXPECT_CALL(*documents_, fileSchedules(QString("set"))).Times(3).WillRepeatedly(Return(server));
    EXPECT_CALL(*documents_, updateSourceSchedule(QString("set"), _))
        .WillOnce(Return(SetFileScheduleReply{.learningPlanConfig = config}))
        .WillOnce([](const QString&, const SetFileSchedulePatch&) -> SetFileScheduleReply {
            throw SorvelError::network();
        });
    EXPECT_CALL(*documents_, editSource(QString("set"), QString("a"), SetFileSourceEdit::role(QString("practice"))))
        .WillOnce(Return(std::nullopt));
    EXPECT_EQ(save(*model, pdf("a"), buryPatch("a", "2026-01-09")), SetFileScheduleSave::saved);
    EXPECT_TRUE(model->schedules()["b"].isSuspended);
    EXPECT_EQ(model->learningPlanConfig(), config);
    EXPECT_EQ(save(*model, pdf("a"), buryPatch("a", "2026-01-10")), SetFileScheduleSave::failed);
    bool edited = false;
    model->editFileSource(pdf("a"), SetFileSourceEdit::role("practice"), [&] { edited = true; });
    ASSERT_TRUE(testing::processEventsUntil([&] { return edited; }));
}

// A server may accept a finish-by day and yet leave it out of its reply. That counts as a refusal
// only when the reply holds an entry for the saved file and the entry lacks the day.
TEST_F(SetFilesViewModelTest, AFinishByDayTheServerDropsIsRefusedForEverySubject)
{
    auto model = makeModel();
    loaded(*model);
    EXPECT_CALL(*documents_, updateSourceSchedule(QString("set"), _))
        .WillOnce(Return(SetFileScheduleReply{.schedules = QMap<QString, SetFileSchedule>{}}))
        .WillOnce(Return(SetFileScheduleReply{.schedules = QMap<QString, SetFileSchedule>{{"b", entry("b")}}}))
        .WillOnce(Return(SetFileScheduleReply{.schedules = QMap<QString, SetFileSchedule>{{"a", entry("a")}}}));
    // An empty map, or one without the file, contradicts nothing.
    // (Each answer replaces the schedules shown, so the file's entry is read again in between.)
    EXPECT_EQ(save(*model, pdf("a"), finishPatch("a", "2026-02-01")), SetFileScheduleSave::saved);
    // The empty reply removed the entry of "a", and a save for a file without an entry fails
    // before anything is sent, so the schedules are loaded again first.
    loaded(*model);
    EXPECT_EQ(save(*model, pdf("a"), finishPatch("a", "2026-02-01")), SetFileScheduleSave::saved);
    loaded(*model);
    EXPECT_TRUE(model->finishByAvailable());
    // The third reply does contain "a", without the day just set, so the save ends as unavailable
    // rather than saved.
    EXPECT_EQ(save(*model, pdf("a"), finishPatch("a", "2026-02-01")), SetFileScheduleSave::finishByUnavailable);
    EXPECT_EQ(model->errorMessage(), "Finish-by dates aren't available yet.");
    // A fresh model for another set already knows the answer, since the flag is not kept per
    // model.
    EXPECT_FALSE(makeModel("other")->finishByAvailable());
    // The next account asks afresh.
    SetFilesViewModel::resetServerSupport();
    EXPECT_TRUE(model->finishByAvailable());
}

// This particular error turns file dates off for all models until the reset, besides failing the
// save and withdrawing its pending bury day.
TEST_F(SetFilesViewModelTest, AServerWithoutFileDatesHidesThemEverywhere)
{
    auto model = makeModel();
    loaded(*model);
    EXPECT_TRUE(model->scheduleIfAvailable(pdf("a")));
    EXPECT_CALL(*documents_, updateSourceSchedule(QString("set"), _))
        .WillOnce([](const QString&, const SetFileSchedulePatch&) -> SetFileScheduleReply {
            throw SetFileDatesUnavailable();
        });
    EXPECT_EQ(save(*model, pdf("a"), buryPatch("a", "2026-01-09")), SetFileScheduleSave::failed);
    EXPECT_EQ(model->schedules()["a"].buriedUntil, std::nullopt);
    EXPECT_FALSE(model->fileDatesAvailable());
    EXPECT_FALSE(model->scheduleIfAvailable(pdf("a")));
    // The entry itself is kept. Only the accessor that asks about availability hides it, which is
    // why the reset below brings it back without another load.
    EXPECT_TRUE(model->schedule(pdf("a")));
    auto other = makeModel("other");
    EXPECT_FALSE(other->fileDatesAvailable());
    SetFilesViewModel::resetServerSupport();
    EXPECT_TRUE(model->scheduleIfAvailable(pdf("a")));
}

// The loaded schedules hold "a" and "b" only, so a save for "c" has nothing to patch. It still
// reports failed through its callback, but sends no request and shows no error message.
TEST_F(SetFilesViewModelTest, ASaveForAFileWithoutScheduleSendsNothing)
{
    auto model = makeModel();
    loaded(*model);
    EXPECT_CALL(*documents_, updateSourceSchedule(_, _)).Times(0);
    EXPECT_EQ(save(*model, pdf("c"), buryPatch("c", "2026-01-09")), SetFileScheduleSave::failed);
    EXPECT_FALSE(model->isSavingSchedule());
    EXPECT_FALSE(model->errorMessage());
}

// An edit queues behind the save that was running when it was requested. A save requested after
// the edit does not hold it up.
TEST_F(SetFilesViewModelTest, AnEditWaitsForTheSaveInFlightButNotForLaterOnes)
{
    auto model = makeModel();
    loaded(*model);
    Gate answerFirst;
    // The edit and the later save may run side by side.
    std::mutex orderMutex;
    QStringList order;
    // Called from the repository workers, so the lock covers the append; the test takes the same
    // lock before reading the list.
    auto note = [&](const QString& step) {
        std::lock_guard lock(orderMutex);
        order.append(step);
    };
    EXPECT_CALL(*documents_, updateSourceSchedule(QString("set"), _))
        .WillOnce([&](const QString&, const SetFileSchedulePatch&) {
            answerFirst.wait();
            note("save 1");
            return SetFileScheduleReply{.schedules = QMap<QString, SetFileSchedule>{{"a", entry("a")}}};
        })
        .WillOnce([&](const QString&, const SetFileSchedulePatch&) {
            note("save 2");
            return SetFileScheduleReply{.schedules = QMap<QString, SetFileSchedule>{{"a", entry("a")}}};
        });
    EXPECT_CALL(*documents_, editSource(QString("set"), QString("a"), SetFileSourceEdit::required(false))).WillOnce([&] {
        note("edit");
        QMap<QString, SetFileSchedule> saved{{"a", entry("a")}};
        saved["a"].isRequired = false;
        return std::optional(saved);
    });
    std::optional<SetFileScheduleSave> last;
    bool edited = false;
    model->saveSchedule(pdf("a"), buryPatch("a", "2026-01-09"));
    model->editFileSource(pdf("a"), SetFileSourceEdit::required(false), [&] { edited = true; });
    model->saveSchedule(pdf("a"), buryPatch("a", "2026-01-10"), [&](SetFileScheduleSave s) { last = s; });
    // Gives the model a chance to start the edit or the later save too early. The list must still
    // be empty, as the first save is held before it notes its step.
    QCoreApplication::processEvents();
    {
        std::lock_guard lock(orderMutex);
        EXPECT_TRUE(order.isEmpty());
    }
    answerFirst.open();
    ASSERT_TRUE(testing::processEventsUntil([&] { return edited && last.has_value(); }));
    std::lock_guard lock(orderMutex);
    // Just the first place is fixed. Both "save 1, edit, save 2" and "save 1, save 2, edit" are
    // valid, so beyond that the test checks the count of three.
    EXPECT_EQ(order.first(), "save 1");
    EXPECT_EQ(order.size(), 3);
}

// While a delete is running its id is in the deleting set, and another request for the same file
// is turned down without reaching the repository.
TEST_F(SetFilesViewModelTest, ASecondDeleteOfTheSameFileIsRefused)
{
    auto model = makeModel();
    loaded(*model);
    Gate answer;
    // Expects exactly one call, so a second request that got through would fail the test.
    EXPECT_CALL(*documents_, deleteUploadedFile(QString("set"), QString("a"))).WillOnce([&] { answer.wait(); });
    std::optional<bool> first;
    std::optional<bool> second;
    model->deleteFile(pdf("a"), [&](bool deleted) { first = deleted; });
    model->deleteFile(pdf("a"), [&](bool deleted) { second = deleted; });
    // Checked without pumping events, so the refusal has to be reported before the second call
    // returns.
    EXPECT_EQ(second, false);
    EXPECT_TRUE(model->deletingIds().contains("a"));
    answer.open();
    ASSERT_TRUE(testing::processEventsUntil([&] { return first.has_value(); }));
    EXPECT_TRUE(*first);
    EXPECT_EQ(testing::idsOf(model->files()), QStringList{"b"});
    EXPECT_TRUE(model->deletingIds().isEmpty());
}

// A load reads the listing and the schedules separately. If the listing fails, the known files
// stay and an error is shown, yet the schedules that did arrive still take effect.
TEST_F(SetFilesViewModelTest, AFailedListingKeepsTheFilesAndAppliesTheRest)
{
    auto model = makeModel();
    loaded(*model);
    EXPECT_CALL(*files_, fetchSetFilesWithPlanConfig(QString("set"))).WillOnce([](const QString&) -> QList<SetFile> {
        throw SorvelError::network();
    });
    QMap<QString, SetFileSchedule> server{{"a", entry("a")}};
    // The new answer has an entry for "a" alone, so "a" is judged by its entry and "b", now
    // without one, by its own planner field.
    server["a"].isStudyEligible = false;
    EXPECT_CALL(*documents_, fileSchedules(QString("set"))).WillOnce(Return(server));
    loaded(*model);
    EXPECT_EQ(testing::idsOf(model->files()), (QStringList{"a", "b"}));
    EXPECT_TRUE(model->hasListedFiles());
    EXPECT_TRUE(model->errorMessage());
    // A schedule entry decides exclusion by study eligibility alone.
    EXPECT_TRUE(model->isExcludedFromPlan(pdf("a")));
    SetFile excluded = pdf("b");
    excluded.plannerParticipation = "excluded";
    EXPECT_TRUE(model->isExcludedFromPlan(excluded));
    // An entry that is not eligible for study is not offered as a schedule, though it still
    // decides the exclusion above.
    EXPECT_FALSE(model->schedule(pdf("a")));
}

// The listing succeeds here while the plan configuration and the schedules fail. The files must
// appear with no error message, and each failure must leave one warning in the log.
TEST_F(SetFilesViewModelTest, BackgroundReadFailuresAreOnlyLogged)
{
    std::mutex mutex;
    QStringList warnings;
    // The sink may be called from another thread, hence the lock. It captures locals by reference,
    // so it must be removed before the test ends.
    FeatureLog::setSink([&](const QString& level, const QString& event, const QString& message) {
        std::lock_guard lock(mutex);
        if (level == "WARN")
            warnings << event + u' ' + message;
    });
    EXPECT_CALL(*files_, fetchLearningPlanConfig(QString("set"))).WillOnce([](const QString&) -> std::optional<LearningPlanConfig> {
        throw SorvelError::network();
    });
    EXPECT_CALL(*documents_, fileSchedules(QString("set"))).WillOnce([](const QString&) -> QMap<QString, SetFileSchedule> {
        throw SorvelError::network();
    });
    auto model = makeModel();
    loaded(*model);
    // Pending log lines are delivered before the sink is taken away; in the reverse order the
    // warnings could be lost.
    FeatureLog::flush();
    FeatureLog::setSink(nullptr);
    EXPECT_FALSE(model->errorMessage());
    EXPECT_EQ(testing::idsOf(model->files()), (QStringList{"a", "b"}));
    std::lock_guard lock(mutex);
    ASSERT_EQ(warnings.size(), 2);
    for (const char* event : {"documents.plan-config.load.failed", "documents.structure.load.failed"}) {
        // The trailing space is the separator the sink puts after the event name, so a longer
        // event name that merely starts the same does not match.
        const QStringList lines = warnings.filter(QString::fromLatin1(event) + u' ');
        ASSERT_EQ(lines.size(), 1) << event;
        EXPECT_TRUE(lines[0].contains("setId=set")) << lines[0].toStdString();
        EXPECT_TRUE(lines[0].contains("error=")) << lines[0].toStdString();
    }
}

// One moment on 10 March 2026 in a plan's zone, the state of the file, and whether the file is
// expected to be held back then.
struct CalendarCase {
    const char* name;
    const char* zone;
    // Wall-clock time in the zone above, not in the zone the model is constructed with.
    QTime localTime;
    // The file comes back on this day.
    const char* buriedUntil;
    bool suspended;
    bool held;
};

class SetFilesCalendarState : public SetFilesViewModelTest, public ::testing::WithParamInterface<CalendarCase> {};

// The study day turns at 04:00 in the plan's zone: until then a file buried until today is still out.
TEST_P(SetFilesCalendarState, FollowsTheStudyDayOfThePlansZone)
{
    const CalendarCase& c = GetParam();
    LearningPlanConfig config;
    // The plan's zone must win over the Berlin zone given to the model. Tokyo 04:00 on the 10th is
    // 20:00 on the 9th in Berlin, which would still hold the file; New York 03:59 is 08:59 on the
    // 10th in Berlin, which would already release it.
    config.timeZone = QString::fromLatin1(c.zone);
    // Has to be in place before the load, which is when the model reads the plan configuration.
    ON_CALL(*files_, fetchLearningPlanConfig(QString("set"))).WillByDefault(Return(config));
    QMap<QString, SetFileSchedule> server{{"a", entry("a")}};
    server["a"].buriedUntil = QString::fromLatin1(c.buriedUntil);
    server["a"].isSuspended = c.suspended;
    ON_CALL(*documents_, fileSchedules(QString("set"))).WillByDefault(Return(server));
    clock_->setNow(QDateTime(QDate(2026, 3, 10), c.localTime, QTimeZone(c.zone)));
    auto model = makeModel();
    loaded(*model);
    EXPECT_EQ(model->calendarState(pdf("a")), c.held);
}

// At 03:59 the study day is still 9 March, so a file buried until the 10th is held; at 04:00 it
// becomes the 10th and the file is back. Noon with a return on the 11th is held as well. The last
// case has a bury day long past, so the suspension alone holds the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetFilesCalendarState,
    ::testing::Values(CalendarCase{"Tokyo 03:59", "Asia/Tokyo", QTime(3, 59), "2026-03-10", false, true},
                      CalendarCase{"Tokyo 04:00", "Asia/Tokyo", QTime(4, 0), "2026-03-10", false, false},
                      CalendarCase{"New York 03:59", "America/New_York", QTime(3, 59), "2026-03-10", false, true},
                      CalendarCase{"New York 04:00", "America/New_York", QTime(4, 0), "2026-03-10", false, false},
                      CalendarCase{"later day", "America/New_York", QTime(12, 0), "2026-03-11", false, true},
                      CalendarCase{"suspended whatever the day", "Asia/Tokyo", QTime(12, 0), "2026-03-01", true, true}),
    testing::CaseName());

} // namespace
} // namespace sorvel
