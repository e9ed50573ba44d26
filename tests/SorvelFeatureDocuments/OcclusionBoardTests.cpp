// The occlusion board offscreen, by mouse and keys, over one read figure of a scripted run: the
// clean step, the queue's keys, the fix and draw editors, undo, making from the bar and the
// toast, and the summary's rows.
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardFigure.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionKeyBadge.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionQueuePanel.h"
#include "SorvelFeatureDocuments/OcclusionTestFakes.h"
#include "support/QtPrinters.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Stage = OcclusionFlowViewModel::Stage;
using Content = OcclusionQueuePanel::Content;
using State = OcclusionLabel::State;

class Refused final : public Error {};

// Five clean labels (m0-m4), two halves of one label side by side (m5, m6) and a doubtful one (m7).
OcclusionProposal heart()
{
    const QString fragment = QStringLiteral("Incomplete annotation");
    return figureProposal(QStringLiteral("heart"),
                          {{.text = QStringLiteral("Aorta"), .box = {0.1, 0.1, 0.12, 0.05}},
                           {.text = QStringLiteral("Vena cava"), .box = {0.1, 0.3, 0.15, 0.05}},
                           {.text = QStringLiteral("Atrium"), .box = {0.1, 0.5, 0.12, 0.05}},
                           {.text = QStringLiteral("Ventricle"), .box = {0.1, 0.7, 0.15, 0.05}},
                           {.text = QStringLiteral("Valve"), .box = {0.5, 0.7, 0.1, 0.05}},
                           {.text = QStringLiteral("Pulmonary"), .decision = QStringLiteral("review"),
                            .box = {0.5, 0.1, 0.15, 0.05}, .reason = fragment},
                           {.text = QStringLiteral("artery"), .decision = QStringLiteral("review"),
                            .box = {0.66, 0.1, 0.1, 0.05}, .reason = fragment},
                           {.text = QStringLiteral("Septum"), .decision = QStringLiteral("review"),
                            .box = {0.5, 0.4, 0.1, 0.05}, .reason = QStringLiteral("Uncertain transcription")}});
}

// "<text> <state>" per label, in order: what the figure asks and shows.
QStringList table(const OcclusionReviewFigure& figure)
{
    static const char* states[] = {"cover", "open", "visible"};
    QStringList rows;
    for (const OcclusionLabel& label : figure.labels) {
        QStringList boxes;
        for (const OcclusionBox& box : label.boxes())
            boxes << QStringLiteral("%1,%2,%3,%4").arg(box.x).arg(box.y).arg(box.w).arg(box.h);
        rows << label.text + u' ' + QString::fromLatin1(states[int(label.state)]) + u' ' + boxes.join(u'+');
    }
    return rows;
}

class OcclusionBoardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        repository->index = [] { return figureIndex({figureCandidate(2, {100, 200, 400, 500}, QStringLiteral("Heart"))}); };
        repository->propose = [](qint64) { return oneProposal(heart()); };
        repository->createCards = [this](const OcclusionCreateRequest& request) {
            QList<QString> ids;
            for (qsizetype i = 0; i < request.masks.size(); ++i)
                ids << QStringLiteral("c%1.%2").arg(++made).arg(i);
            return OcclusionCardsResult{ids.size(), ids};
        };
        flow = std::make_unique<OcclusionFlowView>(flowInputs(repository, clock));
        flow->resize(860, 1400);
        flow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(flow.get()));
        flow->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
        model = flow->viewModel();
        ASSERT_TRUE(processEventsUntil([&] { return !model->candidates().isEmpty(); }));
        model->togglePick(model->candidates().first());
        model->start();
        ASSERT_TRUE(processEventsUntil([&] { return model->currentFigure().has_value(); }));
        id = model->currentFigure()->id;
    }

    OcclusionReviewFigure figure() const { return *model->session().figure(id); }

    template <class T = QWidget>
    T* shown(const QString& name) const
    {
        return shownIn<T>(flow.get(), name);
    }

    void click(const QString& name) { clickIn(flow.get(), name); }

    OcclusionQueuePanel* panel() const { return shown<OcclusionQueuePanel>(QStringLiteral("occlusion.queue")); }

    // A key as the learner types it: to the window, which hands it to the focus.
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = {})
    {
        QTest::keyClick(flow->windowHandle(), key, modifiers);
        settle();
    }

    void keepAllClean()
    {
        click(QStringLiteral("occlusion.keepAll"));
        ASSERT_EQ(panel()->content(), Content::card);
    }

    // Every clean label kept and every label left covered: the figure is ready to make.
    void coverEveryLabel()
    {
        keepAllClean();
        while (model->currentFigure() && model->currentFigure()->currentLabel())
            model->decideCurrent(State::cover, std::nullopt);
    }

    std::shared_ptr<ScriptedOcclusionRepository> repository = std::make_shared<ScriptedOcclusionRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::unique_ptr<OcclusionFlowView> flow;
    OcclusionFlowViewModel* model = nullptr;
    QString id;
    std::atomic<int> made = 0;
};

