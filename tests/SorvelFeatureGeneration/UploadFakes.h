#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/UploadsRepositoryMock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <memory>
#include <mutex>

namespace sorvel::testing {

// The upload port with its defaulted calls mocked too.
class UploadsFake : public UploadsRepositoryMock {
public:
    MOCK_METHOD(UploadedPdf, importAnki, (const QString&, const QString&, const UploadProgressHandler&), (override));
    MOCK_METHOD(QList<PdfUploadPlanStatus>, preparationPlans, (const QString&), (override));
    MOCK_METHOD(void, retryPreparation,
                (const QString&, const QString&, const std::optional<QString>&, const std::optional<QString>&), (override));
    MOCK_METHOD(std::optional<UploadObjectivePreview>, loadObjectivePreview, (const QString&, const QString&), (override));
};

class SetFilesFake : public SetFilesRepositoryMock {
public:
    MOCK_METHOD(std::optional<UploadIngestProgress>, fetchUploadIngestProgress, (const QString&, const QString&), (override));
};

// A durable coordinator in memory: it records what it is handed, refuses what a test names, and
// publishes the lists a test gives it to every receiver on the receiver's thread.
class FakeCoordinator : public DurableUploadCoordinating {
public:
    QList<DurableUploadSnapshot> snapshots() const override
    {
        std::lock_guard lock(mutex);
        return current;
    }
    std::unique_ptr<DurableUploadSnapshotsSubscription> snapshotsPublisher(QObject* context, SnapshotsReceiver receiver) override;
    QUuid enqueueUpload(const QString& fileURL, const QString&, const UploadIntent& intent, const QUuid& uploadId) override
    {
        std::lock_guard lock(mutex);
        enqueued.append({fileURL, intent});
        for (const auto& [suffix, error] : refusals) {
            if (fileURL.endsWith(suffix))
                std::rethrow_exception(error);
        }
        return uploadId;
    }
    void cancelUpload(const QUuid& id) override { record("cancel", id); }
    void retryUpload(const QUuid& id) override { record("retry", id); }
    void removeUpload(const QUuid& id) override { record("remove", id); }
    void reconcileUploads() override {}

    // Replaces the list and delivers it to every receiver (GUI thread).
    void publish(const QList<DurableUploadSnapshot>& list);
    QStringList calls() const
    {
        std::lock_guard lock(mutex);
        return calls_;
    }
    // What was handed over so far (the hand-off runs on the worker pool).
    QList<std::pair<QString, UploadIntent>> enqueuedUploads() const
    {
        std::lock_guard lock(mutex);
        return enqueued;
    }

    mutable std::mutex mutex;
    QList<DurableUploadSnapshot> current;
    QList<std::pair<QString, UploadIntent>> enqueued;
    // A file whose path ends so fails with that error.
    QList<std::pair<QString, std::exception_ptr>> refusals;
    struct Receiver {
        QPointer<QObject> context;
        SnapshotsReceiver receive;
    };
    std::shared_ptr<QList<Receiver>> receivers = std::make_shared<QList<Receiver>>();

private:
    void record(const char* what, const QUuid& id)
    {
        std::lock_guard lock(mutex);
        calls_ << QStringLiteral("%1 %2").arg(QLatin1String(what), id.toString(QUuid::WithoutBraces));
    }
    QStringList calls_;
};

inline DurableUploadSnapshot snapshot(const QUuid& id, DurableUploadPhase phase, const QString& setId = QStringLiteral("s1"))
{
    DurableUploadSnapshot s;
    s.uploadId = id;
    s.setId = setId;
    s.fileName = QStringLiteral("notes.pdf");
    s.totalBytes = 8'000'000;
    s.phase = phase;
    return s;
}

inline SetFile serverFile(const QString& id, std::optional<SetFileIngestState> state = SetFileIngestState::processing,
                          const QString& name = QStringLiteral("server.pdf"))
{
    SetFile file;
    file.id = id;
    file.fileName = name;
    file.ingestState = state;
    return file;
}

inline PdfUploadPlanStatus plan(std::optional<QString> requestId, std::optional<QString> fileHash)
{
    PdfUploadPlanStatus status;
    status.requestId = std::move(requestId);
    status.fileHash = std::move(fileHash);
    return status;
}

// A 64-digit content hash made from a short tag.
inline QString hashOf(char tag) { return QString(64, QLatin1Char(tag)); }

// A file sent in an earlier session, as the saved session restores it.
inline UploadItem restoredUpload(char tag, const QString& name)
{
    UploadItem item;
    item.id = QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-00000000000%1").arg(QLatin1Char(tag)));
    item.url = QUrl::fromLocalFile(QStringLiteral("/tmp/") + name);
    item.state = UploadItem::State::succeeded;
    item.fileHash = hashOf(tag);
    return item;
}

// A quiz as the quizzes' list reads it (a warm-up quiz by its "warmup:" id).
inline Quiz quiz(const QString& id, std::optional<QString> fileHash, std::optional<QString> name = QStringLiteral("Warm-up"),
                 int questions = 2)
{
    Quiz q;
    q.id = id;
    q.fileHash = std::move(fileHash);
    q.name = std::move(name);
    if (questions > 0)
        q.questions = QList<QuizQuestion>(questions);
    return q;
}

// The repositories, coordinator, clock and folder of one subject's upload view model.
struct UploadModelKit {
    std::shared_ptr<::testing::NiceMock<UploadsFake>> uploads = std::make_shared<::testing::NiceMock<UploadsFake>>();
    std::shared_ptr<::testing::NiceMock<SetFilesFake>> setFiles = std::make_shared<::testing::NiceMock<SetFilesFake>>();
    std::shared_ptr<MockDocumentsRepository> documents = std::make_shared<MockDocumentsRepository>();
    std::shared_ptr<MockQuizzesRepository> quizzes = std::make_shared<MockQuizzesRepository>();
    std::shared_ptr<FakeCoordinator> durable = std::make_shared<FakeCoordinator>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(3);
    QTemporaryDir folder;
    // (path, hash) of every local PDF copy asked for.
    std::shared_ptr<QList<std::pair<QString, QString>>> localCopies = std::make_shared<QList<std::pair<QString, QString>>>();
    std::shared_ptr<std::mutex> copiesMutex = std::make_shared<std::mutex>();

