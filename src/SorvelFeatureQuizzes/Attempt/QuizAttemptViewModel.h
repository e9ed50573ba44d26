#pragma once

#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Plan/PlanTaskAttemptAttachment.h"
#include "SorvelDomain/Plan/PlannedQuizContext.h"
#include "SorvelDomain/Plan/PlannerCompletionReceipt.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"
#include "SorvelDomain/Quiz/QuizGrading.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSyncQueue.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizCompletionTab.h"

#include <QDateTime>
#include <QHash>
#include <QMap>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class RandomSource;

struct QuizAttemptInputs {
    QuizFeatureDependencies dependencies{};
    QString setId{};
    QString quizId{};
    // Absent where the screen is used without the plan.
    std::optional<PlanFeatureDependencies> planDependencies{};
    // The plan task that launched the quiz; trimmed, blank is absent.
    std::optional<QString> planTaskId{};
    // The plan's proof of which quiz the task must show.
    std::optional<PlannedQuizContext> plannedQuizContext{};
    // Replaced by the planned context's own generation when it has one.
    std::optional<qint64> sessionProgressResetGeneration{};
    bool autoStartOnLoad = false;
    // A quiz the opener already had; kept only when its id is the quiz's, and with it the attempt read.
    std::optional<Quiz> preloadedQuiz{};
    std::optional<QuizAttemptReadResult> preloadedAttempt{};
    // When the learner asked to open the quiz; without it no launch milestone is logged.
    std::optional<QDateTime> launchStartedAt{};
    std::shared_ptr<Clock> clock{};
    std::shared_ptr<RandomSource> random{};
};

// The state of one attempt, as the attempt screen shows it. Plain members of the view model, read
// through QuizAttemptViewModel::state(); every change is followed by changed().
struct QuizAttemptState {
    QuizAttemptPhase phase = QuizAttemptPhase::loading;
    bool isLoading = false;
    std::optional<QString> errorMessage{};
    std::optional<QString> importRetryRequestId{};
    bool importRetryPosting = false;
    std::optional<QString> importRetryError{};
    bool isGeneratingSuggestedAnswer = false;
    std::optional<Quiz> quiz{};
    // Questions that repeat another word for word; left out of the attempt.
    QSet<QString> verbatimRepeatIds{};
    qint64 autoStartSecondsRemaining = 3;
    QuizReviewMode selectedMode = QuizReviewMode::quiz;
    qint64 importPracticeCount = 20;
    bool shuffleQuestions = false;
    bool shuffleAnswers = true;
    qint64 selectedTimerDurationMinutes = 30;
    std::optional<QString> currentQuestionId{};
    QList<QString> queueIds{};
    QList<QString> answeredIds{};
    bool showingAnswer = false;
    std::optional<qint64> reviewIndex{};
    std::optional<qint64> timerRemainingSeconds{};
    std::optional<double> scorePct{};
    std::optional<qint64> durationMs{};
    std::optional<QString> planCompletionError{};
    bool completionPendingSync = false;
    std::optional<QuizCompletionSeal> completionSeal{};
    QuizCompletionObjectivesState completionObjectivesState{};
    bool didPersistCompletion = false;
    bool isRecordingCompletion = false;
    // A submit is between its durable save and its effect: intents that would move, review or
    // change options do nothing meanwhile, and the screen disables them.
    bool isAnswerInFlight = false;
    QSet<QString> isGradingQuestionIds{};
    QMap<QString, QString> gradingErrorByQuestionId{};
    QMap<QString, QUrl> figureURLByHash{};
    QSet<QString> failedFigureHashes{};
    QSet<QString> loadingFigureHashes{};
    QSet<QString> imageAnswerQuestionIds{};
    // A photo answer on its way: its upload's part sent (0 to 1), or the sentence of its failure.
    bool isSubmittingPhotoAnswer = false;
    double photoAnswerProgress = 0;
    std::optional<QString> photoAnswerError{};
    bool isRestarting = false;
    std::optional<qint64> restartsRemaining{};
    QuizCompletionTab completionTab = QuizCompletionTab::summary;
    // The current question's draft.
    QSet<QString> selectedOptions{};
    QString longAnswerText{};
    // Milliseconds since 1970.
    qint64 startedAtMs = 0;
    qint64 activeDurationMs = 0;
    std::optional<qint64> activeTimingStartedAtMs{};
    std::optional<qint64> activeLastActivityAtMs{};
    // Seeds the shuffles and names the cursor's client session.
    QString sessionId{};
    // The attempt's question order, fixed at the start.
    QList<QString> orderedQuestionIds{};
    bool didRecordOpen = false;
    bool didCompletePlanTask = false;
    std::optional<qint64> currentAttemptRevision{};
    std::optional<qint64> currentAttemptResetEpoch{};
    std::optional<PlanTaskAttemptAttachment> planAttemptAttachment{};
    std::optional<PlannerCompletionReceipt> confirmedCompletionReceipt{};
    QMap<QString, QSet<QString>> selectedByQuestionId{};
    QMap<QString, QSet<QString>> eliminatedByQuestionId{};
    QMap<QString, QString> longAnswerByQuestionId{};
    QMap<QString, LongAnswerGrade> gradeByQuestionId{};
    QSet<QString> skippedQuestionIds{};
    QSet<QString> hintRevealedQuestionIds{};
    QMap<QString, QuizAnswerConfidence> confidenceByQuestionId{};
    QMap<QString, qint64> elapsedMsByQuestionId{};
    QMap<QString, qint64> hintsUsedByQuestionId{};
    std::optional<QString> questionTimingQuestionId{};
    qint64 questionTimingAccumulatedMs = 0;
    std::optional<qint64> questionTimingStartedAtMs{};
    std::optional<Quiz> preloadedQuiz{};
    std::optional<QuizAttemptReadResult> preloadedAttempt{};
    QSet<QString> loggedLaunchMilestones{};
};

