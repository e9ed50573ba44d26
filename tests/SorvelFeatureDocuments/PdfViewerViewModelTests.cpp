/*
 * Runs a PdfViewerViewModel against mocked services, a fake exhibit store and a clock that moves
 * only when told to. Most tests set the answers first, start one operation, then either await its
 * callback or turn the event loop until the state they look for appears. Where the order of two
 * answers matters, a promise holds one of them back while the test looks at the state in between.
 * The fixture's mocks, clock and cache folder are shared by the models of one test, so loops clear
 * expectations or count from a starting value.
 */
#include "ViewerFakes.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"
#include "support/Settle.h"

#include <future>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Return;
using ::testing::Throw;

namespace {

// The default id is the hash a model from makeModel() asks about, so a file built without an id is
// the model's own file. Passing another id builds a list in which that file is missing.
SetFile fileWith(std::optional<SetFileIngestState> state, std::optional<QString> sourceKind = std::nullopt,
                 std::optional<QString> failureReason = std::nullopt, const QString& id = QStringLiteral("hash"))
{
    SetFile file;
    file.id = id;
    file.ingestState = state;
    file.sourceKind = sourceKind;
    file.ingestFailureReason = failureReason;
    return file;
}

// The feature log's warnings while it lives, as "event message".
struct Warnings {
    // The sink is set for the whole feature log and captures this, so the object has to stay where
    // it is while it listens. The mutex guards lines, which the sink appends to and of() reads.
    Warnings()
    {
        FeatureLog::setSink([this](const QString& level, const QString& event, const QString& message) {
            std::lock_guard lock(mutex);
            if (level == u"WARN")
                lines << event + u' ' + message;
        });
    }
    // The destructor's body runs before the members go, so the sink is taken off while the mutex
    // and the list it uses still exist.
    ~Warnings() { FeatureLog::setSink(nullptr); }
    QStringList of(const QString& event)
    {
        // Flushed before the lock is taken: the sink takes the same mutex, so a line delivered
        // during the flush could not get in while it was held.
        FeatureLog::flush();
        std::lock_guard lock(mutex);
        // The filter matches text anywhere in a line. The trailing space keeps an event from also
        // matching a longer event name that begins with it.
        return lines.filter(event + u' ');
    }
    std::mutex mutex;
    QStringList lines;
};

struct PdfViewerModelTest : ::testing::Test, ViewerFixture {
    // Returns once the model has called done, so a test can check the final state straight after
    // it. Tests that look at the state during a load call loadDocument themselves.
    void load(PdfViewerViewModel& model)
    {
        await([&](auto done) { model.loadDocument(done); });
    }
    // The fingerprint is the part that tests vary: one that fits the cached copy spares the
    // download, and one stored with a download is what the copy is later looked up by.
    PdfViewUrl signedUrl(std::optional<QString> fingerprint = std::nullopt)
    {
        return PdfViewUrl{.url = QStringLiteral("https://files.example/x.pdf"), .fingerprint = fingerprint,
                          .fileName = QStringLiteral("Biology.pdf")};
    }
};

} // namespace

