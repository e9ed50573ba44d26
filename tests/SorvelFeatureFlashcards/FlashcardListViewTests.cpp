// The card list screen offscreen, driven by keys and mouse over a repository held by the test:
// selection with a preset bury and its undo, the delete confirmations, the share sheet's states,
// the export opening https only, and a tutor's change reloading the list once.
#include "FlashcardListTestSupport.h"
#include "UrlCatcher.h"
#include "SorvelDomain/Chat/ChatActionRefresh.h"
#include "SorvelDomain/Core/SorvelDomainEventCenter.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseBar.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseFilterSheet.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardBrowseRow.h"
#include "SorvelFeatureFlashcards/Browse/FlashcardDeckShareSheet.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailView.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailViewModel.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListView.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardListViewModel.h"
#include "SorvelFeatureFlashcards/CardList/FlashcardRowList.h"
#include "SorvelMarkdown/Math/LatexSandbox.h"
#include "support/QtPrinters.h"
#include "support/RowsMade.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleActionInterface>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDialog>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace flashcard_list_view_tests {

namespace {

// Cards and the test clock count from this one fixed instant, so whether a card is set aside never
// depends on the day the tests run. Screen starts its clock here.
const QDateTime now(QDate(2026, 3, 4), QTime(12, 0), QTimeZone::utc());

// The id is written into the question and the answer, so a test picks rows by searching for it:
// with cards a1, a2 and b1, "Question a" leaves a1 and a2, and "Question b" leaves b1. Meta is
// filled in whether or not the card is set aside.
Flashcard card(const QString& id, bool suspended = false)
{
    Flashcard out;
    out.id = id;
    out.questionHTML = QStringLiteral("<p>Question %1</p>").arg(id);
    out.answerHTML = QStringLiteral("<p>Answer %1</p>").arg(id);
    CardMeta meta;
    meta.id = id;
    // A set-aside card is held until three days past the fixed time, 7 March at 12:00 UTC. A test
    // that moves its clock by less, such as the one that adds an hour, still sees it as set aside.
    if (suspended)
        meta.suspendedUntil = now.addDays(3);
    out.meta = meta;
    return out;
}

// A shown list with the parts a test steers it by: the event road, the repository whose answers
// the test holds back or gives, and the clock. The view is declared last, so it is destroyed
// first, while the parts it was given still stand.
struct Screen {
    std::shared_ptr<SorvelDomainEventCenter> road = SorvelDomainEventCenter::make();
    std::shared_ptr<HeldFlashcardsRepository> repository = std::make_shared<HeldFlashcardsRepository>();
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>(now);
    std::unique_ptr<FlashcardListView> view;

    // Returns once the first load is over, so a test starts from settled rows. The wait is an
    // EXPECT because GoogleTest's ASSERT macros return from the function, which a constructor does
    // not allow; a failure here is reported and the test body still runs.
    explicit Screen(const QList<Flashcard>& cards, QSize size = QSize(520, 900))
    {
        // The answer is put in place before the view exists, so the first read already finds these
        // cards.
        repository->answerListsWith(cards);
        view = std::make_unique<FlashcardListView>(FlashcardListView::Inputs{
            .dependencies = {.flashcardsRepository = repository, .events = road},
            .setId = "set",
            .onStartReview = [](const FlashcardShelfTile&) {},
            .clock = clock,
            .timeZone = QTimeZone::utc(),
        });
        view->resize(size);
        view->show();
        // The number of rows alone is not enough: for an empty card list it matches before
        // anything was read, so the end of loading is asked for as well.
        EXPECT_TRUE(processEventsUntil([&] { return view->rows()->keys().size() == cards.size() && !view->viewModel()->isLoading(); }));
        view->updateNow();
    }
    // Brings the view up to date before looking, so the answer fits the present state. It gives
    // null when no descendant of the view has that name and type. Sheets are not looked up here:
    // the tests find those through the view's window.
    template <class T = QAbstractButton>
    T* find(const QString& name) const
    {
        view->updateNow();
        return view->findChild<T*>(name);
    }
    // The ASSERTs leave this helper and not the test that called it, so a failed click is reported
    // and the caller goes on. Asking for an enabled button matters because Qt drops a click on a
    // disabled one, and the test would then fail later at a place that explains nothing.
    void click(const QString& name) const
    {
        auto* button = find(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isEnabled()) << name.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
        view->updateNow();
    }
    // Rows are painted: a row's part is clicked where the list draws it.
    void clickRow(const QString& key, FlashcardRowList::Part part = FlashcardRowList::Part::content) const
    {
        // Places are measured after the pending update, otherwise the click could land where the
        // row stood before the last change.
        view->updateNow();
        const QRect at = view->rows()->partRect(key, part);
        ASSERT_FALSE(at.isEmpty()) << key.toStdString();
        // The click goes to the viewport and not to the list widget, because the rectangle is in
        // the viewport's coordinates.
        QTest::mouseClick(view->rows()->viewport(), Qt::LeftButton, {}, at.center());
        view->updateNow();
    }
    // Looks the menu up afresh on each pass, since it may be made only once the events of the
    // click or key have run. A menu that never comes gives null, which callers assert on before
    // using it.
    QMenu* waitForMenu(const QString& menu) const
    {
        QMenu* found = nullptr;
        processEventsUntil([&] { return (found = view->findChild<QMenu*>(menu)) && found->isVisible(); });
        return found;
    }
    QMenu* openMenu(const QString& button, const QString& menu) const
    {
        click(button);
        return waitForMenu(menu);
    }
    // Presses the painted actions part of the row, then waits for the menu by the same name that
    // the Menu key and a context menu request lead to in the tests below.
    QMenu* openRowActions(const QString& key) const
    {
        clickRow(key, FlashcardRowList::Part::actions);
        return waitForMenu("flashcards.browse.actionsMenu");
    }
};

// Takes a null menu and passes the null on. A null from a menu that is there means that it has no
// such entry, which the delete test uses to show that Move is not offered.
QAction* action(QMenu* menu, const QString& name)
{
    return menu ? menu->findChild<QAction*>(name) : nullptr;
}

} // namespace

// The review button takes the width the bar's other controls leave: they stay where they are as
// the selection and the count it reviews change.
TEST(FlashcardBrowseBar, TheReviewButtonFillsTheBarSoTheOtherControlsHoldStill)
{
    // The counts run from nothing to review, through one digit, to two digits, so the review
    // button's title changes its length while the places of its neighbours are compared.
    const struct {
        std::optional<qint64> selected;
        qint64 review;
    } cases[] = {{0, 0}, {2, 2}, {12, 12}};
    // Empty on the first pass, which sets the place the later passes are held to.
    std::optional<int> moreAt;
    for (const auto& c : cases) {
        SCOPED_TRACE(*c.selected);
        QWidget host;
        host.resize(700, 64);
        // The bar is a child of the host, so both go at the end of the pass and the next count is
        // measured on a new bar. With a count of 0, canReview is false, so the button's disabled
        // look is measured too.
        auto* bar = new FlashcardBrowseBar({.selectedCount = c.selected, .reviewCount = c.review, .canReview = c.review > 0}, &host);
        bar->setGeometry(host.rect());
        host.show();
        // Places are read only once the window is exposed, when its layout has been applied.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
        auto* review = bar->findChild<QWidget*>("flashcards.browse.review");
        auto* bury = bar->findChild<QWidget*>("flashcards.browse.bury");
        auto* more = bar->findChild<QWidget*>("flashcards.browse.more");
        ASSERT_TRUE(review && bury && more);
        EXPECT_EQ(review->geometry().left(), 16);
        // QRect::right() is the last pixel inside, one less than the edge. If the bury button
        // starts at 500, the review button must end at pixel 491: 491 + 1 + 8 = 500, a gap of 8.
        EXPECT_EQ(review->geometry().right() + 1 + 8, bury->geometry().left()) << "the review button fills up to the bury button";
        // By the same reckoning the last control ends at pixel 683, which leaves a margin of 16 in
        // a bar 700 wide.
        EXPECT_EQ(more->geometry().right() + 1, 700 - 16);
        if (moreAt)
            EXPECT_EQ(more->x(), *moreAt);
        moreAt = more->x();
    }
}

