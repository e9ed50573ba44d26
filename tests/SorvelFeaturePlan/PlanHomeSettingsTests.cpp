/*
 * Checks how plan settings, the study budget, left-out parts and new cards per day are saved, and
 * what follows each save. A save carries the revision of the settings last loaded; when the server
 * has moved on, it answers with a conflict that holds its own settings, and the model decides
 * whether the save counts, is sent again or fails. A saved change leads to a recompute or to timed
 * re-reads of the plan. The fixture puts scripted repositories and a manual clock under a real
 * model, and a gate can hold a write to fix the order of events.
 */
#include "PlanHomeFixture.h"

#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"
#include "support/Gate.h"
#include "support/Mocks/FlashcardSetsRepositoryMock.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"

#include <QJsonArray>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::NiceMock;

namespace {

// Carries the status through a second interface, so the code under test can ask for it without
// knowing this type.
class StatusError final : public Error, public HTTPStatusProviding {
public:
    explicit StatusError(qint64 status) : Error(QStringLiteral("HTTP %1").arg(status)), status_(status) {}
    std::optional<qint64> httpStatusCode() const override { return status_; }

private:
    qint64 status_;
};

// The account's study budget and left-out parts, from a script.
class ScriptedOnboarding final : public OnboardingRepository {
public:
    OnboardingResponse fetchOnboarding() override
    {
        std::lock_guard lock(mutex);
        // Counted before the script is looked at, so failed reads count too.
        ++onboardingReads;
        if (!response)
            throw Error(QStringLiteral("offline"));
        return *response;
    }
    OnboardingResponse submitOnboarding(const OnboardingAnswers&, const std::optional<OnboardingTutor>&) override
    {
        return {};
    }
    std::optional<qint64> fetchStudyBudget() override
    {
        std::lock_guard lock(mutex);
        return budget;
    }
    qint64 saveStudyBudget(qint64 minutesPerDay) override
    {
        // The gate is passed before the mutex is taken. The other way round, a held write would
        // keep the mutex and a test reading the records would block with it.
        if (held)
            held->pass();
        std::lock_guard lock(mutex);
        budget = minutesPerDay;
        return minutesPerDay;
    }
    void saveExcludedPageRanges(const QString&, const QList<OnboardingPageRange>& ranges) override
    {
        if (held)
            held->pass();
        std::lock_guard lock(mutex);
        // Kept even when the save then fails, so this list counts attempts and not successes.
        savedParts.append(ranges);
        if (partsStatus)
            throw StatusError(*partsStatus);
    }

    std::mutex mutex;
    // Holds each write until the test opens it; none: writes go at once.
    std::shared_ptr<Gate> held;
    std::optional<qint64> budget;
    // When set, saving the parts throws an error with this status.
    std::optional<qint64> partsStatus;
    // Without a response, reading the onboarding answers fails as if offline.
    std::optional<OnboardingResponse> response;
    int onboardingReads = 0;
    QList<QList<OnboardingPageRange>> savedParts;
};

// Builds what the server would hold at a revision. The hours and the exam sit inside the plan
// config, while new cards per day sit beside it, which is why the two are written by different
// calls.
LearningPlanSettingsSnapshot settingsOf(qint64 revision, std::optional<double> hours, QString examDate = QStringLiteral("2026-06-01"),
                                        std::optional<qint64> newCards = std::nullopt)
{
    LearningPlanConfig config;
    config.examDate = std::move(examDate);
    config.targetStudyHoursPerDay = hours;
    LearningPlanSettingsSnapshot settings;
    settings.plannerInputRevision = revision;
    settings.learningPlanConfig = config;
    settings.targetNewCardsPerDay = newCards;
    return settings;
}

struct SettingsFixture : PlanHomeFixture {
    SettingsFixture()
    {
        // The members are read when this function is called and not here, so the model gets the
        // same objects that the tests script and inspect.
        moreDependencies = [this](PlanFeatureDependencies& dependencies) {
            dependencies.onboardingRepository = onboarding;
            dependencies.flashcardSetsRepository = subjects;
        };
    }
    PlanHomeViewModel& makeWithSettings(const LearningPlanSettingsSnapshot& settings)
    {
        repository->fetchSettings = [settings] { return settings; };
        PlanHomeViewModel& made = make();
        // The live plan would read and sleep on its own. Pausing it keeps the counts of reads and
        // sleepers down to what the tested save causes.
        made.reads().setLiveProjectionPaused(true);
        made.settings().loadPlanSettings();
        // The saves build on the loaded settings and their revision, so a test starts once these
        // have arrived.
        EXPECT_TRUE(until([&] { return made.settings().learningPlanSettings() == settings; }));
        return made;
    }
    // Runs a write to its end and gives its outcome.
    template <class Start>
    std::optional<bool> save(Start start)
    {
        std::optional<bool> outcome;
        start([&outcome](bool saved) { outcome = saved; });
        // No answer in time gives an empty outcome, which equals neither true nor false, so a
        // comparison with either one fails.
        if (!until([&] { return outcome.has_value(); }))
            return std::nullopt;
        return outcome;
    }
    std::optional<QString> saveDaily(PlanHomeViewModel& model, std::optional<double> hours,
                                     std::optional<QList<OnboardingPageRange>> parts)
    {
        // An empty failure means success, so a separate flag is needed to tell a good save from a
        // callback that did not come.
        bool finished = false;
        std::optional<QString> failure;
        model.settings().saveDailyStudyTime(hours, parts, [&](const std::optional<QString>& text) {
            finished = true;
            failure = text;
        });
        EXPECT_TRUE(until([&] { return finished; }));
        return failure;
    }

