#pragma once

#include "SorvelDomain/Materials/OcrBundle.h"

#include <QList>
#include <QString>

namespace sorvel {

// One occurrence of a query in My copy.
struct OcrSearchHit {
    qint64 pageNumber = 0;
    // 0 for the first occurrence on its page.
    qint64 matchIndexInPage = 0;
    // A preview of the page text around the first occurrence (the same for every hit of a page).
    QString excerpt{};

    // "<page>:<match>".
    QString id() const { return QString::number(pageNumber) + u':' + QString::number(matchIndexInPage); }
    bool operator==(const OcrSearchHit&) const = default;
};

// The occurrences of the query in the pages, without overlap, in page order then text order, at
// most `limit`. Page and query are compared in their normalised form; a page whose position has no
// page number is skipped. Pure: any thread.
QList<OcrSearchHit> searchOcrPages(const QList<OcrPage>& pages, const QList<qint64>& pageNumbers, const QString& query,
                                   qsizetype limit);

// A page's markdown as plain text: images dropped, then read as markdown in full; when the parser
// gives up, tags become a space and runs of markers at a word's start go.
QString ocrPlainText(const QString& markdown);
// Every markdown image removed, the rest trimmed.
QString stripMarkdownImages(const QString& markdown);
// The form in which page text and queries meet: invisible hyphens and joiners gone, words split
// by a hyphen at a line end joined, white space collapsed and trimmed, case and accents folded.
QString normalizedOcrSearchText(const QString& text);
// Up to 70 characters before the query's first occurrence and 110 after it (the first 110 when it
// does not occur as typed), white space collapsed, "…" where text was cut.
QString ocrSearchExcerpt(const QString& plainText, const QString& query);

} // namespace sorvel