TEST_F(OcclusionBoardTest, TheCleanStepKeepsAllButTheLabelsUnticked)
{
    ASSERT_EQ(panel()->content(), Content::clean);
    // A clean mark on the enlarged figure toggles its ask; a second tap takes it back.
    click(QStringLiteral("occlusion.enlargeFigure"));
    click(QStringLiteral("occlusion.mark.m0"));
    EXPECT_EQ(model->board().asking, QSet<QString>{QStringLiteral("m0")});
    click(QStringLiteral("occlusion.mark.m0"));
    EXPECT_TRUE(model->board().asking.isEmpty());
    EXPECT_EQ(model->board().peek, QStringLiteral("m0"));

    auto* keep = shown<QAbstractButton>(QStringLiteral("occlusion.keepAll"));
    ASSERT_NE(keep, nullptr);
    EXPECT_EQ(keep->text(), QStringLiteral("Keep all 5"));
    click(QStringLiteral("occlusion.ask.m1"));
    click(QStringLiteral("occlusion.ask.m3"));
    keep = shown<QAbstractButton>(QStringLiteral("occlusion.keepAll"));
    EXPECT_EQ(keep->text(), QStringLiteral("Keep 3, check 2"));
    EXPECT_EQ(shown<QAbstractButton>(QStringLiteral("occlusion.ask.m1"))->accessibleName(), QStringLiteral("Check Vena cava"));
    click(QStringLiteral("occlusion.keepAll"));
    QStringList queue;
    for (const OcclusionLabel& label : figure().queueLabels())
        queue << label.text;
    EXPECT_EQ(queue, (QStringList{"Pulmonary", "artery", "Vena cava", "Septum", "Ventricle"}));
    EXPECT_EQ(figure().coveredLabels().size(), 3);
}

TEST_F(OcclusionBoardTest, TheQueueIsDecidedByKeysAndCtrlZTakesDecisionsBack)
{
    keepAllClean();
    const QStringList before = table(figure());
    // Return on a fragment only explains; J joins it with its neighbour.
    ASSERT_EQ(figure().currentLabel()->text, QStringLiteral("Pulmonary"));
    press(Qt::Key_Return);
    ASSERT_NE(shown(QStringLiteral("occlusion.note")), nullptr);
    EXPECT_EQ(table(figure()), before) << "nothing covered";
    press(Qt::Key_J);
    EXPECT_EQ(figure().currentLabel()->text, QStringLiteral("Pulmonary artery"));
    EXPECT_EQ(shown(QStringLiteral("occlusion.note")), nullptr);
    press(Qt::Key_3);
    EXPECT_EQ(figure().labels[1].text, QStringLiteral("Pulmonary artery"));
    EXPECT_EQ(figure().labels[1].state, State::visible);
    EXPECT_EQ(figure().currentLabel()->text, QStringLiteral("Septum"));
    // 2 opens the answer editor; Escape closes it, 2 again and Return saves the typed answer.
    press(Qt::Key_2);
    ASSERT_NE(shown<QLineEdit>(QStringLiteral("occlusion.answerField")), nullptr);
    press(Qt::Key_Escape);
    EXPECT_FALSE(model->board().fixing);
    EXPECT_EQ(shown(QStringLiteral("occlusion.answerField")), nullptr);
    press(Qt::Key_2);
    auto* field = shown<QLineEdit>(QStringLiteral("occlusion.answerField"));
    ASSERT_NE(field, nullptr);
    EXPECT_EQ(field->text(), QStringLiteral("Septum")) << "starts from the label's answer";
    EXPECT_EQ(field->selectedText(), QStringLiteral("Septum")) << "chosen whole, so typing replaces it";
    QTest::keyClicks(field, QStringLiteral("Septum wall"));
    press(Qt::Key_Return);
    EXPECT_EQ(figure().label(QStringLiteral("m7"))->text, QStringLiteral("Septum wall"));
    EXPECT_EQ(figure().label(QStringLiteral("m7"))->state, State::cover);
    EXPECT_EQ(panel()->content(), Content::nothingLeft);

    const QStringList decided = table(figure());
    press(Qt::Key_Z, Qt::ControlModifier);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_NE(table(figure()), decided);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(table(figure()), before) << "three edits taken back, one by one";
    EXPECT_EQ(panel()->content(), Content::card);
    // With the keep taken back too, the clean step returns and Ctrl+Z has nothing left.
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(panel()->content(), Content::clean);
    EXPECT_FALSE(shown(QStringLiteral("occlusion.undo"))->isEnabled());
}