    std::shared_ptr<ScriptedOnboarding> onboarding = std::make_shared<ScriptedOnboarding>();
    // Set by a script once a held write was answered.
    std::atomic<bool> answered = false;
    std::shared_ptr<NiceMock<FlashcardSetsRepositoryMock>> subjects = std::make_shared<NiceMock<FlashcardSetsRepositoryMock>>();
};

TEST(PlanHomeSettings, APendingRecomputeBlocksSettingsButNotNewCards)
{
    SettingsFixture fixture;
    PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, 2, QStringLiteral("2026-06-01"), 10));
    Channel<int> release;
    // Blocks the recompute until the test sends a value, which keeps it pending for as long as the
    // checks below need.
    fixture.repository->plainRecompute = [release] {
        release.next();
        return std::optional<SubjectPlanSnapshot>();
    };
    model.reads().recomputePlan();
    ASSERT_TRUE(model.reads().recomputePending());
    const LearningPlanConfigUpdate update = LearningPlanConfigUpdate::fromConfig(model.settings().learningPlanSettings()->learningPlanConfig);
    // Both saves are refused without a request and without an error text: the outcome is false, no
    // write is recorded and the error stays empty.
    EXPECT_EQ(fixture.save([&](auto done) { model.settings().savePlanSettings(update, true, done); }), false);
    EXPECT_EQ(fixture.save([&](auto done) { model.settings().updateStudyBudget(60, true, done); }), false);
    EXPECT_TRUE(fixture.repository->settingsWrites().isEmpty());
    EXPECT_EQ(model.settings().planSettingsError(), std::nullopt);
    // New cards per day do not lead to a recompute, so a pending one is no reason to hold them
    // back.
    EXPECT_EQ(fixture.save([&](auto done) { model.settings().saveNewCardsPerDay(20, done); }), true);
    EXPECT_EQ(model.settings().learningPlanSettings()->targetNewCardsPerDay, 20);
    // Lets the blocked recompute end before the fixture is torn down.
    release.send(1);
    ASSERT_TRUE(fixture.until([&] { return !model.reads().recomputePending(); }));
}

