/*
 * Checks the default bodies of the remaining ports: documents, onboarding, library, mastery, set
 * files, uploads, study activity and the upload queue. Some defaults answer an empty value, some
 * build on another operation of the same port, and others throw; the throwing ones go through
 * expectDefaultFailures(). The last test installs a translator that marks texts, to tell which
 * failure texts are translated when they are raised.
 */
#include "DefaultBodyCases.h"
#include "support/Mocks/ChatRepositoryMock.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/DurableUploadCoordinatingMock.h"
#include "support/Mocks/FlashcardsRepositoryMock.h"
#include "support/Mocks/LibraryRepositoryMock.h"
#include "support/Mocks/MasteryRepositoryMock.h"
#include "support/Mocks/OnboardingRepositoryMock.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/StudyActivityRepositoryMock.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"
#include "support/Mocks/UploadsRepositoryMock.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QTranslator>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::Return;
using ::testing::Throw;

TEST(DocumentsRepositoryDefaults, IncludeSourceAppliesTheDetectedRoleAndThePlanWritesAreNotConfigured)
{
    MockDocumentsRepository documents;
    // Both values of the flag lead to the same call with the same arguments, so the default body
    // makes no difference between including and excluding.
    EXPECT_CALL(documents, applyDetectedFileRole(QString("set"), QString("hash"))).Times(2);
    documents.includeSource("set", "hash", true);
    documents.includeSource("set", "hash", false);
    EXPECT_TRUE(documents.fileSchedules("set").isEmpty());

    // A default-constructed edit will do, since the call is expected to throw whatever it holds.
    SetFileSourceEdit edit;
    expectDefaultFailures({
        notConfigured("editSource", [&] { documents.editSource("set", "hash", edit); }, "plan/structure"),
        notConfigured("updateSourceSchedule", [&] { documents.updateSourceSchedule("set", {}); },
                      "plan/source-schedule"),
        notConfigured("addAllToPlan", [&] { documents.addAllToPlan("set", {}, {"hash"}); }, "plan/structure"),
        notConfigured("undoAddAllToPlan", [&] { documents.undoAddAllToPlan("set", {}); }, "plan/structure"),
    });
}

TEST(OnboardingRepositoryDefaults, EachNamesItsMissingService)
{
    MockOnboardingRepository onboarding;
    // The text is what tells these failures apart, as the case is the same in each row. Reading
    // and saving the same thing share a text: both study budget rows expect
    // "account/study-budget".
    expectDefaultFailures({
        notConfigured("resolveCurriculum", [&] { onboarding.resolveCurriculum("biology"); }, "curricula/resolve"),
        notConfigured("confirmCurriculum", [&] { onboarding.confirmCurriculum("biology", "c1"); }, "curricula/confirm"),
        notConfigured("studyOptions", [&] { onboarding.studyOptions(); }, "corpus/study-options"),
        notConfigured("createMaterialSubject", [&] { onboarding.createMaterialSubject("Biology"); },
                      "create-flashcard-set"),
        notConfigured("planPreview",
                      [&] {
                          // The outer optional is present and the inner one empty, which passes an
                          // explicit "none". A plain std::nullopt here would make the outer one
                          // empty and mean that nothing was passed.
                          onboarding.planPreview("set", "2026-06-01", "UTC", 1.5, 5, std::nullopt,
                                                 std::optional<std::optional<QString>>(std::nullopt));
                      },
                      "coverage/preview"),
        notConfigured("saveExcludedPageRanges", [&] { onboarding.saveExcludedPageRanges("set", {}); },
                      "coverage/excluded-page-ranges"),
        notConfigured("fetchStudyBudget", [&] { onboarding.fetchStudyBudget(); }, "account/study-budget"),
        notConfigured("saveStudyBudget", [&] { onboarding.saveStudyBudget(30); }, "account/study-budget"),
        notConfigured("fetchUploadIdentity", [&] { onboarding.fetchUploadIdentity("set"); },
                      "account/onboarding/identity"),
        notConfigured("guideMarks", [&] { onboarding.guideMarks(); }, "account/guides"),
        notConfigured("addGuideMarks", [&] { onboarding.addGuideMarks({"home"}); }, "account/guides"),
    });
}

