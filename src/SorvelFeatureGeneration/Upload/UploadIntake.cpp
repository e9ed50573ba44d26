/*
 * Takes a pick of files into the upload flow: checks names and content, then hands the files to
 * the durable uploads or lists them as waiting items. addFiles runs the check as a task, whose
 * model step passes the accepted files to stageFiles, which starts a second task. That task offers
 * them to the durable uploads first and stages what is left, ending in the model's own upload run.
 * The tasks work on copies taken when they start and change the list, checking_ and pickedSources_
 * in model steps.
 */
#include "SorvelFeatureGeneration/Upload/UploadIntake.h"
#include "SorvelDomain/Foundation/OutsideText.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Materials/PickedFileContent.h"
#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"
#include "SorvelStorage/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace sorvel {

namespace {

QString text(const char* source) { return QCoreApplication::translate("Upload", source); }

// The part after the last dot in lower case, so "Notes.PDF" gives "pdf"; a name without a dot
// gives an empty text, which matches neither accepted kind.
QString extension(const QUrl& url)
{
    return QFileInfo(url.isLocalFile() ? url.toLocalFile() : url.path()).suffix().toLower();
}

QString localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.path(); }

} // namespace

UploadIntake::Screened UploadIntake::screen(const QList<QUrl>& urls, UploadSourceKind accepts,
                                           const QList<PickedFileBatch::Present>& present)
{
    const QString expected = accepts == UploadSourceKind::ankiDeck ? QStringLiteral("apkg") : QStringLiteral("pdf");
    QStringList refused;
    for (const QUrl& url : urls) {
        if (extension(url) != expected)
            refused << shownInSentence(QFileInfo(localPath(url)).fileName());
    }
    if (!refused.isEmpty()) {
        const char* format = accepts == UploadSourceKind::ankiDeck
                                 ? "Not added: %1. Choose .apkg files."
                                 : "Not added: %1. Choose PDF files. Import Anki decks from Flashcards > Import Anki.";
        return {{}, text(format).arg(refused.join(QStringLiteral(", ")))};
    }
    // A file named right whose content is empty or of another kind would only fail on the server,
    // after it was listed as sent; one already listed would be sent twice.
    const PickedFileKind kind = accepts == UploadSourceKind::ankiDeck ? PickedFileKind::ankiDeck : PickedFileKind::pdf;
    QStringList paths;
    for (const QUrl& url : urls)
        paths << localPath(url);
    const PickedFileBatch picked = PickedFileBatch::screen(paths, kind, present);
    Screened out;
    // The accepted paths keep the pick's order, so each is matched to its address in one pass.
    qsizetype next = 0;
    // With A, B and C picked and B refused, accepted is [A, C]: A matches at 0, B differs from C
    // and is passed over, C matches at 1. Once next reaches the size, the bounds test keeps the
    // remaining addresses from reading past the end.
    for (const QUrl& url : urls) {
        if (next < picked.accepted.size() && picked.accepted[next] == localPath(url)) {
            out.accepted << url;
            ++next;
        }
    }
    QStringList faults;
    for (const PickedFileRefusal& refusal : picked.refused) {
        const QString name = shownInSentence(QFileInfo(refusal.path).fileName());
        switch (refusal.fault) {
        case PickedFileFault::empty: faults << text("%1 is empty").arg(name); break;
        case PickedFileFault::notOfItsKind:
            faults << (kind == PickedFileKind::pdf ? text("%1 is not a PDF") : text("%1 is not an Anki deck")).arg(name);
            break;
        case PickedFileFault::unreadable: faults << text("%1 can't be read").arg(name); break;
        case PickedFileFault::alreadyAdded: faults << text("%1 is already added").arg(name); break;
        }
    }
    if (!faults.isEmpty())
        out.message = text("Not added: %1.").arg(faults.join(QStringLiteral(", ")));
    return out;
}

// Runs the whole check on the calling thread against an empty list, so a file that is already in
// the upload list is not refused here; addFiles finds that.
std::optional<QString> UploadIntake::refusal(const QList<QUrl>& urls, UploadSourceKind accepts)
{
    return screen(urls, accepts, {}).message;
}