TEST(PlanHomeSettings, AConflictHoldingTheDraftAlreadyCountsAsSaved)
{
    SettingsFixture fixture;
    PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, 2));
    LearningPlanConfigUpdate draft = LearningPlanConfigUpdate::fromConfig(model.settings().learningPlanSettings()->learningPlanConfig);
    draft.examDate = QStringLiteral("2026-07-01");
    draft.targetStudyHoursPerDay.reset(); // filled from the server
    draft.reviewWeekday = PlanServedValue<int>::make(true, 2);
    // The server is one revision ahead and already has the draft's exam and review weekday. The
    // draft leaves its hours open, so the server's 2 hours do not count as a difference.
    LearningPlanSettingsSnapshot server = settingsOf(6, 2, QStringLiteral("2026-07-01"));
    server.learningPlanConfig->reviewWeekday = PlanServedValue<int>::make(true, 2);
    fixture.repository->updateSettings = [server](qint64, const LearningPlanConfigUpdate&) -> LearningPlanSettingsSnapshot {
        throw LearningPlanSettingsConflict(server);
    };
    EXPECT_EQ(fixture.save([&](auto done) { model.settings().savePlanSettings(draft, true, done); }), true);
    EXPECT_EQ(fixture.repository->settingsWrites().size(), 1);
    // No second write is needed, but the plan still has to follow the new settings, so the
    // recompute is asked for as after a normal save.
    EXPECT_EQ(fixture.repository->recomputes(), (QList<std::pair<QString, bool>>{{QStringLiteral("set-1"), true}}));
    // The settings from the conflict replace the loaded ones, so the next save starts from
    // revision 6.
    EXPECT_EQ(model.settings().learningPlanSettings(), server);
    EXPECT_EQ(model.settings().planSettingsError(), std::nullopt);
    EXPECT_FALSE(model.settings().learningPlanSettingsConflictDetected());
    EXPECT_FALSE(model.settings().scheduleUpdatePending());
    EXPECT_TRUE(model.settings().scheduleUpdateJustSucceeded());
    // The success mark is shown for a short time only and goes once the clock has moved on by 1200
    // ms.
    ASSERT_TRUE(fixture.advanceWhenSleeping(1200ms));
    EXPECT_TRUE(fixture.until([&] { return !model.settings().scheduleUpdateJustSucceeded(); }));
}

TEST(PlanHomeSettings, AConflictThatOnlyMovedTheRevisionIsSentOnceMore)
{
    SettingsFixture fixture;
    PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, std::nullopt));
    LearningPlanConfigUpdate draft = LearningPlanConfigUpdate::fromConfig(model.settings().learningPlanSettings()->learningPlanConfig);
    draft.examDate = QStringLiteral("2026-07-01");
    // First the revision moved with the same settings, then the settings themselves changed.
    QList<LearningPlanSettingsSnapshot> conflicts{settingsOf(6, std::nullopt), settingsOf(7, std::nullopt, QStringLiteral("2026-08-01"))};
    // Each write uses up one conflict. With two in the list, the model has to give up after its
    // second write.
    fixture.repository->updateSettings = [&conflicts](qint64, const LearningPlanConfigUpdate&) -> LearningPlanSettingsSnapshot {
        throw LearningPlanSettingsConflict(conflicts.takeFirst());
    };
    // The first conflict differs from the loaded settings in its revision alone, 5 to 6, so
    // nobody's change would be overwritten and the draft is sent again. The second brings another
    // exam date, and sending once more would overwrite that change, so the save fails.
    EXPECT_EQ(fixture.save([&](auto done) { model.settings().savePlanSettings(draft, true, done); }), false);
    const auto writes = fixture.repository->settingsWrites();
    ASSERT_EQ(writes.size(), 2);
    EXPECT_EQ(writes[0].first, 5);
    // The repeat carries the revision from the first conflict. With the old 5 it would be refused
    // again.
    EXPECT_EQ(writes[1].first, 6);
    EXPECT_EQ(writes[1].second, draft) << "the same update, not a merged one";
    EXPECT_EQ(model.settings().planSettingsError(), QStringLiteral("Settings changed elsewhere. Review your draft, then reload or save again."));
    EXPECT_TRUE(model.settings().learningPlanSettingsConflictDetected());
    // The latest server settings are taken over even though the save failed, so a reload or
    // another save starts from 7.
    EXPECT_EQ(model.settings().learningPlanSettings()->plannerInputRevision, 7);
    EXPECT_TRUE(fixture.repository->recomputes().isEmpty());

    // A failure with status 400 reloads the budget before it says so.
    fixture.onboarding->budget = 45;
    fixture.repository->updateSettings = [](qint64, const LearningPlanConfigUpdate&) -> LearningPlanSettingsSnapshot { throw StatusError(400); };
    EXPECT_EQ(fixture.save([&](auto done) { model.settings().savePlanSettings(draft, true, done); }), false);
    // The flag was set by the save before. A new attempt that fails for another reason has to
    // clear it, or the learner would be told of a conflict that is no longer the cause.
    EXPECT_FALSE(model.settings().learningPlanSettingsConflictDetected());
    // The budget had not been loaded in this test, so finding 45 here shows that the failed save
    // read it.
    EXPECT_EQ(model.settings().studyBudgetMinutes(), 45);
    EXPECT_EQ(model.settings().planSettingsError(), QStringLiteral("Couldn't save the plan settings right now. Your draft is still here."));
}

