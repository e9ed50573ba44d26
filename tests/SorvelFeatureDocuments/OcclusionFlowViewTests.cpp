// The occlusion flow screen offscreen, driven by mouse and keys: searching and picking figures,
// re-uploading a PDF the server lost, and the guarded leave (nothing unmade, unmade covers, a
// failed save), with the host's actions run only after the screen went.
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionMadeNotice.h"
#include "SorvelFeatureDocuments/OcclusionTestFakes.h"
#include "support/QtPrinters.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <future>

using namespace sorvel;
using namespace sorvel::testing;

namespace occlusion_flow_view_tests {

namespace {

using Stage = OcclusionFlowViewModel::Stage;

// A plain failure with no meaning of its own, thrown by the scripted repository when a test needs
// a save to fail. Contrast OcclusionNoStoredPdfError, which leads the screen to its lost PDF page.
class StatusError final : public Error {};

// `count` clean labels in a row.
OcclusionProposal cleanProposal(const QString& hash, int count)
{
    QList<MaskSpec> masks;
    // Both text and box depend on i, so no two labels are alike. With count 3 they are "Label 0"
    // to "Label 2", the second box value going 0.1, 0.2, 0.3. Different texts matter to tests
    // about makes, since a quiz needs two different answers.
    for (int i = 0; i < count; ++i)
        masks.append({.text = QStringLiteral("Label %1").arg(i), .box = {0.1, 0.1 + 0.1 * i, 0.1, 0.05}});
    return figureProposal(hash, masks);
}

// A test scripts the repository first, then calls open(), since the index is asked for as the view
// starts. It then finds widgets by object name, acts on them, and reads the outcome from the
// model, from `events` and from the calls the repository recorded.
class OcclusionFlowViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Candidates carry a page index counted from zero, while the widgets are named by the page
        // as the reader sees it: index 2 gives "occlusion.pick.3", 119 gives "occlusion.pick.120".
        // Page 3 has two figures, so two rows share that name. "Figure 7" is the caption of one
        // figure on page 3 and one on page 5, which lets a search need both words to tell them
        // apart.
        repository->index = [] {
            return figureIndex({figureCandidate(2, {100, 200, 400, 500}, QStringLiteral("Figure 3.1 Heart")),
                                figureCandidate(2, {100, 520, 400, 700}, QStringLiteral("Figure 7")),
                                figureCandidate(4, {100, 200, 400, 500}, QStringLiteral("Figure 7")),
                                figureCandidate(11, {10, 20, 30, 40}, QStringLiteral("Lungs")),
                                figureCandidate(119, {10, 20, 30, 40}, QStringLiteral("Kidney"))});
        };
        // The argument is again the index from zero: page 3 comes in as 2 and yields 3 labels
        // under hash "h2", page 5 comes in as 4 and yields 4 under "h4". Tests count on these
        // numbers, such as 3 + 4 = 7 cards in the leave question.
        repository->propose = [](qint64 page) { return oneProposal(cleanProposal(QStringLiteral("h%1").arg(page), page == 2 ? 3 : 4)); };
    }