TEST(LibraryAndMasteryDefaults, ReportMovesAsNotFoundAndViewsAsAbsent)
{
    MockLibraryRepository library;
    const SubjectMoveRequest request{SubjectMoveRequest::Kind::file("hash"), "source", "Notes.pdf"};
    // A refusal is an ordinary return value here, and so is the 404 result below: callers of these
    // moves get no exception from the defaults.
    EXPECT_EQ(library.previewSubjectMove(request, "target"), SubjectMovePreview::refused("not_found", std::nullopt));
    EXPECT_EQ(library.readSubjectMove("proposal"), std::nullopt);
    EXPECT_TRUE(library.undoableSubjectMoves().isEmpty());
    // Fields not set here keep their defaults, and the comparison covers the whole result, so the
    // default body may fill in nothing beyond the status and the error.
    ChatActionDecisionResult notFound;
    notFound.status = 404;
    notFound.error = "not_found";
    EXPECT_EQ(library.decideSubjectMove({"proposal", "confirm", std::nullopt, 1, "op"}), notFound);

    MockMasteryRepository mastery;
    EXPECT_EQ(mastery.fetchLoOverview("set"), std::nullopt);
    // Asking for a span and asking for none give the same absent answer, not an empty collection
    // for the second.
    EXPECT_EQ(mastery.fetchSpanObjectives("set", {"0-4"}), std::nullopt);
    EXPECT_EQ(mastery.fetchSpanObjectives("set", {}), std::nullopt);
}

TEST(SetFilesRepositoryDefaults, FilesAndSettingsAreReadTogetherEachWithItsOwnOutcome)
{
    MockSetFilesRepository setFiles;
    EXPECT_EQ(setFiles.fetchUploadPlanStatus("set", "req"), std::nullopt);
    EXPECT_EQ(setFiles.fetchUploadIngestProgress("set", "hash"), std::nullopt);
    EXPECT_EQ(setFiles.fetchLearningPlanConfig("set"), std::nullopt);

    // The files read throws, yet readFilesAndPlanConfig() returns normally and stores the
    // exception in the `files` half.
    EXPECT_CALL(setFiles, fetchSetFilesWithPlanConfig(QString("set"))).WillOnce(Throw(SorvelError::network()));
    const SetFilesAndPlanConfig failedFiles = setFiles.readFilesAndPlanConfig("set");
    // Fatal on purpose: std::rethrow_exception() below requires a non-null exception pointer,
    // which is there when the read has failed.
    ASSERT_FALSE(failedFiles.files.succeeded());
    EXPECT_THROW(std::rethrow_exception(failedFiles.files.error()), SorvelError);
    ASSERT_TRUE(failedFiles.learningPlanConfig.succeeded()) << "the settings are read all the same";
    // value() gives a pointer, so the dereferenced std::nullopt means "read, and there are no
    // settings". A failed read gives a null pointer instead, as checked further down.
    EXPECT_EQ(*failedFiles.learningPlanConfig.value(), std::nullopt);

    // The reverse case: the settings read throws while the files read succeeds.
    class WithSettings final : public MockSetFilesRepository {
    public:
        std::optional<LearningPlanConfig> fetchLearningPlanConfig(const QString&) override
        {
            throw SorvelError::unknown(QString("settings"));
        }
    };
    WithSettings failingSettings;
    EXPECT_CALL(failingSettings, fetchSetFilesWithPlanConfig(QString("set"))).WillOnce(Return(QList<SetFile>{SetFile{}}));
    const SetFilesAndPlanConfig read = failingSettings.readFilesAndPlanConfig("set");
    ASSERT_TRUE(read.files.succeeded());
    EXPECT_EQ(read.files.value()->size(), 1);
    EXPECT_FALSE(read.files.error());
    // Each half holds either a value or an error: the files have a value and no error, the
    // settings an error and a null value pointer.
    EXPECT_EQ(read.learningPlanConfig.value(), nullptr);
    EXPECT_THROW(std::rethrow_exception(read.learningPlanConfig.error()), SorvelError);
}

TEST(UploadsRepositoryDefaults, OnboardingUploadsArePlainUploadsAndTheRestDoesNothing)
{
    MockUploadsRepository uploads;
    int progressCalls = 0;
    // Counts calls, to show that the caller's own handler reaches the plain upload.
    const UploadProgressHandler onProgress = [&](qint64, qint64) { ++progressCalls; };
    // The set and the path arrive unchanged. The request id "request-1" has no place among the
    // three arguments of uploadPdf().
    EXPECT_CALL(uploads, uploadPdf(QString("set"), QString("/tmp/a.pdf"), _))
        .WillOnce([](const QString&, const QString&, const UploadProgressHandler& progress) {
            // Reports progress once from inside the upload, which must show up as one call of the
            // outer handler.
            progress(1, 2);
            return UploadedPdf{"hash", "a.pdf"};
        });
    EXPECT_EQ(uploads.uploadOnboardingPdf("set", "/tmp/a.pdf", "request-1", onProgress), (UploadedPdf{"hash", "a.pdf"}));
    EXPECT_EQ(progressCalls, 1);

    EXPECT_EQ(uploads.loadObjectivePreview("set", "hash"), std::nullopt);
    EXPECT_TRUE(uploads.preparationPlans("set").isEmpty());
    // The next three calls return nothing; what is checked is that they complete without throwing.
    uploads.clearOcrCache();
    uploads.retryPreparation("set", "hash", QString("req"), std::nullopt);
    uploads.setQuestionBankMode("set", "hash", SetFileQuestionBank::Mode::verbatim);
    expectDefaultFailures({
        notConfigured("importAnki", [&] { uploads.importAnki("set", "/tmp/deck.apkg", {}); }, "Anki import"),
    });

    // The study activity port has a single default to check, so it shares this test.
    MockStudyActivityRepository activity;
    expectDefaultFailures({
        notConfigured("fetchStudyActivity", [&] { activity.fetchStudyActivity("Europe/Paris"); }, "Study activity"),
    });
}

