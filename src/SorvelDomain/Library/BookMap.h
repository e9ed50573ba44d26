#pragma once

#include "SorvelDomain/Plan/CoverageUnits.h"

#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <atomic>
#include <limits>
#include <optional>
#include <utility>

// The book map of a subject: each file with its chapters, each chapter with its section rows and
// their study state, planner flags and pages, built from the coverage units, the files' outlines
// and their printed contents. Every record is a plain value; every operation is pure.
namespace sorvel {

struct SetFileFirstLook;

// The filter chips, in display order.
enum class BookMapChip { all, due, inFocus, notStarted, held };
SORVEL_ENUM_STRINGS(BookMapChip, {BookMapChip::all, "all"}, {BookMapChip::due, "due"},
                    {BookMapChip::inFocus, "inFocus"}, {BookMapChip::notStarted, "notStarted"},
                    {BookMapChip::held, "held"})

// Where a file's chapters came from: its outline, the top rows of its printed contents, the first
// heading of its units, one untitled chapter; or it has contents but no units yet (wait), or neither.
enum class BookMapChapterSource { outline, contents, headings, flat, wait, none };
SORVEL_ENUM_STRINGS(BookMapChapterSource, {BookMapChapterSource::outline, "outline"},
                    {BookMapChapterSource::contents, "contents"}, {BookMapChapterSource::headings, "headings"},
                    {BookMapChapterSource::flat, "flat"}, {BookMapChapterSource::wait, "wait"},
                    {BookMapChapterSource::none, "none"})

enum class BookMapNote { waiting, noContentsYet, noContents };
SORVEL_ENUM_STRINGS(BookMapNote, {BookMapNote::waiting, "waiting"}, {BookMapNote::noContentsYet, "noContentsYet"},
                    {BookMapNote::noContents, "noContents"})

// One row of a file's printed contents, in contents order.
struct BookMapContentsRow {
    QString title{};
    std::optional<qint64> printedPage{};
    // 1 for a chapter-level row, 2 for a section-level one.
    qint64 level = 1;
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

// The search form of a title, made the first time a search asks for it and kept with the value
// (its copies share it), so building a map does no Unicode folding. Safe to read from several
// threads: the first form stored wins, and a title changed since it was stored is folded afresh.
// Never part of equality: it follows the title.
class BookMapSearchForm {
public:
    BookMapSearchForm() = default;
    BookMapSearchForm(const BookMapSearchForm& other) : stored_(other.share()) {}
    BookMapSearchForm& operator=(const BookMapSearchForm& other);
    ~BookMapSearchForm() { release(stored_.load(std::memory_order_relaxed)); }
    bool operator==(const BookMapSearchForm&) const { return true; }

    QString of(const QString& title) const;

private:
    struct Stored;
    Stored* share() const;
    static void release(Stored* stored);

    mutable std::atomic<Stored*> stored_{nullptr};
};

// One section. Only `due`, `held` and `inToday` change after it is made.
struct BookMapRow {
    QString id{};
    QString title{};
    // 2 under a chapter, 1 in a file shown without chapters.
    qint64 level = 2;
    CoverageMapState state = CoverageMapState::new_;
    bool due = false;
    std::optional<CoverageUnitHold> held{};
    std::optional<QString> finishBy{};
    bool inToday = false;
    bool inFocus = false;
    std::optional<qint64> printedPage{};
    std::optional<qint64> pageStart{};
    std::optional<qint64> pageEnd{};
    BookMapSearchForm searchForm{};

