/*
 * Turns HTML character references into the text they stand for. decodeHtmlReferences cuts out what
 * stands between "&" and ";" and asks the caller's function, then htmlCharacterReference, which
 * splits numbers from names. An empty optional means "not a reference", and the scan then keeps
 * the "&" as text.
 */
#include "SorvelMarkdown/Inline/HtmlReferences.h"

#include "SorvelMarkdown/Inline/HtmlEntities.h"

#include <QByteArray>

namespace sorvel {

namespace {

// The longest named reference ("CounterClockwiseContourIntegral") is 31 characters; numbers may
// carry leading zeros, so a little more is allowed before a ";" is given up on.
constexpr qsizetype longestBody = 40;

// What browsers show for the numbers 0x80 to 0x9F (the Windows-1252 characters); 0 keeps the number.
constexpr char16_t windows1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

bool isAsciiDigit(QChar c, bool hex)
{
    const char16_t u = c.unicode();
    return (u >= u'0' && u <= u'9') || (hex && ((u >= u'a' && u <= u'f') || (u >= u'A' && u <= u'F')));
}

std::optional<QString> numericReference(QStringView body)
{
    // The caller has checked that body[0] is "#". A bare "#" or "#x" leaves no digits and is
    // refused below.
    const bool hex = body.size() > 1 && (body[1] == u'x' || body[1] == u'X');
    const QStringView digits = body.sliced(hex ? 2 : 1);
    if (digits.isEmpty())
        return std::nullopt;
    char32_t value = 0;
    bool tooLarge = false;
    for (const QChar c : digits) {
        if (!isAsciiDigit(c, hex))
            return std::nullopt;
        // Adding stops past 0x10FFFF, so `value` cannot overflow, but the remaining digits are
        // still checked: "#99999999z" is refused, not turned into U+FFFD.
        if (!tooLarge) {
            value = value * (hex ? 16 : 10) + char32_t(QStringView(u"0123456789abcdef").indexOf(c.toLower()));
            tooLarge = value > 0x10FFFF;
        }
    }
    if (tooLarge || value == 0 || (value >= 0xD800 && value <= 0xDFFF))
        return QString(QChar(0xFFFD));
    // "#150" is 0x96, entry 22, giving U+2013; "#129" finds 0 and stays U+0081.
    if (value >= 0x80 && value <= 0x9F && windows1252[value - 0x80] != 0)
        return QString(QChar(windows1252[value - 0x80]));
    return QString::fromUcs4(&value, 1);
}

} // namespace

std::optional<QString> htmlCharacterReference(QStringView body)
{
    if (body.isEmpty())
        return std::nullopt;
    if (body.front() == u'#')
        return numericReference(body);
    QByteArray name;
    name.reserve(body.size());
    for (const QChar c : body) {
        // isLetterOrNumber also accepts letters such as "é"; the limit of 127 keeps the narrowing
        // to char lossless.
        if (!c.isLetterOrNumber() || c.unicode() > 127)
            return std::nullopt;
        name.append(char(c.unicode()));
    }
    return htmlNamedEntity(QLatin1StringView(name));
}

QString decodeHtmlReferences(QStringView text, std::optional<QString> (*first)(QStringView body))
{
    if (!text.contains(u'&'))
        return text.toString();
    QString out;
    out.reserve(text.size());
    qsizetype i = 0;
    while (i < text.size()) {
        const qsizetype ampersand = text.indexOf(u'&', i);
        if (ampersand < 0)
            break;
        out += text.sliced(i, ampersand - i);
        // Counted from just after the "&", so the index is also the body's length; the extra one
        // leaves room for the ";" after a body of full length.
        const qsizetype semicolon = text.sliced(ampersand + 1, std::min(longestBody + 1, text.size() - ampersand - 1)).indexOf(u';');
        if (semicolon > 0) {
            const QStringView body = text.sliced(ampersand + 1, semicolon);
            std::optional<QString> decoded = first ? first(body) : std::nullopt;
            if (!decoded)
                decoded = htmlCharacterReference(body);
            if (decoded) {
                out += *decoded;
                // In "a&lt;b", 1 + 2 + 2 = 5, the "b".
                i = ampersand + semicolon + 2;
                continue;
            }
        }
        out += u'&';
        // Only the "&" is passed over, so in "&&lt;" the second one still decodes.
        i = ampersand + 1;
    }
    out += text.sliced(i);
    return out;
}

} // namespace sorvel