TEST(PlanHomeSettings, AWriteAnsweredAfterThePlanHomeClosedIsStillSettled)
{
    // The learner saves, then closes the plan home before the server answers.
    struct Case {
        const char* name;
        std::function<void(SettingsFixture&, const std::shared_ptr<Gate>&)> hold;
        std::function<void(PlanHomeViewModel&)> write;
        std::function<bool(SettingsFixture&)> settled;
    };
    const auto planWrite = [](SettingsFixture& f, const std::shared_ptr<Gate>& gate) {
        f.repository->updateSettings = [gate](qint64, const LearningPlanConfigUpdate&) {
            gate->pass();
            return settingsOf(6, 3);
        };
    };
    // Compares the whole list, so a second recompute or one for another subject would fail the
    // case as well.
    const auto recomputed = [](SettingsFixture& f) {
        return f.repository->recomputes() == QList<std::pair<QString, bool>>{{QStringLiteral("set-1"), true}};
    };
    const QList<OnboardingPageRange> parts{OnboardingPageRange{}};
    const Case cases[] = {
        {"plan settings, then the recompute", planWrite,
         [](PlanHomeViewModel& m) {
             // Starts from the loaded settings, so the exam date is the only change in the update.
             LearningPlanConfigUpdate update = LearningPlanConfigUpdate::fromConfig(m.settings().learningPlanSettings()->learningPlanConfig);
             update.examDate = QStringLiteral("2026-07-01");
             m.settings().savePlanSettings(update, true);
         },
         recomputed},
        {"daily hours, then the recompute", planWrite, [](PlanHomeViewModel& m) { m.settings().saveDailyStudyTime(3.0, std::nullopt); },
         recomputed},
        {"study budget, then the recompute",
         [](SettingsFixture& f, const std::shared_ptr<Gate>& gate) { f.onboarding->held = gate; },
         [](PlanHomeViewModel& m) { m.settings().updateStudyBudget(75, true); },
         [recomputed](SettingsFixture& f) {
             // The budget is written under this mutex by whichever thread runs the save. Seeing 75
             // is not enough: the recompute that follows has to be there too, although the model
             // that asked for the save is gone.
             std::lock_guard lock(f.onboarding->mutex);
             return f.onboarding->budget == 75 && recomputed(f);
         }},
        {"left-out parts",
         [](SettingsFixture& f, const std::shared_ptr<Gate>& gate) { f.onboarding->held = gate; },
         [parts](PlanHomeViewModel& m) { m.settings().saveDailyStudyTime(std::nullopt, parts); },
         [](SettingsFixture& f) {
             std::lock_guard lock(f.onboarding->mutex);
             return f.onboarding->savedParts.size() == 1;
         }},
        {"new cards per day",
         [](SettingsFixture& f, const std::shared_ptr<Gate>& gate) {
             f.repository->updateNewCards = [gate, &f](qint64, qint64 count) {
                 gate->pass();
                 // This save has no recompute to look for, so the script itself reports that the
                 // held write was let through and answered.
                 f.answered = true;
                 return settingsOf(6, std::nullopt, QStringLiteral("2026-06-01"), count);
             };
         },
         [](PlanHomeViewModel& m) { m.settings().saveNewCardsPerDay(25); }, [](SettingsFixture& f) { return f.answered.load(); }},
        {"a recompute",
         [](SettingsFixture& f, const std::shared_ptr<Gate>& gate) {
             f.repository->plainRecompute = [gate, &f] {
                 gate->pass();
                 f.answered = true;
                 return std::optional<SubjectPlanSnapshot>();
             };
         },
         [](PlanHomeViewModel& m) { m.reads().recomputePlan(); }, [](SettingsFixture& f) { return f.answered.load(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsFixture fixture;
        PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, std::nullopt));
        const auto gate = std::make_shared<Gate>();
        c.hold(fixture, gate);
        c.write(model);
        // Waits until the write has reached the gate. Destroying the model sooner could mean that
        // the write had not begun, and the case would then test something else.
        ASSERT_TRUE(gate->waitForArrivals(1));
        fixture.destroyModel();
        // Opened only after the model is gone, so the answer is sure to arrive too late for it.
        gate->open();
        EXPECT_TRUE(fixture.until([&] { return c.settled(fixture); }));
    }
}

TEST(PlanHomeSettings, NewCardsPerDaySettleAgainstAnotherDevice)
{
    struct Case {
        const char* name;
        // The test loads 10 and asks for 20. If the server now has 20, the wish is already met. If
        // it still has 10, something else moved the revision and the write is repeated. With 15,
        // another device chose a different value, which is kept.
        std::optional<qint64> serverCount; // after the other device's write
        bool saved;
        int writes;
        std::optional<QString> error;
    };
    for (const Case& c : {Case{"same value saved elsewhere", 20, true, 1, std::nullopt},
                          Case{"another setting changed", 10, true, 2, std::nullopt},
                          Case{"value changed elsewhere", 15, false, 1,
                               QStringLiteral("New cards per day was changed elsewhere. The latest value is shown.")}}) {
        SCOPED_TRACE(c.name);
        SettingsFixture fixture;
        PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, 2, QStringLiteral("2026-06-01"), 10));
        fixture.repository->updateNewCards = [&c](qint64 revision, qint64 count) {
            // Only the stale revision 5 is refused. A repeat has to carry 6 from the conflict to
            // get through, and it is then answered with revision 7.
            if (revision == 5)
                throw LearningPlanSettingsConflict(settingsOf(6, 2, QStringLiteral("2026-06-01"), c.serverCount));
            return settingsOf(7, 2, QStringLiteral("2026-06-01"), count);
        };
        EXPECT_EQ(fixture.save([&](auto done) { model.settings().saveNewCardsPerDay(20, done); }), c.saved);
        EXPECT_EQ(fixture.repository->newCardsWrites().size(), c.writes);
        EXPECT_EQ(model.settings().planSettingsError(), c.error);
        // After a failed save the server's 15 is shown, and not the 20 the learner asked for or
        // the 10 loaded before.
        EXPECT_EQ(model.settings().learningPlanSettings()->targetNewCardsPerDay, c.saved ? 20 : *c.serverCount);
        // This flag belongs to drafts of the plan settings. New cards per day have no draft to
        // settle, so the error text alone tells of the change.
        EXPECT_FALSE(model.settings().learningPlanSettingsConflictDetected());
        EXPECT_TRUE(fixture.repository->recomputes().isEmpty()) << "the plan is not recomputed";
    }
}