    QString statePath() const { return folder.filePath(QStringLiteral("UploadSessions/u1/s1.json")); }

    UploadFeatureDependencies dependencies(bool withDurable = false, bool failingCopies = false)
    {
        return UploadFeatureDependencies{
            .uploadsRepository = uploads,
            .localDocumentStore = LocalDocumentStore(
                [copies = localCopies, mutex = copiesMutex, failingCopies](const QUrl& file, const QString& hash,
                                                                           const std::optional<QString>&) {
                    if (failingCopies)
                        throw std::runtime_error("disk full");
                    std::lock_guard lock(*mutex);
                    copies->append({file.toLocalFile(), hash});
                }),
            .setFilesRepository = setFiles,
            .documentsRepository = documents,
            .quizzesRepository = quizzes,
            .processingGenerationsProvider = [] { return QList<ProcessingGeneration>{}; },
            .objectiveBrowser = {},
            .pdfViewer = {},
            .durableUploads = withDurable ? std::shared_ptr<DurableUploadCoordinating>(durable) : nullptr,
        };
    }

    std::unique_ptr<UploadViewModel> make(bool withDurable = false, bool saves = true)
    {
        return std::make_unique<UploadViewModel>(dependencies(withDurable), QStringLiteral("s1"),
                                                 saves ? std::optional(statePath()) : std::nullopt,
                                                 UploadViewModelServices{.clock = clock, .random = random});
    }

    QList<std::pair<QString, QString>> copies() const
    {
        std::lock_guard lock(*copiesMutex);
        return *localCopies;
    }

    // A picked file of `size` bytes in the kit's folder; a PDF or a deck begins as one does, since
    // the intake reads the first bytes.
    QUrl pick(const QString& name, qint64 size = 1000) const
    {
        const QString path = folder.filePath(QStringLiteral("picked/") + name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        QByteArray bytes(size, 'x');
        const QString suffix = QFileInfo(name).suffix().toLower();
        const QByteArray head = suffix == QLatin1String("pdf")    ? QByteArray("%PDF-1.7\n")
                                : suffix == QLatin1String("apkg") ? QByteArray("PK\x03\x04", 4)
                                                                  : QByteArray();
        bytes.replace(0, std::min<qsizetype>(head.size(), size), head.left(size));
        // Files of other names hold other bytes: a byte copy of a listed file is not added again.
        const QByteArray mark = name.toUtf8();
        if (size > head.size() + mark.size())
            bytes.replace(head.size(), mark.size(), mark);
        file.write(bytes);
        return QUrl::fromLocalFile(path);
    }
};

} // namespace sorvel::testing
