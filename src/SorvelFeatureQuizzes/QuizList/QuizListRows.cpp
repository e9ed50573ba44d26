/*
 * Turns a quiz and the caller's current time and zone into the short texts of a list row, and
 * filters or summarises whole lists of quizzes. The subtitle builder ties the row texts together:
 * it joins the question total, the kind label and the age, unless a generation error replaces
 * them. The functions keep no state between calls apart from one compiled pattern, so they can be
 * called in any order.
 */
#include "SorvelFeatureQuizzes/QuizList/QuizListRows.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelFeatureQuizzes/Support/QuizViews.h"

#include <QCoreApplication>
#include <QLocale>
#include <QRegularExpression>
#include <QSet>
#include <algorithm>
#include <climits>

namespace sorvel {

namespace {

using QuizViews::text;

} // namespace

QString quizDisplayTitle(const Quiz& quiz)
{
    const QString trimmed = quiz.name.value_or(QString()).trimmed();
    if (trimmed.isEmpty())
        return text("Untitled Quiz");
    // White space by Unicode's classes, a no-break space included.
    static const QRegularExpression prefix(QStringLiteral("^(?:quiz|cuestionario)\\s*:\\s*"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = prefix.match(trimmed);
    // Since the name is already trimmed, a match reaching its end means nothing follows the
    // prefix, and cutting it would leave an empty title. "Quiz: Algebra" matches up to 6 and gives
    // "Algebra"; "Quiz:" stays as it is.
    if (!match.hasMatch() || match.capturedEnd() >= trimmed.size())
        return trimmed;
    return trimmed.mid(match.capturedEnd());
}

QString quizKindLabel(const QuizSettings& settings)
{
    // The intent is tested before the format, so an import keeps this label whatever its
    // questionFormat says.
    if (settings.intent == QLatin1String("import"))
        return text("Original formats", "quiz.item.modeImport");
    if (settings.questionFormat == QLatin1String("shortAnswer"))
        return text("Short answer");
    // Choices and written answers in one quiz: neither word alone would be true.
    if (settings.questionFormat == QLatin1String("mixed"))
        return text("Multiple choice and short answer");
    return text("Multiple choice");
}

QString quizCreatedText(const QDateTime& createdAt, const QDateTime& now, const QTimeZone& zone)
{
    const qint64 seconds = createdAt.secsTo(now);
    if (seconds < 0)
        return text("Created just now", "quiz.item.createdJustNow");
    const QDate createdDay = createdAt.toTimeZone(zone).date();
    const QDate today = now.toTimeZone(zone).date();
    // Hours appear only within one calendar day of the zone: 5400 s is 90 minutes, so "1h", while
    // 23:50 to 00:10 falls through to the day count and reads "1d" after 20 minutes.
    if (createdDay == today) {
        const qint64 minutes = seconds / 60;
        if (minutes < 1)
            return text("Created just now", "quiz.item.createdJustNow");
        if (minutes < 60)
            return text("Created %1m ago", "quiz.item.createdMinutesAgo").arg(minutes);
        return text("Created %1h ago", "quiz.item.createdHoursAgo").arg(minutes / 60);
    }
    const qint64 days = std::max<qint64>(createdDay.daysTo(today), 0);
    if (days > 6)
        return text("Created %1", "quiz.item.createdOn")
            .arg(LocaleText::longDate(createdAt.toTimeZone(zone).date()));
    return text("Created %1d ago", "quiz.item.createdDaysAgo").arg(std::max<qint64>(days, 1));
}

qint64 quizQuestionTotal(const Quiz& quiz)
{
    // A count of 0 that is present still wins; only an absent value moves on to the next source.
    if (quiz.questionCount)
        return *quiz.questionCount;
    if (quiz.questions)
        return quiz.questions->size();
    return quiz.settings.questionCount;
}

QuizRowSubtitle quizRowSubtitle(const Quiz& quiz, const QDateTime& now, const QTimeZone& zone)
{
    if (quiz.generationError)
        return {*quiz.generationError, false};
    const qint64 total = quizQuestionTotal(quiz);
    QStringList parts{QCoreApplication::translate("Quizzes", "%Ln questions", nullptr, pluralCount(total)),
                      quizKindLabel(quiz.settings)};
    if (quiz.createdAt)
        parts << quizCreatedText(*quiz.createdAt, now, zone);
    return {parts.join(QStringLiteral(" · ")), true};
}

QList<Quiz> withoutSliceParents(const QList<Quiz>& quizzes)
{
    // Parents are gathered in a first pass because a slice may stand before or after its parent.
    // In a chain where C is sliced from B and B from A, only C stays.
    QSet<QString> parents;
    for (const Quiz& quiz : quizzes)
        if (quiz.questionSliceOf)
            parents.insert(quiz.questionSliceOf->parentQuizId);
    QList<Quiz> kept;
    kept.reserve(quizzes.size());
    for (const Quiz& quiz : quizzes)
        if (!parents.contains(quiz.id))
            kept.append(quiz);
    return kept;
}

QString quizIdSummary(const QList<Quiz>& quizzes)
{
    QStringList ids;
    for (qsizetype i = 0; i < std::min<qsizetype>(quizzes.size(), 12); ++i)
        ids << quizzes.at(i).id;
    QString summary = ids.join(QLatin1Char(','));
    // With 15 quizzes the first 12 ids are followed by ",+3"; an empty list gives "[]".
    if (quizzes.size() > 12)
        summary += QStringLiteral(",+%1").arg(quizzes.size() - 12);
    return QLatin1Char('[') + summary + QLatin1Char(']');
}

} // namespace sorvel
