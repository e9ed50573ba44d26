#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class CompactWriter;
}

// The position of a quiz attempt as the server keeps it. Every field is optional; a cursor with
// every field absent is the empty cursor. The last four fields are not part of the position: a
// cursor write fills in its command's base revision, command id and client session.
struct QuizAttemptCursor {
    std::optional<QString> value;
    std::optional<QString> currentQuestionId;
    std::optional<QList<QString>> questionOrderIds;
    std::optional<QList<QString>> historyQuestionIds;
    std::optional<QList<QString>> skippedQuestionIds;
    std::optional<QList<QString>> hintRevealedQuestionIds;
    std::optional<QList<QString>> queueQuestionIds;
    std::optional<QList<QString>> answeredQuestionIds;
    std::optional<qint64> reviewingIndex;
    std::optional<QString> mode;
    std::optional<qint64> timerDuration;
    std::optional<bool> showingAnswer;
    std::optional<qint64> startTime;
    std::optional<QString> sessionId;
    std::optional<bool> shuffleAnswers;
    std::optional<bool> suppressLongAnswerGradingNotice;
    std::optional<bool> longAnswerGradingNoticeVisible;
    // A finished attempt's active time, kept with its position so the attempt opened again tells
    // the time the learner was shown at its end.
    std::optional<qint64> durationMs;
    std::optional<qint64> baseRevision;
    std::optional<QString> commandId;
    std::optional<QString> clientSessionId;
    std::optional<qint64> observedProgressResetGeneration;

    // Strict: a present key of the wrong type fails; missing or null keys are absent.
    static QuizAttemptCursor fromJson(const QJsonValue& value);
    // Absent fields are left out.
    QJsonValue toJson() const;
    // The same object, written straight: every answer the journal takes carries its cursor.
    void toJson(json::CompactWriter& out) const;
    bool operator==(const QuizAttemptCursor&) const = default;
};

size_t qHash(const QuizAttemptCursor& cursor, size_t seed = 0);

} // namespace sorvel
