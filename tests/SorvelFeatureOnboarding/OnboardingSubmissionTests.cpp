/*
 * Follows the answers from the goal step through submission and reminders to the handover,
 * recorded in completions. A scripted server action logs the call, may wait at a gate, and then
 * throws the rejection or echoes the answers. Tests script it through fixture fields before
 * calling submit, and hold the gate shut to look at the model while a call is in flight. A
 * separate table covers the choice of the subject and tab that open afterwards, which needs no
 * model.
 */
#include "OnboardingFlowFixture.h"

#include "SorvelFeatureOnboarding/Flow/OnboardingSubmission.h"
#include "support/CaseNames.h"
#include "support/HeldCall.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QCoreApplication>

#include <QDir>
#include <QFile>
#include <memory>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::Return;

namespace {

// Scripts the server's answer through three fields that are read when a submission arrives, so a
// test may change them between two attempts on the same model.
class OnboardingSubmit : public OnboardingFlowTest {
protected:
    OnboardingSubmit()
    {
        ON_CALL(*onboarding, submitOnboarding(_, _)).WillByDefault([this](const OnboardingAnswers& answers, const auto&) {
            // Logged before the gate, so a count of 1 tells a waiting test that the call has
            // arrived, even while it is being held.
            onboarding->log.add(QStringLiteral("submit"));
            if (submissionGate)
                submissionGate->pass();
            // Checked after the gate: a held call takes the rejection as it stands on release, not
            // as it stood on arrival.
            if (rejection)
                throw *rejection;
            // A copy of the reply carrying the answers just sent, so the model gets back what it
            // submitted.
            OnboardingResponse response = reply;
            response.answers = answers;
            return response;
        });
    }

    // The draft is stored before the model is made, so the model resumes on the goal step by
    // itself. The draft passed in must lead there.
    std::unique_ptr<Model> onGoalStep(OnboardingDraft draft)
    {
        drafts->stored = draft;
        auto model = makeModel();
        // EXPECT rather than ASSERT, since gtest's ASSERT macros return without a value and so
        // cannot be used in a function that returns one.
        EXPECT_EQ(model->currentStep(), Step::track);
        return model;
    }
    // A learner with a sent batch on the goal step.
    std::unique_ptr<Model> withBatchOnGoalStep(QList<OnboardingMaterialFile> batch)
    {
        // Unlike onGoalStep, this makes the model first and hands it the draft afterwards, so the
        // step is reached by advancing. Preparation and readings are already marked done, which
        // lets advance go straight to track.
        auto model = makeModel();
        OnboardingDraft draft;
        draft.setFirstUploadedSetId(QStringLiteral("set-1"));
        draft.setMaterialBatch(std::move(batch));
        draft.materialPreparationComplete = true;
        draft.readingScheduleConfirmed = true;
        draft.lastStepIndex = 2;
        draft.studyTrack = OnboardingStudyTrack::course_or_degree;
        draft.major = QStringLiteral("Biology");
        draft.setUpcomingExams({{QStringLiteral("Exam"), dayKey(30)}}, clock->now(), QTimeZone::utc());
        model->setDraft(draft);
        model->advance();
        EXPECT_EQ(model->currentStep(), Step::track);
        return model;
    }
    // Continues from the goal step and waits until the answers were sent and the flow settled.
    void submitFrom(Model& model) { finish(model.submit()); }

