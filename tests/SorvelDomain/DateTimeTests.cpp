/*
 * Fixes which date texts are accepted, which are refused and how a date is written. The parsers
 * return an optional, so a refused text gives nullopt instead of an invalid date. Written text is
 * in UTC and ends in Z, and one check feeds it back to the parser to show that no milliseconds are
 * lost. The expected values are compared as instants, so the offset in a text matters only for the
 * moment it names.
 */
#include "SorvelDomain/Foundation/DateTime.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace Qt::StringLiterals;

TEST(InternetDateTime, ParsesStrictForms)
{
    const QDateTime base(QDate(2024, 3, 5), QTime(14, 7, 9), QTimeZone::utc());
    struct Case {
        const char* text;
        std::optional<QDateTime> expected;
    };
    // The fraction is read as a decimal part: ".2" is 200 ms, not 2, and digits past the third add
    // nothing here. An offset is taken away to reach UTC: 09:37:09-04:30 is 14:07:09, and
    // 00:07:09+10:00 falls on the day before. The refused texts show how strict the form is:
    // second 60, hour 24, a missing offset, an offset without its colon, a one-digit month and a
    // trailing space all fail.
    const Case cases[] = {
        {"2024-03-05T14:07:09Z", base},
        {"2024-03-05t14:07:09z", base},
        {"2024-03-05T14:07:09.250Z", base.addMSecs(250)},
        {"2024-03-05T14:07:09.2Z", base.addMSecs(200)},
        {"2024-03-05T14:07:09.123456789Z", base.addMSecs(123)},
        {"2024-03-05T15:07:09+01:00", base},
        {"2024-03-05T09:37:09-04:30", base},
        {"2024-03-06T00:07:09+10:00", base},
        {"2024-02-29T00:00:00Z", QDateTime(QDate(2024, 2, 29), QTime(0, 0), QTimeZone::utc())},
        {"2023-02-29T00:00:00Z", std::nullopt},
        {"2024-03-05T24:00:00Z", std::nullopt},
        {"2024-03-05T14:07:60Z", std::nullopt},
        {"2024-03-05T14:07:09", std::nullopt},
        {"2024-03-05 14:07:09Z", std::nullopt},
        {"2024-03-05T14:07:09.Z", std::nullopt},
        {"2024-03-05T14:07:09+0100", std::nullopt},
        {"2024-03-05T14:07:09+01", std::nullopt},
        {"2024-3-5T14:07:09Z", std::nullopt},
        {"2024-03-05T14:07:09Z ", std::nullopt},
        {"2024-03-05", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseInternetDateTime(QString::fromUtf8(c.text)), c.expected);
    }
}

TEST(InternetDateTime, FractionPolicies)
{
    EXPECT_FALSE(parseInternetDateTime(u"2024-03-05T14:07:09.5Z", FractionalSeconds::forbidden));
    EXPECT_TRUE(parseInternetDateTime(u"2024-03-05T14:07:09Z", FractionalSeconds::forbidden));
    EXPECT_FALSE(parseInternetDateTime(u"2024-03-05T14:07:09Z", FractionalSeconds::required));
    EXPECT_TRUE(parseInternetDateTime(u"2024-03-05T14:07:09.5Z", FractionalSeconds::required));
}

TEST(InternetDateTime, WireRecordDates)
{
    // Unlike the forbidden and required policies above, this parser takes a date with or without a
    // fraction. It also accepts an absent text, which gives no date, just as an empty one does.
    EXPECT_EQ(parseISO8601Date(u"2024-05-01T10:00:00.123Z"_s),
              QDateTime(QDate(2024, 5, 1), QTime(10, 0, 0, 123), QTimeZone::utc()));
    EXPECT_EQ(parseISO8601Date(u"2024-05-01T10:00:00+02:00"_s), QDateTime(QDate(2024, 5, 1), QTime(8, 0), QTimeZone::utc()));
    for (const std::optional<QString>& text : {std::optional<QString>(u"2024-05-01"_s), std::optional<QString>(u""_s),
                                               std::optional<QString>()})
        EXPECT_FALSE(parseISO8601Date(text)) << text.value_or(u"(absent)"_s).toStdString();
}

TEST(InternetDateTime, FormatsUtc)
{
    // One hour ahead of UTC, so 15:07 must be written as 14:07. The 42 ms are dropped at seconds
    // precision and padded to .042 at milliseconds.
    const QDateTime local(QDate(2024, 3, 5), QTime(15, 7, 9, 42), QTimeZone(3600));
    EXPECT_EQ(formatInternetDateTime(local), QStringLiteral("2024-03-05T14:07:09Z"));
    EXPECT_EQ(formatInternetDateTime(local, DateTimePrecision::milliseconds), QStringLiteral("2024-03-05T14:07:09.042Z"));
    const auto back = parseInternetDateTime(formatInternetDateTime(local, DateTimePrecision::milliseconds));
    EXPECT_EQ(back, local);

    // The text is written by hand for years of four digits: it stays what Qt's format gives, at
    // the edges of that range and beyond it.
    const QList<QDateTime> dates{
        QDateTime(QDate(1, 1, 1), QTime(0, 0, 0, 1), QTimeZone::utc()),
        QDateTime(QDate(999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()),
        QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()),
        QDateTime::fromMSecsSinceEpoch(-1, QTimeZone::utc()),
        QDateTime(QDate(2026, 12, 29), QTime(13, 5, 7, 80), QTimeZone(-5 * 3600)),
        QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), QTimeZone::utc()),
        QDateTime(QDate(10000, 1, 1), QTime(0, 0), QTimeZone::utc()),
        QDateTime(QDate(-44, 3, 15), QTime(12, 0), QTimeZone::utc()),
        QDateTime(),
    };
    // One millisecond before the epoch must give 1969-12-31T23:59:59.999; dividing toward zero
    // would land in 1970. For the invalid date Qt gives an empty text, which is then the expected
    // result.
    for (const QDateTime& date : dates) {
        // The Z in the format below is quoted, so Qt prints it as a plain letter and converts
        // nothing; the date has to be in UTC already.
        const QDateTime utc = date.toUTC();
        EXPECT_EQ(formatInternetDateTime(date), utc.toString(u"yyyy-MM-dd'T'HH:mm:ss'Z'"_s)) << date.toString().toStdString();
        EXPECT_EQ(formatInternetDateTime(date, DateTimePrecision::milliseconds), utc.toString(u"yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"_s))
            << date.toString().toStdString();
    }
}
