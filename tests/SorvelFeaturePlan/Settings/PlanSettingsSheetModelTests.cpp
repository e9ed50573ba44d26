/*
 * Drives PlanSettingsSheetModel through a fake port and a manual clock, with no widget involved,
 * and checks the order of port calls, the draft form and the messages. Fixture seeds the fake
 * server, builds the model with callbacks that count saves and dismissals, and logs renames in the
 * same list as the port's writes. A typical test loads the sheet, edits the form, saves and
 * compares port.calls with the expected sequence. The fake answers within the call unless its
 * deferred flag is set; answers then wait in its pending list until the test releases them. A
 * close that follows a pause happens when the test advances the clock.
 */
#include "SorvelFeaturePlan/Settings/PlanSettingsSheetModel.h"

#include "SorvelFeaturePlan/Settings/FakePlanSettingsPort.h"
#include "support/TestSupport.h"

#include "SorvelDomain/Core/SorvelError.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace std::chrono_literals;
using sorvel::testing::FakePlanSettingsPort;
using sorvel::testing::processEventsUntil;
using Decision = PlanSettingsSaveDecision;
using Section = PlanSettingsSection;

namespace {

// 12:00 UTC on 10 March 2026, in a plan kept in UTC.
const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

// Passing std::nullopt gives a plan with no exam date, a state with its own save decisions and
// prefill. Tests compare against the other values: 5 study days a week and a stored target of 20
// new cards.
LearningPlanSettingsSnapshot storedSettings(std::optional<QString> exam = QStringLiteral("2026-06-03"))
{
    LearningPlanConfig config;
    config.examDate = std::move(exam);
    config.timeZone = QStringLiteral("UTC");
    config.weeklyStudyDays = 5;
    return LearningPlanSettingsSnapshot::make(7, config, 20);
}

// The callbacks built in open() capture this, so a Fixture has to stay where it was constructed
// for as long as its model or a running save can call back.
struct Fixture {
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(noon);
    FakePlanSettingsPort port;
    int dismissals = 0;
    int saves = 0;
    QStringList renames{};
    // Null makes a rename succeed; a stored exception is handed to the completion as its failure.
    std::exception_ptr renameError{};
    // While this is empty a delete succeeds at once. Tests set it to count deletes or to hold the
    // completion back.
    std::function<void(ActionCompletion)> deleteAction{};
    std::optional<QString> deleteRefusal{};
    // Declared last so that it is destroyed first: the model keeps a pointer to port and callbacks
    // that write to the counters above.
    std::unique_ptr<PlanSettingsSheetModel> model{};

    Fixture()
    {
        // The budget is in minutes, so 60 shows in the form as 1.0 hours. An engaged snapshot,
        // even a default one, stands for a subject that has a plan; tests reset it to get a
        // subject without one.
        port.server = storedSettings();
        port.serverBudget = 60;
        port.snapshotValue = SubjectPlanSnapshot{};
    }

    PlanSettingsSheetModel& open(Section section = Section::plan, bool withActions = true)
    {
        std::optional<SubjectSettingsActions> actions;
        if (withActions) {
            actions = SubjectSettingsActions{
                .subjectTitle = QStringLiteral("Biology"),
                .rename =
                    [this](const QString& title, ActionCompletion done) {
                        renames << title;
                        // Logged next to the port's own calls, so one list comparison proves where
                        // the rename falls among the writes.
                        port.calls << QStringLiteral("rename %1").arg(title);
                        done(renameError);
                    },
                .delete_ =
                    [this](ActionCompletion done) {
                        if (deleteAction)
                            deleteAction(std::move(done));
                        else
                            done(nullptr);
                    },
                .deleteRefusal = [this] { return deleteRefusal; },
            };
        }
        // The current time and the device zone both come from here, so the model's idea of today
        // does not follow the machine running the tests.
        PlanSettingsSheetModel::Platform platform{clock, [] { return QTimeZone::utc(); }};
        // A second open() destroys the previous model, and references returned earlier then
        // dangle.
        model = std::make_unique<PlanSettingsSheetModel>(
            &port, [this] { ++dismissals; }, [this] { ++saves; }, actions, section, platform);
        return *model;
    }

    PlanSettingsSheetModel& loadedSheet(Section section = Section::plan, bool withActions = true)
    {
        // Appearing starts the load, which with an undeferred port has finished when appear()
        // returns. Its calls are dropped so that tests list just what follows.
        open(section, withActions).appear();
        port.calls.clear();
        return *model;
    }

