#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <optional>

namespace sorvel {

// The learning objectives of the completed attempt: polled at 1, 2 and 5 s intervals until settled,
// for at most 180 s or ten failures without objectives.
class QuizAttemptObjectives : public QuizAttemptPart {
    Q_OBJECT
public:
    explicit QuizAttemptObjectives(const QuizAttemptContext& context);
    ~QuizAttemptObjectives() override;

    const QuizCompletionObjectivesState& completionObjectivesState() const { return completionObjectivesState_; }

    // The returned task belongs to the completion screen, which cancels it when it goes.
    TaskHandle pollCompletionObjectives();
    std::optional<QuizCompletionObjectivesState> currentCompletionObjectivesState() const;
    bool completionObjectivesHidden() const;
    std::optional<QString> completionObjectivesNotice(qint64 nowMs) const;
    // The notice while it may still come (the objectives not settled), shown or not yet.
    std::optional<QString> completionObjectivesNoticeToCome() const;
    QString completionObjectivesScope() const;

private:
    QuizCompletionObjectivesState completionObjectivesState_{};
};

} // namespace sorvel
