/*
 * Makes repository reads slow on purpose, so that callers can be run against results that come in
 * late or out of order. ReadDelay holds the wait, and each decorator is a Forwarding class with
 * some reads overridden, built from the repository it wraps and its own copy of a ReadDelay.
 * Copies of one ReadDelay point to the same clock and the same random source, so decorators built
 * from one value share both. A read without an override here takes the undelayed path of the
 * Forwarding base, so a read added to a port stays fast until the matching class overrides it too.
 */
#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/ForwardingAccountRepository.h"
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"
#include "SorvelDomain/Repositories/ForwardingDocumentsRepository.h"
#include "SorvelDomain/Repositories/ForwardingFlashcardMediaRepository.h"
#include "SorvelDomain/Repositories/ForwardingFlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/ForwardingFlashcardsRepository.h"
#include "SorvelDomain/Repositories/ForwardingImageOcclusionRepository.h"
#include "SorvelDomain/Repositories/ForwardingLibraryRepository.h"
#include "SorvelDomain/Repositories/ForwardingMasteryRepository.h"
#include "SorvelDomain/Repositories/ForwardingOnboardingRepository.h"
#include "SorvelDomain/Repositories/ForwardingPushNotificationRepository.h"
#include "SorvelDomain/Repositories/ForwardingQuizzesRepository.h"
#include "SorvelDomain/Repositories/ForwardingSavedExhibitsRepository.h"
#include "SorvelDomain/Repositories/ForwardingSetFilesRepository.h"
#include "SorvelDomain/Repositories/ForwardingStudyActivityRepository.h"
#include "SorvelDomain/Repositories/ForwardingSubjectPlanRepository.h"
#include "SorvelDomain/Repositories/ForwardingSupportRepository.h"
#include "SorvelDomain/Repositories/ForwardingTovoRepository.h"
#include "SorvelDomain/Repositories/ForwardingUploadsRepository.h"

#include <chrono>
#include <memory>

// Decorators that answer every read of a port after a pause, for the tests that meet a load ending
// after the learner moved on: one per port, each overriding the port's reads (the operations that
// fetch, list or load without changing anything, and that may block) and forwarding the rest at
// once. Writes, and the reads that return at once (a stream started, a flag, the session id), are
// never delayed. Any thread, as the ports are.
namespace sorvel {

// The pause before a delayed read is answered: `duration` slept on `clock` by the thread that reads,
// cut short with CancellationError when the task that reads is cancelled. A read made on the
// application's own thread is answered at once: there it would only hold the screen still, never
// arrive late.
struct ReadDelay {
    // Shared, not owned alone: when a test supplies a clock it controls, every decorator given a
    // copy of this ReadDelay waits on that same clock. The member has no default clock, so whoever
    // builds a ReadDelay must set it.
    std::shared_ptr<Clock> clock;
    // Zero unless set. It plays no part once `shuffle` is set, since the pause is then drawn
    // rather than fixed.
    std::chrono::milliseconds duration{0};
    // When set, each read's pause is drawn from it instead, 0 to `shuffleSpan`: reads started in
    // one order answer in another.
    std::shared_ptr<RandomSource> shuffle{};
    // Upper end of a drawn pause, one second. Two reads started together that draw 700 ms and 200
    // ms answer in reverse order, the second 500 ms ahead of the first. Being static, it is no
    // part of the aggregate, so a ReadDelay is still initialised from clock, duration and shuffle
    // alone.
    static constexpr std::chrono::milliseconds shuffleSpan{1000};

    // Blocks the calling thread, so the references a read was given stay valid for the whole wait.
    // The CancellationError leaves through the read that paused, so a caller must expect it even
    // from a repository that does not throw. Being const, it leaves the ReadDelay unchanged, and
    // one value can serve any number of reads.
    void pause() const;
};

// Both the list and the single subject are delayed, each by its own pause. A screen that loads the
// list and then one subject waits twice: with a duration of 300 ms that adds 600 ms.
class DelayedReadFlashcardSetsRepository final : public ForwardingFlashcardSetsRepository {
public:
    // `base` is named by the port's interface, so any implementation of it can be wrapped. `delay`
    // is taken by value: changing the caller's ReadDelay afterwards does not alter the duration
    // used here.
    DelayedReadFlashcardSetsRepository(std::shared_ptr<FlashcardSetsRepository> base, ReadDelay delay);

