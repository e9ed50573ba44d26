#pragma once

#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"

#include <QString>
#include <optional>

namespace sorvel {

// The attempt's cursor writes to the server, one at a time. A reset starts a new generation whose
// writes ignore the outcomes of older ones; the revision is the base of the next write. So far it
// keeps its generation and revision bookkeeping; the writes themselves come with the cursor sync.
class QuizAttemptCursorSyncQueue {
public:
    // The last successful write of the current generation.
    struct Outcome {
        QuizAttemptCursor cursor{};
        QuizAttemptRecord attempt{};
        qint64 revision = 0;
        qint64 attemptResetEpoch = 0;
        QuizAttemptCursorWriteState state = QuizAttemptCursorWriteState::written;
        QuizAttemptCanonicalAdoptionReason reason = QuizAttemptCanonicalAdoptionReason::baseRevisionMismatch;
        QString signature{};
        bool operator==(const Outcome&) const = default;
    };

    qint64 generation() const { return generation_; }
    const std::optional<qint64>& revision() const { return revision_; }
    const std::optional<Outcome>& lastOutcome() const { return lastOutcome_; }

    // A new generation based on `revision`; what the old one wrote or was writing no longer counts.
    void reset(std::optional<qint64> revision);
    // A revision the attempt learnt elsewhere; a different one drops the last outcome.
    void noteRevision(std::optional<qint64> revision);

private:
    qint64 generation_ = 0;
    std::optional<qint64> revision_{};
    std::optional<Outcome> lastOutcome_{};
};

} // namespace sorvel
