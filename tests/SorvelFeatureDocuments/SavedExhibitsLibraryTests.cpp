/*
 * Checks the saved exhibits of a set from the store up to the screen: the library's view model,
 * the text of its rows, and the views themselves under mouse clicks and key presses. The exhibit
 * store is a fake that can be told to refuse changes or fetches, while the uploads service that
 * supplies image URLs is a mock. Changes show at once and are confirmed or undone when the event
 * loop delivers the store's answer. The tests therefore check twice, right after the call and
 * again after processing events.
 */
#include "ViewerFakes.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitContentView.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitDetailView.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitRow.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitsLibraryView.h"
#include "SorvelFeatureDocuments/SavedExhibits/SavedExhibitsLibraryViewModel.h"

#include <QAction>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTest>
#include <future>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;
using ::testing::Return;
using ::testing::Throw;

namespace {

// The file and the page are the same for all of these, so the image id alone tells them apart, the
// save time sets their order and the tags decide what a filter shows.
SavedExhibit tagged(const QString& imageId, qint64 savedAtMs, QStringList tags)
{
    SavedExhibit exhibit = exhibitOf(QStringLiteral("hash"), imageId, 3, savedAtMs);
    exhibit.tags = std::move(tags);
    return exhibit;
}

struct LibraryTest : ::testing::Test, ViewerFixture {
    // A new view model over the same fake store: it starts unloaded, but sees the same exhibits
    // and adds to the same fetch count.
    std::unique_ptr<SavedExhibitsLibraryViewModel> makeLibrary()
    {
        return std::make_unique<SavedExhibitsLibraryViewModel>(exhibits, uploads, QStringLiteral("set"),
                                                               SavedExhibitsLibraryViewModel::Services{.clock = clock});
    }
    // Without force, a library that has already loaded calls done and fetches nothing.
    void loadIn(SavedExhibitsLibraryViewModel& model, bool force)
    {
        await([&](auto done) { model.load(force, done); });
    }
};

} // namespace

TEST_F(LibraryTest, LoadsNewestFirstAndOnlyAgainWhenForced)
{
    // Saved at 10, 30, 10 and 20, these come out as b, d, a, c. The first and third share a time,
    // so the test also sees that the sort is stable.
    exhibits->exhibits = {tagged(QStringLiteral("a"), 10, {}), tagged(QStringLiteral("b"), 30, {}),
                          tagged(QStringLiteral("c"), 10, {}), tagged(QStringLiteral("d"), 20, {})};
    auto model = makeLibrary();
    loadIn(*model, false);
    QStringList order;
    for (const SavedExhibit& exhibit : model->exhibits())
        order << exhibit.imageId;
    EXPECT_EQ(order, QStringList({"b", "d", "a", "c"})) << "equal times keep the store's order";
    EXPECT_EQ(model->imageResolutionGeneration(), 0);
    loadIn(*model, false);
    EXPECT_EQ(exhibits->fetches, 1) << "a loaded library does not fetch again";
    loadIn(*model, true);
    EXPECT_EQ(exhibits->fetches, 2);
    // The first load leaves the generation at 0 and each forced one raises it by one. Image URLs
    // are resolved per generation, so a forced load lets them be asked for again.
    EXPECT_EQ(model->imageResolutionGeneration(), 1);

    exhibits->failingFetch = true;
    loadIn(*model, true);
    EXPECT_EQ(model->imageResolutionGeneration(), 2) << "a failed forced load raises it too";
    EXPECT_EQ(model->exhibits().size(), 4) << "and keeps the list";
    EXPECT_TRUE(model->errorMessage());

    // The store still fails here, so the first load of this library brings nothing. It must not
    // count as loaded, or the unforced load after it would be skipped.
    auto failedFirst = makeLibrary();
    loadIn(*failedFirst, false);
    exhibits->failingFetch = false;
    loadIn(*failedFirst, false);
    EXPECT_EQ(failedFirst->exhibits().size(), 4) << "a failed first load is tried again";
}

