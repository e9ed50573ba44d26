/*
 * Exercises the model's document(): loading the PDF, switching to the text version, and saving or
 * removing exhibits, with the uploads and exhibits repositories mocked. Each make() starts a new
 * session, so expectations are set on the mocks after it and before the call that uses them. Work
 * finishes asynchronously, so the tests first check what must be visible at once and then use
 * settle() to wait for the outcome. Failures are scripted as exceptions thrown from the mocks, and
 * the tests look at the state and message left behind.
 */
#include "ReadingSessionFixture.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionDocument.h"
#include "SorvelDomain/Core/SorvelError.h"

#include <QCryptographicHash>
#include <QFile>
#include <future>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Return;

namespace {

// The expiry is an absolute time in epoch milliseconds, so the lifetime in seconds is scaled by
// 1000: 3 minutes adds 180,000 to now.
OcrBundle bundleExpiringIn(const QDateTime& now, std::chrono::seconds lifetime)
{
    OcrBundle bundle;
    bundle.document = OcrDocument{.pages = {OcrPage{.index = 0}}};
    bundle.imageUrls = {{QStringLiteral("img"), QStringLiteral("https://cdn.test/img.png")}};
    bundle.expiresAt = now.toMSecsSinceEpoch() + qint64(lifetime.count()) * 1000;
    return bundle;
}

// These three values form the exhibit's identity. They have to agree with the id built through
// SavedExhibitRules::documentId and with the arguments expected by deleteExhibit further down.
SavedExhibit exhibit()
{
    SavedExhibit e;
    e.flashcardSetId = QStringLiteral("s1");
    e.fileHash = QStringLiteral("H");
    e.imageId = QStringLiteral("img");
    return e;
}

} // namespace

TEST_F(ReadingSessionTest, TextVersionRefreshesFiveMinutesBeforeItsImagesExpire)
{
    struct Case {
        std::chrono::seconds lifetime;
        std::chrono::seconds delay;
    };
    // The delay is the lifetime less five minutes, held between 60 seconds and 24 hours. 2h gives
    // 1h55min; 3min would give a negative delay and is raised to 60s; 72h would give 71h55min and
    // is cut to 24h.
    const Case cases[] = {{2h, 1h + 55min}, {3min, 60s}, {72h, 24h}};
    for (const Case& c : cases) {
        make();
        ON_CALL(*uploads, fetchOcrBundle(_, _)).WillByDefault(Return(bundleExpiringIn(clock->now(), c.lifetime)));
        model->document().switchContentMode(PlannedReadingContentMode::ocr);
        settle([&] { return model->document().ocrBundle().has_value(); });
        // The refresh is checked through the sleep requested from the clock, not by waiting for
        // it. The match is exact, so the clock must read the same here as when the bundle's expiry
        // was computed.
        settle([&] { return clock->requestedSleeps().contains(std::chrono::nanoseconds(c.delay)); });
    }
}

// A failed refresh is hidden while a cached bundle can be shown, and becomes an error message when
// there is no cached bundle.
TEST_F(ReadingSessionTest, ACachedTextVersionShowsFirstAndSurvivesAFailedRefresh)
{
    make();
    model->setCurrentPage(12);
    const OcrBundle cached = bundleOf({{"pages", QJsonArray{QJsonObject{{"index", 0}}}}});
    EXPECT_CALL(*uploads, cachedOcrBundle(QStringLiteral("s1"), QStringLiteral("H"))).WillOnce(Return(cached));
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillOnce([](auto&, auto&) -> OcrBundle { throw Error(QStringLiteral("offline")); });
    model->document().switchContentMode(PlannedReadingContentMode::ocr);
    // Both conditions are needed: the cached bundle can be there while the refresh is still
    // running, and checking then would prove nothing about its failure.
    settle([&] { return !model->document().isOcrLoading() && model->document().ocrBundle(); });
    EXPECT_EQ(model->document().ocrBundle(), cached);
    EXPECT_FALSE(model->document().ocrErrorMessage());
    // Page 12 counted from 1 is index 11 for narration.
    EXPECT_EQ(model->narrationTargetPageIndex(), 11) << "the switch keeps the reader's page";

    make();
    EXPECT_CALL(*uploads, cachedOcrBundle(_, _)).WillOnce(Return(std::nullopt));
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillOnce([](auto&, auto&) -> OcrBundle { throw Error(QStringLiteral("offline")); });
    model->document().switchContentMode(PlannedReadingContentMode::ocr);
    settle([&] { return model->document().ocrErrorMessage().has_value(); });
    EXPECT_FALSE(model->document().isOcrLoading());
}

