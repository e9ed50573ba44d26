#include "SorvelDomain/Foundation/LocaleText.h"

#include <QDateTime>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/listformatter.h>
#include <unicode/numfmt.h>
#include <unicode/reldatefmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace sorvel::LocaleText {

namespace {

icu::Locale icuLocale(const QLocale& locale)
{
    // Qt's "C" locale (no language set in the environment) writes English; ICU knows no "C" and
    // would fall back to its root data, which has no English plurals ("in 1 months").
    if (locale.language() == QLocale::C)
        return icu::Locale("en_US_POSIX");
    return icu::Locale(locale.name().toUtf8().constData());
}

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()), int32_t(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// A pattern generator takes a millisecond or more to build, and a format object a good part of
// one: a list of dates asks once per locale and skeleton, and per thread, so nothing is shared.
// Null when the locale has no pattern for the skeleton.
icu::SimpleDateFormat* dayFormat(const QLocale& locale, const QString& skeleton)
{
    thread_local std::map<std::pair<QString, QString>, std::unique_ptr<icu::SimpleDateFormat>> formats;
    const auto key = std::pair{locale.name(), skeleton};
    auto found = formats.find(key);
    if (found == formats.end()) {
        const icu::Locale where = icuLocale(locale);
        UErrorCode status = U_ZERO_ERROR;
        std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(where, status));
        std::unique_ptr<icu::SimpleDateFormat> format;
        if (U_SUCCESS(status)) {
            const icu::UnicodeString best = generator->getBestPattern(toIcu(skeleton), status);
            if (U_SUCCESS(status))
                format = std::make_unique<icu::SimpleDateFormat>(best, where, status);
            if (U_FAILURE(status))
                format.reset();
        }
        // The day is written at its noon in UTC, in UTC: the text names the very day whatever the zone.
        if (format)
            format->adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
        found = formats.emplace(key, std::move(format)).first;
    }
    return found->second.get();
}

