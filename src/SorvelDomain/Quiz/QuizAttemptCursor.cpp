#include "SorvelDomain/Quiz/QuizAttemptCursor.h"

#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QuizAttemptCursor QuizAttemptCursor::fromJson(const QJsonValue& json)
{
    const json::Reader in(json);
    return {
        .value = in.optional<QString>("value"),
        .currentQuestionId = in.optional<QString>("currentQuestionId"),
        .questionOrderIds = in.optional<QList<QString>>("questionOrderIds"),
        .historyQuestionIds = in.optional<QList<QString>>("historyQuestionIds"),
        .skippedQuestionIds = in.optional<QList<QString>>("skippedQuestionIds"),
        .hintRevealedQuestionIds = in.optional<QList<QString>>("hintRevealedQuestionIds"),
        .queueQuestionIds = in.optional<QList<QString>>("queueQuestionIds"),
        .answeredQuestionIds = in.optional<QList<QString>>("answeredQuestionIds"),
        .reviewingIndex = in.optional<qint64>("reviewingIndex"),
        .mode = in.optional<QString>("mode"),
        .timerDuration = in.optional<qint64>("timerDuration"),
        .showingAnswer = in.optional<bool>("showingAnswer"),
        .startTime = in.optional<qint64>("startTime"),
        .sessionId = in.optional<QString>("sessionId"),
        .shuffleAnswers = in.optional<bool>("shuffleAnswers"),
        .suppressLongAnswerGradingNotice = in.optional<bool>("suppressLongAnswerGradingNotice"),
        .longAnswerGradingNoticeVisible = in.optional<bool>("longAnswerGradingNoticeVisible"),
        .baseRevision = in.optional<qint64>("baseRevision"),
        .commandId = in.optional<QString>("commandId"),
        .clientSessionId = in.optional<QString>("clientSessionId"),
        .observedProgressResetGeneration = in.optional<qint64>("observedProgressResetGeneration"),
    };
}

QJsonValue QuizAttemptCursor::toJson() const
{
    return json::Writer()
        .setIfPresent("value", value)
        .setIfPresent("currentQuestionId", currentQuestionId)
        .setIfPresent("questionOrderIds", questionOrderIds)
        .setIfPresent("historyQuestionIds", historyQuestionIds)
        .setIfPresent("skippedQuestionIds", skippedQuestionIds)
        .setIfPresent("hintRevealedQuestionIds", hintRevealedQuestionIds)
        .setIfPresent("queueQuestionIds", queueQuestionIds)
        .setIfPresent("answeredQuestionIds", answeredQuestionIds)
        .setIfPresent("reviewingIndex", reviewingIndex)
        .setIfPresent("mode", mode)
        .setIfPresent("timerDuration", timerDuration)
        .setIfPresent("showingAnswer", showingAnswer)
        .setIfPresent("startTime", startTime)
        .setIfPresent("sessionId", sessionId)
        .setIfPresent("shuffleAnswers", shuffleAnswers)
        .setIfPresent("suppressLongAnswerGradingNotice", suppressLongAnswerGradingNotice)
        .setIfPresent("longAnswerGradingNoticeVisible", longAnswerGradingNoticeVisible)
        .setIfPresent("baseRevision", baseRevision)
        .setIfPresent("commandId", commandId)
        .setIfPresent("clientSessionId", clientSessionId)
        .setIfPresent("observedProgressResetGeneration", observedProgressResetGeneration)
        .value();
}

} // namespace sorvel
