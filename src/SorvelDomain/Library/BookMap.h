#pragma once

#include "SorvelDomain/Plan/CoverageUnits.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <optional>

// The book map of a subject: its files with their sections and study states, built from the
// coverage units and the files' printed contents. So far files are not split into chapters.
namespace sorvel {

struct SetFileFirstLook;

// One row of a file's printed contents, as the book map reads it.
struct BookMapContentsRow {
    QString title{};
    std::optional<qint64> printedPage{};
    std::optional<qint64> level{};
    // Zero-based page index.
    std::optional<qint64> pdfPage{};
    bool operator==(const BookMapContentsRow&) const = default;
};

struct BookMapFileContents {
    QString fileHash{};
    QList<BookMapContentsRow> rows{};
    bool operator==(const BookMapFileContents&) const = default;
};

// One file by its hash, or the whole subject.
struct BookMapScope {
    std::optional<QString> fileHash{};
    static BookMapScope subject() { return {}; }
    static BookMapScope file(QString hash) { return {std::move(hash)}; }
    bool includes(const QString& hash) const { return !fileHash || *fileHash == hash; }
    bool operator==(const BookMapScope&) const = default;
};

struct BookMapInput {
    QList<CoverageUnitsFile> files{};
    QList<BookMapFileContents> contents{};
    QMap<QString, qint64> pageCounts{};
    QMap<QString, QString> titles{};
    QSet<QString> todayUnitIds{};
    QSet<QString> dueUnitIds{};
    bool plannerOn = false;
    QSet<QString> excludedFileHashes{};
    BookMapScope scope{};
    bool operator==(const BookMapInput&) const = default;
};

// One section row.
struct BookMapRow {
    QString id{};
    QString title{};
    CoverageMapState state = CoverageMapState::new_;
    bool due = false;
    bool inToday = false;
    bool operator==(const BookMapRow&) const = default;
};

struct BookMapFile {
    QString fileHash{};
    QString title{};
    // The file is in the plan.
    bool plannerOn = false;
    QList<BookMapRow> rows{};
    bool operator==(const BookMapFile&) const = default;
};

struct BookMap {
    QList<BookMapFile> files{};
    qint64 rowCount = 0;
    // Every mapped unit carries a map state.
    bool progressKnown = true;
    bool operator==(const BookMap&) const = default;
};

namespace BookMapModel {
// The titled rows of a first look; a PDF page outside the file's page count is dropped.
QList<BookMapContentsRow> contentsRows(const SetFileFirstLook& firstLook);
// Pure: files with units in input order, then files known only by their contents.
BookMap build(const BookMapInput& input);
} // namespace BookMapModel

} // namespace sorvel