// New counts reach the bar under the list on its own buttons: the one the learner is on keeps the
// keyboard and its ring, and the bar makes no widget again.
TEST(FlashcardListView, TheBarUnderTheListTakesNewCountsOnTheButtonsItHas)
{
    using namespace std::chrono_literals;
    // Each case names the control that holds the keyboard, the cards ticked first and the change
    // that brings new counts. The first change goes straight to the model, the second comes in
    // over the event road and makes the list read again.
    const struct {
        const char* name;
        const char* control;
        QStringList ticked;
        std::function<void(Screen&)> change;
    } cases[] = {
        {"a filter chosen while browsing", "flashcards.browse.options", {},
         [](Screen& screen) { screen.view->viewModel()->setStatusFilter({FlashcardBucketStyle::new_}); }},
        {"the ticked cards set aside elsewhere", "flashcards.browse.more", {"a", "b"},
         [](Screen& screen) {
             // The count is taken before the event is posted, so a rise in it can only be the read
             // that the event caused.
             const int reads = screen.repository->listCount();
             // The new answer stands before the event goes out; the other way round, the reload
             // could fetch the old cards and the bar would have nothing new to show.
             screen.repository->answerListsWith({card("a", true), card("b", true), card("c")});
             screen.road->post(ChatActionRefresh::eventOf("p", {"cards"}, {"set"}));
             // Both halves are needed: a higher count says that the read has begun, and the end of
             // loading says that its cards have arrived. Before the read begins, isLoading is
             // false as well.
             ASSERT_TRUE(processEventsUntil(
                 [&] { return screen.repository->listCount() > reads && !screen.view->viewModel()->isLoading(); }, 30s));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen({card("a"), card("b"), card("c")});
        screen.view->activateWindow();
        // Qt reports a focus widget only in the active window, so the keyboard checks below mean
        // nothing until this holds.
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.view.get()));
        if (!c.ticked.isEmpty())
            screen.click("flashcards.browse.select");
        for (const QString& key : c.ticked)
            screen.clickRow(key);
        // A QPointer turns null when its widget is deleted, so a button that was made again is
        // told from the one kept, even if the new one came to lie at the same address.
        const QPointer<QWidget> bar = screen.find<QWidget>("flashcards.browse.bar");
        const QPointer<QWidget> control = screen.find<QWidget>(QString::fromLatin1(c.control));
        ASSERT_TRUE(bar && control);
        KeyboardConventions::giveKeyboardWithRing(control);
        // Checked beforehand, so that the later check shows a keyboard that stayed and not one
        // that was never there.
        ASSERT_EQ(QApplication::focusWidget(), control.data());
        // A bar that is gone counts as -1, which can never equal the number taken before the
        // change.
        const auto widgets = [&bar]() -> qsizetype { return bar ? bar->findChildren<QWidget*>().size() : -1; };
        // What the learner reads on the bar: each shown button's name, title and whether it is on.
        const auto shown = [&screen] {
            // Name, title and a 0 or 1 for enabled are run together into one string for each
            // visible button, so a new count, a button turned on or off and one shown or hidden
            // all make the two lists differ.
            QStringList buttons;
            if (auto* now = screen.find<QWidget>("flashcards.browse.bar"))
                for (auto* button : now->findChildren<QAbstractButton*>())
                    if (button->isVisibleTo(now))
                        buttons << button->objectName() + button->text() + QString::number(button->isEnabled());
            return buttons;
        };
        const qsizetype before = widgets();
        const QStringList shownBefore = shown();

        c.change(screen);
        screen.view->updateNow();
        // A widget given to deleteLater lives until this event reaches it. Delivering it now makes
        // the QPointers below tell the truth about what was kept.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Guards the test against passing for nothing: if the bar showed no change, keeping its
        // widgets would prove little.
        EXPECT_NE(shown(), shownBefore) << "the bar shows nothing new";
        EXPECT_NE(control, nullptr) << "the button was made again";
        EXPECT_EQ(QApplication::focusWidget(), control.data());
        EXPECT_TRUE(control && KeyboardConventions::hasRing(control));
        EXPECT_EQ(screen.find<QWidget>("flashcards.browse.bar"), bar.data());
        EXPECT_EQ(widgets(), before);
    }
}

// Suspend pressed by the keyboard on the bar under the list: the ticked cards go aside and the
// selection empties, which turns every control of the bar off under the keyboard (Review counts
// the ticked cards). It stays where the learner acts: on the list's current card, where the next
// ones are ticked, never on whatever Qt finds next in the window (the top bar's Select all).
TEST(FlashcardListView, SuspendByTheKeyboardKeepsTheKeyboardWhereTheLearnerActs)
{
    // Ticking two of three leaves a card that can still be reviewed; ticking all three leaves
    // none. The keyboard has to end on a card of the list in both.
    const struct {
        const char* name;
        QStringList ticked;
    } cases[] = {
        {"a card is left to review", {"a", "b"}},
        {"every card set aside", {"a", "b", "c"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Screen screen({card("a"), card("b"), card("c")});
        screen.view->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(screen.view.get()));
        screen.click("flashcards.browse.select");
        for (const QString& key : c.ticked)
            screen.clickRow(key);
        const QPointer<QAbstractButton> suspend = screen.find("flashcards.browse.suspend");
        ASSERT_TRUE(suspend && suspend->isEnabled());
        KeyboardConventions::giveKeyboardWithRing(suspend);
        // Space presses the button by the keyboard, since where the keyboard goes afterwards is
        // the point here; a mouse click would be another path.
        QTest::keyClick(suspend, Qt::Key_Space);
        ASSERT_TRUE(screen.repository->changes.waitForCount(1));
        QList<Flashcard> after;
        // The repository's next answer shows the ticked cards as set aside. It is set before the
        // held change is answered, so a read that follows the change cannot bring back the old
        // state.
        for (const QString& id : {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")})
            after << card(id, c.ticked.contains(id));
        screen.repository->answerListsWith(after);
        screen.repository->changes.at(0).set_value();
        // The undo offer appears once the change has succeeded, so it serves as the sign that the
        // answer has come through to the view.
        ASSERT_TRUE(processEventsUntil([&] { return screen.view->undo().has_value(); }));
        screen.view->updateNow();
        settleOrFail();
        // The case is real only if Suspend still stands and is off: Qt takes the keyboard from a
        // widget that is disabled, and what matters is where it goes then.
        ASSERT_TRUE(suspend && !suspend->isEnabled()) << "nothing ticked, Suspend is off";
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, screen.view->rows()) << "the keyboard is on " << (focus ? focus->objectName().toStdString() : std::string("nothing"));
        EXPECT_TRUE(focus && KeyboardConventions::hasRing(focus)) << "ringed, as Suspend was";
        EXPECT_TRUE(screen.view->rows()->focusedKey()) << "on a card";
    }
}

// Card "s" is already set aside and is selected beside "a". The bury must name "a" alone, and the
// undo must send the same single id back, or it would free a card that the learner had set aside
// earlier.
TEST(FlashcardListView, APresetBuryOfTheSelectionOffersUndoThatRestoresExactlyThoseCards)
{
    Screen screen({card("a"), card("b"), card("c"), card("s", true)});
    EXPECT_EQ(screen.find<QWidget>("flashcards.list.title") != nullptr, true);
    screen.click("flashcards.browse.select");
    // The selection is optional: a value, even an empty set, means that the list is selecting, and
    // no value means that it is browsing. The empty set expected after the bury therefore says
    // that selecting goes on.
    ASSERT_TRUE(screen.view->selectedIds());
    screen.clickRow("a");
    screen.clickRow("s");
    EXPECT_EQ(screen.view->selectedCardIds(), (QList<QString>{"a", "s"}));
    EXPECT_TRUE(screen.find("flashcards.browse.bury")->isEnabled()) << "one card is not set aside";

    QMenu* bury = screen.openMenu("flashcards.browse.bury", "flashcards.browse.buryMenu");
    ASSERT_NE(bury, nullptr);
    // The preset is chosen by keys in the open menu, so the menu's own handling is tested along
    // with the action behind it.
    QTest::keyClick(bury, Qt::Key_Down);
    QTest::keyClick(bury, Qt::Key_Return);
    ASSERT_TRUE(screen.repository->changes.waitForCount(1));
    {
        // The block lets go of the lock before the held change is answered, so code that runs on
        // from the answer and needs the same mutex is not kept waiting by the test.
        std::lock_guard lock(screen.repository->mutex);
        EXPECT_EQ(screen.repository->changed[0].first, QList<QString>{"a"}) << "the buried card is left out";
        // Asks for the kind of change and not for its date.
        EXPECT_TRUE(std::holds_alternative<FlashcardStateChange::Suspend>(screen.repository->changed[0].second.value));
    }
    screen.repository->changes.at(0).set_value();
    ASSERT_TRUE(processEventsUntil([&] { return screen.view->undo().has_value(); }));
    EXPECT_EQ(screen.view->selectedIds(), QSet<QString>()) << "selection emptied, still selecting";
    auto* undo = screen.view->findChild<QAbstractButton*>("flashcards.reviewer.setAsideUndo");
    ASSERT_NE(undo, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return undo->isVisible(); }));
    QTest::mouseClick(undo, Qt::LeftButton);
    // The second change has not been answered yet, so the offer goes on the click and does not
    // wait for the repository.
    EXPECT_FALSE(screen.view->undo()) << "the toast goes at once";
    ASSERT_TRUE(screen.repository->changes.waitForCount(2));
    screen.repository->changes.at(1).set_value();
    std::lock_guard lock(screen.repository->mutex);
    EXPECT_EQ(screen.repository->changed[1].first, QList<QString>{"a"});
    // Undo goes out as an ordinary change of state, the second one the repository received, and
    // carries unsuspend in place of the suspend before it.
    EXPECT_EQ(screen.repository->changed[1].second, FlashcardStateChange::unsuspend());
}

