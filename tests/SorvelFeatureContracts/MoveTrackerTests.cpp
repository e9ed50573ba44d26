/*
 * Drives the move tracker on its own, without widgets, against a scripted library and a manual
 * clock. The usual path is a sheet opened on the last host, a preview that yields an open card, a
 * confirm whose reply says applying, and a follower that sleeps two seconds, reads the card and
 * repeats until the state settles. Settling raises a notice, announces the proposal, drops cached
 * statistics and reads the undoable moves again. Results come back through the event loop, so a
 * test pumps it until a condition holds, and lets it settle before it checks that nothing
 * happened.
 */
#include "MoveFakes.h"
#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelFeatureContracts/Moves/MoveCopy.h"
#include "SorvelFeatureContracts/Moves/MoveTracker.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

class MoveTrackerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ensureCoreApplication();
        centre->subscribe(&context, [this](const SorvelDomainEvent& event) { announced << event.proposalId; });
    }

    void enable()
    {
        bool done = false;
        tracker.setEnabled(true, [&] { done = true; });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }

    // A sheet open on a host, for the request.
    void openSheet(const SubjectMoveRequest& request = cardsRequest())
    {
        // The order matters: presentMoveSheet does nothing while the tracker is off or has no
        // host. Waiting for the tree keeps its reads from running into the test that follows.
        enable();
        tracker.registerHost("host");
        tracker.presentMoveSheet(request);
        ASSERT_TRUE(processEventsUntil([&] { return tracker.treeLoaded(); }));
    }

    // Sends a decision and waits for its end. An empty result means that it failed or that no
    // answer came in time.
    std::optional<MoveDecisionAnswer> decide(const ChatActionProposal& card, const QString& decision,
                                             const std::optional<QString>& subject = std::nullopt)
    {
        std::optional<MoveDecisionAnswer> answer;
        bool failed = false;
        tracker.decide(card, decision, std::nullopt, subject, [&](const MoveDecisionAnswer& a) { answer = a; },
                       [&](std::exception_ptr) { failed = true; });
        processEventsUntil([&] { return answer || failed; });
        return answer;
    }

    // One poll: the follower sleeps its 2 seconds on the manual clock, then reads once.
    void poll()
    {
        // Reads are counted before the clock moves, so the wait below is for one more than that.
        // The trailing space in the filter matches entries such as "read m1".
        const qsizetype reads = library->calls().filter("read ").size();
        ASSERT_TRUE(clock->waitForSleepers(1));
        clock->advance(2s);
        ASSERT_TRUE(processEventsUntil([&] { return library->calls().filter("read ").size() > reads; }));
        // The read is logged before its card is handled; settling lets the tracker act on it
        // before the caller looks.
        settleOrFail();
    }

    QString noticeText() const { return tracker.notice() ? tracker.notice()->text : QString(); }

    static MoveTracker::Services services(const std::shared_ptr<FakeMoveLibrary>& library, const std::shared_ptr<MockFlashcardSetsRepository>& sets,
                                          const std::shared_ptr<FakeCardsRepository>& cards,
                                          const std::shared_ptr<SorvelDomainEventCenter>& centre,
                                          const std::shared_ptr<ManualClock>& clock)
    {
        return {library, sets, cards, centre, clock, std::make_shared<SeededRandom>(7)};
    }

    std::shared_ptr<FakeMoveLibrary> library = std::make_shared<FakeMoveLibrary>();
    std::shared_ptr<MockFlashcardSetsRepository> sets = std::make_shared<MockFlashcardSetsRepository>();
    std::shared_ptr<FakeCardsRepository> cards = std::make_shared<FakeCardsRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<SorvelDomainEventCenter> centre = SorvelDomainEventCenter::make();
    QObject context;
    QStringList announced;
    // Has to come last: its initializer uses the members above, and it is destroyed before them.
    MoveTracker tracker{services(library, sets, cards, centre, clock)};
};

} // namespace

