/*
 * Pins down how calendar days are written as text keys such as 2024-04-10 and how a study calendar
 * derives its dates from them. A key is read as noon in a given time zone, and an instant becomes
 * the key of the day it falls on in that zone. The study day shifts this by starting at 04:00
 * local time. SetFileStudyCalendar is made from optional settings, the current instant and a
 * fallback zone, and then answers with windows of day keys. The instant and the zone are passed
 * in, so no expectation depends on the machine's clock.
 */
#include "SorvelDomain/SetFiles/StudyCalendar.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// EXPECT is used because gtest's ASSERT macros cannot return from a function that yields a value.
// An id missing from the system's zone data is therefore reported here by name, and the invalid
// zone is still returned.
QTimeZone zone(const char* id)
{
    QTimeZone z(id);
    EXPECT_TRUE(z.isValid()) << id;
    return z;
}

QDateTime local(const char* zoneId, int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), zone(zoneId));
}

QDateTime utc(int y, int mo, int d, int h, int mi)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi), QTimeZone::utc());
}

} // namespace

TEST(DayKey, ParseGivesNoonInTheZone)
{
    const auto ny = parseDayKey(u"2024-03-10", zone("America/New_York"));
    ASSERT_TRUE(ny);
    // 10 March 2024 is the spring-forward day in New York: noon is already EDT (UTC-4).
    EXPECT_EQ(*ny, utc(2024, 3, 10, 16, 0));
    // Kiritimati is at UTC+14, so noon there on 10 March is 22:00 UTC on 9 March. The same key
    // names different instants in different zones.
    const auto kiritimati = parseDayKey(u"2024-03-10", zone("Pacific/Kiritimati"));
    ASSERT_TRUE(kiritimati);
    EXPECT_EQ(*kiritimati, utc(2024, 3, 9, 22, 0));
    EXPECT_NE(*ny, *kiritimati);
}

