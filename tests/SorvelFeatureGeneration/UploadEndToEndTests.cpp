// A PDF chosen on a subject's upload list goes the whole way: handed to the real durable upload
// manager over its journal in a temporary folder, sent to the loopback uploads server, accepted,
// copied into the PDF cache for the reader, and followed until the server reports it prepared.
#include "UploadFakes.h"

#include "SorvelData/Uploads/UploadManagerFixture.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::Invoke;

TEST_F(UploadManagerFixture, AChosenPdfIsAcceptedPreparedAndKeptForTheReader)
{
    activate();
    UploadModelKit kit;
    const PdfCache cache(kit.folder.filePath("pdf-cache"), kit.clock);
    std::atomic<bool> prepared = false;
    ON_CALL(*kit.setFiles, fetchSetFilesWithPlanConfig(QString("set-1"))).WillByDefault(Invoke([&](const QString&) {
        // The server lists the file once it holds it, and it is ready after a while.
        QList<SetFile> files;
        std::lock_guard lock(server.mutex);
        for (const auto& [id, upload] : server.uploads) {
            if (upload.acceptedAt)
                files.append(serverFile(QString::fromStdString(upload.fileHash),
                                        prepared ? SetFileIngestState::ready : SetFileIngestState::processing, "Chapter 1.pdf"));
        }
        return files;
    }));
    UploadFeatureDependencies dependencies = kit.dependencies();
    dependencies.durableUploads = manager;
    dependencies.localDocumentStore = LocalDocumentStore([cache](const QUrl& file, const QString& hash, const std::optional<QString>&) {
        cache.storeCopy(file.toLocalFile(), hash, std::nullopt, std::nullopt);
    });
    UploadViewModel model(dependencies, "set-1", kit.statePath(), {.clock = kit.clock, .random = kit.random});
    model.surfaceDidAppear();

    const QString pdf = sourceFile("Chapter 1.pdf", 5 * 4096 + 11);
    {
        // A PDF by its first bytes, as the intake reads them.
        QFile file(pdf);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        file.write("%PDF-1.7\n");
    }
    model.addFiles({QUrl::fromLocalFile(pdf)}, UploadSourceKind::pdf);
    ASSERT_TRUE(processEventsUntil([&] { return model.uploadedFileHash().has_value(); }, std::chrono::seconds(30)));
    const QString hash = sha256Hex(bytesOf(pdf));
    EXPECT_EQ(model.uploadedFileHash(), hash);
    ASSERT_EQ(model.items().size(), 1);
    EXPECT_EQ(model.items()[0].state, UploadItem::State::succeeded);
    EXPECT_EQ(server.finishedCopies(bytesOf(pdf)), 1);

    // Kept for the reader under its content hash, byte for byte.
    ASSERT_TRUE(processEventsUntil([&] { return cache.cachedFilePath(hash, std::nullopt).has_value(); }));
    EXPECT_EQ(bytesOf(*cache.cachedFilePath(hash, std::nullopt)), bytesOf(pdf));

    // The monitor follows the file until the server says it is ready, then stops.
    ASSERT_TRUE(processEventsUntil([&] { return model.preparationFiles().size() == 1; }));
    EXPECT_TRUE(model.isMonitoring());
    prepared = true;
    ASSERT_TRUE(processEventsUntil([&] { return kit.clock->sleeperCount() >= 1; }));
    kit.clock->advance(std::chrono::seconds(3));
    ASSERT_TRUE(processEventsUntil([&] { return !model.isMonitoring(); }));
    EXPECT_EQ(model.countReadyItems(), 1);
}
