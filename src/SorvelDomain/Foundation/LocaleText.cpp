#include "SorvelDomain/Foundation/LocaleText.h"

#include <QDateTime>
#include <QTimeZone>
#include <cmath>
#include <memory>
#include <vector>
#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/listformatter.h>
#include <unicode/numfmt.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

namespace sorvel::LocaleText {

namespace {

icu::Locale icuLocale(const QLocale& locale)
{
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

} // namespace

QString day(const QDate& day, const QString& skeleton, const QLocale& locale)
{
    if (!day.isValid())
        return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale where = icuLocale(locale);
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(where, status));
    if (U_FAILURE(status))
        return day.toString(Qt::ISODate);
    const icu::UnicodeString pattern = generator->getBestPattern(toIcu(skeleton), status);
    icu::SimpleDateFormat format(pattern, where, status);
    if (U_FAILURE(status))
        return day.toString(Qt::ISODate);
    // The day is written at its noon in UTC, in UTC: the text names the very day whatever the zone.
    format.adoptTimeZone(icu::TimeZone::createTimeZone("UTC"));
    const QDateTime noon(day, QTime(12, 0), QTimeZone::utc());
    icu::UnicodeString text;
    format.format(UDate(noon.toMSecsSinceEpoch()), text);
    return fromIcu(text);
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

QStringList weekdayNames(const QLocale& locale, bool standalone)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::DateFormatSymbols symbols(icuLocale(locale), status);
    QStringList names;
    if (U_FAILURE(status))
        return names;
    int32_t count = 0;
    const icu::UnicodeString* list = symbols.getWeekdays(
        count, standalone ? icu::DateFormatSymbols::STANDALONE : icu::DateFormatSymbols::FORMAT,
        icu::DateFormatSymbols::WIDE);
    // ICU's list is indexed by its calendar fields: entry 0 is empty and Sunday is 1.
    for (int32_t i = 1; i < count; ++i)
        names.append(fromIcu(list[i]));
    return names;
}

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

QString orList(const QStringList& items, const QLocale& locale)
{
    std::vector<icu::UnicodeString> parts;
    parts.reserve(size_t(items.size()));
    for (const QString& item : items)
        parts.push_back(toIcu(item));
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::ListFormatter> format(
        icu::ListFormatter::createInstance(icuLocale(locale), ULISTFMT_TYPE_OR, ULISTFMT_WIDTH_WIDE, status));
    icu::UnicodeString text;
    if (U_SUCCESS(status))
        format->format(parts.data(), int32_t(parts.size()), text, status);
    if (U_FAILURE(status))
        return items.join(QStringLiteral(", "));
    return fromIcu(text);
}

} // namespace sorvel::LocaleText
