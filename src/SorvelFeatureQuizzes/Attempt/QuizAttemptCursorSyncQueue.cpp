#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorSyncQueue.h"

namespace sorvel {

void QuizAttemptCursorSyncQueue::reset(std::optional<qint64> revision)
{
    ++generation_;
    revision_ = revision;
    lastOutcome_.reset();
}

void QuizAttemptCursorSyncQueue::noteRevision(std::optional<qint64> revision)
{
    if (revision_ == revision)
        return;
    revision_ = revision;
    lastOutcome_.reset();
}

} // namespace sorvel
