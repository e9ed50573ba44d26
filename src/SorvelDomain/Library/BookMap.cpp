/*
 * Builds the map of files, chapters and rows that shows how far a reader has come, from coverage
 * units and tables of contents. BookMapModel::build makes files with units through markedFile,
 * which takes its chapters from an outline or the contents, else from headings, else makes one
 * flat chapter; files known only by their contents go through contentsOnlyFile. Counts are
 * gathered while rows are made and completed from the chapter summaries. The finished map is then
 * read, not changed, by the functions that filter it, choose the open chapters, and turn picked
 * ids into rows or page spans.
 */
#include "SorvelDomain/Library/BookMap.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/SetFiles/FirstLook.h"

#include <QHash>
#include <QHashFunctions>
#include <algorithm>
#include <cstring>
#include <vector>

namespace sorvel {

BookMapRow::BookMapRow(QString id, QString title, qint64 level, CoverageMapState state, bool due,
                       std::optional<CoverageUnitHold> held, std::optional<QString> finishBy, bool inToday,
                       bool inFocus, std::optional<qint64> printedPage, std::optional<qint64> pageStart,
                       std::optional<qint64> pageEnd)
    : id(std::move(id))
    , title(std::move(title))
    , level(level)
    , state(state)
    , due(due)
    , held(std::move(held))
    , finishBy(std::move(finishBy))
    , inToday(inToday)
    , inFocus(inFocus)
    , printedPage(printedPage)
    , pageStart(pageStart)
    , pageEnd(pageEnd)
{
}

// Takes only what the unit itself says. The planner's marks and the printed page stay at their
// defaults until RowMaker fills them in.
BookMapRow::BookMapRow(const CoverageUnit& unit, qint64 level)
    : id(unit.id)
    , title(unit.title)
    , level(level)
    , state(unit.effectiveMapState())
    , pageStart(unit.pageStart)
    , pageEnd(unit.pageEnd)
{
}

// A title with its folded form, shared by copies of a BookMapSearchForm. Title and form are not
// written again once the block is published; only the reference count changes, and it starts at
// one for the form that made the block.
struct BookMapSearchForm::Stored {
    QString title;
    QString form;
    std::atomic<int> references{1};
};

// Takes one more reference on behalf of another form. The add can be relaxed because this form
// still holds its own reference; the acquiring load is what makes the title and form behind the
// pointer visible.
BookMapSearchForm::Stored* BookMapSearchForm::share() const
{
    Stored* stored = stored_.load(std::memory_order_acquire);
    if (stored)
        stored->references.fetch_add(1, std::memory_order_relaxed);
    return stored;
}

// fetch_sub returns the count from before, so 1 means this was the last holder. The
// acquire-release order makes the other holders' reads finish before the block is deleted.
void BookMapSearchForm::release(Stored* stored)
{
    if (stored && stored->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete stored;
}

// Shares the other form's block rather than folding the title again. The new reference is taken
// before the old block is let go.
BookMapSearchForm& BookMapSearchForm::operator=(const BookMapSearchForm& other)
{
    if (this != &other)
        release(stored_.exchange(other.share(), std::memory_order_acq_rel));
    return *this;
}

// The cached form counts only while the title is the one it was made from. If the title has
// changed since, the form is worked out anew on each call, because a filled slot is not replaced
// here.
QString BookMapSearchForm::of(const QString& title) const
{
    const Stored* stored = stored_.load(std::memory_order_acquire);
    if (stored && stored->title == title)
        return stored->form;
    QString form = BookMapModel::searchKey(title);
    if (!stored) {
        auto* fresh = new Stored{title, form};
        Stored* expected = nullptr;
        // Two threads may fold the same title at once. One block gets published; the other thread
        // deletes its own and still returns the form it worked out, which is equal.
        if (!stored_.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
            delete fresh;
    }
    return form;
}

qint64 BookMapCounts::count(BookMapChip chip) const
{
    switch (chip) {
    case BookMapChip::all:
        return all;
    case BookMapChip::due:
        return due;
    case BookMapChip::inFocus:
        return inFocus;
    case BookMapChip::notStarted:
        return notStarted;
    case BookMapChip::held:
        return held;
    }
    return 0;
}

QList<BookMapChip> BookMapModel::chips()
{
    return {BookMapChip::all, BookMapChip::due, BookMapChip::inFocus, BookMapChip::notStarted, BookMapChip::held};
}

namespace {

// Each comparison adds 0 or 1. An unknown state raises only the total, so the four state counts
// can add up to less: two new rows, one solid and two unknown give a total of 5 but states summing
// to 3.
void countRow(BookMapSummary& summary, const BookMapRow& row)
{
    ++summary.total;
    summary.new_ += row.state == CoverageMapState::new_;
    summary.read += row.state == CoverageMapState::read;
    summary.checked += row.state == CoverageMapState::checked;
    summary.solid += row.state == CoverageMapState::solid;
    summary.due += row.due;
}

} // namespace

BookMapSummary BookMapModel::summarize(const QList<BookMapRow>& rows)
{
    BookMapSummary summary;
    for (const BookMapRow& row : rows)
        countRow(summary, row);
    return summary;
}

// Titles and queries have to go through this same folding, or filtered would compare text in two
// different forms. BookMapSearchForm caches its result for titles.
QString BookMapModel::searchKey(const QString& text) { return text::foldedForSearch(text); }

// Rows without a title are dropped, so positions in the result need not match those in the first
// look.
QList<BookMapContentsRow> BookMapModel::contentsRows(const SetFileFirstLook& firstLook)
{
    QList<BookMapContentsRow> rows;
    for (const SetFileFirstLook::Row& row : firstLook.contentsRows()) {
        const QString title = row.title.value_or(QString()).trimmed();
        if (title.isEmpty())
            continue;
        std::optional<qint64> pdfPage = row.pdfPage;
        // PDF pages count from zero: in a file of 100 pages, 99 is kept and 100 is cleared. The
        // row itself stays, with its title and printed page, but can no longer start a span. With
        // no page count, only negative pages are cleared.
        if (pdfPage && (*pdfPage < 0 || (firstLook.pageCount && *pdfPage >= *firstLook.pageCount)))
            pdfPage.reset();
        // Levels other than 2 are flattened to 1, so the code below meets only these two levels
        // from here.
        rows.append({title, row.printedPage, row.level == 2 ? 2 : 1, pdfPage});
    }
    return rows;
}

// The first row that has both pages decides for the whole file: PDF page 14 printed as 3 gives an
// offset of 11. If that subtraction overflows, the search ends there and later rows are not tried.
std::optional<qint64> BookMapModel::pageOffset(const QList<BookMapContentsRow>& rows)
{
    for (const BookMapContentsRow& row : rows) {
        if (!row.printedPage || !row.pdfPage)
            continue;
        // An offset past the integers would place no page anyway.
        qint64 offset = 0;
        if (__builtin_sub_overflow(*row.pdfPage, *row.printedPage, &offset))
            return std::nullopt;
        return offset;
    }
    return std::nullopt;
}

namespace {

// Subtracting one from the smallest integer would be signed overflow, which is undefined, so that
// value stays as it is.
qint64 pageBefore(qint64 page) { return page == std::numeric_limits<qint64>::min() ? page : page - 1; }

} // namespace

// Example with 20 pages: level 1 at page 0, level 2 at page 3, level 1 at page 10. The last row
// ends at 19, the level 2 row at 9, and the first also at 9, because the deeper row does not close
// it. A row without a PDF page gets no start or end and closes no other row; without a page count,
// a row that nothing follows keeps an open end.
QList<BookMapModel::ContentsSpan> BookMapModel::contentsSpans(const QList<BookMapContentsRow>& rows,
                                                             std::optional<qint64> pageCount)
{
    QList<ContentsSpan> spans(rows.size());
    // Walking back, the nearest later row with a PDF page at each level, by level (few levels): a
    // row ends before the nearest of those at its own level or above.
    std::vector<std::pair<qint64, qsizetype>> nearestAtLevel;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const BookMapContentsRow& row = rows[i];
        ContentsSpan& span = spans[i];
        span.row = row;
        span.index = i;
        if (row.pdfPage) {
            const qint64 start = *row.pdfPage;
            span.start = start;
            std::optional<qsizetype> next;
            // The entries are sorted by level, so the loop can stop at the first deeper one. Among
            // the rest the smallest index is the row that comes soonest after this one.
            for (auto it = nearestAtLevel.cbegin(); it != nearestAtLevel.cend() && it->first <= row.level; ++it)
                if (!next || it->second < *next)
                    next = it->second;
            // A next row on the same or an earlier page would put the end before the start. With
            // both at page 12 the end is 12, not 11.
            if (next)
                span.end = std::max(start, pageBefore(*rows[*next].pdfPage));
            else if (pageCount)
                span.end = std::max(start, pageBefore(*pageCount));
            // Keeps one entry per level, in level order. Since the walk goes backwards,
            // overwriting an entry leaves the nearest later row for the rows still to come.
            const auto at = std::lower_bound(nearestAtLevel.begin(), nearestAtLevel.end(), row.level,
                                             [](const auto& entry, qint64 level) { return entry.first < level; });
            if (at != nearestAtLevel.end() && at->first == row.level)
                at->second = i;
            else
                nearestAtLevel.insert(at, {row.level, i});
        }
    }
    return spans;
}

// The flag in the result is true when the frames come from the contents and false when they come
// from the file's outline, which is tried first. Either source needs at least two entries;
// otherwise there are no frames and markedFile falls back to headings.
std::optional<std::pair<bool, QList<BookMapModel::Frame>>> BookMapModel::frames(const CoverageUnitsFile& file,
                                                                                const QList<BookMapContentsRow>& rows,
                                                                                std::optional<qint64> pageCount,
                                                                                std::optional<qint64> offset)
{
    QList<ContentsSpan> kept;
    for (const ContentsSpan& span : contentsSpans(rows, pageCount))
        if (span.row.level == 1 && span.start)
            kept.append(span);
    if (file.outline && file.outline->size() >= 2) {
        QHash<qint64, qsizetype> firstAtPage;
        // Looks up the page before inserting and puts back the index already there, so the first
        // contents row on a page wins over later ones.
        for (qsizetype i = 0; i < kept.size(); ++i)
            firstAtPage.insert(*kept[i].start, firstAtPage.value(*kept[i].start, i));
        QList<Frame> out;
        out.reserve(file.outline->size());
        for (const CoverageOutlineGroup& group : *file.outline) {
            // A contents row starting on the group's page lends its title and printed page, but
            // the page range stays the group's own. Other groups keep their label and get a
            // printed page worked out from the offset.
            if (const auto at = firstAtPage.constFind(group.startPage); at != firstAtPage.cend())
                out.append({kept[*at].row.title, kept[*at].row.printedPage, group.startPage, group.endPage});
            else
                out.append({group.label, printedPage(group.startPage, offset), group.startPage, group.endPage});
        }
        return std::make_pair(false, out);
    }
    if (kept.size() >= 2) {
        QList<Frame> out;
        out.reserve(kept.size());
        // openEnd stands in for an end the contents cannot give. markedFile replaces it once it
        // knows how far the units reach.
        for (const ContentsSpan& span : kept)
            out.append({span.row.title, span.row.printedPage, *span.start, span.end.value_or(openEnd)});
        return std::make_pair(true, out);
    }
    return std::nullopt;
}

// With "a" already used the result is "a~2", then "a~3". The chosen id is recorded in used, so the
// same set must be passed for all ids that have to differ.
QString BookMapModel::uniqueId(const QString& base, QSet<QString>& used)
{
    QString id = base;
    for (qint64 counter = 2; used.contains(id); ++counter)
        id = base + QLatin1Char('~') + QString::number(counter);
    used.insert(id);
    return id;
}

namespace {

// `text` with the decimal digits of `number` after it, without the locale machinery of
// QString::number (a map of many chapters makes many ids).
void appendNumber(QString& text, qint64 number)
{
    char16_t digits[20];
    int count = 0;
    // Negating as unsigned also works for the smallest integer, whose positive counterpart does
    // not fit a signed one.
    quint64 rest = number < 0 ? 0 - quint64(number) : quint64(number);
    // Runs at least once so that zero gives "0". The digits come out lowest first, which is why
    // they are copied backwards below.
    do {
        digits[count++] = char16_t(u'0' + rest % 10);
        rest /= 10;
    } while (rest != 0);
    if (number < 0)
        text += QLatin1Char('-');
    while (count > 0)
        text += QChar(digits[--count]);
}

// Hash "ab" and page 12 give "ab:p12". The reserved space covers a number's longest text, 19
// digits and a sign, so appending it needs no second allocation.
QString pageId(const QString& fileHash, qint64 page)
{
    QString id;
    id.reserve(fileHash.size() + 2 + 24);
    id += fileHash;
    id += QLatin1StringView(":p");
    appendNumber(id, page);
    return id;
}

// The chapter ids of one file: the file hash, ":p" and the start page, with "~2", "~3", ... for a
// page taken before. Such an id never equals another page's (no number holds a "~"), so counting
// the uses of each page gives what `BookMapModel::uniqueId` gives, without hashing the text.
class PageIds {
public:
    // Keeps a reference to the hash, so the text must outlive this object.
    explicit PageIds(const QString& fileHash) : fileHash_(fileHash) {}

    // While pages strictly rise, only the list of pages grows. The first page that does not rise
    // moves all pages seen into the hash, and counting stays there from then on. For pages 0, 5, 5
    // the third call finds one earlier use of 5 and adds "~2".
    QString next(qint64 page)
    {
        qint64 taken = 0;
        if (uses_.isEmpty() && (pages_.empty() || page > pages_.back())) {
            // Chapters mostly come in page order: a page past every one before is free.
            pages_.push_back(page);
        } else {
            if (uses_.isEmpty())
                for (const qint64 seen : pages_)
                    ++uses_[seen];
            // The postfix increment yields the uses before this one, which is 0 for a page not
            // seen yet.
            taken = uses_[page]++;
        }
        QString id = pageId(fileHash_, page);
        if (taken > 0) {
            id += QLatin1Char('~');
            appendNumber(id, taken + 1);
        }
        return id;
    }

private:
    const QString& fileHash_;
    std::vector<qint64> pages_;
    QHash<qint64, qint64> uses_;
};

// The planner's marks of the units, looked up once per unit rather than once per set. Few units
// carry a mark: a sieve of bits keyed by an id's length and last characters (where ids made by
// counters or at random differ) rules most units out without hashing their id; the rest are looked
// up in a sparse table that keeps each id's hash beside it, so a miss compares no text. That hash
// is a short multiply-and-mix over the id's bytes, seeded per process as Qt's own hashes are.
enum PlannerMark : quint8 { dueMark = 1, todayMark = 2 };

class PlannerMarks {
public:
    // Without marks the table stays empty and of returns 0 for any id, which is what planner-off
    // builds use.
    PlannerMarks() = default;
    explicit PlannerMarks(const BookMapInput& input) : seed_(QHashSeed::globalSeed())
    {
        const qsizetype count = input.dueUnitIds.size() + input.todayUnitIds.size();
        if (count == 0)
            return;
        size_t size = 16;
        // At least eight slots per id, in a power of two so that masking with the size minus one
        // picks a slot; 100 ids give 1024. The free slots this leaves are also what ends the
        // probing loops below. An id on both lists counts twice here, which only makes the table
        // sparser.
        while (size < size_t(count) * 8)
            size *= 2;
        slots_.resize(size);
        ids_.reserve(count);
        size_t bits = 4096;
        // The sieve gets at least 32 bits per id, again a power of two because sieveBit masks with
        // its size: 100 ids need 3200 and get 4096.
        while (bits < size_t(count) * 32)
            bits *= 2;
        sieve_.assign(bits / 64, 0);
        for (const QString& id : input.dueUnitIds)
            add(id, dueMark);
        for (const QString& id : input.todayUnitIds)
            add(id, todayMark);
    }

    // Returns the marks combined as bits: 0 for none, 3 for a unit both due and in today's plan.
    quint8 of(const QString& id) const
    {
        // Has to come before the sieve is read, since the sieve is empty too when there are no
        // marks.
        if (slots_.empty())
            return 0;
        const size_t bit = sieveBit(id);
        // A clear bit proves the id was not added. A set bit may come from another id, so the
        // table still has to confirm it.
        if (!(sieve_[bit / 64] >> (bit % 64) & 1))
            return 0;
        const quint64 hash = hashOf(id);
        for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            // A mark of zero means a free slot, because add is only called with marks that are not
            // zero. Reaching one ends the search: the id would have been stored by here.
            if (slot.mark == 0)
                return 0;
            if (slot.hash == hash && ids_.at(slot.id) == id)
                return slot.mark;
        }
    }

private:
    struct Slot {
        quint64 hash = 0;
        qsizetype id = 0;
        quint8 mark = 0;
    };

    // Loads the last four UTF-16 units, or all of a shorter id with zeros after them, and puts the
    // length's low byte into the top bits. add and of must both use this function, or marked ids
    // would be ruled out.
    size_t sieveBit(const QString& id) const
    {
        quint64 tail = 0;
        const qsizetype size = id.size();
        if (size >= 4)
            std::memcpy(&tail, id.constData() + size - 4, sizeof tail);
        else if (size > 0)
            std::memcpy(&tail, id.constData(), size_t(size) * sizeof(QChar));
        // The upper half of the product is used because the bits of all the input characters reach
        // it.
        return size_t(((tail ^ quint64(size) << 56) * 0x9e3779b97f4a7c15ull) >> 32) & (sieve_.size() * 64 - 1);
    }

    static quint64 mixed(quint64 h, quint64 word)
    {
        h = (h ^ word) * 0xbf58476d1ce4e5b9ull;
        return h ^ (h >> 31);
    }

    // Reads the text eight bytes, or four characters, at a time. The length goes into the starting
    // value, so ids of different length start from different states.
    quint64 hashOf(const QString& id) const
    {
        const auto* bytes = reinterpret_cast<const char*>(id.constData());
        const size_t size = size_t(id.size()) * sizeof(QChar);
        quint64 h = seed_ ^ (size * 0x9e3779b97f4a7c15ull);
        size_t at = 0;
        quint64 word = 0;
        for (; at + 8 <= size; at += 8) {
            std::memcpy(&word, bytes + at, 8);
            h = mixed(h, word);
        }
        if (at < size) {
            // The last eight bytes again, or what there is of a short id.
            word = 0;
            // Reading the last eight bytes again avoids running past the end. An id of 10
            // characters has 20 bytes: the loop takes bytes 0 to 15, and this takes 12 to 19.
            if (size >= 8)
                std::memcpy(&word, bytes + size - 8, 8);
            else
                for (size_t i = 0; i < size; ++i)
                    word |= quint64(quint8(bytes[i])) << (8 * i);
            h = mixed(h, word);
        }
        // The slot is picked from the low bits, so this last mixing carries the high bits down
        // into them.
        h ^= h >> 30;
        h *= 0x94d049bb133111ebull;
        return h ^ (h >> 31);
    }

    // An id on both lists finds its own slot the second time and has its marks joined, 1 and 2
    // giving 3, instead of taking another slot.
    void add(const QString& id, quint8 mark)
    {
        const size_t bit = sieveBit(id);
        sieve_[bit / 64] |= quint64(1) << (bit % 64);
        const quint64 hash = hashOf(id);
        for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[at];
            if (slot.mark == 0) {
                // The list's size before the append is the index the id is about to get, so the
                // slot has to be written first.
                slot = {hash, ids_.size(), mark};
                ids_.append(id);
                return;
            }
            if (slot.hash == hash && ids_.at(slot.id) == id) {
                slot.mark |= mark;
                return;
            }
        }
    }

    quint64 seed_ = 0;
    std::vector<Slot> slots_;
    QList<QString> ids_;
    std::vector<quint64> sieve_;
};

// A known map state decides alone. The older-style status counts only when the map state is absent
// or unknown, so a unit whose map state is new is not done even if its status is completed.
bool bankUnitDone(const CoverageUnit& unit)
{
    if (unit.mapState && *unit.mapState != CoverageMapState::unknown)
        return *unit.mapState == CoverageMapState::read || *unit.mapState == CoverageMapState::checked ||
               *unit.mapState == CoverageMapState::solid;
    return unit.status == CoverageUnitStatus::read || unit.status == CoverageUnitStatus::checked ||
           unit.status == CoverageUnitStatus::completed;
}

std::optional<qint64> pageCountOf(const BookMapInput& input, const QString& fileHash)
{
    if (const auto it = input.pageCounts.constFind(fileHash); it != input.pageCounts.cend())
        return *it;
    return std::nullopt;
}

// Counts straight into the chip totals. Contents-only files use it through addCounts; files with
// units get the same numbers from RowMaker and their chapter summaries instead.
void countRow(BookMapCounts& counts, const BookMapRow& row)
{
    ++counts.all;
    counts.due += row.due ? 1 : 0;
    counts.inFocus += row.inFocus ? 1 : 0;
    counts.notStarted += row.state == CoverageMapState::new_ ? 1 : 0;
    counts.held += row.held ? 1 : 0;
}

void addCounts(BookMapCounts& counts, const BookMapFile& file)
{
    for (const BookMapChapter& chapter : file.chapters)
        for (const BookMapRow& row : chapter.rows)
            countRow(counts, row);
}

// What building a file learns beside the file itself.
struct FileTally {
    // BookMapModel::build passes one tally through all its files, so these add up across them, and
    // progressKnown stays false once a unit has cleared it.
    BookMapCounts counts{};
    // Every unit carried a map state.
    bool progressKnown = true;
};

// Makes a unit's row in place at the end of its chapter's list, counting as it goes: the chapter
// summaries (and from them most chip counts) need no pass of their own.
class RowMaker {
public:
    // The marks and the tally are held by reference and must outlive the maker.
    RowMaker(bool plannerOn, const PlannerMarks& marks, std::optional<qint64> offset, FileTally& tally)
        : plannerOn_(plannerOn), marks_(marks), offset_(offset), tally_(tally)
    {
    }

