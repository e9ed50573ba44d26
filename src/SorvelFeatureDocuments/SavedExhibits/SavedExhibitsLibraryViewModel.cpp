/*
 * Runs the repositories' calls as tasks and applies their results to in-memory state, with
 * changed() emitted as that state moves. A load replaces the whole list, while a removal or edit
 * alters it first and is undone in the failure handler; pendingIds_ bars a second change to the
 * same exhibit until the first has ended. Image addresses are looked up one exhibit at a time and
 * tied to a generation number that a forced load advances when it ends. Loads and image lookups
 * sit in tasks_ and are cancelled with the object, whereas removals and edits run outside it.
 */
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitsLibraryViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Repositories/SavedExhibitsRepository.h"
#include "SorvelDomain/Repositories/UploadsRepository.h"
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"

namespace sorvel {

SavedExhibitsLibraryViewModel::SavedExhibitsLibraryViewModel(std::shared_ptr<SavedExhibitsRepository> repository,
                                                             std::shared_ptr<UploadsRepository> uploadsRepository,
                                                             QString setId, Services services, QObject* parent)
    : QObject(parent), repository_(std::move(repository)), uploadsRepository_(std::move(uploadsRepository)),
      setId_(std::move(setId)), services_(std::move(services))
{
}

SavedExhibitsLibraryViewModel::~SavedExhibitsLibraryViewModel() { tasks_.cancelAll(); }

void SavedExhibitsLibraryViewModel::load(bool force, std::function<void()> done)
{
    // The image marks are dropped at once, but the generation moves on only when the load ends. A
    // lookup that finishes in between still counts as current and is applied.
    if (force) {
        unavailableImageIds_.clear();
        resolvingImageIds_.clear();
        resolvingImageGenerationById_.clear();
    } else if (didLoad_) {
        // Only a successful load sets didLoad_, so after a first load that failed an unforced call
        // goes to the store again.
        if (done)
            done();
        return;
    }
    isLoading_ = true;
    errorMessage_.reset();
    emit changed();
    tasks_.add(runTask(
        this, [repository = repository_, setId = setId_] { return repository->fetchSavedExhibits(setId); },
        [this, force, done](QList<SavedExhibit> loaded) {
            // Newest first; equal times keep the store's order.
            std::stable_sort(loaded.begin(), loaded.end(),
                             [](const SavedExhibit& a, const SavedExhibit& b) { return a.savedAtMs > b.savedAtMs; });
            exhibits_ = std::move(loaded);
            // Advanced after the new list is in place and before changed(), so a listener that
            // asks for images on that signal uses the new number. Going from 0 to 1, a lookup
            // started under 0 no longer matches and leaves imageURLs_ alone.
            if (force)
                ++imageResolutionGeneration_;
            didLoad_ = true;
            isLoading_ = false;
            emit changed();
            if (done)
                done();
        },
        [this, force, done](std::exception_ptr error) {
            // A failed forced load keeps the old list but still starts a generation, so its images
            // can be asked for again.
            if (force)
                ++imageResolutionGeneration_;
            errorMessage_ = FeatureLog::userMessage(error);
            isLoading_ = false;
            emit changed();
            if (done)
                done();
        }));
}

std::optional<SavedExhibit> SavedExhibitsLibraryViewModel::exhibit(const QString& documentId) const
{
    for (const SavedExhibit& candidate : exhibits_) {
        if (candidate.id() == documentId)
            return candidate;
    }
    return std::nullopt;
}

void SavedExhibitsLibraryViewModel::remove(const SavedExhibit& exhibit, std::function<void(bool)> done)
{
    const QString id = exhibit.id();
    if (pendingIds_.contains(id)) {
        if (done)
            done(false);
        return;
    }
    // Remembers the place for the failure handler. It stays -1 when the exhibit is not in the
    // list; the store is asked to delete it all the same.
    qsizetype index = -1;
    for (qsizetype k = 0; k < exhibits_.size(); ++k) {
        if (exhibits_[k].id() == id) {
            index = k;
            break;
        }
    }
    pendingIds_.insert(id);
    exhibits_.removeIf([&](const SavedExhibit& e) { return e.id() == id; });
    emit changed();
    // Not in the task bag: a removal reaches the store when the library closes meanwhile.
    runTask(
        this,
        [repository = repository_, exhibit] { repository->deleteExhibit(exhibit.flashcardSetId, exhibit.fileHash, exhibit.imageId); },
        [this, id, done] {
            // The image state goes only once the store has confirmed, so an exhibit that is put
            // back still has its address.
            imageURLs_.remove(id);
            unavailableImageIds_.remove(id);
            pendingIds_.remove(id);
            emit changed();
            if (done)
                done(true);
        },
        [this, id, index, exhibit, done](std::exception_ptr error) {
            // Back where it was, unless a load brought it back meanwhile.
            if (!this->exhibit(id)) {
                // The list may have shrunk since: an exhibit taken from index 4 goes to index 2,
                // the end, when only two entries are left. One that had no index is appended.
                const qsizetype at = index < 0 ? exhibits_.size() : std::min(index, exhibits_.size());
                exhibits_.insert(at, exhibit);
            }
            errorMessage_ = FeatureLog::userMessage(error);
            pendingIds_.remove(id);
            emit changed();
            if (done)
                done(false);
        });
}

// Shared path of the tag and note edits: `edit` alters the entry in the list right away, `store`
// writes the same change on the worker. An exhibit that is busy or no longer listed is refused
// with done(false), and neither function runs.
void SavedExhibitsLibraryViewModel::change(const SavedExhibit& exhibit, std::function<void(SavedExhibit&)> edit,
                                           std::function<void(SavedExhibitsRepository&)> store,
                                           std::function<void(bool)> done)
{
    const QString id = exhibit.id();
    auto stored = std::find_if(exhibits_.begin(), exhibits_.end(), [&](const SavedExhibit& e) { return e.id() == id; });
    if (pendingIds_.contains(id) || stored == exhibits_.end()) {
        if (done)
            done(false);
        return;
    }
    // Copied from the list's own entry, not from the caller's exhibit, which may be older. The
    // failure handler puts this whole copy back.
    const SavedExhibit before = *stored;
    pendingIds_.insert(id);
    edit(*stored);
    emit changed();
    // Not in the task bag: an edited note or tag list reaches the store when the library closes
    // meanwhile.
    runTask(
        this, [repository = repository_, store] { store(*repository); },
        [this, id, done] {
            pendingIds_.remove(id);
            emit changed();
            if (done)
                done(true);
        },
        [this, id, before, done](std::exception_ptr error) {
            // Searched again by id, because a load may have replaced the list and `stored` would
            // no longer point into it. If the exhibit has gone, there is nothing to restore.
            for (SavedExhibit& e : exhibits_) {
                if (e.id() == id) {
                    e = before;
                    break;
                }
            }
            errorMessage_ = FeatureLog::userMessage(error);
            pendingIds_.remove(id);
            emit changed();
            if (done)
                done(false);
        });
}

void SavedExhibitsLibraryViewModel::updateTags(const SavedExhibit& exhibit, const QStringList& tags,
                                               std::function<void(bool)> done)
{
    // The caller's exhibit serves only to find the entry and to address the record in the store;
    // the new tags are captured by both functions.
    change(
        exhibit, [tags](SavedExhibit& e) { e.tags = tags; },
        [exhibit, tags](SavedExhibitsRepository& repository) {
            repository.updateExhibitTags(exhibit.flashcardSetId, exhibit.fileHash, exhibit.imageId, tags);
        },
        std::move(done));
}

void SavedExhibitsLibraryViewModel::updateNote(const SavedExhibit& exhibit, const std::optional<QString>& note,
                                               std::function<void(bool)> done)
{
    change(
        exhibit, [note](SavedExhibit& e) { e.note = note; },
        [exhibit, note](SavedExhibitsRepository& repository) {
            repository.updateExhibitNote(exhibit.flashcardSetId, exhibit.fileHash, exhibit.imageId, note);
        },
        std::move(done));
}

void SavedExhibitsLibraryViewModel::resolveImageURL(const SavedExhibit& exhibit, std::optional<qint64> generation,
                                                    std::function<void()> done)
{
    const qint64 asked = generation.value_or(imageResolutionGeneration_);
    const QString id = exhibit.id();
    // Generations start at 0 and only grow, so the default of -1 stands for an exhibit that was
    // not yet looked up. The last two tests keep a finished or running lookup of this generation
    // from being repeated.
    if (exhibit.kind != SavedExhibitKind::image || asked != imageResolutionGeneration_ ||
        resolvedImageGenerationById_.value(id, -1) == asked || resolvingImageGenerationById_.value(id, -1) == asked) {
        if (done)
            done();
        return;
    }
    resolvingImageGenerationById_.insert(id, asked);
    resolvingImageIds_.insert(id);
    emit changed();
    struct Bundle {
        std::optional<QMap<QString, QString>> urls;
        std::optional<qint64> expiresAt;
    };
    // Success and failure share this path: a failed fetch arrives as an empty Bundle, so the rules
    // still get to choose an address from the exhibit alone.
    const auto apply = [this, id, asked, exhibit, done](const Bundle& bundle) {
        if (asked == imageResolutionGeneration_) {
            // Recorded even when no usable address comes out, so an unavailable image is not asked
            // for again until a forced load starts a new generation.
            resolvedImageGenerationById_.insert(id, asked);
            const qint64 now = services_.clock->now().toMSecsSinceEpoch();
            const auto chosen = SavedExhibitRules::resolvedImageURL(exhibit, bundle.urls, bundle.expiresAt, now);
            const QUrl url = chosen ? QUrl(*chosen, QUrl::StrictMode) : QUrl();
            if (chosen && OcrImageSource{.allowsLoopbackHttp = services_.allowsLoopbackHttp}.accepts(url)) {
                imageURLs_.insert(id, url);
                unavailableImageIds_.remove(id);
            } else {
                imageURLs_.remove(id);
                unavailableImageIds_.insert(id);
            }
        }
        // Runs for an outdated result too, so that its own in-flight mark does not linger.
        finishImageResolution(id, asked);
        emit changed();
        if (done)
            done();
    };
    tasks_.add(runTask(
        this,
        [uploads = uploadsRepository_, exhibit] {
            if (!uploads)
                return Bundle{};
            const OcrBundle bundle = uploads->fetchOcrBundle(exhibit.flashcardSetId, exhibit.fileHash);
            return Bundle{bundle.imageUrls, bundle.expiresAt};
        },
        apply, [apply](std::exception_ptr) { apply(Bundle{}); }));
}

void SavedExhibitsLibraryViewModel::finishImageResolution(const QString& id, qint64 generation)
{
    // Only the lookup that set the mark may clear it. If the exhibit is being resolved under
    // generation 2 when the lookup from 1 ends, 1 does not match and the mark stays.
    const auto it = resolvingImageGenerationById_.constFind(id);
    if (it == resolvingImageGenerationById_.cend() || *it != generation)
        return;
    resolvingImageGenerationById_.remove(id);
    resolvingImageIds_.remove(id);
}

} // namespace sorvel