TEST_F(LibraryTest, ChangesAreOptimisticAndRolledBack)
{
    exhibits->exhibits = {tagged(QStringLiteral("a"), 30, {"cell"}), tagged(QStringLiteral("b"), 20, {}),
                          tagged(QStringLiteral("c"), 10, {})};
    auto model = makeLibrary();
    loadIn(*model, false);
    // The middle one of three, so that putting it back at its index differs from putting it back
    // at either end.
    const SavedExhibit b = model->exhibits()[1];

    exhibits->failing = true;
    std::optional<bool> removed;
    // The store's refusal comes later, through the event loop. The two checks after this call
    // therefore see the list without the exhibit and its id marked as pending.
    model->remove(b, [&](bool ok) { removed = ok; });
    EXPECT_EQ(model->exhibits().size(), 2) << "gone at once";
    EXPECT_TRUE(model->pendingIds().contains(b.id()));
    std::optional<bool> again;
    model->remove(b, [&](bool ok) { again = ok; });
    EXPECT_EQ(again, false) << "pending: refused at once";
    ASSERT_TRUE(processEventsUntil([&] { return removed.has_value(); }));
    EXPECT_EQ(removed, false);
    // An assertion and not an expectation, as the next line reads index 1 and must not run on a
    // shorter list.
    ASSERT_EQ(model->exhibits().size(), 3);
    EXPECT_EQ(model->exhibits()[1].id(), b.id()) << "back at its index";
    EXPECT_TRUE(model->errorMessage());

    // A note change that fails puts the whole record back.
    const SavedExhibit a = model->exhibits()[0];
    std::optional<bool> noted;
    // The store is still set to refuse. The new note is visible at once, and after the refusal the
    // record has to equal the copy taken before, field by field.
    model->updateNote(a, QStringLiteral("remember"), [&](bool ok) { noted = ok; });
    EXPECT_EQ(model->exhibit(a.id())->note, QStringLiteral("remember"));
    ASSERT_TRUE(processEventsUntil([&] { return noted.has_value(); }));
    EXPECT_EQ(model->exhibit(a.id()), a);

    std::optional<bool> missing;
    // The answer is false within the call itself, since there is no listed record to change or to
    // put back.
    model->updateTags(tagged(QStringLiteral("zzz"), 1, {}), {QStringLiteral("x")}, [&](bool ok) { missing = ok; });
    EXPECT_EQ(missing, false) << "an exhibit not listed changes nothing";

    exhibits->failing = false;
    const int changes = exhibits->changeCount();
    // Unlike a tag change, a removal does not depend on the exhibit being in the list: the store
    // is asked all the same.
    await([&](auto done) { model->remove(tagged(QStringLiteral("elsewhere"), 1, {}), done); });
    EXPECT_EQ(exhibits->changeCount(), changes + 1) << "a removal of one not listed is still sent";
}

