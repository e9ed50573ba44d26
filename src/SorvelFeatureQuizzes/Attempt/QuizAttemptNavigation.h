#pragma once

#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <QList>
#include <optional>

namespace sorvel {

struct QuizAttemptPosition;
struct QuizProgressSnapshot;

// Moving through the attempt: advancing, stepping back and forth in the order or the answer
// review, opening a question for a photo answer, and finishing the attempt or its review into the
// completion run. Keeps the question order, the current question, the queue, the answered
// questions and the review's place (QuizAttemptPosition).
class QuizAttemptNavigation : public QuizAttemptPart {
    Q_OBJECT
public:
    QuizAttemptNavigation(const QuizAttemptContext& context, QuizAttemptPosition& position);
    ~QuizAttemptNavigation() override;

    // The current question and the answer's display; both switch the question's timing.
    void setCurrentQuestionId(const std::optional<QString>& id);
    void setShowingAnswer(bool showing);
    // The queue: the questions after the current one in the order.
    void rebuildQueue();
    void markAnswered(const QString& questionId);
    bool isAnswerLocked(const std::optional<QString>& questionId) const;
    bool shouldShowAnswer(const QString& questionId) const;
    // Whether nothing may tell the question's correctness yet: a test's question before the
    // learner answered it, while the test runs.
    bool withholdsCorrectness(const QString& questionId) const;

    // A start in `order`: its first question current, nothing answered.
    void beginRun(const QList<QString>& order);
    // No question current, queued, answered or reviewed; clearRun forgets the order too.
    void clearPosition();
    void clearRun();
    // The learner goes back to `questionId` to answer it.
    void reopenAt(const QString& questionId);
    // The answered question at `index` of the answer review, its answer shown.
    void reviewAt(qint64 index);
    // The attempt is over: no question current, queued or reviewed, the answers shown.
    void closeRun();
    // Nothing is left to answer (or the time is up): the attempt finishes.
    void endAttempt();

    // A saved attempt's order, then its place: a snapshot of an older format knows only how far
    // the learner got in `order`.
    void restoreOrder(const QuizProgressSnapshot& snapshot);
    void restorePosition(const QuizProgressSnapshot& snapshot, QuizAttemptPhase phase);
    void restoreLegacyPosition(const QList<QString>& order, qint64 reachedIndex);

    void advance();
    void moveInOrder(qint64 step);
    void moveReviewIndex(qint64 step);
    std::optional<QuizQuestion::LongAnswer> openPhotoAnswer(const QString& questionId);
    void finishAttempt();
    void finishReview();
    void resumeCompletionIfNeeded();

private:
    QList<QString> restoredQuestionOrder(const QuizProgressSnapshot& snapshot) const;
    std::optional<QString> knownQuestionId(const std::optional<QString>& id) const;

    QuizAttemptPosition& position_;
};

} // namespace sorvel