    void add(BookMapChapter& chapter, const CoverageUnit& unit, qint64 level) const
    {
        // The reference holds only until the next row is appended, so the row is finished and
        // counted before this method returns.
        BookMapRow& row = chapter.rows.emplaceBack(unit, level);
        // With the planner off, a unit's hold, finish date and focus are left out of the row even
        // when the unit carries them.
        if (plannerOn_) {
            const quint8 mark = marks_.of(unit.id);
            row.due = mark & dueMark;
            row.inToday = mark & todayMark;
            row.inFocus = !unit.focusIds.isEmpty();
            if (unit.held)
                row.held = unit.held;
            if (unit.finishBy)
                row.finishBy = unit.finishBy;
            // The other chip counts come from the chapter summaries once the file is made.
            tally_.counts.inFocus += row.inFocus;
            tally_.counts.held += row.held.has_value();
        }
        if (offset_)
            row.printedPage = BookMapModel::printedPage(unit.pageStart, offset_);
        // Must follow the planner marks, because the summary counts the row's due flag.
        countRow(chapter.summary, row);
        if (!unit.mapState)
            tally_.progressKnown = false;
    }

private:
    bool plannerOn_;
    const PlannerMarks& marks_;
    std::optional<qint64> offset_;
    FileTally& tally_;
};

// The returned reference points into the file's chapter list and can dangle after the next chapter
// is added. Rows and summary start empty and are filled by RowMaker.
BookMapChapter& addChapter(BookMapFile& file, QString id, QString title, std::optional<qint64> printedPage,
                           std::optional<qint64> start, std::optional<qint64> end)
{
    BookMapChapter& chapter = file.chapters.emplaceBack();
    chapter.id = std::move(id);
    chapter.title = std::move(title);
    chapter.printedPage = printedPage;
    chapter.startPage = start;
    chapter.endPage = end;
    return chapter;
}

// Adds to the tally rather than resetting it. The work goes in this order: question sections at
// the front, the choice of chapters, the rows, then the totals and notes, which depend on finished
// summaries.
BookMapFile markedFile(const CoverageUnitsFile& file, const QList<BookMapContentsRow>& rows, const BookMapInput& input,
                       bool plannerOn, const PlannerMarks& marks, FileTally& tally)
{
    using namespace BookMapModel;
    const QList<CoverageUnit>& units = file.units;
    const qsizetype count = units.size();
    const auto isBank = [&units](qsizetype u) { return units.at(u).kind == CoverageUnitKind::questionSection; };

    BookMapFile out;
    out.fileHash = file.fileHash;
    out.plannerOn = plannerOn;
    out.chapterSource = BookMapChapterSource::flat;
    const std::optional<qint64> offset = pageOffset(rows);
    PageIds ids(file.fileHash);
    const RowMaker maker(plannerOn, marks, offset, tally);
    qint64 bankSize = 0;
    qint64 bankDone = 0;
    // The largest end page among the units made into rows so far. Question sections do not move
    // it.
    qint64 lastEnd = -1;
    // Rows are made run by run: a run of units going to one chapter is found first (reading only
    // what places a unit), then its rows are made into a list reserved for them, while the units
    // just read are still in the cache (units are large, and mostly come in page order).
    const auto takeBank = [&](const CoverageUnit& unit) {
        if (!unit.mapState)
            tally.progressKnown = false;
        ++bankSize;
        bankDone += bankUnitDone(unit) ? 1 : 0;
    };
    const auto makeRows = [&](BookMapChapter& chapter, qsizetype from, qsizetype to, qint64 level) {
        const qsizetype wanted = chapter.rows.size() + (to - from);
        // Growing at least twofold keeps many short runs into one chapter from copying its rows
        // each time. Ten rows in a capacity of 10 with three to add need 13 and reserve 20.
        if (chapter.rows.capacity() < wanted)
            chapter.rows.reserve(chapter.rows.isEmpty() ? wanted : std::max(wanted, 2 * chapter.rows.capacity()));
        for (qsizetype u = from; u < to; ++u) {
            const CoverageUnit& unit = units.at(u);
            if (unit.kind == CoverageUnitKind::questionSection) {
                takeBank(unit);
                continue;
            }
            lastEnd = std::max(lastEnd, unit.pageEnd);
            maker.add(chapter, unit, level);
        }
    };

    qsizetype first = 0;
    // Afterwards first is the first ordinary unit. If there is none, the file gets no chapters and
    // at most a bank.
    while (first < count && isBank(first))
        takeBank(units.at(first++));
    if (first < count) {
        if (const auto framed = frames(file, rows, pageCountOf(input, file.fileHash), offset)) {
            const QList<Frame>& frameList = framed->second;
            out.chapterSource = framed->first ? BookMapChapterSource::contents : BookMapChapterSource::outline;
            // A unit goes to the first frame ending at or after its start: the first whose running
            // largest end reaches it.
            std::vector<qint64> reach(size_t(frameList.size()));
            // Frame ends of 9, 7 and 20 give reaches of 9, 9 and 20. The running maximum never
            // falls, which the binary search needs; a unit starting at page 8 goes to the first
            // frame.
            for (qsizetype i = 0; i < frameList.size(); ++i)
                reach[size_t(i)] = i == 0 ? frameList[i].end : std::max(reach[size_t(i) - 1], frameList[i].end);
            qsizetype cached = -1;
            const auto frameAt = [&](qint64 start) {
                // The frame of the unit before is tried first.
                const qsizetype last = qsizetype(reach.size()) - 1;
                // The remembered frame fits only if no earlier frame reaches the start as well,
                // hence the check against the reach before it.
                if (cached >= 0 && start <= reach[size_t(cached)] && (cached == 0 || start > reach[size_t(cached) - 1]))
                    return cached;
                const auto at = std::lower_bound(reach.cbegin(), reach.cend(), start);
                // A start past all reaches goes to the last frame. Nothing is remembered then, so
                // the next unit is searched for afresh.
                cached = at == reach.cend() ? -1 : at - reach.cbegin();
                return cached < 0 ? last : cached;
            };
            // Every frame takes its id in order, whether or not it ends up with rows.
            out.chapters.reserve(frameList.size());
            for (const Frame& frame : frameList)
                addChapter(out, ids.next(frame.start), frame.title, frame.printedPage, frame.start, frame.end);
            // The plain pointer stays valid because no chapter is added or removed until all rows
            // are placed.
            BookMapChapter* chapters = out.chapters.data();
            for (qsizetype u = first; u < count;) {
                if (isBank(u)) {
                    takeBank(units.at(u++));
                    continue;
                }
                const qsizetype frame = frameAt(units.at(u).pageStart);
                qsizetype v = u + 1;
                while (v < count && !isBank(v) && frameAt(units.at(v).pageStart) == frame)
                    ++v;
                makeRows(chapters[frame], u, v, 2);
                u = v;
            }
            // The last frame is stretched over units running past it: a frame ending at 50 with a
            // unit ending at 53 closes at 53. This must come before empty chapters are removed, or
            // another chapter could be last and be stretched instead.
            BookMapChapter& closing = out.chapters.last();
            if (closing.endPage == openEnd || closing.endPage < lastEnd)
                closing.endPage = lastEnd;
            out.chapters.removeIf([](const BookMapChapter& chapter) { return chapter.rows.isEmpty(); });
        } else {
            // Runs of units under the same first heading, compared without copying the headings.
            const auto headingOf = [&units](qsizetype u) {
                const QList<QString>& path = units.at(u).headingPath;
                return path.isEmpty() ? QStringView() : QStringView(path.first()).trimmed();
            };
            // Returns the position just past the run's last ordinary unit. For A, question
            // section, A, question section, B it returns 3: the section in the middle belongs to
            // the run, the one after it does not.
            const auto groupEnd = [&](qsizetype from) {
                const QStringView heading = headingOf(from);
                qsizetype end = from + 1;
                for (qsizetype v = from + 1; v < count; ++v) {
                    if (isBank(v))
                        continue;
                    if (headingOf(v) != heading)
                        break;
                    end = v + 1;
                }
                return end;
            };
            qsizetype end = groupEnd(first);
            qsizetype next = end;
            while (next < count && isBank(next))
                ++next;
            // Another ordinary unit after the first run means at least two headings to show. With
            // a single run, headings would divide nothing, so the file stays flat.
            if (next < count) {
                out.chapterSource = BookMapChapterSource::headings;
                for (qsizetype u = first; u < count;) {
                    const QStringView heading = headingOf(u);
                    const CoverageUnit& opening = units.at(u);
                    qint64 close = opening.pageEnd;
                    for (qsizetype v = u; v < end; ++v)
                        if (!isBank(v))
                            close = std::max(close, units.at(v).pageEnd);
                    // A run without a heading is named after its first unit. A heading that comes
                    // back later opens a new chapter, with an id from its own start page.
                    BookMapChapter& chapter =
                        addChapter(out, ids.next(opening.pageStart), heading.isEmpty() ? opening.title : heading.toString(),
                                   printedPage(opening.pageStart, offset), opening.pageStart, close);
                    makeRows(chapter, u, end, 2);
                    u = end;
                    // Sections between two runs are outside what makeRows was given, so they are
                    // counted here before the next run is measured.
                    while (u < count && isBank(u))
                        takeBank(units.at(u++));
                    if (u < count)
                        end = groupEnd(u);
                }
            } else {
                const qint64 start = units.at(first).pageStart;
                // The single chapter has no title, and its rows sit at level 1 instead of 2. Its
                // end page is set only after the rows are made, because lastEnd is not known
                // before.
                BookMapChapter& chapter = addChapter(out, ids.next(start), QString(), std::nullopt, start, std::nullopt);
                makeRows(chapter, first, count, 1);
                chapter.endPage = lastEnd;
            }
        }
    }

    // Only these three totals are taken from the summaries. RowMaker has already counted focus and
    // held rows, and adding them here would count them twice.
    for (const BookMapChapter& chapter : std::as_const(out.chapters)) {
        tally.counts.all += chapter.summary.total;
        tally.counts.due += chapter.summary.due;
        tally.counts.notStarted += chapter.summary.new_;
    }
    // The title that came with the file wins over the one in the input; if both are missing, the
    // title is empty.
    const QString served = file.fileTitle.value_or(QString()).trimmed();
    out.title = !served.isEmpty() ? served : input.titles.value(file.fileHash);
    if (bankSize > 0)
        out.bank = BookMapBank{bankDone, bankSize};
    if ((out.chapterSource == BookMapChapterSource::headings || out.chapterSource == BookMapChapterSource::flat) &&
        rows.isEmpty() && !out.chapters.isEmpty())
        out.note = BookMapNote::noContents;
    return out;
}

BookMapChapter chapterOf(QString id, QString title, std::optional<qint64> printedPage, std::optional<qint64> start,
                         std::optional<qint64> end, QList<BookMapRow> rows)
{
    BookMapChapter chapter{std::move(id), std::move(title), printedPage, start, end, {}, std::move(rows), {}};
    // The rows have been moved into the chapter by now, so the summary has to read them from there
    // and not from the parameter.
    chapter.summary = BookMapModel::summarize(chapter.rows);
    return chapter;
}

} // namespace