TEST_F(PdfViewerModelTest, ShowsTheCachedCopyBeforeAnyRequestAndKeepsAValidCopy)
{
    cacheCopy();
    // Read before the rename below, which leaves the size as it is. The server's fingerprint is
    // built from this number later on.
    const qint64 size = QFileInfo(cachedPath()).size();
    // The copy was stored without a fingerprint and hashes to its key only when the key is its
    // hash: store it under its own hash so the server's fingerprint validates it.
    const QString key = *PdfCache::entryKey(cachedPath());
    QFile::rename(cachedPath(), cachedPath(key));
    // The record lies beside the PDF under the same key and holds only a save time. With no
    // fingerprint in it, the copy has to be validated from the file itself.
    QFile meta(cacheFolder() + u'/' + key + QStringLiteral(".meta.json"));
    meta.open(QIODevice::WriteOnly);
    meta.write(R"({"savedAt":1})");
    meta.close();

    std::promise<void> answer;
    // The future is shared because a plain one can only be moved, while this one can be copied
    // into the mock's action and waited on there.
    auto answered = answer.get_future().share();
    auto model = makeModel(std::nullopt, false, key);
    // This action blocks the thread that calls it until the promise is set. The test sets the
    // promise only after its first checks, so the model must make the call off the test's thread.
    EXPECT_CALL(*uploads, fetchPdfURL(QStringLiteral("set"), key)).WillOnce([&, answered](auto, auto) {
        answered.wait();
        return signedUrl(QStringLiteral("v1:sz=%1").arg(size));
    });
    // The fingerprint carries the real size of the cached file, so the copy counts as current and
    // nothing may be downloaded.
    EXPECT_CALL(*uploads, downloadPdf(_)).Times(0);
    EXPECT_CALL(*uploads, fetchOutlines(_, key)).WillOnce(Return(QList<PdfChapter>{PdfChapter{.id = QStringLiteral("c1")}}));
    // WillOnce allows exactly one call. It stays in force to the end of the test, so the second
    // load below is held to it as well.
    EXPECT_CALL(*activity, recordEvent(_)).WillOnce([&](const StudyActivityEvent& event) {
        EXPECT_EQ(event.type, StudyActivityEventType::view);
        EXPECT_EQ(event.item, StudyActivityItem::pdfs(QStringLiteral("set"), key, QStringLiteral("Biology.pdf")));
        EXPECT_EQ(event.at, clock->now().toMSecsSinceEpoch());
    });

    int published = 0;
    QObject::connect(model.get(), &PdfViewerViewModel::changed, [&] { ++published; });
    // Started without awaiting: the server's answer is still held back, so the next two checks see
    // the cached copy on screen while the model is still loading.
    model->loadDocument();
    EXPECT_EQ(model->pdfPath(), cachedPath(key)) << "shown before the server answered";
    EXPECT_TRUE(model->isLoading());
    answer.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return !model->isLoading(); }));
    EXPECT_EQ(model->pdfPath(), cachedPath(key));
    EXPECT_EQ(model->pdfInfo()->fileName, QStringLiteral("Biology.pdf"));
    EXPECT_EQ(model->outline().size(), 1);
    EXPECT_FALSE(model->errorMessage());
    EXPECT_GT(published, 0);

    // Loading again in the same viewer records no second view.
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce(Return(signedUrl(QStringLiteral("v1:sz=%1").arg(size))));
    EXPECT_CALL(*uploads, fetchOutlines(_, _)).WillOnce(Return(QList<PdfChapter>{}));
    // The one recordEvent call allowed above is used up by now, so another view event from this
    // load would fail the test.
    load(*model);
}

// With an empty cache the file has to come from the signed URL. The path shown afterwards is the
// one in the cache, not the one the download was written to.
TEST_F(PdfViewerModelTest, DownloadsAndStoresWhenNothingIsCached)
{
    auto model = makeModel();
    const QString download = writePdf(dir.filePath(QStringLiteral("download.pdf")), 2);
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce(Return(signedUrl(QStringLiteral("v1:sz=1"))));
    EXPECT_CALL(*uploads, downloadPdf(QStringLiteral("https://files.example/x.pdf"))).WillOnce(Return(download));
    EXPECT_CALL(*activity, recordEvent(_)).Times(1);
    load(*model);
    EXPECT_EQ(model->pdfPath(), cachedPath());
    EXPECT_FALSE(QFile::exists(download)) << "moved into the cache";
    // A second PdfCache over the same folder finds the copy by key and fingerprint, which shows
    // that the fingerprint was stored with it. It names a size of 1, far from the real one, so a
    // download is stored under the fingerprint the server gave.
    EXPECT_EQ(PdfCache(cacheFolder(), clock).cachedFilePath(QStringLiteral("hash"), QStringLiteral("v1:sz=1")), cachedPath());
}

TEST_F(PdfViewerModelTest, AKeyThatReachesOutsideTheCacheShowsNoFileOfTheDevice)
{
    // A link may carry any file hash; a PDF elsewhere on the device is never shown for it.
    const QString outside = writePdf(dir.filePath(QStringLiteral("outside.pdf")), 1);
    // The key climbs one folder up and ends in the name of the PDF just written, so joining it to
    // the cache folder unchecked would leave that folder.
    auto model = makeModel(std::nullopt, false, QStringLiteral("../outside"));
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce(Throw(std::runtime_error("unreachable")));
    model->loadDocument();
    // Checked before the event loop runs, as a cached copy would already be on screen at this
    // point.
    EXPECT_EQ(model->pdfPath(), std::nullopt) << "nothing shown before the server answered";
    ASSERT_TRUE(processEventsUntil([&] { return !model->isLoading(); }));
    EXPECT_EQ(model->pdfPath(), std::nullopt);
    // The PDF outside is not only kept off the screen; handling the odd key must not move or
    // delete it either.
    EXPECT_TRUE(QFile::exists(outside));
}

