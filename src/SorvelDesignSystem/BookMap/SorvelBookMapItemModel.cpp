/*
 * Turns the files of a book map into a two-level tree for Qt views: setContent lays the files out
 * as a flat list of nodes, and the other methods look lines up in it. A node's place in nodes_ is
 * its id, and each model index carries that id as its internal id. top_ lists the ids of the
 * top-level lines in display order, while a chapter's rows follow their header directly in nodes_.
 * Nodes hold only positions into content_.files, so files and nodes must be replaced together,
 * inside a model reset. setPick and setOpen leave the nodes alone and announce just the lines that
 * come out different.
 */
#include "SorvelDesignSystem/BookMap/SorvelBookMapItemModel.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// The key goes to Qt as the disambiguation, so a translation is looked up by text and key
// together: changing either one loses the match.
QString mapTr(const char* text, const char* key = nullptr) { return QCoreApplication::translate("BookMap", text, key); }

QString noteText(BookMapNote note)
{
    // The switch has no default; a value outside the three notes falls through to the empty
    // string.
    switch (note) {
    case BookMapNote::waiting:
        return mapTr("Sections and their progress show when the file is ready.", "bookMap.note.waiting");
    case BookMapNote::noContentsYet:
        return mapTr("Chapters show once we read its contents page.", "bookMap.note.noContentsYet");
    case BookMapNote::noContents:
        return mapTr("No contents page found. Sections follow the headings in the file.", "bookMap.note.noContents");
    }
    return {};
}

} // namespace

void SorvelBookMapItemModel::setContent(Content content)
{
    // The reset has to begin before content_ changes, because indexes held by views carry ids into
    // the old nodes_; it makes the views drop them.
    beginResetModel();
    content_ = std::move(content);
    nodes_.clear();
    top_.clear();
    const bool headings = content_.files.size() >= 2;
    for (qint32 f = 0; f < content_.files.size(); ++f) {
        const BookMapFile& file = content_.files.at(f);
        // The id is taken from nodes_.size() before the node is added, so it is the new node's own
        // place. Callers fill in the remaining fields through nodes_.back(), which must happen
        // before anything else is pushed.
        const auto addTop = [&](Kind kind) {
            top_.push_back(qint32(nodes_.size()));
            nodes_.push_back({kind, f});
            nodes_.back().position = qint32(top_.size() - 1);
        };
        if (headings)
            addTop(Kind::heading);
        if (file.note)
            addTop(Kind::note);
        const bool flat = file.chapterSource == BookMapChapterSource::flat;
        for (qint32 c = 0; c < file.chapters.size(); ++c) {
            const BookMapChapter& chapter = file.chapters.at(c);
            // Rows of a flat file become top-level lines: their parent stays -1, and their
            // position counts within top_ instead of within the chapter.
            if (flat) {
                for (qint32 r = 0; r < chapter.rows.size(); ++r) {
                    addTop(Kind::row);
                    nodes_.back().chapter = c;
                    nodes_.back().row = r;
                }
                continue;
            }
            addTop(Kind::chapter);
            const qint32 header = qint32(nodes_.size() - 1);
            nodes_.back().chapter = c;
            // The rows pushed next take consecutive ids, which index() relies on. A header with id
            // 5 and three rows has firstChild 6, and its rows are nodes 6, 7 and 8. For an empty
            // chapter firstChild points past the header's own lines, but childCount 0 keeps it
            // from being used.
            nodes_.back().firstChild = header + 1;
            nodes_.back().childCount = qint32(chapter.rows.size());
            // Child rows go into nodes_ but not into top_; their position is their number within
            // the chapter.
            for (qint32 r = 0; r < chapter.rows.size(); ++r)
                nodes_.push_back({Kind::row, f, c, r, header, r});
        }
        if (file.bank)
            addTop(Kind::bank);
    }
    endResetModel();
}

// Asks the predicate exactly once per node, in rising id order. setPick and setOpen depend on
// that, since their predicates step through saved values with a counter. The signal names no
// roles, which tells views that any role may have changed.
void SorvelBookMapItemModel::announceChanged(const std::function<bool(const Node&)>& changed)
{
    for (qint32 id = 0; id < qint32(nodes_.size()); ++id)
        if (changed(nodes_[size_t(id)])) {
            const QModelIndex at = indexOf(id);
            emit dataChanged(at, at);
        }
}

