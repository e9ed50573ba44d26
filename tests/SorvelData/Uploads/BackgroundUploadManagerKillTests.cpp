// A child process (this test binary again) uploads files through the manager to a loopback uploads
// server that outlives it, acting as a learner does: it adds each file, adds again a file whose
// upload is blocked for want of its copy, and clears such uploads from the list. It is killed with
// SIGKILL at random moments and started again. At the end every file is on the server exactly once,
// no part file or credential is left, and the purge a day later takes the records and copies.
//
// SORVEL_UPLOAD_KILLS sets the number of kills (default 30).
#include "UploadManagerFixture.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QSaveFile>

#include "SorvelDomain/Foundation/Text.h"

#include <cstdio>
#include <random>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

constexpr int fileCount = 6;
// Set by the parent test, and looked for by the child test, which skips itself without it.
const char* const childVariable = "SORVEL_UPLOAD_KILL_CHILD";

// Credentials in a JSON file, so they outlive a kill as the keychain's do.
class FileCredentialStore final : public UploadCredentialStoring {
public:
    explicit FileCredentialStore(QString path) : path_(std::move(path)) {}
    void saveCredential(const QString& credential, const QString& account) override
    {
        // Held over the whole read, change and write, so two saves at the same time cannot lose
        // one another's entry.
        std::lock_guard lock(mutex_);
        QJsonObject all = readLocked();
        all.insert(account, credential);
        writeLocked(all);
    }
    std::optional<QString> readCredential(const QString& account) override
    {
        std::lock_guard lock(mutex_);
        const QJsonValue value = readLocked().value(account);
        // A missing account gives an undefined value, which is not a string and so reads as no
        // credential.
        return value.isString() ? std::optional(value.toString()) : std::nullopt;
    }
    void deleteCredential(const QString& account) override
    {
        std::lock_guard lock(mutex_);
        QJsonObject all = readLocked();
        all.remove(account);
        writeLocked(all);
    }
    QJsonObject all()
    {
        std::lock_guard lock(mutex_);
        return readLocked();
    }

private:
    QJsonObject readLocked() const
    {
        QFile file(path_);
        // A file that is missing or cannot be opened counts as an empty store, as on the first
        // run.
        return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
    }
    void writeLocked(const QJsonObject& all) const
    {
        // QSaveFile writes beside the target and renames on commit, so a kill in the middle of a
        // write leaves the previous credentials whole.
        QSaveFile file(path_);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(QJsonDocument(all).toJson());
            file.commit();
        }
    }
    QString path_;
    std::mutex mutex_;
};

