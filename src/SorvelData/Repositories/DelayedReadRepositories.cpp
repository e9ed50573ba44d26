/*
 * Puts an artificial wait in front of repository reads. Each class wraps another repository of the
 * same interface: its overrides first call the shared pause and then hand the unchanged arguments
 * to the Forwarding parent, whose result goes back untouched. The wait comes from the ReadDelay
 * that each wrapper holds, either a fixed time or a random one within a span. On the application's
 * own thread the pause is skipped, so there the wrappers only forward. Nothing is caught here, so
 * an error from the wrapped repository arrives after the same wait as a result would.
 */
#include "SorvelData/Repositories/DelayedReadRepositories.h"
#include "SorvelDomain/Foundation/Task.h"

#include <QCoreApplication>
#include <QThread>

namespace sorvel {

// Blocks the calling thread for the length of one read. The clock is used without a check, so it
// must be set wherever a read may run on a worker thread. If the sleep throws, the calling
// override ends there and the wrapped repository is not asked.
void ReadDelay::pause() const
{
    const QCoreApplication* application = QCoreApplication::instance();
    // Sleeping on the application's thread would stop its event loop and freeze the interface, so
    // a read made there goes ahead at once. It also draws no random number, so it does not shift
    // the waits of later reads. Without an application object there is no such thread to protect,
    // and the pause is taken.
    if (application && QThread::currentThread() == application->thread())
        return;
    // The read's own time: it stays in flight while it sleeps.
    const PauseOfARead read;
    // The divisor is the span plus one so that both ends can occur: a span of 400 ms gives waits
    // from 0 to 400 ms, and a span of 0 gives 0. The span must not be negative. With random waits,
    // two reads started together on different threads may finish in the other order, so callers
    // can't rely on the order of their starts.
    clock->sleep(shuffle ? std::chrono::milliseconds(qint64(shuffle->next64() % quint64(shuffleSpan.count() + 1))) : duration);
}

// The wrapped repository goes to the Forwarding parent, and this class keeps only its delay. The
// other wrappers are built the same way.
DelayedReadFlashcardSetsRepository::DelayedReadFlashcardSetsRepository(std::shared_ptr<FlashcardSetsRepository> base,
                                                                       ReadDelay delay)
    : ForwardingFlashcardSetsRepository(std::move(base)), delay_(std::move(delay))
{
}

QList<FlashcardSet> DelayedReadFlashcardSetsRepository::fetchFlashcardSets()
{
    // The pause comes before the read, not after it, so the result shows the repository as it is
    // when the wait ends. A change made during the wait can still be part of the answer.
    delay_.pause();
    // The parent class is named in the call on purpose. Without that name the call would be
    // virtual, come back to this override and recurse without end, pausing on each round.
    return ForwardingFlashcardSetsRepository::fetchFlashcardSets();
}

// The wait is the same whether or not the set is found: an empty optional comes back as late as a
// full one.
std::optional<FlashcardSet> DelayedReadFlashcardSetsRepository::fetchFlashcardSet(const QString& setId)
{
    delay_.pause();
    return ForwardingFlashcardSetsRepository::fetchFlashcardSet(setId);
}

DelayedReadFlashcardsRepository::DelayedReadFlashcardsRepository(std::shared_ptr<FlashcardsRepository> base,
                                                                 ReadDelay delay)
    : ForwardingFlashcardsRepository(std::move(base)), delay_(std::move(delay))
{
}

QList<Flashcard> DelayedReadFlashcardsRepository::fetchFlashcards(const QString& setId)
{
    delay_.pause();
    return ForwardingFlashcardsRepository::fetchFlashcards(setId);
}

// Separate from fetchFlashcards, with a pause of its own. A caller that needs both and asks one
// after the other waits twice: with a fixed 300 ms, that is 600 ms before the second read starts
// its own work.
QList<CardMeta> DelayedReadFlashcardsRepository::listCardMetas(const QString& setId)
{
    delay_.pause();
    return ForwardingFlashcardsRepository::listCardMetas(setId);
}

QList<Flashcard>
DelayedReadFlashcardsRepository::listFlashcards(const QString& setId, const std::optional<FlashcardFileScope>& scope)
{
    delay_.pause();
    return ForwardingFlashcardsRepository::listFlashcards(setId, scope);
}

// The three overloads of loadReviewSession are overridden one by one, and each pauses for itself.
// A further overload would need its own override here to be delayed.
FlashcardReviewSession
DelayedReadFlashcardsRepository::loadReviewSession(const QString& setId, qint64 dailyNewCardLimit)
{
    delay_.pause();
    return ForwardingFlashcardsRepository::loadReviewSession(setId, dailyNewCardLimit);
}

FlashcardReviewSession
DelayedReadFlashcardsRepository::loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                   const std::optional<FlashcardFileScope>& scope)
{
    delay_.pause();
    // The scope has to be passed on here. Leaving it out would still compile, but it would pick
    // the overload with two parameters and lose the limit to one scope.
    return ForwardingFlashcardsRepository::loadReviewSession(setId, targetNewCardsPerDay, scope);
}

