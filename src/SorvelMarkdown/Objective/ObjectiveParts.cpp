/*
 * Looks for the command word at the start of the trimmed sentence first, then at its end before
 * closing punctuation. A match counts only if the word stands free of its neighbour: by white
 * space, by a separator, or by a script written without spaces. If neither place fits, the whole
 * trimmed sentence becomes the body. The helpers work on views into the caller's strings, and
 * copies are made only for the returned parts.
 */
#include "SorvelMarkdown/Objective/ObjectiveParts.h"

#include "SorvelMarkdown/Support/Characters.h"

#include <QRegularExpression>

namespace sorvel {

namespace {

bool isSeparator(QChar c)
{
    static const QString separators = QStringLiteral(",;:\uFF1A\u3001\uFF0C");
    return separators.contains(c);
}

QStringView trimmedWhitespace(QStringView s)
{
    qsizetype b = 0, e = s.size();
    while (b < e && s[b].isSpace())
        ++b;
    while (e > b && s[e - 1].isSpace())
        --e;
    return s.sliced(b, e - b);
}

bool isUnspacedScript(QStringView character)
{
    static const QRegularExpression pattern(
        QStringLiteral("[\\p{Han}\\p{Hiragana}\\p{Katakana}\\p{Thai}\\p{Lao}\\p{Khmer}\\p{Myanmar}]"));
    return pattern.match(character).hasMatch();
}

// Needs a non-empty view, since characterEnd reads the unit at 0; callers test for empty first.
QStringView firstCharacter(QStringView s)
{
    return s.first(characters::characterEnd(s, 0));
}

QStringView lastCharacter(QStringView s)
{
    return s.sliced(characters::lastCharacterStart(s));
}

} // namespace

ObjectiveParts ObjectiveParts::split(const QString& text, const std::optional<QString>& commandWord)
{
    const QStringView s = trimmedWhitespace(text);
    const QStringView w = commandWord ? trimmedWhitespace(*commandWord) : QStringView();
    ObjectiveParts fallback{std::nullopt, s.toString(), std::nullopt, {}, {}};
    if (w.isEmpty())
        return fallback;

    if (s.startsWith(w, Qt::CaseInsensitive)) {
        const QStringView rest = s.sliced(w.size());
        // Rejects a mere prefix: "Define" does not match "Defined terms", but does match "Define:
        // terms".
        const bool restOpensWell = rest.isEmpty() || rest.front().isSpace() || isSeparator(rest.front()) ||
                                   isUnspacedScript(firstCharacter(rest));
        if (restOpensWell) {
            qsizetype start = 0;
            while (start < rest.size() && rest[start].isSpace())
                ++start;
            const QStringView body = rest.sliced(start);
            // Tests rest, not body, so a space written before a Han character still yields a
            // joiner.
            const bool unspaced = !rest.isEmpty() && isUnspacedScript(firstCharacter(rest));
            const bool noJoiner = body.isEmpty() || isSeparator(body.front()) || unspaced;
            return {s.first(w.size()).toString(), body.toString(), std::nullopt,
                    noJoiner ? QString() : QStringLiteral(" "), {}};
        }
    }

    static const QRegularExpression terminatorPattern(
        QStringLiteral("[\\s.\u3002!\uFF01?\uFF1F;\uFF1B:\uFF1A\u060C\u061F\u0964'\"\u2019\u201D\u300D\u300F)]+$"),
        QRegularExpression::UseUnicodePropertiesOption);
    const auto match = terminatorPattern.match(s);
    const QStringView terminator = match.hasMatch() ? s.sliced(match.capturedStart()) : QStringView();
    // "Explain." gets here because the full stop fails the lead test; core is then "Explain",
    // before is empty, and the word becomes the tail with an empty body.
    const QStringView core = s.first(s.size() - terminator.size());
    if (!core.endsWith(w, Qt::CaseInsensitive))
        return fallback;
    const QStringView before = core.first(core.size() - w.size());
    if (!before.isEmpty() && !before.back().isSpace() && !isUnspacedScript(lastCharacter(before)))
        return fallback;
    const QStringView body = trimmedWhitespace(before);
    const bool spaced = !before.isEmpty() && before.back().isSpace() && !body.isEmpty();
    return {std::nullopt, body.toString(), core.sliced(before.size()).toString(), spaced ? QStringLiteral(" ") : QString(),
            terminator.toString()};
}

QString ObjectiveParts::displayed() const
{
    // split sets at most one of lead and tail, so the joiner appears at most once.
    return lead.value_or(QString()) + (lead ? joiner : QString()) + body + (tail ? joiner : QString()) +
           tail.value_or(QString()) + terminator;
}

} // namespace sorvel
