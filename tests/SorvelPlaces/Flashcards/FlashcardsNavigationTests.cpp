// The flashcards tab's navigation value: each way in wants its own screen or sheet and nothing
// else, closing it clears only its part, and the tab's first screen gives way to what may go.
#include "SorvelPlaces/Flashcards/FlashcardsNavigation.h"

#include <functional>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

using Screen = FlashcardsNavigation::Screen;
using Sheet = FlashcardsNavigation::Sheet;

// A tile told apart by its name alone, which is enough for a navigation value that just has to
// hold one.
FlashcardShelfTile tile(const QString& name)
{
    FlashcardShelfTile shown;
    shown.name = name;
    return shown;
}

} // namespace

TEST(FlashcardsNavigation, EachWayInWantsItsOwnScreenOrSheetAndItsCloseClearsIt)
{
    struct Case {
        // One way in: set fills the fields it uses, and exactly one of screen and sheet names what
        // should then be wanted. Filling neither would make the clear below dereference an empty
        // optional.
        const char* name;
        std::function<void(FlashcardsNavigation&)> set;
        std::optional<Screen> screen;
        std::optional<Sheet> sheet;
    };
    SetFile file;
    file.id = QStringLiteral("f");
    const Case cases[] = {
        {"a plan task's review", [](auto& n) { n.planTaskId = QStringLiteral("t1"); n.observedGeneration = 3; }, Screen::planOrLinkReviewer, {}},
        {"a review link", [](auto& n) { n.reviewFromLink = true; }, Screen::planOrLinkReviewer, {}},
        {"All Cards", [](auto& n) { n.browseAll = true; }, Screen::browseAll, {}},
        {"Import Anki", [](auto& n) { n.ankiImport = true; }, Screen::ankiImport, {}},
        {"a PDF upload", [](auto& n) { n.pdfUpload = true; }, Screen::pdfUpload, {}},
        {"today's review", [](auto& n) { n.autoStartReview = true; n.studyMoreTarget = 20; }, Screen::autoStartReviewer, {}},
        {"a tile's review", [](auto& n) { n.reviewTile = tile("Cells"); }, Screen::tileReviewer, {}},
        {"the review before a shelf", [](auto& n) { n.headerReview = true; }, Screen::headerReviewer, {}},
        {"a tile's drawer", [](auto& n) { n.drawerTile = tile("Cells"); }, {}, Sheet::drawer},
        {"a new card", [](auto& n) { n.newCard = true; }, {}, Sheet::newCard},
        {"a generation", [](auto& n) { n.generation = true; n.generationFileHash = QStringLiteral("h"); }, {}, Sheet::generation},
        {"Add cards", [](auto& n) { n.addCards = true; }, {}, Sheet::addCards},
        {"occlusion cards", [file](auto& n) { n.occlusionFile = file; }, {}, Sheet::occlusion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlashcardsNavigation navigation;
        EXPECT_TRUE(navigation.showsOnlyTheShelf());
        c.set(navigation);
        EXPECT_FALSE(navigation.showsOnlyTheShelf());
        // Goes through the whole list, so a way in that also asks for something else fails. An
        // empty optional equals no value: for "a new card" c.screen is empty, so wants() must be
        // false for each screen and true just for Sheet::newCard.
        for (const Screen screen : FlashcardsNavigation::screens())
            EXPECT_EQ(navigation.wants(screen), c.screen == screen) << int(screen);
        for (const Sheet sheet : FlashcardsNavigation::sheets())
            EXPECT_EQ(navigation.wants(sheet), c.sheet == sheet) << int(sheet);
        if (c.screen)
            navigation.clear(*c.screen);
        else
            navigation.clear(*c.sheet);
        // For the plan task this holds although observedGeneration is still 3, so the generation
        // alone does not count as something to show.
        EXPECT_TRUE(navigation.showsOnlyTheShelf());
    }
    // A plan task's generation outlives its review, for the next payload to replace.
    FlashcardsNavigation plan;
    plan.planTaskId = QStringLiteral("t1");
    plan.observedGeneration = 3;
    plan.clear(Screen::planOrLinkReviewer);
    // clear() drops planTaskId, which is what asks for the reviewer, and leaves the number beside
    // it untouched.
    EXPECT_EQ(plan.observedGeneration, 3);
    EXPECT_FALSE(plan.wants(Sheet::tutorial)) << "the tutorial is the shelf's, never asked for";
}

TEST(FlashcardsNavigation, TheFirstScreenAgainClosesTheListAndTheUploadsButNotAReview)
{
    FlashcardsNavigation navigation;
    navigation.browseAll = true;
    navigation.pdfUpload = true;
    navigation.reviewTile = tile("Cells");
    // The result tells whether something was closed. The first call closes the list and the upload
    // and gives true; the second finds just the tile's review, which it leaves alone, and gives
    // false.
    EXPECT_TRUE(navigation.returnToFirstScreen());
    EXPECT_FALSE(navigation.wants(Screen::browseAll));
    EXPECT_FALSE(navigation.wants(Screen::pdfUpload));
    EXPECT_TRUE(navigation.wants(Screen::tileReviewer)) << "a review under way leaves by its own buttons";
    EXPECT_FALSE(navigation.returnToFirstScreen()) << "nothing more gives way";
}