// A save or removal changes savedExhibitIds() before the repository answers, and a failure undoes
// it. While a change is pending, another one for the same exhibit is refused.
TEST_F(ReadingSessionTest, ExhibitEditsAreOptimisticAndRolledBackOnFailure)
{
    make();
    ON_CALL(*exhibits, fetchSavedExhibits(_)).WillByDefault(Return(QList<SavedExhibit>{}));
    ON_CALL(*uploads, fetchOcrBundle(_, _)).WillByDefault(Return(OcrBundle{}));
    model->document().switchContentMode(PlannedReadingContentMode::ocr);
    settle([&] { return model->document().savedExhibitsReady() && model->document().ocrBundle(); });
    const QString id = SavedExhibitRules::documentId(QStringLiteral("H"), QStringLiteral("img"));

    std::optional<bool> noted;
    model->document().updateExhibitNote(exhibit(), QStringLiteral("n"), [&](bool ok) { noted = ok; });
    // There is no settle() before this check, so a refused edit must run its callback before
    // updateExhibitNote returns.
    EXPECT_EQ(noted, false) << "only saved exhibits carry notes";

    // The promise holds the mocked save open, so the pending state can be checked without a race.
    // This works because the save runs off the test thread; on it, the wait would block before
    // set_value() is reached.
    std::promise<void> release;
    auto released = release.get_future().share();
    EXPECT_CALL(*exhibits, saveExhibit(_)).WillOnce([released](auto&) {
        released.wait();
        throw Error(QStringLiteral("denied"));
    });
    std::optional<bool> saved;
    std::optional<bool> second;
    model->document().saveExhibit(exhibit(), [&](bool ok) { saved = ok; });
    EXPECT_TRUE(model->document().savedExhibitIds().contains(id));
    EXPECT_TRUE(model->document().ocrSavedExhibitsContext()->pendingIds.contains(id));
    model->document().saveExhibit(exhibit(), [&](bool ok) { second = ok; });
    // The refusal also has to stop short of the repository, since the WillOnce above allows a
    // single save.
    EXPECT_EQ(second, false) << "one change per exhibit at a time";
    release.set_value();
    settle([&] { return saved.has_value(); });
    EXPECT_FALSE(*saved);
    EXPECT_FALSE(model->document().savedExhibitIds().contains(id));
    EXPECT_TRUE(model->document().pendingExhibitIds().isEmpty());

    EXPECT_CALL(*exhibits, saveExhibit(_)).WillOnce(Return());
    model->document().saveExhibit(exhibit(), [&](bool ok) { saved = ok; });
    // Wait on the pending set rather than on saved, which still holds false from the first attempt
    // and would end the wait at once.
    settle([&] { return model->document().pendingExhibitIds().isEmpty(); });
    EXPECT_CALL(*exhibits, deleteExhibit(QStringLiteral("s1"), QStringLiteral("H"), QStringLiteral("img")))
        .WillOnce([](auto&, auto&, auto&) { throw Error(QStringLiteral("denied")); });
    std::optional<bool> removed;
    model->document().removeExhibit(exhibit(), [&](bool ok) { removed = ok; });
    // The id disappears before the repository answers; the check after settle() then sees the
    // rollback.
    EXPECT_FALSE(model->document().savedExhibitIds().contains(id));
    settle([&] { return removed.has_value(); });
    EXPECT_TRUE(model->document().savedExhibitIds().contains(id)) << "a failed removal puts it back";
}

