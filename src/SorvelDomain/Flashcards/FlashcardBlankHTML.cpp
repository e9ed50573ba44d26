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

const QString blankTest = QStringLiteral(R"(\bdata-blank\b)");
const QString blankElement = QStringLiteral(R"(<[A-Za-z][A-Za-z0-9:-]*\b[^>]*\bdata-blank\b[^>]*>)");
const QString occlusionTest = QStringLiteral(R"(\bdata-occlusion\b)");
const QString revealAttribute = QStringLiteral(R"(\bdata-reveal\s*=\s*(['"])[^'"]*\1)");

QString revealText(bool reveal)
{
    return reveal ? QStringLiteral("data-reveal=\"true\"") : QStringLiteral("data-reveal=\"false\"");
}

} // namespace

bool containsBlanks(const QString& html)
{
    const QRegularExpression re = pattern(blankTest);
    return re.isValid() && re.match(html).hasMatch();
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
    const QRegularExpression re = pattern(QStringLiteral(R"(\b)") + name + QStringLiteral(R"(\s*=\s*(["'])([^"']*)\1)"));
    if (!re.isValid())
        return std::nullopt;
    const QRegularExpressionMatch match = re.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(2);
}

std::optional<OcclusionTargets> occlusionTargets(const QString& html)
{
    const QRegularExpression re = pattern(occlusionTest);
    if (!re.isValid() || !re.match(html).hasMatch())
        return std::nullopt;
    OcclusionTargets result;
    result.hideOneGuessOne = attributeValue(QStringLiteral("data-mode"), html) == QStringLiteral("hide-one-guess-one");
    const QString targets = attributeValue(QStringLiteral("data-occlusion-target"), html).value_or(QString());
    for (const QString& id : targets.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        result.targets.insert(id);
    return result;
}

QString setReveal(const QString& tag, bool reveal)
{
    const QString attribute = revealText(reveal);
    const QRegularExpression re = pattern(revealAttribute);
    if (re.isValid()) {
        const QRegularExpressionMatch match = re.match(tag);
        if (match.hasMatch()) {
            QString out = tag;
            out.replace(match.capturedStart(), match.capturedLength(), attribute);
            return out;
        }
    }
    qsizetype insertAt = -1;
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
    const QRegularExpression re = pattern(blankElement);
    if (!re.isValid())
        return html;
    QList<QRegularExpressionMatch> matches;
    auto it = re.globalMatch(html);
    while (it.hasNext())
        matches.append(it.next());
    if (matches.isEmpty())
        return html;

    const std::optional<OcclusionTargets> occlusion = occlusionTargets(html);
    QString out = html;
    // Last to first, so the offsets of the matches still to come stay valid.
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const QString tag = match->captured(0);
        bool shown = reveal;
        if (occlusion) {
            if (const auto maskId = attributeValue(QStringLiteral("data-occlusion-mask"), tag)) {
                const bool isTarget = occlusion->targets.contains(*maskId);
                shown = reveal ? (isTarget || occlusion->hideOneGuessOne) : (!isTarget && occlusion->hideOneGuessOne);
            }
        }
        out.replace(match->capturedStart(), match->capturedLength(), setReveal(tag, shown));
    }
    return out;
}

} // namespace sorvel::FlashcardBlankHTML
