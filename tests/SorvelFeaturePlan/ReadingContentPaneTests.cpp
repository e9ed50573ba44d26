/*
 * Builds a ReadingContentPane on the fixture's model and checks that shown() follows the model as
 * a PDF or the text copy loads, fails and is retried. The tests change the model or click a retry
 * button, and the pane has to pick up the change by itself. Uploads are mocked, so each fetch ends
 * in a scripted throw or return. Loading states are checked right after the call that starts them,
 * while outcomes that arrive later are awaited with settle().
 */
#include "ReadingSessionFixture.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/OcrReader/OcrReaderView.h"
#include "SorvelFeaturePlan/Reading/ReadingContentPane.h"

#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;
using ::testing::Return;
using Shown = ReadingContentPane::Shown;

// Source references count pages from 0 and the tracked range counts from 1, both ends included:
// 0..9 becomes 1..10, and the single page 5..5 becomes 6..6. Without a start page there is no
// range at all.
TEST_F(ReadingSessionTest, TrackedPagesAreOneBasedAndNeverEmpty)
{
    struct Case {
        qint64 first;
        qint64 last;
        std::pair<qint64, qint64> pages;
    };
    for (const Case& c : {Case{0, 9, {1, 10}}, Case{5, 5, {6, 6}}}) {
        SubjectPlanTask task = readingTask();
        task.sourceRefs[0].pageStart = c.first;
        task.sourceRefs[0].pageEnd = c.last;
        EXPECT_EQ(ReadingContentPane::trackedPages(task), c.pages);
    }
    SubjectPlanTask none = readingTask();
    none.sourceRefs[0].pageStart.reset();
    EXPECT_FALSE(ReadingContentPane::trackedPages(none));
}

TEST_F(ReadingSessionTest, PaneShowsTheRealPdfAndReportsItsPageCount)
{
    make();
    ReadingContentPane pane(*model, std::make_shared<ReaderAnswerSession>(), {});
    EXPECT_EQ(pane.shown(), Shown::nothing) << "before the first load nothing shows";
    const QString pdf = writePdf(dir.filePath(QStringLiteral("book.pdf")), 12);
    model->setPdfPath(pdf);
    EXPECT_EQ(pane.shown(), Shown::pdfReader);
    EXPECT_EQ(model->pdfPageCount(), 12) << "the reader's count reaches the model";
    // The reader counts from 0 and the model from 1, so index 9 is page 10, and showPage(11) below
    // makes currentPage() 12, the last page of this file.
    EXPECT_EQ(pane.pdfReader()->currentPageIndex(), 9) << "opened at the task's first page";
    pane.pdfReader()->showPage(11);
    EXPECT_EQ(model->currentPage(), 12);
    EXPECT_TRUE(model->timer().hasStartedMeasuredSession()) << "reading counts as activity";
}

TEST_F(ReadingSessionTest, PaneStatesAndTheirRetries)
{
    make();
    ReadingContentPane pane(*model, nullptr, {});
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce([](auto&, auto&) -> PdfViewUrl { throw Error(QStringLiteral("offline")); });
    model->loadPdf();
    EXPECT_EQ(pane.shown(), Shown::pdfLoading);
    settle([&] { return pane.shown() == Shown::pdfFailed; });
    auto* failed = qobject_cast<SorvelLoadState*>(pane.stateView());
    ASSERT_TRUE(failed && failed->retryButton()) << "a failed PDF can be tried again";
    // gMock tries the newest matching expectation first, so this one takes the retry's call. The
    // earlier WillOnce is used up and would fail the test if it were called again.
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce([](auto&, auto&) -> PdfViewUrl { throw Error(QStringLiteral("offline")); });
    QTest::mouseClick(failed->retryButton(), Qt::LeftButton);
    EXPECT_EQ(pane.shown(), Shown::pdfLoading);
    settle([&] { return pane.shown() == Shown::pdfFailed; });

    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillOnce([](auto&, auto&) -> OcrBundle { throw Error(QStringLiteral("offline")); });
    model->switchContentMode(PlannedReadingContentMode::ocr);
    EXPECT_EQ(pane.shown(), Shown::myCopyLoading) << "My copy hides the failed PDF";
    settle([&] { return pane.shown() == Shown::myCopyFailed; });
    auto* retry = pane.stateView()->findChild<SorvelButton*>(QStringLiteral("reader.myCopy.retry"));
    ASSERT_TRUE(retry);
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _))
        .WillOnce(Return(bundleOf({{"pages", QJsonArray{QJsonObject{{"index", 0}, {"markdown", "<b>Cells</b>"}}}}})));
    QTest::mouseClick(retry, Qt::LeftButton);
    settle([&] { return pane.shown() == Shown::myCopyReader; });
    // Had the view interpreted the markup, the tags would be gone from its text and this search
    // would fail.
    EXPECT_TRUE(pane.ocrReader()->text().contains(QStringLiteral("<b>Cells</b>"))) << "server text stays plain";

    make();
    ReadingContentPane empty(*model, nullptr, {});
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillOnce([](auto&, auto&) -> OcrBundle { throw Error(QStringLiteral("x")); });
    model->switchContentMode(PlannedReadingContentMode::ocr);
    settle([&] { return empty.shown() == Shown::myCopyFailed; });
    // No bundle was loaded here, so the error message alone separates the failed state from the
    // empty one.
    model->clearOcrErrorMessage();
    EXPECT_EQ(empty.shown(), Shown::myCopyEmpty);
}