// Goes through the single card's delete, which is cancelled, and then the selection's, which is
// confirmed. The model must show the three cards as being deleted while the repository still holds
// its answers.
TEST(FlashcardListView, DeletingAsksWithTheCountAndCancelKeepsEverything)
{
    Screen screen({card("a"), card("b"), card("c")});
    QMenu* actions = screen.openRowActions("a");
    ASSERT_NE(actions, nullptr);
    action(actions, "flashcards.browse.delete")->trigger();
    // The confirmation is looked up from the window, as it is a sheet over the window's content
    // and not a part of the list.
    auto* confirm = screen.view->window()->findChild<QWidget*>("flashcards.list.deleteConfirm");
    ASSERT_NE(confirm, nullptr);
    EXPECT_EQ(confirm->findChild<ThemedText*>("flashcards.list.deleteConfirm.title")->text(), QStringLiteral("Delete card?"));
    EXPECT_EQ(screen.view->pendingDeleteIds(), QList<QString>{"a"});
    QTest::mouseClick(confirm->findChild<QAbstractButton*>("flashcards.list.deleteConfirm.cancel"), Qt::LeftButton);
    // Cancelling has to empty the pending ids before the next step, otherwise the selection's
    // delete would start with the first question still open.
    ASSERT_TRUE(processEventsUntil([&] { return screen.view->pendingDeleteIds().isEmpty(); }));

    screen.click("flashcards.browse.select");
    screen.click("flashcards.list.selectAll");
    EXPECT_EQ(screen.view->selectedCardIds().size(), 3);
    QMenu* more = screen.openMenu("flashcards.browse.more", "flashcards.browse.moreMenu");
    ASSERT_NE(more, nullptr);
    // None of the three cards is set aside, so there is nothing to take back.
    EXPECT_FALSE(action(more, "flashcards.browse.unbury")->isEnabled());
    EXPECT_EQ(action(more, "flashcards.browse.move"), nullptr) << "no tracker, no move";
    action(more, "flashcards.browse.delete")->trigger();
    // The first confirmation may still be in the widget tree while it goes. A plain findChild
    // could return that one, so every title of that name is gone through for the visible one with
    // the plural text.
    ASSERT_TRUE(processEventsUntil([&] {
        for (ThemedText* each : screen.view->window()->findChildren<ThemedText*>("flashcards.list.deleteConfirm.title"))
            if (each->isVisible() && each->text() == QStringLiteral("Delete 3 cards?"))
                return true;
        return false;
    }));
    QWidget* plural = nullptr;
    for (QWidget* each : screen.view->window()->findChildren<QWidget*>("flashcards.list.deleteConfirm"))
        if (each->isVisible())
            plural = each;
    ASSERT_NE(plural, nullptr);
    QTest::mouseClick(plural->findChild<QAbstractButton*>("flashcards.list.deleteConfirm.delete"), Qt::LeftButton);
    // The selection empties and the ids move to the deleting set on the click itself; no delete
    // has been answered at this point.
    EXPECT_EQ(screen.view->selectedIds(), QSet<QString>());
    EXPECT_EQ(screen.view->viewModel()->deletingIds().size(), 3);
    ASSERT_TRUE(processEventsUntil([&] { return screen.view->findChild<QWidget*>("flashcards.browse.deleting.a") != nullptr; }))
        << "a row being deleted shows its spinner";
    // Waiting for call i + 1 before answering call i works whether the model sends its deletes
    // together or sends the next one after the last has been answered.
    for (std::size_t i = 0; i < 3; ++i) {
        ASSERT_TRUE(screen.repository->deletes.waitForCount(i + 1));
        screen.repository->deletes.at(i).set_value();
    }
    ASSERT_TRUE(processEventsUntil([&] { return screen.view->viewModel()->deletingIds().isEmpty(); }));
}

