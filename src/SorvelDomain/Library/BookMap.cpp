#include "SorvelDomain/Library/BookMap.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/SetFiles/FirstLook.h"

#include <QHash>
#include <algorithm>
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

struct BookMapSearchForm::Stored {
    QString title;
    QString form;
    std::atomic<int> references{1};
};

BookMapSearchForm::Stored* BookMapSearchForm::share() const
{
    Stored* stored = stored_.load(std::memory_order_acquire);
    if (stored)
        stored->references.fetch_add(1, std::memory_order_relaxed);
    return stored;
}

void BookMapSearchForm::release(Stored* stored)
{
    if (stored && stored->references.fetch_sub(1, std::memory_order_acq_rel) == 1)
        delete stored;
}

BookMapSearchForm& BookMapSearchForm::operator=(const BookMapSearchForm& other)
{
    if (this != &other)
        release(stored_.exchange(other.share(), std::memory_order_acq_rel));
    return *this;
}

QString BookMapSearchForm::of(const QString& title) const
{
    const Stored* stored = stored_.load(std::memory_order_acquire);
    if (stored && stored->title == title)
        return stored->form;
    QString form = BookMapModel::searchKey(title);
    if (!stored) {
        auto* fresh = new Stored{title, form};
        Stored* expected = nullptr;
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

BookMapSummary BookMapModel::summarize(const QList<BookMapRow>& rows)
{
    BookMapSummary summary;
    summary.total = rows.size();
    for (const BookMapRow& row : rows) {
        switch (row.state) {
        case CoverageMapState::new_:
            ++summary.new_;
            break;
        case CoverageMapState::read:
            ++summary.read;
            break;
        case CoverageMapState::checked:
            ++summary.checked;
            break;
        case CoverageMapState::solid:
            ++summary.solid;
            break;
        case CoverageMapState::unknown:
            break;
        }
        summary.due += row.due ? 1 : 0;
    }
    return summary;
}

QString BookMapModel::searchKey(const QString& text) { return text::foldedForSearch(text); }

QList<BookMapContentsRow> BookMapModel::contentsRows(const SetFileFirstLook& firstLook)
{
    QList<BookMapContentsRow> rows;
    for (const SetFileFirstLook::Row& row : firstLook.contentsRows()) {
        const QString title = row.title.value_or(QString()).trimmed();
        if (title.isEmpty())
            continue;
        std::optional<qint64> pdfPage = row.pdfPage;
        if (pdfPage && (*pdfPage < 0 || (firstLook.pageCount && *pdfPage >= *firstLook.pageCount)))
            pdfPage.reset();
        rows.append({title, row.printedPage, row.level == 2 ? 2 : 1, pdfPage});
    }
    return rows;
}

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

std::optional<qint64> BookMapModel::printedPage(qint64 pdfPage, std::optional<qint64> offset)
{
    qint64 printed = 0;
    if (!offset || __builtin_sub_overflow(pdfPage, *offset, &printed) || printed < 1)
        return std::nullopt;
    return printed;
}

namespace {

qint64 pageBefore(qint64 page) { return page == std::numeric_limits<qint64>::min() ? page : page - 1; }

} // namespace

QList<BookMapModel::ContentsSpan> BookMapModel::contentsSpans(const QList<BookMapContentsRow>& rows,
                                                             std::optional<qint64> pageCount)
{
    QList<ContentsSpan> spans(rows.size());
    // Walking back, the nearest later row with a PDF page at each level: a row ends before the
    // nearest of those at its own level or above.
    QMap<qint64, qsizetype> nearestAtLevel;
    for (qsizetype i = rows.size() - 1; i >= 0; --i) {
        const BookMapContentsRow& row = rows[i];
        ContentsSpan& span = spans[i];
        span.row = row;
        span.index = i;
        if (row.pdfPage) {
            const qint64 start = *row.pdfPage;
            span.start = start;
            std::optional<qsizetype> next;
            for (auto it = nearestAtLevel.cbegin(); it != nearestAtLevel.cend() && it.key() <= row.level; ++it)
                if (!next || it.value() < *next)
                    next = it.value();
            if (next)
                span.end = std::max(start, pageBefore(*rows[*next].pdfPage));
            else if (pageCount)
                span.end = std::max(start, pageBefore(*pageCount));
            nearestAtLevel.insert(row.level, i);
        }
    }
    return spans;
}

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
        for (qsizetype i = 0; i < kept.size(); ++i)
            firstAtPage.insert(*kept[i].start, firstAtPage.value(*kept[i].start, i));
        QList<Frame> out;
        out.reserve(file.outline->size());
        for (const CoverageOutlineGroup& group : *file.outline) {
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
        for (const ContentsSpan& span : kept)
            out.append({span.row.title, span.row.printedPage, *span.start, span.end.value_or(openEnd)});
        return std::make_pair(true, out);
    }
    return std::nullopt;
}

QString BookMapModel::uniqueId(const QString& base, QSet<QString>& used)
{
    QString id = base;
    for (qint64 counter = 2; used.contains(id); ++counter)
        id = base + QLatin1Char('~') + QString::number(counter);
    used.insert(id);
    return id;
}

namespace {

QString pageId(const QString& fileHash, qint64 page) { return fileHash + QStringLiteral(":p") + QString::number(page); }

// The planner's marks of the units, looked up once per unit rather than once per set. The table
// keeps each id's hash beside it and stays sparse, so a unit without marks (most of them) is
// answered by one probe without comparing text.
enum PlannerMark : quint8 { dueMark = 1, todayMark = 2 };

class PlannerMarks {
public:
    PlannerMarks() = default;
    explicit PlannerMarks(const BookMapInput& input)
    {
        const qsizetype count = input.dueUnitIds.size() + input.todayUnitIds.size();
        if (count == 0)
            return;
        size_t size = 16;
        while (size < size_t(count) * 8)
            size *= 2;
        slots_.resize(size);
        ids_.reserve(count);
        for (const QString& id : input.dueUnitIds)
            add(id, dueMark);
        for (const QString& id : input.todayUnitIds)
            add(id, todayMark);
    }

    quint8 of(const QString& id) const
    {
        if (slots_.empty())
            return 0;
        const size_t hash = qHash(id);
        for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[at];
            if (slot.mark == 0)
                return 0;
            if (slot.hash == hash && ids_.at(slot.id) == id)
                return slot.mark;
        }
    }

private:
    struct Slot {
        size_t hash = 0;
        qsizetype id = 0;
        quint8 mark = 0;
    };

    void add(const QString& id, quint8 mark)
    {
        const size_t hash = qHash(id);
        for (size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[at];
            if (slot.mark == 0) {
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

    std::vector<Slot> slots_;
    QList<QString> ids_;
};

BookMapRow unitRow(const CoverageUnit& unit, qint64 level, bool plannerOn, const PlannerMarks& marks,
                   std::optional<qint64> offset)
{
    const quint8 mark = plannerOn ? marks.of(unit.id) : 0;
    return BookMapRow(unit.id, unit.title, level, unit.effectiveMapState(), mark & dueMark,
                      plannerOn ? unit.held : std::nullopt, plannerOn ? unit.finishBy : std::nullopt, mark & todayMark,
                      plannerOn && !unit.focusIds.isEmpty(),
                      offset ? BookMapModel::printedPage(unit.pageStart, offset) : std::nullopt,
                      unit.pageStart, unit.pageEnd);
}

BookMapChapter chapterOf(QString id, QString title, std::optional<qint64> printedPage, std::optional<qint64> start,
                         std::optional<qint64> end, QList<BookMapRow> rows)
{
    BookMapChapter chapter{std::move(id), std::move(title), printedPage, start, end, {}, std::move(rows), {}};
    chapter.summary = BookMapModel::summarize(chapter.rows);
    return chapter;
}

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


BookMapFile markedFile(const CoverageUnitsFile& file, const QList<BookMapContentsRow>& rows, const BookMapInput& input,
                       bool plannerOn, const PlannerMarks& marks)
{
    using namespace BookMapModel;
    const std::optional<qint64> offset = pageOffset(rows);
    QList<const CoverageUnit*> sections;
    QList<const CoverageUnit*> bank;
    sections.reserve(file.units.size());
    for (const CoverageUnit& unit : file.units)
        (unit.kind == CoverageUnitKind::questionSection ? bank : sections).append(&unit);
    qint64 lastEnd = -1;
    for (const CoverageUnit* unit : sections)
        lastEnd = std::max(lastEnd, unit->pageEnd);

    BookMapFile out;
    out.fileHash = file.fileHash;
    out.plannerOn = plannerOn;
    out.chapterSource = BookMapChapterSource::flat;
    QSet<QString> used;
    if (!sections.isEmpty()) {
        if (const auto framed = frames(file, rows, pageCountOf(input, file.fileHash), offset)) {
            const QList<Frame>& frameList = framed->second;
            out.chapterSource = framed->first ? BookMapChapterSource::contents : BookMapChapterSource::outline;
            // A unit goes to the first frame ending at or after its start: the first whose running
            // largest end reaches it.
            QList<qint64> reach(frameList.size());
            for (qsizetype i = 0; i < frameList.size(); ++i)
                reach[i] = i == 0 ? frameList[i].end : std::max(reach[i - 1], frameList[i].end);
            // Placed in two passes so each chapter's rows are allocated once.
            QList<qsizetype> frameOf(sections.size());
            QList<qsizetype> sizes(frameList.size(), 0);
            for (qsizetype u = 0; u < sections.size(); ++u) {
                const auto at = std::lower_bound(reach.cbegin(), reach.cend(), sections.at(u)->pageStart);
                frameOf[u] = at == reach.cend() ? frameList.size() - 1 : at - reach.cbegin();
                ++sizes[frameOf[u]];
            }
            QList<QList<BookMapRow>> placed(frameList.size());
            for (qsizetype i = 0; i < frameList.size(); ++i)
                placed[i].reserve(sizes[i]);
            for (qsizetype u = 0; u < sections.size(); ++u)
                placed[frameOf.at(u)].append(unitRow(*sections.at(u), 2, plannerOn, marks, offset));
            for (qsizetype i = 0; i < frameList.size(); ++i) {
                const Frame& frame = frameList[i];
                const QString id = uniqueId(pageId(file.fileHash, frame.start), used);
                qint64 end = frame.end;
                if (i == frameList.size() - 1 && (end == openEnd || end < lastEnd))
                    end = lastEnd;
                if (!placed[i].isEmpty())
                    out.chapters.append(chapterOf(id, frame.title, frame.printedPage, frame.start, end, placed[i]));
            }
        } else {
            struct Group {
                QString heading;
                QList<const CoverageUnit*> units;
            };
            QList<Group> groups;
            for (const CoverageUnit* unit : sections) {
                const QString heading = unit->headingPath.isEmpty() ? QString() : unit->headingPath.first().trimmed();
                if (groups.isEmpty() || groups.last().heading != heading)
                    groups.append({heading, {}});
                groups.last().units.append(unit);
            }
            if (groups.size() >= 2) {
                out.chapterSource = BookMapChapterSource::headings;
                for (const Group& group : groups) {
                    const qint64 start = group.units.first()->pageStart;
                    qint64 end = group.units.first()->pageEnd;
                    QList<BookMapRow> chapterRows;
                    chapterRows.reserve(group.units.size());
                    for (const CoverageUnit* unit : group.units) {
                        end = std::max(end, unit->pageEnd);
                        chapterRows.append(unitRow(*unit, 2, plannerOn, marks, offset));
                    }
                    const QString id = uniqueId(pageId(file.fileHash, start), used);
                    out.chapters.append(chapterOf(id, group.heading.isEmpty() ? group.units.first()->title : group.heading,
                                                  printedPage(start, offset), start, end, std::move(chapterRows)));
                }
            } else {
                QList<BookMapRow> flatRows;
                flatRows.reserve(sections.size());
                for (const CoverageUnit* unit : sections)
                    flatRows.append(unitRow(*unit, 1, plannerOn, marks, offset));
                const qint64 start = sections.first()->pageStart;
                out.chapters.append(chapterOf(uniqueId(pageId(file.fileHash, start), used), QString(), std::nullopt,
                                              start, lastEnd, std::move(flatRows)));
            }
        }
    }

    const QString served = file.fileTitle.value_or(QString()).trimmed();
    out.title = !served.isEmpty() ? served : input.titles.value(file.fileHash);
    if (!bank.isEmpty()) {
        BookMapBank progress{0, bank.size()};
        for (const CoverageUnit* unit : bank)
            progress.done += bankUnitDone(*unit) ? 1 : 0;
        out.bank = progress;
    }
    if ((out.chapterSource == BookMapChapterSource::headings || out.chapterSource == BookMapChapterSource::flat) &&
        rows.isEmpty() && !out.chapters.isEmpty())
        out.note = BookMapNote::noContents;
    return out;
}

} // namespace

BookMapFile BookMapModel::buildFile(const CoverageUnitsFile& file, const QList<BookMapContentsRow>& rows,
                                    const BookMapInput& input, bool plannerOn)
{
    return markedFile(file, rows, input, plannerOn, plannerOn ? PlannerMarks(input) : PlannerMarks());
}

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
        const QString base = span.start ? pageId(fileHash, *span.start)
                                        : fileHash + QStringLiteral(":c") + QString::number(span.index);
        out.chapters.append(chapterOf(uniqueId(base, used), span.row.title, span.row.printedPage, span.start, span.end, {}));
    }
    for (BookMapChapter& chapter : out.chapters)
        chapter.summary = summarize(chapter.rows);
    out.chapterSource = rows.isEmpty() ? BookMapChapterSource::none : BookMapChapterSource::wait;
    out.note = rows.isEmpty() ? BookMapNote::noContentsYet : BookMapNote::waiting;
    return out;
}

namespace {

void addCounts(BookMapCounts& counts, const BookMapFile& file)
{
    for (const BookMapChapter& chapter : file.chapters)
        for (const BookMapRow& row : chapter.rows) {
            ++counts.all;
            counts.due += row.due ? 1 : 0;
            counts.inFocus += row.inFocus ? 1 : 0;
            counts.notStarted += row.state == CoverageMapState::new_ ? 1 : 0;
            counts.held += row.held ? 1 : 0;
        }
}

} // namespace

BookMap BookMapModel::build(const BookMapInput& input)
{
    QHash<QString, const QList<BookMapContentsRow>*> contentsByHash;
    for (const BookMapFileContents& contents : input.contents)
        if (!contentsByHash.contains(contents.fileHash))
            contentsByHash.insert(contents.fileHash, &contents.rows);

    BookMap map;
    const PlannerMarks marks = input.plannerOn ? PlannerMarks(input) : PlannerMarks();
    QSet<QString> mapped;
    for (const CoverageUnitsFile& file : input.files) {
        if (!input.scope.includes(file.fileHash) || file.units.isEmpty())
            continue;
        mapped.insert(file.fileHash);
        for (const CoverageUnit& unit : file.units)
            if (!unit.mapState)
                map.progressKnown = false;
        const bool plannerOn = input.plannerOn && !input.excludedFileHashes.contains(file.fileHash);
        const auto rows = contentsByHash.value(file.fileHash);
        map.files.append(markedFile(file, rows ? *rows : QList<BookMapContentsRow>(), input, plannerOn, marks));
        addCounts(map.counts, map.files.constLast()); // while its rows are still in the cache
    }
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

std::pair<QList<BookMapFile>, qint64> BookMapModel::filtered(const BookMap& map, BookMapChip chip, const QString& query)
{
    const QString needle = searchKey(query.trimmed());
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
                if (kept.size() != chapter.rows.size())
                    out.rows = std::move(kept);
                chapters.append(std::move(out));
            } else if (chapter.rows.isEmpty() && chip == BookMapChip::all && !needle.isEmpty() && chapterMatches) {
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

QList<QString> BookMapModel::pickedRowIds(const BookMap& map, const QSet<QString>& ids)
{
    QList<QString> picked;
    for (const BookMapFile& file : map.files) {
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

QList<BookMapSpan> BookMapModel::chapterSpansExcept(const BookMap& map, const QSet<QString>& ids)
{
    return spansWhere(map, ids, false);
}

} // namespace sorvel
