#include "SorvelFeatureGeneration/Upload/UploadIntake.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"
#include "SorvelStorage/AtomicFileWriter.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace sorvel {

namespace {

QString text(const char* source) { return QCoreApplication::translate("Upload", source); }

QString extension(const QUrl& url)
{
    return QFileInfo(url.isLocalFile() ? url.toLocalFile() : url.path()).suffix().toLower();
}

QString localPath(const QUrl& url) { return url.isLocalFile() ? url.toLocalFile() : url.path(); }

} // namespace

std::optional<QString> UploadIntake::refusal(const QList<QUrl>& urls, UploadSourceKind accepts)
{
    const QString expected = accepts == UploadSourceKind::ankiDeck ? QStringLiteral("apkg") : QStringLiteral("pdf");
    QStringList refused;
    for (const QUrl& url : urls) {
        if (extension(url) != expected)
            refused << QFileInfo(localPath(url)).fileName();
    }
    if (refused.isEmpty())
        return std::nullopt;
    const char* format = accepts == UploadSourceKind::ankiDeck
                             ? "Not added: %1. Choose .apkg files."
                             : "Not added: %1. Choose PDF files. Import Anki decks from Flashcards > Import Anki.";
    return text(format).arg(refused.join(QStringLiteral(", ")));
}

void UploadIntake::addFiles(UploadViewModel& model, const QList<QUrl>& urls, UploadSourceKind accepts)
{
    if (const std::optional<QString> refused = refusal(urls, accepts)) {
        model.setErrorMessage(refused);
        return;
    }
    stageFiles(model, urls);
}

void UploadIntake::stageFiles(UploadViewModel& model, const QList<QUrl>& urls)
{
    if (model.isUploading_ || urls.isEmpty())
        return;
    model.warmupQuiz_.reset();
    model.publish();
    Batch batch{.urls = urls, .ids = {}};
    for (qsizetype i = 0; i < urls.size(); ++i)
        batch.ids.append(model.newId());
    spawnFlow(&model, model.tasks_,
              [guard = QPointer(&model), batch, durable = model.dependencies_.durableUploads, setId = model.setId_,
               statePath = model.statePath_] {
                  const Batch rest = handOffToDurableUploads(guard, batch, durable, setId);
                  if (!rest.urls.isEmpty())
                      stage(guard, rest, statePath);
              });
}

UploadIntake::Batch UploadIntake::handOffToDurableUploads(const QPointer<UploadViewModel>& model, const Batch& batch,
                                                          const std::shared_ptr<DurableUploadCoordinating>& durable,
                                                          const QString& setId)
{
    if (!durable)
        return batch;
    onModel(model, [](UploadViewModel& m) { m.subscribeToDurableUploads(); });
    Batch rest;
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
            FeatureLog::error(QStringLiteral("upload.durable.not-admitted"), {{QStringLiteral("kind"), kind}});
            rest.urls.append(url);
            rest.ids.append(batch.ids[i]);
        } catch (const CancellationError&) {
            throw;
        } catch (...) {
            const QString message = FeatureLog::userMessage(std::current_exception());
            onModel(model, [message](UploadViewModel& m) { m.setErrorMessage(message); });
        }
    }
    return rest;
}

void UploadIntake::stage(const QPointer<UploadViewModel>& model, const Batch& batch, const std::optional<QString>& statePath)
{
    for (qsizetype i = 0; i < batch.urls.size(); ++i) {
        const QString source = localPath(batch.urls[i]);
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
                QDir(folder).removeRecursively();
                const QString message = FeatureLog::userMessage(
                    SorvelError::validation(text("%1 could not be added. Choose it again.").arg(QFileInfo(source).fileName())));
                // What was staged before stays waiting, and saved, for the next run.
                onModel(model, [message](UploadViewModel& m) {
                    m.errorMessage_ = message;
                    m.persistSession();
                    m.publish();
                });
                return;
            }
        }
        UploadItem item;
        item.url = QUrl::fromLocalFile(file);
        item.byteCount = std::max<qint64>(0, QFileInfo(file).size());
        onModel(model, [item](UploadViewModel& m) mutable {
            item.id = m.newId();
            m.items_.append(item);
            m.publish();
        });
    }
    onModel(model, [](UploadViewModel& m) {
        m.persistSession();
        m.uploadWaitingItems();
    });
}

} // namespace sorvel