// Drives the sheet over a bare model with no list view. The repository's answers take it from a
// refusal, to a failure that can be tried again, to a link, and then to a delete of the link that
// fails.
TEST(FlashcardListView, TheShareSheetFollowsTheModel)
{
    ensureCoreApplication();
    auto repository = std::make_shared<HeldFlashcardsRepository>();
    FlashcardListViewModel model({.flashcardsRepository = repository}, "set", std::nullopt, {.clock = Clock::system()});
    // Counts the sheet's request to close. None of the steps below may raise it, not even a failed
    // delete.
    int closed = 0;
    FlashcardDeckShareSheet sheet(&model, [&] { ++closed; });
    sheet.show();
    const auto button = [&](const char* name) { return sheet.findChild<QAbstractButton*>(name); };
    const auto settle = [&] { settleOrFail(); };
    EXPECT_EQ(sheet.state(), "failure") << "before the opener's call is under way";
    model.createShare(false);
    EXPECT_EQ(sheet.state(), "creating");
    ASSERT_TRUE(repository->shares.waitForCount(1));
    // A rejection by the server with a 403 and a message is a refusal: trying again would bring
    // the same answer. The plain failure further down, "offline", is the one that offers Retry.
    repository->shares.at(0).set_exception(std::make_exception_ptr(ServerRejectionError(403, "Sharing needs a plan.")));
    ASSERT_TRUE(processEventsUntil([&] { return !model.isSharing(); }));
    settle();
    EXPECT_EQ(sheet.state(), "failure");
    EXPECT_EQ(button("flashcards.share.retry"), nullptr) << "a refusal offers no retry";

    model.createShare(false);
    ASSERT_TRUE(repository->shares.waitForCount(2));
    // The same call fails as a lost connection this time, which is all that separates this step
    // from the refusal above.
    repository->shares.fail(1, "offline");
    ASSERT_TRUE(processEventsUntil([&] { return !model.isSharing(); }));
    settle();
    ASSERT_NE(button("flashcards.share.retry"), nullptr);
    QTest::mouseClick(button("flashcards.share.retry"), Qt::LeftButton);
    // The third call shows that Retry itself asks the repository again.
    ASSERT_TRUE(repository->shares.waitForCount(3));
    repository->shares.at(2).set_value(deckShare("https://x.test/d/s", 12, now));
    ASSERT_TRUE(processEventsUntil([&] { return model.share().has_value(); }));
    settle();
    EXPECT_EQ(sheet.state(), "link");
    EXPECT_NE(button("flashcards.share.shareLink"), nullptr);
    EXPECT_EQ(button("flashcards.share.update"), nullptr) << "a new link has nothing to update";

    // "Open in browser" goes through the same https-only door as the export.
    UrlCatcher catcher({"https"});
    QTest::mouseClick(button("flashcards.share.shareLink"), Qt::LeftButton);
    QMenu* menu = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (menu = sheet.findChild<QMenu*>("flashcards.share.shareMenu")) != nullptr; }));
    action(menu, "flashcards.share.open")->trigger();
    EXPECT_EQ(catcher.opened, QList<QUrl>{QUrl("https://x.test/d/s")});

    // Deleting the link asks first, so the click opens a confirmation, and the repository hears of
    // it only after the second click.
    QTest::mouseClick(button("flashcards.share.delete"), Qt::LeftButton);
    auto* confirm = sheet.window()->findChild<QWidget*>("flashcards.share.revokeConfirm");
    ASSERT_NE(confirm, nullptr);
    QTest::mouseClick(confirm->findChild<QAbstractButton*>("flashcards.share.revokeConfirm.delete"), Qt::LeftButton);
    ASSERT_TRUE(repository->revokes.waitForCount(1));
    // The link still exists on the other side when its delete fails, so the sheet must go on
    // showing it, with the error beside it and not in its place.
    repository->revokes.fail(0, "offline");
    ASSERT_TRUE(processEventsUntil([&] { return !model.isSharing(); }));
    settle();
    EXPECT_EQ(sheet.state(), "link") << "a failed delete keeps the link";
    EXPECT_NE(sheet.findChild<QWidget*>("flashcards.share.lateError"), nullptr);
    EXPECT_EQ(closed, 0);
}

// The list's filter and share sheets open where the learner acts, the share sheet once its link
// has come, not on the Done that closes them.
TEST(FlashcardListView, ItsSheetsOpenWhereTheLearnerActsNotOnTheirDone)
{
    ensureCoreApplication();
    auto repository = std::make_shared<HeldFlashcardsRepository>();
    FlashcardListViewModel model({.flashcardsRepository = repository}, "set", std::nullopt, {.clock = Clock::system()});
    // The filter sheet reads and writes these through the getter and setter pairs below, which
    // capture them by reference, so they are declared outside the cases and outlive the sheets.
    std::optional<FlashcardFileScope> file;
    QSet<FlashcardBucketStyle> statuses;
    QSet<QString> tags;
    // An empty answer means that the sheet has no call under way. The loop uses it to decide
    // whether work may still be open when it settles and whether there is a reply to give.
    struct Case {
        const char* sheet;
        std::function<QWidget*()> make;
        std::function<void()> answer;
        const char* landing;
    };
    const Case cases[] = {
        {"the filter",
         [&]() -> QWidget* {
             return new FlashcardBrowseFilterSheet({
                 .items = {FlashcardListItem::make(card("a"), now)},
                 .files = {},
                 .file = {[&] { return file; }, [&](const auto& value) { file = value; }},
                 .statuses = {[&] { return statuses; }, [&](const auto& value) { statuses = value; }},
                 .tags = {[&] { return tags; }, [&](const auto& value) { tags = value; }},
                 .dismiss = {},
             });
         },
         {}, "flashcards.filter.status.new"},
        {"the share",
         [&]() -> QWidget* {
             auto* sheet = new FlashcardDeckShareSheet(&model, {});
             // The sheet is built before the share is asked for, so it opens while the call is
             // under way and the link button does not exist yet. The keyboard has to come to that
             // button later.
             model.createShare(false);
             return sheet;
         },
         [&] {
             ASSERT_TRUE(repository->shares.waitForCount(1));
             repository->shares.at(0).set_value(deckShare("https://x.test/d/s", 12, now));
         },
         "flashcards.share.shareLink"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sheet);
        // A window of its own for each case, so no sheet or keyboard place is left over from the
        // one before.
        QWidget window;
        window.resize(900, 800);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        SorvelSheetHost::present(&window, c.make());
        // The share's call waits for the answer below.
        settleOrFail(c.answer ? Settling::Held::work : Settling::Held::nothing);
        if (c.answer) {
            c.answer();
            settleOrFail();
        }
        // The landing place is compared by name because the share button is made only when the
        // link comes, so there is no pointer to take beforehand.
        EXPECT_TRUE(processEventsUntil([&] {
            return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QLatin1String(c.landing);
        })) << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    }
}

// Each case answers one export with a link of its own kind and looks at two things: which ids were
// asked for, and whether the link was opened.
TEST(FlashcardListView, ExportOpensOnlyHttpsAndSendsIdsOnlyWhenNarrowed)
{
    Screen screen({card("a"), card("b")});
    // http and file are caught as well as https, so an opening of either would be counted here and
    // fail the case.
    UrlCatcher catcher({"https", "http", "file"});
    struct Case {
        const char* search;
        const char* url;
        // No value means that no ids were sent and the export covers the whole set. A search that
        // narrows the list sends the visible cards' ids: "Question b" leaves one row, so {"b"}.
        std::optional<QList<QString>> ids;
        bool opened;
    };
    const Case cases[] = {
        {"", "http://files.test/a.apkg", std::nullopt, false},
        {"", "file:///tmp/a.apkg", std::nullopt, false},
        {"", "javascript:alert(1)", std::nullopt, false},
        {"Question b", "https://files.test/b.apkg", QList<QString>{"b"}, true},
    };
    // The repository's record grows by one export a pass, so the answers and ids of a pass are
    // found at its index.
    std::size_t index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        catcher.opened.clear();
        screen.view->viewModel()->setSearchText(c.search);
        screen.view->exportVisibleCards();
        ASSERT_TRUE(screen.repository->exports.waitForCount(index + 1));
        screen.repository->exports.at(index).set_value(apkg(c.url));
        // The end of the export is waited for even where nothing may open, since a count of 0
        // means something only after the answer has been handled.
        ASSERT_TRUE(processEventsUntil([&] { return !screen.view->viewModel()->isExporting(); }));
        std::lock_guard lock(screen.repository->mutex);
        EXPECT_EQ(screen.repository->exportedIds[index], c.ids);
        EXPECT_EQ(catcher.opened.size(), c.opened ? 1 : 0);
        ++index;
    }
}