// The logic behind the quiz attempt screen: it loads a quiz (the server's attempt read beside it),
// refuses one that cannot be taken reliably, resumes this device's progress, and starts attempts in
// a seeded question order. A QObject on the GUI thread; blocking calls run on the worker pool and
// every wait sleeps on the injected clock. Split by concern: construction, hooks and readings here
// (QuizAttemptViewModel.cpp), QuizAttemptLoading.cpp, QuizAttemptStart.cpp,
// QuizAttemptIntegrity.cpp, QuizAttemptRestore.cpp, QuizAttemptLogFields.cpp, the answer intents
// and figures (QuizAttemptAnswering.cpp), drafts and moving on (QuizAttemptAdvance.cpp), the planner
// gate and the clocks (QuizAttemptClocks.cpp), the progress snapshot, submissions and grades
// (QuizAttemptProgress.cpp), the cursor sync and canonical adoption (QuizAttemptCursorSync.cpp), the
// restart (QuizAttemptRestart.cpp), the completion run with its credit (QuizAttemptCompletion.cpp)
// the completion objectives (QuizAttemptObjectives.cpp), the tutor draft (QuizAttemptHelp.cpp) and
// the imported questions' page retry (QuizAttemptImport.cpp).
class QuizAttemptViewModel : public QObject {
    Q_OBJECT
public:
    using Fields = QMap<QString, QString>;
    static constexpr qint64 autoStartDurationSeconds = 3;

    explicit QuizAttemptViewModel(QuizAttemptInputs inputs, QObject* parent = nullptr);
    ~QuizAttemptViewModel() override;

    const QuizAttemptState& state() const { return state_; }
    const QuizFeatureDependencies& dependencies() const { return inputs_.dependencies; }
    const QString& setId() const { return inputs_.setId; }
    const QString& quizId() const { return inputs_.quizId; }
    const std::optional<QString>& planTaskId() const { return inputs_.planTaskId; }
    const std::optional<PlannedQuizContext>& plannedQuizContext() const { return inputs_.plannedQuizContext; }
    const std::optional<qint64>& sessionProgressResetGeneration() const { return inputs_.sessionProgressResetGeneration; }
    const QuizAttemptCursorSyncQueue& remoteCursorSyncQueue() const { return cursorQueue_; }

    // The start options of the preparation screen.
    void setSelectedMode(QuizReviewMode mode);
    void setShuffleQuestions(bool shuffle);
    void setShuffleAnswers(bool shuffle);
    void setSelectedTimerDurationMinutes(qint64 minutes);
    void setImportPracticeCount(qint64 count);
    // The completion screen's tab; kept through the answer review.
    void setCompletionTab(QuizCompletionTab tab);
    // The current question's draft; a different value touches activity, stores the draft and saves.
    void setSelectedOptions(const QSet<QString>& options);
    void setLongAnswerText(const QString& text);

