/*
 * Declares the fakes and the fixture that onboarding tests drive the flow with. Where a fake has a
 * replaceable function, it logs the call first and then runs the function, so a test can change a
 * reply, throw from it or hold it back and still find the call in the log. The fixture shares the
 * fakes with the model it makes. A test therefore sets the functions, drives the model, and then
 * reads the logs, the stored draft or the completions.
 */
#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/DurableUploadCoordinating.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/PushNotificationRepository.h"
#include "SorvelFeatureContracts/Clients/ServiceProtocols.h"
#include "SorvelFeatureOnboarding/Flow/OnboardingContainerViewModel.h"
#include "support/Mocks/DocumentsRepositoryMock.h"
#include "support/Mocks/OnboardingRepositoryMock.h"
#include "support/Mocks/QuizzesRepositoryMock.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Gate.h"
#include "support/Mocks/UploadsRepositoryMock.h"

#include "SorvelDomain/Core/SorvelError.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <condition_variable>
#include <mutex>

namespace sorvel::testing {

// What a fake was asked, in order; any thread.
class CallLog {
public:
    void add(const QString& call)
    {
        std::lock_guard lock(mutex_);
        calls_.append(call);
    }
    // Returns a copy made under the lock, so the caller can walk it while other threads go on
    // adding.
    QStringList calls() const
    {
        std::lock_guard lock(mutex_);
        return calls_;
    }
    // Matches the start of the entry, not a whole word. With "upload set-1 a.pdf" and
    // "uploadWithIntent set-1 a.pdf r1" logged, "upload" counts 2 and "upload " with the space
    // counts 1.
    qsizetype count(const QString& prefix) const
    {
        std::lock_guard lock(mutex_);
        return std::count_if(calls_.begin(), calls_.end(), [&](const QString& call) { return call.startsWith(prefix); });
    }

private:
    mutable std::mutex mutex_;
    QStringList calls_;
};

// The device's draft store in memory; the model uses it on the GUI thread only.
class MemoryDraftRepository final : public OnboardingDraftRepository {
public:
    // Empty until the first save and again after a clear. A test may fill it beforehand to play a
    // draft left from an earlier run.
    std::optional<OnboardingDraft> stored;
    // Goes up on a save of an unchanged draft too, so tests compare it with a value read earlier
    // to see how many saves an action caused.
    int saves = 0;
    int clears = 0;

    std::optional<OnboardingDraft> loadDraft() override { return stored; }
    void saveDraft(const OnboardingDraft& draft) override
    {
        stored = draft;
        ++saves;
    }
    void clearDraft() override
    {
        stored.reset();
        ++clears;
    }
};

// The onboarding calls the flow makes beside the record and the submission.
class FakeOnboardingRepository : public OnboardingRepositoryMock {
public:
    CallLog log;
    std::function<QList<OnboardingStudyOption>()> onStudyOptions = [] { return QList<OnboardingStudyOption>(); };
    // Gives the same id for any name, so two subjects created in one test share "set-1" unless the
    // function is replaced.
    std::function<QString(const QString&)> onCreateSubject = [](const QString&) { return QStringLiteral("set-1"); };
    std::function<OnboardingCurriculumResolution(const QString&)> onResolve = [](const QString&) {
        return OnboardingCurriculumResolution{};
    };
    // The default identity lists no files. Nothing of the batch is pending then, and a poll ends
    // after a single fetch.
    std::function<UploadIdentity(const QString&)> onIdentity = [](const QString&) { return UploadIdentity{}; };

    QList<OnboardingStudyOption> studyOptions() override
    {
        log.add(QStringLiteral("studyOptions"));
        return onStudyOptions();
    }
    QString createMaterialSubject(const QString& name) override
    {
        log.add(QStringLiteral("createSubject ") + name);
        return onCreateSubject(name);
    }
    OnboardingCurriculumResolution resolveCurriculum(const QString& input) override
    {
        log.add(QStringLiteral("resolve ") + input);
        return onResolve(input);
    }
    // Echoes the chosen id as the display name: confirming "c1" gives a curriculum with id "c1"
    // and name "c1", whatever the input was.
    std::function<OnboardingCurriculum(const QString& input, const QString& id)> onConfirm = [](const QString&, const QString& id) {
        return OnboardingCurriculum{.id = id, .displayName = id};
    };
    OnboardingCurriculum confirmCurriculum(const QString& input, const QString& curriculumId) override
    {
        log.add(QStringLiteral("confirm %1 %2").arg(input, curriculumId));
        return onConfirm(input, curriculumId);
    }
    UploadIdentity fetchUploadIdentity(const QString& setId) override
    {
        log.add(QStringLiteral("identity ") + setId);
        return onIdentity(setId);
    }
    std::function<void(const QList<QString>& keys)> onMarks = [](const QList<QString>&) {};
    void addGuideMarks(const QList<QString>& keys) override
    {
        // The keys share one entry, as in "marks a,b", so the log counts calls and not keys. An
        // empty list still logs "marks " with nothing behind it.
        log.add(QStringLiteral("marks ") + keys.join(u','));
        onMarks(keys);
    }
};

// Answers for the ingest progress of a file. The set id reaches neither the log nor the function,
// so tests tell files apart by hash alone.
class FakeSetFilesRepository : public SetFilesRepositoryMock {
public:
    CallLog log;
    // An empty optional by default: no progress is known for the file.
    std::function<std::optional<UploadIngestProgress>(const QString& hash)> onIngest = [](const QString&) {
        return std::optional<UploadIngestProgress>();
    };

