#include "SorvelDomain/Quiz/QuizAttemptCursor.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QuizAttemptCursor QuizAttemptCursor::fromJson(const QJsonValue& json)
{
    const json::Reader in(json);
    return {
        .value = in.optional<QString>(QStringLiteral("value")),
        .currentQuestionId = in.optional<QString>(QStringLiteral("currentQuestionId")),
        .questionOrderIds = in.optional<QList<QString>>(QStringLiteral("questionOrderIds")),
        .historyQuestionIds = in.optional<QList<QString>>(QStringLiteral("historyQuestionIds")),
        .skippedQuestionIds = in.optional<QList<QString>>(QStringLiteral("skippedQuestionIds")),
        .hintRevealedQuestionIds = in.optional<QList<QString>>(QStringLiteral("hintRevealedQuestionIds")),
        .queueQuestionIds = in.optional<QList<QString>>(QStringLiteral("queueQuestionIds")),
        .answeredQuestionIds = in.optional<QList<QString>>(QStringLiteral("answeredQuestionIds")),
        .reviewingIndex = in.optional<qint64>(QStringLiteral("reviewingIndex")),
        .mode = in.optional<QString>(QStringLiteral("mode")),
        .timerDuration = in.optional<qint64>(QStringLiteral("timerDuration")),
        .showingAnswer = in.optional<bool>(QStringLiteral("showingAnswer")),
        .startTime = in.optional<qint64>(QStringLiteral("startTime")),
        .sessionId = in.optional<QString>(QStringLiteral("sessionId")),
        .shuffleAnswers = in.optional<bool>(QStringLiteral("shuffleAnswers")),
        .suppressLongAnswerGradingNotice = in.optional<bool>(QStringLiteral("suppressLongAnswerGradingNotice")),
        .longAnswerGradingNoticeVisible = in.optional<bool>(QStringLiteral("longAnswerGradingNoticeVisible")),
        .baseRevision = in.optional<qint64>(QStringLiteral("baseRevision")),
        .commandId = in.optional<QString>(QStringLiteral("commandId")),
        .clientSessionId = in.optional<QString>(QStringLiteral("clientSessionId")),
        .observedProgressResetGeneration = in.optional<qint64>(QStringLiteral("observedProgressResetGeneration")),
    };
}

QJsonValue QuizAttemptCursor::toJson() const
{
    return json::Writer()
        .setIfPresent(QStringLiteral("value"), value)
        .setIfPresent(QStringLiteral("currentQuestionId"), currentQuestionId)
        .setIfPresent(QStringLiteral("questionOrderIds"), questionOrderIds)
        .setIfPresent(QStringLiteral("historyQuestionIds"), historyQuestionIds)
        .setIfPresent(QStringLiteral("skippedQuestionIds"), skippedQuestionIds)
        .setIfPresent(QStringLiteral("hintRevealedQuestionIds"), hintRevealedQuestionIds)
        .setIfPresent(QStringLiteral("queueQuestionIds"), queueQuestionIds)
        .setIfPresent(QStringLiteral("answeredQuestionIds"), answeredQuestionIds)
        .setIfPresent(QStringLiteral("reviewingIndex"), reviewingIndex)
        .setIfPresent(QStringLiteral("mode"), mode)
        .setIfPresent(QStringLiteral("timerDuration"), timerDuration)
        .setIfPresent(QStringLiteral("showingAnswer"), showingAnswer)
        .setIfPresent(QStringLiteral("startTime"), startTime)
        .setIfPresent(QStringLiteral("sessionId"), sessionId)
        .setIfPresent(QStringLiteral("shuffleAnswers"), shuffleAnswers)
        .setIfPresent(QStringLiteral("suppressLongAnswerGradingNotice"), suppressLongAnswerGradingNotice)
        .setIfPresent(QStringLiteral("longAnswerGradingNoticeVisible"), longAnswerGradingNoticeVisible)
        .setIfPresent(QStringLiteral("baseRevision"), baseRevision)
        .setIfPresent(QStringLiteral("commandId"), commandId)
        .setIfPresent(QStringLiteral("clientSessionId"), clientSessionId)
        .setIfPresent(QStringLiteral("observedProgressResetGeneration"), observedProgressResetGeneration)
        .value();
}

} // namespace sorvel
