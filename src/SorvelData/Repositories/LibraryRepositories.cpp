/*
 * Serves the subject library in two ways: the live repository hands its calls to the library API,
 * and the demo one answers from a folder store and a move book in memory. A demo folder write
 * changes the store first, then passes what concerns subjects on to the session's subjects, if it
 * was given them, and last builds its reply from a fresh fetchLibrary, so the reply shows the
 * change. The store holds its mutex for one operation at a time, not across two. Siblings are
 * sorted by doubles spaced orderStep apart.
 */
#include "SorvelData/Repositories/LibraryRepositories.h"

#include <QCoreApplication>

#include <algorithm>

namespace sorvel {

// ---- live ----

LibraryState LiveLibraryRepository::fetchLibrary()
{
    return api_.fetchLibrary();
}

LibraryWriteReply LiveLibraryRepository::createFolder(const QString& name, const std::optional<QString>& parentFolderId)
{
    return api_.createFolder(name, parentFolderId);
}

LibraryWriteReply LiveLibraryRepository::renameFolder(const QString& folderId, const QString& name)
{
    return api_.renameFolder(folderId, name);
}

LibraryWriteReply LiveLibraryRepository::placeLibraryItem(const LibraryPlacementRequest& placement)
{
    return api_.placeItem(placement);
}

LibraryWriteReply LiveLibraryRepository::deleteFolder(const QString& folderId)
{
    return api_.deleteFolder(folderId);
}

SubjectMovePreview LiveLibraryRepository::previewSubjectMove(const SubjectMoveRequest& request,
                                                             const QString& targetSetId)
{
    return api_.previewMove(request, targetSetId);
}

std::optional<ChatActionProposal> LiveLibraryRepository::readSubjectMove(const QString& proposalId)
{
    return api_.fetchMove(proposalId);
}

QList<UndoableSubjectMove> LiveLibraryRepository::undoableSubjectMoves()
{
    return api_.fetchUndoableMoves();
}

ChatActionDecisionResult LiveLibraryRepository::decideSubjectMove(const ChatActionDecision& decision)
{
    return api_.decideMove(decision);
}

// ---- demo store ----

DemoLibraryStore::DemoLibraryStore()
    : folders_{{QStringLiteral("demo-folder"), QStringLiteral("Science"), std::nullopt, orderStep, std::nullopt}}
{
}

// The result is a snapshot: QList shares its data until one side writes, and a later change to
// folders_ detaches first, so the caller can read the copy without the lock.
QList<LibraryFolder> DemoLibraryStore::folders() const
{
    std::lock_guard lock(mutex_);
    return folders_;
}

QString DemoLibraryStore::createFolder(const QString& name, const std::optional<QString>& parentId, const QDateTime& now)
{
    std::lock_guard lock(mutex_);
    // created_ starts at 1 for the seed folder, so the first folder made is demo-folder-2.
    // Deleting does not lower the count, which keeps an id from being given out twice.
    ++created_;
    const QString id = QStringLiteral("demo-folder-%1").arg(created_);
    // The highest sibling order decides, not the number of siblings, since deletions leave gaps.
    // Beside Science at 1024 a new root folder gets 2048; the first folder in an empty parent gets
    // 1024.
    std::optional<double> last;
    for (const LibraryFolder& folder : std::as_const(folders_))
        if (folder.parentId == parentId)
            last = std::max(last.value_or(folder.order), folder.order);
    folders_.append({id, name, parentId, last ? *last + orderStep : orderStep, now});
    return id;
}

void DemoLibraryStore::renameFolder(const QString& folderId, const QString& name)
{
    std::lock_guard lock(mutex_);
    const auto folder = std::find_if(folders_.begin(), folders_.end(),
                                     [&](const LibraryFolder& entry) { return entry.id == folderId; });
    if (folder != folders_.end())
        folder->name = name;
}

QList<LibraryPlacement> DemoLibraryStore::place(const LibraryPlacementRequest& placement)
{
    std::lock_guard lock(mutex_);
    if (placement.kind == LibraryItemKind::subject) {
        // The store holds no subjects, so the requested index is not used: the first subject
        // placed gets 1001024 and the next 1002048, whatever their parents. Nothing is recorded
        // here but the counter, so the caller has to pass the placement on.
        lastSubjectOrder_ += orderStep;
        return {{placement.id, placement.parentId, lastSubjectOrder_}};
    }

    // The moved folder is left out, so the index counts positions among the others. The pointers
    // into folders_ stay valid because nothing writes to that list before the ids are copied out.
    QList<const LibraryFolder*> siblings;
    for (const LibraryFolder& folder : std::as_const(folders_))
        if (folder.parentId == placement.parentId && folder.id != placement.id)
            siblings.append(&folder);
    // Equal orders can occur, since the children of a deleted folder keep theirs beside their new
    // siblings. The stable sort leaves such ties in list order.
    std::stable_sort(siblings.begin(), siblings.end(),
                     [](const LibraryFolder* a, const LibraryFolder* b) { return a->order < b->order; });
    QList<QString> ids;
    for (const LibraryFolder* folder : std::as_const(siblings))
        ids.append(folder->id);
    // With siblings A and B, placing C at index 1 gives A, C, B at 1024, 2048 and 3072. Index 9 is
    // clamped to 2, the end, and index -1 to 0.
    const qint64 index = std::clamp<qint64>(placement.index.value_or(ids.size()), 0, ids.size());
    ids.insert(index, placement.id);

    for (qsizetype position = 0; position < ids.size(); ++position) {
        // An id that matches no folder still takes up its position in the numbering, but no folder
        // is made for it.
        for (LibraryFolder& folder : folders_) {
            if (folder.id == ids.at(position)) {
                folder.parentId = placement.parentId;
                folder.order = double(position + 1) * orderStep;
            }
        }
    }
    // A folder move reports no placements; its effect shows in the folder list that the
    // repository's reply carries.
    return {};
}

void DemoLibraryStore::deleteFolder(const QString& folderId)
{
    std::lock_guard lock(mutex_);
    const auto deleted = std::find_if(folders_.cbegin(), folders_.cend(),
                                      [&](const LibraryFolder& entry) { return entry.id == folderId; });
    if (deleted == folders_.cend())
        return;
    // Copied before any write: the loop below may detach the list and removeIf shifts its entries,
    // and after that the iterator can no longer be relied on.
    const std::optional<QString> parentId = deleted->parentId;
    for (LibraryFolder& folder : folders_)
        if (folder.parentId == folderId)
            folder.parentId = parentId;
    folders_.removeIf([&](const LibraryFolder& entry) { return entry.id == folderId; });
}

// ---- demo repository ----

DemoLibraryRepository::DemoLibraryRepository(std::optional<QStringList> launchArguments,
                                             std::shared_ptr<DemoLibraryStore> store, std::shared_ptr<DemoSubjectMoves> moves,
                                             std::shared_ptr<Clock> clock, std::shared_ptr<DemoFlashcardSetsRepository> subjects)
    : launchArguments_(launchArguments ? *launchArguments : QCoreApplication::arguments()),
      store_(store ? std::move(store) : std::make_shared<DemoLibraryStore>()),
      moves_(moves ? std::move(moves) : std::make_shared<DemoSubjectMoves>(clock)), clock_(std::move(clock)),
      subjects_(std::move(subjects))
{
}

LibraryState DemoLibraryRepository::fetchLibrary()
{
    LibraryState state;
    state.folders = store_->folders();
    state.maxDepth = 3;
    state.libraryHome = launchArguments_.contains(QStringLiteral("-ui-testing-library-home"));
    state.bookMapPickers = true;
    state.libraryMoves = launchArguments_.contains(QStringLiteral("-ui-testing-card-moves"));
    return state;
}

// Reads the state anew, so the store change must be finished before this runs. In createFolder
// that holds because the argument is evaluated before the call.
LibraryWriteReply DemoLibraryRepository::reply(std::optional<QString> folderId, QList<LibraryPlacement> placements)
{
    return {fetchLibrary(), std::move(folderId), std::move(placements)};
}

LibraryWriteReply DemoLibraryRepository::createFolder(const QString& name, const std::optional<QString>& parentFolderId)
{
    return reply(store_->createFolder(name, parentFolderId, clock_->now()));
}

LibraryWriteReply DemoLibraryRepository::renameFolder(const QString& folderId, const QString& name)
{
    store_->renameFolder(folderId, name);
    return reply();
}

// A folder move yields no placements, so the loop touches the subjects just when a subject was
// placed.
LibraryWriteReply DemoLibraryRepository::placeLibraryItem(const LibraryPlacementRequest& placement)
{
    QList<LibraryPlacement> placements = store_->place(placement);
    if (subjects_)
        for (const LibraryPlacement& placed : std::as_const(placements))
            subjects_->place(placed);
    return reply(std::nullopt, std::move(placements));
}

LibraryWriteReply DemoLibraryRepository::deleteFolder(const QString& folderId)
{
    // Taken before the deletion, because the parent of the deleted folder is needed afterwards to
    // refile its subjects and the store no longer knows it by then.
    const QList<LibraryFolder> before = store_->folders();
    store_->deleteFolder(folderId);
    const auto deleted = std::find_if(before.cbegin(), before.cend(), [&](const LibraryFolder& folder) { return folder.id == folderId; });
    if (subjects_ && deleted != before.cend())
        subjects_->unfile(folderId, deleted->parentId);
    return reply();
}

// A missing launch argument and a move the book has no proposal for give the same refusal, so the
// caller cannot tell them apart. The other move calls go to the book without looking at the
// arguments.
SubjectMovePreview DemoLibraryRepository::previewSubjectMove(const SubjectMoveRequest& request,
                                                             const QString& targetSetId)
{
    if (!launchArguments_.contains(QStringLiteral("-ui-testing-card-moves")))
        return SubjectMovePreview::refused(QStringLiteral("not_found"), std::nullopt);
    if (auto proposal = moves_->previewMove(request, targetSetId))
        return SubjectMovePreview::card(std::move(*proposal));
    return SubjectMovePreview::refused(QStringLiteral("not_found"), std::nullopt);
}

std::optional<ChatActionProposal> DemoLibraryRepository::readSubjectMove(const QString& proposalId)
{
    return moves_->pollMove(proposalId);
}

QList<UndoableSubjectMove> DemoLibraryRepository::undoableSubjectMoves()
{
    return moves_->undoableMoves();
}

ChatActionDecisionResult DemoLibraryRepository::decideSubjectMove(const ChatActionDecision& decision)
{
    return moves_->decideMove(decision);
}

} // namespace sorvel