    // Builds and shows the view, then waits for the figure index. It can be called again in one
    // test: the new view replaces the old and `model` is taken afresh. The ASSERT macros return
    // from this function alone, which is why it must return void.
    void open(bool withReupload = true)
    {
        OcclusionFlowView::Inputs inputs = flowInputs(repository, clock);
        inputs.onOpenFlashcards = [this](bool study, const QSet<QString>&) { events << QStringLiteral("flashcards %1").arg(study); };
        // Preferences and the PDF cache sit in the temporary directory, so one test's leftovers
        // cannot reach another or the user's own settings.
        inputs.preferences = std::make_shared<UserDefaultsStore>(directory.filePath(QStringLiteral("prefs.json")));
        inputs.pdfCacheDirectory = directory.filePath(QStringLiteral("cache"));
        // Hides the view instead of destroying it, so a test can still ask it questions after the
        // dismissal, as with isConfirmingLeave().
        inputs.dismiss = [this] {
            events << QStringLiteral("dismissed");
            flow->hide();
        };
        // Left unset, the callback tells the view that the host has no way to upload again, and
        // the button is then not offered.
        if (withReupload)
            inputs.onReupload = [this] { events << QStringLiteral("reupload"); };
        flow = std::make_unique<OcclusionFlowView>(std::move(inputs));
        flow->resize(900, 700);
        flow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(flow.get()));
        model = flow->viewModel();
        // Waits for the state to leave loading, not for success, so that an index that throws gets
        // through here too.
        ASSERT_TRUE(processEventsUntil([&] { return model->indexState().kind != OcclusionFlowViewModel::IndexState::Kind::loading; }));
    }

    // Finds a widget that is on screen. The tests read null as "not shown", so a missing widget is
    // a result to check and not a failure in itself.
    template <class T = QWidget>
    T* shown(const QString& name) const
    {
        return shownIn<T>(flow.get(), name);
    }

    // Keeps duplicates and the order in which findChildren meets the widgets. The search test
    // compares whole lists, so it checks the order of the rows and how many share a name as well
    // as which ones are there.
    QStringList shownNames(const QString& prefix) const
    {
        QStringList names;
        for (QWidget* widget : flow->findChildren<QWidget*>())
            if (widget->isVisible() && widget->objectName().startsWith(prefix))
                names << widget->objectName();
        return names;
    }

    void click(const QString& name) { clickIn(flow.get(), name); }

    // Replaces the query by typing, as a user would. The old text is selected and erased first,
    // because keyClicks with an empty string sends no key: search("") works through the Backspace
    // alone. It settles before returning so that the rows looked at next belong to the new query.
    void search(const QString& query)
    {
        auto* field = shown<QLineEdit>(QStringLiteral("occlusion.search"));
        ASSERT_NE(field, nullptr);
        field->selectAll();
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, query);
        settleOrFail();
    }

    // Picks the first figure of page 3 and the one of page 5, starts, reads them, and keeps each one's clean
    // labels so that every figure has covers not made yet.
    void reviewWithUnmadeCovers()
    {
        // Two rows bear this name and one of them is clicked. The pick has to outlast the change
        // of query below, or the run would hold page 5's figure alone.
        click(QStringLiteral("occlusion.pick.3"));
        search(QStringLiteral("p5"));
        click(QStringLiteral("occlusion.pick.5"));
        click(QStringLiteral("occlusion.start"));
        ASSERT_TRUE(processEventsUntil([&] { return !model->isReading(); }));
        // A copy of the list, because openFigure and keepClean change the session while the loop
        // runs.
        const QList<OcclusionReviewFigure> figures = model->session().figures();
        for (const OcclusionReviewFigure& figure : figures) {
            model->openFigure(figure.id);
            model->keepClean();
        }
    }

    QTemporaryDir directory;
    // Shared with the view's inputs. Tests may swap its scripts before or between views.
    std::shared_ptr<ScriptedOcclusionRepository> repository = std::make_shared<ScriptedOcclusionRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Declared after the directory, repository and clock, so it is destroyed before them: members
    // go in reverse order.
    std::unique_ptr<OcclusionFlowView> flow;
    // Belongs to `flow`. It dangles once the view is reset, so it has to be fetched again with
    // each new view.
    OcclusionFlowViewModel* model = nullptr;
    // What the view asked of its host, in order. Comparing the whole list checks both that a
    // callback ran and that nothing else ran before it.
    QStringList events;
};