FlashcardReviewSession
DelayedReadFlashcardsRepository::loadReviewSession(const QString& setId, qint64 targetNewCardsPerDay,
                                                   bool readsStoredTarget,
                                                   const std::optional<FlashcardFileScope>& scope)
{
    delay_.pause();
    // The flag stands between the target and the scope. Dropping it from this call would quietly
    // select the overload with three parameters, and the caller's choice about the stored target
    // would be lost.
    return ForwardingFlashcardsRepository::loadReviewSession(setId, targetNewCardsPerDay, readsStoredTarget, scope);
}

// A read served from a cache is delayed like the others, since the wrapper does not look at where
// the answer comes from.
QuickStats DelayedReadFlashcardsRepository::fetchCachedQuickStats(const QString& setId)
{
    delay_.pause();
    return ForwardingFlashcardsRepository::fetchCachedQuickStats(setId);
}

qint64 DelayedReadFlashcardsRepository::loadLearnedToday(const QString& setId)
{
    delay_.pause();
    return ForwardingFlashcardsRepository::loadLearnedToday(setId);
}

std::optional<qint64> DelayedReadFlashcardsRepository::fetchTargetNewCardsPerDay(const QString& setId)
{
    delay_.pause();
    return ForwardingFlashcardsRepository::fetchTargetNewCardsPerDay(setId);
}

// An export only reads, so it is delayed too. An absent list of card ids and an empty list are
// different values, and both are passed on as they came.
FlashcardApkgExport DelayedReadFlashcardsRepository::exportApkg(const QString& setId,
                                                                const std::optional<QList<QString>>& cardIds)
{
    delay_.pause();
    return ForwardingFlashcardsRepository::exportApkg(setId, cardIds);
}

QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>>
DelayedReadFlashcardsRepository::previewIntervals(const QString& setId, const QString& cardId, const QDateTime& now)
{
    delay_.pause();
    // The caller's moment is passed on, not a new one taken after the wait. The preview is
    // therefore worked out for the time the caller chose, however long the pause was.
    return ForwardingFlashcardsRepository::previewIntervals(setId, cardId, now);
}

DelayedReadFlashcardMediaRepository::DelayedReadFlashcardMediaRepository(std::shared_ptr<FlashcardMediaRepository> base,
                                                                         ReadDelay delay)
    : ForwardingFlashcardMediaRepository(std::move(base)), delay_(std::move(delay))
{
}

// One pause covers the whole text, whatever it contains. Calls for several texts in a row on one
// thread add up their waits.
QString DelayedReadFlashcardMediaRepository::hydrateHTML(const QString& setId, const QString& html)
{
    delay_.pause();
    return ForwardingFlashcardMediaRepository::hydrateHTML(setId, html);
}

DelayedReadQuizzesRepository::DelayedReadQuizzesRepository(std::shared_ptr<QuizzesRepository> base, ReadDelay delay)
    : ForwardingQuizzesRepository(std::move(base)), delay_(std::move(delay))
{
}

QuizCompletionReadResult DelayedReadQuizzesRepository::readCompletion(const QuizCompletionReference& reference)
{
    delay_.pause();
    return ForwardingQuizzesRepository::readCompletion(reference);
}