// A resolve can name the generation it belongs to. An image is fetched once per generation, and an
// answer that comes back after a forced load has moved on is thrown away.
TEST_F(LibraryTest, ImageUrlsResolvePerGenerationAndStaleAnswersAreDropped)
{
    SavedExhibit image = tagged(QStringLiteral("img-0"), 10, {});
    const qint64 now = clock->now().toMSecsSinceEpoch();
    exhibits->exhibits = {image};
    auto model = makeLibrary();
    loadIn(*model, false);

    // A hint 300,000 ms ahead is not fresh; the bundle's expired URL is still taken.
    image.urlHint = SavedExhibitURLHint{.url = QStringLiteral("https://hint.example/a.png"), .expiresAt = now + 300'000};
    OcrBundle bundle;
    bundle.imageUrls.insert(QStringLiteral("img-0"), QStringLiteral("https://cdn.example/a.png"));
    // Expires at this very moment, so it is no longer fresh, yet its URL is better than none and
    // is used.
    bundle.expiresAt = now;
    EXPECT_CALL(*uploads, fetchOcrBundle(QStringLiteral("set"), QStringLiteral("hash"))).WillOnce(Return(bundle));
    await([&](auto done) { model->resolveImageURL(image, std::nullopt, done); });
    EXPECT_EQ(model->imageURLs().value(image.id()), QUrl(QStringLiteral("https://cdn.example/a.png")));
    // The URL was already resolved in generation 0. The single fetch allowed above is used up, so
    // asking the server again would fail the test.
    await([&](auto done) { model->resolveImageURL(image, 0, done); });
    ::testing::Mock::VerifyAndClearExpectations(uploads.get()) ;

    // An answer that arrives after a forced load raised the generation changes nothing.
    std::promise<void> release;
    auto released = release.get_future().share();
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillOnce([released](auto, auto) -> OcrBundle {
        released.wait();
        OcrBundle late;
        late.imageUrls.insert(QStringLiteral("img-0"), QStringLiteral("https://cdn.example/late.png"));
        // The expiry is as far off as it can be, so this URL can only be dropped for being late,
        // not for being out of date.
        late.expiresAt = std::numeric_limits<qint64>::max();
        return late;
    });
    // Raises the generation to 1, so the image may be resolved again although it already has a
    // URL.
    loadIn(*model, true);
    bool resolved = false;
    model->resolveImageURL(image, 1, [&] { resolved = true; });
    EXPECT_TRUE(model->resolvingImageIds().contains(image.id()));
    // Raises the generation to 2 while the fetch made for generation 1 is still held back. That
    // makes its answer a stale one once it is released.
    loadIn(*model, true);
    release.set_value();
    ASSERT_TRUE(processEventsUntil([&] { return resolved; }));
    // The late answer neither replaces nor clears the URL from before, though the callback was
    // still called.
    EXPECT_EQ(model->imageURLs().value(image.id()), QUrl(QStringLiteral("https://cdn.example/a.png")));

    // No usable URL at all, or one that is not https: unavailable.
    SavedExhibit plain = image;
    // At 900,000 ms ahead this hint is fresh enough, so only its http scheme rules it out. The
    // bundle fetch then fails too, which leaves no source at all.
    plain.urlHint = SavedExhibitURLHint{.url = QStringLiteral("http://cdn.example/a.png"), .expiresAt = now + 900'000};
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).WillOnce(Throw(std::runtime_error("offline")));
    await([&](auto done) { model->resolveImageURL(plain, std::nullopt, done); });
    EXPECT_TRUE(model->unavailableImageIds().contains(plain.id()));
    // This exhibit is a copy with the same id as the image above, so the URL resolved for it
    // earlier has to be gone as well.
    EXPECT_FALSE(model->imageURLs().contains(plain.id()));

    // A markdown exhibit has no image to resolve: the call ends through its callback without
    // asking for a bundle.
    SavedExhibit table = tagged(QStringLiteral("tbl-1"), 1, {});
    table.kind = SavedExhibitKind::markdown;
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).Times(0);
    await([&](auto done) { model->resolveImageURL(table, std::nullopt, done); });
}

TEST(SavedExhibitRowText, TitlesAndPlaces)
{
    // Everything but the caption, the alternative text and the kind stays the same, so these three
    // alone decide the title.
    const auto with = [](std::optional<QString> caption, QString alt, SavedExhibitKind kind) {
        SavedExhibit exhibit = exhibitOf(QStringLiteral("h"), QStringLiteral("i"));
        exhibit.caption = std::move(caption);
        exhibit.altText = std::move(alt);
        exhibit.kind = kind;
        return savedExhibitDisplayTitle(exhibit);
    };
    EXPECT_EQ(with(QStringLiteral("Figure 2.1 Cell wall"), {}, SavedExhibitKind::image), QStringLiteral("Figure 2.1 Cell wall"));
    // Without a caption the alternative text is used, trimmed, unless it looks like a file name in
    // upper or lower case or is as short as \"ATP\". A markdown exhibit is called a saved table
    // even when its alternative text would do as a title.
    EXPECT_EQ(with({}, QStringLiteral("diagram_03.PNG"), SavedExhibitKind::image), QStringLiteral("Saved exhibit"));
    EXPECT_EQ(with({}, QStringLiteral(" ATP "), SavedExhibitKind::image), QStringLiteral("Saved exhibit"));
    EXPECT_EQ(with({}, QStringLiteral(" ATP cycle "), SavedExhibitKind::image), QStringLiteral("ATP cycle"));
    EXPECT_EQ(with({}, QStringLiteral("ATP cycle"), SavedExhibitKind::markdown), QStringLiteral("Saved table"));

    SavedExhibit exhibit = exhibitOf(QStringLiteral("h"), QStringLiteral("i"), 7);
    // A name of spaces alone counts as no name, so the line falls back to \"Document\".
    exhibit.fileName = QStringLiteral("   ");
    EXPECT_EQ(savedExhibitSourceLine(exhibit), QStringLiteral("Document · Page 7"));
    exhibit.fileName = QStringLiteral("Biology.pdf");
    exhibit.pageNumber = 12;
    EXPECT_EQ(savedExhibitSourceLine(exhibit), QStringLiteral("Biology.pdf · Page 12"));
    exhibit.tags = {QStringLiteral("cell"), QStringLiteral("exam")};
    EXPECT_EQ(savedExhibitTagLine(exhibit), QStringLiteral("#cell  #exam"));
}