// Return in the answer field saves that one label: the key goes no further, so the next label in
// the queue is not decided by it too, and one Ctrl+Z takes the whole save back.
TEST_F(OcclusionBoardTest, ReturnThatSavesAFixDecidesThatLabelOnly)
{
    keepAllClean();
    press(Qt::Key_J);
    ASSERT_EQ(figure().currentLabel()->text, QStringLiteral("Pulmonary artery"));
    const qsizetype left = figure().queueLabels().size();
    const QStringList before = table(figure());
    press(Qt::Key_2);
    auto* field = shown<QLineEdit>(QStringLiteral("occlusion.answerField"));
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Pulmonary trunk"));
    press(Qt::Key_Return);
    EXPECT_EQ(figure().labels[1].text, QStringLiteral("Pulmonary trunk"));
    EXPECT_EQ(figure().labels[1].state, State::cover);
    ASSERT_TRUE(figure().currentLabel().has_value());
    EXPECT_EQ(figure().currentLabel()->text, QStringLiteral("Septum"));
    EXPECT_EQ(figure().label(QStringLiteral("m7"))->state, State::open) << "the next label waits for the learner";
    EXPECT_EQ(figure().queueLabels().size(), left - 1);
    EXPECT_EQ(panel()->content(), Content::card);
    press(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(figure().currentLabel()->text, QStringLiteral("Pulmonary artery"));
    EXPECT_EQ(table(figure()), before) << "one save, one undo";
}

// What a drawn figure shows, one line per mark: its piece, how it stands, whether it is asked.
QStringList drawnMarks(const QList<OcclusionBoardFigure::Mark>& marks)
{
    static const char* tones[] = {"cover", "queued", "visible", "hidden"};
    QStringList lines;
    for (const OcclusionBoardFigure::Mark& mark : marks)
        lines << mark.id + u' ' + QString::fromLatin1(tones[int(mark.tone)]) + (mark.current ? QStringLiteral(" asked") : QString());
    return lines;
}

// Every picture of the figure on the board (the working figure and its thumbnail) shows the labels
// as they stand after each decision, as it would drawn afresh: the words "7 labels are covered"
// come with seven covered marks on the picture beside them.
TEST_F(OcclusionBoardTest, EveryPictureOfTheFigureShowsItsLabelsAsTheyStand)
{
    const auto expectPicturesMatch = [&](const char* step) {
        SCOPED_TRACE(step);
        settle();
        const QList<OcclusionBoardFigure*> pictures = flow->findChildren<OcclusionBoardFigure*>();
        ASSERT_EQ(pictures.size(), 2) << "the working figure and its thumbnail";
        for (OcclusionBoardFigure* picture : pictures) {
            const bool thumbnail = picture->objectName() == QStringLiteral("occlusion.figureThumbnail");
            SCOPED_TRACE(thumbnail ? "thumbnail" : "working figure");
            EXPECT_EQ(drawnMarks(picture->shownMarks()),
                      drawnMarks(OcclusionBoardFigure::marks(figure(), model->board(), model->joinPartners(), thumbnail)));
            if (thumbnail) {
                EXPECT_TRUE(picture->accessibleName().contains(QStringLiteral(", %1 label").arg(figure().coveredLabels().size())))
                    << picture->accessibleName().toStdString();
            }
        }
    };
    expectPicturesMatch("the clean step");
    keepAllClean();
    expectPicturesMatch("the clean labels kept");
    press(Qt::Key_J);
    expectPicturesMatch("two halves joined");
    press(Qt::Key_2);
    auto* field = shown<QLineEdit>(QStringLiteral("occlusion.answerField"));
    ASSERT_NE(field, nullptr);
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Pulmonary trunk"));
    press(Qt::Key_Return);
    expectPicturesMatch("a fix saved by Return");
    press(Qt::Key_3);
    expectPicturesMatch("a label left visible");
    press(Qt::Key_Z, Qt::ControlModifier);
    expectPicturesMatch("the last decision taken back");
    for (int label = 0; label < 10 && figure().currentLabel(); ++label) {
        press(Qt::Key_1);
        expectPicturesMatch("a label covered by 1");
    }
    ASSERT_EQ(panel()->content(), Content::nothingLeft);
    click(QStringLiteral("occlusion.enlargeFigure"));
    expectPicturesMatch("nothing left, the figure enlarged");
}

// Started by the keyboard, the run leaves it on the board: on the clean step's Keep once the figure
// is read, and Return keeps the clean labels; never on the sheet's Close, where Return would leave.
TEST_F(OcclusionBoardTest, StartedByTheKeyboardTheBoardTakesIt)
{
    flow = std::make_unique<OcclusionFlowView>(flowInputs(repository, clock));
    flow->resize(860, 1400);
    flow->show();
    flow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
    model = flow->viewModel();
    ASSERT_TRUE(processEventsUntil([&] { return !model->candidates().isEmpty(); }));
    model->togglePick(model->candidates().first());
    QWidget* start = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (start = shown(QStringLiteral("occlusion.start"))) && start->isEnabled(); }));
    start->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && focus->objectName() == QStringLiteral("occlusion.keepAll");
    })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nowhere");
    id = model->currentFigure()->id;
    press(Qt::Key_Return);
    EXPECT_TRUE(figure().cleanDone) << "Return keeps the clean labels";
}

// Started by the keyboard in a window too low for the whole clean step: the keyboard lands on Keep
// below the fold while the figure shows, and the first Tab only shows it there, ringed; from
// there Tab goes round the sheet and back, never stopping on the panel itself, where no key would
// act, and the clean labels are one stop that Down and Up walk.
TEST_F(OcclusionBoardTest, StartedByTheKeyboardTheFirstTabShowsKeepAndTheCleanRowsAreWalkedByArrows)
{
    flow.reset();
    QWidget window;
    window.resize(1080, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    OcclusionFlowView::Inputs inputs = flowInputs(repository, clock);
    inputs.dismiss = {};
    auto* view = new OcclusionFlowView(std::move(inputs));
    SorvelSheetHost::present(&window, view);
    model = view->viewModel();
    const auto press = [&](Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(window.windowHandle(), key, modifiers);
        settleOrFail();
    };
    const auto settle = [] { settleOrFail(); };
    const auto shown = [view](const QString& name) { return shownIn(view, name); };
    ASSERT_TRUE(processEventsUntil([&] { return !model->candidates().isEmpty(); }));
    model->togglePick(model->candidates().first());
    QWidget* start = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (start = shown(QStringLiteral("occlusion.start"))) && start->isEnabled(); }));
    start->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    ASSERT_TRUE(processEventsUntil([&] { return focused() == QStringLiteral("occlusion.keepAll"); })) << focused().toStdString();
    settle();
    auto* column = shownIn<QScrollArea>(view, QStringLiteral("occlusion.review.scroll"));
    ASSERT_NE(column, nullptr);
    QWidget* keep = QApplication::focusWidget();
    const auto inView = [&] {
        return column->viewport()->rect().contains(QRect(keep->mapTo(column->viewport(), QPoint()), keep->size()));
    };
    ASSERT_FALSE(inView()) << "the window is low enough to keep Keep below the fold as the figure opens";

    press(Qt::Key_Tab);
    EXPECT_EQ(focused(), QStringLiteral("occlusion.keepAll")) << "the first Tab moved on from a Keep never seen";
    EXPECT_TRUE(inView());
    EXPECT_TRUE(KeyboardConventions::hasRing(keep));

    QStringList stops;
    for (int tab = 0; tab < 40; ++tab) {
        press(Qt::Key_Tab);
        stops << focused();
        if (focused() == QStringLiteral("occlusion.keepAll"))
            break;
    }
    ASSERT_EQ(stops.last(), QStringLiteral("occlusion.keepAll")) << stops.join(u' ').toStdString();
    EXPECT_FALSE(stops.contains(QStringLiteral("occlusion.queue"))) << stops.join(u' ').toStdString();
    const auto onARow = [](const QString& name) { return name.startsWith(QLatin1String("occlusion.ask.")) || name.startsWith(QLatin1String("occlusion.cleanRow.")); };
    ASSERT_EQ(std::count_if(stops.cbegin(), stops.cend(), onARow), 1) << stops.join(u' ').toStdString();

    press(Qt::Key_Tab, Qt::ShiftModifier);
    ASSERT_TRUE(onARow(focused())) << focused().toStdString();
    QStringList walked{focused()};
    for (int step = 0; step < 8; ++step) {
        press(Qt::Key_Down);
        if (walked.contains(focused()))
            break;
        walked << focused();
    }
    EXPECT_EQ(walked.size(), model->currentFigure()->cleanLabels().size()) << walked.join(u' ').toStdString();
    press(Qt::Key_Up);
    EXPECT_EQ(focused(), walked.value(walked.size() - 2));
}