// Has its own pause beside readCompletion. Reading a completion and then its objectives takes two
// waits when done in sequence, but the waits overlap when the two run on different threads.
QuizCompletionObjectivesResult
DelayedReadQuizzesRepository::readCompletionObjectives(const QuizCompletionReference& reference)
{
    delay_.pause();
    return ForwardingQuizzesRepository::readCompletionObjectives(reference);
}

QuizCompletionObjectives
DelayedReadQuizzesRepository::readAttemptObjectives(const QString& setId, const QString& quizId)
{
    delay_.pause();
    return ForwardingQuizzesRepository::readAttemptObjectives(setId, quizId);
}

QList<Quiz> DelayedReadQuizzesRepository::listQuizzes(const QString& setId)
{
    delay_.pause();
    return ForwardingQuizzesRepository::listQuizzes(setId);
}

// An empty optional is handed on as it is and is not turned into 0, so the caller can still tell
// an absent count from a count of none.
std::optional<qint64> DelayedReadQuizzesRepository::countQuizzes(const QString& setId)
{
    delay_.pause();
    return ForwardingQuizzesRepository::countQuizzes(setId);
}

QList<Quiz> DelayedReadQuizzesRepository::listImportQuizzes(const QString& setId)
{
    delay_.pause();
    return ForwardingQuizzesRepository::listImportQuizzes(setId);
}

// A caller that polls this adds the wait to its own interval: asking again 1000 ms after each
// answer, with a fixed delay of 200 ms, gives at least 1200 ms from one answer to the next.
QuizImportRequestStatus
DelayedReadQuizzesRepository::importRequestStatus(const QString& setId, const QString& requestId)
{
    delay_.pause();
    return ForwardingQuizzesRepository::importRequestStatus(setId, requestId);
}

Quiz DelayedReadQuizzesRepository::readQuiz(const QString& setId, const QString& quizId)
{
    delay_.pause();
    return ForwardingQuizzesRepository::readQuiz(setId, quizId);
}

QuizAttemptReadResult DelayedReadQuizzesRepository::readAttempt(const QString& setId, const QString& quizId,
                                                                const QuizAttemptAuthorityContext& authority)
{
    delay_.pause();
    return ForwardingQuizzesRepository::readAttempt(setId, quizId, authority);
}

QuizAttemptReadResult
DelayedReadQuizzesRepository::readQuizAttempt(const QString& setId, const QString& quizId,
                                              const QuizAttemptAuthorityContext& authority,
                                              const std::optional<QuizAttemptReadResult>& preloaded)
{
    // The pause is taken even when a preloaded result is given. Whether that result can be used is
    // left to the wrapped repository, which sees it only after the wait.
    delay_.pause();
    return ForwardingQuizzesRepository::readQuizAttempt(setId, quizId, authority, preloaded);
}

// The wait is per figure: ten figures asked for one after another on a worker thread pause ten
// times.
std::optional<QString> DelayedReadQuizzesRepository::figureImageURL(const QString& setId, const QString& hash)
{
    delay_.pause();
    return ForwardingQuizzesRepository::figureImageURL(setId, hash);
}

DelayedReadChatRepository::DelayedReadChatRepository(std::shared_ptr<ChatRepository> base, ReadDelay delay)
    : ForwardingChatRepository(std::move(base)), delay_(std::move(delay))
{
}

// Listing conversations and then opening one goes through two pauses, because listMessages takes
// its own.
QList<ChatThread> DelayedReadChatRepository::listConversations(const QString& setId)
{
    delay_.pause();
    return ForwardingChatRepository::listConversations(setId);
}

QList<ChatMessage> DelayedReadChatRepository::listMessages(const QString& setId, const QString& conversationId)
{
    delay_.pause();
    return ForwardingChatRepository::listMessages(setId, conversationId);
}

// Delays only the lookup of the address. Loading the image from it afterwards does not pass
// through this method.
QString DelayedReadChatRepository::imageURL(const QString& setId, const QString& fileHash)
{
    delay_.pause();
    return ForwardingChatRepository::imageURL(setId, fileHash);
}

