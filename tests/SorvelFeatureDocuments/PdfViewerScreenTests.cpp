/*
 * Drives the PDF viewer as a learner would, in a real window with mouse and keys, while mocks
 * stand in for the server and the set's files and a hand-moved clock stands in for time. A test
 * scripts the mocks first, then opens the view, since loading begins without any further call.
 * Work that finishes later is awaited with processEventsUntil, and settleOrFail comes before
 * checks that something did not happen. Results are read from the view, its model and the
 * callbacks' counters. The page arithmetic throughout turns numbers counted from 1 into indices
 * counted from 0.
 */
#include "ViewerFakes.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/OcrReader/OcrReaderView.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptActionBar.h"
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerSearchSheet.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerToolBar.h"
#include "SorvelFeatureDocuments/Viewer/PdfViewerView.h"
#include "SorvelFeatureDocuments/Viewer/ToolbarToggleButton.h"
#include "support/Settle.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <future>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Return;
using ::testing::Throw;

namespace {

// The id is the same "hash" that open() passes by default, so an answer built from this speaks of
// the file on screen.
SetFile fileIn(SetFileIngestState state)
{
    SetFile file;
    file.id = QStringLiteral("hash");
    file.ingestState = state;
    return file;
}

// Callbacks handed to the viewer keep a pointer to this fixture and write to its counters. A view
// is a local of its test, so it is destroyed before the members it reports to. The mocks come from
// ViewerFixture, a base, and so exist before bundle is built from them.
struct PdfViewerScreenTest : ::testing::Test, ViewerFixture {
    // Returns once the window is exposed, but loading may still be running then, so callers wait
    // for the model state they need. A window that isn't exposed in time is a failed expectation,
    // not a stop. A null fileHash opens the viewer without a file.
    std::unique_ptr<PdfViewerView> open(bool processing = false, bool withHandoff = true,
                                        std::optional<QString> fileHash = QStringLiteral("hash"))
    {
        // The bundle is handed over here, so a test that changes it, for example to add a chat or
        // take away the exhibits, does so before calling open().
        auto view = std::make_unique<PdfViewerView>(PdfViewerView::Input{
            .dependencies = bundle,
            .setId = QStringLiteral("set"),
            .fileHash = fileHash,
            .fileProcessing = processing,
            .onExcerptHandoff = withHandoff ? std::function<void(const PdfExcerptHandoff&)>(
                                                  [this](const PdfExcerptHandoff& handoff) { handoffs.append(handoff); })
                                            : nullptr,
            .onUploadFile = [this] { ++uploads_; },
            .onDismiss = [this] { ++dismissals; },
            .services = {.clock = clock, .random = random, .pdfCacheDirectory = cacheFolder()},
        });
        // A fixed size keeps the layout the same from run to run; the test of long pages also
        // relies on a page of text being taller than these 700 pixels.
        view->resize(800, 700);
        view->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        return view;
    }

    // Searches the whole window that holds root, so any widget in it will do as a start, and two
    // open viewers don't see each other's widgets. Hidden widgets of the same name are passed
    // over. Null means not on screen, which is what the waits for a widget to appear or go are
    // built on.
    template <class Widget = QWidget>
    Widget* find(QWidget* root, const QString& name)
    {
        for (Widget* widget : root->window()->findChildren<Widget*>(name)) {
            if (widget->isVisible())
                return widget;
        }
        return nullptr;
    }

    // Built anew for each test, as GoogleTest makes a fresh fixture object per test, so a change
    // made by one doesn't reach the next.
    DocumentsFeatureDependencies bundle = dependencies();
    QList<PdfExcerptHandoff> handoffs;
    // Counts the host's upload callback. The underscore keeps it from hiding the fixture's
    // uploads, the mock of the server calls.
    int uploads_ = 0;
    int dismissals = 0;
};

} // namespace

// Holding the server's answer back turns a passing moment, the copy on screen while the refresh
// still runs, into a state that can be checked at leisure.
TEST_F(PdfViewerScreenTest, ShowsTheCachedCopyAtOnceAndStatesInOrder)
{
    cacheCopy(5);
    std::promise<void> release;
    // A shared future can be copied, which the mock's action needs, and more than one call could
    // wait on it.
    auto released = release.get_future().share();
    // The wait blocks the thread that makes the call, so the viewer has to ask away from the
    // test's thread; otherwise the wait for the reader below could never end.
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault([released](auto, auto) -> PdfViewUrl {
        released.wait();
        throw std::runtime_error("offline");
    });
    auto view = open();
    ASSERT_TRUE(processEventsUntil([&] { return view->pdfReader()->isVisible(); }));
    EXPECT_TRUE(view->model().isLoading()) << "the copy is read while the server is asked";
    EXPECT_EQ(view->pdfReader()->documentPath(), cachedPath());
    EXPECT_EQ(view->title(), QStringLiteral("PDF")) << "no name before the server answers";
    // From here the held call throws, so this one step ends the loading and makes the refresh
    // fail.
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return !view->model().isLoading(); }));
    EXPECT_FALSE(view->toastText()) << "a failed refresh with a copy on screen shows nothing";

    QTest::mouseClick(find(view.get(), QStringLiteral("pdfViewer.back")), Qt::LeftButton);
    EXPECT_EQ(dismissals, 1);

    // Without a file nothing loads.
    auto none = open(false, true, std::nullopt);
    // The first viewer is still open here; the search stays within the second one's window, so
    // what it finds belongs to the viewer without a file.
    ASSERT_TRUE(processEventsUntil([&] { return find(none.get(), QStringLiteral("pdfViewer.noPdf")) != nullptr; }));
}

