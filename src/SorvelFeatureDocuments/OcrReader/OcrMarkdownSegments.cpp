/*
 * Cuts a page's markdown into text runs and pipe tables in one pass over its lines.
 * ocrMarkdownSegments tests a line holding a pipe together with the line below it;
 * ocrTableRowCells splits both, handing each cell to ocrTableCellText. Text waits behind a start
 * index and is flushed when a table begins or the input ends, so segments come out in page order.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrMarkdownSegments.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"

#include <QRegularExpression>

namespace sorvel {

qint64 OcrMarkdownContentSegment::id() const
{
    return std::visit([](const auto& segment) { return segment.id; }, value);
}

QString ocrTableCellText(const QString& raw)
{
    // "\|", "\$" and "\%" lose their backslash, each pair read once from the left.
    const QStringView trimmed = QStringView(raw).trimmed();
    QString cell;
    cell.reserve(trimmed.size());
    for (qsizetype i = 0; i < trimmed.size(); ++i) {
        const bool escapes = trimmed[i] == u'\\' && i + 1 < trimmed.size() &&
                             (trimmed[i + 1] == u'|' || trimmed[i + 1] == u'$' || trimmed[i + 1] == u'%');
        // Stepping i first skips the backslash and takes the character it protects: "a\|b" gives
        // "a|b", while the backslash of "\n" stays.
        cell.append(trimmed[escapes ? ++i : i]);
    }
    return cell;
}

QStringList ocrTableRowCells(const QString& line)
{
    QString trimmed = text::trimmed(line);
    if (trimmed.startsWith(u'|'))
        trimmed.remove(0, 1);
    if (trimmed.endsWith(u'|'))
        trimmed.chop(1);
    QStringList cells;
    QString buffer;
    bool escaped = false;
    for (const QStringView character : text::graphemes(trimmed)) {
        if (escaped) {
            buffer += character;
            escaped = false;
        } else if (character == u"\\") {
            // The backslash stays in the buffer for ocrTableCellText to remove; here it only stops
            // the next character from splitting. "a\|b|c" gives the cells "a|b" and "c".
            buffer += character;
            escaped = true;
        } else if (character == u"|") {
            cells.append(ocrTableCellText(buffer));
            buffer.clear();
        } else {
            buffer += character;
        }
    }
    // What follows the last splitting pipe is a cell too, even when empty, so the result has at
    // least one cell.
    cells.append(ocrTableCellText(buffer));
    return cells;
}

QList<OcrMarkdownContentSegment> ocrMarkdownSegments(const QString& markdown, qint64 pageNumber)
{
    QList<OcrMarkdownContentSegment> segments;
    const QStringList lines = markdown.split(u'\n');
    if (lines.size() < 2) {
        if (!markdown.isEmpty())
            segments.append({OcrMarkdownContentSegment::Text{0, markdown}});
        return segments;
    }
    static const QRegularExpression separatorCell(QStringLiteral("^:?-{3,}:?$"));
    qint64 nextId = 0;
    qsizetype textStart = 0;
    // Takes the lines from "from" up to but not including "to"; a table on the first line gives an
    // empty range. The id is taken only when a segment is added, so a dropped blank run leaves no
    // gap in the numbering.
    const auto addText = [&](qsizetype from, qsizetype to) {
        if (from >= to)
            return;
        const QString run = lines.mid(from, to - from).join(u'\n');
        if (!text::isBlank(run))
            segments.append({OcrMarkdownContentSegment::Text{nextId++, run}});
    };
    qsizetype i = 0;
    while (i + 1 < lines.size()) {
        if (!lines[i].contains(u'|')) {
            ++i;
            continue;
        }
        const QStringList header = ocrTableRowCells(lines[i]);
        const QStringList separator = ocrTableRowCells(lines[i + 1]);
        // "| a | b |" above "|:---|---:|" is a table; above "|---|" the counts differ and it is
        // not. The scan then moves one line only, since the next line may itself be a header.
        const bool isTable = header.size() >= 2 && header.size() == separator.size() &&
                             std::all_of(separator.begin(), separator.end(),
                                         [](const QString& cell) { return separatorCell.match(cell).hasMatch(); });
        if (!isTable) {
            ++i;
            continue;
        }
        addText(textStart, i);
        qsizetype last = i + 1;
        while (last + 1 < lines.size() && !text::isBlank(lines[last + 1]) && lines[last + 1].contains(u'|'))
            ++last;
        OcrMarkdownTableExhibit exhibit;
        exhibit.contentMarkdown = lines.mid(i, last - i + 1).join(u'\n');
        exhibit.headers = header;
        // Starts at i + 2 to leave out the separator, which contentMarkdown still holds. Rows keep
        // the cells they have and are not padded to the header's width.
        for (qsizetype row = i + 2; row <= last; ++row)
            exhibit.rows.append(ocrTableRowCells(lines[row]));
        // Computed from contentMarkdown, which must be filled by now.
        exhibit.imageId = SavedExhibitRules::tableExhibitId(exhibit.contentMarkdown, pageNumber);
        exhibit.caption = SavedExhibitRules::captionNearLines(lines, i, last);
        segments.append({OcrMarkdownContentSegment::Table{nextId++, std::move(exhibit)}});
        textStart = last + 1;
        i = last + 1;
    }
    addText(textStart, lines.size());
    return segments;
}

} // namespace sorvel