    std::optional<UploadIngestProgress> fetchUploadIngestProgress(const QString&, const QString& hash) override
    {
        log.add(QStringLiteral("ingest ") + hash);
        return onIngest(hash);
    }
};

// Plays the upload server. The two upload calls share onUpload but log different words, so a test
// can tell from the log which one the flow chose.
class FakeUploadsRepository : public UploadsRepositoryMock {
public:
    CallLog log;
    // Both upload calls; the request id is set for the onboarding plan's upload.
    std::function<UploadedPdf(const QString& path, const std::optional<QString>& requestId, const UploadProgressHandler&)>
        onUpload = [](const QString& path, const std::optional<QString>&, const UploadProgressHandler&) {
            // The hash comes from the file name and not the content: "/x/Notes.pdf" gives
            // "hash-Notes.pdf", and so does a Notes.pdf in another folder.
            return UploadedPdf{.fileHash = QStringLiteral("hash-") + QFileInfo(path).fileName(), .fileName = QFileInfo(path).fileName()};
        };
    std::function<void(const QString& hash)> onRetry = [](const QString&) {};
    std::function<void(const QString& hash, SetFileQuestionBank::Mode)> onMode = [](const QString&, SetFileQuestionBank::Mode) {};

    UploadedPdf uploadPdf(const QString& setId, const QString& path, const UploadProgressHandler& progress) override
    {
        log.add(QStringLiteral("upload %1 %2").arg(setId, QFileInfo(path).fileName()));
        // No request id marks the plain upload for an onUpload that treats the two differently.
        return onUpload(path, std::nullopt, progress);
    }
    UploadedPdf uploadOnboardingPdf(const QString& setId, const QString& path, const QString& requestId,
                                    const UploadProgressHandler& progress) override
    {
        log.add(QStringLiteral("uploadWithIntent %1 %2 %3").arg(setId, QFileInfo(path).fileName(), requestId));
        return onUpload(path, requestId, progress);
    }
    void retryPreparation(const QString& setId, const QString& hash, const std::optional<QString>&,
                          const std::optional<QString>&) override
    {
        // The two optional arguments are dropped, so a test cannot see from the log or onRetry
        // what the flow passed for them.
        log.add(QStringLiteral("retry %1 %2").arg(setId, hash));
        onRetry(hash);
    }
    void setQuestionBankMode(const QString&, const QString& hash, SetFileQuestionBank::Mode mode) override
    {
        // Logs the hash first and leaves the set id out, unlike the upload and retry entries.
        log.add(QStringLiteral("mode %1 %2").arg(hash, toRaw(mode)));
        onMode(hash, mode);
    }
};

// Plays the system's permission prompt. The status and the answer are independent: a granted
// request leaves the status as it was, and a test that needs it to follow changes it itself.
class FakePushPermissionService final : public PushPermissionService {
public:
    CallLog log;
    QString status = QStringLiteral("notDetermined");
    bool grants = true;

    bool requestAuthorization() override
    {
        log.add(QStringLiteral("request"));
        return grants;
    }
    QString authorizationStatus() override { return status; }
    void registerForRemoteNotifications() override { log.add(QStringLiteral("register")); }
    void clearDeliveredNotifications() override {}
};

// Takes the notification preferences and keeps the last ones accepted. Device registration and
// authorization reports do nothing and leave no log entry.
class FakePushNotificationRepository final : public PushNotificationRepository {
public:
    CallLog log;
    // Public so that a test can hold it while reading saved, which an update may be writing on
    // another thread.
    std::mutex mutex;
    std::optional<NotificationPreferences> saved;
    // Read without the mutex, so it has to be set before an update can run.
    bool fails = false;
    // Runs before the preferences are taken (a gate that holds the reply, say).
    std::function<void()> onUpdate = [] {};

    void registerDevice(const QString&) override {}
    void unregisterDevice(const QString&) override {}
    NotificationPreferences fetchPreferences() override { return {}; }
    NotificationPreferences updatePreferences(const NotificationPreferences& preferences) override
    {
        log.add(QStringLiteral("preferences"));
        // Called before the lock is taken, so a hook that waits does not block a test reading
        // saved.
        onUpdate();
        // A failed update is still in the log, but saved keeps its earlier value.
        if (fails)
            throw SorvelError::network(QStringLiteral("offline"));
        std::lock_guard lock(mutex);
        saved = preferences;
        return preferences;
    }
    void reportAuthorization(const QString&) override {}
};

// The durable upload queue as the flow sees it: snapshots published by the test.
class FakeDurableUploads final : public DurableUploadCoordinating {
public:
    FakeDurableUploads();
    ~FakeDurableUploads() override;

