// What the occlusion board's views work out from the run, as tables of values (no widgets):
// marks, drag boxes, panel boxes, the loupe's crop, wait and rail lines, the make bar, the queue
// panel's content, the clean step's button and the summary.
#include "SorvelData/Assembly/SorvelDataAssembly.h"
#include "SorvelStorage/FileStore.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardFigure.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionDoneView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionLoupe.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionMakeBar.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionQueuePanel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionRailView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionSplitView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionWaitView.h"
#include "SorvelFeatureDocuments/OcclusionTestFakes.h"
#include "support/QtPrinters.h"

#include <QTimeZone>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Lane = OcclusionLabel::Lane;
using State = OcclusionLabel::State;
using Phase = OcclusionReviewFigure::Phase;
using Commit = OcclusionReviewFigure::Commit;
using Tone = OcclusionBoardFigure::Tone;

// Pieces lie side by side without touching: piece i is a 0.05 square at x = 0.1 * i and y = 0.2,
// so three pieces start at 0, 0.1 and 0.2. The read text and the edited text start out the same.
// Callers that don't care about pieces get one.
OcclusionLabel makeLabel(const QString& id, const QString& text, Lane lane, State state, qsizetype pieces = 1)
{
    OcclusionLabel label;
    label.id = id;
    label.read = text;
    label.text = text;
    label.lane = lane;
    label.state = state;
    for (qsizetype i = 0; i < pieces; ++i)
        label.pieces.append({id + QString::number(i), {0.1 * double(i), 0.2, 0.05, 0.05}, text, QStringLiteral("ocr")});
    return label;
}

// A figure as it stands once reading is over and the clean step is done: review phase, a proposal
// set, and no current label chosen here. Tests reach the other states by copying it and undoing
// one thing, such as cleanDone or the proposal. The id comes from the page ("f2" for page 2), so
// figures that share a session need different pages.
OcclusionReviewFigure reviewed(QList<OcclusionLabel> labels, qint64 page = 2)
{
    OcclusionReviewFigure figure = OcclusionReviewFigure::make(QStringLiteral("f%1").arg(page), QStringLiteral("Heart"), page,
                                                               {100, 200, 400, 500}, OcclusionPageSize{600, 800});
    figure.phase = Phase::of(Phase::Kind::review);
    figure.proposal = figureProposal(QStringLiteral("h"), {});
    figure.labels = std::move(labels);
    figure.cleanDone = true;
    return figure;
}

// A receipt stands for either a quiz or cards, and the quiz id decides which. receipt(3, "q1") has
// a quiz id and no card ids; receipt(3) has the card ids c0, c1 and c2. The count is set in both
// cases.
OcclusionSaveReceipt receipt(qint64 count, std::optional<QString> quiz = std::nullopt)
{
    OcclusionSaveReceipt made;
    made.count = count;
    made.quizId = std::move(quiz);
    // The test has to look at made.quizId, because the parameter was moved from on the line
    // before.
    if (!made.quizId)
        for (qint64 i = 0; i < count; ++i)
            made.cardIds.append(QStringLiteral("c%1").arg(i));
    return made;
}

// Builds a board state inside one expression, so a table row names just the fields that differ
// from the defaults.
OcclusionBoardState boardWith(const std::function<void(OcclusionBoardState&)>& change)
{
    OcclusionBoardState state;
    change(state);
    return state;
}

// "<id> <tone>[ current][ picked][ peeked][ key]", in drawing order.
QStringList describe(const QList<OcclusionBoardFigure::Mark>& marks)
{
    // Indexed by the tone's number, so the words must stand in the order of Tone's values, and a
    // tone added there needs a word here.
    static const char* tones[] = {"cover", "queued", "visible", "hidden"};
    QStringList lines;
    for (const auto& mark : marks) {
        // The suffixes are added in a fixed order, which lets a whole mark be compared as one
        // string. A flag that is off adds nothing, so an unexpected flag fails a row just as a
        // missing one does.
        QString line = mark.id + u' ' + QString::fromLatin1(tones[int(mark.tone)]);
        if (mark.current)
            line += QStringLiteral(" current");
        if (mark.picked)
            line += QStringLiteral(" picked");
        if (mark.peeked)
            line += QStringLiteral(" peeked");
        if (mark.key)
            line += u' ' + *mark.key;
        lines << line;
    }
    return lines;
}

