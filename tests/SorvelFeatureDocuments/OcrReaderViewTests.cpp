/*
 * Drives a real reader widget in a window of 600 by 800 and checks what it reports and how its
 * cards are laid out. The fixture records the callbacks in lists, so a test acts by key, wheel,
 * click or setter and then reads the last entry. Time comes from a manual clock: a jump holds its
 * reports back until the test has moved that clock on, which settle does. The later tests reach
 * into the page cards for their text, tables, images and bookmark buttons, and the last one checks
 * the image address rules without a reader.
 */
#include "ViewerFakes.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureDocuments/OcrReader/OcrExhibitBookmarkButton.h"
#include "SorvelFeatureDocuments/OcrReader/OcrMarkdownTableView.h"
#include "SorvelFeatureDocuments/OcrReader/OcrPageImageView.h"
#include "SorvelFeatureDocuments/OcrReader/OcrPageView.h"
#include "SorvelFeatureDocuments/OcrReader/OcrReaderView.h"
#include "SorvelFeatureDocuments/OcrReader/OcrSelectableText.h"
#include "SorvelFeatureDocuments/OcrReader/SavedExhibitMarks.h"
#include "support/Settle.h"

#include <QDialog>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// The word Readable stands once in each of the 70 sentences, and the search test counts on that
// number.
QString pageText(int page)
{
    QString text = QStringLiteral("Page %1 opens here.").arg(page);
    // Longer than the reader is tall, so one page fills the view.
    for (int k = 0; k < 70; ++k)
        text += QStringLiteral(" Readable sentence number %1 of page %2.").arg(k).arg(page);
    return text;
}

OcrBundle sixtyPages()
{
    QStringList pages;
    for (int page = 1; page <= 60; ++page)
        pages << pageText(page);
    return bundleWithPages(pages);
}

OcrPageNumbering trusted(qsizetype count)
{
    OcrPageNumbering numbering{.isTrustworthy = true};
    for (qsizetype k = 0; k < count; ++k)
        numbering.pageNumbers << k + 1;
    return numbering;
}

// Shows an empty reader with its callbacks recorded. Each list keeps the order of the reports, so
// back() is the latest one and size() tells whether anything new has come.
struct OcrReaderTest : ::testing::Test {
    OcrReaderTest()
    {
        ensureCoreApplication();
        reader.setServices({.clock = clock});
        reader.setCallbacks({
            .onObservedPageChanged = [this](qint64 page) { observed << page; },
            .onVisiblePageChanged = [this](qint64 page) { visible << page; },
            .onTrackedRangeProgressChange = [this](double fraction) { progress << fraction; },
            .onScrollDirectionChanged = [this](PdfReaderScrollDirection direction) { directions << direction; },
            .onSelectionChanged = [this](const std::optional<PdfSelectionExcerpt>& s) { selections << s; },
        });
        reader.resize(600, 800);
        reader.show();
        // An ASSERT cannot be used in a constructor, so a window that does not show is only noted
        // here and the test body still runs.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&reader));
    }

    void press(Qt::Key key) { QTest::keyClick(reader.scrollArea(), key); }
    // Lets a jump settle: its delay passes on the clock.
    void settle(std::chrono::milliseconds delay)
    {
        // The reader has to be asleep on the clock before the clock is advanced, or the delay
        // would pass before the sleep began and the second wait would run out. Exactly one sleeper
        // is expected, so a wait left over from an earlier jump fails here. A failed ASSERT leaves
        // this helper only, not the calling test.
        ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 1; }));
        clock->advance(delay);
        ASSERT_TRUE(processEventsUntil([&] { return !reader.isProgrammaticScrollSuppressed(); }));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    OcrReaderView reader;
    QList<qint64> observed;
    QList<qint64> visible;
    QList<double> progress;
    QList<PdfReaderScrollDirection> directions;
    QList<std::optional<PdfSelectionExcerpt>> selections;
};

} // namespace