TEST_F(OcclusionFlowViewTest, TheSearchFindsFiguresByPageAndCaptionWordsAndPicksStayPicked)
{
    open();
    // Words are matched together and each narrows the result: "fig 7 p5" drops the Figure 7 of
    // page 3. "p12" matches as a beginning, so it finds pages 12 and 120. "fig 3" also finds page
    // 3's "Figure 7", whose caption has no 3, through its page number. A query of separators alone
    // filters nothing.
    const struct {
        const char* query;
        QStringList rows;
    } cases[] = {
        {"", {"occlusion.pick.3", "occlusion.pick.3", "occlusion.pick.5", "occlusion.pick.12", "occlusion.pick.120"}},
        {"p12", {"occlusion.pick.12", "occlusion.pick.120"}},
        {"fig 3", {"occlusion.pick.3", "occlusion.pick.3"}},
        {"fig 7 p5", {"occlusion.pick.5"}},
        {" ,; ", {"occlusion.pick.3", "occlusion.pick.3", "occlusion.pick.5", "occlusion.pick.12", "occlusion.pick.120"}},
        {"liver", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        search(QString::fromUtf8(c.query));
        EXPECT_EQ(shownNames(QStringLiteral("occlusion.pick.")), c.rows);
        // The "no match" note has to appear exactly when the list is empty, so both directions are
        // checked for each query.
        EXPECT_EQ(shown(QStringLiteral("occlusion.noMatch")) != nullptr, c.rows.isEmpty());
    }
    // Picks under one query and then clears it. The pick is kept by the model and not by the row,
    // so the count on Start must still be 1.
    search(QStringLiteral("lungs"));
    click(QStringLiteral("occlusion.pick.12"));
    search(QString());
    EXPECT_EQ(model->picked().size(), 1);
    auto* start = shown<QAbstractButton>(QStringLiteral("occlusion.start"));
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(start->text(), QStringLiteral("Start with 1 figure"));
}

TEST_F(OcclusionFlowViewTest, ALostPdfOffersAReuploadThatRunsAfterTheScreenWent)
{
    // The return type is spelled out because the body just throws; without it the lambda would be
    // deduced as void and would not fit the script.
    repository->index = []() -> OcclusionFigureIndex { throw OcclusionNoStoredPdfError(); };
    open();
    EXPECT_NE(shown(QStringLiteral("occlusion.noStoredPdf")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("occlusion.start")), nullptr) << "no bottom bar";
    click(QStringLiteral("occlusion.reupload"));
    // Waits for both events before comparing. The upload is asked for after the dismissal, so
    // stopping at the first event could look too early.
    ASSERT_TRUE(processEventsUntil([&] { return events.size() == 2; }));
    EXPECT_EQ(events, (QStringList{"dismissed", "reupload"}));

    // The same lost PDF with a host that cannot upload: the explanation stays and the button goes.
    // The events are cleared so that the first view's do not linger.
    events.clear();
    open(false);
    EXPECT_NE(shown(QStringLiteral("occlusion.noStoredPdf")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("occlusion.reupload")), nullptr);
}

TEST_F(OcclusionFlowViewTest, CloseWithNothingUnmadeClosesAtOnce)
{
    open();
    // A pick that was not started has no covers, so there is nothing to lose and the screen must
    // close without asking.
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.close"));
    ASSERT_TRUE(processEventsUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{"dismissed"});
    EXPECT_FALSE(flow->isConfirmingLeave());
}

TEST_F(OcclusionFlowViewTest, CloseWithUnmadeCoversAsksAndKeepGoingKeepsThem)
{
    open();
    reviewWithUnmadeCovers();
    // A copy, not a reference, so the comparison below can show that asking and then staying
    // changed nothing in the session.
    const auto before = model->session();
    click(QStringLiteral("occlusion.close"));
    ASSERT_TRUE(flow->isConfirmingLeave());
    auto* title = shown<ThemedText>(QStringLiteral("occlusion.leave.title"));
    ASSERT_NE(title, nullptr);
    // Page 3's figure has 3 covers and page 5's 4.
    EXPECT_EQ(title->text(), QStringLiteral("Make 7 cards from 2 figures before leaving?"));
    click(QStringLiteral("occlusion.leave.keepGoing"));
    EXPECT_FALSE(flow->isConfirmingLeave());
    EXPECT_EQ(model->session(), before);
    EXPECT_TRUE(events.isEmpty());

    // Escape asks too; making them all, the screen closes once every save went through.
    QTest::keyClick(flow.get(), Qt::Key_Escape);
    ASSERT_TRUE(flow->isConfirmingLeave());
    click(QStringLiteral("occlusion.leave.make"));
    ASSERT_TRUE(processEventsUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{"dismissed"});
    // One call for each of the two figures, although a single button was pressed.
    EXPECT_EQ(repository->calls().count(QStringLiteral("cards")), 2);
}

// A clean label taken out to check during the clean pass is no cover a make makes: the leave
// question counts what "Make and leave" makes, not the clean labels as they were read.
TEST_F(OcclusionFlowViewTest, TheLeaveQuestionCountsTheCleanPassAsAMakeKeepsIt)
{
    open();
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.start"));
    ASSERT_TRUE(processEventsUntil([&] { return !model->isReading() && model->currentFigure().has_value(); }));
    const OcclusionReviewFigure figure = *model->currentFigure();
    ASSERT_FALSE(figure.cleanDone);
    // Takes one of the figure's 3 clean labels out while the pass is still open. A count of the
    // labels as read would say 3; the question must say 2.
    model->tapLabel(figure.labels.first().id);
    click(QStringLiteral("occlusion.close"));
    ASSERT_TRUE(flow->isConfirmingLeave());
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("occlusion.leave.title"))->text(),
              QStringLiteral("Make 2 cards from 1 figure before leaving?"));
    click(QStringLiteral("occlusion.leave.keepGoing"));
    // Closing the pass leaves the label that was taken out to be checked, so the number of cards a
    // make would give stays 2.
    model->keepClean();
    click(QStringLiteral("occlusion.close"));
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("occlusion.leave.title"))->text(),
              QStringLiteral("Make 2 cards from 1 figure before leaving?"))
        << "the same once the pass is kept";
}

// Covers that no quiz can be made from yet (one label left covered: a quiz needs two different
// ones) are lost by leaving too: Escape asks first, with nothing to make, and lands on Keep going.
TEST_F(OcclusionFlowViewTest, LeavingCoversNoQuizCanBeMadeFromAsksFirst)
{
    // Each figure's labels are one answer written two ways.
    repository->propose = [](qint64 page) {
        return oneProposal(figureProposal(QStringLiteral("h%1").arg(page), {{.text = QStringLiteral("Atrium"), .box = {0.1, 0.1, 0.1, 0.05}},
                                                                             {.text = QStringLiteral("atrium."), .box = {0.1, 0.3, 0.1, 0.05}}}));
    };
    open();
    model->setProduct(OcclusionProduct::quiz);
    reviewWithUnmadeCovers();
    // Proves the setup before the key is pressed: there are covers, yet none that a make could
    // use. If hasUnmade() were true here the test would pass through the ordinary question and
    // show nothing.
    ASSERT_FALSE(model->leaveSummary().hasUnmade());
    ASSERT_FALSE(model->leaveSummary().unmakeableFigureIds.isEmpty());
    QTest::keyClick(flow.get(), Qt::Key_Escape);
    ASSERT_TRUE(flow->isConfirmingLeave()) << "left at once, losing the covers";
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("occlusion.leave.title"))->text(), QStringLiteral("Leave without making a quiz?"));
    EXPECT_EQ(shown(QStringLiteral("occlusion.leave.make")), nullptr) << "nothing can be made";
    // The focus may arrive a few events after the question shows, so it is polled for. The null
    // check comes first because there can be moments with no focus widget.
    EXPECT_TRUE(processEventsUntil([] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("occlusion.leave.keepGoing");
    }));
    click(QStringLiteral("occlusion.leave.keepGoing"));
    EXPECT_FALSE(flow->isConfirmingLeave());
    EXPECT_TRUE(events.isEmpty());
    click(QStringLiteral("occlusion.close"));
    click(QStringLiteral("occlusion.leave.discard"));
    ASSERT_TRUE(processEventsUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{"dismissed"});
    EXPECT_EQ(repository->calls().count(QStringLiteral("cards")), 0);
}

