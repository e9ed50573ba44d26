/*
 * Finds blank tags in card HTML with regular expressions and rewrites their data-reveal attribute
 * for the question or the answer side. frontHTML and backHTML both go through revealBlanks, which
 * collects the matching tags, asks occlusionTargets once about the whole card, decides for each
 * tag whether it is shown and lets setReveal edit the tag's text. The patterns are constants
 * shared by these functions; apart from them no state is kept between calls.
 */
#include "SorvelDomain/Flashcards/FlashcardBlankHTML.h"

#include <QList>
#include <QRegularExpression>

namespace sorvel::FlashcardBlankHTML {

namespace {

// Unicode-aware so that \b, \w and \s mean what they mean for ICU patterns.
QRegularExpression pattern(const QString& text)
{
    return QRegularExpression(text, QRegularExpression::CaseInsensitiveOption
                                        | QRegularExpression::UseUnicodePropertiesOption);
}

// Compiled once: a pattern costs far more to compile than to match a card's HTML.
const QRegularExpression blankTest = pattern(QStringLiteral(R"(\bdata-blank\b)"));
// Matches a whole opening tag: a letter must follow "<", so closing tags are passed over, and
// [^>]* keeps the match from running into the next tag.
const QRegularExpression blankElement = pattern(QStringLiteral(R"(<[A-Za-z][A-Za-z0-9:-]*\b[^>]*\bdata-blank\b[^>]*>)"));
// A word boundary also falls before a hyphen, so data-occlusion-mask and data-occlusion-target
// satisfy this test too.
const QRegularExpression occlusionTest = pattern(QStringLiteral(R"(\bdata-occlusion\b)"));
// The back reference \1 demands the same quote character at both ends, so single and double quotes
// are both accepted.
const QRegularExpression revealAttribute = pattern(QStringLiteral(R"(\bdata-reveal\s*=\s*(['"])[^'"]*\1)"));

QRegularExpression attributePattern(const QString& name)
{
    return pattern(QStringLiteral(R"(\b)") + name + QStringLiteral(R"(\s*=\s*(["'])([^"']*)\1)"));
}

const QString modeAttribute = QStringLiteral("data-mode");
const QString targetAttribute = QStringLiteral("data-occlusion-target");
const QString maskAttribute = QStringLiteral("data-occlusion-mask");
// The order matches the indexes 0, 1 and 2 chosen in attributeValue. The three names must be
// defined above this array, since globals of one source file are initialised from top to bottom.
const QRegularExpression knownAttributes[] = {attributePattern(modeAttribute), attributePattern(targetAttribute),
                                              attributePattern(maskAttribute)};

QString revealText(bool reveal)
{
    return reveal ? QStringLiteral("data-reveal=\"true\"") : QStringLiteral("data-reveal=\"false\"");
}

} // namespace

bool containsBlanks(const QString& html)
{
    return blankTest.isValid() && blankTest.match(html).hasMatch();
}

QString frontHTML(const QString& html)
{
    return revealBlanks(html, false);
}

QString backHTML(const QString& html)
{
    return revealBlanks(html, true);
}

std::optional<QString> attributeValue(const QString& name, const QString& text)
{
    // The name is inserted as it stands: callers pass fixed attribute names.
    const qsizetype known = name == modeAttribute ? 0 : name == targetAttribute ? 1 : name == maskAttribute ? 2 : -1;
    const QRegularExpression re = known >= 0 ? knownAttributes[known] : attributePattern(name);
    if (!re.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // Group 1 is the quote character and group 2 the value. An attribute written as "" therefore
    // yields an empty string, while an absent one yields nothing.
    return match.captured(2);
}

std::optional<OcclusionTargets> occlusionTargets(const QString& html)
{
    if (!occlusionTest.isValid() || !occlusionTest.match(html).hasMatch())
        return std::nullopt;
    OcclusionTargets result;
    // An absent mode compares unequal and leaves the flag false. The value must match in exact
    // case, although the attribute name may be in either case.
    result.hideOneGuessOne = attributeValue(modeAttribute, html) == QStringLiteral("hide-one-guess-one");
    const QString targets = attributeValue(targetAttribute, html).value_or(QString());
    for (const QString& id : targets.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.targets.insert(id);
    return result;
}

// An existing attribute is replaced where it stands, so repeated calls do not pile up copies.
// Otherwise it is inserted before the closing bracket: <span data-blank> with false becomes <span
// data-blank data-reveal="false">. Text without a ">" comes back unchanged.
QString setReveal(const QString& tag, bool reveal)
{
    const QString attribute = revealText(reveal);
    if (revealAttribute.isValid()) {
        const QRegularExpressionMatch match = revealAttribute.match(tag);
        if (match.hasMatch()) {
            QString out = tag;
            out.replace(match.capturedStart(), match.capturedLength(), attribute);
            return out;
        }
    }
    qsizetype insertAt = -1;
    // The slash of a self-closing tag has to stay next to its bracket, so the insertion point lies
    // before both characters.
    if (tag.endsWith(QStringLiteral("/>")))
        insertAt = tag.size() - 2;
    else
        insertAt = tag.lastIndexOf(QLatin1Char('>'));
    if (insertAt < 0)
        return tag;
    QString out = tag;
    out.insert(insertAt, QLatin1Char(' ') + attribute);
    return out;
}

QString revealBlanks(const QString& html, bool reveal)
{
    if (html.isEmpty())
        return html;
    if (!blankElement.isValid())
        return html;
    QList<QRegularExpressionMatch> matches;
    auto it = blankElement.globalMatch(html);
    while (it.hasNext())
        matches.append(it.next());
    if (matches.isEmpty())
        return html;

    // Mode and targets are properties of the whole card, so they are read once from the unedited
    // HTML and not from the single tags.
    const std::optional<OcclusionTargets> occlusion = occlusionTargets(html);
    QString out = html;
    // Last to first, so the offsets of the matches still to come stay valid.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const QString tag = match->captured(0);
        bool shown = reveal;
        if (occlusion) {
            if (const auto maskId = attributeValue(maskAttribute, tag)) {
                const bool isTarget = occlusion->targets.contains(*maskId);
                // Take target m1 and another mask m2. With hide-one-guess-one the front hides m1
                // and shows m2, and the back shows both. In any other mode the front hides both
                // and the back shows m1 alone. A blank without a mask id keeps the plain value of
                // reveal.
                shown = reveal ? (isTarget || occlusion->hideOneGuessOne) : (!isTarget && occlusion->hideOneGuessOne);
            }
        }
        out.replace(match->capturedStart(), match->capturedLength(), setReveal(tag, shown));
    }
    return out;
}

} // namespace sorvel::FlashcardBlankHTML
