// A whole image-occlusion run offscreen over the demo session's repository, by mouse and keys:
// three figures picked, each one that has labels reviewed and made, the summary, and Undo from
// the last toast.
#include "SorvelData/Repositories/ImageOcclusionRepositories.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionQueuePanel.h"
#include "SorvelFeatureDocuments/OcclusionTestFakes.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScrollArea>
#include <QLineEdit>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

using Stage = OcclusionFlowViewModel::Stage;
using PositionKind = OcclusionReviewSession::Position::Kind;

class OcclusionDemoRun : public ::testing::Test {
protected:
    void SetUp() override { openFlow(); }

    // A new run over the same demo session, in place of the one open.
    void openFlow()
    {
        OcclusionFlowView::Inputs inputs = flowInputs(repository, clock);
        inputs.onOpenFlashcards = [this](bool study, const QSet<QString>&) { events << QStringLiteral("flashcards %1").arg(study); };
        inputs.pdfCacheDirectory = directory.path();
        inputs.dismiss = [this] { events << QStringLiteral("dismissed"); };
        inputs.dependencies.cardPreview = cardPreview;
        flow.reset();
        readings = 0;
        flow = std::make_unique<OcclusionFlowView>(std::move(inputs));
        flow->resize(860, 900);
        flow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(flow.get()));
        model = flow->viewModel();
    }

    template <class T = QWidget>
    T* shown(const QString& name) const
    {
        return shownIn<T>(flow.get(), name);
    }

    template <class T = QWidget>
    T* waitFor(const QString& name)
    {
        T* found = nullptr;
        processEventsUntil([&] { return (found = shown<T>(name)) != nullptr; });
        EXPECT_NE(found, nullptr) << "never shown: " << name.toStdString();
        return found;
    }

    void click(const QString& name) { clickIn(flow.get(), name); }

    // A click the window places: it reaches whatever lies under the point, as the learner's does.
    void clickThroughWindow(QWidget* widget)
    {
        ASSERT_NE(widget, nullptr);
        auto* scroll = findScroll(widget);
        if (scroll)
            scroll->ensureWidgetVisible(widget);
        settle();
        QTest::mouseClick(flow->windowHandle(), Qt::LeftButton, {}, widget->mapTo(flow.get(), widget->rect().center()));
        settle();
    }

    static QScrollArea* findScroll(QWidget* widget)
    {
        for (QWidget* up = widget->parentWidget(); up; up = up->parentWidget())
            if (auto* area = qobject_cast<QScrollArea*>(up))
                return area;
        return nullptr;
    }

    // Lets the reading of one figure take its 2.5 seconds (with the run's clock ticking).
    void readOneFigure()
    {
        // The run's clock may start its wait only after the screen has handled an event, so events
        // keep flowing while the two waits begin.
        // A toast's timer sleeps too, so the reading is known to wait by its own request.
        const auto readingWaits = [&] {
            return clock->requestedSleeps().count(std::chrono::nanoseconds(DemoImageOcclusionRepository::proposalDelay));
        };
        ASSERT_TRUE(processEventsUntil([&] { return readingWaits() > readings && clock->sleeperCount() >= 2; },
                                       std::chrono::seconds(20)))
            << "the reading and the run's clock wait";
        ++readings;
        clock->advance(DemoImageOcclusionRepository::proposalDelay);
        settleOrFail();
    }

    // Keeps the clean labels (when the check finished), covers every label of the queue with
    // key 1, and makes the figure.
    void reviewAndMake(bool cleanStep)
    {
        if (cleanStep)
            click(QStringLiteral("occlusion.keepAll"));
        auto* panel = waitFor<OcclusionQueuePanel>(QStringLiteral("occlusion.queue"));
        ASSERT_NE(panel, nullptr);
        while (panel->content() == OcclusionQueuePanel::Content::card) {
            QTest::keyClick(panel, Qt::Key_1);
            settle();
        }
        EXPECT_EQ(panel->content(), OcclusionQueuePanel::Content::nothingLeft);
        click(QStringLiteral("occlusion.make"));
        ASSERT_TRUE(processEventsUntil([&] { return model->toast().has_value(); }));
    }

    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<DemoFlashcardsRepository> cards =
        std::make_shared<DemoFlashcardsRepository>([] { return QStringList(); }, clock);
    std::shared_ptr<DemoQuizzesRepository> quizzes = std::make_shared<DemoQuizzesRepository>(clock);
    std::shared_ptr<DemoImageOcclusionRepository> repository = std::make_shared<DemoImageOcclusionRepository>(clock, cards, quizzes);
    QTemporaryDir directory;
    std::unique_ptr<OcclusionFlowView> flow;
    OcclusionFlowViewModel* model = nullptr;
    QStringList events;
    qsizetype readings = 0;
    // The summary's sample card, when a test gives one.
    std::function<QWidget*(const QString&, const QString&)> cardPreview;
};

