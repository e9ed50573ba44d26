/*
 * Keeps the saved and pending exhibit ids behind a reader's bookmarks and changes them ahead of
 * the store. A save or removal edits the saved set first, then calls the repository in a task, and
 * puts the set back if that call throws. All changes take one path: canChange turns away an id
 * that already has a change in flight, run marks the id pending, and its settle step clears the
 * mark and answers the caller. context wraps the same methods in callbacks that check the owner
 * first.
 */
#include "SorvelFeatureDocuments/OcrReader/SavedExhibitMarks.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Repositories/SavedExhibitsRepository.h"

namespace sorvel {

SavedExhibitMarks::SavedExhibitMarks(QObject* owner, TaskBag& tasks, std::shared_ptr<SavedExhibitsRepository> repository,
                                     std::function<void()> changed)
    : owner_(owner), tasks_(tasks), repository_(std::move(repository)), changed_(std::move(changed))
{
}

void SavedExhibitMarks::load(const QString& setId, const QString& failureEvent, std::function<void()> done)
{
    // A finished, running or impossible load answers at once, so done means only that this call is
    // over: a second caller may hear it before the first load has filled the set.
    if (ready_ || loading_ || !repository_) {
        if (done)
            done();
        return;
    }
    loading_ = true;
    tasks_.add(runTask(
        owner_.data(), [repository = repository_, setId] { return repository->fetchSavedExhibits(setId); },
        [this, done](QList<SavedExhibit> exhibits) {
            savedIds_.clear();
            for (const SavedExhibit& exhibit : exhibits)
                savedIds_.insert(SavedExhibitRules::documentId(exhibit.fileHash, exhibit.imageId));
            // Both flags are set before changed_ runs, so a listener that asks isReady() there
            // already gets true with the new ids.
            ready_ = true;
            loading_ = false;
            changed_();
            if (done)
                done();
        },
        [this, setId, failureEvent, done](std::exception_ptr error) {
            FeatureLog::warn(failureEvent, {{QStringLiteral("setId"), setId}, {QStringLiteral("error"), FeatureLog::errorText(error)}});
            // ready_ stays false and only loading_ is cleared, which lets a later load() pass the
            // check at the top and try again.
            loading_ = false;
            if (done)
                done();
        }));
}

bool SavedExhibitMarks::canChange(const QString& id, const std::function<void(bool)>& done) const
{
    // One change per id keeps rollback correct: each change remembers whether the id was saved
    // when it began, and an overlapping change would make that memory stale.
    if (repository_ && !pendingIds_.contains(id))
        return true;
    if (done)
        done(false);
    return false;
}

void SavedExhibitMarks::run(const QString& id, std::function<void(SavedExhibitsRepository&)> change,
                            std::function<void()> rollback, std::function<void(bool)> done)
{
    // Callers edit savedIds_ before run, so this one changed_ call announces the new bookmark and
    // its pending mark together.
    pendingIds_.insert(id);
    changed_();
    // The pending mark goes before done is called, so done may start another change to the same
    // exhibit without being refused.
    const auto settle = [this, id, done](bool stored) {
        pendingIds_.remove(id);
        changed_();
        if (done)
            done(stored);
    };
    // Not in the owner's bag: a change the learner made reaches the store when the reader closes
    // meanwhile; only the marks' update waits for the owner.
    runTask(
        owner_.data(), [repository = repository_, change] { change(*repository); }, [settle] { settle(true); },
        [settle, rollback](std::exception_ptr) {
            // Rolling back before settle lets its single changed_ call show the restored set and
            // the cleared pending mark at once.
            if (rollback)
                rollback();
            settle(false);
        });
}

void SavedExhibitMarks::save(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    const QString id = exhibit.id();
    if (!canChange(id, done))
        return;
    // An exhibit saved a second time must keep its bookmark if that save fails, so rollback
    // removes the id only when this call added it.
    const bool wasSaved = savedIds_.contains(id);
    savedIds_.insert(id);
    run(
        id, [exhibit](SavedExhibitsRepository& repository) { repository.saveExhibit(exhibit); },
        [this, id, wasSaved] {
            if (!wasSaved)
                savedIds_.remove(id);
        },
        std::move(done));
}

void SavedExhibitMarks::remove(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    const QString id = exhibit.id();
    if (!canChange(id, done))
        return;
    // QSet::remove tells whether the id was there; a failed removal of an id that was not saved
    // therefore adds nothing.
    const bool wasSaved = savedIds_.remove(id);
    run(
        id,
        [exhibit](SavedExhibitsRepository& repository) {
            repository.deleteExhibit(exhibit.flashcardSetId, exhibit.fileHash, exhibit.imageId);
        },
        [this, id, wasSaved] {
            if (wasSaved)
                savedIds_.insert(id);
        },
        std::move(done));
}

void SavedExhibitMarks::updateNote(const SavedExhibit& exhibit, const std::optional<QString>& note,
                                   std::function<void(bool)> done)
{
    const QString id = exhibit.id();
    // Without a repository this test is skipped and canChange gives the refusal. With one, a note
    // is refused until a load or a save has put the id in the set.
    if (repository_ && !savedIds_.contains(id)) {
        if (done)
            done(false);
        return;
    }
    if (!canChange(id, done))
        return;
    // A note touches neither the saved set nor anything else kept here, so the rollback is empty
    // and run skips it.
    run(
        id,
        [exhibit, note](SavedExhibitsRepository& repository) {
            repository.updateExhibitNote(exhibit.flashcardSetId, exhibit.fileHash, exhibit.imageId, note);
        },
        {}, std::move(done));
}

void SavedExhibitMarks::forget(const QString& documentId)
{
    if (savedIds_.remove(documentId))
        changed_();
}

OcrSavedExhibitsContext SavedExhibitMarks::context(const QString& setId, const QString& fileHash, const QString& fileName,
                                                   qint64 imageUrlsExpireAt)
{
    // The callbacks may be called after the owner is gone. They hold a plain pointer to these
    // marks and use it only while the owner lives, so the marks must not be destroyed before their
    // owner.
    const QPointer<QObject> owner = owner_;
    const auto call = [owner, marks = this](const std::function<void(bool)>& done, auto action) {
        if (owner)
            action(*marks);
        else if (done)
            done(false);
    };
    return OcrSavedExhibitsContext{
        .flashcardSetId = setId,
        .fileHash = fileHash,
        .fileName = fileName,
        .imageUrlsExpireAt = imageUrlsExpireAt,
        .savedIds = savedIds_,
        .pendingIds = pendingIds_,
        .save = [call](const SavedExhibit& exhibit,
                       std::function<void(bool)> done) { call(done, [&](SavedExhibitMarks& m) { m.save(exhibit, done); }); },
        .remove = [call](const SavedExhibit& exhibit,
                         std::function<void(bool)> done) { call(done, [&](SavedExhibitMarks& m) { m.remove(exhibit, done); }); },
        .updateNote =
            [call](const SavedExhibit& exhibit, const std::optional<QString>& note, std::function<void(bool)> done) {
                call(done, [&](SavedExhibitMarks& m) { m.updateNote(exhibit, note, done); });
            },
    };
}

} // namespace sorvel
