/*
 * Pins down how the demo store previews, decides and finishes subject moves. A preview opens a
 * card; confirm and undo only put it in flight, and the next pollMove completes the step, so tests
 * must poll between confirm and undo. Cancel ends an open card at once. Text and deadline checks
 * read the card's raw JSON, with a hand-driven clock making times exact. The last test adds a
 * shared card repository and checks that the flashcards themselves change subject at the same
 * moments as the proposal's state.
 */
#include "SorvelData/APIs/DemoSubjectMoves.h"
#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelDomain/Foundation/DateTime.h"

#include <QJsonArray>
#include <QJsonObject>
#include <gtest/gtest.h>

using namespace sorvel;

namespace {

// Reads the card's raw payload back as JSON, so tests can check keys as they are sent, including
// keys that have to be absent.
QJsonObject payloadOf(const ChatActionProposal& card)
{
    return AnyCodable::object(card.raw).toJson().toObject();
}

QJsonObject copy(const QString& id, const QString& text)
{
    return {{"id", id}, {"text", text}};
}

// The source is always demo-set-1, which the card texts name Biology 101.
SubjectMoveRequest cards(SubjectMoveSelector selector)
{
    return {SubjectMoveRequest::Kind::cards(std::move(selector)), "demo-set-1", "label"};
}

SubjectMoveRequest file(const QString& hash)
{
    return {SubjectMoveRequest::Kind::file(hash), "demo-set-1", "label"};
}

class DemoMoves : public ::testing::Test {
protected:
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    DemoSubjectMoves store{clock};

    QString preview(const SubjectMoveRequest& request = cards(SubjectMoveSelector::cardIds({"c1"})))
    {
        return store.previewMove(request, "demo-set-2")->proposalId;
    }
    // The last three values are the same for every decision, so what differs between results comes
    // from the id, the word and the state the card is in.
    ChatActionDecisionResult decide(const QString& id, const QString& decision)
    {
        return store.decideMove({id, decision, "ignored", 99, "op"});
    }
};

} // namespace

// Ids count up across the process: a book of a later session never repeats one of an earlier.
TEST_F(DemoMoves, PreviewsCountUpAcrossTheProcess)
{
    const auto first = store.previewMove(cards(SubjectMoveSelector::noSourceFile()), "demo-set-2");
    ASSERT_TRUE(first);
    // The id is the 11 characters of ap_demomove plus a number padded to 11 digits, hence 22 and
    // the mid(11) below. A number of 7 gives ap_demomove00000000007, and the next preview ends in
    // 8.
    EXPECT_EQ(first->proposalId.size(), 22);
    EXPECT_TRUE(first->proposalId.startsWith("ap_demomove"));
    EXPECT_EQ(first->state, "open");
    EXPECT_EQ(first->rev, 1);
    EXPECT_EQ(first->revision, 1);
    const qint64 number = first->proposalId.mid(11).toLongLong();
    EXPECT_EQ(preview(), QStringLiteral("ap_demomove%1").arg(number + 1, 11, 10, QLatin1Char('0')));
    // A second store continues the count, so the counter belongs to the process and not to the
    // store. The + 1 and + 2 hold only while nothing else previews a move in between.
    DemoSubjectMoves nextSession{clock};
    EXPECT_EQ(nextSession.previewMove(cards(SubjectMoveSelector::noSourceFile()), "demo-set-2")->proposalId,
              QStringLiteral("ap_demomove%1").arg(number + 2, 11, 10, QLatin1Char('0')));
}

