#pragma once

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QStringList>
#include <QTimeZone>

// Locale texts that Qt does not give in the platform's form, shared by every feature: the dates
// (the one place a date's fields are chosen), weekday names, whole percents, title case and "or"
// lists.
namespace sorvel::LocaleText {

// A count as the locale writes it beside words, grouped ("1,500" in English). A count in a
// translated text is "%Ln" for the same reason.
QString count(qint64 value, const QLocale& locale = QLocale());

// The learner's dates, each in the pattern the locale prefers for its fields and with the locale's
// default digits, so that every screen writes a day the same way. In English (United States):
// the long date "Mar 4, 2027", the short date "Mar 4", the weekday date "Thu, Mar 4" and the
// weekday "Thu". An invalid date gives the empty text.
QString longDate(const QDate& day, const QLocale& locale = QLocale());
QString shortDate(const QDate& day, const QLocale& locale = QLocale());
QString weekdayDate(const QDate& day, const QLocale& locale = QLocale());
QString weekday(const QDate& day, const QLocale& locale = QLocale());
// The short date when the day lies in the year of `today`, else the long date.
QString dateInYear(const QDate& day, const QDate& today, const QLocale& locale = QLocale());
// The long date's pattern in the form a Qt date field displays ("MMM d, yyyy"), for the pickers.
QString longDateFieldFormat(const QLocale& locale = QLocale());

// The instant as the locale writes a medium date with a short time ("Mar 5, 2026, 9:41 AM"), in
// `zone`.
QString dateAndTime(const QDateTime& instant, const QTimeZone& zone, const QLocale& locale);

// The instant's time of day as the locale writes a short time ("9:41 AM" in English, "09:41" in
// German), in `zone`: the one form of a shown clock time, the same as dateAndTime's.
QString timeOfDay(const QDateTime& instant, const QTimeZone& zone, const QLocale& locale);

// The weekday names of the locale, Sunday first: the stand-alone forms (labels) or the forms used
// inside a sentence; wide ("Monday"), abbreviated ("Mon") or narrow ("M"). Qt's own names are not
// used: its "C" locale (no language in the environment) gives digits for the narrow ones.
enum class WeekdayWidth { Wide, Abbreviated, Narrow };
QStringList weekdayNames(const QLocale& locale, bool standalone, WeekdayWidth width = WeekdayWidth::Wide);

// The fraction as a whole percent in the locale; halves round away from zero; a fraction that is
// not a finite number gives "–".
QString percent(double fraction, const QLocale& locale);

// Each word's first letter upper-cased by the locale's rules.
QString titleCase(const QString& text, const QLocale& locale);

// The items joined as the locale writes a standard-width "or" list ("A, B, or C" in English).
QString orList(const QStringList& items, const QLocale& locale);
// The same for an "and" list ("A, B, and C").
QString andList(const QStringList& items, const QLocale& locale);

// How far `day` lies from `reference` in the largest whole calendar unit that is not zero (years,
// months, weeks, else days), as a numeric phrase with the unit written out: "in 2 months",
// "in 1 day", "3 weeks ago"; never a named day such as "tomorrow". One formatter per locale for the
// process.
QString relativeDay(const QDate& day, const QDate& reference, const QLocale& locale);

} // namespace sorvel::LocaleText

namespace sorvel {
// A count for choosing a plural form, which Qt counts in int; called by its plain name, since the
// translation scanner reads only a plain name or call there.
int pluralCount(qint64 count);

// A fraction as a whole percent in the user's locale (0.734 gives "73%").
inline QString formatPercent(double fraction, const QLocale& locale = QLocale())
{
    return LocaleText::percent(fraction, locale);
}
} // namespace sorvel
