#pragma once

#include "SorvelDomain/Quiz/Quiz.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace sorvel {

// What a row of the quiz list says about its quiz. Pure apart from the translations and the locale;
// the time and the zone come from the caller's clock.

// The trimmed name without a leading "Quiz:" or "Cuestionario:" (any case, spaces around the colon);
// a name that is nothing but that prefix stays whole; a blank name is "Untitled Quiz".
QString quizDisplayTitle(const Quiz& quiz);

// "Original formats" for an import, "Short answer", "Multiple choice and short answer" for a
// quiz of both kinds ("mixed"), else "Multiple choice".
QString quizKindLabel(const QuizSettings& settings);

// "Created just now", "Created 5m ago", "... 3h ago" (the same day in `zone`), "... 2d ago" (up to 6
// calendar days back) or "Created Sep 3, 2026". A time in the future is "just now".
QString quizCreatedText(const QDateTime& createdAt, const QDateTime& now, const QTimeZone& zone);

struct QuizRowSubtitle {
    QString text;
    // False for a quiz whose generation failed: its row shows the server's failure instead.
    bool startable = true;
    bool operator==(const QuizRowSubtitle&) const = default;
};

// "12 questions · Multiple choice · Created 5m ago", or the generation error alone.
QuizRowSubtitle quizRowSubtitle(const Quiz& quiz, const QDateTime& now, const QTimeZone& zone);

// questionCount, else the number of questions, else the settings' count.
qint64 quizQuestionTotal(const Quiz& quiz);

// The list without the quizzes another listed quiz was sliced from, in order.
QList<Quiz> withoutSliceParents(const QList<Quiz>& quizzes);

// "[a,b,c]" with at most 12 ids, then ",+N" for the rest: the ids a log line names.
QString quizIdSummary(const QList<Quiz>& quizzes);

} // namespace sorvel
