/*
 * Reads strict internet date-time text into UTC values and writes them back. The parser goes once
 * from left to right: a fixed 19-character head, an optional fraction, then a zone that must end
 * the text; the ranges of the time and date are checked last. Bad input gives an empty optional
 * and no exception. parseISO8601Date runs the same parser under two fraction rules.
 */
#include "SorvelDomain/Foundation/DateTime.h"

#include <QTimeZone>

namespace sorvel {

namespace {

// Takes exactly count ASCII digits, so a sign, a space or a digit of another script fails. out is
// written only on success.
bool digits(QStringView text, qsizetype from, qsizetype count, int& out)
{
    if (from + count > text.size())
        return false;
    int value = 0;
    for (qsizetype i = from; i < from + count; ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        value = value * 10 + int(c - u'0');
    }
    out = value;
    return true;
}

} // namespace

std::optional<QDateTime> parseInternetDateTime(QStringView text, FractionalSeconds fractions)
{
    // yyyy-mm-ddThh:mm:ss is 19 characters.
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    // 20 is the fixed head plus at least one zone character. This test must come first, because
    // the separators are indexed directly.
    if (text.size() < 20 || !digits(text, 0, 4, year) || text[4] != u'-' || !digits(text, 5, 2, month) ||
        text[7] != u'-' || !digits(text, 8, 2, day) || (text[10] != u'T' && text[10] != u't') ||
        !digits(text, 11, 2, hour) || text[13] != u':' || !digits(text, 14, 2, minute) || text[16] != u':' ||
        !digits(text, 17, 2, second))
        return std::nullopt;

    qsizetype pos = 19;
    int milliseconds = 0;
    if (pos < text.size() && text[pos] == u'.') {
        if (fractions == FractionalSeconds::forbidden)
            return std::nullopt;
        ++pos;
        const qsizetype start = pos;
        while (pos < text.size() && text[pos] >= u'0' && text[pos] <= u'9') {
            // Digits past the third are passed over but not added: .123456 gives 123, cut and not
            // rounded.
            if (pos - start < 3)
                milliseconds = milliseconds * 10 + int(text[pos].unicode() - u'0');
            ++pos;
        }
        const qsizetype count = pos - start;
        if (count == 0)
            return std::nullopt;
        // Short fractions are scaled up to thousandths: .5 was read as 5 and becomes 500.
        for (qsizetype i = count; i < 3; ++i)
            milliseconds *= 10;
    } else if (fractions == FractionalSeconds::required) {
        return std::nullopt;
    }

    if (pos >= text.size())
        return std::nullopt;
    int offsetSeconds = 0;
    const QChar zone = text[pos];
    if (zone == u'Z' || zone == u'z') {
        ++pos;
    } else if (zone == u'+' || zone == u'-') {
        int offsetHours = 0, offsetMinutes = 0;
        // pos still stands on the sign. digits checks its own bounds, but the colon is indexed
        // directly and needs the length test before it.
        if (!digits(text, pos + 1, 2, offsetHours) || pos + 3 >= text.size() || text[pos + 3] != u':' ||
            !digits(text, pos + 4, 2, offsetMinutes) || offsetHours > 23 || offsetMinutes > 59)
            return std::nullopt;
        // Seconds east of UTC: +01:30 gives 5400, -05:00 gives -18000.
        offsetSeconds = (offsetHours * 60 + offsetMinutes) * 60 * (zone == u'-' ? -1 : 1);
        pos += 6;
    } else {
        return std::nullopt;
    }
    // Anything left after the zone, even a space, refuses the whole text.
    if (pos != text.size())
        return std::nullopt;

    // Leap seconds are not representable; reject rather than roll over.
    if (hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    const QDate date(year, month, day);
    if (!date.isValid())
        return std::nullopt;
    const QTime time(hour, minute, second, milliseconds);
    QDateTime result(date, time, QTimeZone(offsetSeconds));
    if (!result.isValid())
        return std::nullopt;
    return result.toUTC();
}

QString formatInternetDateTime(const QDateTime& value, DateTimePrecision precision)
{
    const QDateTime utc = value.toUTC();
    const QDate date = utc.date();
    // Written by hand for the years of four digits, as toString would write them: toString reads
    // its format at every call, and journals write dates in every record they change.
    if (utc.isValid() && date.year() >= 1 && date.year() <= 9999) {
        const QTime time = utc.time();
        // The longest text fills this exactly: 19 units of date and time, 4 for the point and
        // milliseconds, 1 for the Z.
        char16_t text[24];
        qsizetype size = 0;
        auto put = [&](int number, int width) {
            // Digits are placed from the right, which pads with zeros: put(7, 2) writes 07.
            for (int i = width - 1; i >= 0; --i, number /= 10)
                text[size + i] = char16_t(u'0' + number % 10);
            size += width;
        };
        put(date.year(), 4);
        text[size++] = u'-';
        put(date.month(), 2);
        text[size++] = u'-';
        put(date.day(), 2);
        text[size++] = u'T';
        put(time.hour(), 2);
        text[size++] = u':';
        put(time.minute(), 2);
        text[size++] = u':';
        put(time.second(), 2);
        if (precision == DateTimePrecision::milliseconds) {
            text[size++] = u'.';
            put(time.msec(), 3);
        }
        text[size++] = u'Z';
        return QString(reinterpret_cast<const QChar*>(text), size);
    }
    return utc.toString(precision == DateTimePrecision::milliseconds ? QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'")
                                                                     : QStringLiteral("yyyy-MM-dd'T'HH:mm:ss'Z'"));
}

std::optional<QDateTime> parseISO8601Date(const std::optional<QString>& text)
{
    if (!text || text->isEmpty())
        return std::nullopt;
    // The two rules exclude each other, so at most one of these calls succeeds: text with a
    // fraction passes here, text without one passes below.
    if (auto date = parseInternetDateTime(*text, FractionalSeconds::required))
        return date;
    return parseInternetDateTime(*text, FractionalSeconds::forbidden);
}

} // namespace sorvel
