/*
 * Drives the onboarding model through its steps and checks what it derives from a draft: current
 * step, step list, validation message and button titles. A case seeds the fake draft repository
 * and the server mocks first and then calls makeModel, since the stored draft decides the opening
 * step. Later edits go in through setDraft on a whole copy of the draft. Reading the server record
 * is a separate task, run to its end with finish. Time comes from the manual clock, so goal dates
 * and tap intervals are exact.
 */
#include "OnboardingFlowFixture.h"

#include "SorvelData/Repositories/OnboardingRepositories.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Foundation/Task.h"
#include "support/CaseNames.h"

#include <QDir>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::Return;

namespace {

class OnboardingSteps : public OnboardingFlowTest {
protected:
    // The id doubles as the title, so selections made from different ids differ in both; the
    // subject is the same for each.
    OnboardingStudySelection selection(const QString& id) const
    {
        return OnboardingStudySelection{.option = {.id = id, .title = id, .subjectName = QStringLiteral("CFA")}};
    }
    // A draft with materials, prepared, with a goal `goalDays` ahead.
    OnboardingDraft materialsDraft(int goalDays = 30) const
    {
        OnboardingDraft draft;
        draft.setMaterialBatch({stagedFile(QStringLiteral("Notes.pdf"), QStringLiteral("h1"))});
        // The goal is counted from the manual clock in UTC, so it stays goalDays ahead whatever
        // the real date is.
        draft.setUpcomingExams({{QStringLiteral("Exam"), dayKey(goalDays)}}, clock->now(), QTimeZone::utc());
        return draft;
    }
};

TEST_F(OnboardingSteps, WithoutADraftTheFlowStartsOnMaterialsAndReadsTheServerOnce)
{
    drafts->stored.reset();
    // Times(1) makes a second fetch fail the test. The second resume below must therefore finish
    // without asking the server again.
    EXPECT_CALL(*onboarding, fetchOnboarding()).Times(1).WillOnce(Return(OnboardingResponse{}));
    const auto model = makeModel();
    EXPECT_EQ(model->currentStep(), Step::materials);
    EXPECT_EQ(model->reminderHour(), 13);
    // Opening the flow on an empty draft writes nothing to the repository.
    EXPECT_EQ(drafts->saves, 0);
    finish(model->resumeFromServerIfNeeded());
    finish(model->resumeFromServerIfNeeded());
    EXPECT_TRUE(model->draft().materialBatch().isEmpty());
}

TEST_F(OnboardingSteps, AnUndecodableStoredDraftCountsAsNone)
{
    const QString path = folder.filePath(QStringLiteral("preferences.json"));
    // A real store on a file in the test's folder takes the place of the fake repository here, so
    // the actual decoding runs.
    UserDefaultsStore store(path);
    UserDefaultsOnboardingDraftRepository repository(store, QStringLiteral("uid-1"), clock, QTimeZone::utc());
    // The text goes under the key the repository itself reports, so it is read as this learner's
    // draft and fails to parse, rather than being missed.
    store.setString(repository.draftKey(), QStringLiteral("{not json"));
    // The replacement has to be in place before makeModel, which builds the model from these
    // dependencies.
    dependencies.draftRepository = std::make_shared<UserDefaultsOnboardingDraftRepository>(repository);
    // The single fetch shows that the broken draft was treated as absent: the flow asks the server
    // just as it does with nothing stored.
    EXPECT_CALL(*onboarding, fetchOnboarding()).Times(1).WillOnce(Return(OnboardingResponse{}));
    const auto model = makeModel();
    EXPECT_EQ(model->currentStep(), Step::materials);
    finish(model->resumeFromServerIfNeeded());
}

// The list arrives as Later (yesterday), Biology notes (given no date here), Also later
// (yesterday). The batch becomes Biology notes, Later, Also later: the undated file comes first,
// and the two with equal dates keep the order in which they arrived.
TEST_F(OnboardingSteps, TheServerRecordFillsTheBatchOldestFirst)
{
    OnboardingResponse response;
    response.firstUploadSetId = QStringLiteral("set-9");
    ON_CALL(*onboarding, fetchOnboarding()).WillByDefault(Return(response));
    const QDateTime day = clock->now();
    SetFile later = readyRecord(QStringLiteral("h-later"), QStringLiteral("Later.pdf"));
    later.uploadDate = day.addDays(-1);
    SetFile alsoLater = readyRecord(QStringLiteral("h-also"), QStringLiteral("Also later.pdf"));
    alsoLater.uploadDate = day.addDays(-1);
    SetFile undated = readyRecord(QStringLiteral("h-first"), QStringLiteral("Biology notes.pdf"));
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(QString("set-9"))).WillByDefault(Return(QList<SetFile>{later, undated, alsoLater}));
    const auto model = makeModel();
    finish(model->resumeFromServerIfNeeded());

