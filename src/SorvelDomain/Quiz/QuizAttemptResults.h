#pragma once

#include "SorvelDomain/Quiz/QuizAttemptAnswers.h"
#include "SorvelDomain/Quiz/QuizAttemptMasteryAuthority.h"
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"

#include <QJsonValue>
#include <QList>
#include <optional>

namespace sorvel {

// What an attempt read returns.
struct QuizAttemptReadResult {
    std::optional<QuizAttemptRecord> attempt;
    QList<QuizAttemptAnswerRecord> answers;
    // The reset epoch the reply states beside the record.
    std::optional<qint64> attemptResetEpoch;
    bool migratedLegacyProgress = false;

    // The attempt's mastery baseline and target under the record's epoch, else the reply's; nothing
    // without an attempt or without either epoch. The session is the cursor's.
    std::optional<QuizAttemptMasteryAuthority> masteryAuthority() const;

    // "answers" and "migratedLegacyProgress" are required; one bad answer fails the whole result.
    static QuizAttemptReadResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptReadResult&) const = default;
};

size_t qHash(const QuizAttemptReadResult& result, size_t seed = 0);

// What an answer submission returns: the stored answer and, when sent, the attempt after it.
struct QuizAttemptAnswerSubmitResult {
    QuizAttemptAnswerRecord answer;
    std::optional<QuizAttemptRecord> attempt;

    // "answer" is required.
    static QuizAttemptAnswerSubmitResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptAnswerSubmitResult&) const = default;
};

size_t qHash(const QuizAttemptAnswerSubmitResult& result, size_t seed = 0);

} // namespace sorvel
