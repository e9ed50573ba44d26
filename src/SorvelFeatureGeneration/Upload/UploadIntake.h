#pragma once

#include "SorvelDomain/Materials/PickedFileContent.h"
#include "SorvelFeatureGeneration/Upload/UploadFlowPort.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QUrl>

namespace sorvel {

class DurableUploadCoordinating;

// Files the learner picks, on their way into the upload list: the type check of the batch, the
// hand-off of PDFs and decks to the durable coordinator, and the staged copies of the rest beside
// the saved session, before the in-app run sends them.
//
// Owned by the upload model; it adds its items through the model's port and keeps only which file
// was picked for each item it staged.
class UploadIntake : public QObject {
    Q_OBJECT
public:
    UploadIntake(UploadFlowPort& home, QObject* parent);

    // Stages what `screen` accepts, the files already listed counting as present, and says what it
    // refused. The screen runs on the worker pool; `isChecking` meanwhile.
    void addFiles(const QList<QUrl>& urls, UploadSourceKind accepts);
    bool isChecking() const { return checking_ > 0; }
    struct Screened {
        QList<QUrl> accepted;
        // "Not added: …" naming the refused files; nothing when none was.
        std::optional<QString> message;
    };
    // A pick of another type than the screen takes is refused whole; otherwise each file is judged
    // on its own (`PickedFileBatch::screen`): an empty one, one whose bytes are of another kind, one
    // that is no regular file that can be read, and one already listed (its bytes in `present`, or
    // picked twice) are named, the rest accepted. Blocks: off the GUI thread.
    static Screened screen(const QList<QUrl>& urls, UploadSourceKind accepts, const QList<PickedFileBatch::Present>& present);
    // The message of `screen` with nothing present.
    static std::optional<QString> refusal(const QList<QUrl>& urls, UploadSourceKind accepts);
    // An accepted batch (any mix of kinds): PDFs and decks go to the durable coordinator when it
    // takes them, the rest are staged and sent from the app. Nothing while a run is on.
    // `refusal`: what the same pick refused, said again once the in-app run has started (it starts
    // by clearing the screen's message).
    void stageFiles(const QList<QUrl>& urls, const std::optional<QString>& refusal = std::nullopt);

private:
    struct Batch {
        QList<QUrl> urls;
        // One fresh id per file: its durable upload id, or the folder of its staged copy.
        QList<QUuid> ids;
        std::optional<QString> refusal;
    };
    // On the worker pool: hands PDFs and decks over one at a time and answers the files left for
    // the in-app run, each with its id.
    static Batch handOffToDurableUploads(const QPointer<UploadIntake>& part, const Batch& batch,
                                         const std::shared_ptr<DurableUploadCoordinating>& durable, const QString& setId);
    static void stage(const QPointer<UploadIntake>& part, const Batch& batch, const std::optional<QString>& statePath);

    UploadFlowPort& home_;
    // Item id to the file picked for it, for the check of a later pick once the staged copy is gone.
    QHash<QUuid, QString> pickedSources_;
    // Picks being checked on the worker pool.
    int checking_ = 0;
};

} // namespace sorvel
