// The figure pictures of the pick screen: the drawing size and crop arithmetic, and the real PDF
// engine over a PDF written here, with the cache, the signed URL and the download.
#include "SorvelData/Repositories/ImageOcclusionRepositories.h"
#include "SorvelData/Repositories/UploadsRepositories.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionPdfThumbnails.h"
#include "SorvelFeatureDocuments/OcclusionTestFakes.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "support/Mocks/UploadsRepositoryMock.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QFile>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::Return;

namespace {

// figureCandidate() fixes the page at 600 x 800, so other page sizes are put in afterwards.
OcclusionFigureCandidate onPage(qint64 page, OcclusionRegionPt region, OcclusionPageSize size = {600, 800})
{
    OcclusionFigureCandidate candidate = figureCandidate(page, region);
    candidate.pagePt = size;
    return candidate;
}

// The drawing scale is 480 divided by the region's width, with the page's width capped at 1600. A
// region 300 wide on a 600 wide page gives 1.6, so the page is drawn at 960 x 1280. The crop then
// scales the region by bitmap size over page size, rounding the left and top edges down and the
// right and bottom edges up. In the narrow case x runs from 26.1 to 287.6, which becomes 26 to
// 288, a width of 262.
TEST(OcclusionThumbnailGeometry, ThePageIsDrawnForARegionAbout480WideAndCroppedInItsPixels)
{
    const struct {
        const char* name;
        OcclusionFigureCandidate candidate;
        QSizeF drawn;
        QSize bitmap;
        QRect crop;
    } cases[] = {
        {"a third of the page", onPage(0, {100, 200, 400, 500}), {960, 1280}, {960, 1280}, {160, 320, 480, 480}},
        {"at twice the pixels", onPage(0, {100, 200, 400, 500}), {960, 1280}, {1920, 2560}, {320, 640, 960, 960}},
        {"half of a letter page", onPage(0, {0, 0, 306, 100}, {612, 792}), {960, 1242.3529411764705}, {960, 1242},
         {0, 0, 480, 157}},
        {"a narrow region hits the cap", onPage(0, {10, 10, 110, 60}, {612, 792}), {1600, 2070.588235294117}, {1600, 2070},
         {26, 26, 262, 131}},
        {"a region without width counts as one point", onPage(0, {50, 50, 50, 70}, {612, 792}),
         {1600, 2070.588235294117}, {1600, 2070}, {130, 130, 4, 53}},
        {"a crop past the bitmap is cut to it", onPage(0, {500, 700, 700, 900}), {1440, 1920}, {1440, 1920},
         {1200, 1680, 240, 240}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The drawn size is fractional while the bitmap has whole pixels: 1242.35 high becomes
        // 1242. The crop must use the bitmap's real size, so the two are checked separately.
        const QSizeF drawn = OcclusionPdfThumbnails::renderSize(c.candidate);
        EXPECT_NEAR(drawn.width(), c.drawn.width(), 1e-6);
        EXPECT_NEAR(drawn.height(), c.drawn.height(), 1e-6);
        EXPECT_EQ(OcclusionPdfThumbnails::cropRect(c.candidate, c.bitmap), c.crop);
    }
    // At 1.6 pixels a point the region starts at x 1120, beyond the 960 wide bitmap, so nothing is
    // left after cutting.
    EXPECT_TRUE(OcclusionPdfThumbnails::cropRect(onPage(0, {700, 900, 800, 1000}), {960, 1280}).isEmpty())
        << "a region off the page has no picture";
}

class OcclusionThumbnailsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Three 600 x 800 point pages, each filled with a colour of its own, then a blank one.
        QPdfWriter writer(directory.filePath(QStringLiteral("figure.pdf")));
        // Page size, margins and resolution are set before the painter opens the first page. At 72
        // dots per inch one painter unit is one point, so the 600 x 800 rectangle below covers the
        // page to its edges.
        writer.setPageSize(QPageSize(QSizeF(600, 800), QPageSize::Point));
        writer.setPageMargins(QMarginsF(0, 0, 0, 0));
        writer.setResolution(72);
        QPainter painter(&writer);
        for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
            // The writer already starts on a page, so only the second and third colours ask for a
            // new one.
            if (colour != QColor(Qt::red))
                writer.newPage();
            painter.fillRect(QRect(0, 0, 600, 800), colour);
        }
        // This page, index 3, gets no drawing. It shows what colour the paper has when nothing
        // covers it.
        writer.newPage();
        // Ending the painter completes the PDF, which the tests then copy from disk.
        painter.end();
        fixture = directory.filePath(QStringLiteral("figure.pdf"));
    }

    // Each call builds a new object with no pictures of its own, but over the same cache folder,
    // clock and repository. What one leaves on disk the next can find. With a pixel ratio of 1 the
    // bitmap has the drawn size, so a region 300 points wide comes out 480 pixels wide.
    std::unique_ptr<OcclusionPdfThumbnails> thumbnails()
    {
        return std::make_unique<OcclusionPdfThumbnails>(OcclusionPdfThumbnails::Inputs{
            .uploadsRepository = uploads,
            .setId = QStringLiteral("set"),
            .fileHash = QStringLiteral("hash"),
            .cacheDirectory = directory.filePath(QStringLiteral("cache")),
            .clock = clock,
            .pixelRatio = 1});
    }

    // A fresh copy of the fixture for each download: the cache moves it in.
    QString downloaded()
    {
        // The counter gives each copy a new name, because QFile::copy does not overwrite an
        // existing file.
        const QString copy = directory.filePath(QStringLiteral("download-%1.pdf").arg(++downloads));
        QFile::copy(fixture, copy);
        return copy;
    }

    QTemporaryDir directory;
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    QString fixture;
    int downloads = 0;
    std::shared_ptr<MockUploadsRepository> uploads = std::make_shared<MockUploadsRepository>();
};