TEST_F(MoveTrackerTest, OperationIdsAreKeptPerProposalDecisionAndRevision)
{
    const QString first = tracker.operationId("p1", "confirm", 3);
    // The prefix caop_ is followed by a random UUID in lower case: the third group starts with the
    // version digit 4 and the fourth with 8, 9, a or b. That is 5 + 36 = 41 characters.
    EXPECT_TRUE(QRegularExpression("^caop_[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$").match(first).hasMatch())
        << first.toStdString();
    EXPECT_EQ(first.size(), 5 + 36);
    EXPECT_EQ(tracker.operationId("p1", "confirm", 3), first);
    EXPECT_NE(tracker.operationId("p1", "confirm", 4), first);
    EXPECT_NE(tracker.operationId("p1", "cancel", 3), first);
    EXPECT_NE(tracker.operationId("p2", "confirm", 3), first);

    // A repeated decision sends the same id.
    library->setDecide([](const ChatActionDecision&) { return ChatActionDecisionResult{409, {}, {}, {}, {}}; });
    const ChatActionProposal card = moveCard("p9", "open", 1);
    // The 409 reply brings no newer card, so both attempts share p9, cancel and revision 1, and
    // with them the id.
    decide(card, "cancel");
    decide(card, "cancel");
    ASSERT_EQ(library->decisions().size(), 2);
    EXPECT_EQ(library->decisions()[0].clientOperationId, library->decisions()[1].clientOperationId);
}

TEST_F(MoveTrackerTest, TheSheetOpensOnTheLastHostAndGoesWithIt)
{
    tracker.registerHost("A");
    tracker.presentMoveSheet(cardsRequest());
    EXPECT_EQ(tracker.sheet(), std::nullopt) << "not enabled";
    enable();
    tracker.unregisterHost("A");
    tracker.presentMoveSheet(cardsRequest());
    EXPECT_EQ(tracker.sheet(), std::nullopt) << "no host";
    EXPECT_EQ(library->count("fetchLibrary"), 0) << "and no tree read";

    tracker.registerHost("A");
    tracker.registerHost("B");
    tracker.presentMoveSheet(cardsRequest());
    ASSERT_TRUE(tracker.sheet());
    EXPECT_EQ(tracker.sheet()->host, "B");
    tracker.updateSheetCard(moveCard("p", "open"));
    tracker.unregisterHost("A");
    EXPECT_TRUE(tracker.sheet()) << "another host leaving keeps it";
    EXPECT_EQ(tracker.latest().size(), 1);
    // B owns the sheet, so its leaving closes it and also drops the card seen there.
    tracker.unregisterHost("B");
    EXPECT_EQ(tracker.sheet(), std::nullopt);
    EXPECT_TRUE(tracker.latest().isEmpty());
    EXPECT_EQ(tracker.hosts(), QList<QString>{});

    tracker.registerHost("A");
    tracker.registerHost("B");
    // Registering A again moves it to the end: A, B, A leaves B, A, and A becomes the host of the
    // next sheet.
    tracker.registerHost("A");
    EXPECT_EQ(tracker.hosts(), (QList<QString>{"B", "A"})) << "never twice";
    tracker.presentMoveSheet(cardsRequest());
    EXPECT_EQ(tracker.sheet()->host, "A");

    // Off: the undoable moves and the sheet go, the cards seen stay.
    tracker.updateSheetCard(moveCard("p", "open"));
    tracker.setEnabled(false);
    EXPECT_EQ(tracker.sheet(), std::nullopt);
    EXPECT_EQ(tracker.latest().size(), 1);
}