// "Make and leave" tells the host what it made, in the make toast's words, once every make has
// ended, not as the screen closes; the makes run to their end and are told also when the screen
// went meanwhile (its sheet taken down with the screen under it), a failure with them; a screen
// still open shows a failure on its summary and tells nothing.
TEST_F(OcclusionFlowViewTest, MakeAndLeaveTellsTheHostWhatWasMadeOnceTheMakesEnd)
{
    // `screenGoes` destroys the view while the makes are held; `pageFiveFails` makes the second
    // figure's save throw. `told` is what the host must hear, and is empty in the last case
    // because the open screen shows the failure itself.
    const struct {
        const char* what;
        bool screenGoes;
        bool pageFiveFails;
        QStringList told;
    } cases[] = {
        {"the screen waits for its makes", false, false,
         {"3 cards made from Figure 3.1 Heart · 4 cards made from Figure 7"}},
        {"the screen goes while they run", true, false, {"3 cards made from Figure 3.1 Heart · 4 cards made from Figure 7"}},
        {"one fails with the screen gone", true, true, {"3 cards made from Figure 3.1 Heart · Figure 7 could not be made."}},
        {"one fails with the screen open", false, true, {}},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.what);
        // Holds the makes inside createCards until set_value, so the test can look at the time in
        // between. A promise can be fulfilled once, hence a new one for each case, and a shared
        // future lets both makes wait on it.
        std::promise<void> gate;
        std::shared_future<void> open_ = gate.get_future().share();
        // Counted on the threads that run the makes and read on the test's own. They must be
        // different threads: the test opens the gate, so a make waiting on the test's thread would
        // never end.
        std::atomic<int> saved{0};
        repository->createCards = [open_, &saved, fails = step.pageFiveFails](const OcclusionCreateRequest& request) {
            open_.wait();
            // "h4" is page 5's figure, its index being 4. The throw comes before the increment, so
            // `saved` counts successes alone.
            if (fails && request.figure.hash == QStringLiteral("h4"))
                throw StatusError();
            ++saved;
            return OcclusionCardsResult{.created = qint64(request.masks.size()), .cardIds = {}};
        };
        repository->clearCalls();
        events.clear();
        QStringList told;
        // Built by hand and not through open(), since this test needs onMadeAndLeft and a dismiss
        // that records without hiding.
        OcclusionFlowView::Inputs inputs = flowInputs(repository, clock);
        inputs.dismiss = [this] { events << QStringLiteral("dismissed"); };
        inputs.onMadeAndLeft = [&told](const QString& made) { told << made; };
        flow = std::make_unique<OcclusionFlowView>(std::move(inputs));
        flow->resize(900, 700);
        flow->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(flow.get()));
        model = flow->viewModel();
        ASSERT_TRUE(processEventsUntil([&] { return model->indexState().kind != OcclusionFlowViewModel::IndexState::Kind::loading; }));
        reviewWithUnmadeCovers();
        click(QStringLiteral("occlusion.close"));
        click(QStringLiteral("occlusion.leave.make"));
        // Both calls are recorded while the gate is still shut, so from here on both makes are
        // known to be under way and neither has ended. The two checks below would prove little
        // before that.
        ASSERT_TRUE(processEventsUntil([&] { return repository->calls().count(QStringLiteral("cards")) == 2; }));
        settleOrFail(Settling::Held::work);
        EXPECT_EQ(told, QStringList{}) << "told before the makes ended";
        EXPECT_EQ(events, QStringList{}) << "closed before the makes ended";
        // Destroys the view with both makes still waiting. `model` is no longer valid after this,
        // so the rest of the case reads just the local counters, `told` and `events`.
        if (step.screenGoes)
            flow.reset();
        gate.set_value();
        // The failed save is added by hand: 2 + 0 when both succeed, 1 + 1 when page 5 fails.
        // Waiting for no tasks in flight also matters for lifetime, because the script holds a
        // reference to `saved`, which ends with this round of the loop.
        ASSERT_TRUE(processEventsUntil([&] { return saved + (step.pageFiveFails ? 1 : 0) == 2 && tasksInFlight() == 0; }))
            << tasksInFlightNamed().join(QStringLiteral(", ")).toStdString() << " saved " << saved << " " << repository->calls().join(QStringLiteral(",")).toStdString();
        settleOrFail();
        EXPECT_EQ(told, step.told);
        if (!step.screenGoes)
            EXPECT_EQ(events, step.pageFiveFails ? QStringList{} : QStringList{"dismissed"});
        // The view's callback refers to `told`, so the view must go before that list does.
        flow.reset();
    }
}