TEST_F(OcclusionDemoRun, ThreeFiguresArePickedReviewedMadeAndTheLastMakeUndone)
{
    ASSERT_NE(waitFor(QStringLiteral("occlusion.pick.3")), nullptr);
    for (const char* page : {"occlusion.pick.3", "occlusion.pick.5", "occlusion.pick.8"})
        click(QString::fromLatin1(page));
    click(QStringLiteral("occlusion.start"));
    auto* waiting = waitFor<ThemedText>(QStringLiteral("occlusion.wait.status"));
    ASSERT_NE(waiting, nullptr);
    EXPECT_TRUE(waiting->text().startsWith(QStringLiteral("Reading Figure 3.1 Bones of the skull"))) << waiting->text().toStdString();
    EXPECT_NE(waitFor(QStringLiteral("occlusion.rail.3")), nullptr);

    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] { return model->session().position().kind == PositionKind::board; }));
    ASSERT_NE(waitFor(QStringLiteral("occlusion.board")), nullptr);
    reviewAndMake(true);
    EXPECT_EQ(model->toast()->text, QStringLiteral("13 cards made from Figure 3.1 Bones of the skull, lateral view"));

    // The nerves page has no labels and is dropped with a note; the vertebra comes next.
    readOneFigure();
    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] { return model->session().position().kind == PositionKind::board; }));
    EXPECT_NE(waitFor(QStringLiteral("occlusion.skipped.") + model->session().figures()[1].id), nullptr);
    reviewAndMake(true);
    ASSERT_TRUE(processEventsUntil([&] { return model->stage() == Stage::done; }));
    auto* title = waitFor<ThemedText>(QStringLiteral("occlusion.done.title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), QStringLiteral("%1 cards made").arg(model->madeCount()));
    EXPECT_EQ(model->madeCount(), 13 + 7);

    click(QStringLiteral("occlusion.undoMake"));
    ASSERT_TRUE(processEventsUntil([&] { return model->madeCount() == 13; }));
    EXPECT_TRUE(processEventsUntil([&] { return title && shown<ThemedText>(QStringLiteral("occlusion.done.title")) &&
                                                 shown<ThemedText>(QStringLiteral("occlusion.done.title"))->text() ==
                                                     QStringLiteral("13 cards made"); }));
    // The undone figure's covers are not made: leaving asks first.
    click(QStringLiteral("occlusion.done.openFlashcards"));
    ASSERT_TRUE(flow->isConfirmingLeave());
    EXPECT_TRUE(events.isEmpty());
    click(QStringLiteral("occlusion.leave.discard"));
    ASSERT_TRUE(processEventsUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (QStringList{"dismissed", "flashcards 0"}));
}

// Unticking in the clean step changes what a make makes: the bar and the leave question say the
// same count, and the make makes it.
TEST_F(OcclusionDemoRun, UntickingACleanLabelCountsTheSameOnTheBarAndOnLeaving)
{
    ASSERT_NE(waitFor(QStringLiteral("occlusion.pick.3")), nullptr);
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.start"));
    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] { return model->session().position().kind == PositionKind::board; }));
    auto* make = waitFor<SorvelButton>(QStringLiteral("occlusion.make"));
    ASSERT_NE(make, nullptr);
    const auto current = model->currentFigure();
    ASSERT_TRUE(current && !current->cleanDone && !current->cleanLabels().isEmpty());
    const qint64 before = model->leaveSummary().unmadeCount;
    model->toggleAsk(current->cleanLabels().first().id);
    settle();
    const qint64 after = model->leaveSummary().unmadeCount;
    EXPECT_EQ(after, before - 1);
    EXPECT_EQ(make->text(), QStringLiteral("Make %1 cards").arg(after));
}