// Takes no set id and keeps no earlier answer here, so asking again means waiting again.
ChatScopeCapabilities DelayedReadChatRepository::fetchCapabilities()
{
    delay_.pause();
    return ForwardingChatRepository::fetchCapabilities();
}

DelayedReadDocumentsRepository::DelayedReadDocumentsRepository(std::shared_ptr<DocumentsRepository> base,
                                                               ReadDelay delay)
    : ForwardingDocumentsRepository(std::move(base)), delay_(std::move(delay))
{
}

QList<SetDocumentListItem> DelayedReadDocumentsRepository::listDocuments(const QString& setId)
{
    delay_.pause();
    return ForwardingDocumentsRepository::listDocuments(setId);
}

SetDocument DelayedReadDocumentsRepository::fetchDocument(const QString& setId, const QString& documentId)
{
    delay_.pause();
    return ForwardingDocumentsRepository::fetchDocument(setId, documentId);
}

// An empty set of hashes is a normal result and comes back after the same wait. A caller that
// shows files before this returns must be ready for some of them to turn out excluded.
QSet<QString> DelayedReadDocumentsRepository::fetchExcludedFileHashes(const QString& setId)
{
    delay_.pause();
    return ForwardingDocumentsRepository::fetchExcludedFileHashes(setId);
}

// Read apart from listDocuments, so with random waits the schedules may arrive before the
// documents they belong to, or after them.
QMap<QString, SetFileSchedule> DelayedReadDocumentsRepository::fileSchedules(const QString& setId)
{
    delay_.pause();
    return ForwardingDocumentsRepository::fileSchedules(setId);
}

DelayedReadUploadsRepository::DelayedReadUploadsRepository(std::shared_ptr<UploadsRepository> base, ReadDelay delay)
    : ForwardingUploadsRepository(std::move(base)), delay_(std::move(delay))
{
}

// The pause is added to the time of the download itself and does not replace any of it. With a
// fixed 500 ms and a download of 2 s, the caller waits about 2.5 s.
QString DelayedReadUploadsRepository::downloadPdf(const QString& remoteAddress)
{
    delay_.pause();
    return ForwardingUploadsRepository::downloadPdf(remoteAddress);
}

QList<PdfChapter> DelayedReadUploadsRepository::fetchChapters(const QString& setId, const QString& fileHash)
{
    delay_.pause();
    return ForwardingUploadsRepository::fetchChapters(setId, fileHash);
}

// Chapters and outlines share a result type but are separate reads. Each override must call the
// parent method of its own name, as a mix-up between them would compile.
QList<PdfChapter> DelayedReadUploadsRepository::fetchOutlines(const QString& setId, const QString& fileHash)
{
    delay_.pause();
    return ForwardingUploadsRepository::fetchOutlines(setId, fileHash);
}

std::optional<UploadObjectivePreview>
DelayedReadUploadsRepository::loadObjectivePreview(const QString& setId, const QString& fileHash)
{
    delay_.pause();
    return ForwardingUploadsRepository::loadObjectivePreview(setId, fileHash);
}

PdfViewUrl DelayedReadUploadsRepository::fetchPdfURL(const QString& setId, const QString& fileHash)
{
    delay_.pause();
    return ForwardingUploadsRepository::fetchPdfURL(setId, fileHash);
}

// A hit and a miss both cost the pause. Trying this first and then calling fetchOcrBundle after a
// miss therefore waits twice.
std::optional<OcrBundle> DelayedReadUploadsRepository::cachedOcrBundle(const QString& setId, const QString& fileHash)
{
    delay_.pause();
    return ForwardingUploadsRepository::cachedOcrBundle(setId, fileHash);
}

OcrBundle DelayedReadUploadsRepository::fetchOcrBundle(const QString& setId, const QString& fileHash)
{
    delay_.pause();
    return ForwardingUploadsRepository::fetchOcrBundle(setId, fileHash);
}

// The optional number of results is passed on unset when the caller gave none, so a default stays
// the wrapped repository's matter.
UploadSemanticSearchResult
DelayedReadUploadsRepository::searchFile(const QString& setId, const QString& fileHash, const QString& query,
                                         std::optional<qint64> topK)
{
    delay_.pause();
    return ForwardingUploadsRepository::searchFile(setId, fileHash, query, topK);
}