// The host's notice of what "Make and leave" made: its time runs from when it first shows, not
// from when it was made under a screen that hid it; Tab reaches its Dismiss, and while the
// keyboard is there it stays past its time, going once the keyboard leaves.
TEST_F(OcclusionFlowViewTest, TheMadeNoticesTimeRunsFromWhenItShowsAndWaitsForTheKeyboard)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Before"));
    layout->addWidget(before);
    // Stands in for a part of the host that is hidden at first: a notice added to it exists but
    // cannot be seen.
    auto* strip = new QWidget;
    auto* stripLayout = new QVBoxLayout(strip);
    layout->addWidget(strip);
    strip->hide();
    window.resize(600, 300);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // Waits for the notice to be asleep on the clock before moving it. Time advanced before the
    // sleep began would not count towards it, and the notice would then outlast its lifetime.
    const auto runOut = [&] {
        ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() >= 1; }));
        clock->advance(OcclusionMadeNotice::lifetime);
        settleOrFail();
    };

    // A QPointer turns null when the notice is deleted, which is how the test sees it go without
    // touching freed memory.
    QPointer<OcclusionMadeNotice> notice = new OcclusionMadeNotice(QStringLiteral("3 cards made from Figure 3.1 Heart"), clock);
    stripLayout->addWidget(notice);
    settleOrFail();
    EXPECT_FALSE(notice->isTiming()) << "its time ran while it could not be seen";
    EXPECT_EQ(clock->sleeperCount(), 0);
    strip->show();
    settleOrFail();
    ASSERT_TRUE(notice);
    EXPECT_EQ(shownIn<ThemedText>(&window, QStringLiteral("occlusion.madeNotice.text"))->text(),
              QStringLiteral("3 cards made from Figure 3.1 Heart"));
    runOut();
    EXPECT_TRUE(processEventsUntil([&] { return !notice; })) << "it goes once its time ran out";

    notice = new OcclusionMadeNotice(QStringLiteral("4 cards made from Figure 7"), clock);
    stripLayout->addWidget(notice);
    settleOrFail();
    // Starts on the button just ahead of the notice so that a single Tab shows whether Dismiss is
    // in the tab order.
    before->setFocus(Qt::TabFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
    settleOrFail();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("occlusion.madeNotice.dismiss")) << "Tab reaches it";
    runOut();
    // Ends the wait in either case, gone or overdue, so that a notice that wrongly left is
    // reported by the next line instead of by a timeout.
    ASSERT_TRUE(processEventsUntil([&] { return !notice || notice->overdue(); }));
    ASSERT_TRUE(notice) << "it went with the keyboard on it";
    // Moves the keyboard back to "Before". The notice's time is already spent, so losing the focus
    // is the one thing left for it to wait for.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    settleOrFail();
    EXPECT_FALSE(notice) << "it goes as the keyboard leaves";
    EXPECT_EQ(QApplication::focusWidget(), before);
}

TEST_F(OcclusionFlowViewTest, AFailedSaveKeepsTheScreenOpenOnTheSummary)
{
    repository->createCards = [](const OcclusionCreateRequest&) -> OcclusionCardsResult { throw StatusError(); };
    open();
    reviewWithUnmadeCovers();
    click(QStringLiteral("occlusion.close"));
    click(QStringLiteral("occlusion.leave.make"));
    // The stage alone is not enough: the view must also have given up leaving, or the Close below
    // would come while the leave is still in progress.
    ASSERT_TRUE(processEventsUntil([&] { return model->stage() == Stage::done && !flow->isLeaving(); }));
    EXPECT_TRUE(events.isEmpty()) << "not dismissed";
    // The failures are known now: leaving without making accepts them.
    click(QStringLiteral("occlusion.close"));
    ASSERT_TRUE(flow->isConfirmingLeave());
    click(QStringLiteral("occlusion.leave.discard"));
    ASSERT_TRUE(processEventsUntil([&] { return !events.isEmpty(); }));
    EXPECT_EQ(events, QStringList{"dismissed"});
}