TEST(DayKey, ParseIsLenientAboutShapeAndRange)
{
    const QTimeZone z = zone("Europe/Berlin");
    // The cases fit one rule: split at hyphens, keep the pieces that read as integers and require
    // exactly three. The x is dropped, while an extra 01 makes four numbers and " 2024" leaves
    // two. Out-of-range values roll over instead of failing: in 2024-00-00 month 0 is December
    // 2023, and day 0 of that is 30 November.
    struct Case {
        const char16_t* key;
        std::optional<QDate> date;
    } cases[] = {
        {u"2024-03-10", QDate(2024, 3, 10)},
        {u"2024-3-5", QDate(2024, 3, 5)},
        {u"2024--03-10", QDate(2024, 3, 10)},
        {u"-2024-03-10-", QDate(2024, 3, 10)},
        {u"2024-03-10-x", QDate(2024, 3, 10)},
        {u"+2024-03-10", QDate(2024, 3, 10)},
        {u"2024-03", std::nullopt},
        {u"2024-03-10-01", std::nullopt},
        {u" 2024-03-10", std::nullopt},
        {u"", std::nullopt},
        {u"2024-13-40", QDate(2025, 2, 9)}, // month 13 = Jan 2025, day 40 = 9 Feb
        {u"2024-02-30", QDate(2024, 3, 1)},
        {u"2024-00-00", QDate(2023, 11, 30)},
        {u"0987-12-31", QDate(987, 12, 31)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        const auto parsed = parseDayKey(c.key, z);
        // Must be an ASSERT, since the parsed value is dereferenced below. A mismatch ends the
        // whole test, so later cases do not run.
        ASSERT_EQ(parsed.has_value(), c.date.has_value());
        if (c.date) {
            const QDateTime there = parsed->toTimeZone(z);
            EXPECT_EQ(there.date(), *c.date);
            EXPECT_EQ(there.time(), QTime(12, 0));
        }
    }
}

TEST(DayKey, FormatUsesTheZonesCalendarDay)
{
    // One instant, three zones across the date line.
    const QDateTime instant = utc(2024, 6, 30, 23, 30);
    // 23:30 UTC is 13:30 on 1 July at UTC+14, but 12:30 on 30 June in Pago Pago at UTC-11.
    EXPECT_EQ(formatDayKey(instant, zone("Pacific/Kiritimati")), "2024-07-01");
    EXPECT_EQ(formatDayKey(instant, zone("Pacific/Pago_Pago")), "2024-06-30");
    EXPECT_EQ(formatDayKey(instant, QTimeZone::utc()), "2024-06-30");
    EXPECT_EQ(SetFileStudyCalendar::formatDayKey(instant, zone("Pacific/Kiritimati")), "2024-07-01");
    // Samoa skipped 30 December 2011: that day has no noon, so its key names no instant.
    EXPECT_FALSE(parseDayKey(u"2011-12-30", zone("Pacific/Apia")));
    EXPECT_TRUE(parseDayKey(u"2011-12-30", zone("Pacific/Pago_Pago")));
    // First and last minute of a local day.
    EXPECT_EQ(formatDayKey(local("America/New_York", 2024, 11, 3, 0, 0), zone("America/New_York")), "2024-11-03");
    // The clocks go back on this day, which makes it 25 hours long. Its last minute must still
    // carry the same key as its first.
    EXPECT_EQ(formatDayKey(local("America/New_York", 2024, 11, 3, 23, 59), zone("America/New_York")), "2024-11-03");
    EXPECT_EQ(formatDayKey(local("Europe/Berlin", 987, 12, 31, 12, 0), zone("Europe/Berlin")), "0987-12-31");
}

TEST(DayKey, StudyDayStartsAtFourLocalTime)
{
    // The wall clock decides, not elapsed time. On 10 March 04:00 in New York is 08:00 UTC; four
    // hours earlier is 23:00 on 9 March, so subtracting real hours would give the wrong key. In
    // November the error runs the other way: 03:59 minus four real hours is 00:59 on the same day.
    struct Case {
        const char* zone;
        QDateTime now;
        const char* key;
    } cases[] = {
        {"Europe/Berlin", local("Europe/Berlin", 2024, 5, 14, 3, 59), "2024-05-13"},
        {"Europe/Berlin", local("Europe/Berlin", 2024, 5, 14, 4, 0), "2024-05-14"},
        {"Europe/Berlin", local("Europe/Berlin", 2024, 6, 1, 0, 30), "2024-05-31"},
        {"Europe/Berlin", local("Europe/Berlin", 2024, 1, 1, 2, 0), "2023-12-31"},
        // Spring forward (02:00 -> 03:00) and fall back (02:00 -> 01:00) in New York.
        {"America/New_York", local("America/New_York", 2024, 3, 10, 3, 59), "2024-03-09"},
        {"America/New_York", local("America/New_York", 2024, 3, 10, 4, 0), "2024-03-10"},
        {"America/New_York", local("America/New_York", 2024, 11, 3, 3, 59), "2024-11-02"},
        {"America/New_York", local("America/New_York", 2024, 11, 3, 4, 0), "2024-11-03"},
        // The same instant on both sides of the date line.
        {"Pacific/Kiritimati", utc(2024, 6, 30, 14, 0), "2024-07-01"},
        {"Pacific/Pago_Pago", utc(2024, 6, 30, 15, 0), "2024-06-30"},
        {"Pacific/Pago_Pago", utc(2024, 6, 30, 14, 59), "2024-06-29"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.zone) + " " + c.now.toString(Qt::ISODate).toStdString());
        EXPECT_EQ(studyDayKey(c.now, zone(c.zone)), c.key);
        // Without settings make uses the fallback zone, so the calendar and both studyDayKey
        // functions have to agree.
        EXPECT_EQ(SetFileStudyCalendar::make(std::nullopt, c.now, zone(c.zone)).studyDate, c.key);
        EXPECT_EQ(SetFileStudyCalendar::studyDayKey(c.now, zone(c.zone)), c.key);
    }
}

TEST(DayKey, AddingDaysCarriesAcrossMonthsYearsAndDaylightSaving)
{
    const QTimeZone ny = zone("America/New_York");
    // Days are calendar steps. From 31 January 2024, 29 days reach 29 February and the 30th
    // reaches 1 March. A key that does not parse gives no result rather than an error.
    struct Case {
        const char16_t* key;
        qint64 days;
        std::optional<QString> result;
    } cases[] = {
        {u"2024-02-28", 1, QStringLiteral("2024-02-29")},
        {u"2024-03-01", -1, QStringLiteral("2024-02-29")},
        {u"2023-12-31", 1, QStringLiteral("2024-01-01")},
        {u"2024-03-09", 1, QStringLiteral("2024-03-10")},
        {u"2024-03-10", 1, QStringLiteral("2024-03-11")},
        {u"2024-11-02", 2, QStringLiteral("2024-11-04")},
        {u"2024-01-31", 30, QStringLiteral("2024-03-01")},
        {u"2024-03-10", 0, QStringLiteral("2024-03-10")},
        {u"nonsense", 1, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.key).toStdString());
        EXPECT_EQ(dayKeyByAddingDays(c.key, c.days, ny), c.result);
    }
    // Samoa skipped 30 December 2011 when it moved across the date line: the day after the 29th
    // was the 31st, and the day before the 31st the 29th.
    EXPECT_EQ(dayKeyByAddingDays(u"2011-12-29", 1, zone("Pacific/Apia")), QStringLiteral("2011-12-31"));
    EXPECT_EQ(dayKeyByAddingDays(u"2011-12-31", -1, zone("Pacific/Apia")), QStringLiteral("2011-12-29"));
    // Pago Pago stayed on its side of the date line and did have a 30 December, so here the step
    // lands on it.
    EXPECT_EQ(dayKeyByAddingDays(u"2011-12-29", 1, zone("Pacific/Pago_Pago")), QStringLiteral("2011-12-30"));
}

