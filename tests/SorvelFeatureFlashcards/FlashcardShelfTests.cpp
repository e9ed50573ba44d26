/*
 * Exercises the flashcard shelf, its today band and its tutorial by building plain count data,
 * handing it to the real widgets and reading back what they show. Two builders make the counts and
 * tiles, and a lookup helper finds widgets by object name, so those names are part of what the
 * tests pin. The pure functions for buckets, bar segments and tile summaries are checked through
 * tables. The widget tests click buttons, record the callbacks in local variables, and feed later
 * reads through setShelf to see what an existing view keeps. Geometry is read only after a resize,
 * a show and the posted layout events.
 */
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfTutorial.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardShelfView.h"
#include "SorvelFeatureFlashcards/Shelf/FlashcardTodayBand.h"
#include "support/TestSupport.h"

#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// Derives the total from the five parts, so a case cannot state a total that disagrees with its
// buckets. Set-aside cards count too: stats(0, 0, 0, 0, 2) has nothing to study but a total of 2,
// which is what separates "no cards" from "only set-aside cards".
QuickStats stats(qint64 inQueue, qint64 due, qint64 good, qint64 buried = 0, qint64 suspended = 0)
{
    QuickStats result;
    result.inQueue = inQueue;
    result.due = due;
    result.good = good;
    result.buried = buried;
    result.suspended = suspended;
    result.total = inQueue + due + good + buried + suspended;
    return result;
}

// Every file tile made here has the scope hash "hash" and every tile the name "Notes". A test that
// needs to tell file tiles apart must overwrite these after the call. The default allowance of 10
// lets new cards count as reviewable unless a case passes 0.
FlashcardShelfTile tile(FlashcardShelfTile::Kind kind, const QuickStats& counts, std::optional<qint64> pages = std::nullopt,
                        qint64 allowance = 10)
{
    return {.scope = kind == FlashcardShelfTile::Kind::unsourced ? FlashcardFileScope::unsourced({})
                                                                 : FlashcardFileScope::file(QStringLiteral("hash")),
            .name = QStringLiteral("Notes"),
            .kind = kind,
            .pageCount = pages,
            .stats = counts,
            .newCardAllowance = allowance};
}

// Looks past widgets that exist but are hidden, which a plain findChild would return. isVisibleTo
// asks whether the widget would show if the parent did, so this also works on a parent that has
// not been shown. A null result means either no such widget or only hidden ones.
template <class T = QWidget>
T* visible(QWidget* parent, const QString& name)
{
    for (T* widget : parent->findChildren<T*>(name))
        if (widget->isVisibleTo(parent))
            return widget;
    return nullptr;
}

TEST(FlashcardBuckets, EachBucketHasItsWordsSymbolColoursAndCounter)
{
    namespace C = Theme::Colors;
    struct Case {
        FlashcardBucketStyle bucket;
        const char* title;
        const char* symbol;
        // References, not copies, because the test compares addresses to learn which palette entry
        // was returned. A copied colour would have an address of its own and never match.
        const ThemeColor& fill;
        const ThemeColor& ink;
        qint64 count;
    };
    // Five different counts, so a bucket that reads its neighbour's field gives a wrong number
    // instead of passing by chance.
    const QuickStats counts = stats(1, 2, 3, 4, 5);
    // The set-aside buckets cross over on screen: the buried flag reads "Suspended".
    const Case cases[] = {
        {FlashcardBucketStyle::new_, "New", "square.dashed", C::info(), C::infoText(), 1},
        {FlashcardBucketStyle::due, "Due", "square.and.pencil", C::highlight(), C::warningText(), 2},
        {FlashcardBucketStyle::done, "Done", "checkmark.square", C::success(), C::successText(), 3},
        {FlashcardBucketStyle::buried, "Suspended", "pause.circle", C::textSecondary(), C::textSecondary(), 4},
        {FlashcardBucketStyle::suspended, "Buried", "archivebox", C::textSecondary(), C::textSecondary(), 5},
    };
    // Stops the test here on a size mismatch, since the loop below indexes both the list and the
    // table up to 5. The table's order is also the expected order of the list.
    ASSERT_EQ(allFlashcardBucketStyles().size(), 5);
    for (qsizetype i = 0; i < 5; ++i) {
        const Case& c = cases[i];
        EXPECT_EQ(allFlashcardBucketStyles()[i], c.bucket);
        EXPECT_EQ(flashcardBucketTitle(c.bucket), QString::fromUtf8(c.title));
        EXPECT_EQ(symbolName(c.bucket), QString::fromUtf8(c.symbol));
        EXPECT_EQ(&fillColor(c.bucket), &c.fill) << c.title;
        EXPECT_EQ(&inkColor(c.bucket), &c.ink) << c.title;
        EXPECT_EQ(bucketCount(c.bucket, counts), c.count);
    }
    // The spoken label names just the three study buckets and keeps them at zero; the set-aside
    // ones are left out.
    EXPECT_EQ(FlashcardBucketCounts::accessibilityLabel(QuickStats{}), QStringLiteral("New 0, Due 0, Done 0"));
}

