#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPart.h"

#include <QList>
#include <optional>

namespace sorvel {

// The ad-hoc credit of a quiz taken outside the plan: posted once per attempt session, and not
// cancelled when the quiz closes (a post that started runs to its end).
class QuizAttemptCredit : public QuizAttemptPart {
    Q_OBJECT
public:
    explicit QuizAttemptCredit(const QuizAttemptContext& context);
    ~QuizAttemptCredit() override;

    bool isAdHocCreditPending() const { return adHocCreditTask_.isValid(); }
    void startAdHocCredit(qint64 nowMs, std::optional<qint64> durationMs, const QList<QString>& submitted);
    // A new attempt lets go of a post under way, which keeps running.
    void release() { adHocCreditTask_ = {}; }

private:
    TaskHandle adHocCreditTask_;
};

} // namespace sorvel