    const OnboardingDraft& draft = model->draft();
    EXPECT_EQ(draft.firstUploadedSetId(), QStringLiteral("set-9"));
    QStringList names, hashes;
    for (const auto& file : draft.materialBatch()) {
        names.append(file.fileName);
        hashes.append(file.fileHash.value_or(QString()));
        EXPECT_EQ(file.byteCount, 0);
        // The server has the contents, so the entries only get a path under the staging folder.
        // Nothing exists there and the byte count stays 0; code that opens localURL must expect
        // that.
        EXPECT_TRUE(file.localURL.toLocalFile().startsWith(stagingRoot + u'/')) << file.localURL.toString().toStdString();
        EXPECT_FALSE(QFileInfo::exists(file.localURL.toLocalFile()));
    }
    EXPECT_EQ(names, (QStringList{"Biology notes.pdf", "Later.pdf", "Also later.pdf"}));
    EXPECT_EQ(hashes, (QStringList{"h-first", "h-later", "h-also"}));
    ASSERT_EQ(draft.courseSchedules.size(), 1);
    // The subject name is the first file's name without its extension: "Biology notes.pdf" gives
    // "Biology notes". Sorting therefore also decides the name of the single schedule.
    EXPECT_EQ(draft.courseSchedules.first().subjectName, QStringLiteral("Biology notes"));
    EXPECT_EQ(draft.courseSchedules.first().source, QStringLiteral("manual"));
    // The filled draft was saved as well. The assertion stops the test before the next line would
    // dereference an empty optional.
    ASSERT_TRUE(drafts->stored);
    EXPECT_EQ(drafts->stored->materialBatch(), draft.materialBatch());
}

TEST_F(OnboardingSteps, AnEmptyFileListOrADraftEditedMeanwhileChangesNothing)
{
    OnboardingResponse response;
    response.firstUploadSetId = QStringLiteral("set-9");
    ON_CALL(*onboarding, fetchOnboarding()).WillByDefault(Return(response));
    {
        // Even with a set id on the record, an empty list leaves the draft alone and causes no
        // save.
        ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(::testing::_)).WillByDefault(Return(QList<SetFile>{}));
        const auto model = makeModel();
        finish(model->resumeFromServerIfNeeded());
        EXPECT_TRUE(model->draft().materialBatch().isEmpty());
        EXPECT_EQ(drafts->saves, 0);
    }
    // Declared ahead of the action, which captures it by reference and reads it only when the
    // fetch runs, after the assignment below.
    std::unique_ptr<Model> model;
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(::testing::_)).WillByDefault([&](const QString&) {
        // The learner types while the list is on its way.
        postCall(model.get(), [&] {
            // The blocking connection holds the fetching thread until the edit has run on the
            // model's thread, so the edit is in place before the list is returned. It would
            // deadlock if the fetch ran on the model's own thread.
            OnboardingDraft edited = model->draft();
            edited.noMaterialsYet = true;
            model->setDraft(edited);
        }, Qt::BlockingQueuedConnection);
        return QList<SetFile>{readyRecord(QStringLiteral("h1"))};
    });
    model = makeModel();
    finish(model->resumeFromServerIfNeeded());
    // The file that arrived late is dropped and the learner's edit survives.
    EXPECT_TRUE(model->draft().materialBatch().isEmpty());
    EXPECT_TRUE(model->draft().noMaterialsYet);
}