// The card's keys work as soon as the queue shows, wherever on the board the keyboard is (the make
// bar, the rail), not only after a click on the card; the keyboard comes onto the card's Cover.
TEST_F(OcclusionBoardTest, TheCardsKeysWorkFromAnywhereOnTheBoard)
{
    keepAllClean();
    ASSERT_EQ(panel()->content(), Content::card);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("occlusion.cover")) << "the card's next step";
    QWidget* legend = shown(QStringLiteral("occlusion.keys"));
    ASSERT_NE(legend, nullptr) << "the card names its keys";
    QStringList keys;
    for (const OcclusionKeyBadge* badge : legend->findChildren<OcclusionKeyBadge*>())
        keys << badge->key();
    EXPECT_EQ(keys, (QStringList{"1", "2", "3"}));
    for (const char* elsewhere : {"occlusion.make", "occlusion.rail.3"}) {
        SCOPED_TRACE(elsewhere);
        QWidget* control = shown(QString::fromLatin1(elsewhere));
        ASSERT_NE(control, nullptr);
        control->setFocus(Qt::TabFocusReason);
        const QString current = figure().currentLabel()->id;
        press(Qt::Key_3);
        EXPECT_EQ(figure().label(current)->state, State::visible) << "3 leaves it visible";
        EXPECT_NE(figure().currentLabel()->id, current);
    }
}

// The board's parts are built once and follow the session and the board in place (a label decided,
// a mark shown, the picture come, reading going on): the keyboard stays on the very control the
// learner was on, and an open "Join with another piece" stays open; only the next label's card
// starts over (its nearby labels closed), the keyboard on the same control.
TEST_F(OcclusionBoardTest, ARedrawKeepsTheKeyboardWhereItWasAndTheJoinListOpen)
{
    keepAllClean();
    const auto hideMarks = [this] { model->changeBoard([](OcclusionBoardState& board) { board.showHidden = !board.showHidden; }); };
    const auto nearbyShown = [&] {
        for (QWidget* pick : flow->findChildren<QWidget*>())
            if (pick->objectName().startsWith(QStringLiteral("occlusion.nearby.")) && pick->isVisible())
                return true;
        return false;
    };
    click(QStringLiteral("occlusion.joinOther"));
    shown(QStringLiteral("occlusion.leave"))->setFocus(Qt::TabFocusReason);
    hideMarks();
    settle();
    ASSERT_NE(shown<QAbstractButton>(QStringLiteral("occlusion.joinOther")), nullptr);
    EXPECT_TRUE(shown<QAbstractButton>(QStringLiteral("occlusion.joinOther"))->isChecked());
    EXPECT_TRUE(nearbyShown()) << "the nearby labels stay listed";
    const QString current = figure().currentLabel()->id;
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); // Leave visible
    settle();
    ASSERT_NE(figure().currentLabel()->id, current);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("occlusion.leave"));
    EXPECT_TRUE(panel()->isAncestorOf(QApplication::focusWidget()));
    auto* nextJoin = shown<QAbstractButton>(QStringLiteral("occlusion.joinOther"));
    ASSERT_NE(nextJoin, nullptr);
    EXPECT_FALSE(nextJoin->isChecked());

    const auto decide = [this] { model->decideCurrent(State::visible, std::nullopt); };
    const std::pair<QString, std::function<void()>> cases[] = {
        {QStringLiteral("occlusion.leave"), hideMarks},
        {QStringLiteral("occlusion.rail.3"), decide},
        {QStringLiteral("occlusion.make"), decide},
    };
    for (const auto& [name, change] : cases) {
        SCOPED_TRACE(name.toStdString());
        QWidget* before = shown(name);
        ASSERT_NE(before, nullptr);
        ASSERT_TRUE(before->isEnabled());
        before->setFocus(Qt::TabFocusReason);
        settle();
        const QPointer<QWidget> old = before;
        change();
        settle();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        EXPECT_EQ(focus->objectName(), name);
        EXPECT_EQ(focus, old.data()) << "kept, not drawn again";
    }
}