// Two messages compete for the toast, the load error and the file's failed state, and the mode
// decides which one shows.
TEST_F(PdfViewerScreenTest, WithoutACopyAFailureShowsNoPdfAndTheErrorToast)
{
    // WillOnce allows a single call, so the retry in My copy further down must not ask for the
    // PDF's address again.
    EXPECT_CALL(*uploads, fetchPdfURL(_, _)).WillOnce(Throw(std::runtime_error("offline")));
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillRepeatedly(Throw(std::runtime_error("offline")));
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(_))
        .WillByDefault(Return(QList<SetFile>{[] {
            SetFile file;
            file.id = QStringLiteral("hash");
            file.ingestState = SetFileIngestState::failed;
            return file;
        }()}));
    auto view = open();
    ASSERT_TRUE(processEventsUntil([&] { return !view->model().isLoading(); }));
    EXPECT_TRUE(find(view.get(), QStringLiteral("pdfViewer.noPdf")));
    // The expected text goes through the same function as the viewer's own, so this checks which
    // message was chosen and not its wording.
    EXPECT_EQ(view->toastText(), FeatureLog::userMessage(std::runtime_error("offline"))) << "the error wins in the PDF";

    // In My copy the error of the PDF gives way to the file's state.
    view->model().setContentMode(PdfViewerContentMode::ocr);
    ASSERT_TRUE(processEventsUntil([&] { return find(view.get(), QStringLiteral("pdfViewer.myCopy.failed")) != nullptr; }));
    EXPECT_EQ(view->toastText(), QStringLiteral("We couldn't finish preparing this file. You can still read it."));
    // gmock tries the newest expectation first, so from here the fetch succeeds, and exactly once:
    // a retry that asked twice would fail the test.
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillOnce(Return(OcrBundle{}));
    QTest::mouseClick(find<SorvelButton>(view.get(), QStringLiteral("pdfViewer.myCopy.retry")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return view->ocrReader()->isVisible(); }));
    EXPECT_TRUE(find(view.get(), QStringLiteral("reader.myCopy.empty"))) << "a bundle without pages";
}

// Follows one file from processing to ready. The clock moves only when the test moves it, so the
// two seconds of the watch and the six of the notice are exact and take no real time.
TEST_F(PdfViewerScreenTest, WhilePreparedTheSwitchWaitsAndTheReadyNoticeGoesAfterSixSeconds)
{
    cacheCopy(3);
    // The answers in order of asking: the first two say processing, the third says ready.
    QList<QList<SetFile>> answers = {{fileIn(SetFileIngestState::processing)}, {fileIn(SetFileIngestState::processing)},
                                     {fileIn(SetFileIngestState::ready)}};
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(_)).WillByDefault([&](auto) {
        // The last answer is kept and repeated, so further asks after the third still say ready
        // and the list never runs empty.
        return answers.size() > 1 ? answers.takeFirst() : answers.front();
    });
    auto view = open(true);
    ASSERT_TRUE(processEventsUntil([&] { return !view->model().isLoading(); }));
    EXPECT_FALSE(view->modeControl()->isEnabled());
    EXPECT_EQ(view->modeControl()->accessibleDescription(), QStringLiteral("My copy is being prepared"));
    EXPECT_EQ(view->toastText(), QStringLiteral("Chat and generation open when your file is ready. You can read it now."));
    EXPECT_FALSE(view->toolBar()->searchButton()->isVisibleTo(view.get())) << "no search while the file is prepared";

    // The watch asks every 2 s on the clock; the file becomes ready.
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 1; }));
    // The wait above matters: a watch that began to sleep only after this step would count its two
    // seconds from the later time and not wake.
    clock->advance(2s);
    ASSERT_TRUE(processEventsUntil([&] { return !view->model().fileProcessing(); }));
    EXPECT_TRUE(view->modeControl()->isEnabled());
    EXPECT_EQ(view->toastText(), QStringLiteral("Your file is ready. Chat and generation are on."));
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 1; }));
    // With the file ready, the one sleeper left is the notice's own timer. 5 s and then 1 s more
    // bracket its end at 6 s.
    clock->advance(5s);
    // Lets a removal that came too early take effect; without it the next check could pass merely
    // because the events had not run yet.
    settleOrFail();
    EXPECT_TRUE(view->toastText()) << "still there before 6 s";
    clock->advance(1s);
    ASSERT_TRUE(processEventsUntil([&] { return !view->toastText(); }));
    EXPECT_TRUE(view->toolBar()->searchButton()->isVisibleTo(view.get()));
}

