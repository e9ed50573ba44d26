/*
 * Reads, writes and hashes a quiz attempt's cursor through a single table of optional fields. Both
 * JSON writers and the hash walk that table, so they cover the same set of members.
 */
#include "SorvelDomain/Quiz/QuizAttemptCursor.h"

#include "SorvelDomain/Foundation/CompactJson.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// Each member of the cursor needs an entry here. One left out would be lost in JSON and ignored by
// the hash, yet would still count in the defaulted equality, so a cursor written and read back
// could differ from the original. The lists are optional too, which keeps an absent list distinct
// from an empty one.
constexpr auto quizAttemptCursorFields = json::fields(
    json::optional("value", &QuizAttemptCursor::value),
    json::optional("currentQuestionId", &QuizAttemptCursor::currentQuestionId),
    json::optional("questionOrderIds", &QuizAttemptCursor::questionOrderIds),
    json::optional("historyQuestionIds", &QuizAttemptCursor::historyQuestionIds),
    json::optional("skippedQuestionIds", &QuizAttemptCursor::skippedQuestionIds),
    json::optional("hintRevealedQuestionIds", &QuizAttemptCursor::hintRevealedQuestionIds),
    json::optional("queueQuestionIds", &QuizAttemptCursor::queueQuestionIds),
    json::optional("answeredQuestionIds", &QuizAttemptCursor::answeredQuestionIds),
    json::optional("reviewingIndex", &QuizAttemptCursor::reviewingIndex),
    json::optional("mode", &QuizAttemptCursor::mode),
    json::optional("timerDuration", &QuizAttemptCursor::timerDuration),
    json::optional("showingAnswer", &QuizAttemptCursor::showingAnswer),
    json::optional("startTime", &QuizAttemptCursor::startTime),
    json::optional("sessionId", &QuizAttemptCursor::sessionId),
    json::optional("shuffleAnswers", &QuizAttemptCursor::shuffleAnswers),
    json::optional("suppressLongAnswerGradingNotice", &QuizAttemptCursor::suppressLongAnswerGradingNotice),
    json::optional("longAnswerGradingNoticeVisible", &QuizAttemptCursor::longAnswerGradingNoticeVisible),
    json::optional("durationMs", &QuizAttemptCursor::durationMs),
    json::optional("baseRevision", &QuizAttemptCursor::baseRevision),
    json::optional("commandId", &QuizAttemptCursor::commandId),
    json::optional("clientSessionId", &QuizAttemptCursor::clientSessionId),
    json::optional("observedProgressResetGeneration", &QuizAttemptCursor::observedProgressResetGeneration));
} // namespace

// {} gives the empty cursor, and {"reviewingIndex": 2} sets just that field. {"reviewingIndex":
// "2"} fails, because a string is not converted to a number.
QuizAttemptCursor QuizAttemptCursor::fromJson(const QJsonValue& value)
{
    return json::decodeFields(quizAttemptCursorFields, value);
}

QJsonValue QuizAttemptCursor::toJson() const
{
    return json::encodeFields(quizAttemptCursorFields, *this);
}

void QuizAttemptCursor::toJson(json::CompactWriter& out) const
{
    json::writeFields(quizAttemptCursorFields, *this, out);
}

size_t qHash(const QuizAttemptCursor& cursor, size_t seed)
{
    return json::hashFields(quizAttemptCursorFields, cursor, seed);
}

} // namespace sorvel
