#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/SetFiles/SavedExhibit.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QUrl>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class SavedExhibitsRepository;
class UploadsRepository;

// The saved exhibits of one subject for the library and its detail: loaded newest first (a later
// load only when forced), removed and re-noted or re-tagged at once and put back when the store
// refuses, one change per exhibit at a time; each image exhibit's URL resolved from its file's My
// copy bundle, else its own hint, over https only, per generation (a forced load starts a new one, so results of
// older resolutions are dropped). GUI thread; every change emits changed(); `done` callbacks run
// on the GUI thread.
class SavedExhibitsLibraryViewModel : public QObject {
    Q_OBJECT
public:
    struct Services {
        std::shared_ptr<Clock> clock{};
        // Image addresses are taken over https only, plain http to this machine only in development.
        bool allowsLoopbackHttp = false;
    };

    SavedExhibitsLibraryViewModel(std::shared_ptr<SavedExhibitsRepository> repository,
                                  std::shared_ptr<UploadsRepository> uploadsRepository, QString setId, Services services,
                                  QObject* parent = nullptr);
    ~SavedExhibitsLibraryViewModel() override;

    const QString& setId() const { return setId_; }
    const QList<SavedExhibit>& exhibits() const { return exhibits_; }
    bool isLoading() const { return isLoading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QSet<QString>& pendingIds() const { return pendingIds_; }
    const QHash<QString, QUrl>& imageURLs() const { return imageURLs_; }
    const QSet<QString>& resolvingImageIds() const { return resolvingImageIds_; }
    const QSet<QString>& unavailableImageIds() const { return unavailableImageIds_; }
    qint64 imageResolutionGeneration() const { return imageResolutionGeneration_; }

    void load(bool force, std::function<void()> done = {});
    std::optional<SavedExhibit> exhibit(const QString& documentId) const;
    void remove(const SavedExhibit& exhibit, std::function<void(bool)> done = {});
    void updateTags(const SavedExhibit& exhibit, const QStringList& tags, std::function<void(bool)> done = {});
    void updateNote(const SavedExhibit& exhibit, const std::optional<QString>& note, std::function<void(bool)> done = {});
    // Once per exhibit and generation (none: the current one); an older generation does nothing.
    void resolveImageURL(const SavedExhibit& exhibit, std::optional<qint64> generation = std::nullopt,
                         std::function<void()> done = {});

signals:
    void changed();

private:
    void change(const SavedExhibit& exhibit, std::function<void(SavedExhibit&)> edit,
                std::function<void(SavedExhibitsRepository&)> store, std::function<void(bool)> done);
    void finishImageResolution(const QString& id, qint64 generation);

    std::shared_ptr<SavedExhibitsRepository> repository_;
    std::shared_ptr<UploadsRepository> uploadsRepository_;
    QString setId_;
    Services services_;
    QList<SavedExhibit> exhibits_;
    bool isLoading_ = false;
    std::optional<QString> errorMessage_;
    QSet<QString> pendingIds_;
    QHash<QString, QUrl> imageURLs_;
    QSet<QString> resolvingImageIds_;
    QSet<QString> unavailableImageIds_;
    qint64 imageResolutionGeneration_ = 0;
    bool didLoad_ = false;
    QHash<QString, qint64> resolvingImageGenerationById_;
    QHash<QString, qint64> resolvedImageGenerationById_;
    TaskBag tasks_;
};

} // namespace sorvel