    void edit(const std::function<void(PlanSettingsForm&)>& change)
    {
        // Changes a copy and sets the whole form back, so several fields changed in one edit reach
        // the model as a single update.
        PlanSettingsForm form = model->form();
        change(form);
        model->setForm(form);
    }

    // The pause before the sheet closes after a save or a reset.
    bool closesAfterPause()
    {
        // The model must be asleep on the clock before time moves. Advancing earlier would leave
        // the pause to start afterwards, with nothing left to end it.
        if (!clock->waitForSleepers(1))
            return false;
        // Counted after the wait, so a dismissal that came before the pause ended does not pass
        // for the delayed one.
        const int before = dismissals;
        clock->advance(700ms);
        return processEventsUntil([&] { return dismissals > before; });
    }
};

} // namespace

TEST(PlanSettingsSheetModel, LoadsOnceAfterRefetchingAMissingPlanAndAppliesTheServerSettings)
{
    Fixture f;
    // With no snapshot at hand, loading begins with a refetch; the call list below shows it ahead
    // of the budget, the settings and the onboarding days.
    f.port.snapshotValue.reset();
    PlanSettingsSheetModel& model = f.open(Section::general);
    EXPECT_FALSE(model.planSectionShown());
    EXPECT_TRUE(model.controlsDisabled());
    model.appear();
    EXPECT_EQ(f.port.calls, (QStringList{"refetchSnapshot", "loadStudyBudget", "loadPlanSettings", "loadAccountOnboarding"}));
    EXPECT_TRUE(model.didApplyLoadedSettings());
    EXPECT_FALSE(model.controlsDisabled());
    EXPECT_EQ(model.form().examDate, QDate(2026, 6, 3));
    // The server's 60 minutes, divided by 60.
    EXPECT_EQ(model.form().targetStudyHoursPerDay, 1.0);
    EXPECT_EQ(model.newCardsPerDay(), 20);
    EXPECT_FALSE(model.form().reviewDayAvailable) << "no plan snapshot even after the refetch";
    EXPECT_FALSE(model.hasPendingChanges());
    EXPECT_EQ(model.saveButtonTitle(), QStringLiteral("No changes"));

    // The changed value tells a kept draft from a reloaded one: a second load would bring back the
    // stored 5 days.
    f.edit([](PlanSettingsForm& form) { form.weeklyStudyDays = 3; });
    f.port.calls.clear();
    model.disappear();
    model.appear();
    EXPECT_TRUE(f.port.calls.isEmpty()) << "a second appearance keeps the draft";
    EXPECT_EQ(model.form().weeklyStudyDays, 3);
    model.setSection(Section::plan);
    EXPECT_TRUE(model.planSectionShown());
}

TEST(PlanSettingsSheetModel, AFailedLoadKeepsTheSeedAndOffersToLoadAgain)
{
    Fixture f;
    f.port.loadFails = true;
    // Before any settings load, the form takes its exam date from the snapshot's next assessment.
    // 5 May differs from the stored 3 June, so the checks can tell seed from server.
    f.port.snapshotValue->nextAssessmentDate = QStringLiteral("2026-05-05");
    PlanSettingsSheetModel& model = f.loadedSheet();
    EXPECT_EQ(model.form().examDate, QDate(2026, 5, 5));
    EXPECT_TRUE(model.controlsDisabled());
    EXPECT_FALSE(model.newCardsPerDayChanged());
    // A change is measured against loaded settings. With none loaded there is no baseline, so even
    // 40 does not count as changed and cannot be saved.
    model.setNewCardsPerDay(40);
    EXPECT_FALSE(model.newCardsPerDayChanged()) << "only against loaded settings";
    EXPECT_FALSE(model.canSave());
    EXPECT_EQ(f.port.planSettingsError(), QStringLiteral("Couldn't load the plan settings right now."));
    EXPECT_EQ(model.reloadButtonTitle(), QStringLiteral("Try loading settings again"));

    f.port.loadFails = false;
    model.reloadLatestSettings();
    // A reload asks for the budget and the settings again, but not for the onboarding days.
    EXPECT_EQ(f.port.calls, (QStringList{"loadStudyBudget", "loadPlanSettings"}));
    EXPECT_FALSE(model.controlsDisabled());
    EXPECT_EQ(model.form().examDate, QDate(2026, 6, 3));
    EXPECT_EQ(model.reloadButtonTitle(), QStringLiteral("Reload latest settings"));
}

