/*
 * Shows the quiz list in a real widget and checks what a learner meets: rows, the empty state,
 * keyboard focus, polling and the reuse of row widgets. A test scripts the replies, shows the
 * view, then changes the store or moves the clock by hand and looks widgets up by object name.
 * Presence is waited for, while absence is only claimed after queued work has run. The clock's
 * sleeper count tells whether the poll is waiting for its next cycle or has stopped, so tests
 * check it before they advance time.
 */
#include "QuizzesFakes.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListView.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListViewModel.h"
#include "SorvelDesignSystem/Lists/SorvelLazyColumn.h"
#include "support/RowsMade.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace quiz_list_view_tests {

namespace {

const QString setId = QStringLiteral("set-1");

// The import flag decides whether the record carries a request. With one, the poll asks for that
// import's status; without one, it reloads the list instead. A record with an error takes no part
// in polling.
PendingGenerationRecord record(const QString& id, bool import, std::optional<QString> error = std::nullopt)
{
    PendingGenerationRecord r{.id = id, .setId = setId, .kind = PendingGenerationKind::quiz, .label = id,
                              .error = std::move(error)};
    if (import)
        r.request = QuizGenerationRequest{.setId = setId};
    return r;
}

class QuizListScreen : public ::testing::Test {
protected:
    // Scripts one list reply, replaces the fixture's view and returns once the repository has been
    // asked and the model is idle, so a test does not look at rows while a load is on its way. The
    // wait uses EXPECT because ASSERT cannot be used in a function that returns a value.
    QuizListView* show(QList<Quiz> quizzes)
    {
        repository->lists = {{std::move(quizzes)}};
        auto* model = new QuizListViewModel({.dependencies = {.quizzesRepository = repository}, .setId = setId,
                                             .pendingStore = &store});
        view = std::make_unique<QuizListView>(QuizListViewInputs{
            .viewModel = model,
            .clock = clock,
            .timeZone = QTimeZone::utc(),
            .onOpenQuiz = [this](const Quiz& quiz) { opened << quiz.id; },
        });
        view->resize(viewSize);
        view->show();
        EXPECT_TRUE(processEventsUntil([this] { return repository->listCalls.load() > 0 && !view->viewModel()->isLoading(); }));
        return view.get();
    }

    // The rows are laid out after a change: a shown widget is waited for, an absent one is looked for
    // once what is queued has run.
    QWidget* named(const QString& name)
    {
        QWidget* found = nullptr;
        processEventsUntil([&] {
            // A widget that exists but is hidden inside the view counts as not found. Visibility
            // is asked relative to the view, so the state of the window itself does not matter.
            // The result is null if the wait runs out, so callers check it before they use it.
            QWidget* widget = view->findChild<QWidget*>(name);
            found = widget && widget->isVisibleTo(view.get()) ? widget : nullptr;
            return found != nullptr;
        });
        return found;
    }
    bool absent(const QString& name)
    {
        // Without this a widget that was merely not made yet, or not yet taken away, would give
        // the wrong answer.
        settleOrFail();
        const QWidget* widget = view->findChild<QWidget*>(name);
        return !widget || !widget->isVisibleTo(view.get());
    }

    std::shared_ptr<ScriptedQuizzesRepository> repository = std::make_shared<ScriptedQuizzesRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    PendingGenerationsStore store{nullptr, clock};
    // Declared after the store and the clock, which the view and its model use, so that it is
    // destroyed before them.
    std::unique_ptr<QuizListView> view;
    QStringList opened;
    // Read when the view is shown, so a test that wants another size sets it first.
    QSize viewSize{600, 800};
};

} // namespace

