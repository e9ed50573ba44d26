#include "SorvelDomain/Foundation/Text.h"

#include <QCryptographicHash>
#include <QStringDecoder>
#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

namespace sorvel::text {

QString trimmed(QStringView text)
{
    // QChar::isSpace covers the Unicode separators and the line-break controls (U+0009-U+000D, U+0085).
    return text.trimmed().toString();
}

bool isBlank(QStringView text) { return text.trimmed().isEmpty(); }

QStringView trimmedHorizontallyAtEnds(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isHorizontalSpace(text[begin]))
        ++begin;
    while (end > begin && isHorizontalSpace(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin);
}

QString collapsedWhitespace(QStringView text)
{
    // A hand loop, not a replace by expression: that makes a match record for every run, and a
    // page has a run between every two words.
    const auto isRunUnit = [](QChar unit) { return unit.isSpace() || unit.unicode() == 0x180E; };
    QString out(text.size(), Qt::Uninitialized);
    QChar* end = out.data();
    for (qsizetype i = 0; i < text.size();) {
        if (!isRunUnit(text[i])) {
            *end++ = text[i++];
            continue;
        }
        *end++ = QChar(u' ');
        while (i < text.size() && isRunUnit(text[i]))
            ++i;
    }
    out.truncate(end - out.constData());
    return out;
}

namespace {
// Below U+0300 there are no combining marks and no character whose canonical composition is
// another text, so such text is its own composition. Ids and keys are mostly such text, and
// comparing them must not normalise both sides each time. (The units are or-ed together, which the
// compiler vectorises; a text mixing U+0100 to U+02FF characters may take the slow road.)
bool isOwnComposition(QStringView text)
{
    const char16_t* units = text.utf16();
    char16_t all = 0;
    for (qsizetype i = 0; i < text.size(); ++i)
        all |= units[i];
    return all < 0x300;
}
} // namespace

bool canonicallyEqual(QStringView a, QStringView b)
{
    if (a == b)
        return true;
    if (isOwnComposition(a) && isOwnComposition(b))
        return false;
    return a.toString().normalized(QString::NormalizationForm_C) ==
           b.toString().normalized(QString::NormalizationForm_C);
}

QString composed(QStringView text)
{
    return isOwnComposition(text) ? text.toString() : text.toString().normalized(QString::NormalizationForm_C);
}

bool isControlOrFormat(char32_t codePoint)
{
    const int8_t type = u_charType(UChar32(codePoint));
    return type == U_CONTROL_CHAR || type == U_FORMAT_CHAR;
}

QString controlsAsSpaces(QStringView text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size();) {
        const qsizetype length = codePointLength(text, i);
        if (isControlOrFormat(codePointAt(text, i)))
            out += u' ';
        else
            out += text.sliced(i, length);
        i += length;
    }
    return out;
}

