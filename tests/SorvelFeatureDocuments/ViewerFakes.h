#pragma once

#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Repositories/SavedExhibitsRepository.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerViewModel.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Mocks/StudyActivityRepositoryMock.h"
#include "support/Mocks/UploadsRepositoryMock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <atomic>
#include <mutex>

namespace sorvel::testing {

// A refusal as the REST client reports it: a status and the reply body.
class RefusalError : public std::exception, public HTTPResponseProviding {
public:
    RefusalError(qint64 status, QByteArray body) : status_(status), body_(std::move(body)) {}
    const char* what() const noexcept override { return "HTTP refusal"; }
    std::optional<qint64> httpStatusCode() const override { return status_; }
    std::optional<QByteArray> httpResponseBody() const override { return body_; }

    static RefusalError stillPreparing() { return RefusalError(503, R"({"code":"upload_processing"})"); }

private:
    qint64 status_;
    QByteArray body_;
};

// Saved exhibits in memory; `failing` makes every change fail.
class FakeSavedExhibits : public SavedExhibitsRepository {
public:
    QList<SavedExhibit> fetchSavedExhibits(const QString& setId) override
    {
        std::lock_guard lock(mutex);
        ++fetches;
        if (failingFetch)
            throw std::runtime_error("offline");
        QList<SavedExhibit> ofSet;
        for (const SavedExhibit& exhibit : exhibits) {
            if (exhibit.flashcardSetId == setId)
                ofSet.append(exhibit);
        }
        return ofSet;
    }
    void saveExhibit(const SavedExhibit& exhibit) override
    {
        change([&] { exhibits.append(exhibit); });
    }
    void deleteExhibit(const QString&, const QString& fileHash, const QString& imageId) override
    {
        change([&] {
            exhibits.removeIf([&](const SavedExhibit& e) { return e.fileHash == fileHash && e.imageId == imageId; });
        });
    }
    void updateExhibitTags(const QString&, const QString& fileHash, const QString& imageId, const QList<QString>& tags) override
    {
        change([&] {
            for (SavedExhibit& e : exhibits)
                if (e.fileHash == fileHash && e.imageId == imageId)
                    e.tags = tags;
        });
    }
    void updateExhibitNote(const QString&, const QString& fileHash, const QString& imageId,
                           const std::optional<QString>& note) override
    {
        change([&] {
            for (SavedExhibit& e : exhibits)
                if (e.fileHash == fileHash && e.imageId == imageId)
                    e.note = note;
        });
    }

    int changeCount()
    {
        std::lock_guard lock(mutex);
        return changes;
    }
    // What the store holds now (the repository is called on the worker pool). A copy of its own:
    // a list shared with the worker would be detached by whichever thread writes first, and Qt checks
    // for sharing without ordering the other thread's reads before the write.
    QList<SavedExhibit> stored()
    {
        std::lock_guard lock(mutex);
        QList<SavedExhibit> copy = exhibits;
        copy.detach();
        return copy;
    }

    std::mutex mutex;
    // Set before any work starts; read through stored() afterwards.
    QList<SavedExhibit> exhibits;
    std::atomic<bool> failing = false;
    std::atomic<bool> failingFetch = false;
    std::atomic<int> fetches = 0;
    int changes = 0;
    // Runs on the worker before a change is taken (a gate that holds the reply, say); set before
    // any work starts.
    std::function<void()> beforeChange = [] {};

private:
    template <class Change>
    void change(Change apply)
    {
        beforeChange();
        std::lock_guard lock(mutex);
        ++changes;
        if (failing)
            throw std::runtime_error("refused");
        apply();
    }
};

// A real PDF of `pages` pages, each with its number written on it.
inline QString writePdf(const QString& path, int pages)
{
    QPdfWriter writer(path);
    QPainter painter(&writer);
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.drawText(600, 600, QStringLiteral("Page %1 of the book").arg(page + 1));
    }
    return path;
}

inline SavedExhibit exhibitOf(const QString& fileHash, const QString& imageId, qint64 page = 3, qint64 savedAtMs = 1)
{
    SavedExhibit exhibit;
    exhibit.flashcardSetId = QStringLiteral("set");
    exhibit.fileHash = fileHash;
    exhibit.imageId = imageId;
    exhibit.pageNumber = page;
    exhibit.fileName = QStringLiteral("Biology.pdf");
    exhibit.savedAtMs = savedAtMs;
    return exhibit;
}

inline OcrBundle bundleWithPages(const QStringList& markdowns, qint64 expiresAt = 0, bool withImages = false)
{
    OcrBundle bundle;
    for (qsizetype k = 0; k < markdowns.size(); ++k) {
        OcrPage page;
        page.index = k;
        page.markdown = markdowns[k];
        bundle.document.pages.append(page);
    }
    bundle.expiresAt = expiresAt;
    if (withImages)
        bundle.imageUrls.insert(QStringLiteral("img-0"), QStringLiteral("https://cdn.example/img-0.png"));
    return bundle;
}

// The repositories of a viewer, with the manual clock and a cache folder of its own.
struct ViewerFixture {
    ViewerFixture() { ensureCoreApplication(); }

    DocumentsFeatureDependencies dependencies() const
    {
        return DocumentsFeatureDependencies{
            .documentsRepository = documents,
            .uploadsRepository = uploads,
            .savedExhibitsRepository = exhibits,
            .setFilesRepository = setFiles,
            .studyActivityRepository = activity,
        };
    }

    std::unique_ptr<PdfViewerViewModel> makeModel(std::optional<qint64> initialPage = std::nullopt, bool processing = false,
                                                  std::optional<QString> fileHash = QStringLiteral("hash"))
    {
        return std::make_unique<PdfViewerViewModel>(PdfViewerInput{
            .setId = QStringLiteral("set"),
            .fileHash = fileHash,
            .initialPageIndex = initialPage,
            .fileProcessing = processing,
            .dependencies = dependencies(),
            .services = {.clock = clock, .random = random, .pdfCacheDirectory = cacheFolder()},
        });
    }

    QString cacheFolder() const { return dir.filePath(QStringLiteral("pdf-cache")); }
    QString cachedPath(const QString& key = QStringLiteral("hash")) const
    {
        return cacheFolder() + u'/' + key + QStringLiteral(".pdf");
    }
    // A copy of the file in the cache, stored without a fingerprint.
    void cacheCopy(int pages = 3)
    {
        QDir().mkpath(cacheFolder());
        writePdf(cachedPath(), pages);
    }

    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(3);
    std::shared_ptr<MockUploadsRepository> uploads = std::make_shared<MockUploadsRepository>();
    std::shared_ptr<MockSetFilesRepository> setFiles = std::make_shared<MockSetFilesRepository>();
    std::shared_ptr<MockDocumentsRepository> documents = std::make_shared<MockDocumentsRepository>();
    std::shared_ptr<MockStudyActivityRepository> activity = std::make_shared<MockStudyActivityRepository>();
    std::shared_ptr<FakeSavedExhibits> exhibits = std::make_shared<FakeSavedExhibits>();
};

// Runs an operation that reports its end through `done` and waits for it.
template <class Start>
void await(Start start)
{
    bool finished = false;
    start([&finished](auto&&...) { finished = true; });
    ASSERT_TRUE(processEventsUntil([&] { return finished; }));
}

} // namespace sorvel::testing