TEST_F(QuizListScreen, ListsQuizzesAndOpensOnlyStartableOnes)
{
    Quiz ready;
    ready.id = QStringLiteral("q1");
    ready.name = QStringLiteral("Quiz: Cells");
    // Differs from the first quiz only in its id and its generation error, so the error alone
    // accounts for the missing start button and the disabled row.
    Quiz broken = ready;
    broken.id = QStringLiteral("q2");
    broken.generationError = QStringLiteral("Nothing to import.");
    show({ready, broken});
    ASSERT_NE(named("quiz.list.title.q1"), nullptr);
    // The title drops the leading "Quiz: " of the stored name. The direct lookup is fine here
    // because the line before has waited for this widget.
    EXPECT_EQ(view->findChild<ThemedText*>("quiz.list.title.q1")->text(), "Cells");
    EXPECT_TRUE(absent("quiz.list.start.q2"));
    EXPECT_FALSE(view->findChild<QAbstractButton*>("quiz.list.q2")->isEnabled());
    view->findChild<QAbstractButton*>("quiz.list.start.q1")->click();
    EXPECT_EQ(opened, QStringList{"q1"});
    EXPECT_TRUE(absent("quiz.list.empty"));
}

// A quiz's age is told from the time the list is shown: back on the list after a while, the row
// says how long ago it was made now, and the row is the same one.
TEST_F(QuizListScreen, ARowTellsItsAgeFromWhenTheListIsShownAgain)
{
    Quiz quiz;
    quiz.id = QStringLiteral("q1");
    quiz.name = QStringLiteral("Quiz: Cells");
    quiz.questionCount = 2;
    // Five minutes old when first shown. Six more pass while the view is hidden, so the second
    // text has to read 5 + 6 = 11 minutes.
    quiz.createdAt = clock->now().addSecs(-5 * 60);
    show({quiz});
    // The cast gives null both for a missing widget and for one of another type, so the one
    // assertion below covers both.
    auto* subtitle = qobject_cast<ThemedText*>(named("quiz.list.subtitle.q1"));
    ASSERT_NE(subtitle, nullptr);
    EXPECT_TRUE(subtitle->text().endsWith(QLatin1String("Created 5m ago"))) << subtitle->text().toStdString();
    view->hide();
    clock->advance(std::chrono::minutes(6));
    view->show();
    EXPECT_TRUE(processEventsUntil([&] { return subtitle->text().endsWith(QLatin1String("Created 11m ago")); }, std::chrono::seconds(30)))
        << subtitle->text().toStdString();
    // Compares addresses: a row made anew would show the right age as well, but in another widget.
    EXPECT_EQ(view->findChild<ThemedText*>("quiz.list.subtitle.q1"), subtitle) << "updated in place";
}

// The keyboard on a row that goes goes to the next row that can take it (a quiz that failed to
// generate has no control), ringed only when it was; with no row left, to "Make Quizzes".
TEST_F(QuizListScreen, TheKeyboardOfARowThatGoesGoesToTheNextRowThatTakesIt)
{
    Quiz broken;
    broken.id = QStringLiteral("q1");
    broken.name = QStringLiteral("Broken");
    broken.generationError = QStringLiteral("Nothing to import.");
    Quiz ready;
    ready.id = QStringLiteral("q2");
    ready.name = QStringLiteral("Cells");
    const struct {
        const char* what;
        QList<Quiz> quizzes;
        QString expected;
    } cases[] = {
        {"past a failed quiz", {broken, ready}, "quiz.list.q2"},
        {"no quiz left", {}, "quiz.list.make"},
    };
    for (const auto& step : cases)
        for (const bool ringed : {true, false}) {
            SCOPED_TRACE(std::string(step.what) + (ringed ? ", ringed" : ", clicked into"));
            show(step.quizzes);
            // Qt reports a focus widget only while one of the application's windows is active, so
            // without this the focus checks would see nothing.
            QApplication::setActiveWindow(view.get());
            store.setRecords({record("failed", true, QStringLiteral("It failed."))});
            QWidget* dismiss = named("quiz.import.dismiss.failed");
            ASSERT_NE(dismiss, nullptr);
            if (ringed)
                KeyboardConventions::giveKeyboardWithRing(dismiss);
            else
                // As a click into it gives it: without a ring.
                dismiss->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), dismiss);
            // No events are processed between this change and the reading of the focus, so the
            // keyboard has to move as part of the change itself. A moment without focus would fail
            // the test.
            store.setRecords({});
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus ? focus->objectName() : QStringLiteral("nothing"), step.expected);
            EXPECT_EQ(KeyboardConventions::hasRing(focus), ringed);
            // Each pass starts from a new view, so neither focus nor ring carries over from the
            // one before.
            view.reset();
        }
}