bool hasNumericValue(char32_t codePoint)
{
    return u_getIntPropertyValue(UChar32(codePoint), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

namespace {

// The grapheme cluster boundaries of one text, by ICU's rules: Qt's (6.4) split a flag that follows
// an emoji in two. Each thread keeps one iterator, so a walk costs no set-up; a walk ends before
// the function that made it returns, so two never share the iterator.
class Clusters {
public:
    explicit Clusters(QStringView text)
        : iterator_(threadIterator()), text_(false, text.utf16(), int32_t(text.size()))
    {
        iterator_.setText(text_);
    }

    // The next boundary after the last one given, -1 after the end.
    qsizetype next()
    {
        const int32_t at = iterator_.next();
        return at == icu::BreakIterator::DONE ? -1 : at;
    }

    bool isBoundary(qsizetype at) { return iterator_.isBoundary(int32_t(at)); }

private:
    static icu::BreakIterator& threadIterator()
    {
        thread_local const std::unique_ptr<icu::BreakIterator> iterator = [] {
            UErrorCode status = U_ZERO_ERROR;
            std::unique_ptr<icu::BreakIterator> made(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
            Q_ASSERT(U_SUCCESS(status) && made);
            return made;
        }();
        return *iterator;
    }

    icu::BreakIterator& iterator_;
    // Read-only alias of the caller's units; the text outlives the walk.
    const icu::UnicodeString text_;
};

// Units of the longest prefix of at most `count` clusters and at most `maxUnits` units.
qsizetype graphemePrefixSize(QStringView text, qsizetype count, qsizetype maxUnits)
{
    if (count <= 0 || maxUnits <= 0 || text.isEmpty())
        return 0;
    Clusters clusters(text);
    qsizetype seen = 0;
    qsizetype end = 0;
    while (seen < count) {
        const qsizetype next = clusters.next();
        if (next == -1 || next > maxUnits)
            break;
        end = next;
        ++seen;
    }
    return end;
}

} // namespace

QList<QStringView> graphemes(QStringView text)
{
    QList<QStringView> characters;
    if (text.isEmpty())
        return characters;
    Clusters clusters(text);
    qsizetype start = 0;
    for (qsizetype end = clusters.next(); end != -1; end = clusters.next()) {
        characters.append(text.sliced(start, end - start));
        start = end;
    }
    return characters;
}

qsizetype graphemeCount(QStringView text)
{
    if (text.isEmpty())
        return 0;
    Clusters clusters(text);
    qsizetype count = 0;
    while (clusters.next() != -1)
        ++count;
    return count;
}

bool isGraphemeBoundary(QStringView text, qsizetype at)
{
    if (at <= 0 || at >= text.size())
        return at == 0 || at == text.size();
    return Clusters(text).isBoundary(at);
}

QString prefixGraphemes(QStringView text, qsizetype count)
{
    return text.left(graphemePrefixSize(text, count, text.size())).toString();
}

QString prefixGraphemesWithinUtf16(QStringView text, qsizetype maxUnits)
{
    if (text.size() <= maxUnits)
        return text.toString();
    return text.left(graphemePrefixSize(text, maxUnits, maxUnits)).toString();
}

QString withFirstCharacterUpper(QStringView text, const QLocale& locale)
{
    const qsizetype first = graphemePrefixSize(text, 1, text.size());
    return locale.toUpper(text.left(first).toString()) + text.sliced(first);
}

QString prefixUtf16(QStringView text, qsizetype maxUnits)
{
    if (maxUnits <= 0)
        return {};
    if (text.size() <= maxUnits)
        return text.toString();
    qsizetype end = maxUnits;
    if (text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
        --end;
    return text.left(end).toString();
}

namespace {

// One Unicode database for the whole key: ICU's, which may be newer than Qt's.
bool isMark(UChar32 scalar)
{
    const int8_t type = u_charType(scalar);
    return type == U_NON_SPACING_MARK || type == U_COMBINING_SPACING_MARK || type == U_ENCLOSING_MARK;
}

void appendScalar(QString& text, char32_t scalar)
{
    if (QChar::requiresSurrogates(scalar)) {
        text.append(QChar(QChar::highSurrogate(scalar)));
        text.append(QChar(QChar::lowSurrogate(scalar)));
    } else {
        text.append(QChar(char16_t(scalar)));
    }
}

// The search key without a trip through the normaliser, for text whose folding goes code point by
// code point: none decomposes canonically (so the text is its own decomposition, up to the order of
// marks, which go anyway), and none is one of the two whose lower case is longer than one character
// (U+0130) or depends on its neighbours (U+03A3, the final sigma). Nothing for other text, and for
// text that is not valid UTF-16.
std::optional<QString> foldedCodePointByCodePoint(QStringView text)
{
    QString folded;
    folded.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t scalar = text[i].unicode();
        if (QChar::isHighSurrogate(scalar) && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text[i], text[i + 1]);
            ++i;
        } else if (QChar::isSurrogate(scalar)) {
            return std::nullopt;
        }
        if (scalar == 0x0130 || scalar == 0x03A3
            || u_getIntPropertyValue(UChar32(scalar), UCHAR_DECOMPOSITION_TYPE) == U_DT_CANONICAL)
            return std::nullopt;
        if (!isMark(UChar32(scalar)))
            appendScalar(folded, char32_t(u_tolower(UChar32(scalar))));
    }
    return folded;
}

} // namespace

QString foldedForSearch(QStringView text)
{
    // ASCII decomposes to itself, holds no marks and lowercases letter by letter: the common title
    // needs no trip through ICU.
    if (std::all_of(text.begin(), text.end(), [](QChar unit) { return unit.unicode() < 0x80; })) {
        QString lower(text.size(), Qt::Uninitialized);
        QChar* out = lower.data();
        for (const QChar unit : text) {
            const char16_t code = unit.unicode();
            *out++ = QChar(code >= u'A' && code <= u'Z' ? char16_t(code + 32) : code);
        }
        return lower;
    }
    if (auto folded = foldedCodePointByCodePoint(text))
        return *std::move(folded);
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
    const icu::UnicodeString source(reinterpret_cast<const char16_t*>(text.utf16()), int32_t(text.size()));
    const icu::UnicodeString decomposed = U_SUCCESS(status) ? nfd->normalize(source, status) : source;
    icu::UnicodeString kept;
    for (int32_t i = 0; i < decomposed.length(); i = decomposed.moveIndex32(i, 1)) {
        const UChar32 scalar = decomposed.char32At(i);
        if (!isMark(scalar))
            kept.append(scalar);
    }
    // Full lowercasing with its contexts (a final capital sigma becomes ς), which Qt's per-character
    // mapping does not apply.
    kept.toLower(icu::Locale::getRoot());
    return QString(reinterpret_cast<const QChar*>(kept.getBuffer()), kept.length());
}

quint32 fnv1a32Utf16(QStringView text)
{
    quint32 hash = 2166136261u;
    for (const QChar unit : text) {
        hash ^= unit.unicode();
        hash *= 16777619u;
    }
    return hash;
}

std::optional<qint64> parseDecimalInt64(QStringView text)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (i == text.size())
        return std::nullopt;
    // Accumulate negatively so that the most negative value fits.
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        if (value < (std::numeric_limits<qint64>::min() + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == std::numeric_limits<qint64>::min())
        return std::nullopt;
    return -value;
}

namespace {

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<QString> percentDecoded(QStringView text, InitialByteOrderMark mark)
{
    // Text without "%" and without surrogates goes through UTF-8 unchanged, save a first mark.
    const bool plain = std::none_of(text.begin(), text.end(), [](QChar unit) { return unit == u'%' || unit.isSurrogate(); });
    if (plain && (mark == InitialByteOrderMark::kept || !text.startsWith(QChar(QChar::ByteOrderMark))))
        return text.toString();
    const QByteArray utf8 = text.toUtf8();
    QByteArray bytes;
    bytes.reserve(utf8.size());
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        if (utf8[i] != '%') {
            bytes.append(utf8[i]);
            continue;
        }
        if (i + 2 >= utf8.size())
            return std::nullopt;
        const int high = hexDigit(utf8[i + 1]);
        const int low = hexDigit(utf8[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes.append(char(high * 16 + low));
        i += 2;
    }
    QStringDecoder::Flags flags = QStringDecoder::Flag::Stateless;
    if (mark == InitialByteOrderMark::kept)
        flags |= QStringDecoder::Flag::ConvertInitialBom;
    QStringDecoder decoder(QStringDecoder::Utf8, flags);
    QString decoded = decoder.decode(bytes);
    if (decoder.hasError())
        return std::nullopt;
    return decoded;
}

QByteArray base64UrlEncode(const QByteArray& bytes)
{
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

std::optional<QByteArray> base64UrlDecode(QByteArray text)
{
    for (const char c : text) {
        const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok)
            return std::nullopt;
    }
    if (text.size() % 4 == 1)
        return std::nullopt;
    auto result = QByteArray::fromBase64Encoding(
        text, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return std::nullopt;
    return *result;
}

namespace {

// UTF-8 of the text, except that a lone surrogate is written as the three bytes its code unit
// would take (generalised UTF-8), so no two texts share bytes. Valid text gives plain UTF-8.
QByteArray losslessUtf8(QStringView text)
{
    QByteArray out;
    out.reserve(text.size() * 3);
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        if (c < 0x80) {
            out.append(char(c));
        } else if (c < 0x800) {
            out.append(char(0xC0 | (c >> 6)));
            out.append(char(0x80 | (c & 0x3F)));
        } else if (c < 0x10000) {
            out.append(char(0xE0 | (c >> 12)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        } else {
            out.append(char(0xF0 | (c >> 18)));
            out.append(char(0x80 | ((c >> 12) & 0x3F)));
            out.append(char(0x80 | ((c >> 6) & 0x3F)));
            out.append(char(0x80 | (c & 0x3F)));
        }
    }
    return out;
}

} // namespace

bool isPlainFileName(QStringView text)
{
    return !text.isEmpty() && text != u"." && text != u".." && !text.contains(u'/') && !text.contains(u'\\') &&
           !text.contains(QChar(0));
}

QString safePathComponent(QStringView text, qsizetype maxBytes)
{
    if (text.isEmpty())
        return QStringLiteral("_");
    const QByteArray bytes = losslessUtf8(text);
    QByteArray name = base64UrlEncode(bytes);
    if (name.size() <= maxBytes)
        return QString::fromLatin1(name);
    // "." is outside the base64url alphabet, so a cut name never equals a whole one.
    const QByteArray marker = '.' + base64UrlEncode(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256));
    name.truncate(std::max<qsizetype>(maxBytes - marker.size(), 1));
    return QString::fromLatin1(name + marker);
}

} // namespace sorvel::text