// Builds one file with a tally of its own that is then dropped. The caller decides plannerOn
// alone; the input's excluded files are not looked at here.
BookMapFile BookMapModel::buildFile(const CoverageUnitsFile& file, const QList<BookMapContentsRow>& rows,
                                    const BookMapInput& input, bool plannerOn)
{
    FileTally tally;
    return markedFile(file, rows, input, plannerOn, plannerOn ? PlannerMarks(input) : PlannerMarks(), tally);
}

// Level 1 rows become chapters and level 2 rows become rows of the chapter before them. A level 2
// row with no chapter before it becomes a chapter itself. All rows have an unknown state, so they
// count only towards the total.
BookMapFile BookMapModel::contentsOnlyFile(const QString& fileHash, const QList<BookMapContentsRow>& rows,
                                           const BookMapInput& input)
{
    BookMapFile out;
    out.fileHash = fileHash;
    out.title = input.titles.value(fileHash);
    QSet<QString> used;
    for (const ContentsSpan& span : contentsSpans(rows, pageCountOf(input, fileHash))) {
        if (span.row.level == 2 && !out.chapters.isEmpty()) {
            out.chapters.last().rows.append(BookMapRow(fileHash + QStringLiteral(":r") + QString::number(span.index),
                                                       span.row.title, 2, CoverageMapState::unknown, false,
                                                       std::nullopt, std::nullopt, false, false, span.row.printedPage,
                                                       span.start, span.end));
            continue;
        }
        // A chapter without a PDF page is named by its position in the contents, for example the
        // hash followed by ":c4".
        const QString base = span.start ? pageId(fileHash, *span.start)
                                        : fileHash + QStringLiteral(":c") + QString::number(span.index);
        out.chapters.append(chapterOf(uniqueId(base, used), span.row.title, span.row.printedPage, span.start, span.end, {}));
    }
    // chapterOf summarized each chapter while it had no rows, so the summaries are made again now
    // that the level 2 rows are in.
    for (BookMapChapter& chapter : out.chapters)
        chapter.summary = summarize(chapter.rows);
    out.chapterSource = rows.isEmpty() ? BookMapChapterSource::none : BookMapChapterSource::wait;
    out.note = rows.isEmpty() ? BookMapNote::noContentsYet : BookMapNote::waiting;
    return out;
}

