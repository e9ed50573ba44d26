#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace sorvel {

// A pipe table found in a page's markdown, as a saved table exhibit keeps it.
struct OcrMarkdownTableExhibit {
    // "tbl-<hash of the normalised table text>-p<page>": its identity.
    QString imageId{};
    // The table's own lines as they stand, joined with "\n".
    QString contentMarkdown{};
    std::optional<QString> caption{};
    // At least two cells.
    QStringList headers{};
    QList<QStringList> rows{};

    const QString& id() const { return imageId; }
    bool operator==(const OcrMarkdownTableExhibit&) const = default;
};

// A piece of a page: a run of text lines or one table, numbered from 0 within its page.
struct OcrMarkdownContentSegment {
    struct Text {
        qint64 id = 0;
        QString markdown;
        bool operator==(const Text&) const = default;
    };
    struct Table {
        qint64 id = 0;
        OcrMarkdownTableExhibit exhibit;
        bool operator==(const Table&) const = default;
    };

    std::variant<Text, Table> value;

    qint64 id() const;
    const Text* text() const { return std::get_if<Text>(&value); }
    const Table* table() const { return std::get_if<Table>(&value); }
    bool operator==(const OcrMarkdownContentSegment&) const = default;
};

// The page's markdown cut into text runs and pipe tables, in order. A table is a line holding "|"
// with at least two cells, then a separator line of as many cells each matching ":?-{3,}:?", then
// the following non-blank lines holding "|". Blank text runs are dropped. Pure; never fails.
QList<OcrMarkdownContentSegment> ocrMarkdownSegments(const QString& markdown, qint64 pageNumber);
// The cells of one table line: one leading and one trailing pipe dropped, split at unescaped pipes.
QStringList ocrTableRowCells(const QString& line);
// A cell trimmed, with "\|", "\$" and "\%" unescaped.
QString ocrTableCellText(const QString& raw);

} // namespace sorvel
