#pragma once

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QLocale>
#include <QString>
#include <QStringView>
#include <optional>

namespace sorvel::text {

// Trims Unicode white space and line breaks at both ends.
QString trimmed(QStringView text);

// True when the text is empty after trimming.
bool isBlank(QStringView text);

// Each run of white space (what a Unicode regular expression takes for \s: the separators, the
// line-break controls, U+0085 and U+180E) becomes one space; nothing is trimmed.
QString collapsedWhitespace(QStringView text);

// Equality by canonical equivalence: "é" precomposed equals "e" + combining acute.
bool canonicallyEqual(QStringView a, QStringView b);
// The canonical composition (NFC) of a text: two texts are canonically equal exactly when theirs
// are. Cheap for a text that is its own composition, as most are.
QString composed(QStringView text);

// Rules about characters work on whole characters, never on UTF-16 units: a code point above
// U+FFFF takes two units, and a user-perceived character (an extended grapheme cluster: a letter
// and its combining marks, an emoji sequence, a flag) may take several code points. A rule that
// classifies looks at code points; a count or a cut the learner sees works on grapheme clusters.

// The code point that starts at `at` (a lone surrogate stands for itself) and the units it takes.
inline char32_t codePointAt(QStringView text, qsizetype at)
{
    const QChar unit = text[at];
    if (unit.isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(unit, text[at + 1]);
    return unit.unicode();
}

inline qsizetype codePointLength(QStringView text, qsizetype at)
{
    return (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ? 2 : 1;
}

// The first code point of a text, 0 for the empty text. A character takes the class of its first
// code point: "e" with a combining acute is a letter, an astral digit one number.
inline char32_t firstCodePoint(QStringView text) { return text.isEmpty() ? 0 : codePointAt(text, 0); }

// A tab or a Unicode space separator (Zs); line breaks are not. Every space separator lies in the
// basic plane, so one unit decides.
inline bool isHorizontalSpace(QChar unit)
{
    if (unit.unicode() < 0x80)
        return unit == u' ' || unit == u'\t';
    return unit.category() == QChar::Separator_Space;
}

// Tabs and space separators trimmed at both ends; line breaks stay.
QStringView trimmedHorizontallyAtEnds(QStringView text);
Q_ALWAYS_INLINE QStringView trimmedHorizontally(QStringView text)
{
    // Most texts start and end with a printable ASCII character: one look at each end, inline
    // even where a long function calls it.
    const auto printable = [](QChar unit) { return char16_t(unit.unicode() - u'!') <= u'~' - u'!'; };
    if (text.isEmpty() || (printable(text.front()) && printable(text.back())))
        return text;
    return trimmedHorizontallyAtEnds(text);
}

// A control (Cc) or format (Cf) character, the astral ones (U+E0001 and the like) included.
bool isControlOrFormat(char32_t codePoint);

// Every control or format character becomes one space, two in a row two spaces; nothing is trimmed.
QString controlsAsSpaces(QStringView text);

// Whether the code point has a Unicode numeric value: the digits of every script, fractions, Roman
// numerals, CJK numerals.
bool hasNumericValue(char32_t codePoint);

// The user-perceived characters of a text, in order.
QList<QStringView> graphemes(QStringView text);

// Number of user-perceived characters (extended grapheme clusters).
qsizetype graphemeCount(QStringView text);

// Whether `at` lies between two characters (both ends of the text do).
bool isGraphemeBoundary(QStringView text, qsizetype at);

// The first `count` grapheme clusters; a cluster is never cut.
QString prefixGraphemes(QStringView text, qsizetype count);

// The longest prefix of whole grapheme clusters whose UTF-16 length is at most `maxUnits`: for
// limits the server counts in units, cut without splitting a character.
QString prefixGraphemesWithinUtf16(QStringView text, qsizetype maxUnits);

// At most `maxUnits` UTF-16 code units, never ending inside a surrogate pair.
QString prefixUtf16(QStringView text, qsizetype maxUnits);

// The text with its first character in upper case in `locale` ("élan" gives "Élan" however the
// accent is written).
QString withFirstCharacterUpper(QStringView text, const QLocale& locale);

// Search key of a text: canonical decomposition (NFD) with every combining mark (Mn, Mc, Me)
// dropped, then lowercased, all by ICU's Unicode data, so "Élan" and "elan" fold alike.
QString foldedForSearch(QStringView text);

// 32-bit FNV-1a over the UTF-16 code units (each whole unit is mixed in at once).
quint32 fnv1a32Utf16(QStringView text);

// A decimal integer: an optional "+" or "-", then ASCII digits only, within the 64-bit range.
std::optional<qint64> parseDecimalInt64(QStringView text);

// One strict percent-decoding: every "%" takes two hex digits and the bytes must be UTF-8, with no
// replacement characters; "+" stays "+". Nothing when the text cannot be decoded. A byte order mark
// the decoded text begins with is dropped unless the caller keeps it as content.
enum class InitialByteOrderMark { dropped, kept };
std::optional<QString> percentDecoded(QStringView text, InitialByteOrderMark mark = InitialByteOrderMark::dropped);

// RFC 4648 section 5 alphabet, no padding.
QByteArray base64UrlEncode(const QByteArray& bytes);
// Strict: only the URL alphabet, no padding, no white space.
std::optional<QByteArray> base64UrlDecode(QByteArray text);

// Whether the text, as it is, names an entry inside a folder and nothing else: not empty, not "."
// or "..", and without "/", "\\" or NUL. For names kept as given (a content hash naming a cached
// file); outside text that becomes a name goes through safePathComponent instead.
bool isPlainFileName(QStringView text);

// One safe file-name component for outside text (user ids, set ids, hashes): base64url of its
// UTF-8 bytes, so "/", "." and ".." can never steer a path. The empty string maps to "_". Distinct
// texts give distinct names: a lone surrogate keeps its own bytes, and a name longer than
// `maxBytes` (a file name holds 255; callers that add to the name pass what is left) is cut and
// ends in "." and the SHA-256 of the whole text.
QString safePathComponent(QStringView text, qsizetype maxBytes = 255);

} // namespace sorvel::text