TEST_F(LibraryTest, TheLibraryFiltersByTagsRemovesAndOpensAPage)
{
    // Two exhibits share \"atp\", which is listed once among the tags, and the tags come in
    // alphabetical order. The last exhibit has none, which the detail part below relies on.
    exhibits->exhibits = {tagged(QStringLiteral("a"), 30, {"zinc"}), tagged(QStringLiteral("b"), 20, {"cell", "atp"}),
                          tagged(QStringLiteral("c"), 10, {"atp"}), tagged(QStringLiteral("d"), 5, {})};
    std::optional<SavedExhibit> opened;
    QStringList removedIds;
    SavedExhibitsLibraryView library({.repository = exhibits,
                                      .uploadsRepository = uploads,
                                      .setId = QStringLiteral("set"),
                                      .onOpenSource = [&](const SavedExhibit& e) { opened = e; },
                                      .onRemoved = [&](const SavedExhibit& e) { removedIds << e.id(); },
                                      .clock = clock});
    library.resize(600, 700);
    library.show();
    // The list is built once the exhibits have come, so its appearance also marks the end of the
    // first load.
    ASSERT_TRUE(processEventsUntil([&] { return library.findChild<QWidget*>(QStringLiteral("exhibits.list")) != nullptr; }));
    EXPECT_EQ(library.allTags(), QStringList({"atp", "cell", "zinc"}));
    EXPECT_FALSE(library.findChild<QWidget*>(QStringLiteral("exhibits.clear")));

    // With both tags chosen, b matches on either and c on \"atp\" alone. If all the tags were
    // required, only b would be left.
    QTest::mouseClick(library.findChild<SorvelButton*>(QStringLiteral("exhibits.tag.atp")), Qt::LeftButton);
    QTest::mouseClick(library.findChild<SorvelButton*>(QStringLiteral("exhibits.tag.cell")), Qt::LeftButton);
    QStringList shown;
    for (const SavedExhibit& exhibit : library.filteredExhibits())
        shown << exhibit.imageId;
    EXPECT_EQ(shown, QStringList({"b", "c"})) << "any of the tags, newest first";
    ASSERT_TRUE(library.findChild<SorvelButton*>(QStringLiteral("exhibits.clear")));

    // Removing the only exhibit with "zinc" while it filters: its chip goes, the filter falls back.
    library.clearTags();
    library.toggleTag(QStringLiteral("zinc"));
    // The store holds the exhibits newest first here, so its first entry is the one tagged
    // \"zinc\" and the only row the filter leaves.
    auto* row = library.findChild<SorvelButton*>(QStringLiteral("exhibits.row.") + exhibits->stored()[0].id());
    ASSERT_TRUE(row);
    // The row's first action removes its exhibit, and onRemoved is called once the store has
    // accepted that.
    row->actions().front()->trigger();
    ASSERT_TRUE(processEventsUntil([&] { return removedIds.size() == 1; }));
    EXPECT_FALSE(library.allTags().contains(QStringLiteral("zinc")));
    // No exhibit carries the chosen tag any more, so filtering by it would show nothing. A chosen
    // tag that has gone from the list is passed over instead, and all three remaining exhibits are
    // shown.
    EXPECT_EQ(library.filteredExhibits().size(), 3);
    EXPECT_TRUE(library.selectedTags().contains(QStringLiteral("zinc"))) << "kept, not active";

    // A failed removal comes back with the error row under the list.
    exhibits->failing = true;
    // The exhibit leaves the list and returns when the store refuses. onRemoved is not called for
    // it, so the count of removed ids stays at one.
    library.removeExhibit(library.filteredExhibits().front());
    ASSERT_TRUE(processEventsUntil([&] { return library.findChild<QWidget*>(QStringLiteral("exhibits.error")) != nullptr; }));
    EXPECT_EQ(library.filteredExhibits().size(), 3);
    EXPECT_EQ(removedIds.size(), 1);
    exhibits->failing = false;

    // The detail: tags normalised, eight at most, "Open page" hands the exhibit over.
    library.openDetail(library.filteredExhibits().back());
    SavedExhibitDetailView* detail = library.detail();
    ASSERT_TRUE(detail);
    // The outer spaces are cut, the inner run becomes one space and the letters turn small, so
    // this makes the single tag \"cell biology\".
    QTest::keyClicks(detail->tagField(), QStringLiteral(" Cell   Biology "));
    QTest::mouseClick(detail->addTagButton(), Qt::LeftButton);
    EXPECT_EQ(detail->tagsDraft(), QStringList({"cell biology"}));
    EXPECT_TRUE(detail->tagField()->text().isEmpty());
    QTest::keyClicks(detail->tagField(), QStringLiteral("CELL biology"));
    // Return adds a tag just as the button does. A duplicate is found after normalising, and the
    // typed text stays in the field, whereas a tag that was added empties it.
    QTest::keyClick(detail->tagField(), Qt::Key_Return);
    EXPECT_EQ(detail->tagsDraft().size(), 1) << "already there: nothing added";
    EXPECT_EQ(detail->tagField()->text(), QStringLiteral("CELL biology"));
    detail->tagField()->clear();
    // One tag is there already, so \"tag 2\" to \"tag 8\" fill the eight places and \"tag 9\" is
    // turned away. Setting the text from code still works once the field is disabled, so the last
    // round does reach addTag.
    for (int k = 2; k <= 9; ++k) {
        detail->tagField()->setText(QStringLiteral("tag %1").arg(k));
        detail->addTag();
    }
    EXPECT_EQ(detail->tagsDraft().size(), 8);
    EXPECT_FALSE(detail->tagField()->isEnabled());
    EXPECT_EQ(detail->tagField()->placeholderText(), QStringLiteral("Maximum tags reached"));
    QTest::mouseClick(detail->saveTagsButton(), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return exhibits->stored().back().tags.size() == 8; }));
    // The editor cuts text set from code as well, not only typed keys: of 600 characters it keeps
    // 500.
    detail->noteEditor()->setPlainText(QString(600, u'x'));
    EXPECT_EQ(detail->noteEditor()->toPlainText().size(), 500);

    QTest::mouseClick(detail->openPageButton(), Qt::LeftButton);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->id(), detail->currentExhibit().id());
    EXPECT_EQ(opened->tags.size(), 8) << "the library's current copy";
}