TEST_F(OcclusionThumbnailsTest, TenRowsShareOneDownloadAndGetTheirRegionsCutFromTheirPages)
{
    // WillOnce allows exactly one call, so a second request for the URL or the file fails the test
    // however many rows are loading.
    EXPECT_CALL(*uploads, fetchPdfURL(QString("set"), QString("hash")))
        .WillOnce(Return(PdfViewUrl{.url = QStringLiteral("https://storage.example/f.pdf"), .fingerprint = QStringLiteral("fp")}));
    EXPECT_CALL(*uploads, downloadPdf(QString("https://storage.example/f.pdf"))).WillOnce([this](const QString&) {
        return downloaded();
    });
    auto pictures = thumbnails();
    QList<OcclusionFigureCandidate> candidates;
    // The rows cycle through the three coloured pages, and each region is shifted by one point so
    // that no two are the same. Row 4, for example, is on page 1 and spans x 104 to 404.
    for (int i = 0; i < 9; ++i)
        candidates.append(onPage(i % 3, {100.0 + i, 200, 400.0 + i, 500}));
    candidates.append(onPage(7, {100, 200, 400, 500})); // past the last page
    candidates.append(onPage(3, {100, 200, 400, 500})); // nothing drawn there
    for (qsizetype i = 0; i < candidates.size(); ++i)
        pictures->load(candidates[i], QString::number(i));
    // Eleven rows are loaded but ten pictures are expected, since key 9 points past the four-page
    // document. The blank page, key 10, does count as a picture.
    ASSERT_TRUE(processEventsUntil([&] { return pictures->images().size() == 10; }));
    EXPECT_EQ(pictures->images().value(QStringLiteral("10")).pixel(240, 240), qRgb(255, 255, 255)) << "the paper is white";
    const QImage first = pictures->images().value(QStringLiteral("0"));
    EXPECT_EQ(first.size(), QSize(480, 480));
    // The page colours prove that each crop came from its own page: key 0 is on page 0, red, and
    // key 1 on page 1, green.
    EXPECT_EQ(QColor(first.pixel(240, 240)), QColor(Qt::red));
    EXPECT_EQ(QColor(pictures->images().value(QStringLiteral("1")).pixel(10, 10)), QColor(Qt::green));
    EXPECT_FALSE(pictures->images().contains(QStringLiteral("9")));
    EXPECT_TRUE(PdfCache(directory.filePath(QStringLiteral("cache")), clock).cachedFilePath(QStringLiteral("hash"), QStringLiteral("fp")))
        << "stored with the server's fingerprint";

    // A later screen opens the cached copy without asking the server.
    ::testing::Mock::VerifyAndClearExpectations(uploads.get());
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).Times(0);
    // A new object has no pictures in memory, so the row can only be filled from the cached file.
    auto again = thumbnails();
    again->load(candidates[2], QStringLiteral("2"));
    EXPECT_TRUE(processEventsUntil([&] { return again->images().contains(QStringLiteral("2")); }));
}