// A figure made into a quiz, and one dropped for having no labels, are marked so on the pick
// screen of every later run of the session, whether or not a run between picked them again.
TEST_F(OcclusionDemoRun, AFigureMadeIntoAQuizOrDroppedIsMarkedInEveryLaterRun)
{
    ASSERT_NE(waitFor(QStringLiteral("occlusion.pick.3")), nullptr);
    for (const char* mark : {"occlusion.pick.hasQuizzes", "occlusion.pick.noLabels"})
        EXPECT_EQ(shown(QString::fromLatin1(mark)), nullptr) << "nothing made or read yet: " << mark;
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.pick.5"));
    click(QStringLiteral("occlusion.start"));
    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] { return model->session().position().kind == PositionKind::board; }));
    model->setProduct(OcclusionProduct::quiz);
    reviewAndMake(true);
    // The nerves page is read next, has no labels and is dropped.
    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] {
        return model->session().figures().size() == 2
               && model->session().figures()[1].phase.kind == OcclusionReviewFigure::Phase::Kind::dropped;
    }));
    settleOrFail();

    // The next run, then one after a run that picked neither.
    for (const char* run : {"the next run", "a later run"}) {
        SCOPED_TRACE(run);
        openFlow();
        const auto markOf = [&](const char* row, const char* mark) -> QString {
            auto* text = shownIn<ThemedText>(waitFor(QString::fromLatin1(row)), QString::fromLatin1(mark));
            return text ? text->text() : QString();
        };
        EXPECT_EQ(markOf("occlusion.pick.3", "occlusion.pick.hasQuizzes"), QStringLiteral("Already has 1 quiz"));
        EXPECT_EQ(markOf("occlusion.pick.3", "occlusion.pick.hasCards"), QString()) << "a quiz is no cards";
        EXPECT_EQ(markOf("occlusion.pick.3", "occlusion.pick.noLabels"), QString());
        EXPECT_EQ(markOf("occlusion.pick.5", "occlusion.pick.noLabels"), QStringLiteral("Dropped before: it had no labels"));
        EXPECT_EQ(markOf("occlusion.pick.5", "occlusion.pick.hasQuizzes"), QString());
        EXPECT_EQ(markOf("occlusion.pick.8", "occlusion.pick.noLabels"), QString()) << "a figure never read";
    }
}

