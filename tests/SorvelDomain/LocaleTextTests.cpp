// The learner's dates, written through the locale's own pattern for each kind: the patterns are kept
// per locale and kind, so asking in turns must give each pair its own text.
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>
#include <QLocale>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

TEST(LocaleTextDay, EachLocaleAndKindKeepsItsOwnPattern)
{
    const QDate day(2026, 3, 10);
    using Kind = QString (*)(const QDate&, const QLocale&);
    const struct {
        const char* locale;
        const char* kind;
        Kind write;
        const char* text;
    } cases[] = {
        {"en_US", "short", LocaleText::shortDate, "Mar 10"},
        {"de_DE", "short", LocaleText::shortDate, "10. März"},
        {"en_US", "weekday date", LocaleText::weekdayDate, "Tue, Mar 10"},
        {"en_US", "short", LocaleText::shortDate, "Mar 10"},
        {"fr_FR", "short", LocaleText::shortDate, "10 mars"},
        {"de_DE", "short", LocaleText::shortDate, "10. März"},
        {"en_US", "long", LocaleText::longDate, "Mar 10, 2026"},
        {"en_GB", "long", LocaleText::longDate, "10 Mar 2026"},
        {"en_US", "weekday", LocaleText::weekday, "Tue"},
        // A session without a language writes English, as the rest of its texts.
        {"C", "long", LocaleText::longDate, "Mar 10, 2026"},
        {"C", "weekday date", LocaleText::weekdayDate, "Tue, Mar 10"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.kind);
        EXPECT_EQ(c.write(day, QLocale(QString::fromLatin1(c.locale))), QString::fromUtf8(c.text));
    }
    EXPECT_EQ(LocaleText::longDate(QDate(), QLocale(QStringLiteral("en_US"))), QString());
}

// A clock time is written as dateAndTime writes its time, in every locale: a session without a
// language writes the English "3:26 AM", never the C locale's "03:26:47".
TEST(LocaleTextTime, TheTimeOfDayIsTheShortTimeOfTheDateAndTime)
{
    const QDateTime instant(QDate(2026, 3, 10), QTime(3, 26, 47), QTimeZone::utc());
    const QTimeZone zone("Europe/Berlin");
    const struct {
        const char* locale;
        const char* time;
    } cases[] = {{"C", "4:26\u202FAM"}, {"en_US", "4:26\u202FAM"}, {"de_DE", "04:26"}, {"en_GB", "04:26"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        const QLocale locale(QString::fromLatin1(c.locale));
        const QString time = LocaleText::timeOfDay(instant, zone, locale);
        EXPECT_EQ(time.normalized(QString::NormalizationForm_KC), QString::fromUtf8(c.time).normalized(QString::NormalizationForm_KC));
        EXPECT_TRUE(LocaleText::dateAndTime(instant, zone, locale).endsWith(time));
    }
    EXPECT_EQ(LocaleText::timeOfDay(QDateTime(), zone, QLocale::c()), QString());
}

// A day of today's year leaves its year out; a day of another year, before or after, names it.
TEST(LocaleTextDay, TheYearIsNamedOnlyOutsideTodaysYear)
{
    const QLocale english(QStringLiteral("en_US"));
    const QDate today(2026, 3, 10);
    EXPECT_EQ(LocaleText::dateInYear(QDate(2026, 12, 31), today, english), QStringLiteral("Dec 31"));
    EXPECT_EQ(LocaleText::dateInYear(QDate(2027, 1, 2), today, english), QStringLiteral("Jan 2, 2027"));
    EXPECT_EQ(LocaleText::dateInYear(QDate(2025, 12, 31), today, english), QStringLiteral("Dec 31, 2025"));
}

// A date field shows its day as the long date reads, in the locale's order: the format given to Qt
// writes the very text the long date does.
TEST(LocaleTextDay, ThePickersFormatWritesTheLongDate)
{
    const QDate day(2027, 2, 1);
    for (const char* name : {"C", "en_US", "en_GB", "de_DE", "fr_FR", "ja_JP"}) {
        SCOPED_TRACE(name);
        const QLocale locale{QString::fromLatin1(name)};
        EXPECT_EQ(locale.toString(day, LocaleText::longDateFieldFormat(locale)), LocaleText::longDate(day, locale));
    }
}

// The "C" locale (a session without a language) counts in English, one month and two months alike.
TEST(LocaleTextRelativeDay, TheCLocaleCountsInEnglish)
{
    const QDate today(2026, 3, 10);
    const struct {
        QDate day;
        const char* text;
    } cases[] = {
        {today.addMonths(1), "in 1 month"},
        {today.addMonths(2), "in 2 months"},
        {today.addDays(1), "in 1 day"},
        {today.addYears(-1), "1 year ago"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LocaleText::relativeDay(c.day, today, QLocale::c()), QString::fromLatin1(c.text));
    }
}

} // namespace
} // namespace sorvel
