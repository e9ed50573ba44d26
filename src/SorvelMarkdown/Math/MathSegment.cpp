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

// Walks the text as the split does, handing over the plain text in pieces (an escaped dollar ends a
// piece) and each formula; stops at the first formula when `firstOnly` is set. Only a backslash,
// a backtick or a dollar can start anything, and none of them extends another character, so the
// text between them is copied whole.
template <class OnText, class OnMath>
void scan(QStringView text, bool firstOnly, OnText onText, OnMath onMath)
{
    const qsizetype size = text.size();
    qsizetype pending = 0; // start of the plain text not yet handed over
    qsizetype p = 0;
    while (p < size) {
        while (p < size && text[p] != u'\\' && text[p] != u'`' && text[p] != u'$')
            ++p;
        if (p >= size)
            break;
        if (isCharacter(text, p, u'\\') && isCharacter(text, p + 1, u'$')) {
            onText(text.sliced(pending, p - pending), false);
            onText(QStringView(u"$"), false);
            p += 2;
            pending = p;
        } else if (isCharacter(text, p, u'`')) {
            p = MathSegment::codeSpanEnd(text, p);
        } else if (auto match = MathSegment::matchDelimited(text, p)) {
            onText(text.sliced(pending, p - pending), true);
            onMath(std::move(*match));
            if (firstOnly)
                return;
            p = match->end;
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
        [&](Match match) {
            segments.append(match.display ? MathSegment::blockMath(std::move(match.content))
                                          : MathSegment::inlineMath(std::move(match.content)));
        });
    return segments;
}

void MathSegment::visit(QStringView text, const std::function<void(QStringView)>& onText,
                        const std::function<void(Match&&)>& onMath)
{
    scan(
        text, false, [&](QStringView piece, bool) { onText(piece); }, [&](Match match) { onMath(std::move(match)); });
}

bool MathSegment::containsMath(QStringView text)
{
    bool found = false;
    scan(text, true, [](QStringView, bool) {}, [&](Match) { found = true; });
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