// Files with units come first, in input order, followed by files known only by their contents.
BookMap BookMapModel::build(const BookMapInput& input)
{
    QHash<QString, const QList<BookMapContentsRow>*> contentsByHash;
    // The first contents entry for a hash wins. The table holds pointers into the input, which
    // must stay unchanged until the build is done.
    for (const BookMapFileContents& contents : input.contents)
        if (!contentsByHash.contains(contents.fileHash))
            contentsByHash.insert(contents.fileHash, &contents.rows);

    BookMap map;
    // Made once for all files; each file still decides for itself whether the marks are applied.
    const PlannerMarks marks = input.plannerOn ? PlannerMarks(input) : PlannerMarks();
    QSet<QString> mapped;
    FileTally tally;
    for (const CoverageUnitsFile& file : input.files) {
        if (!input.scope.includes(file.fileHash) || file.units.isEmpty())
            continue;
        // Files skipped above for having no units are not recorded, so the second pass can still
        // show them by their contents.
        mapped.insert(file.fileHash);
        const bool plannerOn = input.plannerOn && !input.excludedFileHashes.contains(file.fileHash);
        const auto rows = contentsByHash.value(file.fileHash);
        map.files.append(markedFile(file, rows ? *rows : QList<BookMapContentsRow>(), input, plannerOn, marks, tally));
    }
    // Copied before the second pass, which adds its rows directly to the map's counts.
    // Contents-only files leave progressKnown as the units set it.
    map.counts = tally.counts;
    map.progressKnown = tally.progressKnown;
    QSet<QString> handled;
    for (const BookMapFileContents& contents : input.contents) {
        if (!input.scope.includes(contents.fileHash) || mapped.contains(contents.fileHash) ||
            handled.contains(contents.fileHash))
            continue;
        handled.insert(contents.fileHash);
        map.files.append(contentsOnlyFile(contents.fileHash, contents.rows, input));
        addCounts(map.counts, map.files.constLast());
    }
    return map;
}