TEST(DurableUploadCoordinating, EnqueueQueuesUnderAFreshIdAndAnswersWhatTheQueueAnswers)
{
    MockDurableUploadCoordinating queue;
    const UploadIntent intent{.documentKind = "notes"};
    QList<QUuid> given;
    // The id is left open by the wildcard because enqueue() makes it up; the lambda collects the
    // ids for the comparison below.
    EXPECT_CALL(queue, enqueueUpload(QString("/tmp/a.pdf"), QString("set"), intent, _))
        .Times(2)
        .WillRepeatedly([&](auto&, auto&, auto&, const QUuid& id) {
            given.append(id);
            return id;
        });
    const QUuid first = queue.enqueue("/tmp/a.pdf", "set", intent);
    const QUuid second = queue.enqueue("/tmp/a.pdf", "set", intent);
    // The queue returns the id it was given, so equal lists show both that enqueue() passes the
    // answer back and that the calls kept their order.
    EXPECT_EQ(given, QList<QUuid>({first, second}));
    // The same file, set and intent were queued twice, so the id does not derive from the upload's
    // content.
    EXPECT_NE(first, second);
    EXPECT_FALSE(first.isNull());
}

namespace {

// Stands in for a catalogue: every text of the "sorvel" context comes back marked, with its key.
class MarkingTranslator final : public QTranslator {
public:
    QString translate(const char* context, const char* sourceText, const char* disambiguation, int) const override
    {
        // A null string tells Qt that this translator has no entry, so texts of other contexts
        // stay as they are.
        if (QByteArray(context) != "sorvel")
            return {};
        // The disambiguation pointer is null for texts without a key; "Flashcard editing" then
        // becomes "[Flashcard editing|]".
        const QString key = disambiguation ? QString::fromUtf8(disambiguation) : QString();
        // The two-argument form of arg() replaces both places in one pass, so a "%2" inside the
        // source text would not be filled by mistake.
        return QStringLiteral("[%1|%2]").arg(QString::fromUtf8(sourceText), key);
    }
    // A QTranslator that has loaded no file reports itself empty, and installTranslator() returns
    // false for an empty one, which would stop the test below at its ASSERT.
    bool isEmpty() const override { return false; }
};

} // namespace

TEST(LocalisedDefaults, CarryTheTranslationOfTheCurrentLocale)
{
    // Translators are installed on the application object, so it has to exist first.
    ensureCoreApplication();
    MarkingTranslator translator;
    ASSERT_TRUE(QCoreApplication::installTranslator(&translator));
    MockChatRepository chat;
    MockFlashcardsRepository flashcards;
    MockSubjectPlanRepository plan;
    MockQuizzesRepository quizzes;
    // Rows in brackets expect a text that was looked up at the time of the call, with its key
    // after the bar. "learning-plan-config" comes back unmarked, so that text is not translated.
    // The validation row shows that translation is not limited to the notConfigured case.
    expectDefaultFailures({
        notConfigured("confirmFileChoice",
                      [&] { chat.confirmFileChoice("s", "t", "m", "c", ChatFileChoicePick::withoutFiles(), false); },
                      "[Search these files?|chatHome.files.title]"),
        notConfigured("decideAction", [&] { chat.decideAction("s", "t", "m", {}); },
                      "[Suggested change|chatActions.card.region]"),
        notConfigured("saveCard", [&] { flashcards.FlashcardsRepository::saveCard("s", "c", "{}", {}); }, "[Flashcard editing|]"),
        notConfigured("startTask", [&] { plan.startTask("s", "t", std::nullopt); }, "[Plan task start|]"),
        notConfigured("updateLearningPlanSettings", [&] { plan.updateLearningPlanSettings("s", 0, {}); },
                      "learning-plan-config"),
        validation("readCompletion", [&] { quizzes.readCompletion({"s", "e"}); },
                   "[Completion results are unavailable.|]"),
    });
    // Translators apply to the whole process, and other tests compare unmarked texts such as
    // "Flashcard editing".
    QCoreApplication::removeTranslator(&translator);
}