// Compares the finished lines before and after the change, so a row is announced only if something
// it shows is different, whatever the new pick contains.
void SorvelBookMapItemModel::setPick(std::optional<SorvelBookMapPick> pick)
{
    std::vector<SorvelBookMapRow> rows;
    std::vector<SorvelBookMapChapterHeader> headers;
    // Collects rows and headers separately in id order, the same order in which announceChanged
    // visits them below.
    const auto lines = [&](auto& rowsOut, auto& headersOut) {
        for (qint32 id = 0; id < qint32(nodes_.size()); ++id) {
            const QModelIndex at = indexOf(id);
            if (nodes_[size_t(id)].kind == Kind::row)
                rowsOut.push_back(rowLine(at));
            else if (nodes_[size_t(id)].kind == Kind::chapter)
                headersOut.push_back(headerLine(at));
        }
    };
    lines(rows, headers);
    // Must come after the old lines are collected and before the comparison, as rowLine and
    // headerLine read content_.pick.
    content_.pick = std::move(pick);
    size_t rowAt = 0;
    size_t headerAt = 0;
    announceChanged([&](const Node& node) {
        // The node's id is recovered from its address, so the predicate must be given a reference
        // into nodes_ and never a copy.
        const QModelIndex at = indexOf(qint32(&node - nodes_.data()));
        // Each counter moves only for its own kind, matching how the two lists were filled.
        if (node.kind == Kind::row)
            return !(rows[rowAt++] == rowLine(at));
        if (node.kind == Kind::chapter)
            return !(headers[headerAt++] == headerLine(at));
        return false;
    });
}

// Announces the headers whose expanded state flips. While filtering, every chapter with rows
// counts as expanded before and after, so nothing is announced, though the new set is still
// stored.
void SorvelBookMapItemModel::setOpen(QSet<QString> open)
{
    // Holds one entry per node, false for anything but a chapter, so the counter below can step on
    // every call without looking at the kind.
    std::vector<bool> before;
    for (const Node& node : nodes_)
        before.push_back(node.kind == Kind::chapter && expandedAt(node));
    content_.open = std::move(open);
    size_t at = 0;
    announceChanged([&](const Node& node) {
        const bool was = before[at++];
        return node.kind == Kind::chapter && was != expandedAt(node);
    });
}

// Gives null for an invalid index, one from another model, or an id beyond the list. The id is
// unsigned, so the upper bound is the only range check needed.
const SorvelBookMapItemModel::Node* SorvelBookMapItemModel::node(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this || index.internalId() >= nodes_.size())
        return nullptr;
    return &nodes_[index.internalId()];
}

// The id must be in range; it is not checked here. The node's position serves as the index's row,
// so the index agrees with what index() returns for the same line.
QModelIndex SorvelBookMapItemModel::indexOf(qint32 nodeId) const
{
    return createIndex(nodes_[size_t(nodeId)].position, 0, quintptr(nodeId));
}

// Call this for chapter nodes only, since other lines may have no chapter number. A chapter
// without rows is never expanded, and a filter expands the rest without touching the open set.
bool SorvelBookMapItemModel::expandedAt(const Node& node) const
{
    const BookMapChapter& chapter = content_.files.at(node.file).chapters.at(node.chapter);
    return !chapter.rows.isEmpty() && (content_.isFiltering || content_.open.contains(chapter.id));
}

// An index that names no line also reports heading, so that answer alone does not prove the index
// valid.
SorvelBookMapItemModel::Kind SorvelBookMapItemModel::kind(const QModelIndex& index) const
{
    const Node* at = node(index);
    return at ? at->kind : Kind::heading;
}

// Needs a valid index of this model. The reference points into content_.files and lasts until the
// next setContent; setPick and setOpen leave it intact.
const BookMapFile& SorvelBookMapItemModel::file(const QModelIndex& index) const
{
    return content_.files.at(node(index)->file);
}

// Works for a chapter header and for a row, including a flat file's row, which still records its
// chapter.
const BookMapChapter& SorvelBookMapItemModel::chapter(const QModelIndex& index) const
{
    const Node* at = node(index);
    return content_.files.at(at->file).chapters.at(at->chapter);
}