TEST(PlanHomeSettings, DailyTimeIsComparedWithTheAccountBudget)
{
    const QList<OnboardingPageRange> parts{OnboardingPageRange{}};
    SettingsFixture fixture;
    fixture.onboarding->budget = 90;
    PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, 3));
    model.settings().loadStudyBudget();
    ASSERT_TRUE(fixture.until([&] { return model.settings().studyBudgetMinutes() == 90; }));

    // The settings hold 3 hours, yet it is the account budget that decides: 1.5 * 60 = 90 minutes
    // is what is already stored, so only the parts are sent.
    EXPECT_EQ(fixture.saveDaily(model, 1.5, parts), std::nullopt);
    EXPECT_TRUE(fixture.repository->settingsWrites().isEmpty()) << "1.5 hours is the 90-minute budget";
    EXPECT_EQ(fixture.onboarding->savedParts, (QList<QList<OnboardingPageRange>>{parts}));
    EXPECT_TRUE(fixture.until([&] { return fixture.repository->readCount() == 1; })) << "the plan is read again";

    // 2.0 * 60 = 120 minutes differs from 90, so this time the settings are written. No parts are
    // given, so none are saved.
    EXPECT_EQ(fixture.saveDaily(model, 2.0, std::nullopt), std::nullopt);
    ASSERT_EQ(fixture.repository->settingsWrites().size(), 1);
    EXPECT_EQ(fixture.repository->settingsWrites()[0].second.targetStudyHoursPerDay, 2.0);
    // An update for the hours keeps the exam date from the loaded settings, so that changing the
    // time does not wipe the exam.
    EXPECT_EQ(fixture.repository->settingsWrites()[0].second.examDate, QStringLiteral("2026-06-01"));

    struct Case {
        std::optional<qint64> status;
        QString text;
    };
    // Status 400 means that the same parts would be refused again, so the text asks for a new
    // choice. For another status a plain retry can help.
    for (const Case& c : {Case{400, QStringLiteral("Your files changed, so your parts were not saved. Close this and pick them again.")},
                          Case{500, QStringLiteral("Your parts were not saved. Try again.")}}) {
        fixture.onboarding->partsStatus = c.status;
        // The hours are worked out from the current budget, so they count as unchanged and the
        // parts are the only save that can fail.
        EXPECT_EQ(fixture.saveDaily(model, double(*model.settings().studyBudgetMinutes()) / 60.0, parts), c.text);
    }
}