TEST(PlanSettingsSheetModel, OnboardingDaysPrefillAnUntouchedDraftAsItsBaseline)
{
    Fixture f;
    f.port.server = storedSettings(std::nullopt);
    f.port.onboarding = PlanSettingsPort::OnboardingDays{QStringLiteral("2026-05-01"), QStringLiteral("2026-04-20")};
    // Opened on the general page on purpose: with no stored exam date, having shown the plan page
    // would by itself turn the decision into a write, and the skip below could not be seen.
    PlanSettingsSheetModel& general = f.loadedSheet(Section::general);
    EXPECT_EQ(general.form().examDate, QDate(2026, 5, 1));
    EXPECT_TRUE(general.form().hasReviewStartDate);
    EXPECT_EQ(general.form().reviewStartDate, QDate(2026, 4, 20));
    EXPECT_EQ(general.planSaveDecision(), Decision::skip) << "prefilled days count as unchanged";

    Fixture edited;
    edited.port.server = storedSettings(std::nullopt);
    edited.port.onboarding = PlanSettingsPort::OnboardingDays{QStringLiteral("2026-05-01"), std::nullopt};
    // Answers now queue up, which lets the test make an edit between the onboarding request and
    // its answer.
    edited.port.deferred = true;
    PlanSettingsSheetModel& model = edited.open(Section::general);
    model.appear();
    // Releases one answer at a time until the onboarding request is recorded, and leaves that
    // request's own answer waiting. takeFirst() needs a non-empty list, so the loop relies on each
    // step queuing another answer until then.
    while (!edited.port.calls.contains(QStringLiteral("loadAccountOnboarding")))
        edited.port.pending.takeFirst()();
    edited.edit([](PlanSettingsForm& form) { form.weeklyStudyDays = 4; });
    // The late answer arrives on a form that is no longer untouched, so 1 May must not replace the
    // date the learner sees.
    edited.port.releaseAll();
    EXPECT_NE(model.form().examDate, QDate(2026, 5, 1)) << "an edit before the answer skips the prefill";
}

TEST(PlanSettingsSheetModel, SaveDecisionFollowsTheServersExamDateAndThePlanPage)
{
    struct Case {
        const char* name;
        bool serverHasExam;
        Section openedOn;
        bool changed;
        Decision expected;
    };
    // With an exam date on the server, the decision follows the edit alone. Without one, the plan
    // page matters: once shown, the displayed date is written even if nothing was edited; while
    // not shown, an edit first sends the learner to that page, and an unchanged form is skipped.
    const Case cases[] = {
        {"unchanged", true, Section::plan, false, Decision::skip},
        {"changed", true, Section::learning, true, Decision::write},
        {"no exam, plan page never shown, changed", false, Section::learning, true, Decision::showPlanSection},
        {"no exam, plan page never shown, unchanged", false, Section::learning, false, Decision::skip},
        {"no exam, plan page shown, unchanged", false, Section::plan, false, Decision::write},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.port.server = storedSettings(c.serverHasExam ? std::optional<QString>(QStringLiteral("2026-06-03")) : std::nullopt);
        PlanSettingsSheetModel& model = f.loadedSheet(c.openedOn);
        if (c.changed)
            f.edit([](PlanSettingsForm& form) { form.learningApproach = PlanSettingsLearningApproach::practiceFirst; });
        EXPECT_EQ(model.planSaveDecision(), c.expected) << c.name;
    }

    Fixture f;
    f.port.server = storedSettings(std::nullopt);
    PlanSettingsSheetModel& model = f.loadedSheet(Section::learning);
    f.edit([](PlanSettingsForm& form) { form.learningApproach = PlanSettingsLearningApproach::practiceFirst; });
    model.setSubjectNameDraft(QStringLiteral("Cell biology"));
    // The first save just switches to the plan page, so that the learner sees the exam date before
    // it is stored. The second save finds the page shown and writes.
    model.save();
    EXPECT_EQ(model.section(), Section::plan);
    EXPECT_TRUE(f.port.calls.isEmpty()) << "nothing is written, not even the name";
    model.save();
    EXPECT_EQ(f.port.calls, (QStringList{"rename Cell biology", "savePlanSettings preserve=1"}));
    // The date is one month after the clock's 10 March. The server had none, so it can only be the
    // one the form displayed.
    EXPECT_EQ(f.port.lastUpdate->examDate, QStringLiteral("2026-04-10")) << "the exam date the sheet showed";
}