    QList<FlashcardSet> fetchFlashcardSets() override;
    // An empty optional is an answer like any other, so a caller also has to cope with "no such
    // subject" coming in late.
    std::optional<FlashcardSet> fetchFlashcardSet(const QString& setId) override;

private:
    // A copy for this decorator alone, though its clock and random source are still shared with
    // the other copies.
    ReadDelay delay_;
};

// Covers the reads of one subject's cards. Whatever records a review or edits a card is not
// overridden, so a write started after a read can finish before that read answers.
class DelayedReadFlashcardsRepository final : public ForwardingFlashcardsRepository {
public:
    DelayedReadFlashcardsRepository(std::shared_ptr<FlashcardsRepository> base, ReadDelay delay);

    QList<Flashcard> fetchFlashcards(const QString& setId) override;
    QList<CardMeta> listCardMetas(const QString& setId) override;
    QList<Flashcard> listFlashcards(const QString& setId, const std::optional<FlashcardFileScope>& scope) override;
    // The three overloads are overridden together. Left out, an overload would be hidden by its
    // namesakes for callers holding this class, and callers holding the port would reach it
    // without the pause.
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 dailyNewCardLimit) override;
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                             const std::optional<FlashcardFileScope>& scope) override;
    FlashcardReviewSession loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay, bool readsStoredTarget,
                                             const std::optional<FlashcardFileScope>& scope) override;
    QuickStats fetchCachedQuickStats(const QString& setId) override;
    qint64 loadLearnedToday(const QString& setId) override;
    std::optional<qint64> fetchTargetNewCardsPerDay(const QString& setId) override;
    // Counted as a read because it only gathers cards into a package. An absent `cardIds` differs
    // from an empty list, so the optional must reach the wrapped repository as it came.
    FlashcardApkgExport exportApkg(const QString& setId, const std::optional<QList<QString>>& cardIds) override;
    // `now` is fixed by the caller before the call, so the pause does not shift the instant the
    // intervals are worked out from.
    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
    previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now) override;

private:
    ReadDelay delay_;
};

// Only the rewriting of card HTML is slowed here. A card's text can therefore be on hand well
// before the HTML with its media is.
class DelayedReadFlashcardMediaRepository final : public ForwardingFlashcardMediaRepository {
public:
    DelayedReadFlashcardMediaRepository(std::shared_ptr<FlashcardMediaRepository> base, ReadDelay delay);

    QString hydrateHTML(const QString& setId, const QString& html) override;

private:
    ReadDelay delay_;
};

// Covers quiz lists, single quizzes, attempts and completions. Saving or finishing an attempt is
// not among the overrides, so a delayed readAttempt may answer after a later save has gone
// through, which is the overlap callers have to handle.
class DelayedReadQuizzesRepository final : public ForwardingQuizzesRepository {
public:
    DelayedReadQuizzesRepository(std::shared_ptr<QuizzesRepository> base, ReadDelay delay);

    QuizCompletionReadResult readCompletion(const QuizCompletionReference& reference) override;
    QuizCompletionObjectivesResult readCompletionObjectives(const QuizCompletionReference& reference) override;
    QuizCompletionObjectives readAttemptObjectives(const QString& setId, const QString& quizId) override;
    QList<Quiz> listQuizzes(const QString& setId) override;
    std::optional<qint64> countQuizzes(const QString& setId) override;
    QList<Quiz> listImportQuizzes(const QString& setId) override;
    // A status that callers may ask for repeatedly, and each call pauses anew: ten polls with a
    // duration of 500 ms add five seconds in all.
    QuizImportRequestStatus importRequestStatus(const QString& setId, const QString& requestId) override;
    Quiz readQuiz(const QString& setId, const QString& quizId) override;
    QuizAttemptReadResult readAttempt(const QString& setId, const QString& quizId,
                                      const QuizAttemptAuthorityContext& authority) override;
    // `preloaded` is an attempt the caller may already hold. It is passed by reference and must
    // outlive the pause, which it does because the call blocks until it has its answer.
    QuizAttemptReadResult readQuizAttempt(const QString& setId, const QString& quizId,
                                          const QuizAttemptAuthorityContext& authority,
                                          const std::optional<QuizAttemptReadResult>& preloaded) override;
    std::optional<QString> figureImageURL(const QString& setId, const QString& hash) override;

private:
    ReadDelay delay_;
};