TEST(PlanHomeSettings, DailyTimeWithoutHoursOrPartsDoesNothingAndAnEmptyListIsSaved)
{
    SettingsFixture fixture;
    PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, std::nullopt));
    EXPECT_EQ(fixture.saveDaily(model, std::nullopt, std::nullopt), std::nullopt);
    // Nothing is expected to happen, so there is no event to wait for. Settling gives an unwanted
    // write or read the time to show up.
    fixture.settle();
    EXPECT_TRUE(fixture.repository->settingsWrites().isEmpty());
    EXPECT_EQ(fixture.repository->readCount(), 0);
    // An empty list is a choice of its own, with no parts left out, and has to be sent. No list at
    // all means that the parts stay as they are.
    EXPECT_EQ(fixture.saveDaily(model, std::nullopt, QList<OnboardingPageRange>{}), std::nullopt);
    EXPECT_EQ(fixture.onboarding->savedParts, (QList<QList<OnboardingPageRange>>{{}}));
}

TEST(PlanHomeSettings, AFailedHoursSaveStillCountsWhenTheServerHoldsThoseHours)
{
    SettingsFixture fixture;
    PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, 1));
    // The server moved on elsewhere (another exam) but already holds 2.5 hours.
    fixture.repository->updateSettings = [](qint64, const LearningPlanConfigUpdate&) -> LearningPlanSettingsSnapshot {
        throw LearningPlanSettingsConflict(settingsOf(6, 2.5, QStringLiteral("2026-09-01")));
    };
    const QList<OnboardingPageRange> parts{OnboardingPageRange{}};
    // The conflict brings the wanted 2.5 hours, so the hours count as saved and the parts go out
    // after them. The exam date differs from the loaded one, which is why the conflict flag is set
    // all the same.
    EXPECT_EQ(fixture.saveDaily(model, 2.5, parts), std::nullopt);
    EXPECT_TRUE(model.settings().learningPlanSettingsConflictDetected());
    EXPECT_EQ(fixture.onboarding->savedParts.size(), 1);

    fixture.repository->updateSettings = [](qint64, const LearningPlanConfigUpdate&) -> LearningPlanSettingsSnapshot { throw StatusError(500); };
    // The hours are saved first. When they fail the parts are not tried, and the text names both
    // because neither was stored.
    EXPECT_EQ(fixture.saveDaily(model, 3.0, parts), QStringLiteral("Your daily study time and parts were not saved. Try again."));
    EXPECT_EQ(fixture.onboarding->savedParts.size(), 1) << "the parts wait for the hours";
}

TEST(PlanHomeSettings, TheFollowUpRereadsAfterThreeAndSevenSecondsUntilThePlanMoved)
{
    struct Case {
        const char* name;
        bool shownBefore;
        // A plan at revision 1 is the baseline when one was shown before. Reading 1 again means
        // that nothing moved, while 2 is past it and ends the follow-up. With no plan before, the
        // first plan read is enough, whatever its revision.
        std::optional<qint64> firstReadRevision; // the plan revision of the first re-read (none: no plan)
        int reads;
    };
    for (const Case& c : {Case{"no plan before: ends once one is shown", false, 1, 1},
                          Case{"plan unchanged: reads until the last delay", true, 1, 2},
                          Case{"plan moved past the baseline", true, 2, 1},
                          Case{"no plan yet: goes on", false, std::nullopt, 2}}) {
        SCOPED_TRACE(c.name);
        SettingsFixture fixture;
        PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, 1));
        // Gives the model its baseline before the save. Applied later, it would look like the
        // change that the follow-up waits for.
        if (c.shownBefore)
            model.applySnapshot(planOf({planTask(QStringLiteral("t1"))}, std::nullopt, 1), false);
        std::atomic<int> reads = 0;
        fixture.repository->read = [&](bool) {
            ++reads;
            return readOf(c.firstReadRevision ? std::optional(planOf({planTask(QStringLiteral("t1"))}, std::nullopt, c.firstReadRevision))
                                              : std::nullopt);
        };
        // With false the save does not ask for a recompute of this subject, so the follow-up has
        // to find the new plan by reading it again.
        EXPECT_EQ(fixture.save([&](auto done) { model.settings().updateStudyBudget(120, false, done); }), true);
        EXPECT_EQ(model.settings().studyBudgetMinutes(), 120);
        ASSERT_TRUE(fixture.advanceWhenSleeping(3s));
        // The first read has to be over before the clock moves again, since its result decides
        // whether a second wait begins.
        ASSERT_TRUE(fixture.until([&] { return reads == 1; }));
        if (c.reads == 2) {
            // The second wait is a full 7 s that starts after the first read, and not the 4 s left
            // of seven, so this read comes 10 s after the save.
            ASSERT_TRUE(fixture.advanceWhenSleeping(7s));
            ASSERT_TRUE(fixture.until([&] { return reads == 2; }));
        }
        fixture.settle();
        EXPECT_EQ(fixture.clock->sleeperCount(), 0) << "the follow-up ended";
        EXPECT_EQ(reads, c.reads);
        // The clock records the sleeps asked for, which shows that a follow-up that ended early
        // did not even begin the second wait.
        EXPECT_EQ(fixture.clock->requestedSleeps().contains(std::chrono::nanoseconds(7s)), c.reads == 2);
    }
}

