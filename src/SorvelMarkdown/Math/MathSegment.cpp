#include "SorvelMarkdown/Math/MathSegment.h"

#include "SorvelMarkdown/Support/Characters.h"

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

// Walks the text as the split does; stops at the first formula when `firstOnly` is set.
template <class OnText, class OnMath>
void scan(QStringView text, bool firstOnly, OnText onText, OnMath onMath)
{
    QString buffer;
    qsizetype p = 0;
    while (p < text.size()) {
        if (isCharacter(text, p, u'\\') && isCharacter(text, p + 1, u'$')) {
            buffer += u'$';
            p += 2;
        } else if (isCharacter(text, p, u'`')) {
            const qsizetype end = MathSegment::codeSpanEnd(text, p);
            buffer += text.sliced(p, end - p);
            p = end;
        } else if (auto match = MathSegment::matchDelimited(text, p)) {
            if (!buffer.isEmpty())
                onText(std::exchange(buffer, QString()));
            onMath(std::move(*match));
            if (firstOnly)
                return;
            p = match->end;
        } else {
            const qsizetype end = characterEnd(text, p);
            buffer += text.sliced(p, end - p);
            p = end;
        }
    }
    if (!buffer.isEmpty())
        onText(std::move(buffer));
}

} // namespace

QList<MathSegment> MathSegment::split(QStringView text)
{
    QList<MathSegment> segments;
    scan(
        text, false, [&](QString plain) { segments.append(MathSegment::text(std::move(plain))); },
        [&](Match match) {
            segments.append(match.display ? MathSegment::blockMath(std::move(match.content))
                                          : MathSegment::inlineMath(std::move(match.content)));
        });
    return segments;
}

bool MathSegment::containsMath(QStringView text)
{
    bool found = false;
    scan(text, true, [](QString) {}, [&](Match) { found = true; });
    return found;
}

std::optional<MathSegment::Match> MathSegment::matchDelimited(QStringView text, qsizetype position)
{
    for (const auto& delimiter : delimiters) {
        if (!hasAsciiAt(text, position, delimiter.opening))
            continue;
        const qsizetype contentStart = position + delimiter.opening.size();
        if (contentStart >= text.size())
            continue;
        qsizetype close = text.indexOf(delimiter.closing, contentStart);
        while (close >= 0 && !hasAsciiAt(text, close, delimiter.closing))
            close = text.indexOf(delimiter.closing, close + 1);
        if (close < 0)
            continue;
        const QStringView content = text.sliced(contentStart, close - contentStart);
        if (isAllWhitespace(content))
            continue;
        if (delimiter.opening == QLatin1StringView("$") && !looksLikeMath(content))
            return std::nullopt;
        return Match{content.toString(), delimiter.kind == Kind::blockMath, close + delimiter.closing.size()};
    }
    return std::nullopt;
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
    if (content.contains(u'\n'))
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
