/*
 * Answers the library list's questions about folders from a tree it is handed: which names are
 * taken, which ids are siblings, where the inline editor stands among the rows, which groups can
 * be reordered. The functions keep no state, so an answer is as fresh as the tree passed in. An
 * absent parent id and one the tree does not know are treated alike, as the top level. The
 * sentences shown or spoken about folder changes are built here too.
 */
#include "SorvelFeatureSubjects/Library/LibraryFolderRules.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Subjects/FlashcardSet.h"
#include "SorvelDomain/Subjects/SubjectName.h"

#include <QCoreApplication>
#include <QLocale>

namespace sorvel {

namespace {

QString libraryText(const char* text, const char* key) { return QCoreApplication::translate("Library", text, key); }

// The pointer leads into the tree's own map, so it holds only while that tree lives unchanged.
// Null stands both for no id and for an id the map lacks.
const LibraryFolderNode* node(const LibraryTree& tree, const std::optional<QString>& id)
{
    if (!id)
        return nullptr;
    const auto found = tree.folders.constFind(*id);
    return found == tree.folders.cend() ? nullptr : &*found;
}

} // namespace

namespace LibraryFolderRules {

QString cleanName(const QString& raw) { return text::prefixGraphemes(SubjectName::normalized(raw), 60); }

bool isNameTaken(const LibraryTree& tree, const std::optional<QString>& parentId, const QString& name,
                 const std::optional<QString>& excluding)
{
    const QString wanted = name.toLower();
    const LibraryFolderNode* parent = node(tree, parentId);
    for (const QString& id : parent ? parent->folderIds : tree.rootFolderIds) {
        // An absent `excluding` equals no id, so a new folder is checked against all its siblings,
        // while a renamed one may keep its name or change just its case.
        if (id == excluding)
            continue;
        const LibraryFolderNode* sibling = node(tree, id);
        if (sibling && text::canonicallyEqual(sibling->name.toLower(), wanted))
            return true;
    }
    return false;
}

QList<QString> siblingIds(const LibraryTree& tree, LibraryItemKind kind, const std::optional<QString>& parentId)
{
    if (const LibraryFolderNode* parent = node(tree, parentId))
        return kind == LibraryItemKind::folder ? parent->folderIds : parent->subjectIds;
    return kind == LibraryItemKind::folder ? tree.rootFolderIds : tree.unfiledIds;
}

QString writeFailureMessage(const std::optional<LibraryErrorCode>& code, const std::optional<QString>& name)
{
    // An absent code equals neither value and falls through to the general sentence, as does a
    // name clash without a name to quote.
    if (code == LibraryErrorCode::folderDepth)
        return tooDeepText();
    if (code == LibraryErrorCode::folderNameTaken && name)
        return nameTakenText(*name);
    return changeFailedText();
}

std::optional<qsizetype> folderRowIndex(const QString& folderId, const QList<LibraryRow>& rows)
{
    for (qsizetype index = 0; index < rows.size(); ++index) {
        if (rows.at(index).kind == LibraryRow::Kind::folder && rows.at(index).itemId == folderId)
            return index;
    }
    return std::nullopt;
}

QList<LibraryListItem> listItems(const QList<LibraryRow>& rows, const std::optional<LibraryFolderEditing>& editing,
                                 const QMap<QString, LibraryFolderNode>& folders)
{
    QList<LibraryListItem> items;
    items.reserve(rows.size() + 1);
    for (const LibraryRow& row : rows)
        items.append(LibraryListItem::ofRow(row));
    if (!editing)
        return items;
    if (editing->kind == LibraryFolderEditing::Kind::rename) {
        const std::optional<qsizetype> index = folderRowIndex(editing->folderId, rows);
        const auto folder = folders.constFind(editing->folderId);
        // The rows give the place, the map gives the depth and the name to start from. If either
        // lacks the folder, the rows come back without an editor.
        if (index && folder != folders.cend())
            items[*index] = LibraryListItem::editor(folder->depth, folder->name);
        return items;
    }
    // A parent of depth 1 at row 4 gives an editor of depth 2 at index 5. A parent in the map but
    // not among the rows still sets the depth, while the editor goes to index 0.
    qint64 depth = 1;
    qsizetype at = 0;
    if (editing->parentId) {
        if (const auto parent = folders.constFind(*editing->parentId); parent != folders.cend())
            depth = parent->depth + 1;
        if (const std::optional<qsizetype> index = folderRowIndex(*editing->parentId, rows))
            at = *index + 1;
    }
    items.insert(at, LibraryListItem::editor(depth, QString()));
    return items;
}

void appendReorderGroups(const QString& folderId, const LibraryTree& tree, QList<LibraryReorderGroup>& groups)
{
    const LibraryFolderNode* folder = node(tree, folderId);
    if (!folder)
        return;
    // Added even when empty, as reorderGroups drops empty groups at the end. The recursion ends at
    // folders without children, so the tree must hold no cycle.
    groups.append({LibraryKey::folder(folderId), folderId, folder->folderIds, folder->subjectIds});
    for (const QString& child : folder->folderIds)
        appendReorderGroups(child, tree, groups);
}

QList<LibraryReorderGroup> reorderGroups(const LibraryTree& tree)
{
    QList<LibraryReorderGroup> groups{{QStringLiteral("top"), std::nullopt, tree.rootFolderIds, {}}};
    for (const QString& id : tree.rootFolderIds)
        appendReorderGroups(id, tree, groups);
    groups.append({LibraryKey::unfiled, std::nullopt, {}, tree.unfiledIds});
    groups.removeIf([](const LibraryReorderGroup& group) { return group.folderIds.isEmpty() && group.subjectIds.isEmpty(); });
    return groups;
}

std::optional<qint64> settledIndex(qint64 from, qint64 to)
{
    // Taking the item out moves later places down by one: from 1 to 4 settles at 3, from 3 to 1
    // stays 1. From 2, both 2 and 3 settle at 2, which is no move.
    const qint64 settled = from < to ? to - 1 : to;
    if (settled == from)
        return std::nullopt;
    return settled;
}

QString nameTakenText(const QString& name)
{
    return libraryText("There's already a folder named \u201C%1\u201D here.", "library.folder.nameTaken").arg(name);
}

QString deletedText(const QString& name)
{
    return libraryText("Folder \u201C%1\u201D deleted. Its subjects moved up a level.", "library.folder.deleted").arg(name);
}

QString movedUpText(const QString& name, qint64 position, qint64 count)
{
    // Filling all three markers in one call keeps a folder name that itself holds "%2" from being
    // filled in.
    return libraryText("Moved %1 up. Position %2 of %3.", "library.manage.movedUp")
        .arg(name, QLocale().toString(position), QLocale().toString(count));
}

QString movedDownText(const QString& name, qint64 position, qint64 count)
{
    return libraryText("Moved %1 down. Position %2 of %3.", "library.manage.movedDown")
        .arg(name, QLocale().toString(position), QLocale().toString(count));
}

QString tooDeepText() { return libraryText("Folders go 3 levels deep.", "library.folder.tooDeep"); }

QString changeFailedText()
{
    return libraryText("Couldn't save that change. Try again.", "library.menu.planChangeFailed");
}

} // namespace LibraryFolderRules

QList<LibrarySetInput> librarySetInputs(const QMap<QString, FlashcardSet>& sets)
{
    QList<LibrarySetInput> inputs;
    inputs.reserve(sets.size());
    for (const FlashcardSet& set : sets)
        inputs.append(LibrarySetInput::fromSet(set));
    return inputs;
}

} // namespace sorvel