    OnboardingResponse reply;
    std::optional<SorvelError> rejection;
    // Null lets calls pass unheld. Once opened, the gate lets later calls through too; the second
    // attempt in the reminder action test relies on that.
    std::unique_ptr<Gate> submissionGate;
};

TEST_F(OnboardingSubmit, ASecondStartWhileTheFirstRunsReturnsAtOnce)
{
    submissionGate = std::make_unique<Gate>();
    const auto model = onGoalStep(readyToSubmitDraft());
    const TaskHandle first = model->submit();
    // The model moves on to reminders while the answer is still held, so the learner does not wait
    // for the server.
    ASSERT_TRUE(processEventsUntil([&] { return model->currentStep() == Step::reminders; }));
    // This finishes while the first submission is still at the gate, so the second start neither
    // waits nor sends. The counts below confirm one call and one attempt.
    finish(model->submit());
    EXPECT_TRUE(model->isSubmitting());
    submissionGate->open();
    finish(first);
    EXPECT_EQ(onboarding->log.count(QStringLiteral("submit")), 1);
    EXPECT_FALSE(model->isSubmitting());
    EXPECT_TRUE(model->isSubmitted());
    EXPECT_EQ(model->saveAttempt(), 1);
}

TEST_F(OnboardingSubmit, AWithdrawnStudyOptionSendsTheLearnerBack)
{
    const OnboardingStudyOption a{.id = QStringLiteral("a"), .title = QStringLiteral("A"), .subjectName = QStringLiteral("A")};
    const OnboardingStudyOption b{.id = QStringLiteral("b"), .title = QStringLiteral("B"), .subjectName = QStringLiteral("B")};
    OnboardingDraft draft;
    draft.studyOptionSelections = {{a}, {b}};
    drafts->stored = draft;
    const auto model = makeModel();
    model->advance();
    ASSERT_EQ(model->currentStep(), Step::studyDates);
    // The catalogue loses b only after the learner has chosen it and moved on, so the loss is
    // found during submission.
    onboarding->onStudyOptions = [&] { return QList<OnboardingStudyOption>{a}; };
    submitFrom(*model);
    EXPECT_EQ(model->currentStep(), Step::materials);
    EXPECT_EQ(model->errorMessage(), QStringLiteral("A study option is no longer available. Choose your study options again."));
    // Only the withdrawn option is dropped: a and b become a. The shortened choice is also stored,
    // and no answers were sent.
    ASSERT_EQ(model->draft().studyOptionSelections.size(), 1);
    EXPECT_EQ(model->draft().studyOptionSelections.first().id(), QStringLiteral("a"));
    EXPECT_EQ(drafts->stored->studyOptionSelections, model->draft().studyOptionSelections);
    EXPECT_EQ(onboarding->log.count(QStringLiteral("submit")), 0);
    EXPECT_FALSE(model->isSubmitting());
}

TEST_F(OnboardingSubmit, StudyOptionsStillOfferedTakeTheCataloguesCurrentEntriesInItsOrder)
{
    const OnboardingStudyOption a{.id = QStringLiteral("a"), .title = QStringLiteral("A"), .subjectName = QStringLiteral("A")};
    const OnboardingStudyOption b{.id = QStringLiteral("b"), .title = QStringLiteral("B"), .subjectName = QStringLiteral("B")};
    OnboardingDraft draft;
    draft.studyOptionSelections = {{a}, {b}};
    drafts->stored = draft;
    const auto model = makeModel();
    model->advance();
    OnboardingStudyOption renamed = b;
    renamed.title = QStringLiteral("B, 2026 syllabus");
    // The catalogue returns b first and with a new title. The selections a, b therefore become the
    // renamed b, then a, taking both content and order from the catalogue.
    onboarding->onStudyOptions = [&] { return QList<OnboardingStudyOption>{renamed, a}; };
    // Holding the answer leaves time to look at the refreshed draft before a successful submission
    // clears the stored one.
    submissionGate = std::make_unique<Gate>();
    const int saves = drafts->saves;
    const TaskHandle running = model->submit();
    ASSERT_TRUE(processEventsUntil([&] { return onboarding->log.count(QStringLiteral("submit")) == 1; }));
    // Lets events that are already queued run first, so that a save caused by the refresh would be
    // counted below.
    QCoreApplication::processEvents();
    EXPECT_EQ(drafts->saves, saves);
    EXPECT_EQ(model->draft().studyOptionSelections, (QList<OnboardingStudySelection>{{renamed}, {a}}));
    submissionGate->open();
    finish(running);
    EXPECT_TRUE(model->isSubmitted());
}

TEST_F(OnboardingSubmit, ABatchOfOnlyErrataGoesBackToMaterials)
{
    const auto model = withBatchOnGoalStep({stagedFile(QStringLiteral("Errata.pdf"), QStringLiteral("h1"))});
    // Has the hash of the staged file, so the batch's only file turns out to be errata once its
    // record is read.
    SetFile errata = readyRecord(QStringLiteral("h1"), QStringLiteral("Errata.pdf"));
    errata.sourceKind = QStringLiteral("errata");
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(QString("set-1"))).WillByDefault(Return(QList<SetFile>{errata}));
    submitFrom(*model);
    EXPECT_EQ(model->currentStep(), Step::materials);
    EXPECT_EQ(model->errorMessage(),
              QStringLiteral("We couldn't find study material in your upload. Add the PDF you study from to continue."));
    // The records stay on show in materials, while the stored preparation mark, set by the helper,
    // is taken back so that the step has to be completed again.
    EXPECT_EQ(model->preparationFiles(), QList<SetFile>{errata});
    EXPECT_FALSE(drafts->stored->materialPreparationComplete);
    EXPECT_EQ(onboarding->log.count(QStringLiteral("submit")), 0);
}