// Of the three events, the first concerns this set but not its cards, the second concerns cards of
// another set, and the third has both. The third alone may cause a read.
TEST(FlashcardListView, ATutorChangeToThisSubjectsCardsReloadsOnce)
{
    Screen screen({card("a")});
    const int before = screen.repository->listCount();
    screen.road->post(ChatActionRefresh::eventOf("p1", {"plan"}, {"set"}));
    screen.road->post(ChatActionRefresh::eventOf("p2", {"cards"}, {"other"}));
    screen.road->post(ChatActionRefresh::eventOf("p3", {"cards", "plan"}, {"set"}));
    ASSERT_TRUE(processEventsUntil([&] { return screen.repository->listCount() > before; }));
    // The wait above ends at the first read. Settling afterwards gives a second one time to show
    // itself, which the exact count then catches.
    settleOrFail();
    EXPECT_EQ(screen.repository->listCount(), before + 1);
    std::lock_guard lock(screen.repository->mutex);
    EXPECT_EQ(screen.repository->drops, 1) << "a refresh drops the cached metas first";
}

// A row that survives a search must be the same widget with fresh inputs, while a change of mode
// makes the rows anew. QPointers tell the two apart, as they turn null with the widget.
TEST(FlashcardListView, ASearchKeepsTheRowsThatStayAndAChangeOfLookRebuildsThem)
{
    Screen screen({card("a1"), card("a2"), card("b1", true)});
    QPointer<FlashcardBrowseRow> kept = screen.view->rows()->row("a1");
    QPointer<FlashcardBrowseRow> dropped = screen.view->rows()->row("b1");
    ASSERT_TRUE(kept && dropped);

    // One hour on is well inside b1's three days, so b1 leaves the list because of the search and
    // not because its time is up.
    const QDateTime later = now.addSecs(3600);
    screen.clock->setNow(later);
    auto* search = screen.view->findChild<QLineEdit*>("flashcards.list.search");
    ASSERT_NE(search, nullptr);
    QTest::keyClicks(search, "Question a");
    ASSERT_TRUE(processEventsUntil([&] { return screen.view->rows()->keys() == QList<QString>{"a1", "a2"}; }));
    screen.view->updateNow();
    EXPECT_EQ(screen.view->rows()->row("a1"), kept.data()) << "typing does not rebuild a row that stays";
    EXPECT_FALSE(dropped) << "a row that leaves goes";
    // The row was not made again, so its new time was handed to the widget it already had. Had it
    // kept the old one, its bury choices would count from an hour ago.
    EXPECT_EQ(kept->inputs().now, later) << "its bury choices count from now";

    screen.click("flashcards.browse.select");
    EXPECT_NE(screen.view->rows()->row("a1"), kept.data()) << "selecting draws a mark on every row";
    EXPECT_FALSE(kept);
}

// Reaches the same row actions by four roads: keys, the Menu key, a context menu under the pointer
// and the accessibility interface. Painted rows have no child buttons that Qt could offer by
// itself.
TEST(FlashcardListView, PaintedRowsAnswerKeysContextMenusAndAssistiveTechnology)
{
    Screen screen({card("a"), card("b")});
    FlashcardRowList* rows = screen.view->rows();
    // The card sheet the last tap opened, taken off the screen; whether it opened into editing.
    const auto takeSheet = [&]() -> std::optional<bool> {
        // Gives three answers: no value when no sheet is open, false when the card is open for
        // reading, true when it is open for editing. Comparing with an optional thus also checks
        // that a sheet came.
        auto* sheet = screen.view->window()->findChild<QWidget*>("flashcards.list.cardSheet");
        if (!sheet)
            return std::nullopt;
        auto* detail = sheet->findChild<FlashcardDetailView*>();
        const bool editing = detail && detail->viewModel()->isEditing();
        // The sheet's host is deleted at once, so the next look cannot find this sheet again and
        // take it for a new one.
        delete SorvelSheetHost::containing(sheet);
        return editing;
    };

    QTest::keyClick(rows, Qt::Key_Down);
    EXPECT_EQ(rows->focusedKey(), "a") << "the first key lands on the top row";
    QTest::keyClick(rows, Qt::Key_Down);
    EXPECT_EQ(rows->focusedKey(), "b");
    QTest::keyClick(rows, Qt::Key_Up);
    QTest::keyClick(rows, Qt::Key_Up);
    EXPECT_EQ(rows->focusedKey(), "a") << "Up stops at the first row";
    QTest::keyClick(rows, Qt::Key_Return);
    EXPECT_EQ(takeSheet(), std::optional(false)) << "Return opens the card";
    // Right moves within the row from its content to the edit button, so the Space that follows
    // presses that button and does not open the card for reading.
    QTest::keyClick(rows, Qt::Key_Right);
    QTest::keyClick(rows, Qt::Key_Space);
    EXPECT_EQ(takeSheet(), std::optional(true)) << "the edit button opens it into editing";
    QTest::keyClick(rows, Qt::Key_Menu);
    QMenu* menu = screen.waitForMenu("flashcards.browse.actionsMenu");
    ASSERT_NE(menu, nullptr) << "the menu key opens the card's actions";
    // Deleted so that the next wait finds the menu that the context request opens, and not this
    // one, which has the same name.
    delete menu;

    // The keyboard is on row "a" while the pointer is over "b", so the pending id further down
    // shows which of the two the menu follows.
    const QPoint overB = rows->rowRect("b").center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, overB, rows->viewport()->mapToGlobal(overB));
    QApplication::sendEvent(rows->viewport(), &request);
    menu = screen.waitForMenu("flashcards.browse.actionsMenu");
    ASSERT_NE(menu, nullptr) << "a context menu over a row offers its actions";
    action(menu, "flashcards.browse.delete")->trigger();
    EXPECT_EQ(screen.view->pendingDeleteIds(), QList<QString>{"b"}) << "the actions are the row's under the pointer";
    SorvelSheetHost::containing(screen.view->window()->findChild<QWidget*>("flashcards.list.deleteConfirm"))->dismiss();

    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(rows);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->role(), QAccessible::List);
    // Two cards give three children because the header is child 0. Row "a" is therefore child 1.
    ASSERT_EQ(list->childCount(), 3) << "the header, then each row";
    QAccessibleInterface* first = list->child(1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text(QAccessible::Name), "Question a");
    EXPECT_EQ(first->text(QAccessible::Description), "New");
    EXPECT_EQ(list->indexOfChild(first), 1);
    // The names are compared in order: press opens the card, then edit, then the menu. While
    // selecting, press is the one left, and it ticks the row.
    EXPECT_EQ(first->actionInterface()->actionNames(),
              (QStringList{QAccessibleActionInterface::pressAction(), "Edit card", QAccessibleActionInterface::showMenuAction()}));
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(takeSheet(), std::optional(false)) << "pressing the row opens the card";

    screen.click("flashcards.browse.select");
    // The child is asked for again after the mode has changed, so the checks do not lean on an
    // interface taken from the row as it was while browsing.
    first = list->child(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->state().checkable);
    EXPECT_FALSE(first->state().checked);
    EXPECT_EQ(first->actionInterface()->actionNames(), QStringList{QAccessibleActionInterface::pressAction()});
    first->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    screen.view->updateNow();
    EXPECT_EQ(screen.view->selectedCardIds(), QList<QString>{"a"});
    EXPECT_TRUE(list->child(1)->state().checked);
}