    CallLog log;
    // Thrown by enqueueUpload when set (a refused admission, say).
    std::function<void()> onEnqueue = [] {};

    void publish(QList<DurableUploadSnapshot> snapshots);
    QList<DurableUploadSnapshot> snapshots() const override;
    std::unique_ptr<DurableUploadSnapshotsSubscription> snapshotsPublisher(QObject* context, SnapshotsReceiver receiver) override;
    QUuid enqueueUpload(const QString& fileURL, const QString& setId, const UploadIntent& intent, const QUuid& uploadId) override;
    // Cancel, retry and remove change nothing and are not logged; the snapshots change only when
    // the test publishes new ones.
    void cancelUpload(const QUuid&) override {}
    void retryUpload(const QUuid&) override {}
    void removeUpload(const QUuid&) override {}
    void reconcileUploads() override { log.add(QStringLiteral("reconcile")); }
    // The intent of the last enqueued upload.
    std::optional<UploadIntent> lastIntent() const;

private:
    // Defined in the source file, which keeps the feed's type out of this header.
    struct State;
    std::unique_ptr<State> state_;
};

// The feature log's entries while it lives, as "LEVEL event message".
class FeatureLogEvents {
public:
    // Installs the sink, so events logged before the object exists are not in its list.
    FeatureLogEvents();
    ~FeatureLogEvents();
    // Waits for the log's queue, then lists what reached it.
    QStringList entries() const;
    qsizetype count(const QString& event) const;

private:
    // Shared with the sink, which may still hold it when this object goes.
    std::shared_ptr<CallLog> log_ = std::make_shared<CallLog>();
};

// A model over fakes, the manual clock and a staging folder in a temporary directory. The zone is
// UTC and the clock starts on 2026-01-05 at 12:00.
class OnboardingFlowTest : public ::testing::Test {
protected:
    using Model = OnboardingContainerViewModel;
    using Step = Model::Step;

    OnboardingFlowTest();
    ~OnboardingFlowTest() override;

    std::unique_ptr<Model> makeModel();
    // Processes events until the flow ended and what it posted ran.
    static void finish(const TaskHandle& handle);
    // A PDF of `bytes` bytes in the temporary folder (sparse: nothing is written but its end).
    QString makePdf(const QString& name, qint64 bytes = 1024) const;
    // Keys of future days as the draft keeps them.
    QString dayKey(int daysFromToday) const;
    // A learner without materials on the goal step (Biology, an exam 30 days ahead), ready to submit.
    OnboardingDraft readyToSubmitDraft() const;
    // A file with a hash counts as already on the server. One without a hash is still to be sent,
    // and it holds back the identity poll for the whole batch.
    OnboardingMaterialFile stagedFile(const QString& name, const std::optional<QString>& hash = std::nullopt) const;

public:
    // Public and static, so it can be called where no fixture object is at hand.
    static SetFile readyRecord(const QString& hash, const QString& name = QStringLiteral("Notes.pdf"));

protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // The seed is fixed, so what the model draws repeats from run to run.
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(7);
    // Removed with its contents when the fixture ends; paths from makePdf and stagedFile are dead
    // after that.
    QTemporaryDir folder;
    QString stagingRoot;
    std::shared_ptr<MemoryDraftRepository> drafts = std::make_shared<MemoryDraftRepository>();
    // NiceMock silences the warnings for calls a test sets no expectation on, which the flow makes
    // as a matter of course.
    std::shared_ptr<::testing::NiceMock<FakeOnboardingRepository>> onboarding =
        std::make_shared<::testing::NiceMock<FakeOnboardingRepository>>();
    std::shared_ptr<::testing::NiceMock<FakeSetFilesRepository>> setFiles =
        std::make_shared<::testing::NiceMock<FakeSetFilesRepository>>();
    std::shared_ptr<::testing::NiceMock<FakeUploadsRepository>> uploads =
        std::make_shared<::testing::NiceMock<FakeUploadsRepository>>();
    std::shared_ptr<MockDocumentsRepository> documents = std::make_shared<MockDocumentsRepository>();
    std::shared_ptr<MockQuizzesRepository> quizzes = std::make_shared<MockQuizzesRepository>();
    // Handed to the model when it is made, so changes belong before makeModel.
    OnboardingFeatureDependencies dependencies;
    // Has one entry per completion. An empty optional is an entry too, for a flow that ended
    // without a destination, so the size tells how often onboarding completed.
    QList<std::optional<OnboardingCompletionDestination>> completions;
};

} // namespace sorvel::testing
