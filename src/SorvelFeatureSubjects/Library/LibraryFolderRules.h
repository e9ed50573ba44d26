#pragma once

#include "SorvelFeatureSubjects/Library/LibraryModel.h"

#include <QMap>

namespace sorvel {

struct FlashcardSet;

// The library list's folder rules and texts; pure, for the library view model.
namespace LibraryFolderRules {

// White space collapsed as in subject names, then the first 60 characters; possibly empty.
QString cleanName(const QString& raw);
// Whether a folder beside the new one (in `parentId`, or at the top level when the tree does not
// know that folder) has the name, ignoring case but not accents; `excluding` is the renamed folder.
bool isNameTaken(const LibraryTree& tree, const std::optional<QString>& parentId, const QString& name,
                 const std::optional<QString>& excluding);
// The folder ids or subject ids among which an item of `kind` stands in `parentId`.
QList<QString> siblingIds(const LibraryTree& tree, LibraryItemKind kind, const std::optional<QString>& parentId);
// The sentence for a folder write the server refused or that failed (no code: not a refusal).
QString writeFailureMessage(const std::optional<LibraryErrorCode>& code, const std::optional<QString>& name);
// The rows with the folder editor in place: instead of the renamed folder's row, or first under a
// new folder's parent (first of all without one on screen).
QList<LibraryListItem> listItems(const QList<LibraryRow>& rows, const std::optional<LibraryFolderEditing>& editing,
                                 const QMap<QString, LibraryFolderNode>& folders);
std::optional<qsizetype> folderRowIndex(const QString& folderId, const QList<LibraryRow>& rows);
// "top", each folder's contents depth first, then "unfiled"; empty groups left out.
QList<LibraryReorderGroup> reorderGroups(const LibraryTree& tree);
void appendReorderGroups(const QString& folderId, const LibraryTree& tree, QList<LibraryReorderGroup>& groups);
// The final index of an item dropped at insertion offset `to` (counted before it is taken out);
// nothing when it stays where it is.
std::optional<qint64> settledIndex(qint64 from, qint64 to);

QString nameTakenText(const QString& name);
QString deletedText(const QString& name);
QString movedUpText(const QString& name, qint64 position, qint64 count);
QString movedDownText(const QString& name, qint64 position, qint64 count);
QString tooDeepText();
QString changeFailedText();

} // namespace LibraryFolderRules

// The tree inputs of the loaded subjects.
QList<LibrarySetInput> librarySetInputs(const QMap<QString, FlashcardSet>& sets);

} // namespace sorvel