TEST_F(MoveTrackerTest, SheetCardsKeepTheNewestRevision)
{
    tracker.updateSheetCard(moveCard("p", "open", 1));
    EXPECT_TRUE(tracker.latest().isEmpty()) << "no sheet";
    openSheet();
    tracker.updateSheetCard(moveCard("p", "open", 3));
    // Revision 2 arrives after 3 and is ignored, whatever its state says.
    tracker.updateSheetCard(moveCard("p", "applying", 2));
    EXPECT_EQ(tracker.latest().value("p").rev, 3);
    // currentCard returns the newer of the held and the given card: held 3 beats 1, and a given 5
    // beats 3.
    EXPECT_EQ(tracker.currentCard(moveCard("p", "open", 1)).rev, 3);
    EXPECT_EQ(tracker.currentCard(moveCard("p", "applied", 5)).rev, 5);
    tracker.updateSheetCard(moveCard("p", "applying", 3));
    EXPECT_EQ(tracker.latest().value("p").state, "applying") << "an equal revision replaces it";
}

TEST_F(MoveTrackerTest, APreviewThatComesTooLateIsCancelled)
{
    openSheet();
    library->setPreview([] { return SubjectMovePreview::card(moveCard("p1", "open")); });
    std::optional<SubjectMovePreview> got;
    tracker.previewMove(cardsRequest(), "bio2", [&](const SubjectMovePreview& preview) { got = preview; }, {});
    ASSERT_TRUE(processEventsUntil([&] { return got.has_value(); }));
    EXPECT_TRUE(tracker.latest().contains("p1"));
    EXPECT_EQ(library->count("cancel p1"), 0);

    // The sheet moved on to other material, then closed: both cards go back.
    tracker.presentMoveSheet(cardsRequest("bio", "Other label"));
    library->setPreview([] { return SubjectMovePreview::card(moveCard("p2", "open")); });
    got.reset();
    // The sheet shows bio while this preview is for chem, so its card has no place to go and is
    // cancelled on the server.
    tracker.previewMove(cardsRequest("chem"), "bio2", [&](const SubjectMovePreview& preview) { got = preview; }, {});
    ASSERT_TRUE(processEventsUntil([&] { return library->count("cancel p2") == 1; }));
    EXPECT_FALSE(tracker.latest().contains("p2"));
    tracker.dismissSheet();
    library->setPreview([] { return SubjectMovePreview::card(moveCard("p3", "open")); });
    // Empty callbacks are allowed; with no sheet open the card is cancelled although the request
    // has not changed.
    tracker.previewMove(cardsRequest(), "bio2", {}, {});
    ASSERT_TRUE(processEventsUntil([&] { return library->count("cancel p3") == 1; }));

    // A refusal comes back as it is; a failure reaches the caller.
    library->setPreview([] { return SubjectMovePreview::refused("folder_depth", "Too deep."); });
    got.reset();
    // A refusal holds no card, so there is nothing to cancel and the closed sheet makes no
    // difference.
    tracker.previewMove(cardsRequest(), "bio2", [&](const SubjectMovePreview& preview) { got = preview; }, {});
    ASSERT_TRUE(processEventsUntil([&] { return got.has_value(); }));
    EXPECT_EQ(*got, SubjectMovePreview::refused("folder_depth", "Too deep."));
    // The return type is spelled out because a lambda that just throws would return void, which
    // the setter's function type does not accept.
    library->setPreview([]() -> SubjectMovePreview { throw SorvelError::network(); });
    bool failed = false;
    tracker.previewMove(cardsRequest(), "bio2", {}, [&](std::exception_ptr) { failed = true; });
    EXPECT_TRUE(processEventsUntil([&] { return failed; }));
}