// The list is one Tab stop: one ring shows, round the row (or the row's button) the arrows are on,
// and follows them; the list paints none of its own over it.
TEST(FlashcardListView, OneRingGoesRoundTheRowTheArrowsAreOn)
{
    Screen screen({card("a"), card("b")});
    FlashcardRowList* rows = screen.view->rows();
    QWidget* window = screen.view->window();
    // Rings are looked up in the whole window, so one drawn round the list would be found too.
    // Their places are turned into the viewport's coordinates, where rowRect and partRect can be
    // compared with them.
    const auto rings = [&] {
        QList<QRect> shown;
        for (QWidget* ring : window->findChildren<QWidget*>("sorvel.focusRing"))
            if (ring->isVisible())
                shown << QRect(rows->viewport()->mapFrom(window, ring->mapTo(window, QPoint())), ring->size());
        return shown;
    };
    // Taken before the list has the keyboard. The same picture afterwards means that the ring
    // comes from its own widget and is not painted a second time by the list.
    const QImage unfocused = rows->viewport()->grab().toImage();
    rows->setFocus(Qt::TabFocusReason);
    screen.view->updateNow();
    ASSERT_EQ(rows->focusedKey(), "a") << "the keyboard comes in on the top row";
    ASSERT_EQ(rings().size(), 1);
    EXPECT_TRUE(rings().first().contains(rows->partRect("a", FlashcardRowList::Part::content)));
    EXPECT_FALSE(rings().first().contains(rows->rowRect("b").center())) << "round the row, not the list";
    EXPECT_EQ(rows->viewport()->grab().toImage(), unfocused) << "the list paints no ring of its own";
    QTest::keyClick(rows, Qt::Key_Down);
    screen.view->updateNow();
    ASSERT_EQ(rings().size(), 1);
    EXPECT_TRUE(rings().first().contains(rows->partRect("b", FlashcardRowList::Part::content)));
    // Right moves to the row's edit button, and the ring has to shrink to it: it holds the
    // button's rectangle and no longer the content's.
    QTest::keyClick(rows, Qt::Key_Right);
    screen.view->updateNow();
    ASSERT_EQ(rings().size(), 1);
    EXPECT_TRUE(rings().first().contains(rows->partRect("b", FlashcardRowList::Part::edit)));
    EXPECT_FALSE(rings().first().contains(rows->partRect("b", FlashcardRowList::Part::content)));
}

// A card that goes while the keyboard is on its row (deleted here or on another device) leaves the
// keyboard on the card now in its place, else the one before, with the ring round that row.
TEST(FlashcardListView, TheKeyboardOnACardThatGoesStaysOnTheCardInItsPlace)
{
    // Each case names the card the keyboard is on and the cards left afterwards. With b and c gone
    // from a, b, c, d, the next one still there is d; with the last card c gone, the one before
    // it, b, takes its place; with no card left there is no focused row.
    const struct {
        const char* what;
        QList<QString> cards;
        QString on;
        QList<QString> after;
        std::optional<QString> expected;
    } cases[] = {
        {"a middle card", {"a", "b", "c"}, "b", {"a", "c"}, "c"},
        {"the last card", {"a", "b", "c"}, "c", {"a", "b"}, "b"},
        {"a card and the one after it", {"a", "b", "c", "d"}, "b", {"a", "d"}, "d"},
        {"the only card", {"a"}, "a", {}, std::nullopt},
    };
    const auto cardsOf = [](const QList<QString>& ids) {
        QList<Flashcard> cards;
        for (const QString& id : ids)
            cards << card(id);
        return cards;
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.what);
        Screen screen(cardsOf(step.cards));
        QApplication::setActiveWindow(screen.view.get());
        FlashcardRowList* rows = screen.view->rows();
        KeyboardConventions::giveKeyboardWithRing(rows);
        screen.view->updateNow();
        // Steps down until the wanted card is reached. Stopping at the last card as well keeps the
        // loop from running forever if that card never gets the keyboard; the ASSERT below then
        // reports it.
        while (rows->focusedKey() && *rows->focusedKey() != step.on && rows->focusedKey() != step.cards.last())
            QTest::keyClick(rows, Qt::Key_Down);
        ASSERT_EQ(rows->focusedKey(), step.on);
        // The shorter answer is in place before the refresh, so the read it starts already finds
        // the cards gone.
        screen.repository->answerListsWith(cardsOf(step.after));
        screen.view->viewModel()->refresh();
        ASSERT_TRUE(processEventsUntil([&] {
            screen.view->updateNow();
            return rows->keys() == step.after && !screen.view->viewModel()->isLoading();
        }));
        EXPECT_EQ(rows->focusedKey(), step.expected);
        // Holds for the empty list too: the list widget keeps the keyboard although no row is left
        // to focus.
        EXPECT_EQ(QApplication::focusWidget(), rows);
        EXPECT_TRUE(KeyboardConventions::hasRing(rows));
        // partRect is in the viewport's coordinates and focusPlace in the list's, so the
        // viewport's own offset is added before they are compared.
        if (step.expected)
            EXPECT_EQ(KeyboardConventions::focusPlace(rows),
                      rows->partRect(*step.expected, FlashcardRowList::Part::content).translated(rows->viewport()->pos()))
                << "the ring goes round the card in its place";
    }
}

// The window is made larger than the sheet needs, so a sheet placed at a corner would lie clearly
// off the middle.
TEST(FlashcardListView, ACardOpensInASheetInsideTheListsWindowAtItsMiddle)
{
    Screen screen({card("a")});
    screen.view->resize(1000, 700);
    screen.clickRow("a");
    QWidget* sheet = nullptr;
    ASSERT_TRUE(processEventsUntil([&] {
        sheet = screen.view->window()->findChild<QWidget*>("flashcards.list.cardSheet");
        return sheet && sheet->isVisible();
    })) << "a click on the row opens the card";
    EXPECT_EQ(sheet->window(), screen.view->window()) << "a sheet of the window, not a window of its own placed by the system";
    SorvelSheetHost* host = SorvelSheetHost::containing(sheet);
    ASSERT_NE(host, nullptr);
    // The sheet's position is relative to its parent, so it is mapped to the window before it is
    // held against the window's rectangle.
    const QRect inWindow(sheet->mapTo(sheet->window(), QPoint(0, 0)), sheet->size());
    EXPECT_TRUE(sheet->window()->rect().contains(inWindow)) << "the whole sheet lies inside the window";
    // Two pixels are allowed because halving odd widths rounds.
    EXPECT_NEAR(inWindow.center().x(), sheet->window()->rect().center().x(), 2) << "at the window's middle, not its corner";
    delete host;
}

// The row is first laid out with the formula's source and has to take a new height when the
// picture arrives, moving the rows below it.
TEST(FlashcardListView, ARowGrowsWhenItsFormulaIsTypeset)
{
    // Typesetting runs outside programs. Without them the picture would never come, so the test is
    // skipped and does not fail.
    if (!LatexSandbox::toolsAvailable())
        GTEST_SKIP() << "latex and dvipng are not installed (scripts/install-deps installs them)";
    Flashcard tall = card("m");
    // Three matrix rows make a picture clearly higher than one line of text. Each pair of
    // backslashes in the literal is one in the card, so the four between a and b are LaTeX's line
    // break.
    tall.questionHTML = QStringLiteral("<p>Take $\\begin{matrix}a\\\\b\\\\c\\end{matrix}$ now</p>");
    Screen screen({tall, card("b")});
    // Until the image is there the formula shows as its one line of source, as high as "b"'s
    // question; the image may come at once from the disk cache.
    const auto rows = screen.view->rows();
    // Row "b" is the measure, as its question is one plain line. The wait is long because the
    // typesetting programs have to run when the picture is not in the cache yet.
    EXPECT_TRUE(processEventsUntil([&] { return rows->rowRect("m").height() > rows->rowRect("b").height() + 1; },
                                   std::chrono::seconds(20)))
        << "the row takes the image's height once it arrives";
    // QRect::bottom() is the last pixel inside, so the next row starts one further down: with no
    // gap left and no overlap, the rows below have moved by the full growth.
    EXPECT_EQ(rows->rowRect("b").top(), rows->rowRect("m").bottom() + 1) << "the rows below move down";
}

}  // namespace flashcard_list_view_tests

