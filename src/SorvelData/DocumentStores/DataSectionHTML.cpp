/*
 * Finds a marked div by searching for its attribute text, stepping back to the nearest preceding
 * div tag, then scanning forward while counting nested divs until the matching close.
 */
#include "SorvelData/DocumentStores/DataSectionHTML.h"

#include "SorvelDomain/Foundation/Text.h"

namespace sorvel {

std::optional<QString> extractDataSectionHTML(const QString& html, const QString& section)
{
    qsizetype marker = html.indexOf(QStringLiteral("data-section=\"") + section + QLatin1Char('"'));
    if (marker < 0)
        marker = html.indexOf(QStringLiteral("data-section='") + section + QLatin1Char('\''));
    if (marker < 0)
        return std::nullopt;
    const QLatin1StringView openTag("<div");
    const QLatin1StringView closeTag("</div>");
    const qsizetype opening = QStringView(html).left(marker).lastIndexOf(openTag);
    if (opening < 0)
        return std::nullopt;
    const qsizetype openingEnd = html.indexOf(QLatin1Char('>'), opening);
    if (openingEnd < 0)
        return std::nullopt;

    const qsizetype contentStart = openingEnd + 1;
    int depth = 1;
    qsizetype position = contentStart;
    while (position < html.size()) {
        const qsizetype nextOpen = html.indexOf(openTag, position);
        const qsizetype nextClose = html.indexOf(closeTag, position);
        if (nextClose < 0)
            return std::nullopt;
        // Whichever tag comes first decides the step. For content made of x, an inner div holding
        // y, and z, depth goes 1, 2, 1, and the second close ends the content with the inner div
        // kept whole.
        if (nextOpen < 0 || nextOpen >= nextClose) {
            if (depth == 1)
                return text::trimmed(QStringView(html).mid(contentStart, nextClose - contentStart));
            // Moving past the close is what makes progress; otherwise the next search would find
            // the same tag again.
            --depth;
            position = nextClose + closeTag.size();
        } else {
            ++depth;
            const qsizetype tagEnd = html.indexOf(QLatin1Char('>'), nextOpen);
            if (tagEnd < 0)
                return std::nullopt;
            position = tagEnd + 1;
        }
    }
    return std::nullopt;
}

} // namespace sorvel