TEST_F(OnboardingSteps, AStoredDraftResumesItsStepAndAStepPastTheListGivesMaterials)
{
    OnboardingDraft track = materialsDraft();
    // With the batch emptied and a name set, the draft knows its file by name only.
    track.setMaterialBatch({});
    track.materialFileNames = {QStringLiteral("Notes.pdf")};
    track.readingScheduleConfirmed = true;
    // The index counts from zero: 2 is the goal step of materials, readings, track, reminders.
    track.lastStepIndex = 2;
    drafts->stored = track;
    EXPECT_EQ(makeModel()->currentStep(), Step::track);

    OnboardingDraft options;
    options.studyOptionSelections = {selection(QStringLiteral("cfa-1"))};
    // Index 5 lies past the end of the step list. The model falls back to materials and also
    // writes index 0 back, so the stored draft is corrected by opening it.
    options.lastStepIndex = 5;
    drafts->stored = options;
    const auto model = makeModel();
    EXPECT_EQ(model->currentStep(), Step::materials);
    EXPECT_EQ(drafts->stored->lastStepIndex, 0);
}

TEST_F(OnboardingSteps, TheStepListFollowsTheDraft)
{
    OnboardingDraft draft;
    draft.studyOptionSelections = {selection(QStringLiteral("cfa-1"))};
    drafts->stored = draft;
    const auto model = makeModel();
    EXPECT_EQ(model->steps(), (QList<Step>{Step::materials, Step::readings, Step::track, Step::reminders}));
    // A goal 40 days ahead changes the route of a chosen study option: advancing leads to
    // studyDates, and the four steps shrink to two.
    draft.setUpcomingExams({{QStringLiteral("Exam"), dayKey(40)}}, clock->now(), QTimeZone::utc());
    model->setDraft(draft);
    model->advance();
    EXPECT_EQ(model->currentStep(), Step::studyDates);
    EXPECT_EQ(model->steps(), (QList<Step>{Step::studyDates, Step::reminders}));

    // A fresh draft, so that neither the option nor the exam from above influences the list
    // without materials.
    draft = OnboardingDraft{};
    draft.noMaterialsYet = true;
    model->setDraft(draft);
    EXPECT_EQ(model->steps(), (QList<Step>{Step::track, Step::reminders}));
    EXPECT_EQ(Model::stepTitle(Step::track), QStringLiteral("Goal"));
    EXPECT_EQ(Model::stepTitle(Step::studyDates), QStringLiteral("Dates"));
}

// One row of the validation table. The rows are built before a fixture exists, so edit receives
// day as a callback that turns a number of days into a date key from the running test's clock. An
// empty message means that the step lacks nothing.
struct ValidationCase {
    const char* name;
    std::function<void(OnboardingDraft&, const std::function<QString(int)>& day)> edit;
    int lastStep;
    std::optional<QString> message;
};

class OnboardingValidation : public OnboardingSteps, public ::testing::WithParamInterface<ValidationCase> {};

TEST_P(OnboardingValidation, NamesWhatTheStepLacks)
{
    OnboardingDraft draft;
    GetParam().edit(draft, [this](int days) { return dayKey(days); });
    // A negative step: no stored draft, the flow starts on materials.
    if (GetParam().lastStep >= 0) {
        draft.lastStepIndex = GetParam().lastStep;
        drafts->stored = draft;
    }
    const auto model = makeModel();
    // The draft is handed over again after the start: with a negative step the model has not seen
    // it yet.
    model->setDraft(draft);
    EXPECT_EQ(model->validationMessage(), GetParam().message);
}