namespace flashcard_list_view_tests {

// The list follows the change road only: hidden (under the reviewer), its cards' changes mark it
// stale and it reads once when shown again; shown again with nothing changed, it reads nothing.
TEST(FlashcardListView, WhileHiddenChangesMarkTheListStaleAndItReadsOnceWhenShown)
{
    Screen screen({card("a")});
    const int before = screen.repository->listCount();
    screen.view->hide();
    // Three changes with different ids, so they cannot pass as one event sent again, and still
    // they may lead to one read.
    for (int i = 0; i < 3; ++i)
        screen.road->post(ChatActionRefresh::eventOf(QStringLiteral("r%1").arg(i), {"cards"}, {"set"}));
    // That nothing was read can be said only after whatever the events set off has had time to
    // run.
    settleOrFail();
    EXPECT_EQ(screen.repository->listCount(), before) << "no read while hidden";
    screen.view->show();
    ASSERT_TRUE(processEventsUntil([&] { return screen.repository->listCount() == before + 1; }));
    // The second hiding comes with no event between, so the view must have cleared its mark when
    // it read.
    screen.view->hide();
    screen.view->show();
    settleOrFail();
    EXPECT_EQ(screen.repository->listCount(), before + 1) << "a showing with nothing changed reads nothing";
}

// Select and Done change the list's own bar: the rows stay where they are, and the count and
// "Select all" stand in the bar's row.
TEST(FlashcardListView, SelectingMovesNoRow)
{
    Screen screen({card("a"), card("b")});
    FlashcardRowList* rows = screen.view->rows();
    const auto rowTop = [&] {
        // A changed bar only asks for a new layout. Delivering that request now makes the measured
        // place the final one and not the one from before the change.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return rows->viewport()->mapTo(screen.view.get(), rows->rowRect("a").topLeft());
    };
    const QPoint before = rowTop();
    screen.click("flashcards.browse.select");
    auto* count = screen.find<ThemedText>("flashcards.list.selectedCount");
    ASSERT_NE(count, nullptr);
    EXPECT_TRUE(count->isVisible());
    EXPECT_TRUE(screen.find<QWidget>("flashcards.list.selectAll")->isVisible());
    EXPECT_EQ(rowTop(), before) << "selecting pushed the rows down";
    // Selecting all turns the same button into its opposite, so one more press would clear the
    // selection.
    screen.click("flashcards.list.selectAll");
    EXPECT_EQ(count->text(), "2 selected");
    EXPECT_EQ(screen.find<QAbstractButton>("flashcards.list.selectAll")->text(), "Deselect all");
    // The button that began selecting also ends it; the rows must stand still on the way back as
    // well.
    screen.click("flashcards.browse.select");
    EXPECT_EQ(rowTop(), before);
    EXPECT_FALSE(count->isVisible());
}

// Shift+F10 (a menu asked for by a key) opens the focused row's actions at that row.
TEST(FlashcardListView, AMenuAskedForByAKeyOpensAtTheFocusedRow)
{
    Screen screen({card("a"), card("b"), card("c")});
    FlashcardRowList* rows = screen.view->rows();
    rows->setFocus(Qt::TabFocusReason);
    QTest::keyClick(rows, Qt::Key_Down);
    ASSERT_EQ(rows->focusedKey(), "b");
    // As the window sends it for Shift+F10: at the middle of the list.
    const QPoint middle = rows->rect().center();
    // The request goes to the list widget and not to its viewport, and its reason is Keyboard, so
    // the position in it says nothing about the row meant. The list has to use the focused one.
    QContextMenuEvent request(QContextMenuEvent::Keyboard, middle, rows->mapToGlobal(middle));
    QApplication::sendEvent(rows, &request);
    QMenu* menu = screen.waitForMenu("flashcards.browse.actionsMenu");
    ASSERT_NE(menu, nullptr);
    const QRect row(rows->viewport()->mapToGlobal(rows->rowRect("b").topLeft()), rows->rowRect("b").size());
    // Allows one row's height either way: for a row 60 high whose bottom is at 300, the menu's top
    // may lie from 240 to 360.
    EXPECT_LE(std::abs(menu->geometry().top() - row.bottom()), row.height()) << "the menu opens away from its row";
    delete menu;
}

// With a search, Tab from the field comes into the rows that match.
TEST(FlashcardListView, TabFromTheSearchComesIntoTheMatchingRows)
{
    // The card searched for is the last one, so coming in on b1 cannot be mistaken for coming in
    // on a first row that ignored the search.
    Screen screen({card("a1"), card("a2"), card("b1")});
    QApplication::setActiveWindow(screen.view.get());
    auto* search = screen.view->findChild<QLineEdit*>("flashcards.list.search");
    ASSERT_NE(search, nullptr);
    search->setFocus(Qt::OtherFocusReason);
    QTest::keyClicks(search, "Question b");
    ASSERT_TRUE(processEventsUntil([&] { return screen.view->rows()->keys() == QList<QString>{"b1"}; }));
    // The filtered rows are applied to the view before Tab is pressed, so the key finds them and
    // not the earlier ones.
    screen.view->updateNow();
    QTest::keyClick(search, Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), screen.view->rows())
        << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_EQ(screen.view->rows()->focusedKey(), "b1");
}

// The set's running generations are keyed rows over the list: another generation beginning leaves
// the keyboard on the notice's Dismiss it was on, ringed.
TEST(FlashcardListView, AnotherGenerationBeginningLeavesTheKeyboardOnTheRunningRowItIsOn)
{
    QTemporaryDir dir;
    auto preferences = std::make_shared<UserDefaultsStore>(dir.filePath(QStringLiteral("preferences.json")));
    auto clock = std::make_shared<ManualClock>(now);
    auto road = SorvelDomainEventCenter::make();
    // Declared before the view, which is given a plain pointer to it, so the store outlives the
    // view.
    PendingGenerationsStore pending{preferences, clock, road};
    pending.begin(QStringLiteral("set"), PendingGenerationKind::flashcards, QStringLiteral("Chapter 1"));
    auto repository = std::make_shared<HeldFlashcardsRepository>();
    repository->answerListsWith({card("a")});
    FlashcardListView view({
        .dependencies = {.flashcardsRepository = repository, .events = road},
        .setId = "set",
        .onStartReview = [](const FlashcardShelfTile&) {},
        .clock = clock,
        .timeZone = QTimeZone::utc(),
        .pendingStore = &pending,
    });
    view.resize(520, 900);
    view.show();
    view.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    // The clock is moved on only once something sleeps on it. Moved earlier, the sleep would be
    // counted from the later time and would still have its whole length ahead.
    ASSERT_TRUE(clock->waitForSleepers(1));
    // The placeholder's lifetime runs out, which turns the first generation's row into a notice
    // with a Dismiss button.
    clock->advance(PendingGenerationsStore::placeholderLifetime);
    QPointer<QAbstractButton> dismiss;
    ASSERT_TRUE(processEventsUntil([&] {
        view.updateNow();
        dismiss = view.findChild<QAbstractButton*>(QStringLiteral("pendingJob.dismiss"));
        return dismiss && dismiss->isVisible();
    }));
    KeyboardConventions::giveKeyboardWithRing(dismiss);
    ASSERT_EQ(QApplication::focusWidget(), dismiss.data());
    // The second generation begins at the moved clock, so its own lifetime has just started and
    // its row has no Dismiss yet. That is why the wait below looks for two records but one button.
    pending.begin(QStringLiteral("set"), PendingGenerationKind::flashcards, QStringLiteral("Chapter 2"));
    ASSERT_TRUE(processEventsUntil([&] {
        view.updateNow();
        return view.findChildren<QAbstractButton*>(QStringLiteral("pendingJob.dismiss")).size() == 1 && pending.records().size() == 2;
    }));
    settle();
    ASSERT_TRUE(dismiss) << "the row it is on still stands";
    EXPECT_EQ(QApplication::focusWidget(), dismiss.data());
    EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
}

