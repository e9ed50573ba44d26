#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The server's first inspection of an uploaded PDF. Page indices (pdfPage, contentStart,
// contentsPages) count from 0; printed pages are the numbers printed in the book.
struct SetFileFirstLook {
    // One row of the book's table of contents.
    struct Row {
        std::optional<QString> title;
        std::optional<qint64> printedPage;
        std::optional<qint64> level;
        std::optional<qint64> pdfPage;

        // "p. 17", or nothing without a printed page.
        std::optional<QString> printedPageLabel() const;

        static Row fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Row&) const = default;
    };

    struct PageSpan {
        std::optional<qint64> start;
        std::optional<qint64> end;

        static PageSpan fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const PageSpan&) const = default;
    };

    struct Book {
        std::optional<qint64> contentStart;
        std::optional<QList<qint64>> contentsPages;
        std::optional<PageSpan> studyWindow;
        std::optional<QList<Row>> rows;
        std::optional<qint64> rowsLinked;

        static Book fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Book&) const = default;
    };

    std::optional<qint64> v;
    std::optional<QString> at;
    std::optional<qint64> pageCount;
    std::optional<qint64> textPages;
    std::optional<qint64> pagesNeedingOcr;
    std::optional<qint64> inspectedPages;
    std::optional<qint64> tablePages;
    std::optional<Book> book;

    // The titled contents rows (at least 3, printed pages never decreasing), at most 40; else empty.
    QList<Row> contentsRows() const;
    // "120 pages · scanned PDF", "48 pages · 3 pages with tables", "12 pages"; nothing without pages.
    std::optional<QString> summaryLine() const;
    std::optional<QDateTime> atDate() const;
    std::optional<qint64> firstContentsPage() const;
    // At least half of the inspected pages need OCR.
    bool isMostlyScanned() const;
    qint64 contentStartPageIndex() const;
    std::optional<qint64> pageIndex(const Row& row) const;

    static SetFileFirstLook fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetFileFirstLook&) const = default;
};

struct SetFileQuestionBank {
    enum class Mode { verbatim, generate };

    // "none" means the file has no answer key; any other value means answers are marked in it.
    std::optional<QString> answerKey;
    std::optional<Mode> mode;

    static SetFileQuestionBank fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SetFileQuestionBank&) const = default;
};

SORVEL_ENUM_STRINGS(SetFileQuestionBank::Mode, {SetFileQuestionBank::Mode::verbatim, "verbatim"},
                    {SetFileQuestionBank::Mode::generate, "generate"})

} // namespace sorvel