TEST_F(PdfViewerModelTest, AFailedRefreshShowsItsSentenceOnlyWithoutACopy)
{
    // The order matters: both passes use the same cache folder, so the pass without a copy has to
    // come first. The copy cached in the second pass would otherwise still be there.
    for (const bool withCopy : {false, true}) {
        SCOPED_TRACE(withCopy ? "with a copy" : "without a copy");
        // Made anew in each pass, so the count of warnings starts at zero both times.
        Warnings warnings;
        if (withCopy)
            cacheCopy();
        auto model = makeModel();
        EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce(Throw(std::runtime_error("unreachable")));
        EXPECT_CALL(*uploads, fetchOutlines(_, _)).Times(0);
        EXPECT_CALL(*activity, recordEvent(_)).Times(0);
        load(*model);
        EXPECT_FALSE(model->isLoading());
        if (withCopy) {
            EXPECT_EQ(model->pdfPath(), cachedPath());
            EXPECT_FALSE(model->errorMessage());
            // With a copy on screen the learner is told nothing, so the log is the only trace of
            // the failure. Without a copy it is the other way round: a sentence is shown and this
            // event is not logged.
            EXPECT_EQ(warnings.of(QStringLiteral("pdf-viewer.remote-refresh.failed")).size(), 1);
        } else {
            EXPECT_FALSE(model->pdfPath());
            EXPECT_EQ(model->errorMessage(), FeatureLog::userMessage(std::runtime_error("unreachable")));
            EXPECT_TRUE(warnings.of(QStringLiteral("pdf-viewer.remote-refresh.failed")).isEmpty());
        }
        ::testing::Mock::VerifyAndClearExpectations(uploads.get());
        ::testing::Mock::VerifyAndClearExpectations(activity.get());
    }

    // Here the model has no file hash at all. Loading still calls done and ends with isLoading
    // false, but asks the server for nothing.
    auto noFile = makeModel(std::nullopt, false, std::nullopt);
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).Times(0);
    load(*noFile);
    EXPECT_FALSE(noFile->isLoading());
    EXPECT_FALSE(noFile->pdfPath());
}

TEST_F(PdfViewerModelTest, FileStatesFollowTheServersAnswers)
{
    // processing is what the model believes before the read, answer is what the callback gets, and
    // the rest is the state afterwards. A failed file leaves the processing flag as it was, true
    // in one case and false in the other. The ready notice needs a model that was processing
    // before. For errata the callback still gets processing, but the model neither counts the file
    // as processing nor shows a notice.
    const struct {
        const char* name;
        bool processing;
        QList<SetFile> files;
        std::optional<SetFileIngestState> answer;
        bool processingAfter;
        bool failed;
        bool refused;
        std::optional<QString> notice;
    } cases[] = {
        {"not listed", false, {fileWith(SetFileIngestState::ready, {}, {}, QStringLiteral("other"))}, std::nullopt, false,
         false, false, std::nullopt},
        {"no state", false, {fileWith(std::nullopt)}, std::nullopt, false, false, false, std::nullopt},
        {"ready while not processing", false, {fileWith(SetFileIngestState::ready)}, SetFileIngestState::ready, false,
         false, false, std::nullopt},
        {"ready while processing", true, {fileWith(SetFileIngestState::ready)}, SetFileIngestState::ready, false, false,
         false, QStringLiteral("Your file is ready. Chat and generation are on.")},
        {"failed", true, {fileWith(SetFileIngestState::failed)}, SetFileIngestState::failed, true, true, false,
         QStringLiteral("We couldn't finish preparing this file. You can still read it.")},
        {"refused", false, {fileWith(SetFileIngestState::failed, {}, QStringLiteral("coverage_empty_after_filtering"))},
         SetFileIngestState::failed, false, true, true,
         QStringLiteral("We found no study content in this file, so it is left out of your plan.")},
        {"processing study source", false, {fileWith(SetFileIngestState::processing)}, SetFileIngestState::processing,
         true, false, false, QStringLiteral("Chat and generation open when your file is ready. You can read it now.")},
        {"processing errata", true, {fileWith(SetFileIngestState::processing, QStringLiteral("errata"))},
         SetFileIngestState::processing, false, false, false, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(std::nullopt, c.processing);
        // ON_CALL sets the answer without fixing the number of reads, which this test leaves open.
        ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(QStringLiteral("set"))).WillByDefault(Return(c.files));
        // Starts as processing so that an expected ready, failed or nullopt can only have come
        // from the callback.
        std::optional<SetFileIngestState> answer = SetFileIngestState::processing;
        await([&](auto done) {
            model->refreshFileState([&answer, done](std::optional<SetFileIngestState> state) {
                answer = state;
                done();
            });
        });
        EXPECT_EQ(answer, c.answer);
        EXPECT_EQ(model->fileProcessing(), c.processingAfter);
        EXPECT_EQ(model->fileFailed(), c.failed);
        EXPECT_EQ(model->fileRefused(), c.refused);
        EXPECT_EQ(model->statusNotice(), c.notice);
    }
}