// One line of the child's report to its parent. The flush is needed because stdout is a pipe here
// and buffered: a line still in the buffer would be lost with the kill.
void say(const QByteArray& line)
{
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

BuildConfig serverConfig(const QString& base)
{
    BuildConfig config;
    config.environment = BuildConfig::EnvironmentName::development;
    config.apiBaseURL = QUrl(base);
    config.uploadsBaseURL = QUrl(base);
    return config;
}

// Journal and credentials both live under root, so a manager made later with the same root, in
// another process too, picks up where the last one stopped.
std::shared_ptr<BackgroundUploadManager> makeManager(const QString& root, std::shared_ptr<Clock> clock, quint64 seed)
{
    auto journal = std::make_shared<DurableUploadJournal>(root + "/DurableUploads", clock);
    return BackgroundUploadManager::make({.journal = journal,
                                          .credentials = std::make_shared<FileCredentialStore>(root + "/credentials.json"),
                                          .clock = clock,
                                          .random = std::make_shared<SeededRandom>(seed)});
}

// The learner: "ID <file> <upload id>" before an upload id is used for a file, "READY" once active,
// "DONE" once every file is accepted.
void runChild()
{
    const QString root = qEnvironmentVariable("SORVEL_UPLOAD_KILL_ROOT");
    const QStringList files = qEnvironmentVariable("SORVEL_UPLOAD_KILL_FILES").split(';');
    // Upload ids by file index. Those reported by earlier runs come back through the environment
    // as "0=<id>;3=<id>".
    QMap<int, QUuid> ids;
    for (const QString& entry : qEnvironmentVariable("SORVEL_UPLOAD_KILL_IDS").split(';', Qt::SkipEmptyParts))
        ids.insert(entry.section('=', 0, 0).toInt(), QUuid(entry.section('=', 1)));
    // The process id as seed gives successive children different random sequences.
    auto manager = makeManager(root, Clock::system(), quint64(QCoreApplication::applicationPid()));
    manager->activate("learner", serverConfig(qEnvironmentVariable("SORVEL_UPLOAD_KILL_SERVER")),
                      FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }), "kill-1");
    // Running work holds a reference to the manager, so a count of one means that the pass started
    // by activation has ended.
    UploadManagerFixture::waitUntil([&] { return manager.use_count() == 1; });
    say("READY");
    // The id is printed before the manager sees it. If the kill lands inside enqueueUpload, the
    // parent still knows the id and hands it to the next child, which then goes on with the same
    // upload instead of making a second one.
    const auto add = [&](int file, const QUuid& id) {
        ids[file] = id;
        say("ID " + QByteArray::number(file) + ' ' + durableUploadIdText(id).toLatin1());
        try {
            manager->enqueueUpload(files[file], "set-1", {}, id);
        } catch (const std::exception&) {
            // Shown in the list; the loop below acts on it.
        }
    };
    // Files that already have an id from an earlier run are left to the loop below, which looks
    // for them in the manager's list.
    for (int file = 0; file < files.size(); ++file)
        if (!ids.contains(file))
            add(file, QUuid::createUuid());
    for (;;) {
        QMap<QUuid, DurableUploadSnapshot> shown;
        for (const DurableUploadSnapshot& s : manager->snapshots())
            shown.insert(s.uploadId, s);
        // Counted afresh on each turn from a single list, so the child is done when that one list
        // shows all the files accepted.
        int accepted = 0;
        for (int file = 0; file < files.size(); ++file) {
            const auto s = shown.find(ids.value(file));
            if (s == shown.end()) {
                add(file, ids.value(file)); // never journalled before a kill: added again under its id
            } else if (s->phase == DurableUploadPhase::blocked && s->repair == DurableUploadRepair::replaceFile) {
                // The new upload is added before the blocked one is removed. A kill between the
                // two leaves a blocked upload that no file refers to, and the sweep further down
                // clears it in a later run. The other order could leave the file with no upload at
                // all.
                const QUuid old = s->uploadId;
                add(file, QUuid::createUuid());
                manager->removeUpload(old);
            } else if (s->phase == DurableUploadPhase::blocked) {
                // Other blocks keep their staged copy and their id, so a retry is enough. It is
                // asked for again on each turn in which the upload is still shown as blocked.
                manager->retryUpload(s->uploadId);
            } else if (s->phase == DurableUploadPhase::accepted) {
                ++accepted;
            }
        }
        // Uploads of files added again after a kill are cleared from the list.
        for (const DurableUploadSnapshot& s : shown)
            if (!ids.values().contains(s.uploadId) && s.phase == DurableUploadPhase::blocked)
                manager->removeUpload(s.uploadId);
        if (accepted == files.size())
            break;
        std::this_thread::sleep_for(20ms);
    }
    say("DONE");
    // Stays alive after the work is done, so that a kill due later still finds a running process
    // and counts.
    if (qEnvironmentVariableIsSet("SORVEL_UPLOAD_KILL_STAY")) // until the kill
        std::this_thread::sleep_for(std::chrono::hours(1));
    // Parts and credential are removed after acceptance, in the background. Leaving before that
    // ends would let the parent find them still there.
    UploadManagerFixture::waitUntil([&] { return manager.use_count() == 1; });
}

} // namespace

TEST(BackgroundUploadManagerKillChild, Learner)
{
    // In an ordinary run of the test binary this test is skipped; the parent below starts it by
    // name with the variable set.
    if (!qEnvironmentVariableIsSet(childVariable))
        GTEST_SKIP() << "runs as the child of the kill test";
    ensureCoreApplication();
    runChild();
}