// The calendar day written from a skeleton in the pattern the locale prefers for it.
QString day(const QDate& day, const QString& skeleton, const QLocale& locale)
{
    if (!day.isValid())
        return {};
    icu::SimpleDateFormat* format = dayFormat(locale, skeleton);
    if (!format)
        return day.toString(Qt::ISODate);
    const QDateTime noon(day, QTime(12, 0), QTimeZone::utc());
    icu::UnicodeString text;
    format->format(UDate(noon.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

// The skeletons of the learner's dates; nothing else in the program names a date's fields.
const QString longSkeleton = QStringLiteral("yMMMd");
const QString shortSkeleton = QStringLiteral("MMMd");
const QString weekdayDateSkeleton = QStringLiteral("MMMEd");
const QString weekdaySkeleton = QStringLiteral("EEE");

} // namespace

QString longDate(const QDate& day, const QLocale& locale) { return LocaleText::day(day, longSkeleton, locale); }

QString shortDate(const QDate& day, const QLocale& locale) { return LocaleText::day(day, shortSkeleton, locale); }

QString weekdayDate(const QDate& day, const QLocale& locale) { return LocaleText::day(day, weekdayDateSkeleton, locale); }

QString weekday(const QDate& day, const QLocale& locale) { return LocaleText::day(day, weekdaySkeleton, locale); }

QString dateInYear(const QDate& day, const QDate& today, const QLocale& locale)
{
    return day.year() == today.year() ? shortDate(day, locale) : longDate(day, locale);
}

QString longDateFieldFormat(const QLocale& locale)
{
    icu::SimpleDateFormat* format = dayFormat(locale, longSkeleton);
    if (!format)
        return QStringLiteral("yyyy-MM-dd");
    icu::UnicodeString pattern;
    format->toPattern(pattern);
    const QString icu = fromIcu(pattern);
    // ICU's letters and Qt's differ in the year (any run of y is the full year in ICU), the
    // weekday (E, c) and the stand-alone month (L); quoted literals read the same in both.
    QString qt;
    bool quoted = false;
    for (qsizetype i = 0; i < icu.size();) {
        const QChar letter = icu.at(i);
        if (letter == u'\'') {
            quoted = !quoted;
            qt.append(letter);
            ++i;
            continue;
        }
        qsizetype run = 1;
        while (i + run < icu.size() && icu.at(i + run) == letter)
            ++run;
        i += run;
        // Only ASCII letters are fields; the rest (punctuation, 年 and 月) are the pattern's text.
        if (quoted || letter.unicode() > 0x7f || !letter.isLetter()) {
            qt.append(QString(run, letter));
            continue;
        }
        switch (letter.unicode()) {
        case u'y':
        case u'Y':
        case u'u':
            qt.append(run == 2 ? QStringLiteral("yy") : QStringLiteral("yyyy"));
            break;
        case u'M':
        case u'L':
            qt.append(QString(qMin<qsizetype>(run, 4), u'M'));
            break;
        case u'd':
            qt.append(QString(qMin<qsizetype>(run, 2), u'd'));
            break;
        case u'E':
        case u'c':
        case u'e':
            qt.append(run >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd"));
            break;
        default:
            // A field a date picker does not show (an era, say) is left out.
            break;
        }
    }
    return qt.trimmed();
}

QString dateAndTime(const QDateTime& instant, const QTimeZone& zone, const QLocale& locale)
{
    if (!instant.isValid())
        return {};
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icu::DateFormat::kMedium, icu::DateFormat::kShort, icuLocale(locale)));
    if (!format)
        return QLocale(locale).toString(instant.toTimeZone(zone), QLocale::ShortFormat);
    format->adoptTimeZone(icu::TimeZone::createTimeZone(toIcu(QString::fromUtf8(zone.id()))));
    icu::UnicodeString text;
    format->format(UDate(instant.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

QString timeOfDay(const QDateTime& instant, const QTimeZone& zone, const QLocale& locale)
{
    if (!instant.isValid())
        return {};
    std::unique_ptr<icu::DateFormat> format(icu::DateFormat::createTimeInstance(icu::DateFormat::kShort, icuLocale(locale)));
    if (!format)
        return {};
    format->adoptTimeZone(icu::TimeZone::createTimeZone(toIcu(QString::fromUtf8(zone.id()))));
    icu::UnicodeString text;
    format->format(UDate(instant.toMSecsSinceEpoch()), text);
    return fromIcu(text);
}

QStringList weekdayNames(const QLocale& locale, bool standalone, WeekdayWidth width)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icuLocale(locale), status);
    QStringList names;
    if (U_FAILURE(status))
        return names;
    int32_t count = 0;
    const icu::UnicodeString* list = symbols.getWeekdays(
        count, standalone ? icu::DateFormatSymbols::STANDALONE : icu::DateFormatSymbols::FORMAT,
        width == WeekdayWidth::Narrow        ? icu::DateFormatSymbols::NARROW
        : width == WeekdayWidth::Abbreviated ? icu::DateFormatSymbols::ABBREVIATED
                                             : icu::DateFormatSymbols::WIDE);
    // ICU's list is indexed by its calendar fields: entry 0 is empty and Sunday is 1.
    for (int32_t i = 1; i < count; ++i)
        names.append(fromIcu(list[i]));
    return names;
}

QString count(qint64 value, const QLocale& locale) { return locale.toString(value); }

QString percent(double fraction, const QLocale& locale)
{
    if (!std::isfinite(fraction))
        return QStringLiteral("–");
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::NumberFormat> format(icu::NumberFormat::createPercentInstance(icuLocale(locale), status));
    if (U_FAILURE(status))
        return QString::number(qRound64(fraction * 100)) + u'%';
    format->setMaximumFractionDigits(0);
    format->setRoundingMode(icu::NumberFormat::kRoundHalfUp);
    icu::UnicodeString text;
    format->format(fraction, text);
    return fromIcu(text);
}

QString titleCase(const QString& text, const QLocale& locale)
{
    icu::UnicodeString value = toIcu(text);
    value.toTitle(nullptr, icuLocale(locale));
    return fromIcu(value);
}

namespace {

QString joinedList(const QStringList& items, const QLocale& locale, UListFormatterType type)
{
    std::vector<icu::UnicodeString> parts;
    parts.reserve(size_t(items.size()));
    for (const QString& item : items)
        parts.push_back(toIcu(item));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> format(
        icu::ListFormatter::createInstance(icuLocale(locale), type, ULISTFMT_WIDTH_WIDE, status));
    icu::UnicodeString text;
    if (U_SUCCESS(status))
        format->format(parts.data(), int32_t(parts.size()), text, status);
    if (U_FAILURE(status))
        return items.join(QStringLiteral(", "));
    return fromIcu(text);
}

} // namespace

QString orList(const QStringList& items, const QLocale& locale) { return joinedList(items, locale, ULISTFMT_TYPE_OR); }

QString andList(const QStringList& items, const QLocale& locale) { return joinedList(items, locale, ULISTFMT_TYPE_AND); }

QString relativeDay(const QDate& day, const QDate& reference, const QLocale& locale)
{
    if (!day.isValid() || !reference.isValid())
        return {};
    // Whole units from the earlier day to the later one, the largest first, as a calendar counts.
    const bool past = day < reference;
    const QDate from = past ? day : reference;
    const QDate to = past ? reference : day;
    qint64 years = to.year() - from.year();
    if (from.addYears(int(years)) > to)
        --years;
    const QDate afterYears = from.addYears(int(years));
    qint64 months = qint64(to.year() - afterYears.year()) * 12 + to.month() - afterYears.month();
    if (afterYears.addMonths(int(months)) > to)
        --months;
    const qint64 days = afterYears.addMonths(int(months)).daysTo(to);
    std::pair<qint64, URelativeDateTimeUnit> amount{days, UDAT_REL_UNIT_DAY};
    if (years > 0)
        amount = {years, UDAT_REL_UNIT_YEAR};
    else if (months > 0)
        amount = {months, UDAT_REL_UNIT_MONTH};
    else if (days >= 7)
        amount = {days / 7, UDAT_REL_UNIT_WEEK};

    static std::mutex mutex;
    static std::map<std::string, std::unique_ptr<icu::RelativeDateTimeFormatter>> formatters;
    std::lock_guard lock(mutex);
    const std::string name = locale.name().toStdString();
    auto found = formatters.find(name);
    if (found == formatters.end()) {
        UErrorCode status = U_ZERO_ERROR;
        auto formatter = std::make_unique<icu::RelativeDateTimeFormatter>(icuLocale(locale), nullptr, UDAT_STYLE_LONG,
                                                                          UDISPCTX_CAPITALIZATION_NONE, status);
        if (U_FAILURE(status))
            formatter.reset();
        found = formatters.emplace(name, std::move(formatter)).first;
    }
    const double offset = double(past ? -amount.first : amount.first);
    if (!found->second)
        return QString::number(offset);
    UErrorCode status = U_ZERO_ERROR;
    icu::UnicodeString text;
    found->second->formatNumeric(offset, amount.second, text, status);
    return U_FAILURE(status) ? QString::number(offset) : fromIcu(text);
}

} // namespace sorvel::LocaleText

namespace sorvel {
int pluralCount(qint64 count)
{
    return int(std::clamp<qint64>(count, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}
} // namespace sorvel
