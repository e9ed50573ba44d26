#pragma once

#include "SorvelData/APIs/DemoSubjectMoves.h"
#include "SorvelData/APIs/LibraryAPI.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"
#include "SorvelDomain/Subjects/FlashcardSet.h"

#include <QMap>
#include <QStringList>
#include <memory>
#include <mutex>

namespace sorvel {

// The subject library over the library API; every call forwards to one endpoint and returns its
// result, refusals included, unchanged.
class LiveLibraryRepository final : public LibraryRepository {
public:
    explicit LiveLibraryRepository(LibraryAPI api) : api_(std::move(api)) {}

    LibraryState fetchLibrary() override;
    LibraryWriteReply createFolder(const QString& name, const std::optional<QString>& parentFolderId) override;
    LibraryWriteReply renameFolder(const QString& folderId, const QString& name) override;
    LibraryWriteReply placeLibraryItem(const LibraryPlacementRequest& placement) override;
    LibraryWriteReply deleteFolder(const QString& folderId) override;
    SubjectMovePreview previewSubjectMove(const SubjectMoveRequest& request, const QString& targetSetId) override;
    std::optional<ChatActionProposal> readSubjectMove(const QString& proposalId) override;
    QList<UndoableSubjectMove> undoableSubjectMoves() override;
    ChatActionDecisionResult decideSubjectMove(const ChatActionDecision& decision) override;

private:
    LibraryAPI api_;
};

// The folder tree of the demo session, in memory: one folder "Science" to start with. One
// operation at a time; the shared store lives as long as the process and is never saved.
// Names are kept as given; no depth or cycle rule applies.
class DemoLibraryStore {
public:
    static constexpr double orderStep = 1024;

    DemoLibraryStore();
    DemoLibraryStore(const DemoLibraryStore&) = delete;
    DemoLibraryStore& operator=(const DemoLibraryStore&) = delete;

    // The one store of the process, made on first use.
    static const std::shared_ptr<DemoLibraryStore>& shared();

    QList<LibraryFolder> folders() const;
    // "demo-folder-<n>" where n counts every folder made, the seed included; last among its
    // siblings. Answers the new id.
    QString createFolder(const QString& name, const std::optional<QString>& parentId, const QDateTime& now);
    // An unknown id changes nothing.
    void renameFolder(const QString& folderId, const QString& name);
    // A folder goes to its index among its new siblings (clamped; the end when none is given) and
    // the siblings are renumbered 1024, 2048, ...; a subject only gets the next subject order.
    QList<LibraryPlacement> place(const LibraryPlacementRequest& placement);
    // Children move up to the deleted folder's parent and keep their orders. An unknown id
    // changes nothing.
    void deleteFolder(const QString& folderId);
    // `sets` with the folders and orders their subjects were placed in since (the subjects' own
    // listing knows only where they started).
    QList<FlashcardSet> placed(QList<FlashcardSet> sets) const;
    // A new demo session's subjects start where the demo puts them.
    void forgetSubjectPlacements();

private:
    mutable std::mutex mutex_;
    QList<LibraryFolder> folders_;
    QMap<QString, LibraryPlacement> subjects_;
    qint64 created_ = 1;
    double lastSubjectOrder_ = 1000000;
};

// The subject library of the demo session: the shared folder store and the shared move book. The
// library home and moves are offered only with the launch arguments "-ui-testing-library-home"
// and "-ui-testing-card-moves"; without the latter every move preview is refused "not_found".
// Nothing throws.
class DemoLibraryRepository final : public LibraryRepository {
public:
    // No arguments, store or move book: the application's arguments, the shared store and move book.
    DemoLibraryRepository(std::optional<QStringList> launchArguments, std::shared_ptr<DemoLibraryStore> store,
                          DemoSubjectMoves* moves, std::shared_ptr<Clock> clock);

    LibraryState fetchLibrary() override;
    LibraryWriteReply createFolder(const QString& name, const std::optional<QString>& parentFolderId) override;
    LibraryWriteReply renameFolder(const QString& folderId, const QString& name) override;
    LibraryWriteReply placeLibraryItem(const LibraryPlacementRequest& placement) override;
    LibraryWriteReply deleteFolder(const QString& folderId) override;
    SubjectMovePreview previewSubjectMove(const SubjectMoveRequest& request, const QString& targetSetId) override;
    // Moves pending work on (applying to applied, undoing to undone) first.
    std::optional<ChatActionProposal> readSubjectMove(const QString& proposalId) override;
    QList<UndoableSubjectMove> undoableSubjectMoves() override;
    ChatActionDecisionResult decideSubjectMove(const ChatActionDecision& decision) override;

private:
    LibraryWriteReply reply(std::optional<QString> folderId = std::nullopt, QList<LibraryPlacement> placements = {});

    QStringList launchArguments_;
    std::shared_ptr<DemoLibraryStore> store_;
    DemoSubjectMoves& moves_;
    std::shared_ptr<Clock> clock_;
};

} // namespace sorvel