UploadIntake::UploadIntake(UploadFlowPort& home, QObject* parent) : QObject(parent), home_(home) {}

void UploadIntake::addFiles(const QList<QUrl>& urls, UploadSourceKind accepts)
{
    if (urls.isEmpty())
        return;
    struct Listed {
        QString path;
        QString picked;
        PickedFileBatch::Present present;
    };
    // A snapshot of the list, taken before the task starts because the worker may not read the
    // model's items. An item without a local address gets an empty path, which makes the check
    // below use its picked source.
    QList<Listed> listed;
    for (const UploadItem& item : home_.items())
        listed.append({item.url.isLocalFile() ? item.url.toLocalFile() : QString(), pickedSources_.value(item.id),
                       {QString(), item.expectedSize(), item.fileHash}});
    // A count, not a flag, since a second pick may arrive while the first is still being checked.
    // It goes down once per pick, in the model step or in the guard.
    ++checking_;
    home_.publish();
    // The picks are opened, read and hashed on the worker pool: a file that never answers (a
    // share gone quiet) holds a worker, never the window; the pick ends with the model.
    home_.spawn([part = QPointer(this), urls, accepts, listed] {
        bool ended = false;
        // A check cancelled or failed ends too, while the model lives.
        const auto end = qScopeGuard([&] {
            if (!ended)
                postToModel(part, [](UploadIntake& intake) {
                    --intake.checking_;
                    intake.home_.publish();
                });
        });
        QList<PickedFileBatch::Present> present;
        for (const Listed& file : listed) {
            PickedFileBatch::Present one = file.present;
            // A staged copy goes once sent: the file picked for it stands for it then.
            one.path = QFileInfo::exists(file.path) ? file.path : file.picked;
            present.append(one);
        }
        const Screened screened = screen(urls, accepts, present);
        onModel(part, [&](UploadIntake& intake) {
            // Set in the same step that lowers the count, so the guard does not lower it again.
            // The step holds ended and screened by reference and so relies on running before the
            // task moves on.
            ended = true;
            --intake.checking_;
            if (screened.message)
                intake.home_.setError(screened.message);
            intake.home_.publish();
            intake.stageFiles(screened.accepted, screened.message);
        });
    });
}

// Starts nothing while a transfer runs or when the check accepted no file. The refusal travels
// with the batch so that it can be shown again once the upload run has started.
void UploadIntake::stageFiles(const QList<QUrl>& urls, const std::optional<QString>& refusal)
{
    if (home_.isUploading() || urls.isEmpty())
        return;
    home_.dropOfferedWarmup();
    home_.publish();
    // urls and ids are parallel lists: ids[i] belongs to urls[i], and whoever moves an address to
    // another batch must move its id too.
    Batch batch{.urls = urls, .ids = {}, .refusal = refusal};
    for (qsizetype i = 0; i < urls.size(); ++i)
        batch.ids.append(home_.newId());
    home_.spawn([part = QPointer(this), batch, durable = home_.dependencies().durableUploads, setId = home_.setId(),
                 statePath = home_.statePath()] {
        // When the durable uploads took everything, stage is skipped, and with it the session save
        // and the model's upload run.
        const Batch rest = handOffToDurableUploads(part, batch, durable, setId);
        if (!rest.urls.isEmpty())
            stage(part, rest, statePath);
    });
}