TEST_F(OcclusionBoardTest, APickedLabelIsFixedAndAMissedLabelIsDrawnAndNamed)
{
    keepAllClean();
    click(QStringLiteral("occlusion.enlargeFigure"));
    click(QStringLiteral("occlusion.mark.m0"));
    ASSERT_EQ(model->board().pick, QStringLiteral("m0"));
    click(QStringLiteral("occlusion.pickedFix"));
    ASSERT_EQ(panel()->content(), Content::fixTarget);
    auto* field = shown<QLineEdit>(QStringLiteral("occlusion.answerField"));
    ASSERT_NE(field, nullptr);
    field->clear();
    QTest::keyClicks(field, QStringLiteral("   "));
    EXPECT_FALSE(shown(QStringLiteral("occlusion.saveFixTarget"))->isEnabled()) << "a blank answer cannot be saved";
    QTest::keyClicks(field, QStringLiteral("Aortic arch"));
    click(QStringLiteral("occlusion.saveFixTarget"));
    EXPECT_EQ(figure().label(QStringLiteral("m0"))->text, QStringLiteral("Aortic arch"));

    // Draw mode from the board's menu; a drag on the figure leaves the box, its answer names it.
    QAction* missed = nullptr;
    for (QAction* action : flow->findChildren<QAction*>(QStringLiteral("occlusion.missedLabel")))
        missed = action;
    ASSERT_NE(missed, nullptr);
    missed->trigger();
    settle();
    ASSERT_EQ(panel()->content(), Content::draw);
    QWidget* surface = shown(QStringLiteral("occlusion.drawSurface"));
    ASSERT_NE(surface, nullptr);
    const QPoint from(surface->width() / 10, surface->height() / 5);
    const QPoint to(surface->width() * 3 / 10, surface->height() * 2 / 5);
    QTest::mousePress(surface, Qt::LeftButton, {}, from);
    QTest::mouseMove(surface, (from + to) / 2);
    QTest::mouseMove(surface, to);
    QTest::mouseRelease(surface, Qt::LeftButton, {}, to);
    settle();
    ASSERT_TRUE(model->board().draft);
    EXPECT_NEAR(model->board().draft->x, 0.1, 0.01);
    EXPECT_NEAR(model->board().draft->w, 0.2, 0.01);
    field = shown<QLineEdit>(QStringLiteral("occlusion.answerField"));
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->text().isEmpty());
    QTest::keyClicks(field, QStringLiteral("Apex"));
    press(Qt::Key_Return);
    bool found = false;
    for (const OcclusionLabel& label : figure().labels)
        found = found || (label.text == QStringLiteral("Apex") && label.state == State::cover && label.id.startsWith(u"drawn-"));
    EXPECT_TRUE(found) << table(figure()).join(u'\n').toStdString();
    EXPECT_FALSE(model->board().drawing);
}

TEST_F(OcclusionBoardTest, CtrlReturnMakesOnlyWhenTheBarCanAndTheToastUndoesOrRetries)
{
    // Nothing covered yet: leave every clean label to be checked and see them all visible.
    for (const OcclusionLabel& label : figure().cleanLabels())
        model->toggleAsk(label.id);
    model->keepClean();
    while (model->currentFigure()->currentLabel())
        model->decideCurrent(State::visible, std::nullopt);
    settle();
    click(QStringLiteral("occlusion.queue")); // the learner works in the panel
    ASSERT_FALSE(shown(QStringLiteral("occlusion.make"))->isEnabled());
    press(Qt::Key_Return, Qt::ControlModifier);
    EXPECT_FALSE(repository->calls().contains(QStringLiteral("cards")));

    model->changeBoard([](OcclusionBoardState& board) { board.pick = QStringLiteral("m2"); });
    model->coverPicked();
    settle();
    press(Qt::Key_Return, Qt::ControlModifier);
    // The toast's strip shows it a turn after the model has it.
    ThemedText* toast = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (toast = shown<ThemedText>(QStringLiteral("occlusion.toast"))) != nullptr; }));
    EXPECT_EQ(toast->text(), QStringLiteral("1 card made from Heart"));
    ASSERT_TRUE(processEventsUntil([&] { return model->stage() == Stage::done; })) << "the only figure: on to the summary";
    click(QStringLiteral("occlusion.undoMake"));
    ASSERT_TRUE(processEventsUntil([&] { return !figure().made; }));

    // A make whose undo cannot delete its card offers Retry.
    click(QStringLiteral("occlusion.done.figure.3"));
    ASSERT_EQ(model->stage(), Stage::review);
    click(QStringLiteral("occlusion.queue"));
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return model->toast().has_value() && figure().made; }));
    repository->deleteCards = [](const QList<QString>& ids) { return ids; };
    click(QStringLiteral("occlusion.undoMake"));
    ASSERT_TRUE(processEventsUntil([&] { return model->toast() && model->toast()->failed; }));
    // The toast's strip shows the failed toast a turn after the model has it.
    QAbstractButton* retry = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        retry = shown<QAbstractButton>(QStringLiteral("occlusion.undoMake"));
        return retry && retry->text() == QStringLiteral("Retry");
    }));
    repository->deleteCards = {};
    click(QStringLiteral("occlusion.undoMake"));
    ASSERT_TRUE(processEventsUntil([&] { return !model->toast() && !figure().made; }));
}