TEST_F(OcrReaderTest, ReportsPagesWhileScrollingByKeysAndSettlesAfterAJump)
{
    reader.setContent({.bundle = sixtyPages(), .numbering = trusted(60)});
    EXPECT_EQ(reader.shownPageNumbers().size(), 60);
    ASSERT_FALSE(visible.isEmpty());
    EXPECT_EQ(visible.back(), 1);
    for (int k = 0; k < 8; ++k)
        press(Qt::Key_PageDown);
    EXPECT_GT(visible.back(), 2);
    EXPECT_EQ(visible, observed);
    EXPECT_TRUE(directions.contains(PdfReaderScrollDirection::down));
    press(Qt::Key_End);
    EXPECT_EQ(visible.back(), 60);
    press(Qt::Key_Home);
    EXPECT_EQ(visible.back(), 1);

    // A jump reports nothing until 320 ms have passed on the clock.
    const qsizetype before = visible.size();
    reader.setTargetPageNumber(40);
    EXPECT_TRUE(reader.isProgrammaticScrollSuppressed());
    // The observed page moves to the target at once, while the visible page is held back until the
    // jump has settled.
    EXPECT_EQ(reader.lastObservedPageNumber(), 40);
    EXPECT_EQ(visible.size(), before);
    settle(320ms);
    EXPECT_EQ(visible.back(), 40);
    EXPECT_EQ(clock->requestedSleeps().back(), std::chrono::nanoseconds(320ms));
    // The learner taking over ends the wait at once.
    reader.setTargetPageNumber(10);
    // One notch downwards, sent to the viewport because that is where a scroll area takes its
    // wheel events. The clock is not advanced after this second jump, so only the wheel can have
    // ended the wait.
    QWheelEvent wheel(QPointF(10, 10), reader.mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(reader.scrollArea()->viewport(), &wheel);
    EXPECT_FALSE(reader.isProgrammaticScrollSuppressed());
    EXPECT_EQ(visible.back(), 10);
    // Through keys, jumps and the wheel, a page is reported only when it differs from the one
    // before.
    for (qsizetype k = 1; k < visible.size(); ++k)
        EXPECT_NE(visible[k], visible[k - 1]);

    // Paused tracking reports no visible page, only the observed one.
    reader.setTrackingPaused(true);
    press(Qt::Key_End);
    EXPECT_EQ(visible.back(), 10);
    EXPECT_EQ(observed.back(), 60);
    // Resuming brings the missed page at once; nothing scrolls in between.
    reader.setTrackingPaused(false);
    EXPECT_EQ(visible.back(), 60);
}

// Opening at a page builds what shows before the first paint and the cards around it on the next
// turn; those built above keep the page at the top.
TEST_F(OcrReaderTest, OpensAtAPageWithTheCardsInViewFirstAndTheRestJustAfter)
{
    // The target comes before there is any content, so the reader has to keep it until the pages
    // arrive.
    reader.setTargetPageNumber(30);
    reader.setContent({.bundle = sixtyPages(), .numbering = trusted(60)});
    // Distance from the top of the view to the top of card 30. It dereferences the card, so it may
    // be called only after the ASSERT below.
    const auto top = [&] { return reader.pageView(30)->mapTo(reader.scrollArea()->viewport(), QPoint()).y(); };
    ASSERT_TRUE(reader.pageView(30));
    EXPECT_EQ(top(), 0);
    EXPECT_FALSE(reader.pageView(29)) << "the card above waits for the next turn";
    EXPECT_FALSE(reader.pageView(31)) << "so does the one below the view";
    QCoreApplication::processEvents();
    EXPECT_TRUE(reader.pageView(29));
    EXPECT_TRUE(reader.pageView(31));
    EXPECT_EQ(top(), 0);
    EXPECT_EQ(reader.lastObservedPageNumber(), 30);
}

TEST_F(OcrReaderTest, TrackedRangeIsMarkedAndReadThrough)
{
    reader.setContent({.bundle = sixtyPages(), .numbering = trusted(60), .trackedPageRange = OcrPageRange(3, 4)});
    auto* start = reader.findChild<ThemedText*>(QStringLiteral("reader.myCopy.boundary.start.title"));
    auto* end = reader.findChild<ThemedText*>(QStringLiteral("reader.myCopy.boundary.end.title"));
    ASSERT_TRUE(start && end);
    EXPECT_EQ(start->text(), QStringLiteral("READING START"));
    EXPECT_EQ(end->text(), QStringLiteral("READING END"));
    EXPECT_TRUE(reader.pageView(60)) << "every card is built while a range is tracked";
    ASSERT_FALSE(progress.isEmpty());
    // The reader stands at page 1, ahead of the range; the jump to page 10 leaves pages 3 and 4
    // above the view, which counts as all read.
    EXPECT_EQ(progress.back(), 0.0);
    reader.setTargetPageNumber(10);
    settle(320ms);
    EXPECT_EQ(progress.back(), 1.0);

    // Under an untrustworthy numbering: no labels, no page or progress reports.
    OcrReaderView untrusted;
    QList<qint64> pages;
    // Both callbacks write to one list, progress as -1, so a single isEmpty() shows that neither
    // came.
    untrusted.setCallbacks({.onVisiblePageChanged = [&](qint64 page) { pages << page; },
                            .onTrackedRangeProgressChange = [&](double) { pages << -1; }});
    OcrPageNumbering loose = trusted(60);
    loose.isTrustworthy = false;
    untrusted.resize(600, 800);
    untrusted.show();
    untrusted.setContent({.bundle = sixtyPages(), .numbering = loose, .trackedPageRange = OcrPageRange(3, 4)});
    EXPECT_FALSE(untrusted.findChild<QWidget*>(QStringLiteral("reader.myCopy.boundary.start")));
    EXPECT_TRUE(pages.isEmpty());

    OcrReaderView empty;
    empty.setContent({});
    EXPECT_TRUE(empty.findChild<QWidget*>(QStringLiteral("reader.myCopy.empty")));
}

TEST_F(OcrReaderTest, APageBadgeIsOneLineInsideItsCapsule)
{
    reader.setContent({.bundle = sixtyPages(), .numbering = trusted(60)});
    OcrPageView* page = reader.pageView(1);
    ASSERT_TRUE(page);
    auto* badge = page->findChild<ThemedText*>(QStringLiteral("reader.myCopy.page.badge"));
    ASSERT_TRUE(badge);
    QWidget* capsule = badge->parentWidget();
    // The capsule pads the badge by 8 at each side and by 2 above and below: 16 by 4 in all, with
    // the badge at (8, 2). Taking the size from the hint keeps the test independent of the font.
    const QSize line = badge->sizeHint();
    EXPECT_EQ(badge->size(), line);
    EXPECT_EQ(capsule->size(), line + QSize(16, 4));
    EXPECT_EQ(badge->geometry().topLeft(), QPoint(8, 2));
    // The header is one line high: the page number beside the capsule, not above it.
    const auto texts = page->findChildren<ThemedText*>();
    const auto number = std::find_if(texts.begin(), texts.end(), [](const ThemedText* text) { return text->text() == QStringLiteral("Page 1"); });
    ASSERT_NE(number, texts.end());
    EXPECT_EQ((*number)->height(), (*number)->sizeHint().height());
    EXPECT_EQ((*number)->geometry().center().y(), capsule->geometry().center().y());
}

// Short pages as the demo's: on My copy's first showing every card is as tall as what it holds,
// the page line at its top and the text right under it, not a tall card with the line mid-way.
TEST_F(OcrReaderTest, ShortPagesGetCardsAsTallAsTheirTextFromTheFirstShowing)
{
    QStringList pages;
    for (int page = 1; page <= 6; ++page)
        pages << QStringLiteral("# Demo copy\n\nPage %1 of 6\n\nThis is readable text for page %1.").arg(page);
    // Filled while out of view, as the viewer fills My copy before it switches to it.
    reader.hide();
    reader.setContent({.bundle = bundleWithPages(pages), .numbering = trusted(6)});
    reader.show();
    settleOrFail();
    for (int page = 1; page <= 6; ++page) {
        SCOPED_TRACE(page);
        OcrPageView* card = reader.pageView(page);
        ASSERT_TRUE(card);
        const auto texts = card->texts();
        ASSERT_FALSE(texts.isEmpty());
        const auto labels = card->findChildren<ThemedText*>();
        const auto number = std::find_if(labels.begin(), labels.end(),
                                         [&](const ThemedText* t) { return t->text() == QStringLiteral("Page %1").arg(page); });
        ASSERT_NE(number, labels.end());
        // Positions are mapped into the card, since the label may sit in a nested widget. The
        // bounds leave room for margins but not for a line placed half-way down a tall card.
        EXPECT_LE((*number)->mapTo(card, QPoint(0, 0)).y(), 32) << "the page line at the card's top";
        const int textTop = texts.front()->mapTo(card, QPoint(0, 0)).y();
        const int headerBottom = (*number)->mapTo(card, QPoint(0, (*number)->height())).y();
        EXPECT_LE(textTop - headerBottom, 24) << "the text right under it";
        const int textBottom = texts.back()->mapTo(card, QPoint(0, texts.back()->height())).y();
        EXPECT_LE(card->height() - textBottom, 32) << "no room left below the text";
    }
}

// Short pages as the demo's: a jump places its page where it counts as the current page, so that
// page is the one reported (the one the PDF opens at again); the first and the last page, which
// count nowhere, stay current until the learner moves.
TEST_F(OcrReaderTest, AJumpToAShortPageReportsThatPage)
{
    QStringList pages;
    for (int page = 1; page <= 20; ++page)
        pages << QStringLiteral("# Demo copy\n\nPage %1 of 20\n\nThis is readable text for page %1.").arg(page);
    reader.setContent({.bundle = bundleWithPages(pages), .numbering = trusted(20)});
    QWidget* viewport = reader.scrollArea()->viewport();
    // Covers pages away from the ends as well as both ends, and comes back to page 1 so that the
    // key press below starts from the first page.
    for (const qint64 page : {12, 1, 20, 5, 1}) {
        SCOPED_TRACE(page);
        reader.setTargetPageNumber(page);
        settle(320ms);
        ASSERT_FALSE(visible.isEmpty());
        EXPECT_EQ(visible.back(), page);
        OcrPageView* card = reader.pageView(page);
        ASSERT_TRUE(card);
        EXPECT_TRUE(viewport->rect().contains(QRect(card->mapTo(viewport, QPoint()), card->size()))) << "whole in view";
    }
    // More than three such cards fit into the view, so page 1 is not the one nearest the middle;
    // it is current only because of the jump, and the Down key ends that.
    ASSERT_LT(reader.pageView(1)->height() * 3, viewport->height()) << "short pages";
    press(Qt::Key_Down);
    EXPECT_NE(visible.back(), 1) << "moved on, the page nearer the middle counts again";
}

TEST_F(OcrReaderTest, ASelectionComesWithItsContextsAndTheQueryIsPainted)
{
    reader.setContent({.bundle = sixtyPages(), .numbering = trusted(60), .searchQuery = QStringLiteral(" READABLE ")});
    OcrPageView* page = reader.pageView(1);
    ASSERT_TRUE(page);
    OcrSelectableText* text = page->texts().front();
    EXPECT_EQ(text->searchRanges().size(), 70) << "every match, case ignored, the query trimmed";
    const QString rendered = text->renderedText();
    // The first hit is sentence 5, since 0 to 4 do not match and 50 comes later. In pageText the
    // opening is 18 units long and each of the first ten sentences 38, so the hit is at 18 + 5 *
    // 38 + 19 = 227 and a full 160 units stand before it.
    const qsizetype at = rendered.indexOf(QStringLiteral("number 5"));
    QTextCursor cursor(text->document());
    cursor.setPosition(int(at));
    cursor.setPosition(int(at + 8), QTextCursor::KeepAnchor);
    text->setTextCursor(cursor);
    ASSERT_FALSE(selections.isEmpty());
    ASSERT_TRUE(selections.back());
    EXPECT_EQ(selections.back()->selectedText, QStringLiteral("number 5"));
    EXPECT_EQ(selections.back()->pageNumber, 1);
    EXPECT_EQ(selections.back()->contextBefore, rendered.mid(at - 160, 160));
    EXPECT_EQ(selections.back()->contextAfter, rendered.mid(at + 8, 160));
    cursor.clearSelection();
    text->setTextCursor(cursor);
    EXPECT_EQ(selections.back(), std::nullopt);
    const qsizetype reports = selections.size();
    text->setTextCursor(cursor);
    EXPECT_EQ(selections.size(), reports) << "a cleared selection is reported once";

    // Four letters 100 and 500 units in, and ending 20 before the end.
    const auto wordAt = [&](qsizetype from) {
        // Moves on until the first and the fourth unit are letters, so a selection of four neither
        // begins nor ends on white space. The end of the text is not checked, so from has to leave
        // enough text after it.
        while (!rendered[from].isLetter() || !rendered[from + 3].isLetter())
            ++from;
        return from;
    };
    // The bound applies to where a match starts. The "page" of the last sentence starts 7 units
    // before the end and is passed over, so the one a sentence earlier is taken; it still has far
    // fewer than 160 units after it, which cuts the context short.
    const qsizetype nearEnd = rendered.lastIndexOf(QStringLiteral("page"), rendered.size() - 24);
    const struct {
        qsizetype location;
        qsizetype length;
        qsizetype before;
        qsizetype after;
    } contexts[] = {{wordAt(100), 4, wordAt(100), 160},
                    {wordAt(500), 4, 160, 160},
                    {nearEnd, 4, 160, rendered.size() - nearEnd - 4}};
    // Keeps the first case meaningful: its word must start less than 160 units in, so that the
    // context before it is cut by the start of the text.
    ASSERT_LT(wordAt(100), 160);
    for (const auto& c : contexts) {
        const auto excerpt = OcrSelectableText::excerpt(rendered, c.location, c.length, std::nullopt);
        ASSERT_TRUE(excerpt);
        EXPECT_EQ(excerpt->contextBefore.size(), c.before);
        EXPECT_EQ(excerpt->contextAfter.size(), c.after);
        EXPECT_FALSE(excerpt->pageNumber);
    }
    EXPECT_FALSE(OcrSelectableText::excerpt(QStringLiteral("a   b"), 1, 3, 2)) << "only spaces";
}

TEST_F(OcrReaderTest, ABookmarkSavesThenTakesANoteAndARefusalAlerts)
{
    auto exhibits = std::make_shared<FakeSavedExhibits>();
    QObject owner;
    TaskBag tasks;
    std::optional<OcrSavedExhibitsContext> context;
    SavedExhibitMarks marks(&owner, tasks, exhibits, [&] {});
    // Hands the reader the same content again with the marks as they stand now. The test calls it
    // after each step that may change them, before it looks at what the buttons show.
    const auto refresh = [&] {
        context = marks.context(QStringLiteral("set"), QStringLiteral("hash"), QStringLiteral("Biology.pdf"), 5000);
        reader.setContent({.bundle = reader.content().bundle, .numbering = reader.content().numbering,
                           .savedExhibits = context});
    };
    OcrBundle bundle = bundleWithPages(
        {QStringLiteral("**Table 1: Rates**\n| A | B |\n|---|---|\n| 1 | 2 |\n\n![Cell](img-0)\nFigure 2 Cells")}, 5000, true);
    bundle.document.pages[0].images = {OcrPageImage{.id = QStringLiteral("img-0")}, OcrPageImage{.id = QStringLiteral("  ")}};
    reader.setContent({.bundle = bundle, .numbering = trusted(1)});
    EXPECT_FALSE(reader.pageView(1)->tables().front()->bookmark()) << "no context, no bookmark";
    marks.load(QStringLiteral("set"), QStringLiteral("test.load"));
    ASSERT_TRUE(processEventsUntil([&] { return marks.isReady(); }));
    refresh();
    OcrPageView* page = reader.pageView(1);
    EXPECT_EQ(page->tables().front()->title(), QStringLiteral("Table 1: Rates"));
    ASSERT_EQ(page->images().size(), 2);
    EXPECT_TRUE(page->images()[0]->bookmark());
    EXPECT_FALSE(page->images()[1]->bookmark()) << "a blank image id gets none";
    EXPECT_TRUE(page->images()[0]->isUnavailable()) << "no fetcher: Image unavailable";

    // This button is used again after the next refresh, so setting the same bundle must keep the
    // card and its button alive.
    OcrExhibitBookmarkButton* bookmark = page->tables().front()->bookmark();
    QTest::mouseClick(bookmark->button(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return bookmark->notePrompt() && bookmark->notePrompt()->isVisible(); }));
    // The exhibit is stored before a note is typed; the prompt only adds the note to it.
    ASSERT_EQ(exhibits->stored().size(), 1);
    EXPECT_EQ(exhibits->stored()[0].kind, SavedExhibitKind::markdown);
    EXPECT_EQ(exhibits->stored()[0].caption, QStringLiteral("Table 1: Rates"));
    // Exact equality works since this test does not advance the clock.
    EXPECT_EQ(exhibits->stored()[0].savedAtMs, clock->now().toMSecsSinceEpoch());
    refresh();
    EXPECT_TRUE(bookmark->isSaved());

    EXPECT_FALSE(bookmark->saveNoteButton()->isEnabled());
    bookmark->noteField()->setText(QString(600, u'n'));
    EXPECT_EQ(bookmark->noteField()->text().size(), 500) << "cut to 500 units";
    EXPECT_TRUE(bookmark->saveNoteButton()->isEnabled());
    QTest::mouseClick(bookmark->saveNoteButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return !bookmark->notePrompt()->isVisible(); }));
    EXPECT_EQ(exhibits->stored()[0].note, QString(500, u'n'));

    // The figure's save is refused: it stays unsaved and the alert says so.
    exhibits->failing = true;
    OcrExhibitBookmarkButton* figure = page->images()[0]->bookmark();
    QTest::mouseClick(figure->button(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return figure->alert() != nullptr; }));
    refresh();
    EXPECT_FALSE(figure->isSaved());
    auto* title = figure->alert()->findChild<ThemedText*>(QStringLiteral("sheet.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("Saved Exhibits unavailable")) << "the title stands inside the sheet";
    QTest::mouseClick(figure->alert()->findChild<SorvelButton*>(QStringLiteral("reader.myCopy.alert.ok")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return figure->alert() == nullptr; }));
    // Locals are destroyed in reverse order, marks before tasks, so the tasks are stopped while
    // marks still exists.
    tasks.cancelAll();
}

