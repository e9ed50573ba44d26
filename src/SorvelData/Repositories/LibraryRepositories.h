#pragma once

#include "SorvelData/APIs/DemoSubjectMoves.h"
#include "SorvelData/APIs/LibraryAPI.h"
#include "SorvelData/Repositories/FlashcardSetsRepositories.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/LibraryRepository.h"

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

// The folder tree of one demo session, in memory: one folder "Science" to start with. One
// operation at a time; never saved, and a new session begins with a store of its own.
// Names are kept as given; no depth or cycle rule applies.
class DemoLibraryStore {
public:
    static constexpr double orderStep = 1024;

    DemoLibraryStore();
    DemoLibraryStore(const DemoLibraryStore&) = delete;
    DemoLibraryStore& operator=(const DemoLibraryStore&) = delete;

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

private:
    mutable std::mutex mutex_;
    QList<LibraryFolder> folders_;
    qint64 created_ = 1;
    double lastSubjectOrder_ = 1000000;
};

// The subject library of the demo session: the session's folder store and move book. The
// library home and moves are offered only with the launch arguments "-ui-testing-library-home"
// and "-ui-testing-card-moves"; without the latter every move preview is refused "not_found".
// A subject placed, or moved up out of a folder deleted, is placed so among the session's subjects
// when they are given, so the subjects' listing says where it sits as the library does. Nothing
// throws.
class DemoLibraryRepository final : public LibraryRepository {
public:
    // No arguments, store or move book: the application's arguments, and a store and move book of
    // its own.
    DemoLibraryRepository(std::optional<QStringList> launchArguments, std::shared_ptr<DemoLibraryStore> store,
                          std::shared_ptr<DemoSubjectMoves> moves, std::shared_ptr<Clock> clock,
                          std::shared_ptr<DemoFlashcardSetsRepository> subjects = nullptr);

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
    std::shared_ptr<DemoSubjectMoves> moves_;
    std::shared_ptr<Clock> clock_;
    std::shared_ptr<DemoFlashcardSetsRepository> subjects_;
};

} // namespace sorvel