// A validation error returns the learner from reminders to the goal step and shows the server's
// text unchanged. The stored draft is kept, so the answers can be corrected and sent again.
TEST_F(OnboardingSubmit, RejectedAnswersBringTheStepBackWithTheServersReason)
{
    rejection = SorvelError::validation(QStringLiteral("Pick an exam date after today."));
    const auto model = onGoalStep(readyToSubmitDraft());
    submitFrom(*model);
    EXPECT_EQ(model->currentStep(), Step::track);
    EXPECT_EQ(model->errorMessage(), QStringLiteral("Pick an exam date after today."));
    EXPECT_FALSE(model->isSubmitting());
    EXPECT_FALSE(model->isSubmitted());
    EXPECT_EQ(drafts->clears, 0);
    EXPECT_TRUE(drafts->stored);
}

TEST_F(OnboardingSubmit, OnlyTheReminderActionOfTheNewerAttemptHandsOver)
{
    rejection = SorvelError::validation(QStringLiteral("Try again."));
    submissionGate = std::make_unique<Gate>();
    const auto model = onGoalStep(readyToSubmitDraft());
    const TaskHandle first = model->submit();
    ASSERT_TRUE(processEventsUntil([&] { return onboarding->log.count(QStringLiteral("submit")) == 1; }));
    ASSERT_TRUE(processEventsUntil([&] { return model->currentStep() == Step::reminders; }));
    // The learner skips reminders while the first attempt is still undecided, so this action has
    // to wait for its outcome.
    const TaskHandle olderAction = model->handleReminders(Model::RemindersControl::skip);
    submissionGate->open();
    finish(first);
    finish(olderAction);
    EXPECT_EQ(model->currentStep(), Step::track);
    // The attempt was rejected, so its reminder action ends without handing over, although the
    // learner had already chosen skip.
    EXPECT_TRUE(completions.isEmpty());

    // Cleared only after the first attempt has finished, so the next one succeeds.
    rejection.reset();
    finish(model->submit());
    EXPECT_EQ(model->saveAttempt(), 2);
    EXPECT_EQ(model->currentStep(), Step::reminders);
    finish(model->handleReminders(Model::RemindersControl::skip));
    // A repeated skip after the handover must not complete onboarding a second time.
    finish(model->handleReminders(Model::RemindersControl::skip));
    EXPECT_EQ(completions.size(), 1);
    EXPECT_FALSE(model->remindersRunning());
}