// A figure picked again in a later run is marked with the cards it has, and the run says, on the
// pick screen and over the Make button, that making it again adds a second set beside them.
TEST_F(OcclusionDemoRun, AFigurePickedAgainSaysTheCardsItAlreadyHas)
{
    ASSERT_NE(waitFor(QStringLiteral("occlusion.pick.3")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("occlusion.pick.hasCards")), nullptr) << "nothing made yet";
    click(QStringLiteral("occlusion.pick.3"));
    EXPECT_EQ(shown(QStringLiteral("occlusion.pickHasCards")), nullptr);
    click(QStringLiteral("occlusion.start"));
    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] { return model->session().position().kind == PositionKind::board; }));
    auto* status = shown<ThemedText>(QStringLiteral("occlusion.makeStatus"));
    EXPECT_TRUE(!status || !status->text().contains(QStringLiteral("already"))) << "a first make says nothing of others";
    reviewAndMake(true);
    ASSERT_TRUE(processEventsUntil([&] { return model->stage() == Stage::done; }));

    openFlow();
    auto* row = waitFor(QStringLiteral("occlusion.pick.3"));
    ASSERT_NE(row, nullptr);
    auto* has = shownIn<ThemedText>(row, QStringLiteral("occlusion.pick.hasCards"));
    ASSERT_NE(has, nullptr);
    EXPECT_EQ(has->text(), QStringLiteral("Already has 13 cards"));
    EXPECT_EQ(shownIn(waitFor(QStringLiteral("occlusion.pick.5")), QStringLiteral("occlusion.pick.hasCards")), nullptr);
    click(QStringLiteral("occlusion.pick.5"));
    EXPECT_EQ(shown(QStringLiteral("occlusion.pickHasCards")), nullptr);
    click(QStringLiteral("occlusion.pick.3"));
    auto* notice = shown<ThemedText>(QStringLiteral("occlusion.pickHasCards"));
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->text(), QStringLiteral("1 picked figure already has cards: making it again adds a second set beside them."));
    click(QStringLiteral("occlusion.pick.5"));
    click(QStringLiteral("occlusion.start"));
    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] { return model->session().position().kind == PositionKind::board; }));
    click(QStringLiteral("occlusion.keepAll"));
    status = waitFor<ThemedText>(QStringLiteral("occlusion.makeStatus"));
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->text(), QStringLiteral("This figure already has 13 cards; these are made beside them."));
}

// In a sheet as small as a 1080 x 720 window gives, each figure's board opens at its top, its
// title and figure in view, with the keyboard on its next step below them (Keep all, on the first
// figure and on the next) unscrolled to; the learner's first key brings that step in. A label's card then
// shows its buttons and its swipe hint whole above the make bar.
TEST_F(OcclusionDemoRun, AtTheSmallWindowEachBoardOpensAtItsTopAndALabelsCardShowsItsSwipeHintWhole)
{
    flow->resize(640, 650);
    flow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
    ASSERT_NE(waitFor(QStringLiteral("occlusion.pick.3")), nullptr);
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.pick.8"));
    click(QStringLiteral("occlusion.start"));
    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] { return model->session().position().kind == PositionKind::board; }));
    auto* column = shown<QScrollArea>(QStringLiteral("occlusion.review.scroll"));
    ASSERT_NE(column, nullptr);
    // Whether the widget lies whole inside the column's viewport.
    const auto inView = [&](const QString& name) {
        QWidget* widget = shown(name);
        if (!widget)
            return false;
        const QRect place(widget->mapTo(column->viewport(), QPoint(0, 0)), widget->size());
        return column->viewport()->rect().contains(place);
    };
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // Opened at its top with the keyboard on `step`, which the first key brings into view.
    const auto opensAtItsTop = [&](const char* step) {
        ASSERT_TRUE(processEventsUntil([&] { return focusName() == QLatin1String(step); })) << "the keyboard is on " << focusName().toStdString();
        settle();
        EXPECT_EQ(column->verticalScrollBar()->value(), 0) << "the board opened scrolled";
        EXPECT_TRUE(inView(QStringLiteral("occlusion.boardTitle"))) << "the figure's title";
        EXPECT_FALSE(inView(QString::fromLatin1(step))) << "in view anyway: the sheet shows too much to tell";
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        settle();
        EXPECT_TRUE(inView(QString::fromLatin1(step))) << "the first key shows where the keyboard is";
        EXPECT_EQ(focusName(), QLatin1String(step));
    };
    opensAtItsTop("occlusion.keepAll");
    click(QStringLiteral("occlusion.keepAll"));
    ASSERT_NE(waitFor(QStringLiteral("occlusion.swipeHint")), nullptr);
    settle();
    EXPECT_TRUE(inView(QStringLiteral("occlusion.swipeHint"))) << "the swipe hint, whole";
    EXPECT_TRUE(inView(QStringLiteral("occlusion.cover")));

    // Made, the first figure hands the board to the vertebra, whose check opens on its first card
    // once its kept labels are kept.
    reviewAndMake(false);
    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] {
        return model->currentFigure() && model->currentFigure()->pageIndex == 7 && shown(QStringLiteral("occlusion.keepAll"));
    }));
    opensAtItsTop("occlusion.keepAll");
    click(QStringLiteral("occlusion.keepAll"));
    ASSERT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("occlusion.swipeHint")) != nullptr; }));
    settle();
    EXPECT_TRUE(inView(QStringLiteral("occlusion.swipeHint"))) << "the next figure's swipe hint, whole";
    EXPECT_TRUE(inView(QStringLiteral("occlusion.cover")));
}

