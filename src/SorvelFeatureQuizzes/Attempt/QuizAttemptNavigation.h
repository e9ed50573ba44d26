#pragma once

#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"

#include <optional>

namespace sorvel {

// Moving through the attempt: advancing, stepping back and forth in the order or the answer review, opening a question for a
// photo answer, and finishing the attempt or its review into the completion run.
class QuizAttemptNavigation : public QuizAttemptPart {
    Q_OBJECT
public:
    explicit QuizAttemptNavigation(const QuizAttemptContext& context);
    ~QuizAttemptNavigation() override;

    void markAnswered(const QString& questionId);
    bool isAnswerLocked(const std::optional<QString>& questionId) const;
    bool shouldShowAnswer(const QString& questionId) const;
    void advance();
    void moveInOrder(qint64 step);
    void moveReviewIndex(qint64 step);
    std::optional<QuizQuestion::LongAnswer> openPhotoAnswer(const QString& questionId);
    void finishAttempt();
    void finishReview();
    void resumeCompletionIfNeeded();
};

} // namespace sorvel