// The ready notice that came while the viewer was hidden gets its six seconds once it shows.
TEST_F(PdfViewerScreenTest, AReadyNoticeThatCameWhileHiddenGetsItsTimeFromWhenItShows)
{
    // Hiding comes after the watch has begun to sleep, so the file turns ready out of sight
    // through the same path as when the viewer is visible.
    cacheCopy(3);
    QList<QList<SetFile>> answers = {{fileIn(SetFileIngestState::processing)}, {fileIn(SetFileIngestState::processing)},
                                     {fileIn(SetFileIngestState::ready)}};
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    ON_CALL(*setFiles, fetchSetFilesWithPlanConfig(_)).WillByDefault([&](auto) {
        return answers.size() > 1 ? answers.takeFirst() : answers.front();
    });
    auto view = open(true);
    ASSERT_TRUE(processEventsUntil([&] { return !view->model().isLoading(); }));
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 1; }));
    view->hide();
    clock->advance(2s);
    ASSERT_TRUE(processEventsUntil([&] { return !view->model().fileProcessing(); }));
    const QString ready = QStringLiteral("Your file is ready. Chat and generation are on.");
    settleOrFail();
    // Twice the notice's time: a timer started while hidden would have run out by now.
    clock->advance(12s);
    settleOrFail();
    EXPECT_EQ(view->model().fileNotice(), ready) << "its time ran while no one could see it";
    // The fake clock records the lengths of the sleeps asked of it, so this also catches a timer
    // that was started and had its end ignored.
    EXPECT_FALSE(clock->requestedSleeps().contains(std::chrono::nanoseconds(6s))) << "its time started while hidden";
    view->show();
    // Waits for the toast and its timer together; the steps of 5 s and 1 s below count from the
    // moment that timer sleeps.
    ASSERT_TRUE(processEventsUntil([&] { return view->toastText() == ready && clock->sleeperCount() == 1; }));
    clock->advance(5s);
    settleOrFail();
    EXPECT_EQ(view->toastText(), ready) << "gone before its six seconds on screen";
    clock->advance(1s);
    EXPECT_TRUE(processEventsUntil([&] { return !view->toastText(); }));
}

// Selects text with a real drag, so the whole path from the mouse through the pending selection
// and the bar to the host's callback is covered.
TEST_F(PdfViewerScreenTest, ASelectionRaisesTheBarAndAChipHandsOffOnce)
{
    const QString path = cachedPath();
    // The folder has to exist before the PDF is written into it.
    QDir().mkpath(cacheFolder());
    writePdf(path, 4);
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    auto view = open();
    ASSERT_TRUE(processEventsUntil([&] { return view->model().pdfPageCount() == 4; }));
    QWidget* pages = view->pdfReader()->pagesWidget();
    // A scroll area takes its mouse events through its viewport, so the cast is needed to get the
    // widget to press on.
    auto* area = qobject_cast<QAbstractScrollArea*>(pages);
    ASSERT_TRUE(area);
    // The page is taken to fill the viewport's width less 12 pixels on either side, which gives
    // pixels per unit of the page. With a viewport 800 wide this is 776 / 595.276, about 1.304.
    const double scale = (area->viewport()->width() - 24) / 595.276;
    // Turns a point on the first page into viewport pixels, past the 12 pixel margin. At that
    // scale at(30, 43) is (51, 68) and at(150, 43) is (208, 68), so the drag runs along one line.
    // It holds only while the view is scrolled to the top.
    const auto at = [&](double x, double y) { return QPoint(qRound(12 + x * scale), qRound(12 + y * scale)); };
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, at(30, 43));
    QTest::mouseMove(area->viewport(), at(90, 43));
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, at(150, 43));
    ASSERT_TRUE(view->pendingSelection());
    EXPECT_EQ(view->pendingSelection()->pageNumber, 1);
    EXPECT_TRUE(view->excerptBar()->isVisible());

    QTest::mouseClick(view->excerptBar()->chip(PdfExcerptIntent::quiz), Qt::LeftButton);
    ASSERT_EQ(handoffs.size(), 1);
    EXPECT_EQ(handoffs[0].intent, PdfExcerptIntent::quiz);
    EXPECT_EQ(handoffs[0].fileHash, QStringLiteral("hash"));
    // Composed again from the excerpt that was delivered, so the seed must match both the chosen
    // intent and the very text handed over.
    EXPECT_EQ(handoffs[0].seedText, PdfExcerptHandoff::composeSeedText(PdfExcerptIntent::quiz, handoffs[0].excerpt));
    EXPECT_FALSE(view->excerptBar()->isVisible());
    // With the selection gone there is nothing left that a second click could hand off.
    EXPECT_FALSE(view->pendingSelection());

    // Switching the mode drops a pending excerpt.
    QTest::mousePress(area->viewport(), Qt::LeftButton, Qt::NoModifier, at(30, 43));
    // No move in between this time: a press and a release at different points are enough to
    // select.
    QTest::mouseRelease(area->viewport(), Qt::LeftButton, Qt::NoModifier, at(150, 43));
    ASSERT_TRUE(view->pendingSelection());
    // The second button of the control is My copy; the children come in the order they were made.
    view->modeControl()->findChildren<QAbstractButton*>()[1]->click();
    EXPECT_FALSE(view->pendingSelection());
    // Still the one from the quiz chip: a dropped excerpt is not handed off.
    EXPECT_EQ(handoffs.size(), 1);
}