namespace {

// These tests must match how the counts are made, so that without a query filtered shows as many
// rows as the chip's number says.
bool passes(const BookMapRow& row, BookMapChip chip)
{
    switch (chip) {
    case BookMapChip::all:
        return true;
    case BookMapChip::due:
        return row.due;
    case BookMapChip::inFocus:
        return row.inFocus;
    case BookMapChip::notStarted:
        return row.state == CoverageMapState::new_;
    case BookMapChip::held:
        return row.held.has_value();
    }
    return false;
}

} // namespace

// Returns the narrowed files and the number of rows left in them. A row stays if it passes the
// chip and the query is in its own title or its chapter's, so a matching chapter title keeps all
// its rows that pass the chip.
std::pair<QList<BookMapFile>, qint64> BookMapModel::filtered(const BookMap& map, BookMapChip chip, const QString& query)
{
    const QString needle = searchKey(query.trimmed());
    // With nothing to narrow, the files are returned whole, banks included.
    if (chip == BookMapChip::all && needle.isEmpty())
        return {map.files, map.counts.all};
    QList<BookMapFile> files;
    qint64 shown = 0;
    for (const BookMapFile& file : map.files) {
        QList<BookMapChapter> chapters;
        for (const BookMapChapter& chapter : file.chapters) {
            const bool chapterMatches = needle.isEmpty() || chapter.searchKey().contains(needle);
            QList<BookMapRow> kept;
            for (const BookMapRow& row : chapter.rows)
                if (passes(row, chip) && (chapterMatches || row.searchKey().contains(needle)))
                    kept.append(row);
            shown += kept.size();
            if (!kept.isEmpty()) {
                BookMapChapter out = chapter;
                // When no row fell out, the copied chapter keeps its own list, which QList shares
                // instead of duplicating. The summary still describes the whole chapter either
                // way.
                if (kept.size() != chapter.rows.size())
                    out.rows = std::move(kept);
                chapters.append(std::move(out));
            } else if (chapter.rows.isEmpty() && chip == BookMapChip::all && !needle.isEmpty() && chapterMatches) {
                // A chapter without rows has nothing a chip could pass, so it appears only when
                // its title matches a text search under the "all" chip. It adds nothing to the
                // shown count.
                chapters.append(chapter);
            }
        }
        if (chapters.isEmpty())
            continue;
        BookMapFile out = file;
        out.chapters = std::move(chapters);
        out.bank.reset();
        files.append(std::move(out));
    }
    return {files, shown};
}

