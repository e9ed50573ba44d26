#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

// The text and date-key helpers that keep an onboarding draft's goal in step. A date key is a
// calendar day written "yyyy-MM-dd"; written keys compare in string order, which is date order.
// The calendar is the Gregorian one in the given zone, which decides the day of a moment.
namespace sorvel {

namespace OnboardingGoal {
// Label of the primary goal entry when the learner has no materials.
inline constexpr auto primaryLabel = u"Primary exam or mastery goal";
// Appended to a subject to label the primary goal when there are materials.
inline constexpr auto subjectLabelSuffix = u": Exam or mastery goal";
inline constexpr auto noSubject = u"This content";
// The primary goal's deadline in the first course schedule; the id is shared with the server.
inline constexpr auto primaryDeadlineId = u"ios-onboarding-primary-goal";
inline constexpr auto deadlineTitleSuffix = u" exam or mastery goal";
// Lengths in UTF-16 units.
inline constexpr qsizetype textLimit = 100;
inline constexpr qsizetype labelLimit = 120;
// Days to the goal when the learner starts without materials.
inline constexpr qint64 noMaterialsGoalDays = 42;
} // namespace OnboardingGoal

// The exams recognised by name, in the order they are matched.
const QList<QString>& knownProfessionalExams();

// The text trimmed of white space and line breaks at both ends; absent when absent or when
// nothing is left.
std::optional<QString> nonEmptyTrimmed(const std::optional<QString>& text);
// Trimmed, absent when empty, else cut to the goal text limit.
std::optional<QString> cleanedText(const std::optional<QString>& text);
// The longest prefix of whole characters (grapheme clusters) of at most `maxLength` UTF-16 units.
QString truncatedToUTF16Length(const QString& text, qsizetype maxLength);
// Runs of white space and line breaks become one space; cut to the goal text limit; absent when empty.
std::optional<QString> normalizedSubjectName(const QString& text);
// "<subject>: Exam or mastery goal" within the label limit, "This content" standing in for a
// missing or blank subject.
QString primaryGoalLabel(const std::optional<QString>& subject);
// The known exam that the trimmed text starts with, ignoring case, when a letter or digit does
// not follow it ("cfa level 1" is CFA, "CFAX" none); spelled as in the list.
std::optional<QString> matchKnownProfessionalExam(const QString& text);

// The start of the key's day; absent unless the key is exactly three decimal integers between
// hyphens that name a real day.
std::optional<QDateTime> parseDateKey(const std::optional<QString>& key, const QTimeZone& zone);
QString formatDateKey(const QDateTime& date, const QTimeZone& zone);
QDateTime startOfTomorrow(const QDateTime& now, const QTimeZone& zone);
bool dateKeyIsAfterToday(const std::optional<QString>& key, const QDateTime& now, const QTimeZone& zone);
// From tomorrow up to the exam day.
bool isReviewStartDateValid(const std::optional<QString>& reviewKey, const std::optional<QString>& examKey,
                            const QDateTime& now, const QTimeZone& zone);
// A fifth of the days to the exam ahead of it (rounded up, at least one), never before tomorrow.
std::optional<QString> suggestReviewStartDate(const std::optional<QString>& examKey, const QDateTime& now,
                                              const QTimeZone& zone);
QDateTime defaultGoalDate(const QDateTime& now, const QTimeZone& zone);

} // namespace sorvel
