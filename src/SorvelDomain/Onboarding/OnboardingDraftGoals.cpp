/*
 * Prepares the text and the days that make up a learner's goal. The text half trims outer blanks
 * and cuts only between whole characters. The date half turns a key into the first moment of its
 * day in the caller's zone, compares such moments and writes the result back as a key. Nothing
 * here reads the clock: the moment and the zone come in with the call.
 */
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QStringList>
#include <algorithm>
#include <limits>

namespace sorvel {

const QList<QString>& knownProfessionalExams()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const QList<QString> exams{QStringLiteral("CFA"),   QStringLiteral("EA"),         QStringLiteral("MCAT"),
                                      QStringLiteral("NCLEX"), QStringLiteral("Patent Bar"), QStringLiteral("FAA")};
    return exams;
}

std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString trimmed = text::trimmed(*text);
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<QString> cleanedText(const std::optional<QString>& text)
{
    const auto trimmed = nonEmptyTrimmed(text);
    if (!trimmed)
        return std::nullopt;
    return truncatedToUTF16Length(*trimmed, OnboardingGoal::textLimit);
}

QString truncatedToUTF16Length(const QString& text, qsizetype maxLength)
{
    return text::prefixGraphemesWithinUtf16(text, maxLength);
}

std::optional<QString> normalizedSubjectName(const QString& text)
{
    // Every Unicode white-space character splits, not only the ASCII ones.
    const QString joined = text::trimmed(text::collapsedWhitespace(text));
    // Collapsing came first, so the limit counts single spaces. The cut can still end on one,
    // which this second trim removes.
    return nonEmptyTrimmed(truncatedToUTF16Length(joined, OnboardingGoal::textLimit));
}

QString primaryGoalLabel(const std::optional<QString>& subject)
{
    const QString suffix = QString::fromUtf16(OnboardingGoal::subjectLabelSuffix);
    QString name = QString::fromUtf16(OnboardingGoal::noSubject);
    if (const auto trimmed = nonEmptyTrimmed(subject)) {
        // The suffix takes 22 of the 120 units, which leaves 98 for the subject. The cut may end
        // on a blank, which the loops below remove so that it does not stand before the colon.
        const QString cut = truncatedToUTF16Length(truncatedToUTF16Length(*trimmed, OnboardingGoal::textLimit),
                                                   OnboardingGoal::labelLimit - suffix.size());
        qsizetype first = 0;
        qsizetype last = cut.size();
        while (first < last && (cut[first] == u' ' || cut[first] == u'\t'))
            ++first;
        while (last > first && (cut[last - 1] == u' ' || cut[last - 1] == u'\t'))
            --last;
        name = cut.mid(first, last - first);
    }
    return name + suffix;
}

std::optional<QString> matchKnownProfessionalExam(const QString& text)
{
    const QString typed = text::trimmed(text);
    for (const QString& exam : knownProfessionalExams()) {
        // The name as whole characters ("EA" does not begin "EÁST" however the accent is
        // written), then no letter or digit: the next character is judged whole too.
        if (!typed.startsWith(exam, Qt::CaseInsensitive) || !text::isGraphemeBoundary(typed, exam.size()))
            continue;
        // The size test comes first so that nothing is read past the end. "EAST" fails on its S,
        // while "cfa-2" passes on the hyphen.
        if (typed.size() == exam.size() || !QChar::isLetterOrNumber(text::codePointAt(typed, exam.size())))
            return exam;
    }
    return std::nullopt;
}

std::optional<QDateTime> parseDateKey(const std::optional<QString>& key, const QTimeZone& zone)
{
    if (!key)
        return std::nullopt;
    // Empty pieces are kept, so a leading minus gives a fourth piece and the key is refused.
    const QStringList pieces = key->split(u'-');
    if (pieces.size() != 3)
        return std::nullopt;
    qint64 numbers[3];
    for (int i = 0; i < 3; ++i) {
        const auto number = text::parseDecimalInt64(pieces[i]);
        // Checked before the casts to int below, since 4294967297 would narrow to 1 and pass as a
        // month.
        if (!number || *number < std::numeric_limits<int>::min() || *number > std::numeric_limits<int>::max())
            return std::nullopt;
        numbers[i] = *number;
    }
    // QDate refuses impossible days (30 February, month 13) instead of carrying them over.
    const QDate day{int(numbers[0]), int(numbers[1]), int(numbers[2])};
    if (!day.isValid())
        return std::nullopt;
    // The first moment of a day is not midnight where a clock change skips it. The trip back
    // through the zone refuses a day that the zone does not have.
    const QDateTime start = day.startOfDay(zone);
    if (!start.isValid() || start.toTimeZone(zone).date() != day)
        return std::nullopt;
    return start;
}

QString formatDateKey(const QDateTime& date, const QTimeZone& zone)
{
    const QDate day = date.toTimeZone(zone).date();
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

QDateTime startOfTomorrow(const QDateTime& now, const QTimeZone& zone)
{
    const QDate today = now.toTimeZone(zone).date();
    // A calendar day is added, not 24 hours, because a day with a clock change can last 23 or 25.
    const QDateTime tomorrow = today.addDays(1).startOfDay(zone);
    return tomorrow.isValid() ? tomorrow : today.startOfDay(zone);
}

bool dateKeyIsAfterToday(const std::optional<QString>& key, const QDateTime& now, const QTimeZone& zone)
{
    const auto date = parseDateKey(key, zone);
    return date && *date >= startOfTomorrow(now, zone);
}

bool isReviewStartDateValid(const std::optional<QString>& reviewKey, const std::optional<QString>& examKey,
                            const QDateTime& now, const QTimeZone& zone)
{
    const auto review = parseDateKey(reviewKey, zone);
    const auto exam = parseDateKey(examKey, zone);
    // Both ends count: on 7 June with an exam on the 10th, the 8th, 9th and 10th are valid.
    return review && exam && *review >= startOfTomorrow(now, zone) && *review <= *exam;
}

std::optional<QString> suggestReviewStartDate(const std::optional<QString>& examKey, const QDateTime& now,
                                              const QTimeZone& zone)
{
    const auto exam = parseDateKey(examKey, zone);
    if (!exam)
        return std::nullopt;
    const qint64 days = now.toTimeZone(zone).date().daysTo(exam->toTimeZone(zone).date());
    // A fifth, rounded up, in whole numbers: 30 days give 6, 42 give 9.
    const qint64 lead = std::max<qint64>(1, days > 0 ? (days + 4) / 5 : 0);
    // An exam 3 days off has a lead of 1, so review starts in 2 days. For an exam tomorrow the
    // candidate is today and is raised to tomorrow. An exam today or earlier also gives tomorrow,
    // which isReviewStartDateValid then rejects as later than the exam.
    QDateTime candidate = exam->toTimeZone(zone).date().addDays(-lead).startOfDay(zone);
    const QDateTime tomorrow = startOfTomorrow(now, zone);
    if (!candidate.isValid() || candidate < tomorrow)
        candidate = tomorrow;
    return formatDateKey(candidate, zone);
}

QDateTime defaultGoalDate(const QDateTime& now, const QTimeZone& zone)
{
    const QDateTime goal = now.toTimeZone(zone).addDays(OnboardingGoal::noMaterialsGoalDays);
    return goal.isValid() ? goal : startOfTomorrow(now, zone);
}

} // namespace sorvel