QList<PdfUploadPlanStatus> DelayedReadUploadsRepository::preparationPlans(const QString& setId)
{
    delay_.pause();
    return ForwardingUploadsRepository::preparationPlans(setId);
}

DelayedReadSavedExhibitsRepository::DelayedReadSavedExhibitsRepository(std::shared_ptr<SavedExhibitsRepository> base,
                                                                       ReadDelay delay)
    : ForwardingSavedExhibitsRepository(std::move(base)), delay_(std::move(delay))
{
}

QList<SavedExhibit> DelayedReadSavedExhibitsRepository::fetchSavedExhibits(const QString& setId)
{
    delay_.pause();
    return ForwardingSavedExhibitsRepository::fetchSavedExhibits(setId);
}

DelayedReadSetFilesRepository::DelayedReadSetFilesRepository(std::shared_ptr<SetFilesRepository> base, ReadDelay delay)
    : ForwardingSetFilesRepository(std::move(base)), delay_(std::move(delay))
{
}

// An empty optional is a result here, not an error, and arrives after the full wait. A caller that
// repeats the question until a status appears pauses on each attempt.
std::optional<PdfUploadPlanStatus>
DelayedReadSetFilesRepository::fetchUploadPlanStatus(const QString& setId, const QString& requestId)
{
    delay_.pause();
    return ForwardingSetFilesRepository::fetchUploadPlanStatus(setId, requestId);
}

std::optional<SubjectBuildMetadata> DelayedReadSetFilesRepository::fetchSubjectBuildMetadata(const QString& setId)
{
    delay_.pause();
    return ForwardingSetFilesRepository::fetchSubjectBuildMetadata(setId);
}

QList<SetFile> DelayedReadSetFilesRepository::fetchSetFilesWithPlanConfig(const QString& setId)
{
    delay_.pause();
    return ForwardingSetFilesRepository::fetchSetFilesWithPlanConfig(setId);
}

std::optional<UploadIngestProgress>
DelayedReadSetFilesRepository::fetchUploadIngestProgress(const QString& setId, const QString& fileHash)
{
    delay_.pause();
    return ForwardingSetFilesRepository::fetchUploadIngestProgress(setId, fileHash);
}

std::optional<LearningPlanConfig> DelayedReadSetFilesRepository::fetchLearningPlanConfig(const QString& setId)
{
    delay_.pause();
    return ForwardingSetFilesRepository::fetchLearningPlanConfig(setId);
}

// Returns the files and the plan configuration together for one pause. Calling
// fetchSetFilesWithPlanConfig and fetchLearningPlanConfig in turn takes two.
SetFilesAndPlanConfig DelayedReadSetFilesRepository::readFilesAndPlanConfig(const QString& setId)
{
    delay_.pause();
    return ForwardingSetFilesRepository::readFilesAndPlanConfig(setId);
}

DelayedReadAccountRepository::DelayedReadAccountRepository(std::shared_ptr<AccountRepository> base, ReadDelay delay)
    : ForwardingAccountRepository(std::move(base)), delay_(std::move(delay))
{
}

// Profile, sessions and two-factor status are three separate reads, each with its own wait, so a
// screen that needs them all should be able to show them arriving one by one.
AccountProfile DelayedReadAccountRepository::fetchProfile()
{
    delay_.pause();
    return ForwardingAccountRepository::fetchProfile();
}

QList<AccountSession> DelayedReadAccountRepository::listSessions()
{
    delay_.pause();
    return ForwardingAccountRepository::listSessions();
}

AccountTwoFactorStatus DelayedReadAccountRepository::fetchTwoFactorStatus()
{
    delay_.pause();
    return ForwardingAccountRepository::fetchTwoFactorStatus();
}

DelayedReadStudyActivityRepository::DelayedReadStudyActivityRepository(std::shared_ptr<StudyActivityRepository> base,
                                                                       ReadDelay delay)
    : ForwardingStudyActivityRepository(std::move(base)), delay_(std::move(delay))
{
}

