/*
 * Tests the decorators that put a pause before a repository's reads. A shared template runs each
 * listed operation of a port on a worker thread, through the decorator, into a repository that
 * records calls, while a fake clock records the pauses asked for. Matching the two records shows
 * that the operation arrived once under its own label and that a pause came just for the labels
 * named as reads. The last test makes a read on the application's thread, where no pause is
 * expected.
 */
#include "SorvelData/Repositories/DelayedReadRepositories.h"

#include "support/RecordingRepositories.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <mutex>
#include <thread>

namespace sorvel::testing {
namespace delayed_read_tests {

using namespace std::chrono_literals;

// Notes each pause asked of it and returns at once.
class PauseRecordingClock final : public Clock {
public:
    // Both time readings come from the system clock; sleep is the one operation replaced, so the
    // tests do not wait out the 300 ms.
    QDateTime now() const override { return Clock::system()->now(); }
    std::chrono::nanoseconds uptime() const override { return Clock::system()->uptime(); }
    void sleep(std::chrono::nanoseconds duration) override
    {
        // sleep runs on the worker thread while takePauses runs on the test's own thread, so both
        // take the lock before touching the list.
        std::lock_guard lock(mutex_);
        pauses_ << duration;
    }

    QList<std::chrono::nanoseconds> takePauses()
    {
        std::lock_guard lock(mutex_);
        // Hands over the pauses and leaves an empty list, so each call of the loop below is judged
        // by its own pauses.
        return std::exchange(pauses_, {});
    }

private:
    std::mutex mutex_;
    QList<std::chrono::nanoseconds> pauses_;
};

// Each operation of the port, called on the read-delaying decorator from a worker thread, reaches
// the repository under it once as itself, after one pause of the delay for the operations in
// `reads` and none for every other.
template <class Delayed, class Recording, class Port>
void expectOnlyReadsDelayed(const QList<RepositoryCall<Port>>& calls, const QStringList& reads)
{
    // The test keeps its own pointers to the recorder and the clock, since the decorator gives no
    // view of what it passed on or how long it paused.
    auto inner = std::make_shared<Recording>();
    auto clock = std::make_shared<PauseRecordingClock>();
    Delayed delayed(inner, ReadDelay{clock, 300ms});
    QStringList labels;
    for (const RepositoryCall<Port>& call : calls) {
        SCOPED_TRACE(call.label.toStdString());
        labels << call.label;
        // The recorder adds to one list, so it is cleared before each call; otherwise the
        // comparison below would also see the labels of earlier calls.
        inner->calls.clear();
        // The worker thread is needed because a read on the application's thread is not delayed.
        // Joining at once means the call has finished before its record is read, and one operation
        // cannot overlap the next.
        std::thread([&] { call.call(delayed); }).join();
        // Comparing the whole list catches a call that was lost, made twice or passed on to a
        // different operation.
        EXPECT_EQ(inner->calls, QStringList{call.label});
        // The expected value is a list, so a second pause or one of another length fails as surely
        // as a missing one. For a label not in `reads`, the list must be empty.
        const QList<std::chrono::nanoseconds> expected =
            reads.contains(call.label) ? QList<std::chrono::nanoseconds>{300ms} : QList<std::chrono::nanoseconds>{};
        EXPECT_EQ(clock->takePauses(), expected);
    }
    // Checks the other direction: a name in `reads` that matches no operation, through a typing
    // slip or a rename, would otherwise never be looked at by the loop above.
    for (const QString& read : reads)
        EXPECT_TRUE(labels.contains(read)) << "no such operation: " << read.toStdString();
}

// One call per port. An operation that should be delayed must be named in its port's list here; an
// unnamed one is expected to go through with no pause.
TEST(DelayedReadRepositoriesTest, EveryPortAnswersItsReadsAfterThePauseAndTheRestAtOnce)
{
    // The decorator and the recorder are named explicitly, while the port type is deduced from the
    // list of calls.
    expectOnlyReadsDelayed<DelayedReadAccountRepository, CallRecordingAccountRepository>(
        everyCallOfAccountRepository(), {"fetchProfile", "listSessions", "fetchTwoFactorStatus"});
    expectOnlyReadsDelayed<DelayedReadChatRepository, CallRecordingChatRepository>(
        everyCallOfChatRepository(), {"listConversations", "listMessages", "imageURL", "fetchCapabilities"});
    expectOnlyReadsDelayed<DelayedReadDocumentsRepository, CallRecordingDocumentsRepository>(
        everyCallOfDocumentsRepository(), {"listDocuments", "fetchDocument", "fetchExcludedFileHashes", "fileSchedules"});
    expectOnlyReadsDelayed<DelayedReadFlashcardMediaRepository, CallRecordingFlashcardMediaRepository>(
        everyCallOfFlashcardMediaRepository(), {"hydrateHTML"});
    expectOnlyReadsDelayed<DelayedReadFlashcardSetsRepository, CallRecordingFlashcardSetsRepository>(
        everyCallOfFlashcardSetsRepository(), {"fetchFlashcardSets", "fetchFlashcardSet"});
    // Labels are compared whole, so "loadReviewSession#2" and "loadReviewSession#3" are operations
    // of their own and each has to be listed beside the plain name.
    expectOnlyReadsDelayed<DelayedReadFlashcardsRepository, CallRecordingFlashcardsRepository>(
        everyCallOfFlashcardsRepository(),
        {"fetchFlashcards", "listCardMetas", "listFlashcards", "loadReviewSession", "loadReviewSession#2",
         "loadReviewSession#3", "fetchCachedQuickStats", "loadLearnedToday", "fetchTargetNewCardsPerDay", "exportApkg",
         "previewIntervals"});
    expectOnlyReadsDelayed<DelayedReadImageOcclusionRepository, CallRecordingImageOcclusionRepository>(
        everyCallOfImageOcclusionRepository(), {"fetchFigureIndex", "fetchFigureImageURL"});
    // Previews count as reads here: previewSubjectMove is expected to wait just as fetchLibrary
    // does.
    expectOnlyReadsDelayed<DelayedReadLibraryRepository, CallRecordingLibraryRepository>(
        everyCallOfLibraryRepository(), {"fetchLibrary", "previewSubjectMove", "readSubjectMove", "undoableSubjectMoves"});
    expectOnlyReadsDelayed<DelayedReadMasteryRepository, CallRecordingMasteryRepository>(
        everyCallOfMasteryRepository(), {"fetchMasterySnapshot", "fetchQuizLoProgress", "fetchLoOverview", "fetchSpanObjectives"});
    expectOnlyReadsDelayed<DelayedReadOnboardingRepository, CallRecordingOnboardingRepository>(
        everyCallOfOnboardingRepository(), {"resolveCurriculum", "studyOptions", "fetchOnboarding", "planPreview",
                                            "fetchStudyBudget", "fetchUploadIdentity", "guideMarks"});
    expectOnlyReadsDelayed<DelayedReadPlannerHomeRepository, CallRecordingPlannerHomeRepository>(
        everyCallOfPlannerHomeRepository(), {"fetchPlannerHome", "fetchPlannerToday"});
    expectOnlyReadsDelayed<DelayedReadPushNotificationRepository, CallRecordingPushNotificationRepository>(
        everyCallOfPushNotificationRepository(), {"fetchPreferences"});
    // The list goes by label, not by a name prefix: importRequestStatus and figureImageURL are
    // expected to pause as well as the operations starting with read, list or count.
    expectOnlyReadsDelayed<DelayedReadQuizzesRepository, CallRecordingQuizzesRepository>(
        everyCallOfQuizzesRepository(),
        {"readCompletion", "readCompletionObjectives", "readAttemptObjectives", "listQuizzes", "countQuizzes",
         "listImportQuizzes", "importRequestStatus", "readQuiz", "readAttempt", "readQuizAttempt", "figureImageURL"});
    expectOnlyReadsDelayed<DelayedReadSavedExhibitsRepository, CallRecordingSavedExhibitsRepository>(
        everyCallOfSavedExhibitsRepository(), {"fetchSavedExhibits"});
    expectOnlyReadsDelayed<DelayedReadSetFilesRepository, CallRecordingSetFilesRepository>(
        everyCallOfSetFilesRepository(),
        {"fetchUploadPlanStatus", "fetchSubjectBuildMetadata", "fetchSetFilesWithPlanConfig", "fetchUploadIngestProgress",
         "fetchLearningPlanConfig", "readFilesAndPlanConfig"});
    // Both ways of reading study activity are delayed, the recent events as well as the summary.
    expectOnlyReadsDelayed<DelayedReadStudyActivityRepository, CallRecordingStudyActivityRepository>(
        everyCallOfStudyActivityRepository(), {"loadRecentEvents", "fetchStudyActivity"});
    expectOnlyReadsDelayed<DelayedReadSubjectPlanRepository, CallRecordingSubjectPlanRepository>(
        everyCallOfSubjectPlanRepository(),
        {"fetchDoneToday", "fetchPlanSnapshot", "fetchPlanWithBarrier", "fetchLearningPlanSettings", "fetchQuizArtifact",
         "fetchNarrationArtifact", "getNarrationArtifactForPage", "fetchSectionSchedules", "fetchCoverageUnits",
         "fetchStudyFocuses"});
    expectOnlyReadsDelayed<DelayedReadSupportRepository, CallRecordingSupportRepository>(everyCallOfSupportRepository(),
                                                                                     {"fetchThread"});
    expectOnlyReadsDelayed<DelayedReadTovoRepository, CallRecordingTovoRepository>(everyCallOfTovoRepository(),
                                                                               {"fetchBootstrap", "fetchProfile"});
    // Downloads, cached look-ups and searches are delayed with the plain fetches, so downloadPdf,
    // cachedOcrBundle and searchFile each expect one pause.
    expectOnlyReadsDelayed<DelayedReadUploadsRepository, CallRecordingUploadsRepository>(
        everyCallOfUploadsRepository(), {"downloadPdf", "fetchChapters", "fetchOutlines", "loadObjectivePreview",
                                         "fetchPdfURL", "cachedOcrBundle", "fetchOcrBundle", "searchFile",
                                         "preparationPlans"});
}

// A read on the application's thread would hold the screen still rather than arrive late.
TEST(DelayedReadRepositoriesTest, AReadOnTheApplicationsThreadAnswersAtOnce)
{
    // In Qt the application's thread is the one its QCoreApplication object belongs to, so that
    // object must exist before the call below for this thread to count as it.
    ensureCoreApplication();
    auto inner = std::make_shared<CallRecordingChatRepository>();
    auto clock = std::make_shared<PauseRecordingClock>();
    DelayedReadChatRepository delayed(inner, ReadDelay{clock, 300ms});
    // Called directly on the test's thread, unlike the calls in the template, which go through a
    // worker.
    delayed.listConversations(calledSubject);
    EXPECT_EQ(inner->calls, QStringList{"listConversations"});
    // The delay is the same 300 ms as above and listConversations is a delayed read there, so the
    // missing pause comes from the calling thread alone.
    EXPECT_TRUE(clock->takePauses().isEmpty());
}

} // namespace delayed_read_tests
} // namespace sorvel::testing