// First checks the two page functions on their own over a table, then one search from the button
// to the page shown.
TEST_F(PdfViewerScreenTest, SearchHitsNameTheirPagesAndMoveTheReader)
{
    // A hit may give its place as start and end, counted from 1, or as indices, counted from 0.
    // The reference uses the range only if both ends are there, otherwise the indices, then "?".
    // So start 3 without an end but with index 7 reads "p. 8", while the target still follows the
    // start, 3 - 1 = 2.
    const struct {
        std::optional<qint64> start;
        std::optional<qint64> end;
        // Not necessarily sorted: 6, 4, 9 spans the lowest to the highest, 4 to 9, which reads "p.
        // 5-10" and targets 4.
        std::optional<QList<qint64>> indices;
        QString reference;
        // Never below the first page: starts of 0 and -2 would give -1 and -3 and are held at 0,
        // though the reference prints them as they came. Null means there is no page to go to.
        std::optional<qint64> target;
    } hits[] = {
        {5, 5, std::nullopt, QStringLiteral("p. 5"), 4},
        {5, 7, std::nullopt, QStringLiteral("p. 5-7"), 4},
        {std::nullopt, std::nullopt, QList<qint64>{6, 4, 9}, QStringLiteral("p. 5-10"), 4},
        {std::nullopt, std::nullopt, QList<qint64>{3}, QStringLiteral("p. 4"), 3},
        {3, std::nullopt, QList<qint64>{7}, QStringLiteral("p. 8"), 2},
        {1, 1, std::nullopt, QStringLiteral("p. 1"), 0},
        {0, 0, std::nullopt, QStringLiteral("p. 0"), 0},
        {-2, -2, std::nullopt, QStringLiteral("p. -2"), 0},
        {std::nullopt, std::nullopt, std::nullopt, QStringLiteral("p. ?"), std::nullopt},
    };
    for (const auto& c : hits) {
        const SemanticSearchHit hit{.id = QStringLiteral("h"), .pageIndices = c.indices, .pageStart = c.start, .pageEnd = c.end};
        EXPECT_EQ(PdfViewerSearchSheet::pageReference(hit), c.reference);
        EXPECT_EQ(PdfViewerSearchSheet::targetPageIndex(hit), c.target) << c.reference.toStdString();
    }

    cacheCopy(9);
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    // Only the query "cells" matches, and only once, so neither the blank text nor the single
    // letters typed before may start a search.
    EXPECT_CALL(*uploads, searchFile(_, _, QStringLiteral("cells"), _))
        .WillOnce(Return(UploadSemanticSearchResult{.hits = {SemanticSearchHit{.id = QStringLiteral("a"), .pageStart = 7,
                                                                               .pageEnd = 7, .text = QStringLiteral("Cells"),
                                                                               .score = 0.5}}}));
    auto view = open();
    ASSERT_TRUE(processEventsUntil([&] { return view->model().pdfPageCount() == 9; }));
    QTest::mouseClick(view->toolBar()->searchButton(), Qt::LeftButton);
    auto* field = find<QLineEdit>(view.get(), QStringLiteral("pdfViewer.search.field"));
    auto* go = find<SorvelButton>(view.get(), QStringLiteral("pdfViewer.search.go"));
    ASSERT_TRUE(field && go);
    // Blank text counts as no query, the same as an empty field.
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(go->isEnabled()) << "Go waits for a query";
    field->clear();
    QTest::keyClicks(field, QStringLiteral("cells"));
    EXPECT_TRUE(go->isEnabled());
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return find(view.get(), QStringLiteral("pdfViewer.search.hit.a")) != nullptr; }));
    auto* row = find<SorvelButton>(view.get(), QStringLiteral("pdfViewer.search.hit.a"));
    bool showsScore = false;
    // The score 0.5 is shown with two decimals; the row's texts have no names, so they are all
    // looked through.
    for (const ThemedText* text : row->findChildren<ThemedText*>())
        showsScore = showsScore || text->text() == QStringLiteral("0.50");
    EXPECT_TRUE(showsScore);
    QTest::mouseClick(row, Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !SorvelSheetHost::containing(row) || !row->isVisible(); }));
    EXPECT_FALSE(view->activeSheet());
    // The hit starts on page 7, which is index 6; the next check shows that the reader really went
    // there, not only the model.
    EXPECT_EQ(view->model().targetPageIndex(), 6);
    EXPECT_EQ(view->pdfReader()->currentPageIndex(), 6);
    EXPECT_EQ(view->model().searchQuery(), QStringLiteral("cells")) << "the query stays for the next opening";
}