// The moment given here is a constant, because these lambdas have no access to the fixture's
// clock. The key passed in does come from that clock.
const auto withGoal = [](OnboardingDraft& draft, const QString& key) {
    draft.setUpcomingExams({{QStringLiteral("Exam"), key}}, QDateTime(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc()),
                           QTimeZone::utc());
};

// Each row changes one thing the message depends on. A name of two spaces counts as no name, and
// day(0) is today and so not a future goal, while day(9) is. The index selects the step whose rule
// is tested: 0 materials, 1 readings, 2 track.
INSTANTIATE_TEST_SUITE_P(
    Cases, OnboardingValidation,
    ::testing::Values(
        ValidationCase{"NothingChosen", [](OnboardingDraft&, auto&) {}, 0,
                       QStringLiteral("Choose a study option or upload a PDF to continue.")},
        ValidationCase{"NoSubjectName", [](OnboardingDraft& d, auto&) { d.noMaterialsYet = true; d.noMaterialsSubjectName = QStringLiteral("  "); },
                       -1, QStringLiteral("Name the subject you want to study.")},
        ValidationCase{"FilesWithoutAFutureGoal",
                       [](OnboardingDraft& d, auto& day) { d.materialFileNames = {QStringLiteral("a.pdf")}; withGoal(d, day(0)); }, 0,
                       QStringLiteral("Choose a future exam or mastery date.")},
        ValidationCase{"ReadingsUnconfirmed",
                       [](OnboardingDraft& d, auto& day) { d.materialFileNames = {QStringLiteral("a.pdf")}; withGoal(d, day(9)); }, 1,
                       QStringLiteral("Choose how Sorvel should schedule readings.")},
        ValidationCase{"TrackReady",
                       [](OnboardingDraft& d, auto& day) {
                           d.materialFileNames = {QStringLiteral("a.pdf")};
                           d.readingScheduleConfirmed = true;
                           withGoal(d, day(9));
                       },
                       2, std::nullopt}),
    sorvel::testing::CaseName());

TEST_F(OnboardingSteps, TheTrackButtonNamesTheGoalOfAtMostAHundredUnits)
{
    OnboardingDraft draft = materialsDraft();
    draft.setMaterialBatch({});
    draft.materialFileNames = {QStringLiteral("a.pdf")};
    draft.readingScheduleConfirmed = true;
    draft.lastStepIndex = 2;
    // For this track the button names the major, which is still empty at first, so the title stays
    // general and the step cannot be left.
    draft.studyTrack = OnboardingStudyTrack::course_or_degree;
    drafts->stored = draft;
    const auto model = makeModel();
    ASSERT_EQ(model->currentStep(), Step::track);
    EXPECT_EQ(model->continueTitle(), QStringLiteral("Build plan"));
    EXPECT_FALSE(model->canContinue());

    // The limit is inclusive and counts QString's UTF-16 units: 100 are accepted and shown, while
    // 101 block the step and bring back the general title.
    draft.major = QString(100, u'x');
    model->setDraft(draft);
    EXPECT_EQ(model->continueTitle(), QStringLiteral("Set up ") + QString(100, u'x'));
    EXPECT_TRUE(model->canContinue());
    draft.major = QString(101, u'x');
    model->setDraft(draft);
    EXPECT_EQ(model->continueTitle(), QStringLiteral("Build plan"));
    EXPECT_FALSE(model->canContinue());
}

TEST_F(OnboardingSteps, ButtonTitlesOfTheOtherSteps)
{
    OnboardingDraft draft;
    draft.studyOptionSelections = {selection(QStringLiteral("a")), selection(QStringLiteral("b"))};
    drafts->stored = draft;
    const auto model = makeModel();
    // The number comes from the selections: two give "(2 selected)" here and "2 study options" on
    // the dates step.
    EXPECT_EQ(model->continueTitle(), QStringLiteral("Continue (2 selected)"));
    draft.setUpcomingExams({{QStringLiteral("Exam"), dayKey(40)}}, clock->now(), QTimeZone::utc());
    model->setDraft(draft);
    model->advance();
    EXPECT_EQ(model->continueTitle(), QStringLiteral("Set up 2 study options"));
}