// Up to three chapters are all open. With more, a chapter opens if it has a row that is due, in
// today's plan or in focus, and so does the first chapter in map order that has no rows or holds a
// new or unknown one.
QSet<QString> BookMapModel::openChapterIds(const BookMap& map)
{
    QList<const BookMapChapter*> chapters;
    for (const BookMapFile& file : map.files)
        for (const BookMapChapter& chapter : file.chapters)
            chapters.append(&chapter);
    QSet<QString> open;
    if (chapters.size() <= 3) {
        for (const BookMapChapter* chapter : chapters)
            open.insert(chapter->id);
        return open;
    }
    bool firstUnreadFound = false;
    for (const BookMapChapter* chapter : chapters) {
        if (std::any_of(chapter->rows.cbegin(), chapter->rows.cend(),
                        [](const BookMapRow& row) { return row.due || row.inToday || row.inFocus; }))
            open.insert(chapter->id);
        if (!firstUnreadFound &&
            (chapter->rows.isEmpty() || std::any_of(chapter->rows.cbegin(), chapter->rows.cend(), [](const BookMapRow& row) {
                 return row.state == CoverageMapState::new_ || row.state == CoverageMapState::unknown;
             }))) {
            firstUnreadFound = true;
            open.insert(chapter->id);
        }
    }
    return open;
}