TEST_F(QuizListScreen, EmptyStateOnlyWithoutQuizzesOrPendingRecords)
{
    show({});
    EXPECT_NE(named("quiz.list.empty"), nullptr);
    store.setRecords({record("failed", true, QStringLiteral("It failed."))});
    EXPECT_NE(named("quiz.import.failed.failed"), nullptr);
    EXPECT_NE(named("quiz.import.retry.failed"), nullptr);
    EXPECT_TRUE(absent("quiz.list.empty"));
    // The click has to remove the record from the store itself, not just hide the row; the empty
    // state then returns because neither quizzes nor records are left.
    view->findChild<QAbstractButton*>("quiz.import.dismiss.failed")->click();
    EXPECT_TRUE(store.records().isEmpty());
    EXPECT_NE(named("quiz.list.empty"), nullptr);
}

// A list shown again (the learner went to Plan and back) with quizzes in it keeps the running row:
// only the generation's end takes it away.
TEST_F(QuizListScreen, AGeneratingRowStaysWhateverTheListLoadsUntilItsEnd)
{
    Quiz quiz;
    quiz.id = QStringLiteral("q1");
    quiz.name = QStringLiteral("Cells");
    // The store makes up the id, and the row's object name is built from it.
    const QString id = store.begin(setId, PendingGenerationKind::quiz, QStringLiteral("Chapter 2"));
    const QString row = QStringLiteral("quiz.pending.") + id;
    show({quiz});
    EXPECT_NE(named(row), nullptr);
    // No such widget is expected; the call is made for its wait. It lets queued work run, so the
    // row found on the next line has outlived the load.
    EXPECT_TRUE(absent("quiz.list.none")) << "settled";
    EXPECT_NE(named(row), nullptr) << "a list with quizzes in it ends nothing";
    view.reset();
    // The new view has only the store to go by, so the row shows that the record survived both the
    // closing of the first view and a list that grew from one quiz to two.
    show({quiz, quiz});
    EXPECT_NE(named(row), nullptr) << "nor does a longer one shown again";
    store.end(setId, id, SorvelDomainEvent::Area::quizzes);
    EXPECT_TRUE(absent(row));
    EXPECT_TRUE(store.records().isEmpty());
}

TEST_F(QuizListScreen, PollsRunningImportsEveryTwoSecondsOnTheClock)
{
    // One record of each kind: the first is asked about by id, the second makes the list reload,
    // and the third does neither.
    store.setRecords({record("running", true), record("generating", false), record("failed", true, QStringLiteral("x"))});
    repository->statuses[QStringLiteral("running")] = {QuizImportRequestStatus{.status = QStringLiteral("pending")}};
    show({});
    ASSERT_TRUE(processEventsUntil([this] { return repository->statusCallsSoFar().size() == 1; }));
    // A generation without a request reloads the list each cycle, then the poll sleeps.
    ASSERT_TRUE(processEventsUntil([this] { return clock->sleeperCount() == 1; }));
    const int loads = repository->listCalls.load();
    // One load from showing the list and one from the first poll cycle, caused by the "generating"
    // record.
    EXPECT_EQ(loads, 2);
    clock->advance(std::chrono::seconds(2));
    ASSERT_TRUE(processEventsUntil([this] { return repository->statusCallsSoFar().size() == 2; }));
    EXPECT_EQ(repository->statusCallsSoFar(), (QList<QString>{"running", "running"}));

    // Once nothing is pending without an error, polling stops.
    ASSERT_TRUE(processEventsUntil([this] { return clock->sleeperCount() == 1; }));
    store.setRecords({record("failed", true, QStringLiteral("x"))});
    // Well past the two-second interval, so a poll that was still running would have asked again
    // and would be sleeping once more.
    clock->advance(std::chrono::seconds(10));
    settleOrFail();
    EXPECT_EQ(repository->statusCallsSoFar().size(), 2);
    EXPECT_EQ(clock->sleeperCount(), 0);
}