// A search run again while the keyboard is on a hit it no longer finds: the keyboard goes to the hit
// now in its place, else the one before, else the field, ringed as it was.
TEST_F(PdfViewerScreenTest, AHitThatGoesHandsTheKeyboardToTheHitInItsPlace)
{
    // The text repeats the id and the page is fixed, so the lists differ only in which hits they
    // hold.
    const auto hits = [](const QStringList& ids) {
        UploadSemanticSearchResult result;
        for (const QString& id : ids)
            result.hits.append(SemanticSearchHit{.id = id, .pageStart = 2, .pageEnd = 2, .text = id, .score = 0.5});
        return result;
    };
    // The focused hit's position decides. With b at position 1 gone from a, b, c, position 1 of a,
    // c is c. With c at position 2 gone, a, b has no position 2, so the one before, b, takes it.
    // With no hits left the field does.
    const struct {
        const char* what;
        QStringList before;
        QString focused;
        QStringList after;
        QString expected;
    } cases[] = {
        {"a middle hit", {"a", "b", "c"}, "b", {"a", "c"}, "pdfViewer.search.hit.c"},
        {"the last hit", {"a", "b", "c"}, "c", {"a", "b"}, "pdfViewer.search.hit.b"},
        {"the only hit", {"a"}, "a", {}, "pdfViewer.search.field"},
    };
    cacheCopy(3);
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    // Each case runs twice with a viewer of its own, as whether the ring shows must carry over in
    // both directions.
    for (const auto& step : cases)
        for (const bool ringed : {true, false}) {
            SCOPED_TRACE(std::string(step.what) + (ringed ? ", ringed" : ", clicked into"));
            // The first answer goes to the Return key and the second to runSearch(). Each pass
            // sets a new expectation, which gmock matches before the used-up ones of earlier
            // passes.
            EXPECT_CALL(*uploads, searchFile(_, _, QStringLiteral("cells"), _))
                .WillOnce(Return(hits(step.before)))
                .WillOnce(Return(hits(step.after)));
            auto view = open();
            ASSERT_TRUE(processEventsUntil([&] { return view->model().pdfPageCount() == 3; }));
            QTest::mouseClick(view->toolBar()->searchButton(), Qt::LeftButton);
            auto* field = find<QLineEdit>(view.get(), QStringLiteral("pdfViewer.search.field"));
            ASSERT_NE(field, nullptr);
            QTest::keyClicks(field, QStringLiteral("cells"));
            QTest::keyClick(field, Qt::Key_Return);
            const QString going = QStringLiteral("pdfViewer.search.hit.") + step.focused;
            ASSERT_TRUE(processEventsUntil([&] { return find(view.get(), going) != nullptr; }));
            QWidget* row = find(view.get(), going);
            if (ringed)
                KeyboardConventions::giveKeyboardWithRing(row);
            else
                // As a click into it gives it: without a ring.
                row->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), row);
            // Run through the model, since starting it from the field would take the keyboard off
            // the hit.
            view->model().runSearch();
            // Both parts are needed: the search being over doesn't yet mean that the sheet has
            // rebuilt its rows.
            ASSERT_TRUE(processEventsUntil([&] { return !view->model().isSearching() && find(view.get(), going) == nullptr; }));
            QWidget* focus = QApplication::focusWidget();
            // Names the widget instead of comparing pointers, so a failure tells where the
            // keyboard went, and a lost focus reads "nothing".
            EXPECT_EQ(focus ? focus->objectName() : QStringLiteral("nothing"), step.expected);
            EXPECT_EQ(KeyboardConventions::hasRing(focus), ringed);
        }
}