// The result follows the order of the map, not of the set, and ids that match no row are left out.
QList<QString> BookMapModel::pickedRowIds(const BookMap& map, const QSet<QString>& ids)
{
    QList<QString> picked;
    for (const BookMapFile& file : map.files) {
        // The rows of such a file were made from its contents and have ids built from row
        // positions, not the ids of coverage units.
        if (file.chapterSource == BookMapChapterSource::wait)
            continue;
        for (const BookMapChapter& chapter : file.chapters)
            for (const BookMapRow& row : chapter.rows)
                if (ids.contains(row.id))
                    picked.append(row.id);
    }
    return picked;
}

namespace {

// The flag chooses between chapters whose id is in the set and those whose id is not. A chapter
// missing its start or end page is left out in both cases.
QList<BookMapSpan> spansWhere(const BookMap& map, const QSet<QString>& ids, bool inSet)
{
    QList<BookMapSpan> spans;
    for (const BookMapFile& file : map.files)
        for (const BookMapChapter& chapter : file.chapters)
            if (ids.contains(chapter.id) == inSet && chapter.startPage && chapter.endPage)
                spans.append({file.fileHash, *chapter.startPage, *chapter.endPage});
    return spans;
}

} // namespace

QList<BookMapSpan> BookMapModel::chapterSpans(const BookMap& map, const QSet<QString>& ids)
{
    return spansWhere(map, ids, true);
}

// An empty set excludes nothing, so it gives the spans of all chapters that have both pages.
QList<BookMapSpan> BookMapModel::chapterSpansExcept(const BookMap& map, const QSet<QString>& ids)
{
    return spansWhere(map, ids, false);
}

} // namespace sorvel
