#include "SorvelMarkdown/Math/MathSegment.h"

#include "SorvelMarkdown/Support/Characters.h"

#include <QtAlgorithms>

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorvel {

using namespace characters;

const std::array<MathSegment::Delimiter, 4> MathSegment::delimiters = {{
    {QLatin1StringView("$$"), QLatin1StringView("$$"), Kind::blockMath},
    {QLatin1StringView("\\["), QLatin1StringView("\\]"), Kind::blockMath},
    {QLatin1StringView("\\("), QLatin1StringView("\\)"), Kind::inlineMath},
    {QLatin1StringView("$"), QLatin1StringView("$"), Kind::inlineMath},
}};

namespace {

bool isAllWhitespace(QStringView text)
{
    for (const QChar c : text)
        if (!c.isSpace())
            return false;
    return true;
}

// The first closing delimiter (of delimiters[d]) at or after a position, remembered per delimiter
// for one walk: a later question from a position before the answer has the same answer, so no
// stretch of text is searched twice.
class Closings {
public:
    explicit Closings(QStringView text) : text_(text) {}

    qsizetype find(size_t d, qsizetype from)
    {
        Known& known = known_[d];
        if (known.from >= 0 && known.from <= from && (known.found < 0 || known.found >= from))
            return known.found;
        // Formulas are short: a plain look at each character finds the end sooner than a general
        // search would start.
        const QLatin1StringView closing = MathSegment::delimiters[d].closing;
        const char16_t first = char16_t(closing.front().unicode());
        const char16_t* const chars = text_.utf16();
        qsizetype close = -1;
        for (qsizetype k = from; k + closing.size() <= text_.size(); ++k) {
            if (chars[k] == first && hasAsciiAt(text_, k, closing)) {
                close = k;
                break;
            }
        }
        known = {from, close};
        return close;
    }

private:
    struct Known {
        qsizetype from = -1;
        qsizetype found = -1;
    };
    QStringView text_;
    std::array<Known, 4> known_{};
};

std::optional<MathSegment::Match> match(QStringView text, qsizetype position, Closings& closings)
{
    for (size_t d = 0; d < MathSegment::delimiters.size(); ++d) {
        const auto& delimiter = MathSegment::delimiters[d];
        if (!hasAsciiAt(text, position, delimiter.opening))
            continue;
        const qsizetype contentStart = position + delimiter.opening.size();
        if (contentStart >= text.size())
            continue;
        const qsizetype close = closings.find(d, contentStart);
        if (close < 0)
            continue;
        const QStringView content = text.sliced(contentStart, close - contentStart);
        if (isAllWhitespace(content))
            continue;
        if (delimiter.opening == QLatin1StringView("$") && !MathSegment::looksLikeMath(content))
            return std::nullopt;
        return MathSegment::Match{content, delimiter.kind == MathSegment::Kind::blockMath,
                                  close + delimiter.closing.size()};
    }
    return std::nullopt;
}

// A backslash, a backtick or a dollar, by ASCII code.
constexpr std::array<bool, 128> startsSomething = [] {
    std::array<bool, 128> table{};
    table[size_t('\\')] = table[size_t('`')] = table[size_t('$')] = true;
    return table;
}();

// The first backslash, backtick or dollar at or after `p`, or `size`. Most of a text is none of
// them: eight characters are looked at a time where the processor can.
qsizetype nextStart(const char16_t* chars, qsizetype p, qsizetype size)
{
#if defined(__SSE2__)
    const __m128i backslash = _mm_set1_epi16(short(u'\\')), backtick = _mm_set1_epi16(short(u'`')),
                  dollar = _mm_set1_epi16(short(u'$'));
    for (; p + 8 <= size; p += 8) {
        const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(chars + p));
        const __m128i hits = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi16(units, backslash), _mm_cmpeq_epi16(units, backtick)),
                                          _mm_cmpeq_epi16(units, dollar));
        if (const int mask = _mm_movemask_epi8(hits))
            return p + qCountTrailingZeroBits(uint(mask)) / 2;
    }
#endif
    while (p < size && !(chars[p] < 128 && startsSomething[chars[p]]))
        ++p;
    return p;
}