// From My copy a search's hits are rows the learner can read: each row as tall as its page line and
// excerpt, both painted; the field has the keys when the sheet opens, and an empty search says so
// under the bar, inset like it.
TEST_F(PdfViewerScreenTest, MyCopyHitsShowTheirPageAndExcerpt)
{
    // No answer for searchFile is scripted, as the hits of My copy are looked for in the pages
    // already fetched.
    cacheCopy(3);
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    // Each page one long line, as the demo's: the excerpt is wider than the sheet.
    ON_CALL(*uploads, fetchOcrBundle(_, _))
        .WillByDefault(Return(bundleWithPages(QStringList(
            3, QStringLiteral("Demo copy. This is readable text in My copy. Cells are the basic units of life; this page is "
                              "sample reading for the search, long enough to run past the edge of any sheet.")))));
    auto view = open();
    ASSERT_TRUE(processEventsUntil([&] { return view->model().pdfPageCount() == 3; }));
    view->model().setContentMode(PdfViewerContentMode::ocr);
    // The search needs the pages, so it must not start before the bundle has come.
    ASSERT_TRUE(processEventsUntil([&] { return view->model().ocrBundle().has_value(); }));
    QTest::mouseClick(view->toolBar()->searchButton(), Qt::LeftButton);
    auto* field = find<QLineEdit>(view.get(), QStringLiteral("pdfViewer.search.field"));
    ASSERT_NE(field, nullptr);
    // Asks the sheet's own window for its focus widget, which doesn't depend on that window being
    // the active one.
    EXPECT_TRUE(processEventsUntil([&] { return field->window()->focusWidget() == field; })) << "typing needs no click first";
    // The keys go to whatever has the focus, not to the field by name, so the check below proves
    // that typing lands there.
    QTest::keyClicks(field->window()->focusWidget(), QStringLiteral("cells"));
    EXPECT_EQ(field->text(), QStringLiteral("cells"));
    // If the focus was wrong that is already reported above; typing into the field directly lets
    // the rest of the test still say something.
    if (field->text().isEmpty())
        QTest::keyClicks(field, QStringLiteral("cells"));
    QTest::keyClick(field, Qt::Key_Return);
    // Each of the three pages holds the word once, written "Cells", so the lower-case query must
    // match regardless of case.
    ASSERT_TRUE(processEventsUntil([&] { return view->model().ocrSearchHits().size() == 3; }));
    settleOrFail();
    for (const OcrSearchHit& hit : view->model().ocrSearchHits()) {
        auto* row = find<SorvelButton>(view.get(), QStringLiteral("pdfViewer.search.hit.") + hit.id());
        ASSERT_NE(row, nullptr) << hit.id().toStdString();
        const QList<ThemedText*> texts = row->findChildren<ThemedText*>();
        ASSERT_EQ(texts.size(), 2);
        const QImage painted = row->grab().toImage();
        for (ThemedText* text : texts) {
            SCOPED_TRACE(text->text().toStdString());
            EXPECT_FALSE(text->text().isEmpty());
            // A wrapped text needs more height the narrower it gets; a row sized for a single line
            // would cut the excerpt off here.
            EXPECT_GE(text->height(), text->heightForWidth(text->width())) << "the row holds the whole text";
            // In the row's coordinates, which are also those of the grabbed picture before it is
            // scaled.
            const QRect place(text->mapTo(row, QPoint(0, 0)), text->size());
            EXPECT_TRUE(row->rect().contains(place));
            EXPECT_LE(row->mapTo(view.get(), QPoint(row->width(), 0)).x(), view->width()) << "the row fits the sheet";
            // Some pixel of the text's place differs from the row's fill: the text is drawn.
            const QRgb fill = painted.pixel(2 * row->width() / 3, row->height() - 4);
            bool drawn = false;
            // Looks at no more than the first 121 columns of the text and stops at the first hit.
            // The picture may have more pixels than the row has units: at twice the density, x =
            // 30 is read at 60. A pixel counts only if it is over 60 grey levels darker than the
            // fill, so a faint edge is not taken for text.
            for (int y = place.top(); y <= place.bottom() && !drawn; ++y)
                for (int x = place.left(); x <= std::min(place.right(), place.left() + 120) && !drawn; ++x)
                    drawn = qGray(painted.pixel(x * painted.width() / row->width(), y * painted.height() / row->height())) <
                            qGray(fill) - 60;
            EXPECT_TRUE(drawn);
        }
    }

    field->setText(QStringLiteral("mitochondria"));
    // setText() does not emit textEdited, so the model is given the query as well and the search
    // doesn't depend on which signal the sheet listens to.
    view->model().setSearchQuery(QStringLiteral("mitochondria"));
    QTest::keyClick(field, Qt::Key_Return);
    auto* message = find<ThemedText>(view.get(), QStringLiteral("pdfViewer.search.message"));
    // Assigned inside the wait, as the message may not exist yet at the first look.
    ASSERT_TRUE(processEventsUntil([&] { return (message = find<ThemedText>(view.get(), QStringLiteral("pdfViewer.search.message"))); }));
    EXPECT_EQ(message->text(), QStringLiteral("No matches in My copy."));
    auto* sheet = find(view.get(), QStringLiteral("pdfViewer.search"));
    ASSERT_NE(sheet, nullptr);
    // Measured in global positions, because the message need not be a direct child of the sheet.
    EXPECT_EQ(message->mapToGlobal(QPoint(0, 0)).x() - sheet->mapToGlobal(QPoint(0, 0)).x(), 24) << "inset as the bar";
}

// Plays the chat's part: the fake factory keeps the request it is given, and the test then calls
// that request's callbacks.
TEST_F(PdfViewerScreenTest, TheAskSheetKeepsItsConversationAndRunsTheUploadOnceItHasGone)
{
    std::optional<ReaderAskRequest> asked;
    bundle.askChat = [&](const ReaderAskRequest& request) -> QWidget* {
        asked = request;
        auto* chat = new QWidget;
        chat->setObjectName(QStringLiteral("test.askChat"));
        return chat;
    };
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    auto view = open();
    ASSERT_TRUE(view->toolBar()->askButton()->isVisibleTo(view.get()));
    QTest::mouseClick(view->toolBar()->askButton(), Qt::LeftButton);
    ASSERT_TRUE(asked);
    // There is no copy and the server is out of reach, so the chat gets the fallback name.
    EXPECT_EQ(asked->fileName, QStringLiteral("PDF"));
    asked->conversationId.set(QStringLiteral("conversation-1"));
    // The chat asks for an upload: the sheet goes first, then the host's upload runs once.
    asked->onUploadFile();
    EXPECT_FALSE(view->activeSheet());
    // The sheet is already gone in the check above, while the upload is waited for; that keeps the
    // order of the two.
    ASSERT_TRUE(processEventsUntil([&] { return uploads_ == 1; }));
    QTest::mouseClick(view->toolBar()->askButton(), Qt::LeftButton);
    // asked holds the latest request given to the factory, so the id set through the first one
    // must live outside the sheet that was closed.
    EXPECT_EQ(asked->conversationId.get(), QStringLiteral("conversation-1")) << "the conversation goes on";
    view->setActiveSheet(std::nullopt);
    settleOrFail();
    // The pending upload was used up the first time; one left standing would run again whenever
    // the sheet closes.
    EXPECT_EQ(uploads_, 1) << "closing by hand runs nothing more";

    // The file going back to being prepared closes the ask sheet.
    QTest::mouseClick(view->toolBar()->askButton(), Qt::LeftButton);
    // The chat counts pages from 1, so page 1 becomes index 0, and the jump closes the sheet to
    // show the page.
    asked->onJumpToPage(1);
    EXPECT_EQ(view->model().targetPageIndex(), 0);
    EXPECT_FALSE(view->activeSheet());
}

