/*
 * Writes the figure of an occlusion card as HTML and parses the same markup back with regular
 * expressions. The patterns in read follow the output of render attribute by attribute, so a
 * change to one needs the matching change in the other. Text is escaped on the way out and
 * unescaped on the way in, and box values go out as percentages and come back as fractions.
 * Counting cards by page uses a successful read as its test for a figure card.
 */
#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"

#include "SorvelDomain/Foundation/HtmlText.h"

#include <QRegularExpression>
#include <algorithm>
#include <charconv>

namespace sorvel::OcclusionCardHTML {

namespace {

// "%.3f%%" of the value as a percentage; std::to_chars never reads the C locale, which a Qt
// program sets from the environment.
QString percent(double value)
{
    // Written so that a value that is not a number fails the comparison and becomes 0. 1.2 gives
    // 100 and -0.1 gives 0.
    const double p = value >= 0 ? std::min(value, 1.0) * 100 : 0.0;
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, p, std::chars_format::fixed, 3);
    // std::to_chars writes no terminating zero, so the length is taken from the returned end. The
    // longest result, "100.000", fits the buffer easily.
    return QString::fromLatin1(buffer, result.ptr - buffer) + u'%';
}

// The asked mask depends only on the side of the card, the others only on the mode. In hide-all
// mode the back therefore uncovers the asked mask and leaves the rest covered.
bool revealed(OcclusionMode mode, bool answerShown, bool target)
{
    if (target)
        return answerShown;
    return mode == OcclusionMode::hideOneGuessOne;
}

} // namespace

QString escape(const QString& text)
{
    return text::escapedHtml(text);
}

QString render(const OcclusionFigure& figure, const std::optional<QString>& imageSource,
               const QList<OcclusionSavedMask>& masks, const QString& targetMaskIds, OcclusionMode mode,
               bool answerShown)
{
    // Ids are matched whole, so a target "m1" does not also select "m10".
    const QStringList targets = targetMaskIds.split(u' ', Qt::SkipEmptyParts);
    QString html = QStringLiteral(R"(<p data-occlusion="1" class="occlusion" data-mode=")");
    html += mode == OcclusionMode::hideOneGuessOne ? QStringLiteral("hide-one-guess-one")
                                                   : QStringLiteral("hide-all-guess-one");
    html += QStringLiteral(R"(" data-occlusion-target=")") + escape(targetMaskIds) + QStringLiteral(R"(">)");
    // Without a given source the address is a relative path built from the figure's hash. Escaping
    // comes after the choice, so both forms are covered.
    html += QStringLiteral(R"(<span class="occlusion-figure"><img src=")") +
            escape(imageSource.value_or(QStringLiteral("media/images/") + figure.hash));
    // An absent caption still writes an empty alt attribute, because the pattern in read expects
    // one.
    html += QStringLiteral(R"(" alt=")") + escape(figure.caption.value_or(QString()));
    html += QStringLiteral(R"(" data-w=")") + QString::number(figure.width);
    html += QStringLiteral(R"(" data-h=")") + QString::number(figure.height);
    html += QStringLiteral(R"("></span>)");
    for (const OcclusionSavedMask& mask : masks) {
        const bool target = targets.contains(mask.id);
        const QString label = escape(mask.label);
        // The label and the answer are written for covered masks too; only this flag tells whether
        // the label shows.
        html += QStringLiteral(R"(<span data-blank="" data-reveal=")") +
                (revealed(mode, answerShown, target) ? QStringLiteral("true") : QStringLiteral("false"));
        html += QStringLiteral(R"(" data-occlusion-mask=")") + escape(mask.id);
        html += QStringLiteral(R"(" data-answer=")") + label + u'"';
        html += QStringLiteral(R"( class="occlusion-mask)");
        if (target)
            html += QStringLiteral(" occlusion-target");
        html += QStringLiteral(R"(" style="left:)") + percent(mask.box.x) + QStringLiteral(";top:") +
                percent(mask.box.y) + QStringLiteral(";width:") + percent(mask.box.w) + QStringLiteral(";height:") +
                percent(mask.box.h);
        html += QStringLiteral(R"(">)") + label + QStringLiteral("</span>");
    }
    html += QStringLiteral("</p>");
    return html;
}