// The keyboard lands on the new board's step below the fold while the column shows the figure: a
// first Tab only shows it there, and the next Tab takes it to the make bar under the column, which
// stays where it shows, not scrolled to the step the keyboard left.
TEST_F(OcclusionDemoRun, TabOntoTheMakeBarShowsTheUnseenStepFirstAndThenLeavesTheColumnWhereItIs)
{
    flow->resize(640, 650);
    flow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
    ASSERT_NE(waitFor(QStringLiteral("occlusion.pick.3")), nullptr);
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.start"));
    readOneFigure();
    auto* column = shown<QScrollArea>(QStringLiteral("occlusion.review.scroll"));
    ASSERT_NE(column, nullptr);
    ASSERT_TRUE(processEventsUntil([] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("occlusion.keepAll");
    }));
    // The keyboard landed on the column's last stop, as on a board whose clean step ends it.
    QWidget* make = shown(QStringLiteral("occlusion.make"));
    ASSERT_NE(make, nullptr);
    QWidget* last = make->previousInFocusChain();
    while (last != make && !(column->isAncestorOf(last) && last->isVisible() && (last->focusPolicy() & Qt::TabFocus)))
        last = last->previousInFocusChain();
    ASSERT_NE(last, make);
    last->setFocus(Qt::OtherFocusReason);
    settle();
    ASSERT_EQ(column->verticalScrollBar()->value(), 0);
    const auto inView = [&] {
        return column->viewport()->rect().contains(QRect(last->mapTo(column->viewport(), QPoint()), last->size()));
    };
    ASSERT_FALSE(inView());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    ASSERT_EQ(QApplication::focusWidget(), last) << "Tab went on from a step the learner never saw";
    EXPECT_TRUE(inView());
    const int shownAt = column->verticalScrollBar()->value();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    settle();
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    ASSERT_FALSE(column->isAncestorOf(focus)) << "Tab stayed in the column, on " << focus->objectName().toStdString();
    EXPECT_EQ(column->verticalScrollBar()->value(), shownAt) << "the column jumped to the step the keyboard left";
}

// Made by the keyboard, the last figure's summary opens at its top, its title in view, with the
// keyboard on its first way on (Study flashcards), not on the sample's Show answer below.
TEST_F(OcclusionDemoRun, TheSummaryOpensAtItsTopOnItsFirstWayOn)
{
    cardPreview = [](const QString&, const QString&) -> QWidget* { return new QWidget; };
    openFlow();
    flow->resize(640, 650);
    flow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.start"));
    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] { return model->session().position().kind == PositionKind::board; }));
    click(QStringLiteral("occlusion.keepAll"));
    auto* panel = waitFor<OcclusionQueuePanel>(QStringLiteral("occlusion.queue"));
    ASSERT_NE(panel, nullptr);
    while (panel->content() == OcclusionQueuePanel::Content::card) {
        QTest::keyClick(panel, Qt::Key_1);
        settle();
    }
    QWidget* make = waitFor(QStringLiteral("occlusion.make"));
    ASSERT_NE(make, nullptr);
    make->setFocus(Qt::TabFocusReason);
    QTest::keyClick(make, Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return model->stage() == Stage::done && shown(QStringLiteral("occlusion.done.study")); }));
    settle();
    EXPECT_TRUE(processEventsUntil([&] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QLatin1String("occlusion.done.study");
    })) << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    ASSERT_NE(shown(QStringLiteral("occlusion.done.showAnswer")), nullptr) << "the sample's own control";
    auto* page = shown<QScrollArea>(QStringLiteral("occlusion.done.scroll"));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->verticalScrollBar()->value(), 0) << "the summary opened scrolled";
}