// In both appearances the floating pill stands apart from a page of its own colour: its shadow
// darkens the page just under its edge.
TEST(PdfViewerToolBarLook, ThePillCastsAShadowOnAPageOfItsOwnColour)
{
    // The appearance is shared by the whole process, which is why light is set back after the loop
    // for the tests that follow.
    for (const Theme::Appearance appearance : {Theme::Appearance::light, Theme::Appearance::dark}) {
        AppearanceSetting::shared().setAppearance(appearance);
        // Read after the appearance is set, as the current colour follows it.
        const QColor page = Theme::Colors::surface().current();
        QWidget window;
        window.setAutoFillBackground(true);
        QPalette palette = window.palette();
        palette.setColor(QPalette::Window, page);
        window.setPalette(palette);
        window.resize(400, 200);
        // The window owns the bar and deletes it at the end of each pass.
        auto* bar = new PdfViewerToolBar({.search = [] {}, .ask = [] {}, .saved = [] {}}, &window);
        bar->setState({.offersSearch = true, .offersAsk = true, .askEnabled = true, .offersSaved = true});
        // Leaves room around the pill; a shadow falling outside the window would not be in the
        // grab.
        bar->move(40, 40);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QImage shot = window.grab().toImage();
        // bottom() is the last row inside the rectangle, so this is the fourth row of pixels below
        // the pill: outside the pill itself but within reach of its shadow.
        const QPoint under(bar->geometry().center().x(), bar->geometry().bottom() + 4);
        const QColor cast = shot.pixelColor(under);
        // With pill and page in one colour, only a shadow can make this pixel darker than the
        // page.
        EXPECT_LT(cast.lightness(), page.lightness())
            << int(appearance) << " page " << page.name().toStdString() << " under the pill " << cast.name().toStdString();
    }
    AppearanceSetting::shared().setAppearance(Theme::Appearance::light);
}

// Three buttons go for three reasons: no chat is given, the exhibits repository is taken away, and
// open(true) shows a file still being prepared, which has no search.
TEST_F(PdfViewerScreenTest, WithoutAChatOrExhibitsTheirButtonsAreAbsent)
{
    bundle.savedExhibitsRepository = nullptr;
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    auto view = open(true);
    EXPECT_FALSE(view->toolBar()->askButton()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->toolBar()->savedButton()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->toolBar()->searchButton()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->toolBar()->isVisible()) << "an empty pill stays";
    // Opened through the view because the button is absent; the sheet must then say so instead of
    // reading from a repository that is null.
    view->setActiveSheet(PdfViewerView::ToolSheet::exhibits);
    EXPECT_TRUE(find(view.get(), QStringLiteral("pdfViewer.exhibits.unavailable")));
}

TEST_F(PdfViewerScreenTest, OpeningASavedExhibitsPageClosesTheSheetAndMovesMyCopy)
{
    // The exhibit lies on page 3, and the bundle below has four pages, so the jump has a page to
    // land on: index 2.
    exhibits->exhibits = {exhibitOf(QStringLiteral("hash"), QStringLiteral("img-0"), 3)};
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    ON_CALL(*uploads, fetchOcrBundle(_, _))
        .WillByDefault(Return(bundleWithPages({QStringLiteral("one"), QStringLiteral("two"), QStringLiteral("three"),
                                               QStringLiteral("four")})));
    auto view = open();
    QTest::mouseClick(view->toolBar()->savedButton(), Qt::LeftButton);
    // The row's name ends in the exhibit's id, which is read back from the store and not spelled
    // out here.
    const QString row = QStringLiteral("exhibits.row.") + exhibits->stored()[0].id();
    ASSERT_TRUE(processEventsUntil([&] { return find(view.get(), row) != nullptr; }));
    QTest::mouseClick(find(view.get(), row), Qt::LeftButton);
    auto* openPage = find<SorvelButton>(view.get(), QStringLiteral("exhibits.detail.openPage"));
    ASSERT_TRUE(openPage);
    QTest::mouseClick(openPage, Qt::LeftButton);
    EXPECT_FALSE(view->activeSheet());
    ASSERT_TRUE(processEventsUntil([&] { return view->ocrReader()->isVisible(); }));
    EXPECT_EQ(view->model().contentMode(), PdfViewerContentMode::ocr);
    // The sheet closes first and the target follows once My copy has its pages, hence the wait.
    ASSERT_TRUE(processEventsUntil([&] { return view->model().targetPageIndex() == 2; }));
    EXPECT_EQ(view->ocrReader()->content().bundle.document.pages.size(), 4);

    // A removal in the library unmarks the exhibit in My copy at once.
    ASSERT_TRUE(processEventsUntil([&] { return view->model().savedExhibitIds().size() == 1; }));
    QTest::mouseClick(view->toolBar()->savedButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return find(view.get(), row) != nullptr; }));
    // The row's first action is the removal; triggering it directly spares the test from opening a
    // menu.
    find<SorvelButton>(view.get(), row)->actions().front()->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return view->model().savedExhibitIds().isEmpty(); }));
    EXPECT_EQ(view->activeSheet(), PdfViewerView::ToolSheet::exhibits) << "the library stays open";
}