    // Derived values the screen enables its controls with.
    qint64 displayQuestionNumber() const;
    bool canGoBack() const;
    bool canSubmitAnswer() const;
    bool hasNextQuestion() const;
    bool canSkipQuestion() const;
    // Logs `event` once per view model, with the milliseconds since the launch started.
    void logLaunchMilestone(const QString& event);

    // Loading: reads the quiz (the attempt read beside it), waits for questions still arriving,
    // refuses a quiz that cannot be taken, resumes, decides the auto-start and records the open.
    // Never fails: a failure ends in the error phase. `done` runs on the GUI thread when it ends.
    void load(std::function<void()> done = {});
    void cancelAutoStart();
    // The questions of the attempt, in the quiz's order.
    QList<QuizQuestion> orderedQuestions() const;
    bool isAwaitingQuestions() const;

    // Starting and restarting (QuizAttemptRestart.cpp): a restart asks the server for a new reset
    // epoch within the restart limit; resetAttemptState returns to a fresh attempt at an epoch.
    void start();
    void restart();
    void resetAttemptState(qint64 attemptResetEpoch);
    void decideAutoStart(bool openDirectlyBecausePreviouslyOpened);
    bool keepsAnswerOrder() const;
    bool allowsTestMode() const;

    // Integrity checks: false with errorMessage set and the reason logged.
    bool validateQuestionIds();
    bool validatePlannedQuiz();
    qint64 targetQuestionCount() const;
    QList<QString> requiredQuestionIds() const;
    void clearQuestionRun();

    // The load found a quiz that says it has questions and no generation error, yet none to take:
    // loading again may help.
    bool canRetryLoad() const;

    // Imported quizzes.
    bool isImportedQuiz() const;
    std::optional<QString> importRequestId() const;
    QList<QuizQuestion> questionsWithoutSourceAnswer() const;
    QString recoveryHint() const;
    // The preparation screen's summary, the page retry and its status, and suggested answers
    // (QuizAttemptImport.cpp). `done` runs on the GUI thread when the call ended (or did nothing).
    QString importSummaryText() const;
    void retryImport(std::function<void()> done = {});
    void checkImportRetryStatus(std::function<void()> done = {});
    void clearImportRetry();
    void generateSuggestedAnswer(const QString& questionId, std::function<void()> done = {});

    // The question order.
    std::optional<QuizQuestion> question(const QString& id) const;
    QList<QString> questionOrderIds() const;
    std::optional<qint64> currentOrderIndex() const;
    std::optional<QString> resolveNextQuestion() const;
    void rebuildQueue();

    // Restoring.
    QList<QuizQuestion> playableQuestions() const;
    QSet<QString> computeVerbatimRepeatIds() const;
    std::optional<QString> progressArtifactHash() const;
    std::optional<QuizProgressSnapshot> loadLocalProgress();
    void restoreAttemptState(const QuizProgressSnapshot& snapshot, qint64 nowMs);
    QList<QString> restoredQuestionOrder(const QuizProgressSnapshot& snapshot) const;
    std::optional<QString> knownQuestionId(const std::optional<QString>& id) const;
    QuizProgressSnapshot snapshotForSelectedMode(const QuizProgressSnapshot& snapshot) const;
    void setCurrentAttemptRevision(std::optional<qint64> revision);
    std::optional<QuizCompletionSeal> matchingCompletionSeal(const QuizCompletionSeal& seal) const;
    bool localIntentDiffers(const QuizProgressSnapshot& local, const QuizAttemptReadResult& read) const;

    // Log fields of every attempt event.
    Fields logMetadata(const Fields& extra = {}) const;
    Fields progressLogMetadata(const Fields& extra = {}) const;
    Fields plannedQuizLogMetadata() const;
    static Fields loadedQuizLogMetadata(const Quiz& quiz);
    static QString idListLogText(const QList<QString>& ids, qsizetype count);
    static QString idListLogText(const QSet<QString>& ids, qsizetype count);