TEST(PlanSettingsSheetModel, SaveWritesInOrderThenReportsAndClosesAfterAPause)
{
    Fixture f;
    PlanSettingsSheetModel& model = f.loadedSheet();
    // The draft is passed on as typed. In the expected call below, the first space after "rename"
    // comes from the log format and the next two from the draft.
    model.setSubjectNameDraft(QStringLiteral("  Marine   biology "));
    model.setNewCardsPerDay(30);
    f.edit([](PlanSettingsForm& form) {
        form.targetStudyHoursPerDay = 1.5;
        form.examDate = QDate(2026, 7, 1);
    });
    EXPECT_EQ(model.saveButtonTitle(), QStringLiteral("Save changes"));
    ASSERT_TRUE(model.canSave());
    model.save();
    // The order is name, new cards, budget, plan settings. 1.5 hours becomes 90 minutes, and the
    // budget call carries refresh=0 because a plan save follows it.
    EXPECT_EQ(f.port.calls, (QStringList{"rename   Marine   biology ", "saveNewCardsPerDay 30",
                                         "updateStudyBudget 90 refresh=0", "savePlanSettings preserve=1"}));
    EXPECT_EQ(f.port.lastUpdate->examDate, QStringLiteral("2026-07-01"));
    EXPECT_EQ(f.saves, 1);
    EXPECT_EQ(f.dismissals, 0) << "the sheet shows the result first";
    EXPECT_TRUE(f.closesAfterPause());
    EXPECT_EQ(f.clock->requestedSleeps().last(), 700ms);

    Fixture budgetOnly;
    PlanSettingsSheetModel& second = budgetOnly.loadedSheet();
    budgetOnly.edit([](PlanSettingsForm& form) { form.targetStudyHoursPerDay = 2.0; });
    second.save();
    // When the budget is the sole write it carries refresh=1. 2.0 hours becomes 120 minutes.
    EXPECT_EQ(budgetOnly.port.calls, (QStringList{"updateStudyBudget 120 refresh=1"}));
    EXPECT_TRUE(budgetOnly.closesAfterPause());

    Fixture renameOnly;
    PlanSettingsSheetModel& third = renameOnly.loadedSheet();
    third.setSubjectNameDraft(QStringLiteral("Zoology"));
    third.save();
    EXPECT_EQ(renameOnly.port.calls, (QStringList{"rename Zoology"}));
    // A rename alone writes no settings, so the saved callback stays silent and the sheet closes
    // without the pause.
    EXPECT_EQ(renameOnly.saves, 0);
    EXPECT_EQ(renameOnly.dismissals, 1) << "closes at once";
}

TEST(PlanSettingsSheetModel, ASaveOnASubjectWithoutAPlanTellsOfNoPlanUpdated)
{
    // A subject studied without a plan has no tasks to follow new settings: its save closes the
    // sheet as any other does, and nobody is told its plan was updated.
    const struct {
        const char* what;
        std::function<void(PlanSettingsForm&)> change;
    } cases[] = {
        {"an exam date", [](PlanSettingsForm& form) { form.examDate = QDate(2026, 7, 1); }},
        {"the daily time", [](PlanSettingsForm& form) { form.targetStudyHoursPerDay = 2.0; }},
    };
    for (const auto& c : cases) {
        for (const bool withPlan : {true, false}) {
            Fixture f;
            if (!withPlan) {
                // A missing snapshot is refetched on load, so the answer to that refetch is
                // emptied too; otherwise the subject could gain a plan while the sheet loads.
                f.port.snapshotValue.reset();
                f.port.refetchedSnapshot.reset();
            }
            PlanSettingsSheetModel& model = f.loadedSheet();
            f.edit(c.change);
            ASSERT_TRUE(model.canSave()) << c.what;
            model.save();
            // The saved callback is what tells others that a plan was updated, so it depends on
            // there being a plan, while the delayed close below happens in both cases.
            EXPECT_EQ(f.saves, withPlan ? 1 : 0) << c.what << (withPlan ? ", with a plan" : ", without a plan");
            EXPECT_TRUE(f.closesAfterPause()) << c.what;
        }
    }
}