// While a generation is pending the list reloads on each poll: the learner's place stays (the rows
// and the focus in them are kept, nothing moves), and once another tab covers the list the polling
// stops until it shows again.
TEST_F(QuizListScreen, ThePollsReloadKeepsTheRowsAndStopsWhileTheListIsHidden)
{
    Quiz quiz;
    quiz.id = QStringLiteral("q1");
    quiz.name = QStringLiteral("Cells");
    repository->lists = {{QList<Quiz>{quiz}}};
    QWidget tab;
    auto* model = new QuizListViewModel({.dependencies = {.quizzesRepository = repository}, .setId = setId,
                                         .pendingStore = &store});
    // The list is a child of the tab, so hiding the tab hides the list without a direct call to
    // it, as happens when another tab covers it.
    auto* list = new QuizListView(QuizListViewInputs{.viewModel = model, .clock = clock, .timeZone = QTimeZone::utc()}, &tab);
    list->resize(600, 800);
    tab.resize(600, 800);
    tab.show();
    // Keyboard focus needs an exposed, active window; the focus checks in the loop would otherwise
    // fail whatever the list did.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tab));
    tab.activateWindow();
    ASSERT_TRUE(processEventsUntil([&] { return repository->listCalls.load() > 0 && !model->isLoading(); }));
    settleOrFail();
    // Started from the list once it is there, as "Make Quizzes" does.
    store.setRecords({record("generating", false)});
    ASSERT_TRUE(processEventsUntil([&] { return clock->sleeperCount() == 1; }));
    auto* start = list->findChild<QWidget*>("quiz.list.start.q1");
    ASSERT_NE(start, nullptr);
    start->setFocus(Qt::TabFocusReason);
    const QPoint at = start->mapTo(list, QPoint());
    // Turns null when the widget is deleted, so a row that was made again is noticed without
    // touching a dangling pointer.
    const QPointer<QWidget> kept(start);
    for (int poll = 0; poll < 2; ++poll) {
        const int loads = repository->listCalls.load();
        clock->advance(std::chrono::seconds(2));
        // Waits for the reload and for the poll to be back asleep, so the next advance finds a
        // sleeper to wake.
        ASSERT_TRUE(processEventsUntil([&] { return repository->listCalls.load() > loads && clock->sleeperCount() == 1; }));
        settleOrFail();
        EXPECT_TRUE(kept) << "the row was made again";
        if (!kept) break;
        EXPECT_TRUE(kept->hasFocus());
        EXPECT_EQ(kept->mapTo(list, QPoint()), at) << "the row stays where it was";
    }

    tab.hide();
    const int loads = repository->listCalls.load();
    // Ten steps of one second cover several two-second intervals, and settling after each gives a
    // poll that was still running the chance to reload and be counted.
    for (int second = 0; second < 10; ++second) {
        clock->advance(std::chrono::seconds(1));
        settleOrFail();
    }
    EXPECT_EQ(repository->listCalls.load(), loads) << "no reload while another tab shows";
    EXPECT_EQ(clock->sleeperCount(), 0);
    tab.show();
    EXPECT_TRUE(processEventsUntil([&] { return repository->listCalls.load() > loads; })) << "shown again, it polls again";
}

TEST_F(QuizListScreen, ARowShowsItsTitleAndSubtitleAndOpensFromAnywhereOnIt)
{
    Quiz quiz;
    quiz.id = QStringLiteral("q1");
    quiz.name = QStringLiteral("Cells");
    quiz.questionCount = 12;
    show({quiz});
    QWidget* title = named("quiz.list.title.q1");
    ASSERT_NE(title, nullptr);
    auto* row = view->findChild<QAbstractButton*>("quiz.list.q1");
    // The row has no width until it has been laid out, and the sizes and the click position below
    // depend on it.
    ASSERT_TRUE(processEventsUntil([&] { return row->width() > 0; }));
    // The row spans its card, and its texts are drawn whole inside it.
    EXPECT_GT(row->width(), view->width() / 2);
    // A label narrower than its size hint would have its text cut. The next check makes sure that
    // the part of the row actually visible is wide enough too.
    EXPECT_GE(title->width(), title->sizeHint().width());
    EXPECT_GE(row->visibleRegion().boundingRect().width(), title->sizeHint().width());
    // Clicks four pixels from the right edge and not on the text or a button, so the whole row has
    // to take the click.
    QTest::mouseClick(row, Qt::LeftButton, {}, QPoint(row->width() - 4, row->height() / 2));
    EXPECT_EQ(opened, QStringList{"q1"});
}