    // Answer intents. Submit returns at once; `done` runs when the submit has had its effect (or
    // stopped). While one is in flight, the intents that move, review or change options do nothing.
    void loadFigure(const QString& hash, std::function<void()> done = {});
    QList<QString> shuffledOptions(const QuizQuestion& question) const;
    QuizOptionVisualState optionVisualState(const QString& option, const QuizQuestion& question) const;
    std::optional<QuizOptionNote> optionNote(const QString& option, const QuizQuestion& question) const;
    void selectOption(const QString& option);
    void toggleOption(const QString& option);
    void toggleOptionElimination(const QString& option);
    void submitAnswer(QuizAnswerConfidence confidence, std::function<void()> done = {});
    void skipQuestion();
    void goToNextQuestion();
    void goToPreviousQuestion();
    void startAnswerReview(const std::optional<QString>& questionId = std::nullopt);
    std::optional<QString> savedLongAnswer(const QString& questionId) const;
    std::optional<LongAnswerGrade> savedGrade(const QString& questionId) const;
    QuizQuestionOutcome questionOutcome(const QString& questionId) const;
    qint64 correctCount() const;
    qint64 partialCount() const;
    qint64 incorrectCount() const;
    std::optional<QuizPdfSourceRequest> pdfSourceRequest() const;
    std::optional<QuizStimulus> stimulusForQuestion(const QuizQuestion& question) const;
    // 0-based indices as ascending 1-based page numbers, each once.
    static QList<qint64> pageNumbers(const std::optional<QList<qint64>>& indices);
    static QString pageRangeLabel(qint64 startPage, qint64 endPage);

    // Saving answers and moving on.
    QString ensureSessionId();
    void loadDraft();
    void storeDraft();
    void persistProgress();
    void markAnswered(const QString& questionId);
    void startGrading(const QuizQuestion& question, const QString& answer);
    bool isAnswerLocked(const std::optional<QString>& questionId) const;
    bool shouldShowAnswer(const QString& questionId) const;
    void advance();
    void moveInOrder(qint64 step);
    void moveReviewIndex(qint64 step);
    std::optional<QuizQuestion::LongAnswer> openPhotoAnswer(const QString& questionId);
    // Sends the image file at `imagePath` as the answer of the current long-answer question
    // (QuizAttemptPhotoAnswer.cpp). The file is removed once the call returned, whatever it
    // answered. Success counts the question as answered by photo, keeps a returned grade, saves
    // the progress on the device and moves on; a failure leaves its sentence in photoAnswerError.
    // `done` runs on the GUI thread when it ended (or did nothing).
    void submitPhotoAnswer(const QString& imagePath, std::function<void()> done = {});
    void finishAttempt();
    void finishReview();
    void resumeCompletionIfNeeded();

    // The planner gate, the next plan task and the clocks.
    QList<QString> plannerAnsweredIds() const;
    std::optional<PlannerCompletionRefusal> plannerRefusal(const QList<QString>& answeredIds) const;
    static QString plannerValidationText(const PlannerCompletionRefusal& refusal);
    void refusePlannerCompletion(const PlannerCompletionRefusal& refusal, const QList<QString>& answeredIds);
    std::optional<QString> firstMissingQuestionId(const QList<QString>& answeredIds) const;
    // Never fails: `done` gets the next open plan task, or nothing.
    void loadNextPlanTask(std::function<void(const std::optional<SubjectPlanTask>&)> done);
    struct HandoffReference {
        QString reference{};
        std::optional<qint64> progressResetGeneration{};
        bool operator==(const HandoffReference&) const = default;
    };
    std::optional<HandoffReference> completionHandoffReference(const std::optional<SubjectPlanTask>& nextTask) const;
    void startTimer();
    void updateTimerRemaining();
    void handleTimeUp();
    void touchActivity(qint64 nowMs);
    void accumulateActiveTime(qint64 nowMs);
    std::optional<qint64> activeDuration(qint64 nowMs) const;
    void pauseTiming();
    void resumeTiming();
    void switchQuestionTiming(const std::optional<QString>& questionId, qint64 nowMs);
    void startQuestionTimingIfNeeded(qint64 nowMs);

    // The progress snapshot, answer submissions and long-answer grades.
    QuizProgressSnapshot makeProgressSnapshot(qint64 nowMs) const;
    void saveProgressLocally();
    QuizAnswerTelemetry answerTelemetry(const QString& questionId) const;
    std::optional<QuizAttemptAnswerSubmission> answerSubmission(const QString& questionId) const;
    QList<QuizAttemptAnswerSubmission> answerSubmissions(const QList<QString>& questionIds) const;
    void applyLongAnswerGrade(const QString& questionId, const LongAnswerGrade& grade);
    void applyLongAnswerGradingError(const QString& questionId, const std::exception_ptr& error);