TEST(PlanSettingsSheetModel, ASaveGoesToItsLastStepWhenTheSheetClosesMidway)
{
    Fixture f;
    PlanSettingsSheetModel& model = f.loadedSheet();
    model.setNewCardsPerDay(30);
    f.edit([](PlanSettingsForm& form) {
        form.targetStudyHoursPerDay = 1.5;
        form.examDate = QDate(2026, 7, 1);
    });
    // Set after the load, so that just the writes of the save wait for an answer.
    f.port.deferred = true;
    model.save();
    EXPECT_EQ(f.port.calls, QStringList{"saveNewCardsPerDay 30"});
    // The learner closes the sheet while the first write is on its way.
    f.model.reset();
    // Each released answer can start the next write, which queues an answer of its own, so one
    // pass is not enough.
    while (!f.port.pending.isEmpty())
        f.port.releaseAll();
    EXPECT_EQ(f.port.calls, (QStringList{"saveNewCardsPerDay 30", "updateStudyBudget 90 refresh=0", "savePlanSettings preserve=1"}));
    EXPECT_EQ(f.port.lastUpdate->examDate, QStringLiteral("2026-07-01"));
    EXPECT_EQ(f.saves, 0) << "nothing is shown on a closed sheet";
}

TEST(PlanSettingsSheetModel, CanSaveRefusesInvalidNamesAndDatesAndBusySheets)
{
    Fixture f;
    PlanSettingsSheetModel& model = f.loadedSheet();
    model.setSubjectNameDraft(QStringLiteral("  Biology  "));
    EXPECT_FALSE(model.hasPendingChanges()) << "spacing alone is no change";
    // A name of 61 characters is a real change but not a valid one, so hasPendingChanges() and
    // canSave() differ here.
    model.setSubjectNameDraft(QString(61, QLatin1Char('x')));
    EXPECT_TRUE(model.hasPendingChanges());
    EXPECT_FALSE(model.canSave());
    // Puts the valid name back; otherwise the name would keep blocking the save and hide the
    // effect of the dates.
    model.setSubjectNameDraft(QStringLiteral("Biology"));

    // This is the clock's own day. The exam has to fall after today, so today itself is refused.
    f.edit([](PlanSettingsForm& form) { form.examDate = QDate(2026, 3, 10); });
    EXPECT_EQ(model.planDateValidationMessage(), QStringLiteral("Select an exam date after today."));
    EXPECT_FALSE(model.canSave());
    f.edit([](PlanSettingsForm& form) {
        form.examDate = QDate(2026, 4, 1);
        form.hasReviewStartDate = true;
        form.reviewStartDate = QDate(2026, 4, 2);
    });
    EXPECT_EQ(model.planDateValidationMessage(), QStringLiteral("Finish the first pass on or before the exam date."));
    // The same day as the exam is allowed; 2 April against an exam on 1 April was one day too
    // late.
    f.edit([](PlanSettingsForm& form) { form.reviewStartDate = QDate(2026, 4, 1); });
    EXPECT_TRUE(model.canSave());

    // The draft was saveable a moment ago, so each refusal below comes from this flag. No signal
    // is sent from here, so the getters have to consult the port when asked.
    f.port.recomputing = true;
    EXPECT_TRUE(model.controlsDisabled());
    EXPECT_FALSE(model.canSave());
    EXPECT_FALSE(model.reloadEnabled());
    EXPECT_FALSE(model.resetRowEnabled());
    EXPECT_FALSE(model.deleteRowEnabled());
}

TEST(PlanSettingsSheetModel, AConflictKeepsTheDraftAndTheReloadReplacesIt)
{
    Fixture f;
    PlanSettingsSheetModel& model = f.loadedSheet();
    // Makes the fake server act as if another device had saved first, so this sheet's write is
    // turned down as a conflict.
    f.port.otherDeviceSaves = true;
    f.edit([](PlanSettingsForm& form) { form.weeklyStudyDays = 3; });
    model.save();
    EXPECT_EQ(f.saves, 0);
    EXPECT_EQ(f.dismissals, 0);
    EXPECT_EQ(model.form().weeklyStudyDays, 3) << "the draft stays";
    EXPECT_EQ(f.port.planSettingsError(),
              QStringLiteral("Settings changed elsewhere. Review your draft, then reload or save again."));
    EXPECT_EQ(model.conflictLine(), QStringLiteral("Latest server revision: 12. Your draft remains unchanged."));
    // The note is for saves that stored something before stopping. Here the refused plan save was
    // the first write.
    EXPECT_FALSE(model.partialSaveNote()) << "nothing had been written";

    f.port.calls.clear();
    // Reloading is the step that gives up the draft: 3 days go back to the stored 5, and the
    // conflict and its message are cleared.
    model.reloadLatestSettings();
    EXPECT_EQ(f.port.calls, (QStringList{"loadStudyBudget", "loadPlanSettings"}));
    EXPECT_EQ(model.form().weeklyStudyDays, 5);
    EXPECT_EQ(model.conflictLine(), std::nullopt);
    EXPECT_EQ(f.port.planSettingsError(), std::nullopt);
}