TEST_F(OcclusionThumbnailsTest, AFailedDownloadIsLoggedOnceAndNotTriedAgain)
{
    // Declared before the thumbnails so that it is listening when they log, and is destroyed after
    // them.
    FeatureLogEvents log;
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce(Return(PdfViewUrl{.url = QStringLiteral("https://storage.example/f.pdf")}));
    EXPECT_CALL(*uploads, downloadPdf(_)).WillOnce([](const QString&) -> QString {
        throw SorvelError::validation(QStringLiteral("Failed to download PDF (status 404)."));
    });
    auto pictures = thumbnails();
    pictures->load(onPage(0, {100, 200, 400, 500}), QStringLiteral("a"));
    // The second load has to come after the failure is known; sooner, it would merely join the
    // download still running.
    ASSERT_TRUE(processEventsUntil([&] { return pictures->isUnavailable(); }));
    pictures->load(onPage(1, {100, 200, 400, 500}), QStringLiteral("b"));
    // Running to rest gives a wrongly started retry the time to show up, as an extra mock call, a
    // picture or a second log entry.
    settleOrFail();
    EXPECT_TRUE(pictures->images().isEmpty());
    EXPECT_EQ(log.of(QStringLiteral("occlusion.thumbnails.pdf-unavailable")).size(), 1);
}

// The demo session's PDF shows the figures its image occlusion finds: the pick screen's pictures
// are drawings, not blank paper.
TEST(OcclusionDemoThumbnails, TheDemoPdfShowsItsFiguresWhereTheIndexPlacesThem)
{
    QTemporaryDir directory;
    auto clock = std::make_shared<ManualClock>();
    OcclusionPdfThumbnails pictures({.uploadsRepository = std::make_shared<DemoUploadsRepository>(clock, directory.path()),
                                     .setId = QStringLiteral("demo-set-1"),
                                     .fileHash = QStringLiteral("demo-file-hash"),
                                     .cacheDirectory = directory.filePath(QStringLiteral("cache")),
                                     .clock = clock,
                                     .pixelRatio = 1});
    QList<OcclusionFigureCandidate> figures;
    // The loop binds to a member of the returned temporary, which keeps the whole index alive
    // until the loop ends, although the repository that made it is already gone.
    for (const OcclusionFiguresPage& page : DemoImageOcclusionRepository(clock).fetchFigureIndex({}, {}).pages)
        for (const OcclusionFigureCandidate& candidate : page.candidates)
            if (candidate.kind == QLatin1String("image"))
                figures.append(candidate);
    // Stops here on a different count, since the wait below expects exactly three pictures.
    ASSERT_EQ(figures.size(), 3);
    for (qsizetype i = 0; i < figures.size(); ++i)
        pictures.load(figures[i], QString::number(i));
    ASSERT_TRUE(processEventsUntil([&] { return pictures.images().size() == 3; }, std::chrono::seconds(20)));
    for (qsizetype i = 0; i < figures.size(); ++i) {
        const QImage picture = pictures.images().value(QString::number(i));
        qsizetype ink = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                ink += qAlpha(picture.pixel(x, y)) == 255 && qGray(picture.pixel(x, y)) < 160 ? 1 : 0;
        // More than 200 such pixels are required, so a few stray dark ones do not count as a
        // drawing. The message adds 1 because page indexes start at 0.
        EXPECT_GT(ink, 200) << "page " << figures[i].pageIndex + 1 << " shows nothing of its figure";
    }
}

} // namespace