// A file missing from the list answers nullopt, so a read that merely failed must not answer the
// same while the file is known to be processing.
TEST_F(PdfViewerModelTest, FailedReadsWhileProcessingNudgeAndNeverAnswerMissing)
{
    auto model = makeModel(std::nullopt, true);
    // Both reads fail. Together with the one listDocuments call below, this is all that one
    // refresh may ask for before it falls back to answering processing.
    EXPECT_CALL(*setFiles, fetchSetFilesWithPlanConfig(_)).Times(2).WillRepeatedly(Throw(std::runtime_error("offline")));
    EXPECT_CALL(*documents, listDocuments(QStringLiteral("set"))).Times(1);
    std::optional<SetFileIngestState> answer;
    await([&](auto done) {
        model->refreshFileState([&answer, done](std::optional<SetFileIngestState> state) {
            answer = state;
            done();
        });
    });
    EXPECT_EQ(answer, SetFileIngestState::processing);

    // Not known to be processing: a failed read answers nothing at once.
    auto idle = makeModel();
    // The mock tries its newest expectation first, so this one takes over from the two reads
    // above, which are already used up.
    EXPECT_CALL(*setFiles, fetchSetFilesWithPlanConfig(_)).WillOnce(Throw(std::runtime_error("offline")));
    EXPECT_CALL(*documents, listDocuments(_)).Times(0);
    // Set to ready beforehand, so the nullopt expected below can only have come from the callback.
    answer = SetFileIngestState::ready;
    await([&](auto done) {
        idle->refreshFileState([&answer, done](std::optional<SetFileIngestState> state) {
            answer = state;
            done();
        });
    });
    EXPECT_EQ(answer, std::nullopt);
}

// One missing answer is not enough to call the file gone, and an answer of processing in between
// starts the count again. The test clock makes each check happen on demand.
TEST_F(PdfViewerModelTest, TheWatchMarksTheFileGoneAfterTwoMissingAnswersInARow)
{
    const QList<SetFile> missing;
    const QList<SetFile> processing = {fileWith(SetFileIngestState::processing)};
    // answers holds one list per read, not per check, which is why the first case has four lists
    // for its three checks.
    const struct {
        const char* name;
        QList<QList<SetFile>> answers;
        bool gone;
    } cases[] = {
        {"none, processing, none", {missing, processing, processing, missing}, false},
        {"none, none", {missing, missing}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel(std::nullopt, true);
        qsizetype next = 0;
        ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(_)).WillByDefault([&](auto) {
            // The index stops at the last list, so any read beyond the table gets that answer
            // again.
            return c.answers[std::min(next++, c.answers.size() - 1)];
        });
        // The clock keeps the sleeps of the earlier case too, so the sleeps of this case are
        // counted from here.
        const qsizetype before = clock->requestedSleeps().size();
        model->watchFileProcessing(2s);
        const int checks = c.answers.size() == 2 ? 2 : 3;
        // A check runs after each sleep; the next sleep begins once it is done.
        const auto sleeping = [&](qsizetype count) {
            // Both conditions are needed: the first says that the wanted sleep was asked for, the
            // second that one is waiting now. Advancing the clock before a sleep has begun would
            // not wake it, and the test would wait in vain.
            return processEventsUntil(
                [&] { return clock->requestedSleeps().size() == before + count && clock->sleeperCount() == 1; });
        };
        // In the first round the watch begins its first sleep, the clock moves 2 s and the first
        // check runs. The second round waits for the second sleep, which shows that the first
        // check is over.
        for (int k = 0; k < checks; ++k) {
            ASSERT_TRUE(sleeping(k + 1));
            clock->advance(2s);
        }
        // A file that is gone is seen by its flag. Otherwise one more sleep has to begin, which
        // shows that the last check is done and the watch goes on.
        if (c.gone)
            ASSERT_TRUE(processEventsUntil([&] { return model->fileGone(); }));
        else
            ASSERT_TRUE(sleeping(checks + 1));
        EXPECT_EQ(model->fileGone(), c.gone);
        EXPECT_EQ(model->statusNotice().has_value(), !c.gone);
        // In the first case a sleep is still waiting here. It has to end, as the next case waits
        // for exactly one sleeper on the same clock.
        model->stopWatchingFileProcessing();
        ::testing::Mock::VerifyAndClearExpectations(setFiles.get());
    }
    for (const auto sleep : clock->requestedSleeps())
        EXPECT_EQ(sleep, 2s);
}