    BookMapRow() = default;
    BookMapRow(QString id, QString title, qint64 level, CoverageMapState state, bool due,
               std::optional<CoverageUnitHold> held, std::optional<QString> finishBy, bool inToday, bool inFocus,
               std::optional<qint64> printedPage, std::optional<qint64> pageStart, std::optional<qint64> pageEnd);
    // A unit's row before its planner flags and printed page: id, title, state and pages.
    BookMapRow(const CoverageUnit& unit, qint64 level);
    bool operator==(const BookMapRow&) const = default;
    // The title's search form (`BookMapModel::searchKey`).
    QString searchKey() const { return searchForm.of(title); }
};

// Counts over a list of rows; a row in state `unknown` counts only in `total`.
struct BookMapSummary {
    qint64 total = 0;
    qint64 new_ = 0;
    qint64 read = 0;
    qint64 checked = 0;
    qint64 solid = 0;
    qint64 due = 0;
    bool operator==(const BookMapSummary&) const = default;
};

struct BookMapChapter {
    // Unique within the map: the file hash, ":p" and the start page (or ":c" and a contents index),
    // with "~2", "~3", ... when taken.
    QString id{};
    // Empty for the one chapter of a file shown without chapters.
    QString title{};
    std::optional<qint64> printedPage{};
    std::optional<qint64> startPage{};
    std::optional<qint64> endPage{};
    BookMapSummary summary{};
    QList<BookMapRow> rows{};
    BookMapSearchForm searchForm{};
    bool operator==(const BookMapChapter&) const = default;
    QString searchKey() const { return searchForm.of(title); }
};

// Progress through a file's question bank.
struct BookMapBank {
    qint64 done = 0;
    qint64 total = 0;
    bool operator==(const BookMapBank&) const = default;
};

struct BookMapFile {
    QString fileHash{};
    // Possibly empty.
    QString title{};
    BookMapChapterSource chapterSource = BookMapChapterSource::none;
    // The rows' planner flags (due, today, focus, hold, finish-by) are filled: the planner is on
    // and the file is in the plan.
    bool plannerOn = false;
    QList<BookMapChapter> chapters{};
    std::optional<BookMapBank> bank{};
    std::optional<BookMapNote> note{};
    bool operator==(const BookMapFile&) const = default;
};

// The chip counts over every row of a map.
struct BookMapCounts {
    qint64 all = 0;
    qint64 due = 0;
    qint64 inFocus = 0;
    qint64 notStarted = 0;
    qint64 held = 0;
    qint64 count(BookMapChip chip) const;
    bool operator==(const BookMapCounts&) const = default;
};

struct BookMap {
    QList<BookMapFile> files{};
    BookMapCounts counts{};
    // Every unit the map was built from carried a map state (`unknown` included).
    bool progressKnown = true;
    bool operator==(const BookMap&) const = default;
};

// Everything a map is built from. Callers keep the last input with its map and rebuild only when
// a new input differs.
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

// A page range of one file, in PDF pages.
struct BookMapSpan {
    QString fileHash{};
    qint64 start = 0;
    qint64 end = 0;
    bool operator==(const BookMapSpan&) const = default;
};

namespace BookMapModel {

// The end of a chapter frame that runs to the end of the file.
inline constexpr qint64 openEnd = std::numeric_limits<qint64>::max();

// One contents row with the pages it spans.
struct ContentsSpan {
    BookMapContentsRow row{};
    qint64 index = 0;
    std::optional<qint64> start{};
    std::optional<qint64> end{};
    bool operator==(const ContentsSpan&) const = default;
};

// The pages one chapter takes before units are placed in it.
struct Frame {
    QString title{};
    std::optional<qint64> printedPage{};
    qint64 start = 0;
    qint64 end = openEnd;
    bool operator==(const Frame&) const = default;
};

// The chips in display order.
QList<BookMapChip> chips();
BookMapSummary summarize(const QList<BookMapRow>& rows);
// Canonical decomposition, marks dropped, full lowercasing; nothing trimmed.
QString searchKey(const QString& text);
// The titled rows of a first look; a PDF page outside the file's page count is dropped.
QList<BookMapContentsRow> contentsRows(const SetFileFirstLook& firstLook);

// Files with units in input order, then files known only by their contents.
BookMap build(const BookMapInput& input);
BookMapFile buildFile(const CoverageUnitsFile& file, const QList<BookMapContentsRow>& rows, const BookMapInput& input,
                      bool plannerOn);
BookMapFile contentsOnlyFile(const QString& fileHash, const QList<BookMapContentsRow>& rows, const BookMapInput& input);
// PDF page minus printed page of the first row that has both.
std::optional<qint64> pageOffset(const QList<BookMapContentsRow>& rows);
// The printed page of a PDF page under an offset, when that is 1 or more.
inline std::optional<qint64> printedPage(qint64 pdfPage, std::optional<qint64> offset)
{
    qint64 printed = 0;
    if (!offset || __builtin_sub_overflow(pdfPage, *offset, &printed) || printed < 1)
        return std::nullopt;
    return printed;
}
QList<ContentsSpan> contentsSpans(const QList<BookMapContentsRow>& rows, std::optional<qint64> pageCount);
// The chapter frames of a file and whether they came from its contents; none when neither the
// outline nor the contents gives two.
std::optional<std::pair<bool, QList<Frame>>> frames(const CoverageUnitsFile& file, const QList<BookMapContentsRow>& rows,
                                                    std::optional<qint64> pageCount, std::optional<qint64> offset);
// `base`, or `base` with "~2", "~3", ... when taken; the id given is added to `used`.
QString uniqueId(const QString& base, QSet<QString>& used);

// The files left under a chip and a search text, and the number of rows shown.
std::pair<QList<BookMapFile>, qint64> filtered(const BookMap& map, BookMapChip chip, const QString& query);
// The chapters shown expanded when a map is first shown.
QSet<QString> openChapterIds(const BookMap& map);
// The map's row ids in `ids`, in map order; rows of files still waiting for units never count.
QList<QString> pickedRowIds(const BookMap& map, const QSet<QString>& ids);
// The page spans of the chapters in `ids` (or not in them) that have both a start and an end page.
QList<BookMapSpan> chapterSpans(const BookMap& map, const QSet<QString>& ids);
QList<BookMapSpan> chapterSpansExcept(const BookMap& map, const QSet<QString>& ids);

} // namespace BookMapModel

} // namespace sorvel
