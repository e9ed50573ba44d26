#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Quiz/LongAnswerGrade.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"
#include "SorvelDomain/Quiz/QuizGrading.h"
#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class QuizzesRepository;
struct QuizAttemptAnswerSheet;
struct QuizProgressSnapshot;

// Answering the current question: the option intents, the submit with its durable save, skipping,
// moving and the answer review, the outcomes the screen shows, the source pages of a question, and
// the long answers' grading. Submit returns at once; `done` runs when the submit has had its effect
// (or stopped). While one is in flight, the intents that move, review or change options do nothing.
// Keeps the answer sheet and the current question's draft (QuizAttemptAnswerSheet).
class QuizAttemptAnswers : public QuizAttemptPart {
    Q_OBJECT
public:
    QuizAttemptAnswers(const QuizAttemptContext& context, QuizAttemptAnswerSheet& sheet);
    ~QuizAttemptAnswers() override;

    const QSet<QString>& isGradingQuestionIds() const { return isGradingQuestionIds_; }
    const QMap<QString, QString>& gradingErrorByQuestionId() const { return gradingErrorByQuestionId_; }

    // The current question's draft; a different value touches activity, stores the draft and saves.
    void setSelectedOptions(const QSet<QString>& options);
    void setLongAnswerText(const QString& text);
    // The current question's stored answer becomes the draft, or the draft is stored under it.
    void loadDraft();
    void storeDraft();
    // A new attempt: nothing chosen, written, graded or measured.
    void clearSheet();
    // The answers of a saved attempt; an option both chosen and struck out stays chosen.
    void restoreSheet(const QuizProgressSnapshot& snapshot);
    // A photo sent elsewhere holds back the answer intents until it ended.
    void setAnswerInFlight(bool inFlight);
    // The photo answer of `questionId` replaces its typed answer, with the grade it returned.
    void acceptPhotoAnswer(const QString& questionId, const std::optional<LongAnswerGrade>& grade);

    QList<QString> shuffledOptions(const QuizQuestion& question) const;
    QuizOptionVisualState optionVisualState(const QString& option, const QuizQuestion& question) const;
    std::optional<QuizOptionNote> optionNote(const QString& option, const QuizQuestion& question) const;
    void selectOption(const QString& option);
    void toggleOption(const QString& option);
    void toggleOptionElimination(const QString& option);
    void submitAnswer(QuizAnswerConfidence confidence, std::function<void()> done = {});
    // Time is up: every long answer typed and not submitted yet is handed in as it stands (saved,
    // counted as answered and sent for grading), then `done` runs; at once when there is none.
    void handInTypedAnswers(std::function<void()> done);
    void skipQuestion();
    void goToNextQuestion();
    void goToPreviousQuestion();
    void startAnswerReview(const std::optional<QString>& questionId = std::nullopt);
    std::optional<QString> savedLongAnswer(const QString& questionId) const;
    std::optional<LongAnswerGrade> savedGrade(const QString& questionId) const;
    QuizQuestionOutcome questionOutcome(const QString& questionId) const;
    // The counts of the attempt's time and score (QuizAttemptCompletion::timeAndScore).
    qint64 correctCount() const;
    qint64 partialCount() const;
    qint64 incorrectCount() const;
    std::optional<QuizPdfSourceRequest> pdfSourceRequest() const;
    std::optional<QuizStimulus> stimulusForQuestion(const QuizQuestion& question) const;
    // 0-based indices as ascending 1-based page numbers, each once.
    static QList<qint64> pageNumbers(const std::optional<QList<qint64>>& indices);
    static QString pageRangeLabel(qint64 startPage, qint64 endPage);

    // Long-answer grades.
    void startGrading(const QuizQuestion& question, const QString& answer);
    void applyLongAnswerGrade(const QString& questionId, const LongAnswerGrade& grade);
    void applyLongAnswerGradingError(const QString& questionId, const std::exception_ptr& error);
    // The server's attempt adopted: the questions answered by photo, those it still grades and its
    // grading failures.
    void adoptServerAnswers(QSet<QString> imageAnswers, QSet<QString> grading, QMap<QString, QString> errors);
    // Cancels every grading under way and forgets the grading errors too when `errors`.
    void stopGrading(bool errors);

private:
    // The submit's durable save, prepared on the GUI thread and made on the pool to its end, whether
    // or not the screen still lives (only what is redrawn waits for the model).
    struct DurableSave {
        std::shared_ptr<QuizzesRepository> repository{};
        QString setId{};
        QString quizId{};
        QList<QuizAttemptAnswerSubmission> submissions{};
        QuizAttemptAuthorityContext authority{};
        QuizAttemptCursor cursor{};

        // Made on the pool: whether the answers were kept; a cancellation goes on up.
        bool run() const;
    };
    // What the learner submitted, taken before the save suspends.
    struct SubmittedDraft {
        QString questionId{};
        QSet<QString> selected{};
        QString longAnswer{};
    };
    void recordAnswerTelemetry(const QString& questionId, QuizAnswerConfidence confidence, qint64 nowMs);
    DurableSave prepareDurableSave(const QList<QString>& questionIds);
    void finishSubmit(const SubmittedDraft& draft, bool saved);
    void restoreEliminatedOption(const QString& option);
    // A changed draft touches activity, is stored under the current question and saved.
    void draftChanged();

    QuizAttemptAnswerSheet& sheet_;
    QSet<QString> isGradingQuestionIds_{};
    QMap<QString, QString> gradingErrorByQuestionId_{};
    QHash<QString, TaskHandle> gradingTasks_;
};

} // namespace sorvel