// Choosing what the bar makes, or its card style, moves none of its controls: the choice pill
// keeps the width of its widest title, so the Make button beside it keeps its size too.
TEST_F(OcclusionBoardTest, TheMakeBarsControlsKeepTheirPlacesAcrossItsChoices)
{
    keepAllClean();
    QWidget* make = shown(QStringLiteral("occlusion.make"));
    QWidget* settings = shown(QStringLiteral("occlusion.makeSettings"));
    ASSERT_TRUE(make && settings);
    const auto places = [&] {
        return QList<QRect>{QRect(make->mapTo(flow.get(), QPoint()), make->size()),
                            QRect(settings->mapTo(flow.get(), QPoint()), settings->size())};
    };
    const QList<QRect> first = places();
    const struct {
        OcclusionMode mode;
        OcclusionProduct product;
    } choices[] = {{OcclusionMode::hideAllGuessOne, OcclusionProduct::quiz},
                   {OcclusionMode::hideOneGuessOne, OcclusionProduct::quiz},
                   {OcclusionMode::hideOneGuessOne, OcclusionProduct::flashcards},
                   {OcclusionMode::hideAllGuessOne, OcclusionProduct::flashcards}};
    for (const auto& choice : choices) {
        SCOPED_TRACE((toRaw(choice.mode) + u' ' + toRaw(choice.product)).toStdString());
        model->setMode(choice.mode);
        model->setProduct(choice.product);
        settle();
        EXPECT_EQ(places(), first);
    }
}

// The clean step's Keep takes the step's width: unticking a label retitles it ("Keep all 5",
// "Keep 4, check 1") and moves it not at all.
TEST_F(OcclusionBoardTest, TheCleanStepsKeepStaysPutAsItsTitleChanges)
{
    QWidget* keep = shown(QStringLiteral("occlusion.keepAll"));
    ASSERT_NE(keep, nullptr);
    const QRect before(keep->mapTo(flow.get(), QPoint()), keep->size());
    model->toggleAsk(figure().cleanLabels().first().id);
    settle();
    EXPECT_EQ(static_cast<QAbstractButton*>(keep)->text(), QStringLiteral("Keep 4, check 1"));
    EXPECT_EQ(QRect(keep->mapTo(flow.get(), QPoint()), keep->size()), before);
}

// The make's toast gives the learner its whole time on screen: time that ran before it showed (a
// summary slow to draw) is none of it.
TEST_F(OcclusionBoardTest, TheMakeToastsTimeRunsFromWhenItShows)
{
    using namespace std::chrono_literals;
    coverEveryLabel();
    QWidget* strip = shown(QStringLiteral("occlusion.toasts"));
    ASSERT_NE(strip, nullptr);
    strip->hide();
    click(QStringLiteral("occlusion.queue"));
    press(Qt::Key_Return, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntil([&] { return model->toast() && figure().made; }, 30s));
    settle();
    clock->advance(OcclusionFlowViewModel::toastLifetime * 2);
    settle();
    EXPECT_TRUE(model->toast().has_value()) << "the toast's time ran out before it showed";
    strip->show();
    // Its time starts as it shows: the timer sleeps before time moves.
    ASSERT_TRUE(processEventsUntil([&] {
        return clock->requestedSleeps().count(std::chrono::nanoseconds(OcclusionFlowViewModel::toastLifetime)) > 0;
    }, 30s));
    clock->advance(OcclusionFlowViewModel::toastLifetime - 1s);
    settle();
    EXPECT_TRUE(model->toast().has_value()) << "gone before its time on screen";
    clock->advance(2s);
    EXPECT_TRUE(processEventsUntil([&] { return !model->toast(); }, 30s)) << "its time on screen ran out";
}

// The make's toast waits past its time while the keyboard is on it, so its Undo can still be
// pressed; once the keyboard leaves, a toast whose time ran out goes.
TEST_F(OcclusionBoardTest, TheMakeToastWaitsWhileTheKeyboardIsOnIt)
{
    using namespace std::chrono_literals;
    coverEveryLabel();
    const auto makeAndHold = [&] {
        click(QStringLiteral("occlusion.queue"));
        press(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(processEventsUntil([&] { return model->toast() && figure().made; }, 30s));
        QWidget* undo = nullptr;
        ASSERT_TRUE(processEventsUntil([&] { return (undo = shown(QStringLiteral("occlusion.undoMake"))) != nullptr; }, 30s));
        undo->setFocus(Qt::TabFocusReason);
        ASSERT_TRUE(processEventsUntil([&] {
            return clock->requestedSleeps().count(std::chrono::nanoseconds(OcclusionFlowViewModel::toastLifetime)) > 0;
        }, 30s));
        clock->advance(OcclusionFlowViewModel::toastLifetime + 1s);
        ASSERT_TRUE(processEventsUntil([&] { return model->toastOverdue(); }, 30s));
        EXPECT_TRUE(model->toast().has_value());
        EXPECT_NE(shown(QStringLiteral("occlusion.undoMake")), nullptr);
    };
    makeAndHold();
    ASSERT_TRUE(QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("occlusion.undoMake"));
    press(Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return !figure().made; }, 30s)) << "the Undo reached late still undoes";

    click(QStringLiteral("occlusion.done.figure.3"));
    ASSERT_EQ(model->stage(), Stage::review);
    makeAndHold();
    shown(QStringLiteral("occlusion.dismissToast"))->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(model->toast().has_value()) << "still on the toast";
    shown(QStringLiteral("occlusion.done"))->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(processEventsUntil([&] { return !model->toast(); }, 30s)) << "the keyboard left a toast whose time ran out";
    EXPECT_TRUE(figure().made);
}