TEST_F(PdfViewerScreenTest, OpensAtTheInitialPage)
{
    cacheCopy(6);
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    // Built by hand because open() has no parameter for the initial page; the host's callbacks are
    // left out, as nothing here calls on them.
    auto view = std::make_unique<PdfViewerView>(PdfViewerView::Input{
        .dependencies = bundle,
        .setId = QStringLiteral("set"),
        .fileHash = QStringLiteral("hash"),
        .initialPageIndex = 4,
        .services = {.clock = clock, .random = random, .pdfCacheDirectory = cacheFolder()},
    });
    view->resize(800, 700);
    view->show();
    ASSERT_TRUE(processEventsUntil([&] { return view->model().pdfPageCount() == 6; }));
    EXPECT_EQ(view->pdfReader()->currentPageIndex(), 4);
    // Index 4 is page number 5; the initial page is given as an index and shown as a number.
    EXPECT_EQ(view->model().currentPageNumber(), 5);
    // The tool bar says where the learner is, and follows the pages read.
    ThemedText* page = view->toolBar()->pageLabel();
    EXPECT_TRUE(page->isVisibleTo(view.get()));
    EXPECT_EQ(page->text(), QStringLiteral("Page 5 of 6"));
    view->pdfReader()->showPage(1);
    // Read without running events in between, so the label has to change in the same call that
    // moves the reader.
    EXPECT_EQ(page->text(), QStringLiteral("Page 2 of 6"));
    // The new text may need a new layout, which runs with the events; only then does isCut() speak
    // of what is on screen.
    QApplication::processEvents();
    EXPECT_FALSE(page->isCut()) << "the page shown is cut short";
}

// Goes deep into a long file, where opening at the top, or a late jump that moves the other
// reader, would plainly show as a wrong page.
TEST_F(PdfViewerScreenTest, ThePageStaysAcrossPdfAndMyCopy)
{
    cacheCopy(72);
    ON_CALL(*uploads, fetchPdfURL(_, _)).WillByDefault(Throw(std::runtime_error("offline")));
    // Pages of text as tall as a page of a book, each taller than the view.
    QStringList pages;
    // Forty paragraphs make each page taller than the view, so a jump that lands short or too far
    // is observed as another page.
    for (int page = 1; page <= 72; ++page)
        pages << QStringLiteral("# Page %1\n\n").arg(page) +
                     QStringList(40, QStringLiteral("Cells are the basic units of life.")).join(QStringLiteral("\n\n"));
    ON_CALL(*uploads, fetchOcrBundle(_, _)).WillByDefault(Return(bundleWithPages(pages)));
    auto view = open();
    ASSERT_TRUE(processEventsUntil([&] { return view->model().pdfPageCount() == 72; }));
    view->pdfReader()->showPage(57);
    ASSERT_EQ(view->model().currentPageNumber(), 58);
    // Index 0 is the PDF and index 1 is My copy, in the order the control made its buttons.
    const auto modeButton = [&](int index) { return view->modeControl()->findChildren<QAbstractButton*>()[index]; };
    // A jump in My copy settles on the clock.
    const auto settleJumps = [&] {
        // The result is ignored and the wait kept to 300 ms, since there may be no jump waiting on
        // the clock at all.
        processEventsUntil([&] { return clock->sleeperCount() > 0; }, 300ms);
        clock->advance(1s);
        settleOrFail();
    };

    EXPECT_EQ(view->toolBar()->pageLabel()->text(), QStringLiteral("Page 58 of 72"));
    QTest::mouseClick(modeButton(1), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return view->ocrReader()->isVisible(); }));
    EXPECT_FALSE(view->toolBar()->pageLabel()->isVisibleTo(view.get())) << "My copy numbers its pages itself";
    // Checked before the jump has settled: the number must not fall back to 1 in the meantime.
    EXPECT_EQ(view->model().currentPageNumber(), 58) << "My copy opens at the page, not at its top";
    settleJumps();
    // What My copy itself saw after scrolling, so the jump really arrived and the model did not
    // merely keep the old number.
    EXPECT_EQ(view->ocrReader()->lastObservedPageNumber(), 58);
    EXPECT_EQ(view->model().currentPageNumber(), 58);

    // To the PDF, My copy and the PDF again at once: My copy's jump ends out of view and moves nothing.
    for (const int mode : {0, 1, 0})
        QTest::mouseClick(modeButton(mode), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return view->pdfReader()->isVisible(); }));
    // Lets that leftover jump run out; were it still to report its page, the two checks below
    // would see the PDF moved.
    settleJumps();
    EXPECT_EQ(view->pdfReader()->currentPageIndex(), 57);
    EXPECT_EQ(view->model().currentPageNumber(), 58);
}
