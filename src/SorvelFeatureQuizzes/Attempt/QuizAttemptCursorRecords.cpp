/*
 * Turns a server cursor into values this device can compare and use: one text for its position, a
 * phase for its value, and a locally scored grade for a recorded choice.
 */
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCursorRecords.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Quiz/QuizGrading.h"

#include <QStringList>

namespace sorvel {

namespace {

// A missing list and an empty one give the same text, so they do not make two positions differ.
QString joined(const std::optional<QList<QString>>& ids)
{
    return ids ? QStringList(*ids).join(QLatin1Char(',')) : QString();
}

QString number(const std::optional<qint64>& value) { return value ? QString::number(*value) : QString(); }

QString flag(const std::optional<bool>& value)
{
    return value ? (*value ? QStringLiteral("true") : QStringLiteral("false")) : QString();
}

} // namespace

std::optional<QuizAttemptPhase> QuizAttemptCursorRecords::phase(const std::optional<QString>& value)
{
    const QString trimmed = value ? text::trimmed(*value) : QString();
    if (trimmed == QLatin1String("reviewing"))
        return QuizAttemptPhase::reviewing;
    if (trimmed == QLatin1String("reviewing_answers"))
        return QuizAttemptPhase::reviewingAnswers;
    if (trimmed == QLatin1String("completed"))
        return QuizAttemptPhase::completed;
    return std::nullopt;
}

// Scored by the same function as a local choice; only the source is changed, and a long-answer
// question keeps the one it got.
LongAnswerGrade QuizAttemptCursorRecords::remoteChoiceGrade(const QuizQuestion& question, const QSet<QString>& chosen)
{
    LongAnswerGrade grade = localChoiceGrade(question, chosen);
    if (!question.isLongAnswer())
        grade.scoreSource = QStringLiteral("remote");
    return grade;
}

// A missing field becomes empty text but keeps its place. With order q1,q2, current q2 and history
// q1, a reviewing cursor starts reviewing|q2|q1,q2|q1. The duration is left out, so a change of
// durationMs alone gives the same signature.
QString QuizAttemptCursorRecords::signature(const QuizAttemptCursor& cursor)
{
    return QStringList{cursor.value.value_or(QString()),
                       cursor.currentQuestionId.value_or(QString()),
                       joined(cursor.questionOrderIds),
                       joined(cursor.historyQuestionIds),
                       joined(cursor.skippedQuestionIds),
                       joined(cursor.hintRevealedQuestionIds),
                       joined(cursor.queueQuestionIds),
                       joined(cursor.answeredQuestionIds),
                       number(cursor.reviewingIndex),
                       cursor.mode.value_or(QString()),
                       number(cursor.timerDuration),
                       flag(cursor.showingAnswer),
                       number(cursor.startTime),
                       cursor.sessionId.value_or(QString()),
                       flag(cursor.shuffleAnswers)}
        .join(QLatin1Char('|'));
}

} // namespace sorvel
