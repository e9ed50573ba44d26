/*
 * Turns day keys into dates and back, checking the form first, then the digits, then the calendar.
 */
#include "SorvelFeatureDashboard/Cards/DayKeys.h"

namespace sorvel::DayKeys {

namespace {
std::optional<int> digits(QStringView text)
{
    int value = 0;
    for (QChar c : text) {
        // `QChar::isDigit` would also take the digits of other scripts. At most four digits come
        // in, so `value` cannot overflow.
        if (c < u'0' || c > u'9')
            return std::nullopt;
        value = value * 10 + (c.unicode() - u'0');
    }
    return value;
}
} // namespace

std::optional<QDate> date(QStringView key)
{
    if (key.size() != 10 || key[4] != u'-' || key[7] != u'-')
        return std::nullopt;
    const auto year = digits(key.sliced(0, 4));
    const auto month = digits(key.sliced(5, 2));
    const auto day = digits(key.sliced(8, 2));
    if (!year || !month || !day)
        return std::nullopt;
    // 2023-02-29 has the right form but is no real day, so it gives nothing.
    const QDate result(*year, *month, *day);
    return result.isValid() ? std::optional(result) : std::nullopt;
}

QString key(const QDate& day)
{
    return QString::asprintf("%04d-%02d-%02d", day.year(), day.month(), day.day());
}

} // namespace sorvel::DayKeys