// The limit is not looked at before the pause. Around a DefaultStudyActivityRepository, a limit of
// 0 waits the full time and then gets an empty list.
QList<StudyActivityEvent> DelayedReadStudyActivityRepository::loadRecentEvents(qint64 limit)
{
    delay_.pause();
    return ForwardingStudyActivityRepository::loadRecentEvents(limit);
}

// Pauses once for the whole summary. When DefaultStudyActivityRepository counts it from its
// events, it calls its own loadRecentEvents, not the one of this wrapper, so no second wait is
// added.
StudyActivityResponse DelayedReadStudyActivityRepository::fetchStudyActivity(const QString& timeZone)
{
    delay_.pause();
    return ForwardingStudyActivityRepository::fetchStudyActivity(timeZone);
}

DelayedReadOnboardingRepository::DelayedReadOnboardingRepository(std::shared_ptr<OnboardingRepository> base,
                                                                 ReadDelay delay)
    : ForwardingOnboardingRepository(std::move(base)), delay_(std::move(delay))
{
}

OnboardingCurriculumResolution DelayedReadOnboardingRepository::resolveCurriculum(const QString& input)
{
    delay_.pause();
    return ForwardingOnboardingRepository::resolveCurriculum(input);
}

QList<OnboardingStudyOption> DelayedReadOnboardingRepository::studyOptions()
{
    delay_.pause();
    return ForwardingOnboardingRepository::studyOptions();
}

OnboardingResponse DelayedReadOnboardingRepository::fetchOnboarding()
{
    delay_.pause();
    return ForwardingOnboardingRepository::fetchOnboarding();
}

OnboardingPlanPreview
DelayedReadOnboardingRepository::planPreview(const QString& setId, const QString& examDate, const QString& timeZone,
                                             std::optional<double> targetStudyHoursPerDay,
                                             std::optional<qint64> weeklyStudyDays,
                                             const std::optional<QList<OnboardingPageRange>>& excludedPageRanges,
                                             const std::optional<std::optional<QString>>& reviewStartDate)
{
    delay_.pause();
    // The review start date has three states: not given, given as empty, and given with a date.
    // The nested optional is passed on whole, because flattening it would merge the first two. The
    // page ranges likewise keep the difference between an absent and an empty list.
    return ForwardingOnboardingRepository::planPreview(setId, examDate, timeZone, targetStudyHoursPerDay,
                                                       weeklyStudyDays, excludedPageRanges, reviewStartDate);
}

// An unset budget stays an empty optional and does not become 0.
std::optional<qint64> DelayedReadOnboardingRepository::fetchStudyBudget()
{
    delay_.pause();
    return ForwardingOnboardingRepository::fetchStudyBudget();
}

UploadIdentity DelayedReadOnboardingRepository::fetchUploadIdentity(const QString& setId)
{
    delay_.pause();
    return ForwardingOnboardingRepository::fetchUploadIdentity(setId);
}

QMap<QString, double> DelayedReadOnboardingRepository::guideMarks()
{
    delay_.pause();
    return ForwardingOnboardingRepository::guideMarks();
}

DelayedReadSubjectPlanRepository::DelayedReadSubjectPlanRepository(std::shared_ptr<SubjectPlanRepository> base,
                                                                   ReadDelay delay)
    : ForwardingSubjectPlanRepository(std::move(base)), delay_(std::move(delay))
{
}

QList<DoneTodayItem> DelayedReadSubjectPlanRepository::fetchDoneToday(const QString& setId)
{
    delay_.pause();
    return ForwardingSubjectPlanRepository::fetchDoneToday(setId);
}

// The flag is passed on unchanged and does not shorten the wait, so asking for the projection
// alone pauses as long as asking for the full snapshot.
std::optional<SubjectPlanSnapshot>
DelayedReadSubjectPlanRepository::fetchPlanSnapshot(const QString& setId, bool projectionOnly)
{
    delay_.pause();
    return ForwardingSubjectPlanRepository::fetchPlanSnapshot(setId, projectionOnly);
}

// Takes the same arguments as fetchPlanSnapshot but returns another type. The pause comes before
// the whole call, so time the wrapped repository spends waiting by itself is added to it.
PlanSnapshotReadResult DelayedReadSubjectPlanRepository::fetchPlanWithBarrier(const QString& setId, bool projectionOnly)
{
    delay_.pause();
    return ForwardingSubjectPlanRepository::fetchPlanWithBarrier(setId, projectionOnly);
}