// A learner who goes for the make's Undo by Tab gets there however long each Tab takes them: the
// toast waits while they are on their way, the pointer over it holds it too, and once they have
// gone past it (or do something else) a toast whose time ran out goes.
TEST_F(OcclusionBoardTest, TheMakeToastWaitsForALearnerOnTheWayToItsUndo)
{
    using namespace std::chrono_literals;
    coverEveryLabel();
    const auto make = [&] {
        click(QStringLiteral("occlusion.queue"));
        press(Qt::Key_Return, Qt::ControlModifier);
        ASSERT_TRUE(processEventsUntil([&] { return model->toast() && figure().made && shown(QStringLiteral("occlusion.undoMake")); }, 30s));
    };
    const auto runOutTheToastsTime = [&] {
        ASSERT_TRUE(processEventsUntil([&] {
            return clock->requestedSleeps().count(std::chrono::nanoseconds(OcclusionFlowViewModel::toastLifetime)) > 0;
        }, 30s));
        clock->advance(OcclusionFlowViewModel::toastLifetime + 1s);
        settle();
    };
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    make();
    int tabs = 0;
    for (; tabs < 12 && focusName() != QStringLiteral("occlusion.undoMake"); ++tabs) {
        press(Qt::Key_Tab);
        runOutTheToastsTime();
        ASSERT_TRUE(model->toast().has_value()) << "the toast went on Tab " << tabs + 1 << ", the keyboard on " << focusName().toStdString();
    }
    ASSERT_EQ(focusName(), QStringLiteral("occlusion.undoMake")) << "Tab reaches the toast's Undo";
    press(Qt::Key_Return);
    EXPECT_TRUE(processEventsUntil([&] { return !figure().made; }, 30s)) << "its Undo, reached late, still undoes";

    // Under the pointer it waits too, and goes once the pointer leaves it.
    click(QStringLiteral("occlusion.done.figure.3"));
    ASSERT_EQ(model->stage(), Stage::review);
    make();
    QWidget* toast = shown(QStringLiteral("occlusion.toastBar"));
    ASSERT_NE(toast, nullptr);
    QWidget* undo = shown(QStringLiteral("occlusion.undoMake"));
    ASSERT_NE(undo, nullptr);
    QMouseEvent move(QEvent::MouseMove, QPointF(2, 2), undo->mapToGlobal(QPointF(2, 2)), Qt::NoButton, Qt::NoButton, {});
    QApplication::sendEvent(undo, &move);
    runOutTheToastsTime();
    EXPECT_TRUE(model->toast().has_value()) << "the toast went from under the pointer";
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(toast, &leave);
    EXPECT_TRUE(processEventsUntil([&] { return !model->toast(); }, 30s)) << "the pointer left a toast whose time ran out";
    EXPECT_TRUE(figure().made);
}

TEST_F(OcclusionBoardTest, ASummaryRowReopensItsFigureAndRetryMakesAFailedOneAgain)
{
    std::atomic<bool> refuse = true;
    repository->createCards = [&](const OcclusionCreateRequest& request) -> OcclusionCardsResult {
        if (refuse)
            throw Refused();
        return {request.masks.size(), QList<QString>(request.masks.size(), QStringLiteral("c"))};
    };
    keepAllClean();
    click(QStringLiteral("occlusion.make"));
    ASSERT_TRUE(processEventsUntil([&] { return figure().commit.kind == OcclusionReviewFigure::Commit::Kind::failed; }));
    EXPECT_NE(shown(QStringLiteral("occlusion.makeError")), nullptr);
    // Leaving with the failure unaccepted lands on the summary, where the figure can be retried.
    model->finishSaving({}, [](bool) {});
    ASSERT_EQ(model->stage(), Stage::done);
    refuse = false;
    click(QStringLiteral("occlusion.done.retry"));
    ASSERT_TRUE(processEventsUntil([&] { return figure().made.has_value(); }));
    EXPECT_EQ(model->stage(), Stage::done) << "a retry from the summary stays there";
    auto* status = shown<ThemedText>(QStringLiteral("occlusion.done.status.3"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("5 cards"));
    click(QStringLiteral("occlusion.done.figure.3"));
    EXPECT_EQ(model->stage(), Stage::review);
    EXPECT_NE(shown(QStringLiteral("occlusion.board")), nullptr);
}

} // namespace

// The board as the app shows it, in a sheet over a small window: Escape takes back one step at a
// time wherever the keyboard is (the picked label, then the enlarged figure, as a click on the
// figure leaves the keyboard on the sheet), and leaving with covers not made asks first.
TEST_F(OcclusionBoardTest, EscapeTakesBackOneStepWhereverTheKeyboardIsAndLeavingAsks)
{
    flow.reset();
    QWidget window;
    window.resize(1080, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    OcclusionFlowView::Inputs inputs = flowInputs(repository, clock);
    inputs.dismiss = {};
    auto* view = new OcclusionFlowView(std::move(inputs));
    const QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, view);
    model = view->viewModel();
    ASSERT_TRUE(processEventsUntil([&] { return !model->candidates().isEmpty(); }));
    model->togglePick(model->candidates().first());
    model->start();
    ASSERT_TRUE(processEventsUntil([&] { return model->currentFigure().has_value(); }));
    clickIn(view, QStringLiteral("occlusion.keepAll"));
    model->decideCurrent(State::cover, std::nullopt);
    const auto escape = [&] {
        QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
        settle();
    };
    // Where the keyboard is as Escape comes: left where the click put it, or on a control.
    for (const char* keyboard : {"", "occlusion.pickedFix", "occlusion.collapseFigure", "occlusion.make"}) {
        SCOPED_TRACE(keyboard);
        clickIn(view, QStringLiteral("occlusion.enlargeFigure"));
        clickIn(view, QStringLiteral("occlusion.mark.m1"));
        ASSERT_EQ(model->board().pick, QStringLiteral("m1"));
        if (*keyboard) {
            QWidget* control = shownIn(view, QString::fromLatin1(keyboard));
            ASSERT_NE(control, nullptr);
            control->setFocus(Qt::TabFocusReason);
        }
        escape();
        ASSERT_TRUE(host) << "the sheet went with its covers";
        EXPECT_FALSE(model->board().pick) << "the pick is taken back first";
        EXPECT_TRUE(model->board().figureOpen);
        escape();
        ASSERT_TRUE(host);
        EXPECT_FALSE(model->board().figureOpen) << "then the enlarged figure";
        escape();
        ASSERT_TRUE(host);
        EXPECT_TRUE(view->isConfirmingLeave()) << "then leaving asks";
        escape();
        ASSERT_TRUE(host);
        EXPECT_FALSE(view->isConfirmingLeave()) << "Escape on the question keeps going";
    }
}

