#pragma once

#include "../APIs/ChunkedUploadServer.h"
#include "SorvelData/Uploads/BackgroundUploadManager.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelData/Uploads/UploadStagingStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "support/TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace sorvel::testing {

// A volume with room to spare that runs a hook while a file is staged (after the copy's folder is
// made, before a byte is copied): the moment to sign out, cancel or reconcile in the middle.
class StagingHook final : public FreeSpaceReader {
public:
    std::optional<qint64> availableBytes(const QString&) const override
    {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            hook = std::exchange(hook_, nullptr);
        }
        if (hook)
            hook();
        return qint64(1) << 40;
    }
    void once(std::function<void()> hook)
    {
        std::lock_guard lock(mutex_);
        hook_ = std::move(hook);
    }

private:
    mutable std::mutex mutex_;
    mutable std::function<void()> hook_;
};

// A manager over the real journal in a temporary folder, the real transport, the loopback uploads
// server, the manual clock and a seeded random source; user "user-1".
struct UploadManagerFixture : ::testing::Test {
    LoopbackServer http;
    LoopbackUploadsServer server{http};
    QTemporaryDir dir;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<DurableUploadJournal> journal = std::make_shared<DurableUploadJournal>(dir.filePath("DurableUploads"), clock);
    std::shared_ptr<StagingHook> staging = std::make_shared<StagingHook>();
    std::shared_ptr<InMemoryUploadCredentialStore> credentials = std::make_shared<InMemoryUploadCredentialStore>();
    std::shared_ptr<BackgroundUploadManager> manager;
    const QString user = "user-1";

    // Runs `step` under the server's lock: how the test reads and changes the server's state while
    // its threads may run.
    template <class Step>
    auto onServer(Step step)
    {
        std::lock_guard lock(server.mutex);
        return step();
    }
    int serverCount(int LoopbackUploadsServer::*counter)
    {
        return onServer([&] { return server.*counter; });
    }

    void SetUp() override
    {
        ensureCoreApplication();
        onServer([&] { server.partSize = 4096; });
        manager = BackgroundUploadManager::make(
            {.journal = journal,
             .staging = std::make_shared<UploadStagingStore>(journal, UploadStagingStore::defaultChunkBytes, staging),
             .credentials = credentials,
             .clock = clock,
             .random = std::make_shared<SeededRandom>(7)});
    }
    void TearDown() override
    {
        // Let the manager's own work end before the server and the folder go.
        waitUntil([&] { return manager.use_count() == 1; });
        manager.reset();
    }

    BuildConfig config() const
    {
        BuildConfig config;
        config.environment = BuildConfig::EnvironmentName::development;
        config.apiBaseURL = http.baseUrl();
        config.uploadsBaseURL = http.baseUrl();
        return config;
    }
    // Returns once the activation's reconciliation is over.
    void activate()
    {
        manager->activate(user, config(), FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }),
                          "test-1");
        EXPECT_TRUE(waitUntil([&] { return manager.use_count() == 1; }));
    }

    static bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(20))
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }

    std::optional<DurableUploadSnapshot> snapshotOf(const QUuid& id) const
    {
        for (const DurableUploadSnapshot& s : manager->snapshots())
            if (s.uploadId == id)
                return s;
        return std::nullopt;
    }
    bool waitForPhase(const QUuid& id, DurableUploadPhase phase)
    {
        return waitUntil([&] {
            const auto s = snapshotOf(id);
            return s && s->phase == phase;
        });
    }
    std::optional<DurableUploadRecord::Phase> phaseOf(const QUuid& id) const
    {
        const auto record = journal->load(id);
        return record ? std::optional(record->phase) : std::nullopt;
    }

    QString sourceFile(const QString& name, qint64 size) const { return writePatternFile(dir, name, size); }
    static QByteArray bytesOf(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // A record of `size` bytes already staged in `phase`; with `known` the server holds an open
    // upload for it and the credential is stored.
    DurableUploadRecord seed(const QUuid& id, DurableUploadRecord::Phase phase, qint64 size, bool known = true,
                             qint64 createdSecond = 0)
    {
        const QDateTime created = clock->now().addSecs(createdSecond);
        DurableUploadRecord record = DurableUploadRecord::make(id, user, "set-1", "Book.pdf", {}, created);
        const QString folder = journal->sourceURL(user, id);
        DurableUploadJournal::ensureDirectory(folder);
        QTemporaryDir scratch;
        const QString path = folder + "/Book.pdf";
        QFile::copy(writePatternFile(scratch, "Book.pdf", size), path);
        record.relativePath = journal->relativePath(user, path);
        record.fileSize = size;
        record.fileHash = sha256Hex(bytesOf(path));
        record.partSize = onServer([&] { return server.partSize; });
        record.phase = phase;
        if (known) {
            std::lock_guard lock(server.mutex);
            const std::string idText = durableUploadIdText(id).toStdString();
            LoopbackUploadsServer::Upload& upload = server.uploads[idText];
            upload.uploadId = idText;
            upload.fileHash = record.fileHash->toStdString();
            upload.fileName = "Book.pdf";
            upload.fileSize = size;
            upload.credential = "credential-seed";
            credentials->saveCredential("credential-seed", durableUploadIdText(id));
            record.credentialAccount = durableUploadIdText(id);
        }
        journal->save(record);
        return record;
    }
};

} // namespace sorvel::testing