TEST(PlanHomeSettings, ADailyTimeChangeRecomputesTheOtherPlannedSubjects)
{
    SettingsFixture fixture;
    // Three subjects: the one being changed, another with a plan config, and one without. The
    // budget belongs to the account, so a change also makes the plans of the other subjects
    // outdated.
    FlashcardSet self;
    self.id = QStringLiteral("set-1");
    self.learningPlanConfig = LearningPlanConfig{};
    FlashcardSet planned;
    planned.id = QStringLiteral("set-2");
    planned.learningPlanConfig = LearningPlanConfig{};
    FlashcardSet unplanned;
    unplanned.id = QStringLiteral("set-3");
    ON_CALL(*fixture.subjects, fetchFlashcardSets()).WillByDefault([=] { return QList<FlashcardSet>{self, planned, unplanned}; });
    SubjectPlanSnapshot cached = planOf({planTask(QStringLiteral("x"))});
    // Both other subjects get a stored plan. That way the test can tell a plan dropped on purpose
    // from one that was not there.
    saveCachedPlanSnapshot(*fixture.preferences, cached, QStringLiteral("set-2"), fixture.userId);
    saveCachedPlanSnapshot(*fixture.preferences, cached, QStringLiteral("set-3"), fixture.userId);
    PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, 1));
    EXPECT_EQ(fixture.save([&](auto done) { model.settings().updateStudyBudget(30, false, done); }), true);
    ASSERT_TRUE(fixture.until([&] { return !fixture.repository->recomputes().isEmpty(); }));
    // The wait above ends at the first recompute. Settling leaves time for a wrong one, such as
    // for set-3, to join the list.
    fixture.settle();
    EXPECT_EQ(fixture.repository->recomputes(), (QList<std::pair<QString, bool>>{{QStringLiteral("set-2"), true}}));
    // The stored plan of set-2 was made for the old budget and is dropped, so it cannot be shown
    // as current. The one of set-3 stays because that subject is not recomputed.
    EXPECT_FALSE(loadCachedPlanSnapshot(*fixture.preferences, QStringLiteral("set-2"), fixture.userId));
    EXPECT_TRUE(loadCachedPlanSnapshot(*fixture.preferences, QStringLiteral("set-3"), fixture.userId));
}

TEST(PlanHomeSettings, CoveragePreviewsTakeTheBudgetAndTheExamBeforeIt)
{
    SettingsFixture fixture;
    fixture.onboarding->budget = 90;
    PlanHomeViewModel& model = fixture.makeWithSettings(settingsOf(5, 1, QStringLiteral("2026-01-05")));
    // The 9 hours are a value that has to be replaced. An unknown budget clears them, so a preview
    // is not asked for with hours the account does not have.
    CoveragePreviewRequest request{.setId = QStringLiteral("set-1"), .examDate = QStringLiteral("2026-03-01"), .hours = 9};
    EXPECT_EQ(model.settings().withStudyBudgetHours(request).hours, std::nullopt) << "no budget known yet";
    model.settings().loadStudyBudget();
    ASSERT_TRUE(fixture.until([&] { return model.settings().studyBudgetMinutes().has_value(); }));
    EXPECT_EQ(model.settings().withStudyBudgetHours(request).hours, 1.5);

    SubjectPlanSnapshot plan = planOf({planTask(QStringLiteral("t1"))});
    plan.milestones = SubjectPlanSnapshot::Milestones{};
    // The phase stays the same for both checks below, so the exam date alone makes the difference.
    plan.milestones->activePhase = SubjectPlanPhase::of(SubjectPlanPhaseCase::coverage);
    model.applySnapshot(plan, false);
    // The clock's day is 2026-01-05, the same as the exam. No study days are left before it, so
    // there is no date for a preview.
    EXPECT_EQ(model.settings().coveragePreviewExamDate(), std::nullopt) << "the exam day itself";
    fixture.repository->fetchSettings = [] { return settingsOf(6, 1, QStringLiteral("2026-01-06")); };
    model.settings().loadPlanSettings();
    ASSERT_TRUE(fixture.until([&] { return model.settings().learningPlanSettings()->plannerInputRevision == 6; }));
    // One day ahead is enough for the date to be given.
    EXPECT_EQ(model.settings().coveragePreviewExamDate(), QStringLiteral("2026-01-06"));
}