TEST(PlanSettingsSheetModel, ASaveThatStopsPartWaySaysWhatWasSavedAndShowsTheServersValues)
{
    Fixture f;
    PlanSettingsSheetModel& model = f.loadedSheet();
    // Fails the second of three writes, so one part is stored, one fails and one is never tried.
    f.port.budgetFails = true;
    model.setNewCardsPerDay(35);
    f.edit([](PlanSettingsForm& form) {
        form.targetStudyHoursPerDay = 2.0;
        form.weeklyStudyDays = 6;
    });
    model.save();
    // No savePlanSettings appears, since the save stops at the first failure. The two loads that
    // follow fetch what the server now holds, which gives the sheet a new baseline.
    EXPECT_EQ(f.port.calls, (QStringList{"saveNewCardsPerDay 35", "updateStudyBudget 120 refresh=0",
                                         "loadStudyBudget", "loadPlanSettings"}));
    // ASSERT rather than EXPECT, because the optional is dereferenced below.
    ASSERT_TRUE(model.partialSaveNote());
    EXPECT_TRUE(model.partialSaveNote()->endsWith(
        QStringLiteral("Saved: new cards per day. Not saved: daily study time, plan settings.")))
        << model.partialSaveNote()->toStdString();
    EXPECT_TRUE(model.partialSaveNote()->startsWith(QStringLiteral("Couldn't save the plan settings right now.")));
    EXPECT_EQ(model.newCardsPerDay(), 35);
    EXPECT_FALSE(model.newCardsPerDayChanged()) << "the stored target is the new baseline";
    // The server still has 60 minutes, or 1.0 hours, so a draft of 2.0 keeps counting as changed
    // and goes out with the next save.
    EXPECT_EQ(model.form().targetStudyHoursPerDay, 2.0) << "the unsaved draft stays";
    EXPECT_EQ(model.form().weeklyStudyDays, 6);
    EXPECT_TRUE(model.budgetChanged());
    EXPECT_EQ(model.planSaveDecision(), Decision::write);
    EXPECT_EQ(f.dismissals, 0);

    f.port.budgetFails = false;
    f.port.calls.clear();
    model.save();
    // The retry leaves out the new cards, whose stored value already equals the draft.
    EXPECT_EQ(f.port.calls, (QStringList{"updateStudyBudget 120 refresh=0", "savePlanSettings preserve=1"}));
    EXPECT_FALSE(model.partialSaveNote());
}

TEST(PlanSettingsSheetModel, AFailedPlanSaveAfterASavedBudgetNoLongerCountsTheBudgetAsChanged)
{
    Fixture f;
    PlanSettingsSheetModel& model = f.loadedSheet();
    f.port.planSaveFails = true;
    f.edit([](PlanSettingsForm& form) {
        form.targetStudyHoursPerDay = 0.5;
        form.preferredSessionMinutes = 20;
    });
    model.save();
    // 0.5 hours was stored as 30 minutes before the plan save failed, so draft and server agree on
    // the budget and a retry need not send it again.
    EXPECT_FALSE(model.budgetChanged());
    EXPECT_EQ(model.form().preferredSessionMinutes, 20);
    ASSERT_TRUE(model.partialSaveNote());
    EXPECT_TRUE(model.partialSaveNote()->endsWith(QStringLiteral("Saved: daily study time. Not saved: plan settings.")));
}