// Only for row lines; the other kinds have no row number.
const BookMapRow& SorvelBookMapItemModel::row(const QModelIndex& index) const
{
    const Node* at = node(index);
    return content_.files.at(at->file).chapters.at(at->chapter).rows.at(at->row);
}

SorvelBookMapRow SorvelBookMapItemModel::rowLine(const QModelIndex& index) const
{
    const Node* at = node(index);
    const BookMapFile& owner = content_.files.at(at->file);
    SorvelBookMapRow line;
    line.row = owner.chapters.at(at->chapter).rows.at(at->row);
    // Only rows under a header have a parent, so a flat file's rows start at the margin.
    line.indented = at->parent >= 0;
    if (content_.pick) {
        // The mark can be empty even while picking; the row is then drawn as if there were no
        // pick.
        line.pickMark = content_.pick->rowMark(line.row, owner);
        line.includeLabels = content_.pick->includeLabels;
    }
    line.tagLimit = 2;
    line.timeZone = content_.timeZone;
    return line;
}

SorvelBookMapChapterHeader SorvelBookMapItemModel::headerLine(const QModelIndex& index) const
{
    const Node* at = node(index);
    const BookMapFile& owner = content_.files.at(at->file);
    SorvelBookMapChapterHeader line;
    line.chapter = owner.chapters.at(at->chapter);
    line.expanded = expandedAt(*at);
    if (content_.pick) {
        line.pickMark = content_.pick->chapterMark(line.chapter, owner);
        line.includeLabels = content_.pick->includeLabels;
        // Set only if the pick gives this chapter a mark, not merely because a pick is in
        // progress.
        line.hasPick = line.pickMark.has_value();
    }
    line.showsBar = true;
    return line;
}

bool SorvelBookMapItemModel::isExpanded(const QModelIndex& chapterIndex) const
{
    const Node* at = node(chapterIndex);
    // The kind is tested before expandedAt, so any index may be passed, even an invalid one.
    return at && at->kind == Kind::chapter && expandedAt(*at);
}

QModelIndex SorvelBookMapItemModel::chapterOf(const QModelIndex& index) const
{
    const Node* at = node(index);
    if (!at)
        return {};
    if (at->kind == Kind::chapter)
        return index;
    return at->kind == Kind::row && at->parent >= 0 ? indexOf(at->parent) : QModelIndex();
}

QModelIndex SorvelBookMapItemModel::rowIndex(const QString& rowId) const
{
    // Searches all nodes, because a row may sit under a header or at the top. If an id occurs
    // twice, the first in display order wins.
    for (qint32 id = 0; id < qint32(nodes_.size()); ++id) {
        const Node& at = nodes_[size_t(id)];
        if (at.kind == Kind::row && content_.files.at(at.file).chapters.at(at.chapter).rows.at(at.row).id == rowId)
            return indexOf(id);
    }
    return {};
}

QModelIndex SorvelBookMapItemModel::chapterIndex(const QString& chapterId) const
{
    // Headers are always top-level, so searching top_ skips the rows beneath them.
    for (const qint32 id : top_) {
        const Node& at = nodes_[size_t(id)];
        if (at.kind == Kind::chapter && content_.files.at(at.file).chapters.at(at.chapter).id == chapterId)
            return indexOf(id);
    }
    return {};
}

QList<QModelIndex> SorvelBookMapItemModel::chapterIndexes() const
{
    QList<QModelIndex> out;
    for (const qint32 id : top_)
        if (nodes_[size_t(id)].kind == Kind::chapter)
            out.append(indexOf(id));
    return out;
}

QModelIndex SorvelBookMapItemModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row < int(top_.size()) ? indexOf(top_[size_t(row)]) : QModelIndex();
    const Node* owner = node(parent);
    if (!owner || owner->kind != Kind::chapter || row >= owner->childCount)
        return {};
    // Rows are stored one after another behind their header, so the child is found by adding:
    // firstChild 6 and row 2 give node 8.
    return indexOf(owner->firstChild + row);
}