TEST_F(DemoMoves, StateMachine)
{
    // The values index words[] below, so both must keep the same order. poll has an empty
    // placeholder there because it never goes through decide(); other stands for a wrongly cased
    // Confirm.
    enum Op { confirm, cancel, undo, poll, other };
    struct Step {
        Op op;
        qint64 status; // 0 for a status read
        const char* state;
        qint64 rev;
    };
    // Each accepted decision and each poll that finishes a step adds one to rev; refusals and
    // further polls leave it alone. The full round goes from 1 at preview to 2 applying, 3
    // applied, 4 undoing and 5 undone, and a repeated undo or poll stays at 5.
    struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"confirm twice", {{confirm, 202, "applying", 2}, {confirm, 409, "applying", 2}}},
        {"undo before the status read", {{confirm, 202, "applying", 2}, {undo, 409, "applying", 2}}},
        {"full round",
         {{confirm, 202, "applying", 2}, {poll, 0, "applied", 3}, {poll, 0, "applied", 3}, {undo, 202, "undoing", 4},
          {undo, 409, "undoing", 4}, {poll, 0, "undone", 5}, {undo, 409, "undone", 5}, {poll, 0, "undone", 5}}},
        {"cancel", {{cancel, 200, "cancelled", 2}, {confirm, 409, "cancelled", 2}, {poll, 0, "cancelled", 2}}},
        {"cancel after confirm", {{confirm, 202, "applying", 2}, {cancel, 409, "applying", 2}}},
        {"decisions compare exactly", {{other, 409, "open", 1}, {poll, 0, "open", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = preview();
        for (const Step& step : c.steps) {
            SCOPED_TRACE(step.state);
            if (step.op == poll) {
                const auto card = store.pollMove(id);
                ASSERT_TRUE(card);
                EXPECT_EQ(card->state, step.state);
                EXPECT_EQ(card->rev, step.rev);
                continue;
            }
            const QString words[] = {"confirm", "cancel", "undo", "", "Confirm"};
            const auto result = decide(id, words[step.op]);
            EXPECT_EQ(result.status, step.status);
            // A refusal carries an error instead of an outcome, but still brings the current card,
            // so a caller can catch up with the real state.
            if (step.status == 409) {
                EXPECT_FALSE(result.outcome);
                EXPECT_EQ(result.error, "action_decision_conflict");
            } else {
                EXPECT_EQ(result.outcome, step.state);
                EXPECT_FALSE(result.error);
            }
            const auto card = ChatActionProposal::parse(result.card);
            ASSERT_TRUE(card);
            EXPECT_EQ(card->state, step.state);
            EXPECT_EQ(card->rev, step.rev);
            EXPECT_FALSE(result.message);
        }
    }

    EXPECT_EQ(decide("ap_missing", "confirm"),
              (ChatActionDecisionResult{404, std::nullopt, "action_not_found", std::nullopt, std::nullopt}));
    EXPECT_FALSE(store.pollMove("ap_missing"));
    EXPECT_FALSE(store.proposalCard("ap_missing"));
}

TEST_F(DemoMoves, CardTextsByKindOfMove)
{
    const QString cardsLine = "They leave Biology 101. Their schedule and review history come with them.";
    // The cases cover the counting rules: an empty list says 0 cards, a repeated id counts again,
    // so a, b, a gives 3, and one id gives the singular. demo-set-9 appears in the title under its
    // id, unlike the named sets. Cards chosen by file hash count as 2 here, and file() with
    // demo-deck-hash is a deck move, where another hash makes it a PDF move.
    struct Case {
        const char* name;
        SubjectMoveRequest request;
        QString target;
        QString family;
        QJsonObject title;
        QJsonArray lines;
    } cases[] = {
        {"no card ids", cards(SubjectMoveSelector::cardIds({})), "demo-set-9", "cards_move",
         copy("chat.action.move.cardsTitle", "Move 0 cards from Biology 101 to demo-set-9"),
         {copy("chat.action.move.cardsBody", cardsLine)}},
        {"three card ids", cards(SubjectMoveSelector::cardIds({"a", "b", "a"})), "demo-set-3", "cards_move",
         copy("chat.action.move.cardsTitle", "Move 3 cards from Biology 101 to History: WW2"),
         {copy("chat.action.move.cardsBody", cardsLine)}},
        {"one card id", cards(SubjectMoveSelector::cardIds({"a"})), "demo-set-3", "cards_move",
         copy("chat.action.move.cardsTitle", "Move 1 card from Biology 101 to History: WW2"),
         {copy("chat.action.move.cardsBody", cardsLine)}},
        {"cards of a file", cards(SubjectMoveSelector::fileHash("h")), "demo-set-4", "cards_move",
         copy("chat.action.move.cardsTitle", "Move 2 cards from Biology 101 to Biology 2"),
         {copy("chat.action.move.cardsBody", cardsLine)}},
        {"deck", file("demo-deck-hash"), "demo-set-2", "deck_move",
         copy("chat.action.move.deckTitle", "Move the deck \u201CDemo deck\u201D (2 cards) to Organic Chem"),
         {copy("chat.action.move.deckBody",
               "The deck and its cards leave Biology 101. Their schedule and review history come with them.")}},
        {"PDF", file("other"), "demo-set-2", "pdf_move", copy("chat.action.pdf.title", "Move \u201CDemo.pdf\u201D to Organic Chem"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QJsonObject card = payloadOf(*store.previewMove(c.request, c.target));
        EXPECT_EQ(card["family"], c.family);
        EXPECT_EQ(card["title"], c.title);
        EXPECT_EQ(card["lines"], c.lines);
        EXPECT_EQ(card["op"], "move");
        EXPECT_EQ(card["locale"], "en");
        EXPECT_EQ(card["v"], 1);
        // 1800 seconds, so an open card lasts 30 minutes. The clock stands still between preview
        // and check, which lets the times be equal.
        EXPECT_EQ(card["expiresAt"], formatInternetDateTime(clock->now().addSecs(1800)));
        EXPECT_EQ(card["affects"], (QJsonObject{{"areas", QJsonArray{"library", "cards"}},
                                                {"setIds", QJsonArray{"demo-set-1", c.target}}}));
        // Progress is asked about for PDFs alone; card and deck moves have no choices key at all,
        // not an empty one.
        EXPECT_EQ(card.contains("choices"), c.family == "pdf_move");
        // Both keys belong to later states: undo to an applied move, receipt to an applied or
        // undone one.
        EXPECT_FALSE(card.contains("undo") || card.contains("receipt"));
    }

    const QJsonObject pdf = payloadOf(*store.previewMove(file("x"), "demo-set-2"));
    const QJsonObject choices = pdf["choices"].toObject();
    EXPECT_EQ(choices["required"], true);
    EXPECT_EQ(choices["prompt"], copy("chat.action.pdf.choice.prompt", "Your progress on this PDF"));
    const QJsonArray options = choices["options"].toArray();
    ASSERT_EQ(options.size(), 2);
    EXPECT_EQ(options[0].toObject(),
              (QJsonObject{{"id", "bring"}, {"available", true},
                           {"label", copy("chat.action.pdf.choice.bring", "Bring my progress")},
                           {"detail", copy("chat.action.pdf.choice.bringDetail",
                                           "What you've read, your quiz results, notes and flashcards come along. "
                                           "Biology 101 keeps a copy of its quizzes.")}}));
    EXPECT_EQ(options[1].toObject(),
              (QJsonObject{{"id", "fresh"}, {"available", true},
                           {"label", copy("chat.action.pdf.choice.fresh", "Start fresh")},
                           {"detail", copy("chat.action.pdf.choice.freshDetail",
                                           "The PDF starts unread in Organic Chem. Your progress stays in Biology 101.")}}));
}

TEST_F(DemoMoves, AppliedMovesAreUndoableForAWeek)
{
    const QString applied = preview(file("h1"));
    const QString applying = preview();
    const QString cancelled = preview();
    const QString undone = preview();
    for (const QString& id : {applied, applying, undone})
        decide(id, "confirm");
    decide(cancelled, "cancel");
    // undone must be polled before its undo, since an undo while still applying is refused with
    // 409; the second poll then finishes it.
    store.pollMove(applied);
    store.pollMove(undone);
    decide(undone, "undo");
    store.pollMove(undone);

    // The moves were applied before these five minutes pass, yet the deadline is seven days from
    // the new now. The window is therefore counted from the time the card is read, not from the
    // time of the move.
    clock->advance(std::chrono::minutes(5));
    const QJsonObject appliedCard = payloadOf(*store.proposalCard(applied));
    EXPECT_EQ(appliedCard["undo"].toObject(),
              (QJsonObject{{"available", true},
                           {"until", formatInternetDateTime(clock->now().addDays(7))},
                           {"note", copy("chat.action.move.undoNote", "Reviews you did since the move go back with the cards.")}}));
    EXPECT_EQ(appliedCard["receipt"], copy("chat.action.move.receipt", "Moved to Organic Chem."));
    const QJsonObject undoneCard = payloadOf(*store.proposalCard(undone));
    EXPECT_EQ(undoneCard["receipt"], copy("chat.action.move.receiptUndone", "Moved back to Biology 101."));
    EXPECT_FALSE(undoneCard.contains("undo"));

    const auto moves = store.undoableMoves();
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0].proposalId, applied);
    EXPECT_EQ(moves[0].kind, "file");
    EXPECT_EQ(moves[0].fileHash, "h1");
    EXPECT_EQ(moves[0].sourceSetId, "demo-set-1");
    EXPECT_EQ(moves[0].targetSetId, "demo-set-2");
    EXPECT_EQ(moves[0].undoUntil, clock->now().addDays(7));
    EXPECT_EQ(moves[0].card.state, "applied");

    // Moves in flight are listed once a status read has finished them.
    store.pollMove(applying);
    ASSERT_EQ(store.undoableMoves().size(), 2);
    EXPECT_EQ(store.undoableMoves()[1].kind, "cards");
    EXPECT_FALSE(store.undoableMoves()[1].fileHash);
}

// With the session's cards, a move said applied has moved them, and its undo brings the same cards
// back: the cards chosen, a deck's cards, those of a file or of none; a PDF's move moves no card.
TEST(DemoMovesOfCards, AnAppliedMoveMovesTheCardsAndItsUndoBringsThemBack)
{
    // ids() sorts what it returns, so these lists have to be in sorted order as well.
    const QStringList fixed{"demo-set-1-c1", "demo-set-1-c2"};
    const QStringList targets{"demo-set-2-c1", "demo-set-2-c2"};
    // moved names the cards expected to leave demo-set-1; for an empty list, both sets must stay
    // as they were through the whole round.
    struct Case {
        const char* name;
        SubjectMoveRequest request;
        QStringList moved;
    } cases[] = {
        {"one card by its id", cards(SubjectMoveSelector::cardIds({"demo-set-1-c2"})), {"demo-set-1-c2"}},
        {"the deck", file(DemoFlashcardsRepository::demoDeckHash), fixed},
        {"the deck's file", cards(SubjectMoveSelector::fileHash(DemoFlashcardsRepository::demoDeckHash)), fixed},
        {"cards of no file", cards(SubjectMoveSelector::noSourceFile()), {}},
        {"a PDF", file("demo-file-hash"), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto clock = std::make_shared<ManualClock>();
        const auto deck = std::make_shared<DemoFlashcardsRepository>(
            [] { return QStringList{"-ui-testing-card-moves"}; }, clock);
        DemoSubjectMoves store{clock, deck};
        // Checks each card's own setId too, so a card listed under a new subject must also name
        // it.
        const auto ids = [&](const QString& setId) {
            QStringList out;
            for (const Flashcard& card : deck->fetchFlashcards(setId)) {
                out << card.id;
                EXPECT_EQ(card.setId, setId) << card.id.toStdString();
            }
            out.sort();
            return out;
        };
        const QString id = store.previewMove(c.request, "demo-set-2")->proposalId;
        store.decideMove({id, "confirm", "", 1, "op"});
        EXPECT_EQ(ids("demo-set-1"), fixed) << "nothing moves before the status read";
        store.pollMove(id);
        // Works out both sets after the move. For demo-set-1-c2, kept is just demo-set-1-c1 and
        // arrived is that card plus the two targets; cards keep their ids when they move, so
        // demo-set-1-c2 sorts before them.
        QStringList kept = fixed;
        for (const QString& card : c.moved)
            kept.removeAll(card);
        QStringList arrived = targets + c.moved;
        arrived.sort();
        EXPECT_EQ(ids("demo-set-1"), kept);
        EXPECT_EQ(ids("demo-set-2"), arrived);
        store.decideMove({id, "undo", "", 1, "op"});
        store.pollMove(id);
        // After undo and poll both sets must match the start, with no copy left in the target.
        EXPECT_EQ(ids("demo-set-1"), fixed);
        EXPECT_EQ(ids("demo-set-2"), targets);
    }
}