TEST(PlanSettingsSheetModel, DaysAreCountedInThePlansZoneFromFourInTheMorning)
{
    struct Case {
        const char* name;
        QDateTime now;
        QDate today;
    };
    // Auckland is 13 hours ahead of UTC in March; the device runs in UTC.
    const Case cases[] = {
        {"after 04:00 in the plan's zone, the next calendar day there", QDateTime(QDate(2026, 3, 10), QTime(16, 0), QTimeZone::utc()),
         QDate(2026, 3, 11)},
        {"03:30 in the plan's zone is still the previous study day", QDateTime(QDate(2026, 3, 10), QTime(14, 30), QTimeZone::utc()),
         QDate(2026, 3, 10)},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.clock->setNow(c.now);
        // An exam on 11 March is today in the first case and so refused, but tomorrow in the
        // second, which is the earliest date allowed.
        LearningPlanSettingsSnapshot settings = storedSettings(QStringLiteral("2026-03-11"));
        settings.learningPlanConfig->timeZone = QStringLiteral("Pacific/Auckland");
        f.port.server = settings;
        PlanSettingsSheetModel& model = f.loadedSheet();
        EXPECT_EQ(model.planTimeZone().id(), QByteArray("Pacific/Auckland")) << c.name;
        EXPECT_EQ(model.today(), c.today) << c.name;
        EXPECT_EQ(model.earliestPlanDate(), c.today.addDays(1)) << c.name;
        const bool examIsToday = c.today == QDate(2026, 3, 11);
        EXPECT_EQ(model.planDateValidationMessage().has_value(), examIsToday) << c.name;
    }

    Fixture snapshotZone;
    snapshotZone.clock->setNow(QDateTime(QDate(2026, 3, 10), QTime(16, 0), QTimeZone::utc()));
    // Without a zone in the stored settings, the snapshot's zone decides. At 16:00 UTC that gives
    // 11 March, where the device's UTC would give the 10th.
    snapshotZone.port.server.learningPlanConfig->timeZone.reset();
    snapshotZone.port.snapshotValue->timeZone = QStringLiteral("Pacific/Auckland");
    EXPECT_EQ(snapshotZone.loadedSheet().today(), QDate(2026, 3, 11)) << "the plan snapshot's zone stands in";
}

TEST(PlanSettingsSheetModel, NewCardsFieldKeepsFourNumericCharactersAndFollowsTheStoredTarget)
{
    struct Case {
        const char* typed;
        qint64 stored;
    };
    // Numeric characters are whole characters with a numeric value; only decimal digits make a number.
    const Case cases[] = {{"12a3", 123}, {"99999", 1000}, {"", 0}, {"0", 0}, {"7-", 7}, {"²5", 0},
                          {"\U0001D7CF23", 0}, {"\u4E002", 0}, {"+12", 12}, {"1 2 3 4 5", 1000}};
    Fixture f;
    PlanSettingsSheetModel& model = f.loadedSheet();
    for (const Case& c : cases) {
        model.setNewCardsPerDayText(QString::fromUtf8(c.typed));
        EXPECT_EQ(model.newCardsPerDay(), c.stored) << c.typed;
    }
    // Values set as numbers are bounded too: negatives become 0, and the text follows.
    model.setNewCardsPerDay(-3);
    EXPECT_EQ(model.newCardsPerDay(), 0);
    EXPECT_EQ(model.newCardsPerDayText(), QStringLiteral("0"));

    f.port.server.targetNewCardsPerDay.reset();
    model.reloadLatestSettings();
    EXPECT_EQ(model.newCardsPerDay(), 25) << "no stored target reads as 25";
}

TEST(PlanSettingsSheetModel, ResetClosesAfterAPauseOnlyWhenItSucceeded)
{
    Fixture failing;
    failing.port.resetFails = true;
    PlanSettingsSheetModel& stays = failing.loadedSheet(Section::general);
    stays.setShowResetConfirmation(true);
    stays.resetProgress();
    EXPECT_FALSE(stays.showResetConfirmation());
    EXPECT_EQ(failing.port.planSettingsError(), QStringLiteral("Couldn't reset progress right now."));
    // No sleeper on the clock means that no closing pause was started, so the sheet stays open to
    // show the error.
    EXPECT_EQ(failing.clock->sleeperCount(), 0);
    EXPECT_EQ(failing.dismissals, 0);

    Fixture f;
    PlanSettingsSheetModel& model = f.loadedSheet(Section::general);
    model.resetProgress();
    EXPECT_FALSE(model.resetRowEnabled()) << "done: the row keeps its check mark";
    EXPECT_TRUE(f.closesAfterPause());
}

TEST(PlanSettingsSheetModel, DeleteRunsOnceAndShowsItsFailure)
{
    Fixture f;
    ActionCompletion held;
    int deletes = 0;
    f.deleteAction = [&](ActionCompletion done) {
        ++deletes;
        // Keeps the completion so that the delete stays pending until the test answers it.
        held = std::move(done);
    };
    PlanSettingsSheetModel& model = f.loadedSheet(Section::general);
    model.requestDelete();
    EXPECT_TRUE(model.showDeleteConfirmation());
    EXPECT_EQ(model.deleteConfirmationTitle(),
              QStringLiteral("This permanently deletes “Biology” and its documents, flashcards, quizzes, and progress. "
                             "This can’t be undone."));
    model.deleteSubject();
    // Ignored while the first delete is pending, which is why the count stays at 1.
    model.deleteSubject();
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(model.deletePending());
    EXPECT_FALSE(model.deleteRowEnabled());
    EXPECT_FALSE(model.resetRowEnabled());
    held(std::make_exception_ptr(SorvelError::network(QStringLiteral("offline"))));
    EXPECT_FALSE(model.deletePending());
    ASSERT_TRUE(model.deleteError());
    EXPECT_FALSE(model.deleteError()->isEmpty());
    EXPECT_EQ(f.dismissals, 0);

    // A failed delete can be tried again. This call stores a new completion in held, and answering
    // it with null closes the sheet without any pause.
    model.deleteSubject();
    held(nullptr);
    EXPECT_EQ(f.dismissals, 1);
}