// The make's toast lies in the flow's own strip: the summary's buttons do not move when it goes six
// seconds later, and it covers none of them while it shows.
TEST_F(OcclusionDemoRun, TheSummaryStaysPutWhenTheMakesToastGoes)
{
    flow->resize(620, 700);
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.start"));
    readOneFigure();
    ASSERT_TRUE(processEventsUntil([&] { return model->session().position().kind == PositionKind::board; }));
    reviewAndMake(true);
    ASSERT_TRUE(processEventsUntil([&] { return model->stage() == Stage::done; }));
    ASSERT_TRUE(waitFor(QStringLiteral("occlusion.done")) && waitFor(QStringLiteral("occlusion.toastBar")));
    settle();
    // Looked up once the flow has settled: the summary may be made anew meanwhile.
    QWidget* done = waitFor(QStringLiteral("occlusion.done"));
    QWidget* toast = waitFor(QStringLiteral("occlusion.toastBar"));
    ASSERT_TRUE(done && toast);
    const auto inFlow = [this](const QWidget* widget) { return QRect(widget->mapTo(flow.get(), QPoint(0, 0)), widget->size()); };
    const QRect doneAt = inFlow(done);
    for (QAbstractButton* button : flow->findChildren<QAbstractButton*>())
        if (button->isVisible() && !toast->isAncestorOf(button))
            EXPECT_FALSE(inFlow(button).intersects(inFlow(toast))) << button->objectName().toStdString();
    clock->advance(std::chrono::seconds(6));
    ASSERT_TRUE(processEventsUntil([&] { return !model->toast(); }));
    settle();
    EXPECT_EQ(inFlow(shown(QStringLiteral("occlusion.done"))), doneAt);
}

// Checking labels by pointer in the stacked layout: a clean row and its tick take their clicks, and
// the card's buttons stay under the pointer from one label to the next.
TEST_F(OcclusionDemoRun, TheCleanRowsTakeClicksAndTheCardButtonsStayUnderThePointer)
{
    flow->resize(620, 700);
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.start"));
    readOneFigure();
    ASSERT_NE(waitFor(QStringLiteral("occlusion.cleanStep")), nullptr);
    const OcclusionReviewFigure figure = *model->currentFigure();
    ASSERT_TRUE(processEventsUntil([&] { return model->figureImage(figure).has_value(); })) << "the figure's picture";
    const QString second = figure.cleanLabels().at(1).id;

    clickThroughWindow(shown(QStringLiteral("occlusion.ask.") + second));
    EXPECT_TRUE(model->board().asking.contains(second)) << "the tick unticks the label";
    EXPECT_EQ(model->board().peek, second);
    const QString third = figure.cleanLabels().at(2).id;
    clickThroughWindow(shown(QStringLiteral("occlusion.cleanRow.") + third));
    EXPECT_EQ(model->board().peek, third) << "the row shows its label up close";

    click(QStringLiteral("occlusion.keepAll"));
    auto* leave = waitFor(QStringLiteral("occlusion.leave"));
    ASSERT_NE(leave, nullptr);
    // Scrolled to the end of the column, as the learner does to reach the buttons.
    QScrollArea* column = findScroll(leave);
    ASSERT_NE(column, nullptr);
    column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
    settle();
    for (int decided = 0; decided < 3; ++decided) {
        leave = shown(QStringLiteral("occlusion.leave"));
        ASSERT_NE(leave, nullptr);
        const QPoint before = leave->mapTo(flow.get(), leave->rect().center());
        const QString current = model->currentFigure()->currentLabel()->id;
        QTest::mouseClick(flow->windowHandle(), Qt::LeftButton, {}, before);
        settle();
        ASSERT_NE(model->currentFigure()->currentLabel()->id, current) << "the click decided the label";
        leave = shown(QStringLiteral("occlusion.leave"));
        ASSERT_NE(leave, nullptr);
        EXPECT_EQ(leave->mapTo(flow.get(), leave->rect().center()), before) << "after decision " << decided + 1;
    }
}