// The exhibits are keyed parts: Delete on a row hands the keyboard, ringed, to the row in its place
// (not to the tag chips above the list); a reload and news leave it on the row it is on.
TEST_F(LibraryTest, DeleteOnARowHandsTheKeyboardToTheRowInItsPlace)
{
    exhibits->exhibits = {tagged(QStringLiteral("a"), 30, {"zinc"}), tagged(QStringLiteral("b"), 20, {"cell"}),
                          tagged(QStringLiteral("c"), 10, {"atp"})};
    SavedExhibitsLibraryView library({.repository = exhibits,
                                      .uploadsRepository = uploads,
                                      .setId = QStringLiteral("set"),
                                      .onOpenSource = {},
                                      .onRemoved = {},
                                      .clock = clock});
    library.resize(600, 700);
    library.show();
    // Qt reports a focus widget only for the active window, so the focus checks below need this
    // window to be active.
    QApplication::setActiveWindow(&library);
    ASSERT_TRUE(processEventsUntil([&] { return library.findChild<QWidget*>(QStringLiteral("exhibits.list")) != nullptr; }));
    // Finds a row by the exhibit's place in the store, which matches its place on screen because
    // the exhibits are stored newest first.
    const auto rowOf = [&](qsizetype at) { return library.findChild<SorvelButton*>(QStringLiteral("exhibits.row.") + exhibits->stored()[at].id()); };
    // A QPointer turns null when its widget is deleted. The assertions below can therefore tell a
    // row that was kept from one that was built anew.
    const QPointer<SorvelButton> second = rowOf(1);
    const QPointer<SorvelButton> third = rowOf(2);
    ASSERT_TRUE(second && third);
    KeyboardConventions::giveKeyboardWithRing(second);
    {
        SCOPED_TRACE("read again");
        // A forced load reads the same exhibits again. The rows are matched by exhibit, so the row
        // with the keyboard has to survive, with the focus still on it.
        library.viewModel().load(true);
        processEventsUntil([&] { return !library.viewModel().isLoading(); });
        QCoreApplication::processEvents();
        ASSERT_TRUE(second) << "its row is kept";
        EXPECT_EQ(QApplication::focusWidget(), second.data());
    }
    {
        SCOPED_TRACE("Delete on its row");
        // Removes b, the middle row, so c moves up into its place and takes over both the keyboard
        // and the ring.
        QTest::keyClick(second, Qt::Key_Delete);
        ASSERT_TRUE(processEventsUntil([&] { return exhibits->stored().size() == 2; }));
        QCoreApplication::processEvents();
        ASSERT_TRUE(third) << "the row after it is kept";
        EXPECT_EQ(QApplication::focusWidget(), third.data()) << "the row in its place";
        EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
    }
}