TEST_F(PdfViewerModelTest, SwitchingToMyCopyKeepsThePageAndSchedulesTheUrlRefresh)
{
    // The target page counts from 0 and the current page from 1, so index 4 is page 5. A negative
    // index is raised to the first page, and without an index there is no target at all.
    EXPECT_EQ(makeModel(4)->targetPageIndex(), 4);
    EXPECT_EQ(makeModel(4)->currentPageNumber(), 5);
    EXPECT_EQ(makeModel(-3)->currentPageNumber(), 1);
    EXPECT_EQ(makeModel()->targetPageIndex(), std::nullopt);

    const qint64 now = clock->now().toMSecsSinceEpoch();
    // The refresh comes 300 s before the URLs expire, but no sooner than 60 s and no later than
    // 86,400 s from now. An hour gives 3,600 - 300 = 3,300 s. Two days give 172,500 s, cut to
    // 86,400. Two minutes give -180 s, raised to 60, as is a time already past.
    const struct {
        const char* name;
        qint64 expiresAt;
        std::chrono::seconds delay;
    } cases[] = {
        {"in an hour", now + 3'600'000, 3'300s},
        {"in two days", now + 2 * 86'400'000, 86'400s},
        {"in two minutes", now + 120'000, 60s},
        {"in the past", now - 1, 60s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto model = makeModel();
        model->setCurrentPageNumber(7);
        // The last argument gives the bundle image URLs. Without them its expiry time would
        // schedule nothing, as the plain model further down shows.
        const OcrBundle bundle = bundleWithPages({QStringLiteral("one")}, c.expiresAt, true);
        ON_CALL(*uploads, fetchOcrBundle(_, _)).WillByDefault(Return(bundle));
        // The index of the first sleep this case will ask for, since the list still holds those of
        // the cases before it.
        const qsizetype sleepsBefore = clock->requestedSleeps().size();
        await([&](auto done) { model->setContentMode(PdfViewerContentMode::ocr, done); });
        EXPECT_EQ(model->contentMode(), PdfViewerContentMode::ocr);
        // The page follows the switch: page 7 was current in the PDF, which is index 6 in My copy.
        EXPECT_EQ(model->targetPageIndex(), 6);
        EXPECT_EQ(model->ocrBundle(), bundle);
        EXPECT_FALSE(model->isOcrLoading());
        ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 1; }));
        EXPECT_EQ(clock->requestedSleeps().value(sleepsBefore), std::chrono::nanoseconds(c.delay));

        // Back to the PDF: the refresh stops, the bundle stays.
        await([&](auto done) { model->setContentMode(PdfViewerContentMode::pdf, done); });
        // Waiting for zero sleepers also clears the way for the next case, which expects exactly
        // one.
        ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 0; }));
        EXPECT_TRUE(model->ocrBundle());
    }

    // A bundle without image URLs schedules nothing; My copy waits for the file to be prepared.
    auto plain = makeModel();
    ON_CALL(*uploads, fetchOcrBundle(_, _)).WillByDefault(Return(bundleWithPages({QStringLiteral("x")}, now + 3'600'000)));
    await([&](auto done) { plain->setContentMode(PdfViewerContentMode::ocr, done); });
    // Lets pending work finish first. Right after the switch a count of zero could merely mean
    // that a sleep had not begun yet.
    settleOrFail();
    EXPECT_EQ(clock->sleeperCount(), 0);

    // While the file is being prepared the switch is turned down: done is still called, but the
    // mode stays on the PDF and no target page is set, even though page 7 was current.
    auto preparing = makeModel(std::nullopt, true);
    preparing->setCurrentPageNumber(7);
    await([&](auto done) { preparing->setContentMode(PdfViewerContentMode::ocr, done); });
    EXPECT_EQ(preparing->contentMode(), PdfViewerContentMode::pdf);
    EXPECT_EQ(preparing->targetPageIndex(), std::nullopt);
}