// Follows one file through a failed load, a successful retry that downloads it, and a second
// session that finds it in the cache.
TEST_F(ReadingSessionTest, PdfFromTheCacheFirstThenDownloadedRecordedOnceAndRetriedAfterFailure)
{
    const QByteArray bytes("%PDF-1.4 small");
    // The reference carries the SHA-256 of the very bytes the mocked download writes, so the file
    // hash and the content agree.
    const QString hash = QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    SubjectPlanTask task = readingTask();
    task.sourceRefs[0].fileHash = hash;

    make(task);
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce([](auto&, auto&) -> PdfViewUrl { throw Error(QStringLiteral("offline")); });
    model->document().loadPdf();
    settle([&] { return !model->document().isLoading(); });
    EXPECT_TRUE(model->errorMessage().has_value());
    EXPECT_FALSE(model->document().pdfPath());

    const QString download = dir.filePath(QStringLiteral("download.pdf"));
    EXPECT_CALL(*uploads, fetchPdfURL(QStringLiteral("s1"), hash))
        .WillOnce(Return(PdfViewUrl{.url = QStringLiteral("https://cdn.test/x.pdf"), .fingerprint = QStringLiteral("sz=14"),
                                    .fileName = QStringLiteral("Bio.pdf")}));
    // The file is written when the mock is called, as a real download would do, so the later check
    // that it is gone shows that the load took it away from this path.
    EXPECT_CALL(*uploads, downloadPdf(QStringLiteral("https://cdn.test/x.pdf"))).WillOnce([&](auto&) {
        QFile file(download);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return download;
    });
    // Atomic because the mock may be called from another thread than the one that polls the count.
    std::atomic<int> views = 0;
    EXPECT_CALL(*activity, recordEvent(_)).WillRepeatedly([&](auto&) { ++views; });
    model->document().loadPdf(); // a failed load may be tried again
    settle([&] { return model->document().pdfPath().has_value() && !model->document().isLoading(); });
    EXPECT_FALSE(model->errorMessage());
    EXPECT_FALSE(QFile::exists(download));
    EXPECT_EQ(model->document().pdfInfo()->fileName, QStringLiteral("Bio.pdf"));
    settle([&] { return views == 1; });

    make(task); // a new session finds the cached copy at once and keeps it
    EXPECT_CALL(*uploads, fetchPdfURL(_, _))
        .WillOnce(Return(PdfViewUrl{.url = QStringLiteral("https://cdn.test/x.pdf"), .fingerprint = QStringLiteral("sz=14")}));
    // Any download in this session fails the test, so the path can only come from the copy kept by
    // the first one.
    EXPECT_CALL(*uploads, downloadPdf(_)).Times(0);
    model->document().loadPdf();
    // Checked without settle(): the cached path must be set before loadPdf() returns.
    EXPECT_TRUE(model->document().pdfPath().has_value()) << "shown before the server answers";
    settle([&] { return !model->document().isLoading(); });
}

TEST_F(ReadingSessionTest, ADownloadTheCacheCannotTakeIsRemoved)
{
    SubjectPlanTask task = readingTask();
    // The slashes turn the key into a path through folders that do not exist, which makes storing
    // the file fail after the download itself has worked.
    task.sourceRefs[0].fileHash = QStringLiteral("missing/folder/key");
    make(task);
    const QString download = dir.filePath(QStringLiteral("download.pdf"));
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Return(PdfViewUrl{.url = QStringLiteral("https://cdn.test/x.pdf")}));
    ON_CALL(*uploads, downloadPdf(_)).WillByDefault([&](auto&) {
        QFile file(download);
        file.open(QIODevice::WriteOnly);
        file.write("%PDF");
        return download;
    });
    model->document().loadPdf();
    settle([&] { return !model->document().isLoading() && model->errorMessage(); });
    EXPECT_FALSE(QFile::exists(download));

    SubjectPlanTask noFile = readingTask();
    noFile.sourceRefs.clear();
    make(noFile);
    // With no source reference there is nothing to fetch, so the message is expected as soon as
    // loadPdf() returns.
    model->document().loadPdf();
    EXPECT_EQ(model->errorMessage(), QStringLiteral("This task has no associated PDF."));
}

// A notConfigured error is turned into a plain sentence, one for the PDF and another for the text
// version, instead of showing the service's name to the reader.
TEST_F(ReadingSessionTest, ADocumentServiceThisBuildLacksReadsAsAnUnavailableDocument)
{
    make();
    const auto unbuilt = [](auto&, auto&) -> PdfViewUrl { throw SorvelError::notConfigured(QStringLiteral("Uploads")); };
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce(unbuilt);
    model->document().loadPdf();
    settle([&] { return !model->document().isLoading() && model->errorMessage(); });
    EXPECT_EQ(model->errorMessage(), QStringLiteral("This PDF is not available."));

    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillOnce([](auto&, auto&) -> OcrBundle {
        throw SorvelError::notConfigured(QStringLiteral("Uploads"));
    });
    model->document().switchContentMode(PlannedReadingContentMode::ocr);
    settle([&] { return model->document().ocrErrorMessage().has_value(); });
    EXPECT_EQ(model->document().ocrErrorMessage(), QStringLiteral("My copy of this PDF is not available."));

    // Any other failure keeps its own sentence.
    make();
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce([](auto&, auto&) -> PdfViewUrl {
        throw SorvelError::unauthorized();
    });
    model->document().loadPdf();
    // Waiting for a message matters: an empty optional also differs from the string, so EXPECT_NE
    // alone would pass before the load had failed.
    settle([&] { return !model->document().isLoading() && model->errorMessage(); });
    EXPECT_NE(model->errorMessage(), QStringLiteral("This PDF is not available."));
}
