#pragma once

#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptResults.h"
#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptTypes.h"

#include <optional>

namespace sorvel {

// Resuming an attempt: this device's saved progress and the server's attempt read decide between
// a fresh start, the saved position and the server's own attempt; a restore brings the record back.
class QuizAttemptRestore : public QuizAttemptPart {
    Q_OBJECT
public:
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

    explicit QuizAttemptRestore(const QuizAttemptContext& context);
    ~QuizAttemptRestore() override;

    std::optional<QuizProgressSnapshot> loadLocalProgress();
    void restoreAttemptState(const QuizProgressSnapshot& snapshot, qint64 nowMs);
    QuizProgressSnapshot snapshotForSelectedMode(const QuizProgressSnapshot& snapshot) const;
    std::optional<QuizCompletionSeal> matchingCompletionSeal(const QuizCompletionSeal& seal) const;
    bool localIntentDiffers(const QuizProgressSnapshot& local, const QuizAttemptReadResult& read) const;

    // What to read, then the decision once read.
    ResumePlan beginResume(std::optional<QuizAttemptPrefetch> prefetch);
    void finishResume(const ResumePlan& plan);

private:
    struct RemoteProgressRecovery {
        QuizProgressSnapshot snapshot{};
        bool shouldReplayLocalIntent = false;
        std::optional<QuizCompletionSeal> completionSeal{};
    };
    std::optional<RemoteProgressRecovery> remoteProgressRecovery(qint64 nowMs,
                                                                 const std::optional<QuizProgressSnapshot>& local,
                                                                 const std::optional<QuizAttemptReadResult>& read);
    void startFresh(qint64 nowMs);
};

} // namespace sorvel