LearningPlanSettingsSnapshot DelayedReadSubjectPlanRepository::fetchLearningPlanSettings(const QString& setId)
{
    delay_.pause();
    return ForwardingSubjectPlanRepository::fetchLearningPlanSettings(setId);
}

PlanTaskArtifactResponse
DelayedReadSubjectPlanRepository::fetchQuizArtifact(const QString& setId, const QString& taskId)
{
    delay_.pause();
    return ForwardingSubjectPlanRepository::fetchQuizArtifact(setId, taskId);
}

// Has the same parameters and result type as fetchQuizArtifact, so the compiler would not notice
// if the two parent calls were exchanged.
PlanTaskArtifactResponse
DelayedReadSubjectPlanRepository::fetchNarrationArtifact(const QString& setId, const QString& taskId)
{
    delay_.pause();
    return ForwardingSubjectPlanRepository::fetchNarrationArtifact(setId, taskId);
}

// Finds the artifact by file and page, not by task. The page index is not checked here; a value
// out of range is the wrapped repository's to answer, after the wait.
PlanTaskArtifactResponse
DelayedReadSubjectPlanRepository::getNarrationArtifactForPage(const QString& setId, const QString& fileHash,
                                                              qint64 pageIndex)
{
    delay_.pause();
    return ForwardingSubjectPlanRepository::getNarrationArtifactForPage(setId, fileHash, pageIndex);
}

QList<SectionScheduleSource> DelayedReadSubjectPlanRepository::fetchSectionSchedules(const QString& setId)
{
    delay_.pause();
    return ForwardingSubjectPlanRepository::fetchSectionSchedules(setId);
}

CoverageUnitsResponse DelayedReadSubjectPlanRepository::fetchCoverageUnits(const QString& setId)
{
    delay_.pause();
    return ForwardingSubjectPlanRepository::fetchCoverageUnits(setId);
}

StudyFocuses DelayedReadSubjectPlanRepository::fetchStudyFocuses(const QString& setId)
{
    delay_.pause();
    return ForwardingSubjectPlanRepository::fetchStudyFocuses(setId);
}

DelayedReadPlannerHomeRepository::DelayedReadPlannerHomeRepository(std::shared_ptr<PlannerHomeRepository> base,
                                                                   ReadDelay delay)
    : ForwardingPlannerHomeRepository(std::move(base)), delay_(std::move(delay))
{
}

// The date was fixed by the caller before the pause. If midnight passes during the wait, the plan
// read is still that of the date asked for.
PlannerHomeResponse DelayedReadPlannerHomeRepository::fetchPlannerHome(const QString& date, const QString& timeZone)
{
    delay_.pause();
    return ForwardingPlannerHomeRepository::fetchPlannerHome(date, timeZone);
}

// An absent time zone is passed on as absent, and no zone is filled in here.
std::optional<PlannerTodayResponse>
DelayedReadPlannerHomeRepository::fetchPlannerToday(const std::optional<QString>& timeZone)
{
    delay_.pause();
    return ForwardingPlannerHomeRepository::fetchPlannerToday(timeZone);
}

DelayedReadPushNotificationRepository::DelayedReadPushNotificationRepository(std::shared_ptr<PushNotificationRepository> base,
                                                                             ReadDelay delay)
    : ForwardingPushNotificationRepository(std::move(base)), delay_(std::move(delay))
{
}

NotificationPreferences DelayedReadPushNotificationRepository::fetchPreferences()
{
    delay_.pause();
    return ForwardingPushNotificationRepository::fetchPreferences();
}

DelayedReadMasteryRepository::DelayedReadMasteryRepository(std::shared_ptr<MasteryRepository> base, ReadDelay delay)
    : ForwardingMasteryRepository(std::move(base)), delay_(std::move(delay))
{
}

SubjectMasterySnapshot DelayedReadMasteryRepository::fetchMasterySnapshot(const QString& setId)
{
    delay_.pause();
    return ForwardingMasteryRepository::fetchMasterySnapshot(setId);
}