TEST(StudyCalendar, TimeZoneFromSettingsOrFallback)
{
    const QDateTime now = utc(2024, 4, 10, 12, 0);
    const QTimeZone fallback = zone("Europe/Berlin");
    // An absent, null, unknown or space-prefixed zone name falls back. The name is not trimmed
    // before it is looked up.
    struct Case {
        std::optional<QString> zone;
        QByteArray expected;
    } cases[] = {
        {QStringLiteral("Pacific/Kiritimati"), "Pacific/Kiritimati"},
        {std::nullopt, "Europe/Berlin"},
        {QString(), "Europe/Berlin"},
        {QStringLiteral("Mars/Olympus_Mons"), "Europe/Berlin"},
        {QStringLiteral(" Pacific/Kiritimati"), "Europe/Berlin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.zone.value_or("<none>").toStdString());
        LearningPlanConfig settings{.reviewStartDate = "2024-05-01", .examDate = "2024-05-20", .timeZone = c.zone};
        const auto calendar = SetFileStudyCalendar::make(settings, now, fallback);
        EXPECT_EQ(calendar.timeZone.id(), c.expected);
        EXPECT_EQ(calendar.examDate, "2024-05-20");
        EXPECT_EQ(calendar.reviewStartDate, "2024-05-01");
    }
    const auto bare = SetFileStudyCalendar::make(std::nullopt, now, fallback);
    EXPECT_EQ(bare.studyDate, "2024-04-10");
    EXPECT_FALSE(bare.examDate);
    EXPECT_FALSE(bare.reviewStartDate);

    // Same keys, different zones: different calendars.
    auto other = bare;
    // Berlin and Paris share the same offset in April, so equality has to look at the zone itself
    // and not just at the resulting times.
    other.timeZone = zone("Europe/Paris");
    EXPECT_NE(bare, other);
    EXPECT_EQ(bare.date(u"2024-04-11"), parseDayKey(u"2024-04-11", fallback));
    EXPECT_EQ(bare.dayKey(u"2024-04-30", 1), QStringLiteral("2024-05-01"));
}

TEST(StudyCalendar, Bounds)
{
    SetFileStudyCalendar calendar{zone("Europe/Berlin"), "2024-04-10", QStringLiteral("2024-05-20"),
                                  QStringLiteral("2024-05-01")};
    using W = SetFileStudyCalendar::Window;
    // The window opens the day after the study date. It closes on the requested day if there is
    // one, otherwise on the review start.
    EXPECT_EQ(calendar.finishByBounds(std::nullopt), W("2024-04-11", QStringLiteral("2024-05-01")));
    EXPECT_EQ(calendar.finishByBounds(QStringLiteral("2024-04-20")), W("2024-04-11", QStringLiteral("2024-04-20")));
    // A requested day is not clamped: asking for 10 April leaves an end that lies before the start
    // of 11 April.
    EXPECT_EQ(calendar.finishByBounds(QStringLiteral("2024-04-10")), W("2024-04-11", QStringLiteral("2024-04-10")));

    auto reviewPassed = calendar;
    reviewPassed.reviewStartDate = "2024-04-10";
    // A review start equal to the study date is no longer usable as an end, so the exam date takes
    // its place.
    EXPECT_EQ(reviewPassed.finishByBounds(std::nullopt), W("2024-04-11", QStringLiteral("2024-05-20")));

    auto open = calendar;
    open.reviewStartDate.reset();
    open.examDate.reset();
    EXPECT_EQ(open.finishByBounds(std::nullopt), W("2024-04-11", std::nullopt));

    EXPECT_EQ(calendar.deadlineBounds(QStringLiteral("2024-04-15")), W("2024-04-15", QStringLiteral("2024-05-20")));
    // The start is the later of the requested day and the study date: 1 April is raised to 10
    // April, while 15 April above stays. The end is the exam date, and the review start plays no
    // part.
    EXPECT_EQ(calendar.deadlineBounds(QStringLiteral("2024-04-01")), W("2024-04-10", QStringLiteral("2024-05-20")));
    EXPECT_EQ(calendar.deadlineBounds(std::nullopt), W("2024-04-10", QStringLiteral("2024-05-20")));
    EXPECT_EQ(open.deadlineBounds(std::nullopt), W("2024-04-10", std::nullopt));
}