    // The completion run (QuizAttemptCompletion.cpp): records the finished attempt durably, has it
    // confirmed by the plan's finalize or a read-back, reports the study activity, posts the ad-hoc
    // credit and clears the saved progress. Never fails; a second run only confirms again.
    void recordCompletion();
    qint64 averageMsPerQuestion(qint64 durationMs) const;
    std::optional<QuizAttemptPlannedCompletion> makePlannedCompletion(qint64 nowMs, std::optional<qint64> durationMs,
                                                                      const QList<QString>& submitted, double scorePct);
    // Throws a validation error when the plan's attachment does not fit this attempt.
    PlanTaskAttemptAttachment validatedPlanAttemptAttachment(const QString& sessionId);
    bool completionAcknowledged(const QuizAttemptReadResult& read, const QList<QString>& submitted) const;
    bool isWarmupQuiz() const;
    bool sealMatchesSession(const QuizCompletionSeal& seal) const;
    void startAdHocCredit(qint64 nowMs, std::optional<qint64> durationMs, const QList<QString>& submitted);
    bool isAdHocCreditPending() const { return adHocCreditTask_.isValid(); }

    // The learning objectives of the completed attempt (QuizAttemptObjectives.cpp): polled at 1, 2
    // and 5 s intervals until settled, for at most 180 s or ten failures without objectives. The
    // returned task belongs to the completion screen, which cancels it when it goes.
    TaskHandle pollCompletionObjectives();
    std::optional<QuizCompletionObjectivesState> currentCompletionObjectivesState() const;
    bool completionObjectivesHidden() const;
    std::optional<QString> completionObjectivesNotice(qint64 nowMs) const;
    QString completionObjectivesScope() const;
    // The injected clock's time, in milliseconds since 1970.
    qint64 nowMilliseconds() const { return nowMs(); }

    // The tutor draft for the current question (QuizAttemptHelp.cpp).
    std::optional<QuizQuestionHelpRequest> makeHelpRequest() const;
    QString askAIPrompt(const QuizQuestion& question) const;
    std::optional<QString> helpAnswerText(const QuizQuestion& question) const;
    static QString sourcePageLabel(const QList<qint64>& pages);

    // The cursor sync (QuizAttemptCursorSync.cpp): the saved snapshot's cursor goes to the server
    // through the queue; a server that kept its own attempt is adopted, then read again.
    void syncCursor(const QuizProgressSnapshot& snapshot);
    QuizAttemptCursor remoteCursor(const QuizProgressSnapshot& snapshot) const;
    // Fifteen texts joined with "|": what tells two positions apart (revisions and ids do not).
    static QString cursorSignature(const QuizAttemptCursor& cursor);
    QuizAttemptCursorSyncQueue::Operations cursorSyncOperations(bool followUp);
    void didAdoptCursorWrite(const QuizAttemptCursorWriteOutcome& outcome, bool followUp);
    void logCursorSyncFailure(const std::exception_ptr& error) const;
    struct CanonicalProgress {
        QuizProgressSnapshot snapshot{};
        // The snapshot holds work of this session the server lacks: its cursor must be written again.
        bool shouldReplayLocalIntent = false;
    };
    // The server's attempt as a progress snapshot, with this session's local work kept. Takes the
    // server's epoch and revision on the way, even when it gives nothing.
    std::optional<CanonicalProgress> canonicalProgressSnapshot(const QuizAttemptReadResult& read, qint64 nowMs,
                                                               const std::optional<QuizProgressSnapshot>& local);
    void adoptCanonicalAttempt(const QuizAttemptRecord& attempt, qint64 attemptResetEpoch);
    // Reads the attempt again and adopts it; `done` runs on the GUI thread when it ends.
    void recoverCanonicalAttempt(std::function<void()> done = {});
    // An attempt write the server refused with a conflict: its revision and epoch are taken, then
    // its attempt adopted, or the attempt reset when it was reset elsewhere. `done` gets whether the
    // error carried a conflict, once the handling (and a recovery read) ended.
    void handleAttemptConflict(const std::exception_ptr& error, std::function<void(bool)> done);
    // Trimmed ids of the quiz's questions, each once, in first-seen order.
    QList<QString> cleanQuestionIds(const QList<QString>& ids) const;
    std::optional<QString> knownTrimmedQuestionId(const std::optional<QString>& id) const;
    static std::optional<QuizAttemptPhase> cursorPhase(const std::optional<QString>& value);
    static LongAnswerGrade remoteChoiceGrade(const QuizQuestion& question, const QSet<QString>& chosen);

signals:
    void changed();

private:
    // What the attempt read beside the quiz read needs, taken on the GUI thread.
    struct PrefetchOperation {
        std::shared_ptr<QuizzesRepository> repository{};
        QString setId{};
        QString quizId{};
        QuizAttemptAuthorityContext authority{};
        std::optional<QuizProgressSnapshot> localSnapshot{};
    };
    // The resume's inputs: the saved progress and the server's read, or the read still to make.
    struct ResumePlan {
        bool settled = false;
        qint64 nowMs = 0;
        std::optional<QuizProgressSnapshot> local{};
        std::optional<QuizAttemptReadResult> read{};
        bool readNeeded = false;
        QuizAttemptAuthorityContext authority{};
        std::optional<QuizAttemptReadResult> earlier{};
    };
    struct RemoteProgressRecovery {
        QuizProgressSnapshot snapshot{};
        bool shouldReplayLocalIntent = false;
        std::optional<QuizCompletionSeal> completionSeal{};
    };
    enum class LoadGate { stop, resumeAlone, resumeWithPrefetch };

