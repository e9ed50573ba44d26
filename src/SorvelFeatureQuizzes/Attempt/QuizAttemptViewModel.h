#pragma once

#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptInputs.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QMap>
#include <QObject>
#include <QSet>
#include <memory>
#include <optional>

namespace sorvel {

class TaskBag;
class QuizAttemptAnswers;
class QuizAttemptClocks;
class QuizAttemptCompletion;
class QuizAttemptCredit;
class QuizAttemptCursorSync;
class QuizAttemptFigures;
class QuizAttemptImport;
class QuizAttemptIntegrity;
class QuizAttemptLoading;
class QuizAttemptNavigation;
class QuizAttemptObjectives;
class QuizAttemptPhotoAnswer;
class QuizAttemptRestore;
class QuizAttemptSession;

// The record of one attempt is made of one record per part that writes it: each is handed to its
// part alone, everyone reads the whole through QuizAttemptViewModel::state(), and a field changes
// only through its part's actions.

// The start options of the preparation screen and the attempt's session (`session()`).
struct QuizAttemptSetup {
    QuizReviewMode selectedMode = QuizReviewMode::quiz;
    qint64 importPracticeCount = 20;
    bool shuffleQuestions = false;
    bool shuffleAnswers = true;
    qint64 selectedTimerDurationMinutes = 30;
    // Seeds the shuffles and names the cursor's client session.
    QString sessionId{};
};

// The answer sheet: what was chosen, written, graded and measured per question, and the current
// question's draft (`answers()`).
struct QuizAttemptAnswerSheet {
    // A submit is between its durable save and its effect: intents that would move, review or
    // change options do nothing meanwhile, and the screen disables them.
    bool isAnswerInFlight = false;
    QSet<QString> imageAnswerQuestionIds{};
    // The current question's draft.
    QSet<QString> selectedOptions{};
    QString longAnswerText{};
    QMap<QString, QSet<QString>> selectedByQuestionId{};
    QMap<QString, QSet<QString>> eliminatedByQuestionId{};
    QMap<QString, QString> longAnswerByQuestionId{};
    QMap<QString, LongAnswerGrade> gradeByQuestionId{};
    QSet<QString> skippedQuestionIds{};
    QSet<QString> hintRevealedQuestionIds{};
    QMap<QString, QuizAnswerConfidence> confidenceByQuestionId{};
    QMap<QString, qint64> elapsedMsByQuestionId{};
    QMap<QString, qint64> hintsUsedByQuestionId{};
};

// The attempt's measured time, in milliseconds since 1970 (`clocks()`).
struct QuizAttemptTiming {
    qint64 startedAtMs = 0;
    qint64 activeDurationMs = 0;
    std::optional<qint64> activeTimingStartedAtMs{};
    std::optional<qint64> activeLastActivityAtMs{};
};

// The finished attempt: its score and time, and whether its completion is recorded and confirmed
// (`completion()`).
struct QuizAttemptCompletionRecord {
    std::optional<double> scorePct{};
    std::optional<qint64> durationMs{};
    std::optional<QString> planCompletionError{};
    bool completionPendingSync = false;
    std::optional<QuizCompletionSeal> completionSeal{};
    bool didPersistCompletion = false;
};

// Where the learner is: the question order fixed at the start, the current question, the queue,
// the answered questions and the answer review (`navigation()`).
struct QuizAttemptPosition {
    std::optional<QString> currentQuestionId{};
    QList<QString> queueIds{};
    QList<QString> answeredIds{};
    bool showingAnswer = false;
    std::optional<qint64> reviewIndex{};
    QList<QString> orderedQuestionIds{};
};

// Where the server's attempt stands: the revision this device saw last and the reset epoch
// (`cursorSync()`).
struct QuizAttemptServerMark {
    std::optional<qint64> currentAttemptRevision{};
    std::optional<qint64> currentAttemptResetEpoch{};
};

// The record of one attempt: what the progress snapshot saves and a restore brings back. The model
// itself keeps the phase, the quiz and the error; every change is followed by changed().
struct QuizAttemptState : QuizAttemptSetup,
                          QuizAttemptAnswerSheet,
                          QuizAttemptTiming,
                          QuizAttemptCompletionRecord,
                          QuizAttemptPosition,
                          QuizAttemptServerMark {
    QuizAttemptPhase phase = QuizAttemptPhase::loading;
    std::optional<QString> errorMessage{};
    std::optional<Quiz> quiz{};
    // Questions that repeat another word for word; left out of the attempt.
    QSet<QString> verbatimRepeatIds{};
    QSet<QString> loggedLaunchMilestones{};
};


// The logic behind the quiz attempt screen: it loads a quiz (the server's attempt read beside it),
// refuses one that cannot be taken reliably, resumes this device's progress, and starts attempts in
// a seeded question order. A QObject on the GUI thread; blocking calls run on the worker pool and
// every wait sleeps on the injected clock.
//
// A thin owner of the attempt's record (state()), of which it writes the phase, the quiz and the
// error itself, and of the parts that act on it, each a child with its own state and changed(),
// which the model passes on: loading and the auto-start (`loading()`), the integrity checks and the
// planner's gate (`integrity()`), resuming saved or server progress (`restore()`), starting and
// restarting with the start options (`session()`), answering, drafts and grading (`answers()`),
// the position and moving on (`navigation()`), figures (`figures()`), photo answers
// (`photoAnswer()`), the timer and the active time (`clocks()`), the completion run
// (`completion()`) with its ad-hoc credit (`credit()`) and learning objectives (`objectives()`), the
// cursor sync and the server's revision (`cursorSync()`) and the imported questions' page retry
// (`imports()`). The parts reach each other only through the model, reading the record and calling
// each other's public actions.
class QuizAttemptViewModel : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 autoStartDurationSeconds = 3;

