// The card list and its share sheet over the live repository: cards from the in-memory document
// database, share and export through a loopback API server.
#include "../SorvelData/Repositories/RepositoryTestSupport.h"
#include "UrlCatcher.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardDeckShareSheet.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListView.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListViewModel.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardRowList.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

class FlashcardListLiveTest : public LiveFlashcardsTest {
protected:
    // The base fixture is constructed before this initialiser runs, so the app, clock, zone, cache
    // and server it uses already exist. Each test gets a repository of its own.
    std::shared_ptr<LiveFlashcardsRepository> live = std::make_shared<LiveFlashcardsRepository>(
        CardsStore(QStringLiteral("u1"), app, clock, zone), cache, server.service(), clock, zone);

    // Builds the server's reply to a share request. The number and the boolean go in unquoted, so
    // link(12, true) gives a cardCount of 12 and an existing of true; slug, address and dates are
    // the same in each reply.
    static std::string link(int count, bool existing)
    {
        return QStringLiteral(R"({"ok":true,"slug":"bio","url":"https://sorvel.test/d/bio","cardCount":%1,)"
                              R"("createdAt":"2026-01-02T03:04:05Z","updatedAt":"2026-01-03T03:04:05Z","existing":%2})")
            .arg(count)
            .arg(existing ? "true" : "false")
            .toStdString();
    }
};

void settle() { settleOrFail(); }

} // namespace

// One model and one sheet go through the whole life of a share, so the steps depend on their
// order: the refresh needs the created share, and the refusal starts from the state the revoke
// left. Each reply is set before the action that sends the request.
TEST_F(FlashcardListLiveTest, ShareCreateRefreshRevokeAndARefusal)
{
    FlashcardListViewModel model({.flashcardsRepository = live}, "s1", std::nullopt, {.clock = clock, .timeZone = zone});
    int closed = 0;
    // The sheet holds a pointer to the model and its callback refers to the counter, so both are
    // declared before it and outlive it.
    FlashcardDeckShareSheet sheet(&model, [&] { ++closed; });
    sheet.show();
    // Looks the button up anew at each use and gives null when the sheet has no such child, which
    // the last check of this test relies on.
    const auto button = [&](const char* name) { return sheet.findChild<QAbstractButton*>(name); };
    const auto countLine = [&] { return sheet.findChild<ThemedText*>("flashcards.share.count"); };

    server.reply(200, link(12, true));
    model.createShare(false);
    ASSERT_TRUE(processEventsUntil([&] { return model.share().has_value(); }));
    settle();
    EXPECT_EQ(compactBody(server.last()), "{}");
    EXPECT_EQ(sheet.state(), "link");
    ASSERT_NE(countLine(), nullptr);
    EXPECT_TRUE(countLine()->text().startsWith("12 cards · updated "));

    server.reply(200, link(13, true));
    QTest::mouseClick(button("flashcards.share.update"), Qt::LeftButton);
    // A share is already there from the first step, so waiting for has_value() would end at once;
    // the new count of 13 shows that the refresh has arrived.
    ASSERT_TRUE(processEventsUntil([&] { return model.share() && model.share()->cardCount == 13; }));
    settle();
    EXPECT_EQ(compactBody(server.last()), R"({"refresh":true})");
    EXPECT_TRUE(countLine()->text().startsWith("13 cards"));

    server.reply(200, "{}");
    QTest::mouseClick(button("flashcards.share.delete"), Qt::LeftButton);
    // The first click brings up the confirmation, which is searched for from the window rather
    // than from the sheet. The second click, inside it, leads to the DELETE request.
    auto* confirm = sheet.window()->findChild<QWidget*>("flashcards.share.revokeConfirm");
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->findChild<QAbstractButton*>("flashcards.share.revokeConfirm.delete"), Qt::LeftButton);
    ASSERT_TRUE(processEventsUntil([&] { return closed == 1; }));
    EXPECT_EQ(server.last().method, "DELETE");
    EXPECT_FALSE(model.share());

    server.reply(403, R"({"message":"Sharing needs a paid plan."})");
    model.createShare(false);
    ASSERT_TRUE(processEventsUntil([&] { return !model.isSharing(); }));
    settle();
    EXPECT_EQ(sheet.state(), "failure");
    auto* error = sheet.findChild<ThemedText*>("flashcards.share.error");
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->text(), QStringLiteral("Sharing needs a paid plan."));
    // After this 403 the sheet shows the server's own message and offers no retry button.
    EXPECT_EQ(button("flashcards.share.retry"), nullptr);
}

TEST_F(FlashcardListLiveTest, ExportSendsCardIdsOnlyForANarrowedList)
{
    // One card tagged Bio and one without tags, so that the later filter keeps c1 and drops c2.
    putCards({{"c1", {{"tags", array({str("Bio")})}}}, {"c2", {{"tags", array({})}}}});
    FlashcardListView view({.dependencies = {.flashcardsRepository = live}, .setId = "s1", .clock = clock, .timeZone = zone});
    view.resize(520, 800);
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return view.rows()->keys().size() == 2; }));
    // Must exist before the first export, because the answer to an export opens its address. The
    // list of opened addresses grows over the test: one after the first export, two after the
    // second.
    UrlCatcher catcher({"https"});

    server.reply(200, R"({"ok":true,"url":"https://files.test/all.apkg","fileName":"all.apkg"})");
    view.exportVisibleCards();
    ASSERT_TRUE(processEventsUntil([&] { return catcher.opened.size() == 1; }));
    EXPECT_EQ(server.last().path, "/api/flashcard-set/s1/export/apkg");
    // With no filter the body names no cards; the server is asked for the whole set.
    EXPECT_EQ(compactBody(server.last()), "{}");
    EXPECT_EQ(catcher.opened.last(), QUrl("https://files.test/all.apkg"));

    view.viewModel()->setTagFilter({"Bio"});
    server.reply(200, R"({"ok":true,"url":"https://files.test/bio.apkg","fileName":"bio.apkg"})");
    view.exportVisibleCards();
    ASSERT_TRUE(processEventsUntil([&] { return catcher.opened.size() == 2; }));
    EXPECT_EQ(compactBody(server.last()), R"({"cardIds":["c1"]})");
}