// The enlarged figure's marks are one Tab stop: Tab round the sheet meets one of them, the arrows
// walk them, Return and Space pick the label as a click does, and the mark keeps the keyboard as
// the board follows the pick. A click on a mark gives the mark itself the keyboard, not the host.
TEST_F(OcclusionBoardTest, TheEnlargedFiguresMarksAreOneTabStopTheArrowsWalk)
{
    flow.reset();
    QWidget window;
    window.resize(1080, 720);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    OcclusionFlowView::Inputs inputs = flowInputs(repository, clock);
    inputs.dismiss = {};
    auto* view = new OcclusionFlowView(std::move(inputs));
    const QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, view);
    model = view->viewModel();
    ASSERT_TRUE(processEventsUntil([&] { return !model->candidates().isEmpty(); }));
    model->togglePick(model->candidates().first());
    model->start();
    ASSERT_TRUE(processEventsUntil([&] { return model->currentFigure().has_value(); }));
    clickIn(view, QStringLiteral("occlusion.keepAll"));
    model->decideCurrent(State::cover, std::nullopt);
    clickIn(view, QStringLiteral("occlusion.enlargeFigure"));
    settleOrFail();
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    const auto onAMark = [&] { return focused().startsWith(QLatin1String("occlusion.mark.")); };

    // Once round the sheet by Tab: one stop among the marks.
    shownIn(view, QStringLiteral("occlusion.collapseFigure"))->setFocus(Qt::TabFocusReason);
    QSet<QWidget*> marksReached;
    QWidget* first = nullptr;
    for (int tab = 0; tab < 80; ++tab) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settleOrFail();
        if (QApplication::focusWidget() == first)
            break;
        if (!first)
            first = QApplication::focusWidget();
        if (onAMark())
            marksReached.insert(QApplication::focusWidget());
    }
    ASSERT_EQ(marksReached.size(), 1) << "Tab reaches the marks as one stop";
    QWidget* mark = *marksReached.begin();
    mark->setFocus(Qt::TabFocusReason);
    settleOrFail();
    EXPECT_TRUE(KeyboardConventions::hasRing(mark));

    // The arrows walk the marks, each label once.
    QSet<QString> walked{focused()};
    for (int step = 0; step < 40; ++step) {
        const QString before = focused();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
        settleOrFail();
        ASSERT_TRUE(onAMark()) << "Right leaves the marks for " << focused().toStdString();
        if (focused() == before)
            break;
        walked.insert(focused());
    }
    ASSERT_GT(walked.size(), 1) << "the arrows reach the other marks";
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Home);
    settleOrFail();
    ASSERT_TRUE(onAMark());

    // Return and Space pick and unpick the label the keyboard is on; it stays on that mark.
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Space}) {
        SCOPED_TRACE(key == Qt::Key_Return ? "Return" : "Space");
        const QString at = focused();
        const QString label = at.mid(QStringLiteral("occlusion.mark.").size());
        const auto current = model->currentFigure()->currentLabel();
        if (current && current->id == label) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Right);
            settleOrFail();
            continue;
        }
        QTest::keyClick(QApplication::focusWidget(), key);
        settleOrFail();
        EXPECT_EQ(model->board().pick, std::optional<QString>(label));
        EXPECT_EQ(focused(), at) << "the mark keeps the keyboard as the board follows its pick";
        QTest::keyClick(QApplication::focusWidget(), key);
        settleOrFail();
        EXPECT_FALSE(model->board().pick.has_value());
        EXPECT_EQ(focused(), at);
    }

    // A click on a mark: the keyboard is on it, not on the sheet's host.
    shownIn(view, QStringLiteral("occlusion.collapseFigure"))->setFocus(Qt::TabFocusReason);
    clickIn(view, QStringLiteral("occlusion.mark.m1"));
    ASSERT_EQ(model->board().pick, QStringLiteral("m1"));
    EXPECT_EQ(focused(), QStringLiteral("occlusion.mark.m1"));
    EXPECT_FALSE(qobject_cast<SorvelSheetHost*>(QApplication::focusWidget()));
    ASSERT_TRUE(host);
}

// In a small window the enlarged figure is taller than the page's room: its Collapse figure comes
// into view whole as the figure opens, not under the make bar at the page's edge.
TEST_F(OcclusionBoardTest, TheEnlargedFiguresCollapseIsWholeInViewInASmallWindow)
{
    flow->resize(620, 560);
    settle();
    ASSERT_NE(shown(QStringLiteral("occlusion.enlargeFigure")), nullptr) << "the board is stacked";
    click(QStringLiteral("occlusion.enlargeFigure"));
    settleOrFail();
    auto* collapse = shown(QStringLiteral("occlusion.collapseFigure"));
    auto* page = shown<QScrollArea>(QStringLiteral("occlusion.review.scroll"));
    ASSERT_NE(collapse, nullptr);
    ASSERT_NE(page, nullptr);
    ASSERT_GT(page->verticalScrollBar()->maximum(), 0) << "the page scrolls";
    const QRect place(collapse->mapTo(page->viewport(), QPoint(0, 0)), collapse->size());
    EXPECT_TRUE(page->viewport()->rect().contains(place))
        << "Collapse figure at " << place.y() << ".." << place.bottom() << " of a page " << page->viewport()->height() << " high";
}