TEST_F(OnboardingSubmit, AfterTheSubmissionTheDraftIsNeverWrittenAgain)
{
    const auto model = onGoalStep(readyToSubmitDraft());
    submitFrom(*model);
    ASSERT_TRUE(model->isSubmitted());
    EXPECT_EQ(drafts->clears, 1);
    // Counted after the submission, so only writes made by the two calls below could raise it.
    // Such a write would bring a finished draft back at the next start.
    const int saves = drafts->saves;
    model->saveDraft();
    model->chooseMaterials();
    EXPECT_EQ(drafts->saves, saves);
    EXPECT_FALSE(drafts->stored);
}

TEST_F(OnboardingSubmit, TheStagedCopiesGoButNothingOutsideTheStagingFolder)
{
    const OnboardingMaterialFile staged = stagedFile(QStringLiteral("Notes.pdf"), QStringLiteral("h1"));
    const QString outside = folder.filePath(QStringLiteral("Documents/thesis.pdf"));
    QDir().mkpath(QFileInfo(outside).absolutePath());
    QFile(outside).open(QIODevice::WriteOnly);
    // A damaged draft: a path that climbs out of the folder, and a link inside it that points out.
    OnboardingMaterialFile climbing = staged;
    // A new id and hash make this a separate entry in the batch instead of a repeat of the staged
    // file.
    climbing.id = QUuid::createUuid();
    climbing.fileHash = QStringLiteral("h2");
    // The path begins with the staging folder as text, so comparing prefixes alone would accept
    // it. It leaves the folder only once the ".." parts are resolved.
    climbing.localURL = QUrl::fromLocalFile(stagingRoot + QStringLiteral("/../../Documents/thesis.pdf"));
    OnboardingMaterialFile linked = stagedFile(QStringLiteral("Link.pdf"), QStringLiteral("h3"));
    // The staged copy has to go first, because a link cannot be created under a name that is
    // already taken.
    QFile::remove(linked.localURL.toLocalFile());
    ASSERT_TRUE(QFile::link(outside, linked.localURL.toLocalFile()));

    const auto model = withBatchOnGoalStep({staged, climbing, linked});
    submitFrom(*model);
    ASSERT_TRUE(model->isSubmitted());
    EXPECT_FALSE(QFileInfo::exists(staged.localURL.toLocalFile()));
    EXPECT_TRUE(QFileInfo::exists(outside));
    // The link stays as well, not just its target: an entry that leads outside is left untouched.
    EXPECT_TRUE(QFileInfo(linked.localURL.toLocalFile()).isSymLink());
    // Folders are never deleted.
    EXPECT_TRUE(QFileInfo(staged.localURL.toLocalFile()).absoluteDir().exists());
}

// One row of the destination table. An absent subject and a blank one are different inputs, hence
// the optionals; a null in scheduleSubjects is a course schedule without a subject id. A null
// expected means that there is nothing to open.
struct DestinationCase {
    const char* name;
    std::optional<QString> focusSubject;
    std::optional<QString> firstUploaded;
    QList<std::optional<QString>> scheduleSubjects;
    std::optional<bool> planner;
    std::optional<OnboardingCompletionDestination> expected;
};

class OnboardingDestination : public ::testing::TestWithParam<DestinationCase> {};

TEST_P(OnboardingDestination, OpensTheFirstNamedSubject)
{
    const DestinationCase& c = GetParam();
    OnboardingResponse response;
    // Without a focus subject the response keeps its default tovo, as when the server sends none.
    if (c.focusSubject)
        response.tovo = OnboardingResponse::Tovo{.focusSubjectId = c.focusSubject};
    OnboardingAnswers answers;
    answers.firstUploadedSetId = c.firstUploaded;
    answers.aiStudyPlannerEnabled = c.planner;
    for (const auto& subject : c.scheduleSubjects) {
        OnboardingSubjectSchedule schedule = OnboardingSubjectSchedule::manual(QStringLiteral("S"), {});
        schedule.subjectId = subject;
        answers.courseSchedules.append(schedule);
    }
    EXPECT_EQ(OnboardingSubmission::destination(response, answers), c.expected);
}