namespace {

// A percentage of the style, as a fraction; "12.500%" reads 0.125 in every locale.
double fraction(const QString& style, const QString& name)
{
    // The number must follow the colon directly and end in a percent sign, so "left:12px" reads as
    // 0.
    static const QRegularExpression number(QStringLiteral("^\\s*(-?[0-9]+(?:\\.[0-9]+)?)%"));
    const qsizetype at = style.indexOf(name + u':');
    if (at < 0)
        return 0;
    const QRegularExpressionMatch match = number.match(style.mid(at + name.size() + 1));
    if (!match.hasMatch())
        return 0;
    double value = 0;
    // Kept in a named variable because std::from_chars works on pointers into these bytes.
    const QByteArray digits = match.captured(1).toLatin1();
    std::from_chars(digits.constData(), digits.constData() + digits.size(), value);
    return std::clamp(value / 100.0, 0.0, 1.0);
}

} // namespace

std::optional<ReadFigure> read(const QString& html)
{
    // The body match is lazy and ends at the first closing paragraph tag. Escaped labels hold no
    // raw angle brackets or quotes, so they cannot end the match or an attribute early.
    static const QRegularExpression figure(
        QStringLiteral(R"re(<p data-occlusion="1"[^>]*>\s*<span class="occlusion-figure"><img src="([^"]*)" alt="([^"]*)" data-w="(-?\d+)" data-h="(-?\d+)"></span>(.*?)</p>)re"),
        QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression mask(QStringLiteral(
        R"re(<span data-blank="" data-reveal="(true|false)" data-occlusion-mask="([^"]*)" data-answer="([^"]*)" class="occlusion-mask( occlusion-target)?" style="([^"]*)">)re"));
    const QRegularExpressionMatch found = figure.match(html);
    if (!found.hasMatch())
        return std::nullopt;
    ReadFigure read;
    read.imageSource = text::unescapedHtml(found.captured(1));
    read.caption = text::unescapedHtml(found.captured(2));
    read.width = found.captured(3).toInt();
    read.height = found.captured(4).toInt();
    // Joins what stood before and after the figure's paragraph, without the paragraph itself.
    read.rest = html.left(found.capturedStart()) + html.mid(found.capturedEnd());
    // Searches only the body of the matched figure, so mask spans elsewhere in the card are not
    // picked up. A figure without masks is still returned, with an empty list.
    for (auto masks = mask.globalMatch(found.captured(5)); masks.hasNext();) {
        const QRegularExpressionMatch each = masks.next();
        const QString style = each.captured(5);
        read.masks.append({.id = text::unescapedHtml(each.captured(2)),
                           .label = text::unescapedHtml(each.captured(3)),
                           .box = {fraction(style, QStringLiteral("left")), fraction(style, QStringLiteral("top")),
                                   fraction(style, QStringLiteral("width")), fraction(style, QStringLiteral("height"))},
                           .target = !each.captured(4).isEmpty(),
                           .revealed = each.captured(1) == QLatin1String("true")});
    }
    return read;
}

QHash<qint64, qint64> countByPage(const QList<Flashcard>& cards, const QString& fileHash)
{
    QHash<qint64, qint64> counts;
    for (const Flashcard& card : cards) {
        // The cheap checks run before the pattern match. A card without a page index is not
        // counted at all.
        if (!card.meta || card.meta->fileHash != fileHash || !card.meta->pageIndex)
            continue;
        if (!card.questionHTML || !read(*card.questionHTML))
            continue;
        // The first card of a page starts from a zero entry, so pages without figure cards have no
        // key. Two cards on page 4 and one on page 7 give 4: 2 and 7: 1.
        ++counts[*card.meta->pageIndex];
    }
    return counts;
}

} // namespace sorvel::OcclusionCardHTML