TEST_F(OcclusionFlowViewTest, SkippedFiguresLeaveNotesThatExplainAndGoWhenDismissed)
{
    // Both figures of page 3 have nothing to ask; page 12's is read.
    repository->propose = [](qint64 page) {
        return oneProposal(page == 2 ? figureProposal(QStringLiteral("empty%1").arg(page), {}) : cleanProposal(QStringLiteral("lungs"), 2));
    };
    open();
    search(QStringLiteral("p3"));
    // Both rows share one name, so a click by name could not reach the second; they are gathered
    // as a list and clicked one after the other.
    for (QWidget* row : flow->findChildren<QWidget*>(QStringLiteral("occlusion.pick.3")))
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    search(QStringLiteral("lungs"));
    click(QStringLiteral("occlusion.pick.12"));
    click(QStringLiteral("occlusion.start"));
    ASSERT_TRUE(processEventsUntil([&] { return !model->isReading() && model->currentFigure(); }));
    // Copied in the order of the run: 0 and 1 are page 3's empty figures, 2 is the lungs. The
    // note's widget name is built from the figure's id, so the two notes for the same page can be
    // told apart.
    const QList<OcclusionReviewFigure> figures = model->session().figures();
    ASSERT_EQ(figures.size(), 3);
    // Looks the note up anew at each use, because a note may be gone after a click and a stored
    // pointer would not show that.
    const auto card = [&](int index) { return shown(QStringLiteral("occlusion.skipped.") + figures[index].id); };
    const auto within = [&](int index, const QString& name) -> QWidget* {
        QWidget* note = card(index);
        return note ? shownIn(note, name) : nullptr;
    };
    ASSERT_NE(card(0), nullptr);
    ASSERT_NE(card(1), nullptr);
    EXPECT_EQ(shownIn<ThemedText>(card(0), QStringLiteral("occlusion.skipped.text"))->text(),
              QStringLiteral("p. 3 had no labels, so it was dropped."));

    QTest::mouseClick(within(0, QStringLiteral("occlusion.skipped.why")), Qt::LeftButton);
    settle();
    ASSERT_NE(within(0, QStringLiteral("occlusion.skipped.explanation")), nullptr);
    EXPECT_EQ(shownIn<ThemedText>(card(0), QStringLiteral("occlusion.skipped.explanation"))->text(),
              QStringLiteral("Nothing was read on it. Nothing was made from it."));
    // Opening the second note's explanation must close the first one's, so both are checked after
    // this click.
    QTest::mouseClick(within(1, QStringLiteral("occlusion.skipped.why")), Qt::LeftButton);
    settle();
    EXPECT_EQ(within(0, QStringLiteral("occlusion.skipped.explanation")), nullptr) << "one explanation at a time";
    EXPECT_NE(within(1, QStringLiteral("occlusion.skipped.explanation")), nullptr);

    QTest::mouseClick(within(0, QStringLiteral("occlusion.skipped.dismiss")), Qt::LeftButton);
    settle();
    EXPECT_EQ(card(0), nullptr);
    EXPECT_NE(card(1), nullptr);
}

// Notes dismissed by the keyboard: it goes to the note now in the dismissed one's place, else (none
// left) to the board's next step, ringed as it was.
TEST_F(OcclusionFlowViewTest, ANoteDismissedByTheKeyboardHandsItToTheNoteInItsPlace)
{
    repository->propose = [](qint64 page) {
        return oneProposal(page == 2 ? figureProposal(QStringLiteral("empty%1").arg(page), {}) : cleanProposal(QStringLiteral("lungs"), 2));
    };
    open();
    // QApplication::focusWidget() is null unless a window of the application is active, so tests
    // that follow the keyboard activate the window first.
    flow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
    search(QStringLiteral("p3"));
    for (QWidget* row : flow->findChildren<QWidget*>(QStringLiteral("occlusion.pick.3")))
        QTest::mouseClick(row, Qt::LeftButton, {}, row->rect().center());
    search(QStringLiteral("lungs"));
    click(QStringLiteral("occlusion.pick.12"));
    click(QStringLiteral("occlusion.start"));
    ASSERT_TRUE(processEventsUntil([&] { return !model->isReading() && model->currentFigure(); }));
    const QList<OcclusionReviewFigure> figures = model->session().figures();
    ASSERT_EQ(figures.size(), 3);
    const auto dismissOf = [&](int index) -> QWidget* {
        QWidget* note = shown(QStringLiteral("occlusion.skipped.") + figures[index].id);
        return note ? shownIn(note, QStringLiteral("occlusion.skipped.dismiss")) : nullptr;
    };
    const auto focusName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    QWidget* first = dismissOf(0);
    ASSERT_NE(first, nullptr);
    // Gives the focus in the way a keyboard user would have it, ring included. The ring is part of
    // what must be handed on, so it has to be there at the start.
    KeyboardConventions::giveKeyboardWithRing(first);
    QTest::keyClick(first, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return dismissOf(0) == nullptr; }));
    // Fetched after the dismissal. The check asks for a focus anywhere inside this note, not on
    // one particular control.
    QWidget* next = shown(QStringLiteral("occlusion.skipped.") + figures[1].id);
    ASSERT_NE(next, nullptr);
    EXPECT_TRUE(QApplication::focusWidget() && next->isAncestorOf(QApplication::focusWidget()))
        << "the keyboard is on " << focusName().toStdString();
    EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));

    // With this note gone none is left, so the keyboard has to leave the notes for the lungs
    // figure's Keep, its clean pass being still open.
    QWidget* last = dismissOf(1);
    ASSERT_NE(last, nullptr);
    KeyboardConventions::giveKeyboardWithRing(last);
    QTest::keyClick(last, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return dismissOf(1) == nullptr; }));
    EXPECT_EQ(focusName(), QStringLiteral("occlusion.keepAll")) << "the board's next step";
    EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
}