TEST_F(MoveTrackerTest, AConfirmedMoveIsFollowedAnnouncedAndOffersItsUndo)
{
    openSheet();
    const ChatActionProposal open = moveCard("m1", "open");
    library->setDecide([](const ChatActionDecision&) { return carrying(moveCard("m1", "applying", 2)); });
    // The reads carry on from the reply's revision 2: first 3, still applying, then 4, applied and
    // with an undo to offer.
    library->queueReads({[] { return moveCard("m1", "applying", 3); }, [] { return moveCard("m1", "applied", 4, undoable); }});
    const auto answer = decide(open, "confirm", QStringLiteral("Biology 2"));
    ASSERT_TRUE(answer && answer->card);
    EXPECT_EQ(answer->card->state, "applying");
    EXPECT_TRUE(tracker.isFollowing("m1"));
    // m1 is followed already, so this joins the running follower instead of starting a second; two
    // followers would read and sleep twice as often, which the counts below rule out.
    tracker.track(moveCard("m1", "applying", 2), QStringLiteral("Biology 2"));
    poll();
    EXPECT_EQ(tracker.notice(), std::nullopt) << "still applying";
    poll();
    ASSERT_TRUE(processEventsUntil([&] { return tracker.notice().has_value(); }));
    EXPECT_EQ(noticeText(), "Moved to Biology 2.");
    ASSERT_TRUE(tracker.notice()->undo);
    EXPECT_EQ(tracker.notice()->undo->state, "applied");
    EXPECT_FALSE(tracker.isFollowing("m1"));
    EXPECT_EQ(library->calls().filter("read ").size(), 2) << "one follower for the proposal";
    EXPECT_EQ(clock->requestedSleeps(), (QList<std::chrono::nanoseconds>{2s, 2s}));
    EXPECT_TRUE(processEventsUntil([&] { return announced.contains("m1"); }));
    // Both ends of the move lose their cached statistics, taken from the setIds of the card.
    EXPECT_TRUE(processEventsUntil([&] { return cards->dropped() == QStringList{"from-m1", "to-m1"}; }));
    EXPECT_TRUE(processEventsUntil([&] { return library->count("undoable") == 2; })) << "once on, once after the move";
    EXPECT_EQ(tracker.latest().value("m1").rev, 4);

    // The proposal settled, so a new applying card of it is followed again.
    library->queueReads({[] { return moveCard("m1", "applied", 6); }});
    tracker.track(moveCard("m1", "applying", 5), std::nullopt);
    EXPECT_TRUE(tracker.isFollowing("m1"));
    poll();
    EXPECT_FALSE(tracker.isFollowing("m1"));
}

TEST_F(MoveTrackerTest, AFailedConfirmCancelsOnlyWithoutASheet)
{
    // Confirm fails here while cancel succeeds, so the log shows whether a cancel was sent after
    // the failure.
    library->setDecide([](const ChatActionDecision& decision) -> ChatActionDecisionResult {
        if (decision.decision == "confirm")
            throw SorvelError::network();
        return ChatActionDecisionResult{200, {}, {}, {}, {}};
    });
    openSheet();
    EXPECT_FALSE(decide(moveCard("s1", "open"), "confirm"));
    EXPECT_EQ(library->count("cancel s1"), 0) << "the sheet still shows it";
    // Goes out because the failed confirm has ended; the tracker must not go on treating s1 as
    // being confirmed.
    tracker.cancelIfOpen(moveCard("s1", "open"));
    ASSERT_TRUE(processEventsUntil([&] { return library->count("cancel s1") == 1; })) << "no longer confirming";

    tracker.dismissSheet();
    // With no sheet left to offer the card again, the tracker cancels it by itself.
    EXPECT_FALSE(decide(moveCard("s2", "open"), "confirm"));
    EXPECT_TRUE(processEventsUntil([&] { return library->count("cancel s2") == 1; }));

    // A confirmed card still open after its sheet went is cancelled too.
    library->setDecide([](const ChatActionDecision&) { return carrying(moveCard("s3", "open", 2)); });
    decide(moveCard("s3", "open"), "confirm");
    EXPECT_TRUE(processEventsUntil([&] { return library->count("cancel s3") == 1; }));
    // Applying is past cancelling, and an absent card is simply ignored.
    tracker.cancelIfOpen(moveCard("s4", "applying"));
    tracker.cancelIfOpen(std::nullopt);
    settleOrFail();
    EXPECT_EQ(library->calls().filter("cancel s4").size(), 0);
}