TEST(OcrImageSource, TakesHttpsAndLoopbackHttpInDevelopmentOnly)
{
    // The https rows pass with development off, whether the scheme is in capitals or not. Plain
    // http passes only in the row that has both a loopback address and development on; neither of
    // the two is enough alone. The other schemes are refused even in development.
    const struct {
        const char* url;
        bool development;
        bool accepted;
    } cases[] = {
        {"https://cdn.example/a.png", false, true},  {"HTTPS://cdn.example/a.png", false, true},
        {"http://cdn.example/a.png", true, false},   {"http://127.0.0.1:8080/a.png", true, true},
        {"http://localhost/a.png", false, false},    {"file:///etc/passwd", true, false},
        {"data:image/png;base64,AAAA", true, false}, {"javascript:alert(1)", true, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OcrImageSource{.allowsLoopbackHttp = c.development}.accepts(QUrl(QString::fromLatin1(c.url))), c.accepted)
            << c.url;

    const OcrSavedExhibitsContext context{.imageUrlsExpireAt = 77};
    // Here plain http on an ordinary host does pass, in mixed case too, unlike in accepts above;
    // the expiry is the context's value unchanged. An ftp address or no URL gives no hint.
    EXPECT_EQ(exhibitUrlHint(context, QUrl(QStringLiteral("HtTp://x/a.png")))->expiresAt, 77);
    EXPECT_FALSE(exhibitUrlHint(context, QUrl(QStringLiteral("ftp://x/a.png"))));
    EXPECT_FALSE(exhibitUrlHint(context, std::nullopt));
}
