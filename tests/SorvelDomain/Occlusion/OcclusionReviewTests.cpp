/*
 * Drives the occlusion review from a detection's proposal to the request that makes cards or a
 * quiz. A proposal turns a queued figure into labels in reading order, the session edits those
 * labels by figure id and keeps an undo history, and the commit plan and leave summary are worked
 * out from the covered labels. Saving locks a figure, and marking it made stores the labels
 * against which later edits are judged. The random test at the end holds these rules together:
 * edited stays true to the labels, the order stays sorted and undo leads back to the start.
 */
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <random>

using namespace sorvel;
namespace occlusion_review_tests {

using sorvel::testing::idsOf;
using Lane = OcclusionLabel::Lane;
using State = OcclusionLabel::State;
using Phase = OcclusionReviewFigure::Phase;
using Commit = OcclusionReviewFigure::Commit;
using Position = OcclusionReviewSession::Position;

namespace {

// Without a decision the mask has no selection at all. In the list of kept masks that counts as
// kept, as "Atrium" in heart() shows.
OcclusionMask mask(const QString& id, OcclusionBox box, const QString& label, std::optional<QString> decision = std::nullopt)
{
    OcclusionMask m{id, box, label, std::nullopt, std::nullopt, std::nullopt};
    if (decision)
        m.selection = OcclusionSelection{*decision, {}, std::nullopt};
    return m;
}

// A box 0.02 high whose vertical middle is the given centre: row(0.5, 0.1) starts at y 0.49.
// Labels are sorted by rows of that middle, then by x.
OcclusionBox row(double centre, double x)
{
    return {x, centre - 0.01, 0.1, 0.02};
}

// review and warnings are optional because a missing list and an empty one are different inputs.
OcclusionProposal proposal(QList<OcclusionMask> masks, std::optional<QList<OcclusionMask>> review = std::nullopt,
                           QList<OcclusionDroppedText> dropped = {}, std::optional<QList<QString>> warnings = std::nullopt)
{
    OcclusionProposal p;
    p.figure.hash = "img";
    p.figure.width = 800;
    p.figure.height = 600;
    p.masks = std::move(masks);
    p.reviewMasks = std::move(review);
    p.dropped = std::move(dropped);
    p.warnings = std::move(warnings);
    return p;
}

// A queued figure without a proposal. Its page index is 2, which people see as page 3.
OcclusionReviewFigure figure(const QString& id)
{
    return OcclusionReviewFigure::make(id, "Heart", 2, {1, 2, 3, 4}, OcclusionPageSize{600, 800});
}

// Applying the proposal moves the figure on at once, to review if there is something to plan and
// to dropped if there is not.
OcclusionReviewFigure reviewed(const QString& id, const OcclusionProposal& p)
{
    OcclusionReviewFigure f = figure(id);
    f.applyProposal(p);
    return f;
}

// Kept "Aorta" and "Atrium", a doubtful "Vena" and an excluded "Fig. 2" on three rows.
OcclusionProposal heart()
{
    return proposal({mask("aorta", row(0.2, 0.1), "Aorta", "keep"), mask("atrium", row(0.5, 0.6), "Atrium")},
                    QList<OcclusionMask>{mask("vena", row(0.5, 0.1), "Vena", "review"),
                                         mask("fig", row(0.9, 0.1), "Fig. 2", "exclude")});
}

// The same value on each call, so a stored receipt can be compared with a new one.
OcclusionSaveReceipt receipt()
{
    return {1, {"card"}, std::nullopt, {}};
}

// The figure must exist in the session, because the result is dereferenced unchecked.
QStringList labelIds(const OcclusionReviewSession& session, const QString& figureId)
{
    return idsOf(session.figure(figureId)->labels);
}

// resolved decides what several proposals lead to: an immediate split when true, a question to the
// learner when false.
OcclusionDetection detection(QList<OcclusionProposal> proposals, QList<OcclusionPanel> panels, bool resolved)
{
    return {std::move(proposals), {std::move(panels), resolved}};
}

} // namespace

TEST(OcclusionReviewFigure, NewFiguresAndProposals)
{
    const OcclusionReviewFigure fresh = figure("f");
    EXPECT_EQ(fresh.phase, Phase::of(Phase::Kind::queued));
    // With no labels there is nothing to confirm, so the clean step counts as done from the start.
    EXPECT_TRUE(fresh.cleanDone && fresh.queueLabels().isEmpty() && !fresh.currentLabel() && !fresh.needsMake());
    EXPECT_TRUE(fresh.isOpen());
    EXPECT_EQ(fresh.pageNumber(), 3);

    OcclusionReviewFigure f = reviewed("f", heart());
    EXPECT_EQ(f.phase, Phase::of(Phase::Kind::review));
    // "vena" and "atrium" share the row at 0.5, so x decides: 0.1 before 0.6. The source list of a
    // mask plays no part.
    EXPECT_EQ(idsOf(f.labels), QStringList({"aorta", "vena", "atrium", "fig"}));
    // Kept masks start out covered but still await confirmation in the clean step. The doubtful
    // and the excluded one are not among them.
    EXPECT_EQ(idsOf(f.cleanLabels()), QStringList({"aorta", "atrium"}));
    EXPECT_EQ(idsOf(f.coveredLabels()), QStringList({"aorta", "atrium"}));
    EXPECT_EQ(f.label("fig")->lane, Lane::hidden);
    EXPECT_FALSE(f.cleanDone);
    // The queue holds just the doubtful label, and currentLabel falls back to it while currentId
    // names nothing in the queue.
    EXPECT_EQ(f.currentLabel()->id, "vena");
    f.currentId = "aorta";  // covered, so not in the queue
    EXPECT_EQ(f.currentLabel()->id, "vena");
    EXPECT_FALSE(f.needsMake());  // the clean step is not done

    // Equal keys: the kept mask, then the review mask, then the dropped text.
    f = reviewed("f", proposal({mask("k", row(0.3, 0.2), "K")}, QList<OcclusionMask>{mask("r", row(0.3, 0.2), "R", "review")},
                               {{"D", "heading", row(0.3, 0.2)}}));
    EXPECT_EQ(idsOf(f.labels), QStringList({"k", "r", "dropped:0"}));

    // A review mask marked keep and a kept-list mask marked review make no label.
    f = reviewed("f", proposal({mask("m", row(0.3, 0.2), "M", "review")}, QList<OcclusionMask>{mask("n", row(0.3, 0.2), "N", "keep")}));
    EXPECT_TRUE(f.labels.isEmpty());
    // Two masks came in, but neither became a label, so the figure counts as dropped.
    EXPECT_EQ(f.phase, Phase::of(Phase::Kind::dropped));

    // Nothing planned: excluded and dropped texts still become hidden labels; not open.
    f = reviewed("f", proposal({}, QList<OcclusionMask>{mask("x", row(0.3, 0.2), "X", "exclude")}, {{"D", "", row(0.1, 0)}}));
    EXPECT_EQ(f.phase, Phase::of(Phase::Kind::dropped));
    // The dropped text has its middle at 0.1 and the excluded mask at 0.3, so the text comes
    // first.
    EXPECT_EQ(idsOf(f.labels), QStringList({"dropped:0", "x"}));
    EXPECT_TRUE(f.cleanDone);
    EXPECT_FALSE(f.isOpen());
    // Forcing the phase to review does not open the figure, because it has hidden labels only.
    f.phase = Phase::of(Phase::Kind::review);
    EXPECT_FALSE(f.isOpen());

    // Incomplete: every mask unchecked and open, the excluded one too.
    f = reviewed("f", proposal(heart().masks, heart().reviewMasks, {}, QList<QString>{"cut short"}));
    // The warning marks the figure incomplete. Its decisions are then not relied on, so no label
    // is left for the clean step and cleanDone is true.
    EXPECT_TRUE(f.incomplete);
    for (const OcclusionLabel& l : f.labels)
        EXPECT_TRUE(l.lane == Lane::unchecked && l.state == State::open) << l.id.toStdString();
    EXPECT_TRUE(f.cleanDone);
}

TEST(OcclusionReviewFigure, EditedFollowsMadeLabels)
{
    OcclusionReviewFigure f = reviewed("f", heart());
    // restoreLabels takes the labels, the clean flag and the current id, and works out edited
    // anew. A figure that was never made cannot be edited.
    f.restoreLabels(f.labels, true, std::nullopt);
    EXPECT_FALSE(f.edited);
    f.made = receipt();
    f.restoreLabels(f.labels, true, std::nullopt);
    EXPECT_TRUE(f.edited);  // made, but the labels it was made from are unknown
    // Once the labels it was made from are known and equal the present ones, the figure no longer
    // counts as edited.
    f.madeLabels = f.labels;
    f.restoreLabels(f.labels, true, "vena");
    EXPECT_FALSE(f.edited);
    EXPECT_TRUE(f.cleanDone && f.currentId == "vena");
}

TEST(OcclusionCommitPlan, PlansRequestsFromCoveredLabels)
{
    using Kind = OcclusionCommitPlan::Kind;
    // The empty proposal is there because a plan needs one. The labels are then set directly, so
    // each case controls exactly what is covered.
    const auto covered = [](QList<OcclusionLabel> labels) {
        OcclusionReviewFigure f = reviewed("f", proposal({}));
        f.labels = std::move(labels);
        return f;
    };
    // A label of a single piece that shares its id, the form in which no group is sent.
    const auto one = [](const QString& id, const QString& text, State state = State::cover) {
        OcclusionLabel l;
        l.id = id;
        l.pieces = {{id, row(0.5, 0.1), text, "ocr"}};
        l.read = l.text = text;
        l.state = state;
        return l;
    };
    // Dereferences the plan, so it may be used only on figures that have a proposal.
    const auto plan = [](const OcclusionReviewFigure& f, OcclusionProduct product) {
        return OcclusionCommitPlan::of(f, OcclusionMode::hideOneGuessOne, product)->kind;
    };

    // No proposal means no picture to send, so there is no plan at all, which is different from
    // nothingKept.
    EXPECT_EQ(OcclusionCommitPlan::of(figure("f"), OcclusionMode::hideAllGuessOne, OcclusionProduct::flashcards), std::nullopt);
    // Neither an open label nor one left visible is a cover.
    const OcclusionReviewFigure open = covered({one("a", "A", State::open), one("b", "B", State::visible)});
    EXPECT_EQ(plan(open, OcclusionProduct::flashcards), Kind::nothingKept);
    EXPECT_EQ(plan(open, OcclusionProduct::quiz), Kind::nothingKept);
    // Answers are compared without case and punctuation, so these two count as one and a quiz
    // would have no wrong choice to offer. Cards do not compare answers and can be sent.
    const OcclusionReviewFigure alike = covered({one("a", "Left ventricle"), one("b", "left-ventricle.")});
    EXPECT_EQ(plan(alike, OcclusionProduct::quiz), Kind::quizNeedsTwo);
    EXPECT_EQ(plan(alike, OcclusionProduct::flashcards), Kind::send);
    // Texts without a letter or digit do not count as answers. In the next case the digits 1 and 2
    // keep otherwise equal texts apart.
    EXPECT_EQ(plan(covered({one("a", "--"), one("b", "?!")}), OcclusionProduct::quiz), Kind::quizNeedsTwo);
    EXPECT_EQ(plan(covered({one("a", "Aorta 1"), one("b", "aorta 2")}), OcclusionProduct::quiz), Kind::send);

    // Three pieces under one answer. The middle piece is blank and the label text has outer
    // spaces, to show which text each piece is sent with.
    OcclusionLabel joined;
    joined.id = "j1";
    joined.pieces = {{"p1", row(0.5, 0.1), "Left", "ocr"}, {"p2", row(0.5, 0.3), "  ", "ocr"}, {"p3", row(0.6, 0.1), "ventricle", "user"}};
    joined.text = " Left  ventricle ";
    joined.state = State::cover;
    joined.joined = true;
    const auto sent = OcclusionCommitPlan::of(covered({one("a", "Aorta"), joined}), OcclusionMode::hideAllGuessOne,
                                              OcclusionProduct::flashcards);
    ASSERT_EQ(sent->kind, Kind::send);
    EXPECT_EQ(sent->request.figure.hash, "img");
    EXPECT_EQ(sent->request.mode, OcclusionMode::hideAllGuessOne);
    // Each piece becomes a mask with its own text. The blank p2 takes the text of the whole label,
    // trimmed at the ends but with its inner double space kept.
    EXPECT_EQ(sent->request.masks,
              (QList<OcclusionSavedMask>{{"a", row(0.5, 0.1), "Aorta", "ocr"},
                                         {"p1", row(0.5, 0.1), "Left", "ocr"},
                                         {"p2", row(0.5, 0.3), "Left  ventricle", "ocr"},
                                         {"p3", row(0.6, 0.1), "ventricle", "user"}}));
    // The group takes its id from the label, j1 becoming g-j1, and lists the pieces so that they
    // are asked together. "a" has one piece and gets no group.
    EXPECT_EQ(sent->request.groups, (QList<OcclusionGroup>{{"g-j1", {"p1", "p2", "p3"}, "Left  ventricle"}}));
    // One-piece labels only: groups absent, not empty.
    EXPECT_EQ(OcclusionCommitPlan::of(alike, OcclusionMode::hideAllGuessOne, OcclusionProduct::flashcards)->request.groups,
              std::nullopt);

    // The emoji takes two UTF-16 units. The flag is made of two such characters shown as one, so
    // it takes four.
    const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80");
    const QString flag = QString::fromUtf8("\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA");
    // The limit is 200 UTF-16 units after trimming, cut between whole visible characters: 100
    // emoji or 50 flags fill it. An emoji after 199 letters would need 201 units, so it is dropped
    // whole and not cut in half.
    const struct {
        const char* name;
        QString text;
        QString capped;
    } caps[] = {
        {"250 letters", QString(250, u'a'), QString(200, u'a')},
        {"150 emoji", emoji.repeated(150), emoji.repeated(100)},
        {"199 letters then an emoji", QString(199, u'a') + emoji, QString(199, u'a')},
        {"flags stay whole", flag.repeated(60), flag.repeated(50)},
        {"trimmed first", QStringLiteral("  ") + QString(200, u'b') + QStringLiteral("  \n"), QString(200, u'b')},
    };
    for (const auto& c : caps)
        EXPECT_EQ(OcclusionCommitPlan::cappedMaskText(c.text), c.capped) << c.name;
}

TEST(OcclusionLeaveSummary, CountsAndPrompt)
{
    // The fields set here are the unmade figure ids, the number of covers on them, the figures
    // being saved and the ids that failed.
    OcclusionLeaveSummary summary{{"a", "b"}, 7, 0, {}};
    EXPECT_TRUE(summary.hasUnmade());
    EXPECT_EQ(summary.prompt(OcclusionProduct::flashcards), "Make 7 cards from 2 figures before leaving?");
    EXPECT_EQ(summary.prompt(OcclusionProduct::quiz), "Make 7 questions from 2 figures before leaving?");
    // One of each is singular.
    EXPECT_EQ((OcclusionLeaveSummary{{"a"}, 1, 0, {}}.prompt(OcclusionProduct::flashcards)),
              "Make 1 card from 1 figure before leaving?");
    EXPECT_EQ((OcclusionLeaveSummary{{"a"}, 9, 0, {}}.prompt(OcclusionProduct::quiz)),
              "Make 9 questions from 1 figure before leaving?");
    EXPECT_FALSE(OcclusionLeaveSummary{}.hasUnmade());

    // One figure for each way a figure can stand when the learner leaves. The queued one has no
    // labels and must not add to any count.
    OcclusionReviewSession session({reviewed("ready", heart()), reviewed("saving", heart()), reviewed("failed", heart()),
                                    reviewed("made", heart()), figure("queued"), reviewed("same", heart())});
    for (const char* id : {"ready", "saving", "failed", "made", "queued"})
        session.finishClean(id, {});
    // Gives "aorta" the text of the other cover. Both covers then have the same answer, which
    // matters to a quiz and not to cards.
    session.decide("same", "aorta", State::cover, "Atrium");
    session.finishClean("same", {});
    session.recordCommit("saving", Commit::saving(), std::nullopt);
    session.recordCommit("failed", Commit::failed("Offline"), std::nullopt);
    session.markMade("made", receipt(), std::nullopt);

    // "ready", "failed" and "same" have two covers each, which makes 6. "saving" is counted apart,
    // as its covers are already on their way, and "made" has nothing new to lose.
    summary = session.leaveSummary(OcclusionMode::hideAllGuessOne, OcclusionProduct::flashcards);
    EXPECT_EQ(summary.unmadeFigureIds, QList<QString>({"ready", "failed", "same"}));
    EXPECT_EQ(summary.unmadeCount, 6);
    EXPECT_EQ(summary.figuresSaving, 1);
    EXPECT_EQ(summary.failedFigureIds, QSet<QString>({"failed"}));
    // A quiz needs two different answers: "same" covers Atrium twice, which leaving would lose.
    const OcclusionLeaveSummary quiz = session.leaveSummary(OcclusionMode::hideAllGuessOne, OcclusionProduct::quiz);
    // "same" moves to the unmakeable list and out of the unmade one, so the prompt does not offer
    // questions that could not be made.
    EXPECT_EQ(quiz.unmadeFigureIds, QList<QString>({"ready", "failed"}));
    EXPECT_EQ(quiz.unmakeableFigureIds, QList<QString>({"same"}));
    EXPECT_TRUE(summary.unmakeableFigureIds.isEmpty()) << "cards have no such check";
    EXPECT_TRUE(session.canMakeQuiz("ready"));
    EXPECT_FALSE(session.canMakeQuiz("same"));
    // An unknown id is answered with false, not with a failure.
    EXPECT_FALSE(session.canMakeQuiz("missing"));
}

// Labels the board ticked itself are ready cards too: leaving before the clean step is confirmed
// asks as it does for covers the learner chose, and a figure made already does not ask again.
TEST(OcclusionLeaveSummary, LabelsTickedByTheBoardAskBeforeLeaving)
{
    OcclusionReviewSession session({reviewed("ticked", heart()), reviewed("madeTicked", heart()), reviewed("chosen", heart())});
    ASSERT_FALSE(session.figure("ticked")->cleanDone);
    ASSERT_EQ(session.figure("ticked")->coveredLabels().size(), 2);
    // Made without finishing the clean step, so this figure has its two covers ticked by the board
    // but must not be counted.
    session.markMade("madeTicked", receipt(), std::nullopt);
    session.finishClean("chosen", {});
    const OcclusionLeaveSummary summary = session.leaveSummary(OcclusionMode::hideAllGuessOne, OcclusionProduct::flashcards);
    EXPECT_EQ(summary.unmadeFigureIds, QList<QString>({"ticked", "chosen"}));
    // Two covers from "ticked" and two from "chosen".
    EXPECT_EQ(summary.unmadeCount, 4);
    EXPECT_EQ(summary.prompt(OcclusionProduct::flashcards), "Make 4 cards from 2 figures before leaving?");
}

// A figure with cards already, edited since: leaving keeps the old cards, so the question offers
// an update and says what leaving keeps, for cards and questions alike.
TEST(OcclusionLeaveSummary, EditedMadeFigureAsksToUpdateAndSaysLeavingKeepsTheOld)
{
    OcclusionReviewSession session({reviewed("made", heart()), reviewed("fresh", heart())});
    session.finishClean("made", {});
    session.markMade("made", receipt(), std::nullopt);
    // A different text on a label is a change from the labels the figure was made with, so edited
    // becomes true.
    session.decide("made", "aorta", State::cover, "Atrium");
    ASSERT_TRUE(session.figure("made")->edited);
    OcclusionLeaveSummary summary = session.leaveSummary(OcclusionMode::hideAllGuessOne, OcclusionProduct::flashcards);
    // "fresh" is listed although its clean step is not done, and "made" because it was edited.
    // Only "made" has older cards to update.
    ASSERT_EQ(summary.unmadeFigureIds, QList<QString>({"made", "fresh"}));
    EXPECT_EQ(summary.updatingFigureIds, QList<QString>({"made"}));
    EXPECT_FALSE(summary.updatesOnly());

    // With "fresh" made, the one figure left is an update, and the wording turns from making to
    // updating.
    session.markMade("fresh", receipt(), std::nullopt);
    summary = session.leaveSummary(OcclusionMode::hideAllGuessOne, OcclusionProduct::flashcards);
    ASSERT_EQ(summary.unmadeFigureIds, QList<QString>({"made"}));
    ASSERT_TRUE(summary.updatesOnly());
    // The product changes the noun alone. Both covers of the edited figure are counted, not just
    // the changed one, because an update makes them again.
    const struct {
        OcclusionProduct product;
        const char* prompt;
        const char* message;
    } cases[] = {
        {OcclusionProduct::flashcards, "Update 2 cards from 1 figure before leaving?",
         "Leaving keeps the cards as they were last made and loses these changes."},
        {OcclusionProduct::quiz, "Update 2 questions from 1 figure before leaving?",
         "Leaving keeps the questions as they were last made and loses these changes."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(summary.prompt(c.product), c.prompt);
        EXPECT_EQ(summary.message(c.product), c.message);
    }
    // No updating figures are given, so the message must say that the covers would be lost.
    OcclusionLeaveSummary fresh{{"a"}, 2, 0, {}};
    EXPECT_EQ(fresh.message(OcclusionProduct::flashcards), "These covers are not cards yet. Leaving without making them loses them.");
}

TEST(OcclusionReviewSession, PositionAndNavigation)
{
    // Without figures the position is the default one and there is no next figure.
    OcclusionReviewSession empty;
    EXPECT_EQ(empty.position(), Position{});
    EXPECT_EQ(empty.nextFigure("a"), std::nullopt);

    // Put into review by hand: its one label is hidden, so navigation has to pass over it in spite
    // of the phase.
    OcclusionReviewFigure hiddenOnly = reviewed("hidden", proposal({}, QList<OcclusionMask>{mask("x", row(0.3, 0.2), "X", "exclude")}));
    hiddenOnly.phase = Phase::of(Phase::Kind::review);
    OcclusionReviewSession session({figure("a"), reviewed("b", heart()), hiddenOnly, figure("c")});
    // Nothing has been selected, so the first figure is used. It is still queued, hence wait and
    // not board.
    EXPECT_EQ(session.position(), (Position{Position::Kind::wait, "a"}));
    EXPECT_EQ(session.nextQueuedFigure()->id, "a");
    // A figure being read has left the queue, so the next one to read is "c".
    session.markReading("a", QDateTime::fromSecsSinceEpoch(5));
    EXPECT_EQ(session.figure("a")->phase, Phase::reading(QDateTime::fromSecsSinceEpoch(5)));
    EXPECT_EQ(session.nextQueuedFigure()->id, "c");

    session.select("b");
    // An unknown id is ignored and "b" stays active.
    session.select("missing");
    EXPECT_EQ(session.activeFigureId(), "b");
    EXPECT_EQ(session.position(), (Position{Position::Kind::board, "b"}));
    session.markMade("b", receipt(), std::nullopt);
    EXPECT_EQ(session.position(), (Position{Position::Kind::board, "b"}));  // made figures stay open
    // From "b" the search passes "hidden" and finds "c". From "c" it wraps round to "a", which is
    // still being read and may yet need review.
    EXPECT_EQ(session.nextFigure("b")->id, "c");
    EXPECT_EQ(session.nextFigure("c")->id, "a");
    session.markUnread("a");
    session.stop("c");
    EXPECT_EQ(session.nextFigure("c"), std::nullopt);  // skips made, hidden-only and closed figures
    session.select("hidden");
    EXPECT_EQ(session.position(), (Position{Position::Kind::board, "b"}));  // wraps round
    EXPECT_EQ(session.nextFigure("missing"), std::nullopt);
}

TEST(OcclusionReviewSession, DetectionResultsAndSplits)
{
    const OcclusionPanel left{{0, 0, 10, 10}, "Left panel"};
    const OcclusionPanel untitled{{10, 0, 20, 10}, ""};
    // Valid but without masks. A figure given this proposal ends up dropped.
    const OcclusionProposal nothing = proposal({});
    OcclusionReviewSession session({figure("a"), figure("b"), figure("c"), figure("d"), figure("e")});

    // One panel but no proposal leaves nothing to show, so the figure is unread and no question is
    // asked.
    session.splitIntoPanels("a", detection({}, {left}, false));
    EXPECT_EQ(session.figure("a")->phase, Phase::of(Phase::Kind::unread));

    // The first proposal is for the figure as a whole. It is stored at once, so that keeping the
    // figure whole needs no second reading.
    const OcclusionDetection unsettled = detection({heart(), nothing, nothing}, {left, untitled}, false);
    session.splitIntoPanels("b", unsettled);
    EXPECT_EQ(session.figure("b")->phase, Phase::splitChoice(unsettled));
    EXPECT_EQ(session.figure("b")->proposal, heart());
    EXPECT_EQ(session.position(), (Position{Position::Kind::split, "b"}));
    // "a" is not waiting for a split choice, so accepting does nothing and returns no figures.
    EXPECT_TRUE(session.acceptPanelSplit("a").isEmpty());

    // Two panels but a single proposal: there is nothing to split, and the figure goes to review
    // itself.
    session.splitIntoPanels("c", detection({heart()}, {left, untitled}, true));
    EXPECT_EQ(session.figure("c")->phase, Phase::of(Phase::Kind::review));

    // Resolved with several proposals, so the figure is split without asking. The parent stays as
    // replaced and each proposal gets a child, d-0 to d-2.
    session.splitIntoPanels("d", detection({heart(), nothing, heart()}, {left, untitled}, true));
    EXPECT_EQ(session.figure("d")->phase, Phase::of(Phase::Kind::replaced));
    // The three children must exist by now, since they are dereferenced here.
    const QList<OcclusionReviewFigure> parts{*session.figure("d-0"), *session.figure("d-1"), *session.figure("d-2")};
    EXPECT_EQ(parts[0].title, "Heart · Left panel");
    EXPECT_EQ(parts[1].title, "Heart · ");
    EXPECT_EQ(parts[2].title, "Heart · panel 3");
    EXPECT_EQ(parts[0].regionPt, left.regionPt);
    // There are three proposals but two panels. The third child has no panel to take its area
    // from, so it keeps the parent's region and is titled by its number.
    EXPECT_EQ(parts[2].regionPt, (OcclusionRegionPt{1, 2, 3, 4}));
    EXPECT_EQ(parts[1].phase, Phase::of(Phase::Kind::dropped));
    EXPECT_EQ(parts[2].phase, Phase::of(Phase::Kind::review));
    EXPECT_EQ(parts[2].pagePt, (OcclusionPageSize{600, 800}));

    // An accepted split makes one figure for each panel. They are queued without a proposal,
    // because each panel still has to be read on its own.
    const QList<OcclusionReviewFigure> panels = session.acceptPanelSplit("b");
    EXPECT_EQ(idsOf(panels), QStringList({"b-p0", "b-p1"}));
    EXPECT_EQ(panels[0].title, "Heart · Left panel");
    EXPECT_EQ(panels[1].title, "Heart · panel 2");
    EXPECT_EQ(panels[1].regionPt, untitled.regionPt);
    EXPECT_EQ(panels[1].phase, Phase::of(Phase::Kind::queued));
    EXPECT_TRUE(panels[1].cleanDone && !panels[1].proposal);
    // Children stand directly behind their parent. figures() keeps the replaced parents "b" and
    // "d", while shownFigures() leaves them out.
    EXPECT_EQ(idsOf(session.figures()), QStringList({"a", "b", "b-p0", "b-p1", "c", "d", "d-0", "d-1", "d-2", "e"}));
    EXPECT_EQ(idsOf(session.shownFigures()), QStringList({"a", "b-p0", "b-p1", "c", "d-0", "d-1", "d-2", "e"}));

    // Splitting again would repeat ids: refused, so every figure stays reachable.
    session.splitIntoPanels("d", detection({nothing, nothing}, {}, true));
    EXPECT_EQ(session.figures().size(), 10);
    session.markUnread("b-p0");
    // The copy is put back into the split choice while b-p0 and b-p1 still exist. Accepting must
    // refuse, or two figures would answer to the same id.
    OcclusionReviewSession repeat = session;
    repeat.splitIntoPanels("b", unsettled);
    EXPECT_TRUE(repeat.acceptPanelSplit("b").isEmpty());

    // Keep whole: planned from the stored proposal and made active.
    OcclusionReviewSession keep({figure("x"), figure("y")});
    keep.splitIntoPanels("y", unsettled);
    keep.reapplyProposal("y");
    EXPECT_EQ(keep.figure("y")->phase, Phase::of(Phase::Kind::review));
    EXPECT_EQ(keep.activeFigureId(), "y");
    // "x" has no stored proposal, so it stays queued, but it still becomes the active figure.
    keep.reapplyProposal("x");
    EXPECT_EQ(keep.figure("x")->phase, Phase::of(Phase::Kind::queued));
    EXPECT_EQ(keep.activeFigureId(), "x");
}

TEST(OcclusionReviewSession, StoppingTheRun)
{
    const auto phases = [](const OcclusionReviewSession& s) {
        QList<Phase::Kind> kinds;
        for (const OcclusionReviewFigure& f : s.figures())
            kinds.append(f.phase.kind);
        return kinds;
    };
    OcclusionReviewSession session({figure("reading"), figure("choice"), figure("queued"), reviewed("done", heart())});
    session.markReading("reading", QDateTime::fromSecsSinceEpoch(1));
    session.splitIntoPanels("choice", detection({heart()}, {{}}, false));
    OcclusionReviewSession one = session;
    // The id is unknown, yet the queued figure stops: stop ends the waiting queue as well as the
    // figure it names. Reading and the open split choice go on.
    one.stop("missing");
    using K = Phase::Kind;
    EXPECT_EQ(phases(one), (QList<K>{K::reading, K::splitChoice, K::stopped, K::review}));
    // A figure named directly is stopped even when it is already in review.
    one.stop("done");
    EXPECT_EQ(phases(one), (QList<K>{K::reading, K::splitChoice, K::stopped, K::stopped}));
    // Ends the reading, the split choice and the queue, but leaves a finished review alone so its
    // labels can still be used.
    session.stopAll();
    EXPECT_EQ(phases(session), (QList<K>{K::stopped, K::stopped, K::stopped, K::review}));
}

TEST(OcclusionReviewSession, SavesAndUndoHistory)
{
    OcclusionReviewSession session({reviewed("a", heart())});
    session.toggle("a", "aorta");
    // From here the request is on its way, so the labels it was built from must not change. Undo
    // is blocked too, although there is an edit to take back.
    session.recordCommit("a", Commit::saving(), std::nullopt);
    const OcclusionReviewSession saving = session;
    EXPECT_FALSE(session.canUndo("a"));
    session.toggle("a", "atrium");
    session.draw("a", "Valve", row(0.7, 0.1));
    EXPECT_FALSE(session.undo("a"));
    // Two edits and an undo were refused without touching the figure.
    EXPECT_EQ(session.figure("a"), saving.figure("a"));
    EXPECT_EQ(session.sequence(), 1);  // the refused draw still used its number

    // A save can fail and still leave cards behind. The receipt is stored, and undo works again
    // because the history was kept during the save.
    session.recordCommit("a", Commit::failed("No connection"), receipt());
    EXPECT_EQ(session.figure("a")->made, receipt());
    EXPECT_TRUE(session.canUndo("a"));
    // Success clears the history, so undo cannot reach back past the labels the cards were made
    // from.
    session.markMade("a", receipt(), std::nullopt);
    EXPECT_FALSE(session.canUndo("a"));
    EXPECT_EQ(session.figure("a")->commit, Commit::idle());
    EXPECT_FALSE(session.figure("a")->edited);

    session.toggle("a", "atrium");
    EXPECT_TRUE(session.figure("a")->edited);
    // Undo works out edited anew: the labels equal the made ones again, so the flag goes back to
    // false.
    EXPECT_TRUE(session.undo("a"));
    EXPECT_FALSE(session.figure("a")->edited);
    session.cover("a", "atrium", std::nullopt);  // covered already: the labels stay as made
    EXPECT_FALSE(session.figure("a")->edited);
    // Without labels the receipt is forgotten and the history kept. Passing labels, as in the call
    // further down, drops the history as well.
    session.clearMade("a", std::nullopt, Commit::idle());
    EXPECT_TRUE(session.canUndo("a"));
    EXPECT_FALSE(session.figure("a")->made || session.figure("a")->madeLabels || session.figure("a")->edited);
    session.clearMade("a", session.figure("a")->labels, Commit::failed("x"));
    EXPECT_FALSE(session.canUndo("a"));
    EXPECT_EQ(session.figure("a")->commit, Commit::failed("x"));
}

TEST(OcclusionLabelEditing, DecideMovesThroughTheQueue)
{
    // Centres 0.30 and 0.305 share row 15, so x decides; 0.32 is row 16.
    const OcclusionProposal queue = proposal({}, QList<OcclusionMask>{mask("d", row(0.32, 0.0), "D", "review"),
                                                                      mask("b", row(0.305, 0.5), "B", "review"),
                                                                      mask("a", row(0.30, 0.6), "A", "review"),
                                                                      mask("c", row(0.30, 0.1), "C", "review")});
    OcclusionReviewSession session({reviewed("f", queue)});
    EXPECT_EQ(labelIds(session, "f"), QStringList({"c", "b", "a", "d"}));

    // Without a text the label keeps its own. The current label moves to the next open one in
    // reading order, which is "a" after "b".
    session.decide("f", "b", State::cover, std::nullopt);
    EXPECT_EQ(session.figure("f")->currentId, "a");
    EXPECT_EQ(session.figure("f")->label("b")->text, "B");
    session.decide("f", "d", State::visible, " \n\t");  // a blank text does nothing
    EXPECT_EQ(session.figure("f")->label("d")->state, State::open);
    // The text is trimmed, but read keeps what was found in the picture, so a correction never
    // hides the original.
    session.decide("f", "d", State::visible, "  Delta \n");
    EXPECT_EQ(session.figure("f")->label("d")->text, "Delta");
    EXPECT_EQ(session.figure("f")->label("d")->read, "D");
    EXPECT_EQ(session.figure("f")->currentId, "c");  // last in reading order: wraps to the first
    session.decide("f", "c", State::cover, std::nullopt);
    session.decide("f", "a", State::cover, std::nullopt);
    // Nothing is open any more, so there is no current label.
    EXPECT_EQ(session.figure("f")->currentId, std::nullopt);
    session.decide("f", "missing", State::cover, std::nullopt);  // still recorded
    // Five steps: "b", "d", "c", "a" and the missing id. The blank text took no step, so a sixth
    // undo has nothing left.
    for (int i = 0; i < 5; ++i)
        EXPECT_TRUE(session.undo("f"));
    EXPECT_FALSE(session.undo("f"));
    // The whole figure is compared, so the current id and the clean flag must return along with
    // the labels.
    EXPECT_EQ(session.figure("f"), reviewed("f", queue));
}

TEST(OcclusionLabelEditing, CleanStepToggleCoverJoinAndDraw)
{
    OcclusionReviewSession session({reviewed("f", heart())});
    // Named clean labels go back to the queue as asked and the others stay covered. An id that is
    // no clean label is ignored.
    session.finishClean("f", {"atrium", "vena", "missing"});
    OcclusionReviewFigure f = *session.figure("f");
    EXPECT_TRUE(f.cleanDone);
    EXPECT_TRUE(f.label("atrium")->asked && f.label("atrium")->state == State::open);
    EXPECT_FALSE(f.label("vena")->asked);  // not a clean label
    EXPECT_EQ(f.label("aorta")->state, State::cover);
    // Finishing the clean step is one step in the history, so the flag and the asked labels return
    // together.
    EXPECT_TRUE(session.undo("f"));
    EXPECT_FALSE(session.figure("f")->cleanDone);
    session.finishClean("f", {});
    EXPECT_TRUE(session.figure("f")->cleanDone);

    // The first toggle uncovers the label for good, as visible. The second brings it back as a
    // question and makes it the current one.
    session.toggle("f", "aorta");
    EXPECT_EQ(session.figure("f")->label("aorta")->state, State::visible);
    EXPECT_EQ(session.figure("f")->currentId, std::nullopt);
    session.toggle("f", "aorta");
    EXPECT_TRUE(session.figure("f")->label("aorta")->asked);
    EXPECT_EQ(session.figure("f")->currentLabel()->id, "aorta");
    session.cover("f", "aorta", " Aorta ascendens ");
    EXPECT_EQ(session.figure("f")->label("aorta")->text, "Aorta ascendens");
    // Unlike decide, cover stays on the label and does not move on to the next.
    EXPECT_EQ(session.figure("f")->currentId, "aorta");

    // Deciding for open corrects the text and leaves the label undecided.
    session.decide("f", "vena", State::open, "Vena cava");
    // Joining a label with itself or with an unknown one does nothing. Neither call uses a number,
    // so the next join is still j1.
    session.join("f", "vena", "vena");
    session.join("f", "vena", "missing");
    const qsizetype before = session.figure("f")->labels.size();
    // The arguments run against reading order. The text follows the picture, "Vena cava" at x 0.1
    // before "Atrium" at 0.6, while the pieces stand as they were named in the call.
    session.join("f", "atrium", "vena");
    f = *session.figure("f");
    EXPECT_EQ(f.labels.size(), before - 1);
    const OcclusionLabel joined = *f.label("j1");
    EXPECT_EQ(joined.text, "Vena cava Atrium");
    EXPECT_EQ(joined.read, joined.text);
    EXPECT_EQ(idsOf(joined.pieces), QStringList({"atrium", "vena"}));
    EXPECT_EQ(joined.pieces[1].text, "Vena cava");  // the corrected reading goes into the piece
    // A joined label has to be judged afresh: although "atrium" was covered, the result is open
    // and in doubt.
    EXPECT_TRUE(joined.joined && joined.asked && joined.lane == Lane::doubt && joined.state == State::open);
    EXPECT_EQ(f.currentId, "j1");
    EXPECT_EQ(joined.joinedNote(), "Joined from 2 pieces.");

    session.draw("f", "  ", row(0.1, 0.1));
    // A blank text is refused before a number is taken, so the counter still stands at 1 from the
    // join.
    EXPECT_EQ(session.sequence(), 1);
    session.draw("f", " Valve ", row(0.1, 0.1));
    f = *session.figure("f");
    // Joined and drawn labels share one counter, hence drawn-2 after j1. The new label is first
    // because its middle at 0.1 lies above "aorta" at 0.2.
    EXPECT_EQ(f.labels.first().id, "drawn-2");
    EXPECT_EQ(f.labels.first().pieces, (QList<OcclusionPiece>{{"drawn-2", row(0.1, 0.1), "Valve", "user"}}));
    EXPECT_EQ(f.labels.first().state, State::cover);
    EXPECT_EQ(f.currentId, "j1");
    session.draw("missing", "Valve", row(0.1, 0.1));
    // An unknown figure is noticed only after the number is taken. A gap is harmless, since
    // numbers need to be unique and not consecutive.
    EXPECT_EQ(session.sequence(), 3);
}

TEST(OcclusionLabelEditing, HistoryIsCappedAndPerFigure)
{
    OcclusionReviewSession session({reviewed("A", heart()), reviewed("B", heart())});
    const OcclusionReviewSession start = session;
    session.toggle("A", "aorta");  // A1
    session.toggle("B", "aorta");  // B1
    session.toggle("A", "atrium"); // A2
    session.toggle("B", "atrium"); // B2
    // Takes back A2 although B2 is newer: undo looks for the latest step of the figure it is
    // given.
    EXPECT_TRUE(session.undo("A"));
    EXPECT_EQ(session.figure("A")->label("atrium")->state, State::cover);
    EXPECT_EQ(session.figure("A")->label("aorta")->state, State::visible);
    EXPECT_EQ(session.figure("B")->label("atrium")->state, State::visible);
    EXPECT_TRUE(session.undo("B"));
    EXPECT_TRUE(session.undo("A"));
    EXPECT_TRUE(session.undo("B"));
    // Whole sessions are compared, so undoing across figures leaves nothing behind.
    EXPECT_EQ(session, start);

    // The 81st edit drops the oldest snapshot, whichever figure holds it.
    session.toggle("B", "aorta");
    // The history holds 80 steps for the session as a whole. The one edit of "B" plus 80 of "A"
    // makes 81, so the step of "B" is lost.
    for (int i = 0; i < 80; ++i)
        session.toggle("A", "aorta");
    EXPECT_FALSE(session.canUndo("B"));
    for (int i = 0; i < 80; ++i)
        ASSERT_TRUE(session.undo("A"));
    EXPECT_FALSE(session.undo("A"));
    // Only "A" is compared with the start, because the edit of "B" can no longer be undone.
    EXPECT_EQ(session.figure("A"), start.figure("A"));
}

TEST(OcclusionLabelEditing, RandomEditsUndoExactlyAndKeepEditedTrue)
{
    // The fixed seed repeats the same rounds on each run, so a failing round can be run again.
    std::mt19937_64 random(8600);
    // A figure can end up without labels. The id "none" then matches nothing, which also tries the
    // edits on an unknown label.
    const auto pick = [&](const QList<OcclusionLabel>& labels) {
        return labels.isEmpty() ? QStringLiteral("none") : labels[qsizetype(random() % labels.size())].id;
    };
    // Includes a blank text, which edits refuse, and one with outer and double spaces, which they
    // trim.
    const QList<QString> texts{"Aorta", " Vena  cava ", "\n", "Left", "ventricle"};
    for (int round = 0; round < 60; ++round) {
        QList<OcclusionMask> masks, review;
        for (int i = 0; i < 6; ++i) {
            // Positions come from a coarse grid, so labels often share a row or even a place and
            // ties in the order get tested.
            const OcclusionBox box{double(random() % 10) / 10, double(random() % 20) / 20, 0.08, 0.02};
            const char* decisions[] = {"keep", "review", "exclude"};
            (i % 2 ? review : masks).append(mask("m" + QString::number(i), box, texts[random() % texts.size()], decisions[random() % 3]));
        }
        OcclusionReviewSession session({reviewed("f", proposal(masks, review))});
        // About half the rounds begin with a made figure, the only kind for which edited can
        // become true.
        if (random() % 2)
            session.markMade("f", receipt(), std::nullopt);
        // Taken after markMade, which clears the history. Undo cannot go back further than this.
        const OcclusionReviewFigure start = *session.figure("f");
        const int edits = 1 + int(random() % 30);
        for (int e = 0; e < edits; ++e) {
            const QList<OcclusionLabel> labels = session.figure("f")->labels;
            const auto text = [&]() -> std::optional<QString> {
                return random() % 2 ? std::optional<QString>(texts[random() % texts.size()]) : std::nullopt;
            };
            switch (random() % 6) {
            case 0: session.finishClean("f", {pick(labels), pick(labels)}); break;
            case 1: session.decide("f", pick(labels), State(random() % 3), text()); break;
            case 2: session.join("f", pick(labels), pick(labels)); break;
            case 3: session.toggle("f", pick(labels)); break;
            case 4: session.cover("f", pick(labels), text()); break;
            default: session.draw("f", texts[random() % texts.size()], {0.5, double(random() % 10) / 10, 0.1, 0.02});
            }
            const OcclusionReviewFigure f = *session.figure("f");
            // The rule for edited, checked after each edit: the figure is made, and its labels are
            // unknown or differ from those it was made with.
            ASSERT_EQ(f.edited, f.made && (!f.madeLabels || f.labels != *f.madeLabels));
            // Sorting again must change nothing. A label's place is that of its first piece, for
            // joined labels too.
            const QList<OcclusionLabel> ordered =
                OcclusionQueueRules::readingOrder(f.labels, [](const OcclusionLabel& l) { return l.pieces.first().box; });
            ASSERT_EQ(ordered, f.labels);
        }
        // At most 30 edits were made, fewer than the 80 steps the history holds, so no step was
        // dropped and undo must reach the start.
        while (session.undo("f")) {
        }
        ASSERT_EQ(session.figure("f"), start) << "round " << round;
    }
}

}  // namespace occlusion_review_tests