using D = OnboardingCompletionDestination;
// The focus subject goes before the first upload, and blank or null candidates are passed over.
// The chosen id is trimmed, but compared with the upload id as it was given: " up" opens "up",
// which is not equal to " up", so the tab is documents rather than quizzes. With the planner on
// the tab is home, yet without a subject even that gives none.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnboardingDestination,
    ::testing::Values(DestinationCase{"PlannerOpensHome", QStringLiteral("tovo"), QStringLiteral("up"), {}, true,
                                      D{QStringLiteral("tovo"), SubjectTab::home}},
                      DestinationCase{"FirstUploadOpensQuizzes", std::nullopt, QStringLiteral("up"), {}, false,
                                      D{QStringLiteral("up"), SubjectTab::quizzes}},
                      DestinationCase{"OtherSubjectOpensDocuments", QStringLiteral("tovo"), QStringLiteral("up"), {}, false,
                                      D{QStringLiteral("tovo"), SubjectTab::documents}},
                      DestinationCase{"BlankCandidatesAreSkipped", QStringLiteral("  "), std::nullopt,
                                      {std::nullopt, QStringLiteral(" s2 ")}, std::nullopt, D{QStringLiteral("s2"), SubjectTab::documents}},
                      DestinationCase{"UntrimmedUploadIsNotTheFirstUpload", std::nullopt, QStringLiteral(" up"), {}, false,
                                      D{QStringLiteral("up"), SubjectTab::documents}},
                      DestinationCase{"NoSubjectGivesNone", std::nullopt, std::nullopt, {std::nullopt}, true, std::nullopt}),
    sorvel::testing::CaseName());

// Adds fakes for push permission and preferences to the submission fixture. They are put into the
// dependencies in the constructor, before a test makes its model, and stay reachable here so that
// a test can set the status and read the calls.
class OnboardingReminders : public OnboardingSubmit {
protected:
    OnboardingReminders()
    {
        dependencies.pushPermissionService = permissions;
        dependencies.pushNotificationRepository = push;
    }
    // Returns with the answers already accepted, so a reminder action started from here no longer
    // depends on the submission.
    std::unique_ptr<Model> onRemindersStep()
    {
        auto model = onGoalStep(readyToSubmitDraft());
        submitFrom(*model);
        EXPECT_EQ(model->currentStep(), Step::reminders);
        return model;
    }

    std::shared_ptr<FakePushPermissionService> permissions = std::make_shared<FakePushPermissionService>();
    std::shared_ptr<FakePushNotificationRepository> push = std::make_shared<FakePushNotificationRepository>();
};

TEST_F(OnboardingReminders, ProvisionalPermissionSavesTheChosenHourWithoutAPrompt)
{
    permissions->status = QStringLiteral("provisional");
    const auto model = onRemindersStep();
    EXPECT_EQ(model->pushStatus(), QStringLiteral("provisional"));
    EXPECT_EQ(model->continueTitle(), QStringLiteral("Save and continue"));
    model->setReminderHour(7);
    // One second past the clock's present uptime puts the tap beyond the 0.4 seconds in which taps
    // after a step change are ignored.
    finish(model->continueTapped(Model::RemindersControl::primary, clock->uptime() + std::chrono::seconds(1)));
    // The log holds "register" alone: provisional permission is enough, and the learner is not
    // asked.
    EXPECT_EQ(permissions->log.calls(), QStringList{QStringLiteral("register")});
    ASSERT_TRUE(push->saved);
    EXPECT_EQ(*push->saved, (NotificationPreferences{.studyRemindersEnabled = true, .deadlineNudgesEnabled = true,
                                                     .paceAlertsEnabled = true, .reminderHourLocal = 7,
                                                     .timezone = QStringLiteral("UTC")}));
    EXPECT_EQ(completions.size(), 1);
    EXPECT_FALSE(model->remindersRunning());
}