    qint64 nowMs() const;
    void setPhase(QuizAttemptPhase phase);

    // One completion run's values, taken when it began.
    struct CompletionRun;
    void completionRecordingFailed(const std::shared_ptr<CompletionRun>& run, const std::exception_ptr& error);
    void confirmCompletion(const std::shared_ptr<CompletionRun>& run);
    void finishCompletion(const std::shared_ptr<CompletionRun>& run);
    void finalizePlannedCompletion(const QuizAttemptPlannedCompletion& planned, std::function<void()> done);
    void setCurrentQuestionId(const std::optional<QString>& id);
    void setShowingAnswer(bool showing);
    void notify() { emit changed(); }

    // Loading, on the GUI thread between the flow's blocking calls.
    std::optional<PrefetchOperation> makeAttemptPrefetch();
    static QuizAttemptPrefetch prefetchAttempt(const PrefetchOperation& operation);
    void takeQuiz(const Quiz& quiz);
    void failLoad(const std::exception_ptr& error);
    LoadGate checkLoadedQuiz();
    std::optional<StudyActivityEvent> finishLoadedAttempt(bool hasOpenedBefore);
    void endLoad();

    // Answering: the submit's durable save, prepared on the GUI thread and made on the pool.
    struct DurableSave {
        std::shared_ptr<QuizzesRepository> repository{};
        QString setId{};
        QString quizId{};
        QList<QuizAttemptAnswerSubmission> submissions{};
        QuizAttemptAuthorityContext authority{};
        QuizAttemptCursor cursor{};
    };
    // What the learner submitted, taken before the save suspends.
    struct SubmittedDraft {
        QString questionId{};
        QSet<QString> selected{};
        QString longAnswer{};
    };
    void recordAnswerTelemetry(const QString& questionId, QuizAnswerConfidence confidence, qint64 nowMs);
    DurableSave prepareDurableSave(const QString& questionId);
    void finishSubmit(const SubmittedDraft& draft, bool saved);
    void restoreEliminatedOption(const QString& option);
    void prefetchQuizFigures();
    void finishFigureLoad(const QString& hash, const std::optional<QString>& url, bool firstLoad);
    void timerTick();

    // Resuming: what to read, then the decision once read.
    ResumePlan beginResume(std::optional<QuizAttemptPrefetch> prefetch);
    void finishResume(const ResumePlan& plan);
    std::optional<RemoteProgressRecovery> remoteProgressRecovery(qint64 nowMs,
                                                                 const std::optional<QuizProgressSnapshot>& local,
                                                                 const std::optional<QuizAttemptReadResult>& read);
    void startFresh(qint64 nowMs);
    bool rejectPlannedQuiz(const QString& reason, const QString& message, const Fields& extra = {});

    QuizAttemptInputs inputs_;
    QuizAttemptState state_;
    QuizAttemptCursorSyncQueue cursorQueue_;
    TaskHandle autoStartTask_;
    TaskHandle timerTask_;
    TaskHandle photoAnswerRefreshTask_;
    TaskHandle restartTask_;
    // Not cancelled at teardown: a credit post that started runs to its end.
    TaskHandle adHocCreditTask_;
    QHash<QString, TaskHandle> gradingTasks_;
    TaskBag tasks_; // last member: cancelled first when the model goes
};

} // namespace sorvel
