#pragma once

#include "SorvelDomain/Foundation/Text.h"

#include <QChar>
#include <QLatin1StringView>
#include <QStringView>
#include <QtAlgorithms>

#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Character tests shared by the markdown and math scanners. The rules count user-perceived
// characters; the only clusters that matter to them are an ASCII mark followed by combining marks
// (which is then no longer that mark) and CR LF, so a cluster is approximated as a code point
// followed by its extending code points.
namespace sorvel::characters {

using text::codePointAt;
using text::codePointLength;

// True when the code point at i joins the character before it.
inline bool extendsAt(QStringView s, qsizetype i)
{
    if (i >= s.size())
        return false;
    const char16_t u = s[i].unicode();
    if (u < 0x300)
        return false;
    const char32_t cp = codePointAt(s, i);
    if (cp == 0x200D || (cp >= 0x1F3FB && cp <= 0x1F3FF) || (cp >= 0xE0020 && cp <= 0xE007F))
        return true;
    switch (QChar::category(cp)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_SpacingCombining:
    case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

// End of the character that starts at i.
inline qsizetype characterEnd(QStringView s, qsizetype i)
{
    qsizetype j = i + codePointLength(s, i);
    if (s[i] == u'\r' && j < s.size() && s[j] == u'\n')
        return j + 1;
    while (j < s.size() && extendsAt(s, j))
        j += codePointLength(s, j);
    return j;
}

// Start of the last character of s (s not empty).
inline qsizetype lastCharacterStart(QStringView s)
{
    qsizetype i = s.size() - 1;
    while (i > 0) {
        const qsizetype start = s[i].isLowSurrogate() && s[i - 1].isHighSurrogate() ? i - 1 : i;
        if (!extendsAt(s, start))
            return (start > 0 && s[start] == u'\n' && s[start - 1] == u'\r') ? start - 1 : start;
        i = start - 1;
    }
    return 0;
}

// True when s holds the ASCII character c as a character of its own at i.
inline bool isCharacter(QStringView s, qsizetype i, char16_t c)
{
    return i < s.size() && s[i] == c && !extendsAt(s, i + 1) &&
           !(c == u'\n' && i > 0 && s[i - 1] == u'\r') && !(c == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n');
}

// True when s holds the ASCII text `ascii` at i, its last character not joined by what follows.
inline bool hasAsciiAt(QStringView s, qsizetype i, QLatin1StringView ascii)
{
    if (i < 0 || i + ascii.size() > s.size())
        return false;
    for (qsizetype k = 0; k < ascii.size(); ++k)
        if (s[i + k] != QLatin1Char(ascii[k]))
            return false;
    return !extendsAt(s, i + ascii.size());
}

using text::isHorizontalSpace;
using text::trimmedHorizontally;

inline bool isLineBreak(QChar c)
{
    // LF, VT, FF, CR, NEL, LINE SEPARATOR, PARAGRAPH SEPARATOR
    const char16_t u = c.unicode();
    return u == 0x0A || u == 0x0B || u == 0x0C || u == 0x0D || u == 0x85 || u == 0x2028 || u == 0x2029;
}

inline QStringView trimmedFully(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && (isHorizontalSpace(s[b]) || isLineBreak(s[b])))
        ++b;
    while (e > b && (isHorizontalSpace(s[e - 1]) || isLineBreak(s[e - 1])))
        --e;
    return s.sliced(b, e - b);
}

// The lines that end at an LF in `chars[from, stop)`, without it, appended to `lines`; `start` is
// where the line being split begins and moves past each LF found. Lines are short and texts long:
// eight characters are looked at a time where the processor can, with no call per line.
inline void appendLinesEndingIn(const char16_t* chars, qsizetype from, qsizetype stop, qsizetype& start,
                                std::vector<QStringView>& lines)
{
    qsizetype p = from;
#if defined(__SSE2__)
    const __m128i lineFeed = _mm_set1_epi16(short(u'\n'));
    for (; p + 8 <= stop; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + p));
        // Two bits for each line feed.
        for (uint mask = uint(_mm_movemask_epi8(_mm_cmpeq_epi16(units, lineFeed))); mask; mask &= mask - 1, mask &= mask - 1) {
            const qsizetype at = p + qCountTrailingZeroBits(mask) / 2;
            lines.emplace_back(chars + start, at - start);
            start = at + 1;
        }
    }
#endif
    for (; p < stop; ++p) {
        if (chars[p] == u'\n') {
            lines.emplace_back(chars + start, p - start);
            start = p + 1;
        }
    }
}

// The lines of `text` split at LF, without it, appended to `lines`; a text ending in LF ends in an
// empty line.
inline void appendLines(QStringView text, std::vector<QStringView>& lines)
{
    qsizetype start = 0;
    appendLinesEndingIn(text.utf16(), 0, text.size(), start, lines);
    lines.emplace_back(text.utf16() + start, text.size() - start);
}

} // namespace sorvel::characters
