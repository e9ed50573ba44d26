#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"

#include <optional>

namespace sorvel {

// Starting and restarting one attempt session: a start fixes the seeded question order and clears
// the answers; a restart asks the server for a new reset epoch within the restart limit, and
// resetAttemptState returns to a fresh attempt at an epoch.
class QuizAttemptSession : public QuizAttemptPart {
    Q_OBJECT
public:
    explicit QuizAttemptSession(const QuizAttemptContext& context);
    ~QuizAttemptSession() override;

    bool isRestarting() const { return isRestarting_; }
    const std::optional<qint64>& restartsRemaining() const { return restartsRemaining_; }
    void setRestartsRemaining(std::optional<qint64> remaining) { restartsRemaining_ = remaining; }

    void start();
    void restart();
    void resetAttemptState(qint64 attemptResetEpoch);
    void decideAutoStart(bool openDirectlyBecausePreviouslyOpened);
    bool keepsAnswerOrder() const;
    bool allowsTestMode() const;

private:
    bool isRestarting_ = false;
    std::optional<qint64> restartsRemaining_{};
    TaskHandle restartTask_;
};

} // namespace sorvel