TEST_F(OnboardingSteps, TapsWithinFourTenthsOfASecondOfAStepChangeAreIgnored)
{
    OnboardingDraft draft = materialsDraft();
    draft.setMaterialBatch({});
    draft.materialFileNames = {QStringLiteral("a.pdf")};
    drafts->stored = draft;
    const auto model = makeModel();
    // This accepted tap starts the interval that the later ones are measured against.
    model->continueTapped(Model::RemindersControl::primary, clock->uptime());
    ASSERT_EQ(model->currentStep(), Step::readings);
    // Confirmed beforehand, so that only the time since the step change can hold the next taps
    // back.
    draft.readingScheduleConfirmed = true;
    model->setDraft(draft);
    clock->advance(std::chrono::milliseconds(300));
    model->continueTapped(Model::RemindersControl::primary, clock->uptime());
    model->continueTapped(Model::RemindersControl::primary, clock->uptime());
    EXPECT_EQ(model->currentStep(), Step::readings);
    // Now exactly 400 ms after the change, which is enough. The ignored taps at 300 ms did not
    // restart the wait, or this one, 100 ms later, would be ignored too.
    clock->advance(std::chrono::milliseconds(100));
    model->continueTapped(Model::RemindersControl::primary, clock->uptime());
    EXPECT_EQ(model->currentStep(), Step::track);
}

TEST_F(OnboardingSteps, FromMaterialsWithFilesTheResumeRuleChoosesTheNextStep)
{
    OnboardingDraft draft = materialsDraft();
    draft.materialPreparationComplete = true;
    drafts->stored = draft;
    auto model = makeModel();
    model->setDraft(draft);
    model->advance();
    EXPECT_EQ(model->currentStep(), Step::readings);

    draft.readingScheduleConfirmed = true;
    draft.lastStepIndex = 2;
    // The repository is not reseeded, so this model starts from whatever it holds after the first
    // run; setDraft then supplies the confirmed readings, and advancing arrives at track.
    model = makeModel();
    model->setDraft(draft);
    model->advance();
    EXPECT_EQ(model->currentStep(), Step::track);
}

TEST_F(OnboardingSteps, BackIsNothingWithoutMaterialsAndResetsTheChosenOptionsDates)
{
    OnboardingDraft draft;
    draft.noMaterialsYet = true;
    draft.noMaterialsSubjectName = QStringLiteral("Biology");
    draft.lastStepIndex = 2;
    drafts->stored = draft;
    auto model = makeModel();
    // Without materials the list begins with track, so there is nothing to go back to: the step
    // stays and no save is made.
    const Step before = model->currentStep();
    const int saves = drafts->saves;
    model->goBack();
    EXPECT_EQ(model->currentStep(), before);
    EXPECT_EQ(drafts->saves, saves);

    OnboardingDraft options;
    options.studyOptionSelections = {selection(QStringLiteral("a"))};
    options.setUpcomingExams({{QStringLiteral("Exam"), dayKey(40)}}, clock->now(), QTimeZone::utc());
    options.reviewStartDate = dayKey(10);
    drafts->stored = options;
    model = makeModel();
    model->advance();
    ASSERT_EQ(model->currentStep(), Step::studyDates);
    OnboardingDraft chosen = model->draft();
    // Moves the review start from day 10 to day 3 on the dates step. Going back must discard day
    // 3; the check does not fix which date replaces it.
    chosen.reviewStartDate = dayKey(3);
    model->setDraft(chosen);
    model->goBack();
    EXPECT_EQ(model->currentStep(), Step::materials);
    EXPECT_NE(model->draft().reviewStartDate, dayKey(3));
    EXPECT_EQ(drafts->stored->lastStepIndex, 0);
}

} // namespace
