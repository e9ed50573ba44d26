/*
 * Sets up everything an onboarding flow test runs on. The constructor makes the staging folder and
 * gathers the fakes into the model's dependencies; makeModel then builds a model over them with
 * the manual clock and the seeded random source, and finished flows land in completions through
 * the callback it passes. The fake upload queue hands out snapshots through a feed and remembers
 * one intent, while the log listener turns the feature log into a list that tests can count. The
 * other helpers make files, drafts and records with values the tests rely on.
 */
#include "OnboardingFlowFixture.h"

#include "SorvelData/Uploads/UploadSnapshotFeed.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "support/TestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

namespace sorvel::testing {

// The mutex guards the intent alone; the feed is called without it.
struct FakeDurableUploads::State {
    UploadSnapshotFeed feed;
    mutable std::mutex mutex;
    std::optional<UploadIntent> intent;
};

FakeDurableUploads::FakeDurableUploads() : state_(std::make_unique<State>()) {}
// Defined here because destroying the unique_ptr needs the complete State, which the header only
// declares.
FakeDurableUploads::~FakeDurableUploads() = default;

void FakeDurableUploads::publish(QList<DurableUploadSnapshot> snapshots) { state_->feed.publish(std::move(snapshots)); }

QList<DurableUploadSnapshot> FakeDurableUploads::snapshots() const { return state_->feed.current(); }

std::unique_ptr<DurableUploadSnapshotsSubscription> FakeDurableUploads::snapshotsPublisher(QObject* context,
                                                                                          SnapshotsReceiver receiver)
{
    log.add(QStringLiteral("subscribe"));
    return state_->feed.subscribe(context, std::move(receiver));
}

QUuid FakeDurableUploads::enqueueUpload(const QString& fileURL, const QString& setId, const UploadIntent& intent,
                                        const QUuid& uploadId)
{
    log.add(QStringLiteral("enqueue %1 %2").arg(setId, QFileInfo(fileURL).fileName()));
    {
        // The lock ends with this block, before onEnqueue runs, so a hook may call lastIntent
        // without blocking on a mutex its own thread holds. The intent also stays recorded when
        // the hook throws.
        std::lock_guard lock(state_->mutex);
        state_->intent = intent;
    }
    onEnqueue();
    return uploadId;
}

std::optional<UploadIntent> FakeDurableUploads::lastIntent() const
{
    std::lock_guard lock(state_->mutex);
    return state_->intent;
}

FeatureLogEvents::FeatureLogEvents()
{
    // The sink keeps its own reference to the list, so the list lives as long as the sink does,
    // even past this object.
    FeatureLog::setSink([log = log_](const QString& level, const QString& event, const QString& message) {
        log->add(level + u' ' + event + u' ' + message);
    });
}

// Clears the sink whoever set it last, so two of these objects must not overlap in life.
FeatureLogEvents::~FeatureLogEvents() { FeatureLog::setSink(nullptr); }

QStringList FeatureLogEvents::entries() const
{
    FeatureLog::flush();
    return log_->calls();
}

qsizetype FeatureLogEvents::count(const QString& event) const
{
    const QStringList all = entries();
    // Section 1 is the second word: "info saved draft 3" counts for "saved". The whole word has to
    // match, unlike CallLog::count, which takes a prefix.
    return std::count_if(all.begin(), all.end(), [&](const QString& entry) { return entry.section(u' ', 1, 1) == event; });
}

OnboardingFlowTest::OnboardingFlowTest()
{
    ensureCoreApplication();
    stagingRoot = folder.filePath(QStringLiteral("Application Support/OnboardingMaterials"));
    QDir().mkpath(stagingRoot);
    // A test that wants further services, such as the push ones, adds them to this value before
    // the model is made.
    dependencies = OnboardingFeatureDependencies{
        .onboardingRepository = onboarding,
        .uploadsRepository = uploads,
        .draftRepository = drafts,
        .setFilesRepository = setFiles,
        .documentsRepository = documents,
        .quizDependencies = QuizFeatureDependencies{.quizzesRepository = quizzes},
    };
}

OnboardingFlowTest::~OnboardingFlowTest() = default;

std::unique_ptr<OnboardingContainerViewModel> OnboardingFlowTest::makeModel()
{
    // The callback writes to this fixture's list, so the model must not outlive the fixture.
    return std::make_unique<Model>(
        dependencies, [this](const std::optional<OnboardingCompletionDestination>& destination) { completions.append(destination); },
        OnboardingViewModelServices{.clock = clock, .random = random, .zone = QTimeZone::utc(), .stagingRoot = stagingRoot});
}

void OnboardingFlowTest::finish(const TaskHandle& handle)
{
    // An invalid handle counts as ended. On a timeout the assertion leaves this function only: the
    // failure is recorded and the calling test goes on.
    ASSERT_TRUE(processEventsUntil([&] { return !handle.isValid() || handle.isFinished(); }, std::chrono::seconds(20)));
    QCoreApplication::processEvents();
    // Handlers run in the first round may post more work; this round lets that run too.
    QCoreApplication::processEvents();
}

QString OnboardingFlowTest::makePdf(const QString& name, qint64 bytes) const
{
    const QString path = folder.filePath(QStringLiteral("picked/") + name);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        // Files of other names hold other bytes: a byte copy of a picked file is not added again.
        file.write("%PDF-1.4\n%" + name.toUtf8() + "\n");
        // Growing the file after the write fills the rest with zeros, so a large size costs
        // little. A size below the header's length would cut the header.
        file.resize(bytes);
    }
    return path;
}

QString OnboardingFlowTest::dayKey(int daysFromToday) const
{
    // Counted from the manual clock: at its start on 2026-01-05, 1 gives "2026-01-06" and 30 gives
    // "2026-02-04". Once a test has advanced the clock past midnight, the same argument gives a
    // later key.
    return formatDateKey(clock->now().addDays(daysFromToday), QTimeZone::utc());
}

OnboardingDraft OnboardingFlowTest::readyToSubmitDraft() const
{
    OnboardingDraft draft;
    draft.noMaterialsYet = true;
    draft.noMaterialsSubjectName = QStringLiteral("Biology");
    draft.studyTrack = OnboardingStudyTrack::course_or_degree;
    draft.major = QStringLiteral("Biology");
    draft.pureLearningMode = true;
    // With this index a hosted model opens on Step::track.
    draft.lastStepIndex = 2;
    draft.setUpcomingExams({{QStringLiteral("Exam"), dayKey(30)}}, clock->now(), QTimeZone::utc());
    return draft;
}

OnboardingMaterialFile OnboardingFlowTest::stagedFile(const QString& name, const std::optional<QString>& hash) const
{
    // The fresh UUID folder lets the same name be staged twice without one file overwriting the
    // other.
    const QString path = stagingRoot + QStringLiteral("/batch/") + QUuid::createUuid().toString(QUuid::WithoutBraces) + u'/' + name;
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write("%PDF-1.4\n");
    // The 9 is the length of the header written above, line break included, so the record agrees
    // with the file on disk.
    return OnboardingMaterialFile{.id = QUuid::createUuid(), .fileName = name, .localURL = QUrl::fromLocalFile(path),
                                  .byteCount = 9, .fileHash = hash};
}

SetFile OnboardingFlowTest::readyRecord(const QString& hash, const QString& name)
{
    SetFile file;
    file.id = hash;
    file.fileName = name;
    file.ingestState = SetFileIngestState::ready;
    return file;
}

} // namespace sorvel::testing