// Slows the thread list, the messages, image addresses and the capabilities. Sending is left
// alone, so an answer to a new question can arrive before the message list asked for earlier; a
// caller that replaces its messages with the late list must allow for that.
class DelayedReadChatRepository final : public ForwardingChatRepository {
public:
    DelayedReadChatRepository(std::shared_ptr<ChatRepository> base, ReadDelay delay);

    QList<ChatThread> listConversations(const QString& setId) override;
    QList<ChatMessage> listMessages(const QString& setId, const QString& conversationId) override;
    QString imageURL(const QString& setId, const QString& fileHash) override;
    ChatScopeCapabilities fetchCapabilities() override;

private:
    ReadDelay delay_;
};

// The list, the document, the excluded hashes and the schedules are separate reads with separate
// pauses. With `shuffle` set they may come back in any order, so no caller may count on the list
// being there first.
class DelayedReadDocumentsRepository final : public ForwardingDocumentsRepository {
public:
    DelayedReadDocumentsRepository(std::shared_ptr<DocumentsRepository> base, ReadDelay delay);

    QList<SetDocumentListItem> listDocuments(const QString& setId) override;
    SetDocument fetchDocument(const QString& setId, const QString& documentId) override;
    QSet<QString> fetchExcludedFileHashes(const QString& setId) override;
    QMap<QString, SetFileSchedule> fileSchedules(const QString& setId) override;

private:
    ReadDelay delay_;
};

// Covers the reads around an uploaded file; sending a file up is not overridden and goes ahead
// without a pause.
class DelayedReadUploadsRepository final : public ForwardingUploadsRepository {
public:
    DelayedReadUploadsRepository(std::shared_ptr<UploadsRepository> base, ReadDelay delay);

    // Counted as a read though it fetches a whole file: nothing changes for the subject. The pause
    // comes on top of the time the transfer itself takes.
    QString downloadPdf(const QString& remoteAddress) override;
    QList<PdfChapter> fetchChapters(const QString& setId, const QString& fileHash) override;
    QList<PdfChapter> fetchOutlines(const QString& setId, const QString& fileHash) override;
    std::optional<UploadObjectivePreview> loadObjectivePreview(const QString& setId, const QString& fileHash) override;
    PdfViewUrl fetchPdfURL(const QString& setId, const QString& fileHash) override;
    // Delayed like fetchOcrBundle although it asks for a cached result, so a caller that tries the
    // cache first and then fetches pauses twice on a miss.
    std::optional<OcrBundle> cachedOcrBundle(const QString& setId, const QString& fileHash) override;
    OcrBundle fetchOcrBundle(const QString& setId, const QString& fileHash) override;
    UploadSemanticSearchResult searchFile(const QString& setId, const QString& fileHash, const QString& query,
                                          std::optional<qint64> topK) override;
    QList<PdfUploadPlanStatus> preparationPlans(const QString& setId) override;

private:
    ReadDelay delay_;
};

// Has one read to slow. Saving or removing an exhibit passes straight through, so a list asked for
// before such a change can answer after it.
class DelayedReadSavedExhibitsRepository final : public ForwardingSavedExhibitsRepository {
public:
    DelayedReadSavedExhibitsRepository(std::shared_ptr<SavedExhibitsRepository> base, ReadDelay delay);

    QList<SavedExhibit> fetchSavedExhibits(const QString& setId) override;

private:
    ReadDelay delay_;
};

// Covers the file list, the plan settings and the progress of uploads and builds. A progress read
// that answers late may describe an earlier stage than one already shown.
class DelayedReadSetFilesRepository final : public ForwardingSetFilesRepository {
public:
    DelayedReadSetFilesRepository(std::shared_ptr<SetFilesRepository> base, ReadDelay delay);