TEST(BackgroundUploadManagerKill, EveryFileArrivesOnceThroughKills)
{
    ensureCoreApplication();
    const int kills = qEnvironmentVariableIsSet("SORVEL_UPLOAD_KILLS") ? qEnvironmentVariableIntValue("SORVEL_UPLOAD_KILLS") : 30;
    LoopbackServer http;
    LoopbackUploadsServer server(http);
    {
        std::lock_guard lock(server.mutex);
        // Slow enough that the kills land while parts are on their way.
        server.partSize = 32 * 1024;
        server.partDelay = 80ms;
        // Parts 0, 3, 6 and so on go through the service, the others to signed URLs, so kills hit
        // both routes.
        server.signedParts = [](qint64 part) { return part % 3 != 0; };
    }
    QTemporaryDir dir;
    // The sizes run from 300'000 to 787'655 bytes, which is 10 to 25 parts of 32 KiB. As no two
    // are equal, the server's finished copies can be told apart by content.
    QStringList files;
    for (int i = 0; i < fileCount; ++i)
        files.append(writePatternFile(dir, QString("File %1.pdf").arg(i), 300'000 + i * 97'531));

    QMap<int, QString> ids;
    // A fixed seed repeats the same delays in each run, though where in the upload a kill lands
    // still depends on timing.
    std::mt19937_64 random(0x5eed);
    int killed = 0;
    bool done = false;
    // Runs one child to its end, killing it the given time after it is ready, or letting it finish
    // when no time is given. It carries the ids the child printed over into the next run.
    const auto runOnce = [&](std::optional<std::chrono::milliseconds> killAfter) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(childVariable, "1");
        environment.insert("SORVEL_UPLOAD_KILL_ROOT", dir.path());
        environment.insert("SORVEL_UPLOAD_KILL_SERVER", http.baseUrl().toString());
        environment.insert("SORVEL_UPLOAD_KILL_FILES", files.join(';'));
        QStringList idList;
        for (auto it = ids.constBegin(); it != ids.constEnd(); ++it)
            idList.append(QString::number(it.key()) + '=' + it.value());
        environment.insert("SORVEL_UPLOAD_KILL_IDS", idList.join(';'));
        if (killAfter)
            environment.insert("SORVEL_UPLOAD_KILL_STAY", "1");
        child.setProcessEnvironment(environment);
        // Stderr goes straight to this test's own, while stdout stays a pipe and carries the
        // child's lines.
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=BackgroundUploadManagerKillChild.Learner"});
        EXPECT_TRUE(child.waitForStarted());
        QByteArray output;
        const auto readLines = [&] {
            output += child.readAllStandardOutput();
            // Looks for the whole line in everything read so far, because one read can end in the
            // middle of a line. Once set, done outlasts the run.
            done = done || output.contains("\nDONE\n") || output.startsWith("DONE\n");
        };
        const auto started = std::chrono::steady_clock::now();
        // The delay before the kill counts from READY, after the child's first pass. The 20
        // seconds and the state check keep a child that never gets there from holding up the test.
        while (!output.contains("READY") && child.state() == QProcess::Running &&
               std::chrono::steady_clock::now() - started < 20s) {
            child.waitForReadyRead(50);
            readLines();
        }
        if (killAfter) {
            const auto until = std::chrono::steady_clock::now() + *killAfter;
            // Reading in short waits keeps the pipe from filling and puts the kill within a few
            // milliseconds of its time.
            while (std::chrono::steady_clock::now() < until && child.state() == QProcess::Running) {
                child.waitForReadyRead(5);
                readLines();
            }
            if (child.state() == QProcess::Running) {
                child.kill();
                ++killed;
            }
        }
        // For a run without a kill, this minute is all the time the child has to finish the files.
        child.waitForFinished(60'000);
        // Takes what arrived between the last read and the end of the process, which may hold an
        // ID line.
        readLines();
        for (const QByteArray& line : output.split('\n')) {
            if (line.startsWith("ID ")) {
                const QList<QByteArray> parts = line.split(' ');
                // Lines are taken in order, so when a file was added again its latest id replaces
                // the earlier one.
                ids.insert(parts[1].toInt(), QString::fromLatin1(parts[2]));
            }
        }
        return child.exitStatus();
    };

    // Delays run from 0 to 299 ms after READY. A child that ends by itself is not counted, hence
    // up to three rounds for each wanted kill.
    for (int round = 0; killed < kills && round < kills * 3; ++round)
        runOnce(std::chrono::milliseconds(random() % 300));
    EXPECT_EQ(killed, kills);
    // Skipped when a killed child had already printed DONE; otherwise up to three runs are left to
    // finish undisturbed.
    for (int round = 0; round < 3 && !done; ++round) {
        done = false;
        EXPECT_EQ(runOnce(std::nullopt), QProcess::NormalExit);
    }
    ASSERT_TRUE(done) << "the last run did not finish every file";

    for (const QString& file : files)
        EXPECT_EQ(server.finishedCopies(UploadManagerFixture::bytesOf(file)), 1) << file.toStdString();
    int finished = 0;
    // Sums over all uploads the server knows, abandoned ones included, so a second assembly under
    // another id would show here.
    for (const auto& upload : server.allUploads())
        finished += upload.assemblies;
    EXPECT_EQ(finished, fileCount);
    const QString account = dir.path() + "/DurableUploads/" + text::safePathComponent(QStringLiteral("learner"));
    EXPECT_TRUE(QDir(account + "/parts").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    EXPECT_TRUE(FileCredentialStore(dir.path() + "/credentials.json").all().isEmpty());
    // The records outlive the upload: exactly one for each file, with none left from the uploads
    // that were replaced.
    EXPECT_EQ(QDir(account + "/jobs").entryList(QDir::Files).size(), fileCount);

    // A day later the purge takes the records and their copies.
    auto later = std::make_shared<ManualClock>(QDateTime::currentDateTimeUtc().addSecs(86'400 + 600));
    // A record goes once its receipt is more than 86'400 seconds old; the 600 more put the
    // receipts well past that.
    auto manager = makeManager(dir.path(), later, 1);
    manager->activate("learner", serverConfig(http.baseUrl().toString()), nullptr, "kill-1");
    EXPECT_TRUE(UploadManagerFixture::waitUntil([&] { return manager.use_count() == 1; }));
    EXPECT_TRUE(QDir(account + "/jobs").entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(account + "/sources").entryList(QDir::AllEntries | QDir::NoDotAndDotDot).isEmpty());
    // Copied under the lock, since the server's own threads change the counter.
    const int admissions = [&] {
        std::lock_guard lock(server.mutex);
        return server.sessions;
    }();
    std::printf("[ kills    ] %d kills, %d admissions, %zu uploads on the server\n", killed, admissions,
                server.allUploads().size());
}