TEST_F(MoveTrackerTest, FollowingForgivesFourMissesAndStopsSilentlyOnTheFifth)
{
    const auto miss = []() -> std::optional<ChatActionProposal> { throw SorvelError::network(); };
    // Ten reads: four misses, a good one that sets the count back to zero, then five misses. Reads
    // 6 to 9 are misses one to four of the new run, so the follower is still there after the ninth
    // and ends with the tenth.
    library->queueReads({miss, miss, miss, miss, [] { return moveCard("f", "applying", 2); }, miss, miss, miss, miss, miss});
    tracker.track(moveCard("f", "applying"), std::nullopt);
    for (int read = 0; read < 9; ++read) {
        poll();
        EXPECT_TRUE(tracker.isFollowing("f")) << "after read " << read + 1;
    }
    poll();
    EXPECT_FALSE(tracker.isFollowing("f")) << "the fifth miss in a row";
    EXPECT_EQ(tracker.notice(), std::nullopt);
    // No sleeper on the clock means that the follower has really ended and waits for no further
    // read.
    EXPECT_EQ(clock->sleeperCount(), 0);
}

TEST_F(MoveTrackerTest, ASettledCardGetsTheNoticeOfItsEnd)
{
    const QString refusal = R"("undo":{"available":false,"refusal":{"id":"r","code":"expired","text":"Too late to move it back."}})";
    const QString error = R"("error":{"code":"e","text":"The subject is gone."})";
    const QString receipt = R"("receipt":{"id":"r","text":"Moved 2 cards."})";
    // A move that ends applied takes its text from the named subject, then from the receipt, and
    // last says Done. An undo that ends applied has not worked, so it gives the refusal, the error
    // or a general failure text and offers no undo.
    struct Case {
        const char* name;
        QString state;
        QString extra;
        std::optional<QString> subject;
        bool startedAsUndo;
        std::optional<QString> text;
        bool offersUndo;
    };
    const Case cases[] = {
        {"applied to a named subject", "applied", undoable, "Chemistry", false, "Moved to Chemistry.", true},
        {"applied without undo", "applied", {}, "Chemistry", false, "Moved to Chemistry.", false},
        {"applied, no subject: the receipt", "applied", receipt, std::nullopt, false, "Moved 2 cards.", false},
        {"applied, nothing to say", "applied", {}, std::nullopt, false, "Done", false},
        {"an undo that ended applied: the refusal", "applied", refusal, std::nullopt, true, "Too late to move it back.", false},
        {"an undo that ended applied: the error", "applied", error, std::nullopt, true, "The subject is gone.", false},
        {"an undo that ended applied: nothing said", "applied", {}, std::nullopt, true, MoveCopy::cardFailed(), false},
        {"undone", "undone", {}, std::nullopt, true, "Moved back.", false},
        {"failed with its error", "failed", error, "Chemistry", false, "The subject is gone.", false},
        {"failed", "failed", {}, std::nullopt, false, "This change couldn't be made.", false},
        {"any other state", "cancelled", {}, std::nullopt, false, std::nullopt, false},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A proposal of its own for each case, n1 to n11, keeps revisions and followers apart.
        const QString id = QStringLiteral("n%1").arg(++index);
        // Captured by value, as the closure stays in the library's queue.
        library->queueReads({[c, id] { return moveCard(id, c.state, 2, c.extra); }});
        const std::optional<qint64> before = tracker.notice() ? std::optional<qint64>(tracker.notice()->id) : std::nullopt;
        // The starting state tells the tracker whether it follows a move or an undo, which decides
        // how a final applied is read.
        tracker.track(moveCard(id, c.startedAsUndo ? "undoing" : "applying"), c.subject);
        poll();
        // This also marks the settled card as handled, so the check for no notice in the last case
        // does not run too early.
        ASSERT_TRUE(processEventsUntil([&] { return cards->dropped().contains("to-" + id); })) << "the statistics go in every case";
        if (!c.text) {
            EXPECT_EQ(tracker.notice() ? std::optional<qint64>(tracker.notice()->id) : std::nullopt, before) << "no notice";
            continue;
        }
        ASSERT_TRUE(tracker.notice());
        // Holds because the one case without a notice comes last; cases 1 to 10 raise notices 1 to
        // 10.
        EXPECT_EQ(tracker.notice()->id, index) << "notices count up";
        EXPECT_EQ(noticeText(), *c.text);
        EXPECT_EQ(tracker.notice()->undo.has_value(), c.offersUndo);
    }
    // Dismissing an older notice keeps the newer one.
    tracker.dismissNotice(1);
    // Number 10 is still showing: dismissing 1 had no effect.
    EXPECT_TRUE(tracker.notice());
    tracker.dismissNotice(tracker.notice()->id);
    EXPECT_EQ(tracker.notice(), std::nullopt);
}