    std::optional<PdfUploadPlanStatus> fetchUploadPlanStatus(const QString& setId, const QString& requestId) override;
    std::optional<SubjectBuildMetadata> fetchSubjectBuildMetadata(const QString& setId) override;
    QList<SetFile> fetchSetFilesWithPlanConfig(const QString& setId) override;
    std::optional<UploadIngestProgress>
    fetchUploadIngestProgress(const QString& setId, const QString& fileHash) override;
    std::optional<LearningPlanConfig> fetchLearningPlanConfig(const QString& setId) override;
    // Returns the files and the plan settings from one call, so the pair costs one pause here,
    // against two when each is read by itself.
    SetFilesAndPlanConfig readFilesAndPlanConfig(const QString& setId) override;

private:
    ReadDelay delay_;
};

// Profile, sessions and two-factor status are three independent reads, so one can still be pending
// when the others have answered.
class DelayedReadAccountRepository final : public ForwardingAccountRepository {
public:
    DelayedReadAccountRepository(std::shared_ptr<AccountRepository> base, ReadDelay delay);

    AccountProfile fetchProfile() override;
    QList<AccountSession> listSessions() override;
    AccountTwoFactorStatus fetchTwoFactorStatus() override;

private:
    ReadDelay delay_;
};

// Both reads take their bounds from the caller, `limit` and `timeZone`, and those values are
// settled before the pause begins.
class DelayedReadStudyActivityRepository final : public ForwardingStudyActivityRepository {
public:
    DelayedReadStudyActivityRepository(std::shared_ptr<StudyActivityRepository> base, ReadDelay delay);

    QList<StudyActivityEvent> loadRecentEvents(qint64 limit) override;
    StudyActivityResponse fetchStudyActivity(const QString& timeZone) override;

private:
    ReadDelay delay_;
};

// Covers the lookups made while a learner sets up a subject. Answers typed in the meantime are not
// held back, so a delayed result may belong to input that has since changed.
class DelayedReadOnboardingRepository final : public ForwardingOnboardingRepository {
public:
    DelayedReadOnboardingRepository(std::shared_ptr<OnboardingRepository> base, ReadDelay delay);

    OnboardingCurriculumResolution resolveCurriculum(const QString& input) override;
    QList<OnboardingStudyOption> studyOptions() override;
    OnboardingResponse fetchOnboarding() override;
    // `reviewStartDate` is an optional inside an optional and so has three states: absent, present
    // but empty, and present with a date. Flattening it on the way through would lose the
    // difference between the first two.
    OnboardingPlanPreview planPreview(const QString& setId, const QString& examDate, const QString& timeZone,
                                      std::optional<double> targetStudyHoursPerDay,
                                      std::optional<qint64> weeklyStudyDays,
                                      const std::optional<QList<OnboardingPageRange>>& excludedPageRanges,
                                      const std::optional<std::optional<QString>>& reviewStartDate) override;
    std::optional<qint64> fetchStudyBudget() override;
    UploadIdentity fetchUploadIdentity(const QString& setId) override;
    QMap<QString, double> guideMarks() override;

private:
    ReadDelay delay_;
};

// Covers the plan and what hangs from it: tasks, schedules, coverage and focuses. Completing a
// task or changing a setting is not overridden, so a snapshot can answer after the plan it
// describes has moved on.
class DelayedReadSubjectPlanRepository final : public ForwardingSubjectPlanRepository {
public:
    DelayedReadSubjectPlanRepository(std::shared_ptr<SubjectPlanRepository> base, ReadDelay delay);

    QList<DoneTodayItem> fetchDoneToday(const QString& setId) override;
    std::optional<SubjectPlanSnapshot> fetchPlanSnapshot(const QString& setId, bool projectionOnly) override;
    // Delayed in its own right, separately from fetchPlanSnapshot, so the two can answer in either
    // order under `shuffle`.
    PlanSnapshotReadResult fetchPlanWithBarrier(const QString& setId, bool projectionOnly) override;
    LearningPlanSettingsSnapshot fetchLearningPlanSettings(const QString& setId) override;
    PlanTaskArtifactResponse fetchQuizArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskArtifactResponse fetchNarrationArtifact(const QString& setId, const QString& taskId) override;
    PlanTaskArtifactResponse getNarrationArtifactForPage(const QString& setId, const QString& fileHash,
                                                         qint64 pageIndex) override;
    QList<SectionScheduleSource> fetchSectionSchedules(const QString& setId) override;
    CoverageUnitsResponse fetchCoverageUnits(const QString& setId) override;
    StudyFocuses fetchStudyFocuses(const QString& setId) override;

private:
    ReadDelay delay_;
};