    explicit QuizAttemptViewModel(QuizAttemptInputs inputs, QObject* parent = nullptr);
    ~QuizAttemptViewModel() override;

    const QuizAttemptState& state() const { return state_; }
    const QuizAttemptInputs& inputs() const { return inputs_; }
    const QuizFeatureDependencies& dependencies() const { return inputs_.dependencies; }
    const QString& setId() const { return inputs_.setId; }
    const QString& quizId() const { return inputs_.quizId; }
    const std::optional<QString>& planTaskId() const { return inputs_.planTaskId; }
    const std::optional<PlannedQuizContext>& plannedQuizContext() const { return inputs_.plannedQuizContext; }
    const std::optional<qint64>& sessionProgressResetGeneration() const
    {
        return inputs_.sessionProgressResetGeneration;
    }

    // ---- owned parts (children of the model) ----
    QuizAttemptLoading& loading() const { return *loading_; }
    QuizAttemptIntegrity& integrity() const { return *integrity_; }
    QuizAttemptRestore& restore() const { return *restore_; }
    QuizAttemptSession& session() const { return *session_; }
    QuizAttemptAnswers& answers() const { return *answers_; }
    QuizAttemptNavigation& navigation() const { return *navigation_; }
    QuizAttemptFigures& figures() const { return *figures_; }
    QuizAttemptPhotoAnswer& photoAnswer() const { return *photoAnswer_; }
    QuizAttemptClocks& clocks() const { return *clocks_; }
    QuizAttemptCompletion& completion() const { return *completion_; }
    QuizAttemptCredit& credit() const { return *credit_; }
    QuizAttemptObjectives& objectives() const { return *objectives_; }
    QuizAttemptCursorSync& cursorSync() const { return *cursorSync_; }
    QuizAttemptImport& imports() const { return *imports_; }

    // The screen's start options (kept by the session) and the current question's draft (kept by
    // the answers; a different value touches activity, stores the draft and saves).
    void setSelectedMode(QuizReviewMode mode);
    void setShuffleQuestions(bool shuffle);
    void setShuffleAnswers(bool shuffle);
    void setSelectedTimerDurationMinutes(qint64 minutes);
    void setImportPracticeCount(qint64 count);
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

    // The questions of the attempt, in the quiz's order: the answerable ones not repeated word for
    // word, an imported quiz's started run only.
    QList<QuizQuestion> orderedQuestions() const;
    QList<QuizQuestion> playableQuestions() const;
    bool isImportedQuiz() const;
    QList<QuizQuestion> questionsWithoutSourceAnswer() const;
    QString recoveryHint() const;
    // Where the attempt's progress is kept on the device, with the planned context's hash.
    std::optional<QString> progressArtifactHash() const;

    // The question order.
    std::optional<QuizQuestion> question(const QString& id) const;
    QList<QString> questionOrderIds() const;
    std::optional<qint64> currentOrderIndex() const;
    std::optional<QString> resolveNextQuestion() const;

    // The phase; entering the questions logs the question-ready milestone.
    void setPhase(QuizAttemptPhase phase);
    // The learner's sentence of what went wrong, or none; the caller's change follows.
    void setError(std::optional<QString> message);
    // A quiz read (or re-read, or changed by an import) becomes the attempt's quiz, its verbatim
    // repeats worked out again; the caller's change follows.
    void setQuiz(const Quiz& quiz);
    // The quiz's import retry is over.
    void forgetQuizImportRetry();
    // Saves the progress snapshot on the device; persistProgress also sends its cursor.
    void saveProgressLocally();
    void persistProgress();

    // The injected clock's time, in milliseconds since 1970.
    qint64 nowMilliseconds() const;

signals:
    void changed();

private:
    QSet<QString> computeVerbatimRepeatIds() const;
    // Saves the snapshot on the device unless there is nothing to save; the snapshot saved.
    std::optional<QuizProgressSnapshot> saveSnapshot();

    QuizAttemptInputs inputs_;
    QuizAttemptState state_;
    // Every task of the model and its parts; cancelled before the parts go.
    std::unique_ptr<TaskBag> tasks_;

    // Owned parts, made after the record they keep and read and deleted before it.
    QuizAttemptLoading* loading_ = nullptr;
    QuizAttemptIntegrity* integrity_ = nullptr;
    QuizAttemptRestore* restore_ = nullptr;
    QuizAttemptSession* session_ = nullptr;
    QuizAttemptAnswers* answers_ = nullptr;
    QuizAttemptNavigation* navigation_ = nullptr;
    QuizAttemptFigures* figures_ = nullptr;
    QuizAttemptPhotoAnswer* photoAnswer_ = nullptr;
    QuizAttemptClocks* clocks_ = nullptr;
    QuizAttemptCompletion* completion_ = nullptr;
    QuizAttemptCredit* credit_ = nullptr;
    QuizAttemptObjectives* objectives_ = nullptr;
    QuizAttemptCursorSync* cursorSync_ = nullptr;
    QuizAttemptImport* imports_ = nullptr;
};

} // namespace sorvel
