#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Quiz/QuizProgressSnapshot.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"

#include <optional>

namespace sorvel {

struct QuizAttemptSetup;

// Starting and restarting one attempt session: a start fixes the seeded question order and clears
// the answers; a restart asks the server for a new reset epoch within the restart limit, and
// resetAttemptState returns to a fresh attempt at an epoch. Keeps the start options and the
// session's id (QuizAttemptSetup).
class QuizAttemptSession : public QuizAttemptPart {
    Q_OBJECT
public:
    QuizAttemptSession(const QuizAttemptContext& context, QuizAttemptSetup& setup);
    ~QuizAttemptSession() override;

    bool isRestarting() const { return isRestarting_; }
    const std::optional<qint64>& restartsRemaining() const { return restartsRemaining_; }
    void setRestartsRemaining(std::optional<qint64> remaining) { restartsRemaining_ = remaining; }

    // The start options of the preparation screen.
    void setSelectedMode(QuizReviewMode mode);
    void setShuffleQuestions(bool shuffle);
    void setShuffleAnswers(bool shuffle);
    void setSelectedTimerDurationMinutes(qint64 minutes);
    void setImportPracticeCount(qint64 count);
    // An imported quiz offers `playable` questions: practice takes them all, up to 20.
    void offerImportPractice(qint64 playable);
    // The session's id, named after the attempt's start (or now) when it has none.
    QString ensureSessionId();
    // A fresh attempt started at `startedAtMs`: the plan's attempt session, else one named after it.
    void nameFreshSession(qint64 startedAtMs);
    // The options and session of a saved attempt; the test mode only where the quiz allows it.
    void restoreSetup(const QuizProgressSnapshot& snapshot);

    void start();
    void restart();
    void resetAttemptState(qint64 attemptResetEpoch);
    void decideAutoStart(bool openDirectlyBecausePreviouslyOpened);
    bool keepsAnswerOrder() const;
    bool allowsTestMode() const;

private:
    template <class T>
    void changeOption(T QuizAttemptSetup::*option, T value);

    QuizAttemptSetup& setup_;
    bool isRestarting_ = false;
    std::optional<qint64> restartsRemaining_{};
    TaskHandle restartTask_;
};

} // namespace sorvel