TEST(OcclusionBoardMarks, ToneNameKeyAndEmphasisFollowTheLabelsAndTheBoard)
{
    // Three pieces, to show that a label gets one mark per piece and that a join key goes on the
    // first piece alone.
    OcclusionLabel fragment = makeLabel(QStringLiteral("L4"), QStringLiteral("meatus"), Lane::doubt, State::open, 3);
    const QList<OcclusionLabel> labels{makeLabel(QStringLiteral("L0"), QStringLiteral("Aorta"), Lane::clean, State::cover),
                                       makeLabel(QStringLiteral("L1"), QStringLiteral("Atrium"), Lane::doubt, State::open),
                                       makeLabel(QStringLiteral("L2"), QStringLiteral("Valve"), Lane::doubt, State::visible),
                                       makeLabel(QStringLiteral("L3"), QStringLiteral("p. 12"), Lane::hidden, State::open),
                                       fragment};
    OcclusionReviewFigure figure = reviewed(labels);
    figure.currentId = QStringLiteral("L1");
    // Copied after the current label is set, so L1 is still the current one here. The clean step
    // row can then show that the emphasis is held back by the step and not by a lack of a current
    // label.
    OcclusionReviewFigure cleaning = figure;
    cleaning.cleanDone = false;

    // L3, in the hidden lane, is drawn in three cases: the board shows hidden text, L3 is picked,
    // or L3 is a join partner. Keys go out in partner order, J then K, whatever the drawing order.
    // Picking and drawing both suppress the keys even though a partner is passed in, and drawing
    // also drops the current mark. The thumbnail ignores showHidden and the partners and keeps L0,
    // the one covered label.
    const struct {
        const char* name;
        const OcclusionReviewFigure& figure;
        OcclusionBoardState board;
        QList<OcclusionLabel> partners;
        bool thumbnail;
        QStringList marks;
    } cases[] = {
        {"the queue with a join partner", figure, {}, {fragment}, false,
         {"L0#0 cover", "L1#0 queued current", "L2#0 visible", "L4#0 queued J", "L4#1 queued", "L4#2 queued"}},
        {"two partners: J then K", figure, {}, {labels[2], fragment}, false,
         {"L0#0 cover", "L1#0 queued current", "L2#0 visible J", "L4#0 queued K", "L4#1 queued", "L4#2 queued"}},
        {"other text shown", figure, boardWith([](auto& b) { b.showHidden = true; }), {}, false,
         {"L0#0 cover", "L1#0 queued current", "L2#0 visible", "L3#0 hidden", "L4#0 queued", "L4#1 queued", "L4#2 queued"}},
        {"a picked hidden label, and no keys while picking", figure, boardWith([](auto& b) { b.pick = QStringLiteral("L3"); }),
         {fragment}, false,
         {"L0#0 cover", "L1#0 queued current", "L2#0 visible", "L3#0 hidden picked", "L4#0 queued", "L4#1 queued",
          "L4#2 queued"}},
        {"a hidden join partner", figure, {}, {labels[3]}, false,
         {"L0#0 cover", "L1#0 queued current", "L2#0 visible", "L3#0 hidden J", "L4#0 queued", "L4#1 queued", "L4#2 queued"}},
        {"drawing: no current label, no keys", figure, boardWith([](auto& b) { b.drawing = true; }), {fragment}, false,
         {"L0#0 cover", "L1#0 queued", "L2#0 visible", "L4#0 queued", "L4#1 queued", "L4#2 queued"}},
        {"the thumbnail: covered labels only", figure, boardWith([](auto& b) { b.showHidden = true; }), {fragment}, true,
         {"L0#0 cover"}},
        {"the clean step: peeked, never current", cleaning, boardWith([](auto& b) { b.peek = QStringLiteral("L0"); }), {}, false,
         {"L0#0 cover peeked", "L1#0 queued", "L2#0 visible", "L4#0 queued", "L4#1 queued", "L4#2 queued"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The lists are compared whole, so a mark in the wrong place fails as well as a wrong or
        // missing one.
        EXPECT_EQ(describe(OcclusionBoardFigure::marks(c.figure, c.board, c.partners, c.thumbnail)), c.marks);
    }
    // With a default board L3 is left out, so indexes 0 to 2 are L0, L1 and L2. Covered and
    // visible labels carry their state in the name; a queued one is named by its text alone.
    const auto marks = OcclusionBoardFigure::marks(figure, {}, {}, false);
    EXPECT_EQ(marks[0].name, QStringLiteral("Covered: Aorta"));
    EXPECT_EQ(marks[1].name, QStringLiteral("Atrium"));
    EXPECT_EQ(marks[2].name, QStringLiteral("Visible: Valve"));
}

// A drag is given in points of the drawn figure and comes back as fractions of it. From (100, 50)
// to (300, 150) on 1000 by 500 gives x = 100 / 1000 = 0.1, y = 50 / 500 = 0.1, w = 0.2 and h =
// 0.2, whichever corner the drag began at.
TEST(OcclusionBoardMarks, ADragBecomesABoxInTheFigureClampedToItsEdges)
{
    // An end point outside is pulled to the edge before the size is taken: from x = 900 to 1400 on
    // a width of 1000 leaves 0.1, not 0.5. The limits for keeping a draft are exclusive, so a box
    // of exactly 0.008 by 0.2 is dropped although it is tall enough. In the last row the drawn
    // size of 0.5 is replaced by 1 as the divisor, so 0.2 stays 0.2 instead of becoming 0.4.
    const struct {
        const char* name;
        QPointF start, end;
        QSizeF drawn;
        OcclusionBox box;
        bool kept;
    } cases[] = {
        {"down and right", {100, 50}, {300, 150}, {1000, 500}, {0.1, 0.1, 0.2, 0.2}, true},
        {"up and left", {300, 150}, {100, 50}, {1000, 500}, {0.1, 0.1, 0.2, 0.2}, true},
        {"past the right and bottom edges", {900, 400}, {1400, 900}, {1000, 500}, {0.9, 0.8, 0.1, 0.2}, true},
        {"past the left and top edges", {50, 50}, {-30, -10}, {1000, 500}, {0, 0, 0.05, 0.1}, true},
        {"exactly 0.008 wide", {100, 100}, {108, 200}, {1000, 500}, {0.1, 0.2, 0.008, 0.2}, false},
        {"exactly 0.006 high", {100, 100}, {200, 103}, {1000, 500}, {0.1, 0.2, 0.1, 0.006}, false},
        {"a figure drawn smaller than a point", {0.2, 0.2}, {0.6, 0.8}, {0.5, 0.5}, {0.2, 0.2, 0.4, 0.6}, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // keepsDraft below is asked about this computed box, not the table's, so the two limit
        // rows also cover the rounding that the division brings in.
        const OcclusionBox box = OcclusionBoardFigure::dragBox(c.start, c.end, c.drawn);
        EXPECT_NEAR(box.x, c.box.x, 1e-9);
        EXPECT_NEAR(box.y, c.box.y, 1e-9);
        EXPECT_NEAR(box.w, c.box.w, 1e-9);
        EXPECT_NEAR(box.h, c.box.h, 1e-9);
        EXPECT_EQ(OcclusionBoardFigure::keepsDraft(box), c.kept);
    }
}

TEST(OcclusionSplitChoice, PanelsAreBoxesOfTheDetectedFigureAndListedByNumber)
{
    // Both arguments are left, top, right and bottom, while the result is x, y, width and height
    // relative to the first. The region is 300 wide and high, so the panel's left edge is (250 -
    // 100) / 300 = 0.5 and its height is (350 - 200) / 300 = 0.5. These fractions are exact in
    // binary, so plain equality is enough.
    const OcclusionBox half = OcclusionSplitView::panelBox({100, 200, 400, 500}, {250, 200, 400, 350});
    EXPECT_EQ(half, (OcclusionBox{0.5, 0, 0.5, 0.5}));
    // A region without width or height divides by one point.
    EXPECT_EQ(OcclusionSplitView::panelBox({100, 200, 100, 200}, {101, 203, 105, 207}), (OcclusionBox{1, 3, 4, 4}));
    // The index counts from 0 and the number shown from 1. Only an empty title falls back to
    // "Diagram" and that number.
    EXPECT_EQ(OcclusionSplitView::diagramLine(0, {{}, QStringLiteral("Left")}), QStringLiteral("1. Left"));
    EXPECT_EQ(OcclusionSplitView::diagramLine(1, {{}, QString()}), QStringLiteral("2. Diagram 2"));
    EXPECT_EQ(OcclusionSplitView::diagramLine(2, {{}, QStringLiteral("  ")}), QStringLiteral("3.   ")) << "spaces are a title";
}

// The strip keeps its height while the figure's picture loads, so the card under it does not grow
// when the picture comes.
TEST(OcclusionLoupeCrop, TheStripIsAsTallWithoutItsPictureAsWithIt)
{
    const OcclusionFigure figure{.hash = QStringLiteral("f"), .width = 800, .height = 600};
    const OcclusionLabel label = makeLabel(QStringLiteral("a"), QStringLiteral("A"), Lane::doubt, State::open);
    QImage picture(800, 600, QImage::Format_RGB32);
    picture.fill(Qt::white);
    // The figure's own width and height are given in both passes, so the strip can work out its
    // shape without the picture.
    for (const bool loaded : {false, true}) {
        SCOPED_TRACE(loaded);
        QWidget column;
        // The layout puts the loupe into the column, which then owns it and deletes it at the end
        // of each pass.
        auto* layout = new QVBoxLayout(&column);
        // Without margins the loupe gets the full 520 of the column, the same width that
        // heightForWidth is asked about below.
        layout->setContentsMargins(0, 0, 0, 0);
        auto* loupe = new OcclusionLoupe(figure, loaded ? std::optional(OcclusionFigureImage{picture}) : std::nullopt, label, {}, false);
        layout->addWidget(loupe);
        // The stretch takes up the height left over in the 600 high column. Without it the layout
        // could give that room to the loupe, and its height would say nothing about the strip.
        layout->addStretch(1);
        column.resize(520, 600);
        column.show();
        // Lays the column out at once, so the height can be read without running the event loop.
        layout->activate();
        EXPECT_EQ(loupe->height(), loupe->heightForWidth(520));
    }
}

TEST(OcclusionLoupeCrop, TheStripIsCentredOnTheLabelAndKeptInsideTheFigure)
{
    // Width and height are the figure's size in pixels, and each expected crop is 2.6 times as
    // wide as it is high when measured in them. In the first row 0.125 * 3000 = 375 pixels wide
    // and 0.14423 * 1000 = 144.23 high. With no boxes the crop sits at the top left and is 0.08
    // high, so its width is 0.08 * 2.6 / 3. In the tall figure the full width of 500 pixels allows
    // 500 / 2.6 = 192.3 pixels of height.
    const struct {
        const char* name;
        QList<OcclusionBox> boxes;
        double width, height;
        OcclusionLoupeCrop crop;
    } cases[] = {
        {"a piece in the middle of a wide figure", {{0.45, 0.475, 0.1, 0.05}}, 3000, 1000,
         {0.4375, 0.5 - 0.1442307692307692 / 2, 0.125, 0.1442307692307692}},
        {"no boxes", {}, 3000, 1000, {0, 0, 0.08 * 2.6 / 3, 0.08}},
        {"a tall, narrow figure", {{0.2, 0.2, 0.5, 0.5}}, 500, 1000, {0, 0.45 - 0.5 / 2.6 / 2, 1, 0.5 / 2.6}},
        {"near the bottom right corner", {{0.95, 0.97, 0.04, 0.02}}, 1000, 1000, {1 - 0.208, 0.92, 0.208, 0.08}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // In the corner row the label's centre is (0.97, 0.98), and a crop of 0.208 by 0.08 around
        // it would run past 1. It is shifted, not shrunk, so it ends exactly at the right and
        // bottom edges.
        const OcclusionLoupeCrop crop = OcclusionLoupeCrop::make(c.boxes, c.width, c.height);
        EXPECT_NEAR(crop.x, c.crop.x, 1e-9);
        EXPECT_NEAR(crop.y, c.crop.y, 1e-9);
        EXPECT_NEAR(crop.w, c.crop.w, 1e-9);
        EXPECT_NEAR(crop.h, c.crop.h, 1e-9);
    }
}

TEST(OcclusionWaitLines, TheReadingSecondsCountWholeSecondsFromTheStart)
{
    // A fixed time is passed in, so the seconds do not depend on the clock of the machine that
    // runs the test.
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
    // A newly made figure has not begun reading, which gives the waiting line. Pages count from 0,
    // so page 2 is shown as p. 3.
    OcclusionReviewFigure figure = OcclusionReviewFigure::make(QStringLiteral("f"), QStringLiteral("Heart"), 2, {}, std::nullopt);
    EXPECT_EQ(OcclusionWaitView::statusLine(figure, now), QStringLiteral("Waiting to read Heart · p. 3"));
    figure.phase = Phase::reading(now.addMSecs(-600));
    EXPECT_EQ(OcclusionWaitView::statusLine(figure, now), QStringLiteral("Reading Heart · p. 3 · 0 s"));
    // 12.7 seconds show as 12: part of a second is cut off, not rounded up.
    figure.phase = Phase::reading(now.addMSecs(-12700));
    EXPECT_EQ(OcclusionWaitView::statusLine(figure, now), QStringLiteral("Reading Heart · p. 3 · 12 s"));
}

TEST(OcclusionRail, TheHeaderTellsWhatWasMadeAndHowFarReadingHasCome)
{
    const QDateTime now(QDate(2026, 3, 1), QTime(9, 0), QTimeZone::utc());
    // The page also makes the id, so the figures of one session stay distinct as long as their
    // pages differ.
    const auto at = [](qint64 page, Phase::Kind kind) {
        OcclusionReviewFigure figure = OcclusionReviewFigure::make(QStringLiteral("f%1").arg(page), QStringLiteral("F"), page,
                                                                   {}, std::nullopt);
        figure.phase = Phase::of(kind);
        return figure;
    };
    auto reading = at(3, Phase::Kind::reading);
    // Replaces the plain reading phase with one that carries its start time, which the seconds are
    // counted from.
    reading.phase = Phase::reading(now.addMSecs(-12700));
    auto early = at(3, Phase::Kind::reading);
    // A start 0.4 seconds ahead of now; the line has to show 0 s and no negative time.
    early.phase = Phase::reading(now.addMSecs(400));
    // The cases are checked in order: a figure being read comes first, then one that waits, then
    // the count of stopped ones, and the all-read line last. Dropped and unread figures count as
    // read, because reading them has ended. A replaced figure is left out of the total, so six
    // figures with one replaced give "All 5 figures read".
    const struct {
        const char* name;
        QList<OcclusionReviewFigure> figures;
        QString progress;
    } cases[] = {
        {"the figure being read", {at(0, Phase::Kind::review), reading, at(5, Phase::Kind::queued)},
         QStringLiteral("Reading p. 4 · 12 s")},
        {"a reading start after now", {early}, QStringLiteral("Reading p. 4 · 0 s")},
        {"waiting beats the stopped count", {at(0, Phase::Kind::stopped), at(1, Phase::Kind::queued)},
         QStringLiteral("Waiting to read")},
        {"two of five stopped",
         {at(0, Phase::Kind::review), at(1, Phase::Kind::stopped), at(2, Phase::Kind::stopped), at(3, Phase::Kind::dropped),
          at(4, Phase::Kind::unread)},
         QStringLiteral("2 figures not read")},
        {"all read, replaced figures not counted",
         {at(0, Phase::Kind::review), at(1, Phase::Kind::replaced), at(2, Phase::Kind::dropped), at(3, Phase::Kind::unread),
          at(4, Phase::Kind::review), at(5, Phase::Kind::review)},
         QStringLiteral("All 5 figures read")},
        {"no figure", {}, QStringLiteral("All 0 figures read")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OcclusionRailView::progressText(OcclusionReviewSession(c.figures), now), c.progress);
    }
    // What was made is said as it was made: choosing the other product for the next make
    // relabels nothing.
    const auto made = [](qint64 page, std::optional<OcclusionSaveReceipt> receipt) {
        // These figures have no labels at all, so the numbers below can come from the receipts
        // alone.
        OcclusionReviewFigure figure = reviewed({}, page);
        figure.made = std::move(receipt);
        return figure;
    };
    // Each receipt adds its count to cards or to questions, depending on whether it has a quiz id,
    // and a figure without a receipt adds nothing. The quizzes of 3 and 4 give 7 questions under
    // either product. The product matters in the last row alone, where no receipt exists and it
    // picks the noun for the 0.
    const struct {
        const char* name;
        QList<OcclusionReviewFigure> figures;
        QString asCards;
        QString asQuiz;
    } madeCases[] = {
        {"quizzes of 3 and 4", {made(0, receipt(3, QStringLiteral("q1"))), made(1, receipt(4, QStringLiteral("q2")))},
         QStringLiteral("7 questions made"), QStringLiteral("7 questions made")},
        {"9 cards", {made(0, receipt(9)), made(1, std::nullopt)}, QStringLiteral("9 cards made"), QStringLiteral("9 cards made")},
        {"one card is singular", {made(0, receipt(1))}, QStringLiteral("1 card made"), QStringLiteral("1 card made")},
        {"cards and a quiz", {made(0, receipt(4)), made(1, receipt(3, QStringLiteral("q1")))},
         QStringLiteral("4 cards and 3 questions made"), QStringLiteral("4 cards and 3 questions made")},
        {"nothing yet: what the choice would make", {made(0, std::nullopt)}, QStringLiteral("0 cards made"),
         QStringLiteral("0 questions made")},
    };
    for (const auto& c : madeCases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OcclusionViews::madeText(c.figures, OcclusionProduct::flashcards), c.asCards);
        EXPECT_EQ(OcclusionViews::madeText(c.figures, OcclusionProduct::quiz), c.asQuiz);
    }
    // A single figure drops the "All" as well as the plural.
    EXPECT_EQ(OcclusionRailView::progressText(OcclusionReviewSession({at(0, Phase::Kind::review)}), now),
              QStringLiteral("1 figure read"));
}

// The menu says the card style and product are remembered only where they are: on the device,
// or for a session whose preferences go with it (the demo's).
TEST(OcclusionMakeBar, TheMenuSaysTheChoicesAreRememberedOnlyWhereTheyAre)
{
    // The preferences file lies in a store kept in memory, so the test does not write to the disk.
    const UserDefaultsStore device(std::make_shared<PreferencesFile>(QStringLiteral("prefs.json"), std::make_shared<MemoryFileStore>()));
    // Both stores are held as UserDefaultsStore here, so the wording cannot depend on the C++ type
    // of the store.
    const UserDefaultsStore demo = SorvelDataAssembly::demoSessionDefaults(QStringLiteral("demo-session.json"));
    const struct {
        const char* name;
        const PreferencesStore* store;
        QString said;
    } cases[] = {
        {"the device's", &device, QStringLiteral("Remembered on this device.")},
        {"a session's own", &demo, QStringLiteral("Remembered until you sign out.")},
        {"none", nullptr, QString()},
    };
    // Without a store nothing is remembered, and the text is empty.
    for (const auto& c : cases)
        EXPECT_EQ(OcclusionMakeBar::rememberedText(c.store), c.said) << c.name;
}

TEST(OcclusionMakeBar, TheStatusLineAndButtonFollowTheFigureAndTheChoices)
{
    const auto covered = [](const QString& id, const QString& text) { return makeLabel(id, text, Lane::clean, State::cover); };
    const auto queued = [](const QString& id) { return makeLabel(id, id, Lane::doubt, State::open); };
    OcclusionReviewFigure none = reviewed({queued("a"), queued("b"), queued("c")});
    // The two texts count as the same answer once case and marks are ignored. That makes two cards
    // but just one distinct quiz answer.
    OcclusionReviewFigure sameAnswer = reviewed({covered("a", "Heart"), covered("b", "heart!")});
    OcclusionReviewFigure two = reviewed({covered("a", "Aorta"), covered("b", "Atrium"), queued("c")});
    // The copies below differ from their source in one field each, so a change in the look can be
    // put down to that field.
    OcclusionReviewFigure failed = two;
    failed.commit = Commit::failed(QStringLiteral("No connection."));
    // Has two reasons for a status line at once, the failure and the missing second answer, to
    // show which one wins.
    OcclusionReviewFigure failedSame = sameAnswer;
    failedSame.commit = Commit::failed(QStringLiteral("No connection."));
    OcclusionReviewFigure one = reviewed({covered("a", "Aorta")});
    OcclusionReviewFigure made = two;
    // Made as cards, so the next make is an update. The label c is still unchecked, and the status
    // line goes on saying so.
    made.made = receipt(2);
    OcclusionReviewFigure saving = two;
    saving.commit = Commit::saving();
    using Status = OcclusionMakeBar::Look::Status;
    // One status is shown at a time: a failure first, then the quiz that needs two answers, then
    // the unchecked labels. The quiz line needs something covered, so with nothing covered the
    // unchecked line shows instead. quizPossible does not depend on the chosen product: it is true
    // for Aorta and Atrium even when cards are chosen. Retry is enabled only if the make itself
    // would be, so a failed quiz with one distinct answer stays disabled. While saving the title
    // is empty and the button is off.
    const struct {
        const char* name;
        const OcclusionReviewFigure& figure;
        OcclusionProduct product;
        Status status;
        QString statusText;
        QString title;
        bool enabled;
        bool quizPossible;
    } cases[] = {
        {"nothing covered", none, OcclusionProduct::flashcards, Status::unchecked,
         QStringLiteral("3 unchecked labels stay visible on the cards."), QStringLiteral("Make 0 cards"), false, false},
        {"nothing covered, quiz chosen: no quiz line", none, OcclusionProduct::quiz, Status::unchecked,
         QStringLiteral("3 unchecked labels stay visible in the questions."), QStringLiteral("Make 0 questions"), false, false},
        {"answers that differ only in case and marks", sameAnswer, OcclusionProduct::quiz, Status::quizNeedsTwo,
         QStringLiteral("A quiz needs two different labels."), QStringLiteral("Make 2 questions"), false, false},
        {"the same as cards", sameAnswer, OcclusionProduct::flashcards, Status::none, QString(), QStringLiteral("Make 2 cards"),
         true, false},
        {"two answers and one label unchecked", two, OcclusionProduct::flashcards, Status::unchecked,
         QStringLiteral("1 unchecked label stays visible on the cards."), QStringLiteral("Make 2 cards"), true, true},
        {"a quiz speaks of questions", two, OcclusionProduct::quiz, Status::unchecked,
         QStringLiteral("1 unchecked label stays visible in the questions."), QStringLiteral("Make 2 questions"), true, true},
        {"one card is singular", one, OcclusionProduct::flashcards, Status::none, QString(), QStringLiteral("Make 1 card"),
         true, false},
        {"a failure beats everything", failedSame, OcclusionProduct::quiz, Status::failure, QStringLiteral("No connection."),
         QStringLiteral("Retry"), false, false},
        {"a failed make can be retried", failed, OcclusionProduct::flashcards, Status::failure,
         QStringLiteral("No connection."), QStringLiteral("Retry"), true, true},
        {"made before", made, OcclusionProduct::flashcards, Status::unchecked,
         QStringLiteral("1 unchecked label stays visible on the cards."), QStringLiteral("Update 2 cards"), true, true},
        {"saving", saving, OcclusionProduct::flashcards, Status::unchecked,
         QStringLiteral("1 unchecked label stays visible on the cards."), QString(), false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const OcclusionReviewSession session({c.figure});
        // The mode is the same for every row, so the settings title below varies with the product
        // alone.
        const auto look = OcclusionMakeBar::look(c.figure, session, OcclusionMode::hideOneGuessOne, c.product);
        EXPECT_EQ(look.status, c.status);
        EXPECT_EQ(look.statusText, c.statusText);
        EXPECT_EQ(look.makeTitle, c.title);
        EXPECT_EQ(look.enabled, c.enabled);
        EXPECT_EQ(look.quizPossible, c.quizPossible);
        EXPECT_EQ(look.settingsTitle,
                  c.product == OcclusionProduct::quiz ? QStringLiteral("Hide one · Quiz") : QStringLiteral("Hide one · Flashcards"));
    }
}

TEST(OcclusionBoardTexts, TheMadeBadgeTheKeepButtonAndTheQueueContent)
{
    // One label but a receipt for four, so the badge can only get its number from the receipt.
    OcclusionReviewFigure figure = reviewed({makeLabel(QStringLiteral("a"), QStringLiteral("A"), Lane::clean, State::cover)});
    figure.made = receipt(4, QStringLiteral("q"));
    EXPECT_EQ(OcclusionBoardView::madeBadgeText(figure), QStringLiteral("4 questions made"));
    // The edit replaces the count in the badge; the receipt itself is still there.
    figure.edited = true;
    EXPECT_EQ(OcclusionBoardView::madeBadgeText(figure), QStringLiteral("edited"));

    // The arguments are the total and the number to check, so 5 and 2 leave 5 - 2 = 3 to keep.
    // With none to check the wording changes to "Keep all", even for a total of 0.
    EXPECT_EQ(OcclusionCleanStep::keepTitle(5, 0), QStringLiteral("Keep all 5"));
    EXPECT_EQ(OcclusionCleanStep::keepTitle(5, 2), QStringLiteral("Keep 3, check 2"));
    EXPECT_EQ(OcclusionCleanStep::keepTitle(0, 0), QStringLiteral("Keep all 0"));

    using Content = OcclusionQueuePanel::Content;
    const OcclusionLabel open = makeLabel(QStringLiteral("q"), QStringLiteral("Q"), Lane::doubt, State::open);
    const OcclusionLabel done = makeLabel(QStringLiteral("v"), QStringLiteral("V"), Lane::doubt, State::visible);
    // No currentId is set in this test, so the open label is enough for the panel to show a card.
    // The finished figure has just a label that is already decided and therefore no current one.
    OcclusionReviewFigure queue = reviewed({open, done});
    OcclusionReviewFigure finished = reviewed({done});
    OcclusionReviewFigure cleaning = queue;
    cleaning.cleanDone = false;
    OcclusionReviewFigure unread = queue;
    // With no proposal there is nothing to show, and this wins even over a board that is drawing.
    unread.proposal.reset();
    // Rows run from the strongest claim on the panel to the weakest: no proposal, a fix target,
    // drawing, the clean step, the current label, a pick, nothing left. Ids are looked up among
    // the figure's labels, and one that matches none is passed over. The pick of v therefore loses
    // to the current label q in one row and wins in the next, where no current label exists.
    const struct {
        const char* name;
        const OcclusionReviewFigure& figure;
        OcclusionBoardState board;
        Content content;
    } cases[] = {
        {"no detection", unread, boardWith([](auto& b) { b.drawing = true; }), Content::none},
        {"a fix target", cleaning, boardWith([](auto& b) { b.fixTarget = QStringLiteral("q"); }), Content::fixTarget},
        {"a fix target of no label is passed over", queue, boardWith([](auto& b) { b.fixTarget = QStringLiteral("x"); }),
         Content::card},
        {"drawing before the clean step is done", cleaning, boardWith([](auto& b) { b.drawing = true; }), Content::draw},
        {"the clean step", cleaning, {}, Content::clean},
        {"the current label", queue, boardWith([](auto& b) { b.pick = QStringLiteral("v"); }), Content::card},
        {"a pick without a current label", finished, boardWith([](auto& b) { b.pick = QStringLiteral("v"); }), Content::picked},
        {"a pick of no label", finished, boardWith([](auto& b) { b.pick = QStringLiteral("x"); }), Content::nothingLeft},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OcclusionQueuePanel::contentFor(c.figure, c.board), c.content);
    }
}

// The line under the sample card speaks of the style the cards were made in, says "every label
// is covered" only of cards that cover every label, and of questions when a quiz was made.
TEST(OcclusionDoneSummary, TheStyleLineSaysWhatTheMadeCardsCover)
{
    // The mode goes into the receipt's request and the labels into madeLabels, the record of what
    // was made. The line is worked out from the figure alone: no mode or product is passed to it,
    // so a later choice cannot change it.
    const auto made = [](OcclusionMode mode, QList<OcclusionLabel> labels, std::optional<QString> quiz = std::nullopt) {
        OcclusionReviewFigure figure = reviewed(labels);
        figure.made = receipt(int(labels.size()), quiz);
        figure.made->request.mode = mode;
        figure.madeLabels = labels;
        return figure;
    };
    const auto covered = [](const char* id) { return makeLabel(QString::fromLatin1(id), QStringLiteral("L"), Lane::clean, State::cover); };
    const auto left = [](const char* id, State state) { return makeLabel(QString::fromLatin1(id), QStringLiteral("L"), Lane::doubt, state); };
    // In the hidden lane, so it does not count as a label left uncovered. The first row has it
    // next to two covered labels and still says that every label is covered.
    const OcclusionLabel otherText = makeLabel(QStringLiteral("t"), QStringLiteral("scale"), Lane::hidden, State::open);
    // Labels left uncovered are the visible and the still open ones together, so b and c give 2.
    // The sentence and its verb turn singular for one. With one label hidden at a time the line
    // has no count and no word for cards or questions, so a quiz reads the same.
    const struct {
        const char* name;
        OcclusionReviewFigure figure;
        QString line;
    } cases[] = {
        {"every label covered", made(OcclusionMode::hideAllGuessOne, {covered("a"), covered("b"), otherText}),
         QStringLiteral("Every label is covered; each card asks for one of them.")},
        {"one left visible, one unchecked", made(OcclusionMode::hideAllGuessOne, {covered("a"), left("b", State::visible), left("c", State::open)}),
         QStringLiteral("Every covered label is hidden; each card asks for one of them. 2 labels left uncovered stay visible on the cards.")},
        {"one left visible", made(OcclusionMode::hideAllGuessOne, {covered("a"), left("b", State::visible)}),
         QStringLiteral("Every covered label is hidden; each card asks for one of them. 1 label left uncovered stays visible on the cards.")},
        {"hide one", made(OcclusionMode::hideOneGuessOne, {covered("a"), left("b", State::visible)}),
         QStringLiteral("Only the asked label is covered; the others stay visible as context.")},
        {"a quiz of every label", made(OcclusionMode::hideAllGuessOne, {covered("a"), covered("b")}, QStringLiteral("q1")),
         QStringLiteral("Every label is covered; each question asks for one of them.")},
        {"a quiz with labels left", made(OcclusionMode::hideAllGuessOne, {covered("a"), left("b", State::visible), left("c", State::open)}, QStringLiteral("q1")),
         QStringLiteral("Every covered label is hidden; each question asks for one of them. 2 labels left uncovered stay visible in the questions.")},
        {"a quiz of one label asked at a time", made(OcclusionMode::hideOneGuessOne, {covered("a"), left("b", State::visible)}, QStringLiteral("q1")),
         QStringLiteral("Only the asked label is covered; the others stay visible as context.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(OcclusionDoneView::madeStyleDetail(c.figure), c.line);
    }
}

TEST(OcclusionDoneSummary, TitlesRowsAndButtonsFollowWhatWasMade)
{
    // The default figure has a proposal and one covered label, so it could be made. Each figure
    // below takes one of these away or adds a commit.
    const auto figure = [](qint64 page, Phase::Kind kind, std::optional<OcclusionSaveReceipt> made = std::nullopt) {
        OcclusionReviewFigure f = reviewed({makeLabel(QStringLiteral("a"), QStringLiteral("A"), Lane::clean, State::cover)}, page);
        f.phase = Phase::of(kind);
        f.made = std::move(made);
        return f;
    };
    auto saving = figure(9, Phase::Kind::review);
    saving.commit = Commit::saving();
    auto stoppedUnread = figure(10, Phase::Kind::stopped);
    // Without a proposal a stopped figure counts as not read. Figure 3 in the row list is stopped
    // with its proposal in place and so reads "Not made".
    stoppedUnread.proposal.reset();
    auto allHidden = figure(11, Phase::Kind::review);
    // Its only label is hidden text, which leaves nothing to make a card from, so its row cannot
    // be clicked.
    allHidden.labels = {makeLabel(QStringLiteral("h"), QStringLiteral("H"), Lane::hidden, State::open)};
    auto failed = figure(12, Phase::Kind::review);
    failed.commit = Commit::failed(QStringLiteral("No connection."));

    const auto noop = [] {};
    // The summary reads from these which actions exist; the view model is null because working out
    // the summary does not need one.
    const OcclusionDoneView::Inputs all{.viewModel = nullptr,
                                        .onStudy = noop,
                                        .onOpenFlashcards = noop,
                                        .onOpenQuiz = [](const std::optional<QString>&) {},
                                        .onDone = noop};
    OcclusionDoneView::Inputs noQuiz = all;
    // An empty function means that quizzes cannot be opened, which takes away both the button and
    // the quiz id.
    noQuiz.onOpenQuiz = {};
    // The figures in "From n figures" are those with a receipt, even one for 0 cards. "Saving…"
    // takes the title only while the sum is 0; otherwise the title keeps the count and the
    // subtitle tells of the save. The noun follows the chosen product, so a quiz of 3 and 4 cards
    // read "7 cards made" under flashcards. A quiz puts its own button in place of the study ones.
    // The quiz id is given for exactly one quiz; with two, the button opens the list.
    const struct {
        const char* name;
        QList<OcclusionReviewFigure> figures;
        OcclusionProduct product;
        const OcclusionDoneView::Inputs& actions;
        QString title;
        QString subtitle;
        QStringList buttons;
        std::optional<QString> quizId;
    } cases[] = {
        {"nothing made", {figure(0, Phase::Kind::review)}, OcclusionProduct::flashcards, all, QStringLiteral("No cards made"),
         QStringLiteral("From 0 figures. Click a figure to change its cards."), {"Done"}, std::nullopt},
        {"nothing made as a quiz", {figure(0, Phase::Kind::review)}, OcclusionProduct::quiz, all,
         QStringLiteral("No questions made"), QStringLiteral("From 0 figures. Click a figure to change its questions."), {"Done"},
         std::nullopt},
        {"two quizzes", {figure(0, Phase::Kind::review, receipt(3, QStringLiteral("q1"))), figure(1, Phase::Kind::review, receipt(4, QStringLiteral("q2")))},
         OcclusionProduct::quiz, all, QStringLiteral("7 questions in 2 quizzes"),
         QStringLiteral("From 2 figures. Click a figure to change its questions."), {"Open Quizzes", "Done"}, std::nullopt},
        {"one quiz", {figure(0, Phase::Kind::review, receipt(3, QStringLiteral("q1")))}, OcclusionProduct::quiz, all,
         QStringLiteral("3 questions in 1 quiz"), QStringLiteral("From 1 figure. Click a figure to change its questions."),
         {"Open quiz", "Done"}, QStringLiteral("q1")},
        {"a quiz and cards", {figure(0, Phase::Kind::review, receipt(3, QStringLiteral("q1"))), figure(1, Phase::Kind::review, receipt(4))},
         OcclusionProduct::flashcards, all, QStringLiteral("7 cards made"),
         QStringLiteral("From 2 figures. Click a figure to change its cards."), {"Open quiz", "Done"}, QStringLiteral("q1")},
        {"cards", {figure(0, Phase::Kind::review, receipt(4))}, OcclusionProduct::flashcards, all, QStringLiteral("4 cards made"),
         QStringLiteral("From 1 figure. Click a figure to change its cards."), {"Study flashcards", "Open Flashcards", "Done"},
         std::nullopt},
        {"made with nothing while another saves", {figure(0, Phase::Kind::review, receipt(0)), saving},
         OcclusionProduct::flashcards, all, QStringLiteral("Saving…"),
         QStringLiteral("From 1 figure. Click a figure to change its cards. Still saving the last one."),
         {"Study flashcards", "Open Flashcards", "Done"}, std::nullopt},
        {"a quiz without a way to open it", {figure(0, Phase::Kind::review, receipt(3, QStringLiteral("q1")))}, OcclusionProduct::quiz, noQuiz,
         QStringLiteral("3 questions in 1 quiz"), QStringLiteral("From 1 figure. Click a figure to change its questions."),
         {"Done"}, std::nullopt},
        {"a quiz made while another saves", {figure(0, Phase::Kind::review, receipt(3, QStringLiteral("q1"))), saving},
         OcclusionProduct::quiz, all, QStringLiteral("3 questions in 1 quiz"),
         QStringLiteral("From 1 figure. Click a figure to change its questions. Still saving the last one."), {"Open quiz", "Done"},
         QStringLiteral("q1")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto summary = OcclusionDoneView::summary(OcclusionReviewSession(c.figures), c.product, c.actions);
        EXPECT_EQ(summary.title, c.title);
        EXPECT_EQ(summary.subtitle, c.subtitle);
        EXPECT_EQ(summary.buttons, c.buttons);
        EXPECT_EQ(summary.quizId, c.quizId);
    }

    using Status = OcclusionDoneView::Summary::Row::Status;
    // One figure for each way a row can end, given out of page order. The rows keep the session's
    // order, not the order of pages, and the replaced figure 4 gets no row at all.
    const auto rows = OcclusionDoneView::summary(
                          OcclusionReviewSession({figure(0, Phase::Kind::dropped), figure(1, Phase::Kind::unread),
                                                  stoppedUnread, figure(3, Phase::Kind::stopped), figure(4, Phase::Kind::replaced),
                                                  allHidden, figure(6, Phase::Kind::review, receipt(2, QStringLiteral("q"))),
                                                  figure(7, Phase::Kind::review, receipt(3)), saving, failed,
                                                  figure(8, Phase::Kind::queued)}),
                          OcclusionProduct::flashcards, all)
                          .rows;
    QStringList shown;
    // A figure being saved has an empty status text, where the view shows a spinner; a word stands
    // in for it so that the row can be read in a failure message.
    for (const auto& row : rows)
        shown << row.figureId + u' ' + (row.statusText.isEmpty() ? QStringLiteral("(spinner)") : row.statusText) +
                     (row.enabled ? QStringLiteral(" enabled") : QString());
    // A row's noun comes from its own receipt: f6 says questions although the product passed in is
    // flashcards. The queued f8 has a proposal and a covered label and can be opened, while the
    // stopped f3 has both and cannot.
    EXPECT_EQ(shown, (QStringList{"f0 No labels · dropped", "f1 Could not be read", "f10 Not read", "f3 Not made",
                                  "f11 Not made", "f6 2 questions enabled", "f7 3 cards enabled", "f9 (spinner) enabled",
                                  "f12 Could not save enabled", "f8 Not made enabled"}));
    // The failed figure is the tenth in the session, index 9, but the replaced one before it has
    // no row, so it lands at index 8.
    EXPECT_EQ(rows[8].status, Status::failed);
}

} // namespace