// Returns the files still to be staged, with their ids; without durable uploads that is the whole
// batch. The model is subscribed before the first file is enqueued.
UploadIntake::Batch UploadIntake::handOffToDurableUploads(const QPointer<UploadIntake>& part, const Batch& batch,
                                                          const std::shared_ptr<DurableUploadCoordinating>& durable,
                                                          const QString& setId)
{
    if (!durable)
        return batch;
    onModel(part, [](UploadIntake& intake) { intake.home_.subscribeToDurableUploads(); });
    Batch rest{.urls = {}, .ids = {}, .refusal = batch.refusal};
    for (qsizetype i = 0; i < batch.urls.size(); ++i) {
        const QUrl& url = batch.urls[i];
        const QString kind = extension(url);
        UploadIntent intent;
        if (kind == QLatin1String("apkg")) {
            intent.sourceKind = UploadIntent::SourceKind::deck;
        } else if (kind != QLatin1String("pdf")) {
            rest.urls.append(url);
            rest.ids.append(batch.ids[i]);
            continue;
        }
        try {
            durable->enqueueUpload(localPath(url), setId, intent, batch.ids[i]);
        } catch (const DurableUploadNotAdmitted&) {
            // A file not admitted falls back to staging under the same id.
            FeatureLog::error(QStringLiteral("upload.durable.not-admitted"), {{QStringLiteral("kind"), kind}});
            rest.urls.append(url);
            rest.ids.append(batch.ids[i]);
        } catch (const CancellationError&) {
            // Must stand before the general catch, which would show a cancellation as an error and
            // go on with the next file.
            throw;
        } catch (...) {
            // Any other failure goes to the error line and the loop continues. The file is not
            // added to rest, so it is not staged either.
            const QString message = FeatureLog::userMessage(std::current_exception());
            onModel(part, [message](UploadIntake& intake) {
                intake.home_.setError(message);
                intake.home_.publish();
            });
        }
    }
    return rest;
}

// Copies and lists the files one after another. A failed copy ends the batch: if the second of
// three fails, the first stays listed, the third is not tried and no upload run starts.
void UploadIntake::stage(const QPointer<UploadIntake>& part, const Batch& batch, const std::optional<QString>& statePath)
{
    for (qsizetype i = 0; i < batch.urls.size(); ++i) {
        const QString source = localPath(batch.urls[i]);
        // Without a state path no copy is made and the item points at the picked file itself.
        QString file = source;
        if (statePath) {
            // A folder of its own per copy, so two files of one name never meet.
            const QString folder = QFileInfo(*statePath).dir().filePath(UploadItem::uuidText(batch.ids[i]));
            file = QDir(folder).filePath(QFileInfo(source).fileName());
            bool copied = false;
            try {
                AtomicFileWriter(file).copyIn(source);
                copied = true;
            } catch (const Error& error) {
                FeatureLog::error(QStringLiteral("upload.copy.failed"), FeatureLog::errorFields(error));
            }
            if (!copied) {
                // The folder was named for this one copy, so removing it whole takes no other
                // item's file.
                QDir(folder).removeRecursively();
                const QString message = FeatureLog::userMessage(
                    SorvelError::validation(text("%1 could not be added. Choose it again.").arg(shownInSentence(QFileInfo(source).fileName()))));
                // What was staged before stays waiting, and saved, for the next run.
                onModel(part, [message](UploadIntake& intake) {
                    intake.home_.setError(message);
                    intake.home_.persistSession();
                    intake.home_.publish();
                });
                return;
            }
        }
        UploadItem item;
        item.url = QUrl::fromLocalFile(file);
        item.byteCount = std::max<qint64>(0, QFileInfo(file).size());
        onModel(part, [item, source](UploadIntake& intake) mutable {
            // The listed item gets a fresh id; the batch id names just the copy's folder. The
            // source is recorded under the item's id before the item is listed, so a later pick
            // can be compared with the original after the copy is gone.
            item.id = intake.home_.newId();
            intake.pickedSources_.insert(item.id, source);
            intake.home_.appendItem(item);
            intake.home_.publish();
        });
    }
    // The session is saved before sending starts, so it already holds the new items. The refusal
    // is set last, so an error line changed while the run starts does not replace it.
    onModel(part, [refusal = batch.refusal](UploadIntake& intake) {
        intake.home_.persistSession();
        intake.home_.uploadWaitingItems();
        if (refusal) {
            intake.home_.setError(refusal);
            intake.home_.publish();
        }
    });
}

} // namespace sorvel

#include "moc_UploadIntake.cpp"