// A subject's 2,000 quizzes in the smallest window: the rows made are those near the view at the
// first paint and after a scroll to the end, and the list read again makes no row again.
TEST_F(QuizListScreen, ALongListMakesOnlyTheRowsNearTheView)
{
    constexpr int count = 2000;
    QList<Quiz> quizzes;
    for (int i = 0; i < count; ++i) {
        Quiz quiz;
        quiz.id = QStringLiteral("q%1").arg(i);
        quiz.name = QStringLiteral("Quiz: Chapter %1").arg(i);
        quiz.questionCount = 10;
        quiz.createdAt = clock->now().addSecs(-60 * (i + 1));
        quizzes << quiz;
    }
    viewSize = smallestWindow;
    show(quizzes);
    auto* rows = view->findChild<SorvelLazyColumn*>();
    ASSERT_NE(rows, nullptr);
    // Keys stand for the data and made rows for widgets: all 2,000 keys are present although few
    // rows have been made.
    ASSERT_TRUE(processEventsUntil([&] { return rows->keys().size() == count; }));
    settleOrFail();
    QScrollArea* area = nullptr;
    for (QWidget* up = rows->parentWidget(); up && !area; up = up->parentWidget())
        area = qobject_cast<QScrollArea*>(up);
    ASSERT_NE(area, nullptr);
    const int viewHeight = area->viewport()->height();
    // The bound is worked out from the shortest row made, since shorter rows mean that more of
    // them fit in the same height. The height is the viewport plus the margin the column keeps
    // beyond it.
    const int near = rowsReaching(viewHeight + columnMargin(viewHeight), shortestOf(rows->madeRows()));
    const qsizetype first = rows->madeCount();
    RecordProperty("rowsMadeOnceShownAndSettled", int(first));
    RecordProperty("rowsNearTheView", near);
    EXPECT_GT(first, 0);
    EXPECT_LE(first, near) << "the view and half a viewport below it, of 2,000";

    QScrollBar* bar = area->verticalScrollBar();
    // The scroll bar is set on every pass and not just once, so the view still reaches the end if
    // the maximum changes as rows are laid out.
    ASSERT_TRUE(processEventsUntil([&] {
        bar->setValue(bar->maximum());
        QWidget* last = rows->rowWidget(rows->keys().last());
        return last && last->isVisibleTo(view.get());
    }));
    settleOrFail();
    const qsizetype scrolled = rows->madeCount();
    RecordProperty("rowsMadeAfterTheEnd", int(scrolled));
    // Rows made at the top may be kept, so the limit is those plus one more view's worth. Passing
    // through the middle must not make the rows there.
    EXPECT_LE(scrolled, first + near) << "the end's view and half a viewport above it";

    QList<QPointer<QWidget>> made;
    for (QWidget* row : rows->madeRows())
        made << row;
    const int loads = repository->listCalls.load();
    view->refresh();
    ASSERT_TRUE(processEventsUntil([&] { return repository->listCalls.load() > loads && !view->viewModel()->isLoading(); }));
    settleOrFail();
    EXPECT_EQ(rows->madeCount(), scrolled) << "read again, no row is made again";
    // The count alone would also match if rows had been destroyed and replaced by as many new
    // ones; these pointers show that the same widgets are still there.
    for (const QPointer<QWidget>& row : std::as_const(made))
        EXPECT_FALSE(row.isNull());
}

}  // namespace quiz_list_view_tests