QuizLoProgress DelayedReadMasteryRepository::fetchQuizLoProgress(const QString& setId, const QString& quizId)
{
    delay_.pause();
    return ForwardingMasteryRepository::fetchQuizLoProgress(setId, quizId);
}

std::optional<SubjectLoOverview> DelayedReadMasteryRepository::fetchLoOverview(const QString& setId)
{
    delay_.pause();
    return ForwardingMasteryRepository::fetchLoOverview(setId);
}

// An empty list of spans is not answered early: it takes the pause and goes to the wrapped
// repository like any other.
std::optional<SpanObjectives>
DelayedReadMasteryRepository::fetchSpanObjectives(const QString& setId, const QList<QString>& spans)
{
    delay_.pause();
    return ForwardingMasteryRepository::fetchSpanObjectives(setId, spans);
}

DelayedReadTovoRepository::DelayedReadTovoRepository(std::shared_ptr<TovoRepository> base, ReadDelay delay)
    : ForwardingTovoRepository(std::move(base)), delay_(std::move(delay))
{
}

// Pauses separately from fetchProfile below, so using both in sequence costs two waits.
TovoBootstrapResponse DelayedReadTovoRepository::fetchBootstrap()
{
    delay_.pause();
    return ForwardingTovoRepository::fetchBootstrap();
}

TovoProfile DelayedReadTovoRepository::fetchProfile()
{
    delay_.pause();
    return ForwardingTovoRepository::fetchProfile();
}

DelayedReadSupportRepository::DelayedReadSupportRepository(std::shared_ptr<SupportRepository> base, ReadDelay delay)
    : ForwardingSupportRepository(std::move(base)), delay_(std::move(delay))
{
}

SupportSnapshot DelayedReadSupportRepository::fetchThread()
{
    delay_.pause();
    return ForwardingSupportRepository::fetchThread();
}

DelayedReadImageOcclusionRepository::DelayedReadImageOcclusionRepository(std::shared_ptr<ImageOcclusionRepository> base,
                                                                         ReadDelay delay)
    : ForwardingImageOcclusionRepository(std::move(base)), delay_(std::move(delay))
{
}

OcclusionFigureIndex
DelayedReadImageOcclusionRepository::fetchFigureIndex(const QString& setId, const QString& fileHash)
{
    delay_.pause();
    return ForwardingImageOcclusionRepository::fetchFigureIndex(setId, fileHash);
}

// Usually needs a path known beforehand. If the path is taken from a figure index read through
// this wrapper, the caller has waited once for the index and waits again for each image address.
std::optional<QUrl>
DelayedReadImageOcclusionRepository::fetchFigureImageURL(const QString& setId, const QString& storagePath)
{
    delay_.pause();
    return ForwardingImageOcclusionRepository::fetchFigureImageURL(setId, storagePath);
}

DelayedReadLibraryRepository::DelayedReadLibraryRepository(std::shared_ptr<LibraryRepository> base, ReadDelay delay)
    : ForwardingLibraryRepository(std::move(base)), delay_(std::move(delay))
{
}

LibraryState DelayedReadLibraryRepository::fetchLibrary()
{
    delay_.pause();
    return ForwardingLibraryRepository::fetchLibrary();
}

// A preview counts as a read and is delayed. The request is passed by reference through the wait,
// so the caller must keep it alive and unchanged until the call returns.
SubjectMovePreview
DelayedReadLibraryRepository::previewSubjectMove(const SubjectMoveRequest& request, const QString& targetSetId)
{
    delay_.pause();
    return ForwardingLibraryRepository::previewSubjectMove(request, targetSetId);
}

std::optional<ChatActionProposal> DelayedReadLibraryRepository::readSubjectMove(const QString& proposalId)
{
    delay_.pause();
    return ForwardingLibraryRepository::readSubjectMove(proposalId);
}

// The list reflects the moment after the pause, so a move made while this call was sleeping can
// already be in it.
QList<UndoableSubjectMove> DelayedReadLibraryRepository::undoableSubjectMoves()
{
    delay_.pause();
    return ForwardingLibraryRepository::undoableSubjectMoves();
}

} // namespace sorvel