// Opened in its sheet, the library holds only its Done until the exhibits come; the keyboard then
// goes on to them, where the learner acts, and does not stay on Done.
TEST_F(LibraryTest, OpenedInASheetItLandsOnTheExhibitsNotOnDone)
{
    exhibits->exhibits = {tagged(QStringLiteral("a"), 30, {}), tagged(QStringLiteral("b"), 20, {})};
    QWidget window;
    window.resize(900, 800);
    window.show();
    QApplication::setActiveWindow(&window);
    // The focus can only be followed in an active window, so the test goes no further until the
    // window system has made it one.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    auto* library = new SavedExhibitsLibraryView(
        {.repository = exhibits, .uploadsRepository = uploads, .setId = QStringLiteral("set"), .clock = clock});
    SorvelSheetHost::present(&window, library);
    ASSERT_TRUE(processEventsUntil([&] { return library->findChild<QWidget*>(QStringLiteral("exhibits.list")) != nullptr; }));
    const QString first = QStringLiteral("exhibits.row.") + exhibits->stored()[0].id();
    // Waits for the focus instead of checking it once, as it may move on only after the list has
    // been built.
    EXPECT_TRUE(processEventsUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == first; }))
        << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
}

// A first load that fails shows its own state with a retry button. A load that succeeds but finds
// nothing shows another, so an empty library is not mistaken for a failure.
TEST_F(LibraryTest, FirstLoadStatesAndAMarkdownThumbnail)
{
    exhibits->failingFetch = true;
    SavedExhibitsLibraryView library({.repository = exhibits, .uploadsRepository = uploads,
                                      .setId = QStringLiteral("set"), .clock = clock});
    library.show();
    ASSERT_TRUE(processEventsUntil([&] { return library.findChild<QWidget*>(QStringLiteral("exhibits.failed")) != nullptr; }));
    exhibits->failingFetch = false;
    // The fetch works again and the fake store holds no exhibits, so the retry leads to the empty
    // state.
    QTest::mouseClick(library.findChild<SorvelButton*>(QStringLiteral("exhibits.retry")), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return library.findChild<QWidget*>(QStringLiteral("exhibits.empty")) != nullptr; }));

    SavedExhibit table = exhibitOf(QStringLiteral("hash"), QStringLiteral("tbl-1"));
    table.kind = SavedExhibitKind::markdown;
    // The header sets the width at three columns: the row with one cell gets two empty ones, and
    // the row with four loses its last. The second table, after the blank line, is left out.
    table.contentMarkdown = QStringLiteral("| A | B | C |\n|---|---|---|\n| 1 |\n| 1 | 2 | 3 | 4 |\n\n| X | Y |\n|---|---|");
    SavedExhibitContentView content(table, library.viewModel(), {}, true);
    EXPECT_EQ(content.shown(), SavedExhibitContentView::Shown::table);
    EXPECT_EQ(content.tableCells(), (QList<QStringList>{{"A", "B", "C"}, {"1", "", ""}, {"1", "2", "3"}}))
        << "the first table only; short rows filled, long ones cut";
    // Markdown without a table is not an error; it is shown as text.
    table.contentMarkdown = QStringLiteral("No table here");
    EXPECT_EQ(SavedExhibitContentView(table, library.viewModel(), {}, false).shown(), SavedExhibitContentView::Shown::text);
}