TEST_F(PdfViewerModelTest, MyCopyShowsTheCachedBundleThenTheServersAndOnlyLogsALaterFailure)
{
    Warnings warnings;
    auto model = makeModel();
    const OcrBundle cached = bundleWithPages({QStringLiteral("cached")});
    std::promise<void> release;
    auto released = release.get_future().share();
    EXPECT_CALL(*uploads, cachedOcrBundle(_, _)).WillOnce(Return(cached));
    // The return type is written out because the lambda only throws, and its type would otherwise
    // be deduced as void.
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillOnce([released](auto, auto) -> OcrBundle {
        released.wait();
        throw std::runtime_error("offline");
    });
    bool done = false;
    model->setContentMode(PdfViewerContentMode::ocr, [&] { done = true; });
    // The cached bundle has to appear while the server's answer is still held back, so this waits
    // for the bundle and not for done.
    ASSERT_TRUE(processEventsUntil([&] { return model->ocrBundle().has_value(); }));
    EXPECT_TRUE(model->isOcrLoading()) << "loading until the server answered";
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_EQ(model->ocrBundle(), cached);
    EXPECT_FALSE(model->ocrErrorMessage());
    // The learner still has the cached bundle, so the failure goes to the log and no message is
    // shown.
    EXPECT_EQ(warnings.of(QStringLiteral("ocr-viewer.signed-url-refresh.failed")).size(), 1);

    ::testing::Mock::VerifyAndClearExpectations(uploads.get());
    auto failing = makeModel();
    // The same failure with no cached bundle set up: nothing is on screen to fall back on, so the
    // learner gets the sentence and loading ends.
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillOnce(Throw(std::runtime_error("offline")));
    await([&](auto finished) { failing->setContentMode(PdfViewerContentMode::ocr, finished); });
    EXPECT_EQ(failing->ocrErrorMessage(), FeatureLog::userMessage(std::runtime_error("offline")));
    EXPECT_FALSE(failing->isOcrLoading());
}

TEST_F(PdfViewerModelTest, SearchesFileOrMyCopyAndOnlyTheNewestPublishes)
{
    auto model = makeModel();
    const auto hit = [](const QString& id) { return SemanticSearchHit{.id = id, .text = id}; };

    // The older search answers last: its hits never reach the screen.
    std::promise<void> releaseOld;
    auto oldReleased = releaseOld.get_future().share();
    // The query is set with spaces around it but has to reach the server trimmed, as \"old\", with
    // a limit of 20 hits.
    EXPECT_CALL(*uploads, searchFile(QStringLiteral("set"), QStringLiteral("hash"), QStringLiteral("old"), std::optional<qint64>(20)))
        .WillOnce([oldReleased, hit](auto, auto, auto, auto) {
            oldReleased.wait();
            return UploadSemanticSearchResult{.hits = {hit(QStringLiteral("stale"))}};
        });
    EXPECT_CALL(*uploads, searchFile(_, _, QStringLiteral("new"), _))
        .WillOnce(Return(UploadSemanticSearchResult{.hits = {hit(QStringLiteral("fresh"))}}));
    model->setSearchQuery(QStringLiteral("  old "));
    bool oldDone = false;
    model->runSearch([&] { oldDone = true; });
    // The older search must be under way before the query changes; otherwise there would be no
    // late answer to drop.
    ASSERT_TRUE(processEventsUntil([&] { return model->isSearching(); }));
    model->setSearchQuery(QStringLiteral("new"));
    await([&](auto done) { model->runSearch(done); });
    // Released only after the newer search has finished, so the stale hits arrive last. The older
    // search still has to call its callback, which the next line waits for.
    releaseOld.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return oldDone; }));
    ASSERT_EQ(model->searchHits().size(), 1);
    EXPECT_EQ(model->searchHits()[0].id, QStringLiteral("fresh"));
    EXPECT_FALSE(model->isSearching());

    // The same query searched again keeps its hits on screen until its answer comes: the hit the
    // keyboard is on does not go from under it.
    std::promise<void> releaseAgain;
    auto againReleased = releaseAgain.get_future().share();
    // The earlier expectation for this query has had its one call. The newest matching one is
    // tried first, so the repeated search gets this held answer.
    EXPECT_CALL(*uploads, searchFile(_, _, QStringLiteral("new"), _)).WillOnce([againReleased, hit](auto, auto, auto, auto) {
        againReleased.wait();
        return UploadSemanticSearchResult{.hits = {hit(QStringLiteral("fresh"))}};
    });
    bool againDone = false;
    model->runSearch([&] { againDone = true; });
    ASSERT_TRUE(processEventsUntil([&] { return model->isSearching(); }));
    EXPECT_EQ(model->searchHits().size(), 1) << "kept while the same query is searched again";
    releaseAgain.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return againDone; }));
    ASSERT_EQ(model->searchHits().size(), 1);
    EXPECT_FALSE(model->isSearching());

    // While the index is building, the hit sent along is dropped, and the status is compared
    // without regard to case. A refusal because the file is still being prepared gives the same
    // sentence, and any other failure gives the log's sentence for it.
    const struct {
        const char* name;
        std::function<UploadSemanticSearchResult()> answer;
        std::optional<QString> message;
        qsizetype hits;
    } cases[] = {
        {"index building", [] { return UploadSemanticSearchResult{.hits = {SemanticSearchHit{}}, .status = QStringLiteral("BuIlDiNg")}; },
         QStringLiteral("Search opens when your file is ready."), 0},
        {"still preparing", []() -> UploadSemanticSearchResult { throw RefusalError::stillPreparing(); },
         QStringLiteral("Search opens when your file is ready."), 0},
        {"another failure", []() -> UploadSemanticSearchResult { throw RefusalError(500, "{}"); },
         FeatureLog::userMessage(RefusalError(500, "{}")), 0},
        {"no hits", [] { return UploadSemanticSearchResult{}; }, std::nullopt, 0},
    };
    // All cases run on one model, so each one also replaces what the one before left. The last
    // case shows that an empty answer clears the earlier message.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_CALL(*uploads, searchFile(_, _, _, _)).WillOnce([&](auto, auto, auto, auto) { return c.answer(); });
        await([&](auto done) { model->runSearch(done); });
        EXPECT_EQ(model->searchMessage(), c.message);
        EXPECT_EQ(model->searchHits().size(), c.hits);
    }

    // A blank query starts nothing and leaves the results as they were.
    model->setSearchQuery(QStringLiteral("  "));
    // Nothing may be asked of the server, yet the callback still has to come, or the await below
    // would not end.
    EXPECT_CALL(*uploads, searchFile(_, _, _, _)).Times(0);
    await([&](auto done) { model->runSearch(done); });

    // In My copy the text is searched here, 200 hits at most.
    QString page;
    // Each page holds the word 50 times and the bundle has five such pages. That makes 250
    // matches, of which 200 are kept.
    for (int k = 0; k < 50; ++k)
        page += QStringLiteral("readable ");
    ON_CALL(*uploads, fetchOcrBundle(_, _)).WillByDefault(Return(bundleWithPages({page, page, page, page, page})));
    // The query is only set, not run: the switch to My copy has to search for it on its own. Its
    // capital letter shows that case does not matter.
    model->setSearchQuery(QStringLiteral("Readable"));
    await([&](auto done) { model->setContentMode(PdfViewerContentMode::ocr, done); });
    EXPECT_EQ(model->ocrSearchHits().size(), 200) << "the pending query follows the switch";
    EXPECT_TRUE(model->searchHits().isEmpty());
    model->setSearchQuery(QStringLiteral("absent"));
    // The last query's hits go as the new one is asked, before its search has run.
    model->runSearch();
    EXPECT_TRUE(model->ocrSearchHits().isEmpty()) << "no hit of the last query stays meanwhile";
    // Run again with a callback, so that the message is checked after a search that has certainly
    // finished.
    await([&](auto done) { model->runSearch(done); });
    EXPECT_TRUE(model->ocrSearchHits().isEmpty());
    EXPECT_EQ(model->searchMessage(), QStringLiteral("No matches in My copy."));
}