// Segment widths are each bucket's share of the bar after 2 units per gap are taken off, raised to
// at least 4. A bucket with no cards gets no segment and causes no gap, and set-aside cards get
// none either.
TEST(FlashcardBuckets, BarSegmentsShareTheWidthWithAMinimum)
{
    using B = FlashcardBucketStyle;
    using S = FlashcardBucketBar::Segment;
    struct Case {
        const char* name;
        QuickStats counts;
        qreal width;
        QList<S> segments;
    };
    // With width 102 and two segments, one gap leaves 100, hence 50 each. With 1000 against 1 in
    // 200, 198 is shared out: the small part would be about 0.2 and becomes 4, while the large one
    // keeps its 197.8, so the sum passes the bar's width. At width 3 the two gaps already exceed
    // the bar, and each segment falls back to 4.
    const Case cases[] = {
        {"empty: only the track", stats(0, 0, 0, 3, 2), 200, {}},
        {"only due: the whole width", stats(0, 7, 0), 200, {{B::due, 200}}},
        {"gaps come off first", stats(1, 1, 0), 102, {{B::new_, 50}, {B::due, 50}}},
        {"the minimum overflows", stats(1000, 0, 1), 200, {{B::new_, 198.0 * 1000 / 1001}, {B::done, 4}}},
        {"no room left", stats(1, 1, 1), 3, {{B::new_, 4}, {B::due, 4}, {B::done, 4}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FlashcardBucketBar::segments(c.counts, c.width), c.segments) << c.name;
}

TEST(FlashcardShelf, TileSubtitlesAndReviewFollowTheTile)
{
    using K = FlashcardShelfTile::Kind;
    struct Case {
        FlashcardShelfTile tile;
        const char* subtitle;
        bool reviews;
    };
    // Pages appear for a PDF or a document when known; the imported deck and the unsourced tile
    // ignore the 40 and 8 given to them. Review needs a due card or a new card the allowance
    // admits: five new cards with allowance 0 give false, with allowance 1 true, and two done
    // cards give false.
    const Case cases[] = {
        {tile(K::pdf, stats(0, 0, 0), 12), "No cards yet · 12 pages", false},
        {tile(K::pdf, stats(5, 0, 0), std::nullopt, 0), "5 cards", false},
        {tile(K::pdf, stats(5, 0, 0), std::nullopt, 1), "5 cards", true},
        {tile(K::document, stats(0, 1, 0), 3), "1 card · 3 pages", true},
        {tile(K::ankiDeck, stats(0, 0, 2), 40), "2 cards · Imported from Anki", false},
        {tile(K::unsourced, stats(3, 0, 0), 8), "3 cards", true},
    };
    for (const Case& c : cases) {
        // The summary is given the total, not the studyable count, so set-aside cards would be
        // included in the number shown.
        EXPECT_EQ(FlashcardShelfTile::cardsSummary(c.tile.stats.total, c.tile), QString::fromUtf8(c.subtitle));
        EXPECT_EQ(FlashcardShelfTileView::reviewEnabled(c.tile), c.reviews) << c.subtitle;
    }
}

TEST(FlashcardShelf, ATileOffersWhatItsCardsAllow)
{
    using K = FlashcardShelfTile::Kind;
    FlashcardShelf shelf;
    shelf.tiles = {tile(K::pdf, stats(0, 0, 0), 12), tile(K::document, stats(0, 0, 0)), tile(K::unsourced, stats(0, 0, 0)),
                   tile(K::pdf, stats(0, 0, 0, 0, 2))};
    // The helper gave this PDF the same hash as the first one; a different scope keeps the two
    // PDFs distinct when the view matches tiles to a later read.
    shelf.tiles[3].scope = FlashcardFileScope::file(QStringLiteral("other"));
    QStringList generated;
    QList<FlashcardShelfTile> browsed;
    FlashcardShelfView view(shelf, {.onBrowse = [&](const FlashcardShelfTile& t) { browsed << t; },
                                    .onGenerate = [&](const QString& hash) { generated << hash; }},
                            false);
    view.resize(700, 600);
    view.show();
    EXPECT_EQ(view.findChild<QWidget*>(QStringLiteral("flashcards.shelf.header")), nullptr);
    // The column count follows from the width of 700 set above, so changing that resize can change
    // this number.
    EXPECT_EQ(view.columnCount(), 2);
    // The indexes used below rely on the child widgets being found in the order of shelf.tiles.
    const auto tiles = view.findChildren<FlashcardShelfTileView*>();
    ASSERT_EQ(tiles.size(), 4);
    // A PDF without cards only offers generation; a document or the unsourced tile offer nothing.
    EXPECT_EQ(visible(tiles[0], QStringLiteral("flashcards.shelf.tile.review")), nullptr);
    auto* generate = visible<SorvelButton>(tiles[0], QStringLiteral("flashcards.shelf.tile.generate"));
    ASSERT_NE(generate, nullptr);
    QTest::mouseClick(generate, Qt::LeftButton, {}, generate->rect().center());
    // The callback receives the hash from the tile's scope, not its name, and one click calls it
    // once.
    EXPECT_EQ(generated, QStringList{"hash"});
    for (int i : {1, 2})
        EXPECT_EQ(visible(tiles[i], QStringLiteral("flashcards.shelf.tile.generate")), nullptr) << i;
    // Only set-aside cards: the bar and counts, Review disabled.
    auto* review = visible<SorvelButton>(tiles[3], QStringLiteral("flashcards.shelf.tile.review"));
    ASSERT_NE(review, nullptr);
    EXPECT_FALSE(review->isEnabled());
    // The header's whole row browses, its spacer included.
    auto* header = visible<SorvelButton>(tiles[2], QStringLiteral("flashcards.shelf.tile.browseHeader"));
    ASSERT_NE(header, nullptr);
    QTest::mouseClick(header, Qt::LeftButton, {}, QPoint(header->width() - 40, header->height() / 2));
    ASSERT_EQ(browsed.size(), 1);
    EXPECT_EQ(browsed[0], shelf.tiles[2]);

    // The last constructor argument decides whether the header with the totals exists at all: true
    // here, false for the view above, where the lookup returned null.
    FlashcardShelfView totals(shelf, {}, true);
    EXPECT_NE(totals.findChild<QWidget*>(QStringLiteral("flashcards.shelf.header")), nullptr);

    // A new read sets its values on the tiles that stay; a tile that left the shelf goes.
    const QPointer<FlashcardShelfTileView> first = tiles[0];
    // The first tile goes from no cards to two new and one due, so the same widget must swap its
    // generate button for review. The last tile is dropped to test removal.
    FlashcardShelf read = shelf;
    read.tiles[0].stats = stats(2, 1, 0);
    read.tiles.removeLast();
    view.setShelf(read);
    // A widget released through deleteLater remains a child until this event is delivered, and no
    // event loop is running here to deliver it. Without this line a removed tile could still be
    // counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(view.findChildren<FlashcardShelfTileView*>().size(), 3);
    // The QPointer turns null if its widget is destroyed, so this proves the tile was updated in
    // place and not rebuilt.
    ASSERT_NE(first, nullptr);
    EXPECT_NE(visible(first, QStringLiteral("flashcards.shelf.tile.review")), nullptr);
    EXPECT_EQ(visible(first, QStringLiteral("flashcards.shelf.tile.generate")), nullptr);
}

// The shelf's tiles keep the places they were shown in unless what the shelf orders them by changed:
// a read whose ties come listed otherwise moves none; a rating or cards made put them in the shelf's
// order, the one a shelf shown afresh (the learner back from another tab) shows too. A new source
// comes after them.
TEST(FlashcardShelf, TilesKeepTheirPlacesUnlessWhatOrdersThemChanged)
{
    using K = FlashcardShelfTile::Kind;
    // The hash serves as both identity and name, so the order of tiles can be read back as a list
    // of names.
    const auto source = [](const char* hash, const QuickStats& counts) {
        FlashcardShelfTile made = tile(K::pdf, counts, 10);
        made.scope = FlashcardFileScope::file(QString::fromLatin1(hash));
        made.name = QString::fromLatin1(hash);
        return made;
    };
    // Reads the order from the screen positions, because the order of child widgets says nothing
    // about where the layout put them.
    const auto order = [](const QWidget& shown) {
        QList<FlashcardShelfTileView*> tiles = shown.findChildren<FlashcardShelfTileView*>();
        // Leaves out tiles not shown yet: a new one has no settled position until its layout shows
        // it.
        tiles.removeIf([](const FlashcardShelfTileView* tile) { return tile->isHidden(); });
        // Sorts by row, then by column, which gives reading order even when the tiles wrap onto
        // several rows.
        std::sort(tiles.begin(), tiles.end(), [](const QWidget* a, const QWidget* b) {
            return std::pair(a->y(), a->x()) < std::pair(b->y(), b->x());
        });
        QStringList names;
        for (const FlashcardShelfTileView* tile : tiles)
            names << tile->tile().name;
        return names;
    };
    const auto shelfOf = [](QList<FlashcardShelfTile> tiles) {
        FlashcardShelf shelf;
        shelf.tiles = std::move(tiles);
        return shelf;
    };
    FlashcardShelfView view(shelfOf({source("first", stats(0, 3, 0)), source("second", stats(2, 0, 0)), source("third", stats(2, 0, 0))}),
                            {}, false);
    view.resize(1100, 600);
    view.show();
    // Delivers the pending layout requests so the tiles have real positions before they are
    // compared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    ASSERT_EQ(order(view), (QStringList{"first", "second", "third"}));

    // The reads run in turn on one view, so each expected order builds on the one before it. In
    // the first, "first" gains a done card, yet its new and due counts stay the same and nothing
    // moves. In the last, "fourth" is listed second with the highest counts and still lands at the
    // end.
    const struct {
        const char* name;
        FlashcardShelf read;
        QStringList shown;
    } reads[] = {
        {"the same counts, the ties listed otherwise (a quiz made, a file touched)",
         shelfOf({source("first", stats(0, 3, 1)), source("third", stats(2, 0, 0)), source("second", stats(2, 0, 0))}),
         {"first", "second", "third"}},
        {"a rating and cards made change what orders them",
         shelfOf({source("third", stats(20, 5, 0)), source("first", stats(0, 2, 1)), source("second", stats(2, 0, 0))}),
         {"third", "first", "second"}},
        {"a new source comes after the others",
         shelfOf({source("third", stats(20, 5, 0)), source("fourth", stats(30, 9, 0)), source("first", stats(0, 2, 1)),
                  source("second", stats(2, 0, 0))}),
         {"third", "first", "second", "fourth"}},
    };
    for (const auto& read : reads) {
        SCOPED_TRACE(read.name);
        view.setShelf(read.read);
        // A new tile is shown by its layout once the events it posted are handled.
        EXPECT_TRUE(processEventsUntil([&] { return order(view) == read.shown; })) << order(view).join(u',').toStdString();
    }

    // Shown afresh with the counts of the last read before the new source: as the learner left it.
    FlashcardShelfView fresh(reads[1].read, {}, false);
    fresh.resize(1100, 600);
    fresh.show();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The fresh view has no earlier places to keep, so it shows the plain order of the read:
    // third, first, second. The reused view had reached the same order after that read, so leaving
    // and returning moves nothing.
    EXPECT_EQ(order(fresh), reads[1].shown);
}

TEST(FlashcardToday, TheBandOffersTheButtonThatFits)
{
    using M = FlashcardTodayBand::MainButton;
    struct Case {
        const char* name;
        QuickStats totals;
        qint64 allowance;
        qint64 extra;
        M button;
        bool enabled;
        QString headline;
        QStringList counts; // due, new today, in queue
        QStringList actions;
    };
    const QStringList withCards{"flashcards.today.makeFlashcards", "flashcards.today.importAnki", "flashcards.shelf.browseAll"};
    // For "new and due", the allowance admits 10 of the 40 new cards: the headline is 3 + 10 = 13
    // and 30 stay in the queue. With allowance 0 and nothing due, a batch of 25 turns the button
    // into an extra review, while without a batch it stays a disabled review. Counts pass through
    // the locale, so 1234 is compared with whatever grouping the machine uses.
    const Case cases[] = {
        {"no cards", stats(0, 0, 0), 10, 0, M::makeFlashcards, true, "No cards yet", {"0", "0", "0"},
         {"flashcards.today.importAnki", "flashcards.createCard"}},
        {"new and due", stats(40, 3, 0), 10, 0, M::review, true, "13", {"3", "10", "30"}, withCards},
        {"extra batch", stats(30, 0, 2), 0, 25, M::extraReview, true, "All caught up", {"0", "0", "30"}, withCards},
        {"nothing more", stats(0, 0, 2), 0, 0, M::review, false, "All caught up", {"0", "0", "0"}, withCards},
        {"grouped counts", stats(0, 1234, 0), 0, 0, M::review, true, QLocale().toString(1234), {QLocale().toString(1234), "0", "0"}, withCards},
    };
    // Declared before the bands because the callbacks hold references to these counters and the
    // bands keep being clicked until the end of the test.
    int reviews = 0, extras = 0, generates = 0;
    const FlashcardTodayBand::Actions actions{.onReview = [&] { ++reviews; }, .onGenerate = [&] { ++generates; },
                                              .onExtraReview = [&] { ++extras; }};
    // Each case on a band of its own, and all of them in turn on one band, as reads bring them.
    FlashcardTodayBand reused(FlashcardShelf{}, actions);
    reused.resize(900, 300);
    reused.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashcardShelf shelf;
        shelf.totals = c.totals;
        shelf.newCardAllowance = c.allowance;
        shelf.extraNewBatch = c.extra;
        EXPECT_EQ(FlashcardTodayBand::mainButton(shelf), c.button);
        FlashcardTodayBand own(shelf, actions);
        reused.setShelf(shelf);
        // The reused band moves from "no cards" to cases with cards, so a button or text left over
        // from the previous read would show up here though the fresh band passes.
        for (FlashcardTodayBand* band : {&own, &reused}) {
            SCOPED_TRACE(band == &own ? "its own band" : "the band read again");
            // Each band starts from zero, so the tuple below describes exactly one click.
            reviews = extras = generates = 0;
            band->resize(900, 300);
            band->show();
            // The main button keeps this object name whatever it does, even when it makes
            // flashcards, so its role has to be told from which callback fires.
            auto* main = visible<SorvelButton>(band, QStringLiteral("flashcards.today.review"));
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(main->isEnabled(), c.enabled);
            QTest::mouseClick(main, Qt::LeftButton, {}, main->rect().center());
            // Exactly one counter may be 1, and for the disabled review all three stay 0, because
            // a disabled button ignores the click.
            EXPECT_EQ(std::tuple(generates, reviews, extras),
                      std::tuple(int(c.button == M::makeFlashcards), int(c.button == M::review && c.enabled),
                                 int(c.button == M::extraReview)));
            auto* headline = visible<ThemedText>(band, QStringLiteral("flashcards.today.headline"));
            ASSERT_NE(headline, nullptr);
            EXPECT_EQ(headline->text(), c.headline);
            // Gathers the names of the other visible buttons in child order, so the comparison
            // checks both which actions are offered and their sequence.
            QStringList shownActions;
            for (auto* button : band->findChildren<SorvelButton*>())
                if (button->isVisibleTo(band) && button->objectName() != QLatin1String("flashcards.today.review"))
                    shownActions << button->objectName();
            EXPECT_EQ(shownActions, c.actions);
        }

        FlashcardTodayCounts counts(shelf);
        QStringList shown;
        for (const char* cell : {"due", "newToday", "queuedNew"})
            shown << counts.findChild<ThemedText*>(QStringLiteral("flashcards.today.%1.count").arg(cell))->text();
        EXPECT_EQ(shown, c.counts);
    }
}

// One card is "1 card", wherever the band counts them.
TEST(FlashcardToday, TheBandCountsOneCardInTheSingular)
{
    // All cards are due here, so the number to review equals the total, and the three phrases must
    // agree on singular or plural.
    for (const auto& [total, expected] : {std::pair{qint64(1), QStringList{"1 card to review", "1 card in this subject", "Browse the 1 card"}},
                                          std::pair{qint64(2), QStringList{"2 cards to review", "2 cards in this subject", "Browse all 2 cards"}}}) {
        FlashcardShelf shelf;
        shelf.totals = stats(0, total, 0);
        FlashcardTodayBand band(shelf, {});
        // Collects texts whether visible or not, and keeps those containing "card" so a failure
        // message lists only the relevant lines.
        QStringList shown;
        for (const ThemedText* text : band.findChildren<ThemedText*>())
            if (text->text().contains(QStringLiteral("card")))
                shown << text->text();
        for (const SorvelButton* button : band.findChildren<SorvelButton*>())
            if (button->objectName() == QLatin1String("flashcards.shelf.browseAll"))
                shown << button->text();
        for (const QString& line : expected)
            EXPECT_TRUE(shown.contains(line)) << line.toStdString() << " in " << shown.join(" | ").toStdString();
    }
}

TEST(FlashcardToday, TheCountsStackAtAccessibilitySizes)
{
    FlashcardTodayCounts counts{FlashcardShelf{}};
    EXPECT_FALSE(counts.isStacked());
    // The text size lives in an object shared by the whole process, so it must be put back below
    // or later tests would run at the large size. The checks in between use EXPECT, which carries
    // on after a failure and so still reaches the restoring line.
    const TextSize before = ThemeEnvironment::shared().textSize();
    ThemeEnvironment::shared().setTextSize(TextSize::accessibility2);
    // The widget was built before the size changed, so this also shows that it follows the theme
    // while alive, and the last check that it returns to the unstacked form.
    EXPECT_TRUE(counts.isStacked());
    ThemeEnvironment::shared().setTextSize(before);
    EXPECT_FALSE(counts.isStacked());
}

TEST(FlashcardShelfTutorial, EveryPressIsReportedAndTheKeyIsFixed)
{
    int presses = 0;
    FlashcardShelfTutorial tutorial([&] { ++presses; });
    tutorial.show();
    auto* button = tutorial.findChild<SorvelButton*>(QStringLiteral("flashcards.shelfTutorial.acknowledge"));
    ASSERT_NE(button, nullptr);
    // Two clicks must give two calls: the tutorial neither disables its button nor swallows
    // repeats, so acting only once is left to the owner of the callback.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
    EXPECT_EQ(presses, 2);
    // Written out in full so that a rename is noticed: a value saved under the old key is not
    // found under a new one.
    EXPECT_EQ(FlashcardShelfTutorial::acknowledgedKey().rawValue, QStringLiteral("sorvel.flashcards.shelfTutorialAcknowledged.v1"));
    // The row names end in the symbols of the new, due and done buckets, so changing a symbol
    // there affects this lookup as well.
    for (const char* row : {"square.dashed", "square.and.pencil", "checkmark.square"})
        EXPECT_NE(tutorial.findChild<QWidget*>(QStringLiteral("flashcards.shelfTutorial.") + row), nullptr) << row;
}

} // namespace
