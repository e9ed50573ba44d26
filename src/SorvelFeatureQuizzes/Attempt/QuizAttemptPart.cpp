/*
 * Ties a part to its model, which becomes its QObject parent; state_ is a reference, so parts see
 * later changes of the record without refreshing anything.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"

#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

namespace sorvel {

QuizAttemptPart::QuizAttemptPart(const QuizAttemptContext& context)
    : QObject(&context.model), model_(context.model), inputs_(context.inputs), state_(context.model.state()),
      tasks_(context.tasks)
{
}

QuizAttemptPart::~QuizAttemptPart() = default;

qint64 QuizAttemptPart::nowMs() const { return model_.nowMilliseconds(); }

} // namespace sorvel

#include "moc_QuizAttemptPart.cpp"
