// Days written through the locale's own pattern for a skeleton: the patterns are kept per locale and
// skeleton, so asking in turns must give each pair its own text.
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QDate>
#include <QLocale>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

TEST(LocaleTextDay, EachLocaleAndSkeletonKeepsItsOwnPattern)
{
    const QDate day(2026, 3, 10);
    const struct {
        const char* locale;
        const char* skeleton;
        const char* text;
    } cases[] = {
        {"en_US", "MMM d", "Mar 10"},
        {"de_DE", "MMM d", "10. März"},
        {"en_US", "EEE MMM d", "Tue, Mar 10"},
        {"en_US", "MMM d", "Mar 10"},
        {"fr_FR", "MMM d", "10 mars"},
        {"de_DE", "MMM d", "10. März"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + " " + c.skeleton);
        EXPECT_EQ(LocaleText::day(day, QString::fromLatin1(c.skeleton), QLocale(QString::fromLatin1(c.locale))),
                  QString::fromUtf8(c.text));
    }
    EXPECT_EQ(LocaleText::day(QDate(), QStringLiteral("MMM d"), QLocale(QStringLiteral("en_US"))), QString());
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