// A change shows at once, is marked as pending until the store answers, and is undone when the
// store refuses it. The store's answer comes through the event loop, so a check right after a call
// sees the state in between.
TEST_F(PdfViewerModelTest, ExhibitChangesAreOptimisticAndUndoneWhenRefused)
{
    exhibits->exhibits = {exhibitOf(QStringLiteral("hash"), QStringLiteral("saved")),
                          exhibitOf(QStringLiteral("other-file"), QStringLiteral("x"))};
    auto model = makeModel();
    model->setContentMode(PdfViewerContentMode::ocr);
    ON_CALL(*uploads, fetchOcrBundle(_, _)).WillByDefault(Return(bundleWithPages({QStringLiteral("p")})));
    ASSERT_TRUE(processEventsUntil([&] { return model->savedExhibitsContext().has_value(); }));
    EXPECT_EQ(model->savedExhibitIds().size(), 2) << "every file's ids";
    // No document was loaded, so there is no file name to give and the context falls back to a
    // general word.
    EXPECT_EQ(model->savedExhibitsContext()->fileName, QStringLiteral("Document"));

    const SavedExhibit fresh = exhibitOf(QStringLiteral("hash"), QStringLiteral("fresh"));
    // Built again from the same file hash and image id, which gives it the id of the stored
    // exhibit. The checks below find it by that id.
    const SavedExhibit saved = exhibitOf(QStringLiteral("hash"), QStringLiteral("saved"));
    exhibits->failing = true;
    std::optional<bool> answer;
    model->saveExhibit(fresh, [&](bool stored) { answer = stored; });
    EXPECT_TRUE(model->savedExhibitIds().contains(fresh.id())) << "shown as saved at once";
    EXPECT_TRUE(model->pendingExhibitIds().contains(fresh.id()));
    std::optional<bool> second;
    // Turned down inside the call itself, as the first save of the same exhibit is still pending.
    // No event loop runs between this call and its check.
    model->saveExhibit(fresh, [&](bool stored) { second = stored; });
    EXPECT_EQ(second, false) << "one change per exhibit at a time";
    ASSERT_TRUE(processEventsUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, false);
    EXPECT_FALSE(model->savedExhibitIds().contains(fresh.id()));
    EXPECT_TRUE(model->pendingExhibitIds().isEmpty());

    // done ignores the stored flag, so the outcome is read from the saved ids. Undoing must bring
    // back the state before the change, not simply take the id out.
    await([&](auto done) { model->saveExhibit(saved, done); });
    EXPECT_TRUE(model->savedExhibitIds().contains(saved.id())) << "a failed save of a saved one keeps it";
    await([&](auto done) { model->removeExhibit(saved, done); });
    EXPECT_TRUE(model->savedExhibitIds().contains(saved.id())) << "a failed removal puts it back";

    // Compared again after the note call below, to show that a refused note does not reach the
    // store at all.
    const int changes = exhibits->changeCount();
    answer.reset();
    model->updateExhibitNote(fresh, QStringLiteral("note"), [&](bool stored) { answer = stored; });
    EXPECT_EQ(answer, false) << "an exhibit not saved takes no note";
    EXPECT_EQ(exhibits->changeCount(), changes);

    exhibits->failing = false;
    // Emptied first: the false left from the call before would end the wait at once.
    answer.reset();
    model->updateExhibitNote(saved, QStringLiteral("note"), [&](bool stored) { answer = stored; });
    ASSERT_TRUE(processEventsUntil([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, true);

    // Opening an exhibit moves My copy to its page.
    model->openSavedExhibit(exhibitOf(QStringLiteral("hash"), QStringLiteral("saved"), 9));
    // The exhibit names page 9, counted from 1, which is index 8.
    EXPECT_EQ(model->targetPageIndex(), 8);
}

TEST_F(PdfViewerModelTest, TheAskRequestNeedsAFileAndTheChatFactory)
{
    // Reading this binding gives no conversation and writing to it does nothing, which is enough
    // to build a request.
    const Binding<std::optional<QString>> conversation{[] { return std::optional<QString>(); }, [](const auto&) {}};
    EXPECT_FALSE(makeModel()->askRequest(conversation, {}, {}));
    // Built by hand because the factory has to be among the dependencies when the model is
    // constructed.
    auto withChat = std::make_unique<PdfViewerViewModel>(PdfViewerInput{
        .setId = QStringLiteral("set"),
        .fileHash = QStringLiteral("hash"),
        .dependencies = [&] {
            auto bundle = dependencies();
            // It is enough that the factory is there; the request does not need a widget from it.
            bundle.askChat = [](const ReaderAskRequest&) -> QWidget* { return nullptr; };
            return bundle;
        }(),
        .services = {.clock = clock, .random = random, .pdfCacheDirectory = cacheFolder()},
    });
    const auto request = withChat->askRequest(conversation, {}, {});
    ASSERT_TRUE(request);
    EXPECT_EQ(request->fileHash, QStringLiteral("hash"));
    EXPECT_EQ(request->fileName, QStringLiteral("PDF"));
}

TEST_F(PdfViewerModelTest, PageCountsOfOlderDocumentsAreIgnored)
{
    cacheCopy();
    auto model = makeModel();
    // The refresh fails, so the cached copy stays the document on screen and its path is the one
    // that page counts are compared with.
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    load(*model);
    // Counted from after the load, so only the page count calls below can raise it.
    int published = 0;
    QObject::connect(model.get(), &PdfViewerViewModel::changed, [&] { ++published; });
    model->updatePageCount(QStringLiteral("/elsewhere.pdf"), 9);
    EXPECT_EQ(model->pdfPageCount(), std::nullopt);
    model->updatePageCount(cachedPath(), 3);
    EXPECT_EQ(model->pdfPageCount(), 3);
    model->updatePageCount(cachedPath(), 3);
    // Three calls but one signal: neither the count for another path nor the repeated 3 changes
    // anything, so neither is published.
    EXPECT_EQ(published, 1);

    // An outline refusal while preparing turns the watch on; after ready it does not.
    EXPECT_CALL(*uploads, fetchOutlines(_, _)).WillOnce(Throw(RefusalError::stillPreparing()));
    await([&](auto done) { model->loadOutline(QStringLiteral("hash"), done); });
    // This model was made without the processing flag, so only the refused outline can have turned
    // it on.
    EXPECT_TRUE(model->fileProcessing());
}