TEST_F(OnboardingReminders, ARefusedPromptSavesNothingAndStillHandsOver)
{
    for (const QString& status : {QStringLiteral("denied"), QStringLiteral("notDetermined")}) {
        SCOPED_TRACE(status.toStdString());
        // Handovers are counted afresh for each status, whereas the fakes keep their logs through
        // both passes.
        completions.clear();
        permissions->status = status;
        permissions->grants = false;
        const auto model = onRemindersStep();
        EXPECT_EQ(model->continueTitle(), QStringLiteral("Turn on reminders"));
        finish(model->handleReminders(Model::RemindersControl::primary));
        EXPECT_EQ(push->log.count(QStringLiteral("preferences")), 0);
        EXPECT_EQ(permissions->log.count(QStringLiteral("register")), 0);
        EXPECT_EQ(completions.size(), 1);
    }
    // One request per pass, so a status of "denied" still leads to a request, just as
    // "notDetermined" does.
    EXPECT_EQ(permissions->log.count(QStringLiteral("request")), 2);
}

TEST_F(OnboardingReminders, SkipCallsNoServiceAndAFailedSaveIsOnlyLogged)
{
    const auto model = onRemindersStep();
    finish(model->handleReminders(Model::RemindersControl::skip));
    EXPECT_TRUE(permissions->log.calls().isEmpty());
    EXPECT_TRUE(push->log.calls().isEmpty());
    EXPECT_EQ(completions.size(), 1);

    completions.clear();
    push->fails = true;
    permissions->status = QStringLiteral("authorized");
    // Created after the skip half, just before the model whose save fails, so that its events are
    // the ones counted.
    FeatureLogEvents log;
    const auto second = onRemindersStep();
    finish(second->handleReminders(Model::RemindersControl::primary));
    // The failure shows up once in the log and nowhere in the flow: the handover below still
    // happens.
    EXPECT_EQ(log.count(QStringLiteral("onboarding.reminders.preferences.failed")), 1);
    EXPECT_EQ(completions.size(), 1);
}

// The learner turns reminders on and closes onboarding before the server answered: the preferences
// are still saved.
TEST_F(OnboardingReminders, RemindersTurnedOnAreSavedWhenTheScreenGoesFirst)
{
    permissions->status = QStringLiteral("authorized");
    const auto held = std::make_shared<HeldCall>();
    // The hook holds the preferences update until answer is called, which leaves time to destroy
    // the model in between.
    push->onUpdate = held->hook();
    auto model = onRemindersStep();
    model->setReminderHour(8);
    model->handleReminders(Model::RemindersControl::primary);
    // The update must have reached the repository before the model goes; otherwise the test would
    // cover an action that never got that far.
    ASSERT_TRUE(processEventsUntil([&] { return held->arrivals() > 0; }));
    model.reset();
    // The release lands before the answer.
    settleOrFail(Settling::Held::work);
    held->answer();

    EXPECT_TRUE(processEventsUntil([&] {
        // The fake's saved value is shared with the thread doing the update, so it is read under
        // the fake's mutex. This lock ends with each check, before the one below is taken.
        std::lock_guard lock(push->mutex);
        return push->saved.has_value();
    }));
    std::lock_guard lock(push->mutex);
    ASSERT_TRUE(push->saved);
    EXPECT_EQ(push->saved->reminderHourLocal, 8);
    // The save outlives the model, but the handover does not: with the screen gone, nobody is told
    // that onboarding is complete.
    EXPECT_TRUE(completions.isEmpty());
}

TEST_F(OnboardingReminders, WithoutAPushRepositoryThePrimaryButtonIsAPlainContinue)
{
    // Undoes what the fixture's constructor set, and must come before the model is made.
    dependencies.pushNotificationRepository = nullptr;
    permissions->status = QStringLiteral("authorized");
    const auto model = onRemindersStep();
    EXPECT_EQ(model->continueTitle(), QStringLiteral("Continue"));
    finish(model->handleReminders(Model::RemindersControl::primary));
    // Even with permission granted, the permission service is not called when there is no
    // repository to save to; the button simply hands over.
    EXPECT_TRUE(permissions->log.calls().isEmpty());
    EXPECT_EQ(completions.size(), 1);
}

} // namespace