// Walks the text as the split does, handing over the plain text in pieces (an escaped dollar ends a
// piece) and each formula; stops at the first formula when `firstOnly` is set. Only a backslash,
// a backtick or a dollar can start anything, and none of them extends another character, so the
// text between them is copied whole.
template <class OnText, class OnMath>
void scan(QStringView text, bool firstOnly, OnText onText, OnMath onMath)
{
    const qsizetype size = text.size();
    Closings closings(text);
    qsizetype pending = 0; // start of the plain text not yet handed over
    qsizetype p = 0;
    const char16_t* chars = text.utf16();
    while (p < size) {
        p = nextStart(chars, p, size);
        if (p >= size)
            break;
        if (isCharacter(text, p, u'\\') && isCharacter(text, p + 1, u'$')) {
            onText(text.sliced(pending, p - pending), false);
            onText(QStringView(u"$"), false);
            p += 2;
            pending = p;
        } else if (isCharacter(text, p, u'`')) {
            p = MathSegment::codeSpanEnd(text, p);
        } else if (auto formula = match(text, p, closings)) {
            onText(text.sliced(pending, p - pending), true);
            const qsizetype end = formula->end;
            onMath(std::move(*formula));
            if (firstOnly)
                return;
            p = end;
            pending = p;
        } else {
            p = characterEnd(text, p);
        }
    }
    onText(text.sliced(pending), true);
}

} // namespace

QList<MathSegment> MathSegment::split(QStringView text)
{
    QList<MathSegment> segments;
    QString plain;
    scan(
        text, false,
        [&](QStringView piece, bool endsSegment) {
            plain += piece;
            if (endsSegment && !plain.isEmpty())
                segments.append(MathSegment::text(std::exchange(plain, QString())));
        },
        [&](Match&& match) {
            segments.append(match.display ? MathSegment::blockMath(match.content.toString())
                                          : MathSegment::inlineMath(match.content.toString()));
        });
    return segments;
}

void MathSegment::visit(QStringView text, Visitor& visitor)
{
    scan(
        text, false, [&](QStringView piece, bool) { visitor.text(piece); },
        [&](Match&& formula) { visitor.formula(formula); });
}

bool MathSegment::containsMath(QStringView text)
{
    bool found = false;
    scan(text, true, [](QStringView, bool) {}, [&](Match&&) { found = true; });
    return found;
}

std::optional<MathSegment::Match> MathSegment::matchDelimited(QStringView text, qsizetype position)
{
    Closings closings(text);
    return match(text, position, closings);
}

qsizetype MathSegment::codeSpanEnd(QStringView text, qsizetype position)
{
    auto runEnd = [&](qsizetype from) {
        qsizetype k = from;
        while (isCharacter(text, k, u'`'))
            ++k;
        return k;
    };
    const qsizetype openingEnd = runEnd(position);
    const QStringView fence = text.sliced(position, openingEnd - position);
    for (qsizetype from = openingEnd;;) {
        const qsizetype at = text.indexOf(fence, from);
        if (at < 0)
            return openingEnd;
        const qsizetype end = runEnd(at);
        if (end - at == fence.size())
            return end;
        from = std::max(end, at + 1);
    }
}

bool MathSegment::looksLikeMath(QStringView content)
{
    if (std::find(content.begin(), content.end(), u'\n') != content.end())
        return false;
    if (!content.isEmpty() &&
        (QChar::isSpace(codePointAt(content, 0)) || QChar::isSpace(codePointAt(content, lastCharacterStart(content)))))
        return false;
    return !looksLikeCurrencyText(content);
}

bool MathSegment::looksLikeCurrencyText(QStringView content)
{
    if (content.isEmpty() || !QChar::isNumber(codePointAt(content, 0)))
        return false;
    bool sawWhitespace = false;
    for (qsizetype k = 0; k < content.size(); ++k) {
        const QChar c = content[k];
        if ((c == u'\\' || c == u'^' || c == u'_' || c == u'{' || c == u'}') && !extendsAt(content, k + 1))
            return false;
        sawWhitespace = sawWhitespace || c.isSpace();
    }
    return sawWhitespace;
}

} // namespace sorvel