// Both reads take a time zone from the caller, optional for the day's plan and required for the
// home page.
class DelayedReadPlannerHomeRepository final : public ForwardingPlannerHomeRepository {
public:
    DelayedReadPlannerHomeRepository(std::shared_ptr<PlannerHomeRepository> base, ReadDelay delay);

    PlannerHomeResponse fetchPlannerHome(const QString& date, const QString& timeZone) override;
    std::optional<PlannerTodayResponse> fetchPlannerToday(const std::optional<QString>& timeZone) override;

private:
    ReadDelay delay_;
};

// Only reading the preferences waits. A preference changed while that read is pending may be
// followed by an answer that still holds the old value.
class DelayedReadPushNotificationRepository final : public ForwardingPushNotificationRepository {
public:
    DelayedReadPushNotificationRepository(std::shared_ptr<PushNotificationRepository> base, ReadDelay delay);

    NotificationPreferences fetchPreferences() override;

private:
    ReadDelay delay_;
};

// Four reads, at the level of the subject, one quiz, the overview and a list of spans, each with
// its own pause.
class DelayedReadMasteryRepository final : public ForwardingMasteryRepository {
public:
    DelayedReadMasteryRepository(std::shared_ptr<MasteryRepository> base, ReadDelay delay);

    SubjectMasterySnapshot fetchMasterySnapshot(const QString& setId) override;
    QuizLoProgress fetchQuizLoProgress(const QString& setId, const QString& quizId) override;
    std::optional<SubjectLoOverview> fetchLoOverview(const QString& setId) override;
    std::optional<SpanObjectives> fetchSpanObjectives(const QString& setId, const QList<QString>& spans) override;

private:
    ReadDelay delay_;
};

// Bootstrap and profile are paused separately, so neither can be taken as proof that the other has
// arrived.
class DelayedReadTovoRepository final : public ForwardingTovoRepository {
public:
    DelayedReadTovoRepository(std::shared_ptr<TovoRepository> base, ReadDelay delay);

    TovoBootstrapResponse fetchBootstrap() override;
    TovoProfile fetchProfile() override;

private:
    ReadDelay delay_;
};

// Only fetching the thread waits; a message sent in the meantime is not held back by it.
class DelayedReadSupportRepository final : public ForwardingSupportRepository {
public:
    DelayedReadSupportRepository(std::shared_ptr<SupportRepository> base, ReadDelay delay);

    SupportSnapshot fetchThread() override;

private:
    ReadDelay delay_;
};

// The index and an image's address are two steps for a caller that needs a path from the first to
// ask for the second, so such a caller pauses twice.
class DelayedReadImageOcclusionRepository final : public ForwardingImageOcclusionRepository {
public:
    DelayedReadImageOcclusionRepository(std::shared_ptr<ImageOcclusionRepository> base, ReadDelay delay);

    OcclusionFigureIndex fetchFigureIndex(const QString& setId, const QString& fileHash) override;
    std::optional<QUrl> fetchFigureImageURL(const QString& setId, const QString& storagePath) override;

private:
    ReadDelay delay_;
};

// Covers the library and the reads about moving subjects. previewSubjectMove is here because it
// only works out what a move would do; carrying the move out is a write and goes through at once.
class DelayedReadLibraryRepository final : public ForwardingLibraryRepository {
public:
    DelayedReadLibraryRepository(std::shared_ptr<LibraryRepository> base, ReadDelay delay);

    LibraryState fetchLibrary() override;
    SubjectMovePreview previewSubjectMove(const SubjectMoveRequest& request, const QString& targetSetId) override;
    std::optional<ChatActionProposal> readSubjectMove(const QString& proposalId) override;
    QList<UndoableSubjectMove> undoableSubjectMoves() override;

private:
    ReadDelay delay_;
};

} // namespace sorvel