TEST_F(MoveTrackerTest, AnUndoSaysHowItWent)
{
    enable();
    const ChatActionProposal applied = moveCard("u", "applied", 4, undoable);
    struct Case {
        const char* name;
        std::function<ChatActionDecisionResult(const ChatActionDecision&)> reply;
        QString text;
        bool offersUndo;
    };
    const Case cases[] = {
        {"the decision failed", [](const ChatActionDecision&) -> ChatActionDecisionResult { throw SorvelError::network(); },
         "Couldn't reach sorvel. Try again.", false},
        {"no card came back", [](const ChatActionDecision&) { return ChatActionDecisionResult{409, {}, {}, {}, {}}; },
         "This change can't be made right now.", false},
        {"a warning offers it again",
         [](const ChatActionDecision&) {
             // The card comes back applied with a warning and its undo still available: nothing
             // was moved back, and the notice offers the undo once more.
             return carrying(moveCard("u", "applied", 5, R"("undo":{"available":true,"warning":{"id":"w","text":"Some cards were reviewed since."}})"));
         },
         "Some cards were reviewed since.", true},
        {"a refusal", [](const ChatActionDecision&) {
             return carrying(moveCard("u", "applied", 5, R"("undo":{"available":false,"refusal":{"id":"r","code":"c","text":"No longer possible."}})"));
         },
         "No longer possible.", false},
        {"done at once", [](const ChatActionDecision&) { return carrying(moveCard("u", "undone", 5)); }, "Moved back.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        library->setDecide(c.reply);
        // The notice of the previous case is still up, so the wait is for a higher id, not just
        // for a notice.
        const qint64 before = tracker.notice() ? tracker.notice()->id : 0;
        tracker.undo(applied);
        ASSERT_TRUE(processEventsUntil([&] { return tracker.notice() && tracker.notice()->id > before; }));
        EXPECT_EQ(noticeText(), c.text);
        EXPECT_EQ(tracker.notice()->undo.has_value(), c.offersUndo);
        EXPECT_EQ(library->decisions().last().decision, "undo");
    }

    // An undo under way is followed to its end.
    library->setDecide([](const ChatActionDecision&) { return carrying(moveCard("v", "undoing", 5)); });
    library->queueReads({[] { return moveCard("v", "undone", 6); }});
    tracker.undo(moveCard("v", "applied", 4, undoable));
    ASSERT_TRUE(processEventsUntil([&] { return tracker.isFollowing("v"); }));
    poll();
    EXPECT_EQ(noticeText(), "Moved back.");
}

TEST_F(MoveTrackerTest, MenusOfferMovesOnlyWhileEnabledAndUndoWhereTheMoveWent)
{
    const SubjectMoveRequest cards = cardsRequest();
    EXPECT_TRUE(tracker.menuEntries(cards, cards, cards, "bio", std::nullopt).isEmpty()) << "disabled";
    UndoableSubjectMove intoBio{"m", "cards", std::nullopt, "chem", "bio", clock->now().addDays(1), moveCard("m", "applied", 2, undoable)};
    UndoableSubjectMove expired = intoBio;
    expired.proposalId = "old";
    expired.undoUntil = clock->now().addSecs(-1);
    // The expired move comes first and also went into bio, so a menu that took the first match
    // would offer old instead of m.
    library->setUndoable([=] { return QList<UndoableSubjectMove>{expired, intoBio}; });
    enable();
    // Both stay in the list; expiry is weighed when a menu is asked for.
    EXPECT_EQ(tracker.undoable().size(), 2);
    const MoveMenuEntries entries = tracker.menuEntries(cards, std::nullopt, std::nullopt, "bio", std::nullopt);
    EXPECT_EQ(entries.cards, cards);
    ASSERT_TRUE(entries.undo);
    EXPECT_EQ(entries.undo->proposalId, "m");
    EXPECT_EQ(tracker.menuEntries(cards, std::nullopt, std::nullopt, std::nullopt, std::nullopt).undo, std::nullopt);
    EXPECT_EQ(tracker.menuEntries(std::nullopt, std::nullopt, std::nullopt, "chem", std::nullopt).undo, std::nullopt)
        << "offered in the subject the move went to";

    // A failed read keeps the list; turning off empties it.
    library->setUndoable([]() -> QList<UndoableSubjectMove> { throw SorvelError::network(); });
    enable();
    EXPECT_EQ(tracker.undoable().size(), 2);
    tracker.setEnabled(false);
    EXPECT_TRUE(tracker.undoable().isEmpty());
}

TEST_F(MoveTrackerTest, TheTreeIsBuiltFromWhatCouldBeRead)
{
    library->setFolders({{"f", "Science", std::nullopt, 1, std::nullopt}});
    // The subjects fail to load while the folders arrive, so the tree has f at its root and no
    // subjects, and still counts as loaded.
    EXPECT_CALL(*sets, fetchFlashcardSets()).WillOnce(::testing::Throw(SorvelError::network()));
    bool done = false;
    tracker.loadTree([&] { done = true; });
    ASSERT_TRUE(processEventsUntil([&] { return done; }));
    EXPECT_TRUE(tracker.treeLoaded());
    EXPECT_EQ(tracker.tree().rootFolderIds, QList<QString>{"f"});
    EXPECT_TRUE(tracker.tree().subjects.isEmpty());
}

TEST(MoveRecords, IdentityAndEqualityFollowTheirFields)
{
    const SubjectMoveRequest request = cardsRequest();
    const MoveSheetItem onA{request, "A"};
    const MoveSheetItem onB{request, "B"};
    EXPECT_EQ(onA.id(), onB.id()) << "the host is no part of the identity";
    EXPECT_NE(onA, onB);
    EXPECT_EQ(MoveSheetItem({cardsRequest("bio", "Another label"), "A"}).id(), onA.id()) << "nor the label";
    // Equal texts under different ids are different notices, so a repeated message still counts as
    // new.
    EXPECT_NE(MoveNotice({1, "Moved back.", std::nullopt}), MoveNotice({2, "Moved back.", std::nullopt}));
    EXPECT_EQ(MoveDecisionAnswer{}, MoveDecisionAnswer{});
    MoveMenuEntries onlyUndo;
    EXPECT_TRUE(onlyUndo.isEmpty());
    // An undo alone is enough to make the menu worth showing.
    onlyUndo.undo = UndoableSubjectMove{};
    EXPECT_FALSE(onlyUndo.isEmpty());
    EXPECT_NE(onlyUndo, MoveMenuEntries{});
    // U+2026 is the single ellipsis character, not three dots; the UTF-16 literal keeps it
    // independent of the narrow encoding.
    EXPECT_EQ(MoveCopy::menuCards(2), QString::fromUtf16(u"Move 2 cards to\u2026"));
    EXPECT_EQ(MoveCopy::toastMoved("Biology 2"), "Moved to Biology 2.");
}
