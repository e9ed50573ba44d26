#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"

#include <algorithm>

namespace sorvel {

namespace {

// A running stretch of active time counts until this long after the learner's last activity.
constexpr qint64 idleAfterMs = 300000;

} // namespace

// Drafts, saving, the question clocks and the test timer come with answering; until then the
// attempt keeps no draft and saves nothing as it moves.
void QuizAttemptViewModel::loadDraft() {}
void QuizAttemptViewModel::storeDraft() {}
void QuizAttemptViewModel::persistProgress() {}
void QuizAttemptViewModel::switchQuestionTiming(const std::optional<QString>&, qint64) {}
void QuizAttemptViewModel::startQuestionTimingIfNeeded(qint64) {}
void QuizAttemptViewModel::touchActivity(qint64) {}
void QuizAttemptViewModel::startTimer() {}

std::optional<qint64> QuizAttemptViewModel::activeDuration(qint64 now) const
{
    if (state_.startedAtMs < 1)
        return std::nullopt;
    qint64 duration = std::max<qint64>(0, state_.activeDurationMs);
    const auto& started = state_.activeTimingStartedAtMs;
    if (state_.phase == QuizAttemptPhase::reviewing && started && now >= *started) {
        const qint64 last = state_.activeLastActivityAtMs.value_or(*started);
        duration += std::max<qint64>(0, std::min(std::max(*started, last + idleAfterMs), now) - *started);
    }
    return duration;
}

// The cursor sync and the completion run come with the server's side of the attempt: until then a
// server attempt never wins over this device's progress, no cursor is written, and a completed
// attempt shows its score unrecorded.
void QuizAttemptViewModel::syncCursor(const QuizProgressSnapshot&) {}
void QuizAttemptViewModel::recordCompletion() {}

std::optional<QuizAttemptViewModel::CanonicalProgress>
QuizAttemptViewModel::canonicalProgressSnapshot(const QuizAttemptReadResult&, qint64,
                                                const std::optional<QuizProgressSnapshot>&) const
{
    return std::nullopt;
}

QuizAttemptCursor QuizAttemptViewModel::remoteCursor(const QuizProgressSnapshot&) const { return {}; }

QString QuizAttemptViewModel::cursorSignature(const QuizAttemptCursor&) { return {}; }

} // namespace sorvel