// The rail's entry of a figure being read, with the keyboard on it, turns off as the figure turns
// out to have no labels: the keyboard goes to the entry in its place, ringed as it was.
TEST_F(OcclusionFlowViewTest, ARailEntryTurnedOffHandsTheKeyboardToTheNextEntry)
{
    // Holds page 3's reading at pass() until open() is called, which keeps its rail entry in the
    // "being read" state for as long as the test needs. It is shared because the script keeps its
    // own copy.
    auto reading = std::make_shared<Gate>();
    repository->propose = [reading](qint64 page) {
        if (page == 2) {
            reading->pass();
            return oneProposal(figureProposal(QStringLiteral("empty"), {}));
        }
        return oneProposal(cleanProposal(QStringLiteral("lungs"), 2));
    };
    open();
    flow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
    click(QStringLiteral("occlusion.pick.3"));
    search(QStringLiteral("lungs"));
    click(QStringLiteral("occlusion.pick.12"));
    click(QStringLiteral("occlusion.start"));
    ASSERT_TRUE(processEventsUntil([&] { return reading->arrivals() > 0; }));
    QWidget* entry = nullptr;
    // Assigns `entry` inside the condition, so the pointer kept is the one that was seen enabled.
    // The same widget is later expected to turn off, not to be replaced.
    ASSERT_TRUE(processEventsUntil([&] { return (entry = shown(QStringLiteral("occlusion.rail.3"))) && entry->isEnabled(); }));
    KeyboardConventions::giveKeyboardWithRing(entry);
    ASSERT_EQ(QApplication::focusWidget(), entry);
    // Lets the reading end with no labels. The entry is disabled while it has the focus, and the
    // focus must land on page 12's entry and not simply be lost.
    reading->open();
    ASSERT_TRUE(processEventsUntil([&] { return !entry->isEnabled(); }));
    QWidget* focus = QApplication::focusWidget();
    EXPECT_EQ(focus ? focus->objectName() : QString(), QStringLiteral("occlusion.rail.12"));
    EXPECT_TRUE(KeyboardConventions::hasRing(focus));
}

// A figure's board is one page kept by its figure: a new value of the run (the next figure read,
// a label kept) updates it in place with the keyboard where it was, and the figure opened again
// from the rail shows the same page.
TEST_F(OcclusionFlowViewTest, AFiguresBoardKeepsItsPageAndKeyboardAcrossNewValues)
{
    // Holds back page 5's reading, so the first figure's board can be open with the keyboard on it
    // before the session changes.
    auto second = std::make_shared<Gate>();
    repository->propose = [second](qint64 page) {
        if (page == 4)
            second->pass();
        return oneProposal(cleanProposal(QStringLiteral("h%1").arg(page), 3));
    };
    open();
    flow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
    click(QStringLiteral("occlusion.pick.3"));
    search(QStringLiteral("p5"));
    click(QStringLiteral("occlusion.pick.5"));
    click(QStringLiteral("occlusion.start"));
    QWidget* board = nullptr;
    // The address of the board is kept and compared later: an equal pointer shows that the page
    // was updated in place, which the object name could not show, as another figure's board bears
    // the same one.
    ASSERT_TRUE(processEventsUntil([&] { return (board = shown(QStringLiteral("occlusion.board"))) != nullptr; }));
    const QString first = model->currentFigure()->id;
    QWidget* keep = shown(QStringLiteral("occlusion.keepAll"));
    ASSERT_NE(keep, nullptr);
    KeyboardConventions::giveKeyboardWithRing(keep);
    ASSERT_EQ(QApplication::focusWidget(), keep);

    second->open(); // the second figure's labels arrive: a new value of the session
    ASSERT_TRUE(processEventsUntil([&] { return !model->isReading(); }));
    settle();
    EXPECT_EQ(shown(QStringLiteral("occlusion.board")), board);
    EXPECT_EQ(QApplication::focusWidget(), keep) << "the keyboard stays on the board's control";

    model->toggleAsk(model->currentFigure()->cleanLabels().first().id); // a label of this board changes
    settle();
    EXPECT_EQ(shown(QStringLiteral("occlusion.board")), board);
    EXPECT_EQ(QApplication::focusWidget(), keep);

    // Page 5's figure gets a board of its own, so the pointer must differ here and be the first
    // one again after the way back.
    const QString other = model->session().figures().last().id;
    model->openFigure(other);
    settle();
    EXPECT_NE(shown(QStringLiteral("occlusion.board")), board);
    model->openFigure(first);
    settle();
    EXPECT_EQ(shown(QStringLiteral("occlusion.board")), board) << "the figure's own page, kept";
}

// The pick screen's Start takes the bar's width, so its title counting the picks moves it not.
TEST_F(OcclusionFlowViewTest, StartStaysPutAsThePicksAreCounted)
{
    open();
    QWidget* start = shown(QStringLiteral("occlusion.start"));
    ASSERT_NE(start, nullptr);
    // Measured in the view's coordinates, position and size together. `start` is not looked up
    // again, so the test also relies on the button staying the same widget while its title
    // changes.
    const auto place = [&] { return QRect(start->mapTo(flow.get(), QPoint()), start->size()); };
    const QRect none = place();
    click(QStringLiteral("occlusion.pick.3"));
    EXPECT_EQ(static_cast<QAbstractButton*>(start)->text(), QStringLiteral("Start with 1 figure"));
    EXPECT_EQ(place(), none);
    click(QStringLiteral("occlusion.pick.12"));
    EXPECT_EQ(static_cast<QAbstractButton*>(start)->text(), QStringLiteral("Start with 2 figures"));
    EXPECT_EQ(place(), none);
}