// The filter chips are keyed by filter: taking one off by the keyboard hands the keyboard to the
// chip in its place, ringed, the others kept; the last one taken off hands it to the search.
TEST(FlashcardListView, AFilterChipTakenOffHandsTheKeyboardToTheChipInItsPlace)
{
    Screen screen({card("a"), card("b")});
    screen.view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(screen.view.get()));
    screen.view->viewModel()->setStatusFilter({FlashcardBucketStyle::new_});
    // One status and two tags make the three chips that the wait below counts.
    screen.view->viewModel()->setTagFilter({QStringLiteral("alpha"), QStringLiteral("beta")});
    screen.view->updateNow();
    const auto chips = [&] {
        screen.view->updateNow();
        QList<QAbstractButton*> shown;
        for (auto* button : screen.view->findChildren<QAbstractButton*>())
            if (button->objectName().startsWith(QLatin1String("flashcards.list.chip.")) && button->isVisibleTo(screen.view.get()))
                shown.append(button);
        // findChildren gives the order in the widget tree, which need not be the order on screen.
        // Sorting by x in the window makes the index mean the place from left to right: status,
        // alpha, beta.
        std::sort(shown.begin(), shown.end(), [](QWidget* a, QWidget* b) { return a->mapTo(a->window(), QPoint()).x() < b->mapTo(b->window(), QPoint()).x(); });
        return shown;
    };
    ASSERT_TRUE(processEventsUntil([&] { return chips().size() == 3; }));
    const QPointer<QAbstractButton> status = chips()[0];
    const QPointer<QAbstractButton> alpha = chips()[1];
    const QPointer<QAbstractButton> beta = chips()[2];
    KeyboardConventions::giveKeyboardWithRing(alpha);
    QTest::keyClick(alpha, Qt::Key_Space);
    // The count is waited for first; settling afterwards lets the keyboard's move finish before
    // its place is read.
    ASSERT_TRUE(processEventsUntil([&] { return chips().size() == 2; }));
    settle();
    EXPECT_TRUE(status && beta) << "the chips that stay are kept";
    EXPECT_EQ(QApplication::focusWidget(), beta.data()) << "the chip in its place";
    EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
    // Beta is the last chip now, so there is none after it to take the keyboard, and the one
    // before has to.
    QTest::keyClick(beta, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return chips().size() == 1; }));
    settle();
    EXPECT_EQ(QApplication::focusWidget(), status.data()) << "none after it: the one before";
    QTest::keyClick(status, Qt::Key_Space);
    ASSERT_TRUE(processEventsUntil([&] { return chips().isEmpty(); }));
    settle();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_TRUE(qobject_cast<QLineEdit*>(QApplication::focusWidget())) << "the last one off: the search";
}

// All Cards of a subject of 10,000 cards in the smallest window: the rows made are those in view
// and an eighth of a viewport past it, at the first paint and after a scroll to the end; the cards
// read again make no row again.
TEST(FlashcardListView, TenThousandCardsMakeOnlyTheRowsNearTheView)
{
    QList<Flashcard> cards;
    for (int i = 0; i < 10000; ++i)
        cards << card(QStringLiteral("c%1").arg(i));
    Screen screen(cards, smallestWindow);
    FlashcardRowList* rows = screen.view->rows();
    settleOrFail();
    // The most rows that may exist: as many of the shortest live row as it takes to cover the
    // viewport and the margin above and below. For a viewport 400 high and a margin of an eighth,
    // 50, that is 500 pixels. Taking the shortest keeps the bound true when other rows are higher.
    const auto near = [&] {
        int shortest = 0;
        // Rows with no height are passed over, as a 0 would be taken for the shortest and make the
        // bound meaningless.
        for (const QString& key : rows->liveKeys())
            if (const int height = rows->rowRect(key).height(); height > 0)
                shortest = shortest == 0 ? height : std::min(shortest, height);
        const int viewHeight = rows->viewport()->height();
        return rowsReaching(viewHeight + 2 * rowListMargin(viewHeight), shortest);
    };
    const qsizetype first = rows->liveRowCount();
    RecordProperty("rowsMadeOnceShownAndSettled", int(first));
    RecordProperty("rowsNearTheView", near());
    EXPECT_GT(first, 0);
    EXPECT_LE(first, near()) << "the view and an eighth of a viewport past it, of 10,000";

    QScrollBar* bar = rows->verticalScrollBar();
    // The end is set again on each pass because the range can change as rows near it are made and
    // measured. One jump to an earlier maximum could stop short of the last card.
    ASSERT_TRUE(processEventsUntil([&] {
        bar->setValue(bar->maximum());
        return rows->row(rows->keys().last()) && bar->value() == bar->maximum();
    }));
    screen.view->updateNow();
    settleOrFail();
    RecordProperty("rowsMadeAfterTheEnd", int(rows->liveRowCount()));
    EXPECT_LE(rows->liveRowCount(), near()) << "the end's view and an eighth of a viewport above it";

    // Remembers which widget stood for each key. After the reload the pointers are only compared,
    // so a row that has gone does no harm here.
    QHash<QString, const FlashcardBrowseRow*> made;
    for (const QString& key : rows->liveKeys())
        made.insert(key, rows->row(key));
    const int lists = screen.repository->listCount();
    screen.road->post(ChatActionRefresh::eventOf("p1", {"cards"}, {"set"}));
    ASSERT_TRUE(processEventsUntil([&] { return screen.repository->listCount() > lists && !screen.view->viewModel()->isLoading(); }));
    screen.view->updateNow();
    settleOrFail();
    // Together with the loop below this says that the live rows are the same ones: an equal
    // number, and the same widget under each key.
    EXPECT_EQ(rows->liveRowCount(), made.size());
    for (auto row = made.cbegin(); row != made.cend(); ++row)
        EXPECT_EQ(rows->row(row.key()), row.value()) << "read again, the row of " << row.key().toStdString() << " was made again";
}

// A search begun, by a click into the field or a query typed, starts the cards' place over: the
// first Tab from the field comes into the rows at their first (the first that matches), not at the
// card the learner was last on. Shift+Tab up into the field and Tab back keeps that card.
TEST(FlashcardListView, ASearchBegunComesIntoTheRowsAtTheirFirst)
{
    // Two ways begin a search and must come in at a1. The third moves up into the field without
    // searching and must come back to a2, the card the keyboard was on, so a list that simply
    // always started at the top would fail it.
    const struct {
        const char* how;
        std::function<void(QLineEdit*)> begin;
        const char* first;
    } ways[] = {
        {"a click into the field", [](QLineEdit* search) { QTest::mouseClick(search, Qt::LeftButton); }, "a1"},
        {"a query typed", [](QLineEdit* search) {
             search->setFocus(Qt::OtherFocusReason);
             QTest::keyClicks(search, "Question a");
         }, "a1"},
        {"Shift+Tab up from the rows", [](QLineEdit* search) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab); (void)search; }, "a2"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        Screen screen({card("a1"), card("a2"), card("b1")});
        QApplication::setActiveWindow(screen.view.get());
        auto* search = screen.view->findChild<QLineEdit*>("flashcards.list.search");
        ASSERT_NE(search, nullptr);
        FlashcardRowList* rows = screen.view->rows();
        rows->setFocus(Qt::TabFocusReason);
        QTest::keyClick(rows, Qt::Key_Down);
        // The place is moved off the first row beforehand; otherwise starting over and staying
        // would both end on a1.
        ASSERT_EQ(rows->focusedKey(), "a2");
        way.begin(search);
        ASSERT_TRUE(search->hasFocus());
        // Both cards match in all three ways, whether the query leaves b1 out or no query was
        // typed, so one wait serves them all.
        ASSERT_TRUE(processEventsUntil([&] { return rows->keys().contains("a1") && rows->keys().contains("a2"); }));
        screen.view->updateNow();
        QTest::keyClick(search, Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), rows)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
        EXPECT_EQ(rows->focusedKey(), way.first);
    }
}

} // namespace flashcard_list_view_tests