QModelIndex SorvelBookMapItemModel::parent(const QModelIndex& child) const
{
    const Node* at = node(child);
    return at && at->parent >= 0 ? indexOf(at->parent) : QModelIndex();
}

int SorvelBookMapItemModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(top_.size());
    const Node* at = node(parent);
    // The count is the same for an open and a closed chapter; whether the rows show is told by
    // isExpanded.
    return at && at->kind == Kind::chapter ? at->childCount : 0;
}

int SorvelBookMapItemModel::columnCount(const QModelIndex&) const { return 1; }

Qt::ItemFlags SorvelBookMapItemModel::flags(const QModelIndex& index) const
{
    const Node* at = node(index);
    if (!at)
        return Qt::NoItemFlags;
    if (at->kind == Kind::row || at->kind == Kind::chapter)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // A heading, note or bank line does nothing when tapped: the keyboard passes it by (the arrows,
    // and Tab coming into the list, stop on the lines Space and Return act on).
    return Qt::NoItemFlags;
}

QVariant SorvelBookMapItemModel::data(const QModelIndex& index, int role) const
{
    const Node* at = node(index);
    if (!at)
        return {};
    const BookMapFile& owner = content_.files.at(at->file);
    // Answered ahead of the switch, as it is the same for every kind of line.
    if (role == kindRole)
        return int(at->kind);
    switch (at->kind) {
    case Kind::heading:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return owner.title.isEmpty() ? mapTr("Document", "Document") : owner.title;
        if (role == idRole)
            return owner.fileHash;
        return {};
    case Kind::note:
        // The note can be read without a test because setContent adds a note line only for a file
        // that has one; the bank line below rests on the same rule.
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return noteText(*owner.note);
        if (role == identifierRole)
            return QString(QStringLiteral("bookMap.note.") + owner.fileHash);
        if (role == idRole)
            return owner.fileHash;
        return {};
    case Kind::bank:
        if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole)
            return mapTr("%1 of %2 question sets done", "bookMap.bank.progress").arg(owner.bank->done).arg(owner.bank->total);
        if (role == identifierRole)
            return QString(QStringLiteral("bookMap.bank.") + owner.fileHash);
        if (role == idRole)
            return owner.fileHash;
        return {};
    case Kind::chapter: {
        const BookMapChapter& chapter = owner.chapters.at(at->chapter);
        switch (role) {
        case Qt::DisplayRole:
            return chapter.title;
        case Qt::AccessibleTextRole:
            return headerLine(index).accessibleLabel();
        case Qt::AccessibleDescriptionRole:
            return headerLine(index).accessibleValue();
        case identifierRole:
            return QString(QStringLiteral("bookMap.chapter.") + chapter.id);
        case idRole:
            return chapter.id;
        case Qt::CheckStateRole: {
            const SorvelBookMapChapterHeader line = headerLine(index);
            // A header without a pick button reports no check state at all, which differs from
            // reporting unchecked. The mark is read only past this test.
            if (!line.showsPickButton())
                return {};
            return *line.pickMark == SorvelBookMapPickMark::on      ? Qt::Checked
                   : *line.pickMark == SorvelBookMapPickMark::mixed ? Qt::PartiallyChecked
                                                                    : Qt::Unchecked;
        }
        default:
            return {};
        }
    }
    case Kind::row: {
        const BookMapRow& row = owner.chapters.at(at->chapter).rows.at(at->row);
        switch (role) {
        case Qt::DisplayRole:
        case Qt::AccessibleTextRole:
            return row.title;
        case Qt::AccessibleDescriptionRole:
            return rowLine(index).accessibleValue();
        case identifierRole:
            return QString(QStringLiteral("bookMap.row.") + row.id);
        case idRole:
            return row.id;
        case Qt::CheckStateRole: {
            if (!content_.pick)
                return {};
            // Asks the pick directly, which avoids building a whole row line for a single mark.
            const auto mark = content_.pick->rowMark(row, owner);
            if (!mark)
                return {};
            // Rows have just two check states here: any mark other than on reads as unchecked.
            return *mark == SorvelBookMapPickMark::on ? Qt::Checked : Qt::Unchecked;
        }
        default:
            return {};
        }
    }
    }
    return {};
}

} // namespace sorvel