TEST(PlanHomeSettings, OnboardingAnswersGiveTheEarliestUpcomingExamAndAReviewStartUpToIt)
{
    struct Case {
        const char* name;
        // The answers count only for the subject they were given for. The fixture's is set-1, so
        // answers for set-9 give no dates.
        QString answersFor;
        QStringList exams;
        // A review start on the exam day itself is kept, as in the first case. One day later,
        // 2030-03-02 against 2030-03-01, it is dropped while the exam stays.
        std::optional<QString> reviewStart;
        std::optional<QString> exam;
        std::optional<QString> start;
    };
    // The manual clock's study day is 2026-01-05.
    for (const Case& c : {Case{"earliest upcoming", QStringLiteral("set-1"), {QStringLiteral("2030-05-01"), QStringLiteral("2030-03-01")},
                               QStringLiteral("2030-03-01"), QStringLiteral("2030-03-01"), QStringLiteral("2030-03-01")},
                          Case{"an exam today is not upcoming", QStringLiteral("set-1"), {QStringLiteral("2026-01-05")},
                               std::nullopt, std::nullopt, std::nullopt},
                          Case{"a start after the exam is dropped", QStringLiteral("set-1"), {QStringLiteral("2030-03-01")},
                               QStringLiteral("2030-03-02"), QStringLiteral("2030-03-01"), std::nullopt},
                          Case{"answers of another subject", QStringLiteral("set-9"), {QStringLiteral("2030-03-01")},
                               std::nullopt, std::nullopt, std::nullopt}}) {
        SCOPED_TRACE(c.name);
        SettingsFixture fixture;
        OnboardingAnswers answers;
        answers.firstUploadedSetId = c.answersFor;
        for (const QString& date : c.exams)
            answers.upcomingExams.append({QStringLiteral("Exam"), date});
        answers.reviewStartDate = c.reviewStart;
        OnboardingResponse response;
        response.answers = answers;
        fixture.onboarding->response = response;
        PlanHomeViewModel& model = fixture.make();
        bool finished = false;
        model.settings().loadAccountOnboarding(std::nullopt, [&](const auto& exam, const auto& start, const std::exception_ptr& failure) {
            finished = true;
            EXPECT_EQ(exam, c.exam);
            EXPECT_EQ(start, c.start);
            // Finding no usable date is a normal result and not a failure.
            EXPECT_FALSE(failure);
        });
        ASSERT_TRUE(fixture.until([&] { return finished; }));
    }

    SettingsFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    LearningPlanConfig dated;
    dated.examDate = QStringLiteral("2030-01-01");
    bool answered = false;
    // Settings that already have an exam date are answered during the call, with neither dates nor
    // an error. The flag is therefore checked without waiting, and the read count stays at 0.
    model.settings().loadAccountOnboarding(dated, [&](const auto& exam, const auto&, const std::exception_ptr& failure) {
        answered = !exam && !failure;
    });
    EXPECT_TRUE(answered) << "settings with dates need no defaults";
    EXPECT_EQ(fixture.onboarding->onboardingReads, 0);
    std::exception_ptr failed;
    // This config has no date, so the answers are read. No response is scripted, so the read
    // throws, and the error has to arrive through the callback instead of being lost.
    model.settings().loadAccountOnboarding(LearningPlanConfig{}, [&](const auto&, const auto&, const std::exception_ptr& failure) { failed = failure; });
    EXPECT_TRUE(fixture.until([&] { return bool(failed); })) << "a failed read reaches the caller";
}

} // namespace