// Made by the keyboard, the first of two figures hands it on to the next one's board: its clean
// step's Keep, then the card's Cover, so its keys work at once; never the sheet's Close.
TEST_F(OcclusionFlowViewTest, MakingAFigureByTheKeyboardLeavesItOnTheNextFiguresBoard)
{
    repository->propose = [](qint64 page) {
        if (page == 2)
            return oneProposal(cleanProposal(QStringLiteral("first"), 2));
        // Aorta is clean and Septum is marked for review, so this board has both steps: Keep for
        // the clean pass, then Cover for the label in doubt. The first figure has clean labels
        // alone and goes straight from Keep to Make.
        return oneProposal(figureProposal(QStringLiteral("second"),
                                          {{.text = QStringLiteral("Aorta")},
                                           {.text = QStringLiteral("Septum"), .decision = QStringLiteral("review"),
                                            .box = {0.5, 0.4, 0.1, 0.05}, .reason = QStringLiteral("Uncertain transcription")}}));
    };
    open();
    flow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
    const auto focused = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // Sends the key to the window and lets Qt pass it to whatever has the focus. Sent to a named
    // widget it would work even with the keyboard in the wrong place, which is the very thing
    // tested.
    const auto press = [this](Qt::Key key) {
        QTest::keyClick(flow->windowHandle(), key);
        settle();
    };
    click(QStringLiteral("occlusion.pick.3"));
    search(QStringLiteral("p5"));
    click(QStringLiteral("occlusion.pick.5"));
    // Clears the query before Start is used, then waits until it is shown and enabled, since a
    // disabled button takes no focus.
    search(QString());
    ASSERT_TRUE(processEventsUntil([&] { return shown(QStringLiteral("occlusion.start")) && shown(QStringLiteral("occlusion.start"))->isEnabled(); }));
    shown(QStringLiteral("occlusion.start"))->setFocus(Qt::TabFocusReason);
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return !model->isReading() && focused() == QStringLiteral("occlusion.keepAll"); }))
        << focused().toStdString();
    const QString first = model->currentFigure()->id;
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return focused() == QStringLiteral("occlusion.make"); })) << focused().toStdString();
    press(Qt::Key_Return);
    // Waits for both halves of the step: the first figure is marked as made and another one is
    // current. The focus is checked after that, when the old board has no more claim to it.
    ASSERT_TRUE(processEventsUntil([&] { return model->session().figure(first)->made && model->currentFigure() && model->currentFigure()->id != first; }));
    EXPECT_TRUE(processEventsUntil([&] { return focused() == QStringLiteral("occlusion.keepAll"); }))
        << "after the make the keyboard is on " << focused().toStdString();
    press(Qt::Key_Return);
    ASSERT_TRUE(processEventsUntil([&] { return focused() == QStringLiteral("occlusion.cover"); })) << focused().toStdString();
    // Both ids are taken before the key is pressed, because covering the label may move the
    // current label or figure on.
    const QString second = model->currentFigure()->id;
    const QString label = model->currentFigure()->currentLabel()->id;
    press(Qt::Key_1);
    EXPECT_EQ(model->session().figure(second)->label(label)->state, OcclusionLabel::State::cover) << "1 covers the label";
}

// The picker's figures and the board's clean labels are runs of rows: one Tab stop, walked by Down
// and Up, so every row is reachable and what follows them stays a Tab away.
TEST_F(OcclusionFlowViewTest, TheFiguresAndTheCleanLabelsAreOneTabStopThatTheArrowsWalk)
{
    open();
    flow->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(flow.get()));
    // Puts the visible rows in reading order, as findChildren follows the order of the children,
    // which need not be what the eye or the arrows follow.
    const auto rowsOf = [this](const QString& prefix) {
        QList<QWidget*> rows;
        for (QWidget* widget : flow->findChildren<QWidget*>())
            if (widget->isVisible() && widget->objectName().startsWith(prefix))
                rows << widget;
        return KeyboardConventions::inReadingOrder(rows, flow.get());
    };
    const auto walk = [&](const QString& prefix) {
        SCOPED_TRACE(prefix.toStdString());
        const QList<QWidget*> rows = rowsOf(prefix);
        ASSERT_GE(rows.size(), 3);
        KeyboardConventions::giveKeyboardWithRing(rows[0]);
        settleOrFail();
        // From row 0 the keys go Down to 1, Down to 2, Up to 1. Ending on the middle row leaves
        // rows on both sides, so the Tab below would land on row 2 if each row were a stop of its
        // own.
        for (const auto& [key, expected] : {std::pair{Qt::Key_Down, rows[1]}, {Qt::Key_Down, rows[2]}, {Qt::Key_Up, rows[1]}}) {
            QTest::keyClick(QApplication::focusWidget(), key);
            settleOrFail();
            EXPECT_EQ(QApplication::focusWidget(), expected);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        settleOrFail();
        EXPECT_FALSE(rows.contains(QApplication::focusWidget())) << "Tab goes on past the rest of the rows";
    };
    walk(QStringLiteral("occlusion.pick."));
    click(QStringLiteral("occlusion.pick.3"));
    click(QStringLiteral("occlusion.start"));
    ASSERT_TRUE(processEventsUntil([&] { return !model->isReading() && shown(QStringLiteral("occlusion.keepAll")); }));
    // Page 3's figure has exactly 3 clean labels, the fewest the walk can use.
    walk(QStringLiteral("occlusion.ask."));
}

} // namespace

}  // namespace occlusion_flow_view_tests
