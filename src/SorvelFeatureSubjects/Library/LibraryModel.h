#pragma once

#include "SorvelDomain/Library/LibraryRules.h"

#include <QList>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

class DocumentsRepository;
class FlashcardSetsRepository;
class LibraryRepository;
class PlannerHomeRepository;

// Which folder editor stands in the library list: a new folder (at the top level without a
// parent) or the rename of an existing one. The typed name stays in the editor's field.
struct LibraryFolderEditing {
    enum class Kind { newFolder, rename };
    Kind kind = Kind::newFolder;
    // The new folder's parent.
    std::optional<QString> parentId{};
    // The renamed folder.
    QString folderId{};

    static LibraryFolderEditing newFolder(std::optional<QString> parentId) { return {Kind::newFolder, std::move(parentId), {}}; }
    static LibraryFolderEditing rename(QString folderId) { return {Kind::rename, std::nullopt, std::move(folderId)}; }
    bool operator==(const LibraryFolderEditing&) const = default;
};

// One entry of the displayed library list: a row, or the one folder editor ("editor", a key no row
// has, so the editor keeps its identity while its depth or text changes).
struct LibraryListItem {
    enum class Kind { row, editor };
    Kind kind = Kind::row;
    LibraryRow row{};
    qint64 depth = 0;
    QString initial{};

    static LibraryListItem ofRow(LibraryRow row) { return {Kind::row, std::move(row), 0, {}}; }
    static LibraryListItem editor(qint64 depth, QString initial) { return {Kind::editor, {}, depth, std::move(initial)}; }
    QString id() const { return kind == Kind::row ? row.key : QStringLiteral("editor"); }
    bool operator==(const LibraryListItem& other) const
    {
        if (kind != other.kind)
            return false;
        return kind == Kind::row ? row == other.row : depth == other.depth && initial == other.initial;
    }
};

// A sentence the library shows (`shown`) or only speaks to assistive technologies. Each notice
// made has its own id, so the same sentence twice is two notices.
struct LibraryNotice {
    QString text;
    bool shown = false;
    quint64 id = 0;

    LibraryNotice(QString text, bool shown);
    bool operator==(const LibraryNotice&) const = default;
};

// Siblings that step up and down among themselves: "top" (the top-level folders), "folder:<id>"
// (a folder's contents) or "unfiled" (the subjects in no folder).
struct LibraryReorderGroup {
    QString id;
    std::optional<QString> parentId;
    QList<QString> folderIds;
    QList<QString> subjectIds;

    bool operator==(const LibraryReorderGroup&) const = default;
};

// The repositories the library view model works with.
struct LibraryDependencies {
    std::shared_ptr<LibraryRepository> libraryRepository{};
    std::shared_ptr<FlashcardSetsRepository> flashcardSetsRepository{};
    std::shared_ptr<PlannerHomeRepository> plannerHomeRepository{};
    std::shared_ptr<DocumentsRepository> documentsRepository{};
};

// What a file under a subject shows beside its name.
struct LibraryFileStatus {
    enum class Kind { gettingReady, needsAttention, suspended, notInPlan };
    Kind kind = Kind::notInPlan;
    // How much of the file is processed, while getting ready.
    qint64 percent = 0;

    static LibraryFileStatus gettingReady(qint64 percent) { return {Kind::gettingReady, percent}; }
    static LibraryFileStatus of(Kind kind) { return {kind, 0}; }
    bool operator==(const LibraryFileStatus& other) const
    {
        return kind == other.kind && (kind != Kind::gettingReady || percent == other.percent);
    }
};

size_t qHash(const LibraryListItem& item, size_t seed = 0);

} // namespace sorvel