// Fixing a label from the end of the column: the answer's buttons come where the card's were, and
// once it is saved the next label's buttons are back in that place, under the pointer.
TEST_F(OcclusionDemoRun, AFixKeepsTheButtonsWhereTheCardsWere)
{
    flow->resize(620, 700);
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.start"));
    readOneFigure();
    ASSERT_NE(waitFor(QStringLiteral("occlusion.cleanStep")), nullptr);
    click(QStringLiteral("occlusion.keepAll"));
    auto* fix = waitFor(QStringLiteral("occlusion.fix"));
    ASSERT_NE(fix, nullptr);
    QScrollArea* column = findScroll(fix);
    ASSERT_NE(column, nullptr);
    const auto rowTop = [this](const QString& name) {
        QWidget* button = shown(name);
        return button ? button->mapTo(flow.get(), QPoint(0, 0)).y() : -1;
    };
    // At the column's end once the page has come to rest: a slow build lays it out over a few
    // turns, and the end moves with it. The card's reading stays in view with the room the ring
    // leaves round it, where the answer's field opens: a field opened nearer the edge is brought
    // into view, and the buttons move with it.
    int buttons = -2;
    for (int look = 0; look < 20; ++look) {
        column->verticalScrollBar()->setValue(column->verticalScrollBar()->maximum());
        settle();
        if (QWidget* reading = shown(QStringLiteral("occlusion.reading")))
            column->ensureWidgetVisible(reading, 0, 50);
        settle();
        const int now = rowTop(QStringLiteral("occlusion.fix"));
        if (now == buttons)
            break;
        buttons = now;
    }
    const QString fixed = model->currentFigure()->currentLabel()->id;
    // Looked up again: the settled flow may have made the card's buttons anew. Where they stand is
    // read at the click itself, as a slow build may still move the column between the looks.
    fix = shown(QStringLiteral("occlusion.fix"));
    ASSERT_NE(fix, nullptr);
    buttons = rowTop(QStringLiteral("occlusion.fix"));
    const QPoint leaveAt = shown(QStringLiteral("occlusion.leave"))->mapTo(flow.get(), shown(QStringLiteral("occlusion.leave"))->rect().center());
    QTest::mouseClick(flow->windowHandle(), Qt::LeftButton, {}, fix->mapTo(flow.get(), fix->rect().center()));
    settle();
    ASSERT_NE(waitFor(QStringLiteral("occlusion.saveFix")), nullptr);
    EXPECT_EQ(rowTop(QStringLiteral("occlusion.saveFix")), buttons) << "the answer's buttons where the card's were";
    auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(field, nullptr) << "the answer field has the keyboard";
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("Lacrimal"));
    auto* save = shown(QStringLiteral("occlusion.saveFix"));
    QTest::mouseClick(flow->windowHandle(), Qt::LeftButton, {}, save->mapTo(flow.get(), save->rect().center()));
    settle();
    ASSERT_NE(model->currentFigure()->currentLabel()->id, fixed) << "the fix covered the label";
    ASSERT_NE(waitFor(QStringLiteral("occlusion.leave")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("occlusion.leave"))->mapTo(flow.get(), shown(QStringLiteral("occlusion.leave"))->rect().center()), leaveAt)
        << "the next label's buttons where the fixed one's were";
}

} // namespace