// A subject that cannot be deleted is said so under the row at once: no confirmation, no delete.
TEST(PlanSettingsSheetModel, ADeleteRefusedIsToldBeforeAnyConfirmation)
{
    Fixture f;
    int deletes = 0;
    f.deleteAction = [&](ActionCompletion done) {
        ++deletes;
        done(nullptr);
    };
    f.deleteRefusal = QStringLiteral("Not this one.");
    PlanSettingsSheetModel& model = f.loadedSheet(Section::general);
    model.requestDelete();
    EXPECT_FALSE(model.showDeleteConfirmation());
    EXPECT_EQ(model.deleteError(), QStringLiteral("Not this one."));
    EXPECT_TRUE(model.deleteRowEnabled());
    EXPECT_EQ(deletes, 0);

    // The refusal is asked for at each request rather than kept from when the sheet opened, so
    // lifting it takes effect on the next one and clears the old message.
    f.deleteRefusal.reset();
    model.requestDelete();
    EXPECT_TRUE(model.showDeleteConfirmation()) << "once the subject can go";
    EXPECT_FALSE(model.deleteError());
}

TEST(PlanSettingsSheetModel, RenameFailureShowsOnTheGeneralPageAndEditingClearsIt)
{
    Fixture f;
    f.renameError = std::make_exception_ptr(SorvelError::validation(QStringLiteral("Name taken")));
    PlanSettingsSheetModel& model = f.loadedSheet(Section::plan);
    model.setSubjectNameDraft(QStringLiteral("Chemistry"));
    // A second pending change, there to show that a refused rename stops the plan save as well.
    f.edit([](PlanSettingsForm& form) { form.weeklyStudyDays = 3; });
    model.save();
    EXPECT_EQ(f.port.calls, (QStringList{"rename Chemistry"})) << "nothing after a refused rename";
    // The sheet was on the plan page; it moves to the page with the name field, where the error
    // shows.
    EXPECT_EQ(model.section(), Section::general);
    EXPECT_TRUE(model.renameError());
    EXPECT_FALSE(model.renamePending());
    model.setSubjectNameDraft(QStringLiteral("Chemistry 2"));
    EXPECT_FALSE(model.renameError());

    // A title from outside replaces the draft just while the learner has not edited it, as the
    // untouched sheet below shows.
    model.setSubjectTitle(QStringLiteral("Chem"));
    EXPECT_EQ(model.subjectNameDraft(), QStringLiteral("Chemistry 2")) << "an edited draft stays";
    Fixture untouched;
    PlanSettingsSheetModel& other = untouched.loadedSheet();
    other.setSubjectTitle(QStringLiteral("Botany"));
    EXPECT_EQ(other.subjectNameDraft(), QStringLiteral("Botany"));
}

TEST(PlanSettingsSheetModel, StudyTimeZoneShowsTheStoredZoneOrTheDevicesByName)
{
    Fixture stored;
    stored.port.server.learningPlanConfig->timeZone = QStringLiteral("Europe/Berlin");
    // The long name can differ between standard and summer time, so it is taken at the clock's own
    // moment.
    EXPECT_EQ(stored.loadedSheet().studyTimeZoneName(),
              QTimeZone("Europe/Berlin").displayName(noon, QTimeZone::LongName, QLocale()));

    Fixture unknown;
    // An id that names no known zone has no display name, so the id itself is shown.
    unknown.port.server.learningPlanConfig->timeZone = QStringLiteral("Mars/Base");
    EXPECT_EQ(unknown.loadedSheet().studyTimeZoneName(), QStringLiteral("Mars/Base"));

    Fixture none;
    // With no settings loaded there is no stored zone, and the device zone given by the fixture,
    // UTC, is shown instead.
    none.port.loadFails = true;
    EXPECT_EQ(none.loadedSheet().studyTimeZoneName(),
              QTimeZone("UTC").displayName(noon, QTimeZone::LongName, QLocale()));
}
