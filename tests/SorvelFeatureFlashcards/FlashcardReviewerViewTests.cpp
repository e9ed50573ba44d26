/*
 * Drives the flashcard reviewer from outside, by clicks and key presses, and checks what it shows,
 * where the keyboard rests and what moves on the page. Widgets are looked up by object name, so
 * renaming one in the view breaks the tests that use it. The usual path is to build inputs over
 * fakes, show the view, start the session, then wait with pumpUntil on the view model before
 * reading widgets, since page loads and ratings finish in later turns of the event loop. Review
 * time stands on a ManualClock that the tests advance to end a rating's undo window. Two tests
 * also put a second manual clock on the shared ThemeEnvironment to step the animations, and the
 * plan tests use a mocked plan repository that decides whether a next task follows.
 */
#include "ReviewerTestSupport.h"

#include "SorvelFeatureFlashcards/CardRendering/CardHTMLView.h"

#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelData/Repositories/FlashcardMediaRepositories.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/ApplicationStyle.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/ReviewerPanels.h"

#include <QAbstractButton>
#include <QApplication>
#include <QScopeGuard>
#include <QStyle>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using namespace sorvel::testing;

// Moves the keyboard focus with Tab until it rests on an enabled widget that `wanted` accepts,
// then presses Space.
void tabToAndPress(QWidget& window, const std::function<bool(QWidget*)>& wanted, const char* what)
{
    // Tab goes round in a circle, so a widget that never takes the focus would keep this going for
    // ever. Sixty steps bound the search and must stay above the number of Tab stops in a window
    // under test.
    for (int i = 0; i < 60; ++i) {
        // As between a person's key presses: widgets the last change added get shown.
        QCoreApplication::processEvents();
        // Read afresh on each pass, because the events just processed may have moved the focus or
        // removed the widget that had it.
        QWidget* focus = QApplication::focusWidget();
        // The null check comes first, so `wanted` can use its argument without checking it. A
        // disabled match is passed over and the search goes on.
        if (focus && focus->isEnabled() && wanted(focus)) {
            QTest::keyClick(focus, Qt::Key_Space);
            return;
        }
        // With no focus anywhere the key goes to the window itself, which gives the focus chain a
        // place to start.
        QTest::keyClick(focus ? focus : &window, Qt::Key_Tab);
    }
    // ADD_FAILURE records the failure but does not leave the calling test, which runs on to its
    // next wait. The message tells whether the window was active, since an inactive window gets no
    // keyboard focus and every search in it would end here.
    ADD_FAILURE() << "no focusable widget: " << what << " focus "
                  << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none")
                  << " active " << (QApplication::activeWindow() == &window);
}

// Matches on the exact object name, which also serves as the failure text. The temporary behind
// qPrintable lives until the call returns, so the pointer stays valid for the whole search.
void tabToAndPress(QWidget& window, const QString& name)
{
    tabToAndPress(window, [&](QWidget* widget) { return widget->objectName() == name; }, qPrintable(name));
}

TEST(FlashcardReviewerViewTest, ADemoReviewFromTheFirstCardToTheSummaryByKeyboard)
{
    // One clock goes to both the demo repository and the reviewer's environment, so that what the
    // repository calls due and what the reviewer calls now agree.
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()));
    auto activity = std::make_shared<FakeStudyActivity>();
    FlashcardReviewerInputs inputs;
    inputs.dependencies = {std::make_shared<DemoFlashcardsRepository>(DemoLaunchArguments{}, clock), activity,
                           std::make_shared<DemoFlashcardMediaRepository>()};
    inputs.setId = QStringLiteral("bio");
    // Declared before the view, so it is destroyed after it: the dismiss callback holds a
    // reference to it.
    bool dismissed = false;
    // The fixed seed makes each run draw the same random values. Here waitForUndoWindow is left
    // empty, and the undo windows are ended by advancing `clock`.
    FlashcardReviewerView view(inputs, {.title = QStringLiteral("Biology"),
                                        .autoStartFromPlan = false,
                                        .onOpenNextTask = {},
                                        .onBackHome = {},
                                        .dismiss = [&] { dismissed = true; },
                                        .environment = {.clock = clock,
                                                        .random = std::make_shared<SeededRandom>(1),
                                                        .timeZone = QTimeZone::utc(),
                                                        .waitForUndoWindow = {}}});
    view.resize(480, 720);
    view.show();
    QApplication::setActiveWindow(&view);
    // The keyboard focus exists only in an active window, so nothing may be typed before this wait
    // succeeds.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    FlashcardReviewerViewModel& model = *view.viewModel();

    // Becoming the active window loads the session again while it waits in preparation.
    ASSERT_TRUE(pumpUntil([&] {
        return model.phase() == FlashcardReviewPhase::preparation && !model.isLoading() && !model.isChangingSession();
    }));
    auto* start = view.findChild<QWidget*>("flashcards.reviewer.start");
    ASSERT_TRUE(start && start->isVisible());
    tabToAndPress(view, "flashcards.reviewer.start");

    // The demo set gives this session two cards, so the rounds expect "Card 1 / 2" and then "Card
    // 2 / 2", and the second rating ends the review.
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        // In the second round the phase is already reviewing, so the index and the end of the
        // rating are what tell that the next card has taken over.
        ASSERT_TRUE(pumpUntil([&] {
            return model.phase() == FlashcardReviewPhase::reviewing && model.currentIndex() == index &&
                   !model.isHydrating() && !model.isRating();
        }));
        // The counter turns with the card drawn, once its page is in.
        auto* counter = view.findChild<ThemedText*>("flashcards.reviewer.counter");
        EXPECT_TRUE(pumpUntil([&] { return counter->text() == QStringLiteral("Card %1 / 2").arg(index + 1); })) << counter->text().toStdString();
        tabToAndPress(view, "flashcards.reviewer.showAnswer");
        ASSERT_TRUE(pumpUntil([&] { return model.showingAnswer() && !model.isHydrating(); }));
        auto* card = view.findChild<CardHTMLView*>("flashcards.reviewer.card");
        // The page's text is loaded apart from the model's state, so showingAnswer() alone does
        // not mean that the answer can be read yet.
        EXPECT_TRUE(pumpUntil([&] { return card->shownText().contains("Answer", Qt::CaseInsensitive); }))
            << card->shownText().toStdString();
        tabToAndPress(view, "flashcards.reviewer.rate.good");
        // The end of isRating() means that the rating was taken, not that it was written: it is
        // held while the toast offers to undo it.
        ASSERT_TRUE(pumpUntil([&] { return !model.isRating(); }));
        EXPECT_TRUE(view.findChild<QWidget*>("flashcards.reviewer.ratingUndoToast"));
    }

    ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::completed; }));
    EXPECT_TRUE(view.findChild<QWidget*>("flashcards.reviewer.summary")->isVisible());
    // The last rating is written when its undo window ends; the session's record follows.
    ASSERT_TRUE(pumpUntil([&] { return undoWindowsBegun(*clock) == 2; }));
    clock->advance(std::chrono::milliseconds(2200));
    // The duration is set once the session's end is recorded, which also makes the end the last
    // entry read from the activity below.
    ASSERT_TRUE(pumpUntil([&] { return model.sessionDurationMs().has_value(); }));
    ASSERT_TRUE(pumpUntil([&] { return view.findChild<QWidget*>("flashcards.reviewer.totalTime")->isVisible(); }));
    // The counts roll up to their values.
    EXPECT_TRUE(pumpUntil([&] { return view.findChild<ThemedText*>("flashcards.reviewer.cardsReviewed.value")->text() == "2"; }));
    EXPECT_EQ(activity->recorded().last().meta->value("kind"), "flashcards_review_session_end");

    tabToAndPress(
        view,
        [](QWidget* widget) {
            // Sought by its label rather than by an object name, so this step also holds the word
            // the learner reads. The cast gives null for a widget that is no button, and the
            // search moves on.
            auto* button = qobject_cast<QAbstractButton*>(widget);
            return button && button->text() == "Done";
        },
        "Done");
    ASSERT_TRUE(pumpUntil([&] { return dismissed; }));
}


// The environment shares the caller's clock, so advancing it in a test moves the reviewer's time
// too. The seed is fixed so that runs repeat.
FlashcardReviewerEnvironment testEnvironment(const std::shared_ptr<ManualClock>& clock)
{
    return {.clock = clock, .random = std::make_shared<SeededRandom>(1), .timeZone = QTimeZone::utc(), .waitForUndoWindow = {}};
}

// The reference point of the schedules below: a card due at noon minus 60 seconds is due by one
// minute, while one due three days later is not due in any of these sessions.
const QDateTime noon(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc());

// The caller keeps its pointer to `flashcards`, so it can set the session beforehand and read the
// submitted ratings afterwards. No plan is set, which makes this a free review until a caller adds
// one.
FlashcardReviewerInputs reviewerInputs(const std::shared_ptr<FakeFlashcards>& flashcards)
{
    FlashcardReviewerInputs inputs;
    inputs.dependencies = {flashcards, std::make_shared<FakeStudyActivity>(), std::make_shared<EchoMedia>()};
    inputs.setId = QStringLiteral("set");
    return inputs;
}

// From the preparation, by its Start, to the first card shown.
bool startsReviewing(FlashcardReviewerView& view)
{
    FlashcardReviewerViewModel& model = *view.viewModel();
    // Returns false instead of asserting, so that the caller's ASSERT_TRUE fails at its own line
    // and stops that test.
    if (!pumpUntil([&] { return model.phase() == FlashcardReviewPhase::preparation && !model.isLoading(); }))
        return false;
    // click() reaches the button without the keyboard focus, so this helper also works for views
    // that were never made the active window.
    view.findChild<QAbstractButton*>("flashcards.reviewer.start")->click();
    // The phase turns to reviewing before the card's content is ready, hence the second condition.
    return pumpUntil([&] { return model.phase() == FlashcardReviewPhase::reviewing && !model.isHydrating(); });
}

// End's question says what End keeps: before any card is rated it claims no rating to save; once
// one is, it says the last rating is saved. Cancel leaves the review as it was.
TEST(FlashcardReviewerViewTest, EndAsksWithWhatItSavesOnlyOnceACardIsRated)
{
    auto clock = std::make_shared<ManualClock>(noon);
    auto flashcards = std::make_shared<FakeFlashcards>();
    // Two cards are needed: rating the first must leave one to review, as a single card would end
    // the session and take End's question with it.
    flashcards->session.cards = {card("one", scheduled("one", 2, noon.addSecs(-60))),
                                 card("two", scheduled("two", 2, noon.addSecs(-60)))};
    FlashcardReviewerView view(reviewerInputs(flashcards), {.title = "Cells", .environment = testEnvironment(clock)});
    view.resize(640, 720);
    view.show();
    QApplication::setActiveWindow(&view);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    FlashcardReviewerViewModel& model = *view.viewModel();
    ASSERT_TRUE(startsReviewing(view));
    // Opens the question, reads its text and cancels it again, so it can be called repeatedly in
    // one review. If no sheet appears it returns a text that matches neither expected message, and
    // the comparison reports it.
    const auto endMessage = [&]() -> QString {
        view.findChild<QAbstractButton*>("flashcards.reviewer.end")->click();
        QWidget* sheet = nullptr;
        // Searches all the application's widgets, so the sheet is found whether or not it is a
        // child of the view. The visibility test passes over a hidden sheet left by an earlier
        // call.
        if (!pumpUntil([&] {
                for (QWidget* widget : QApplication::allWidgets())
                    if (widget->objectName() == "flashcards.reviewer.endConfirm" && widget->isVisible())
                        sheet = widget;
                return sheet != nullptr;
            }))
            return QStringLiteral("no question");
        // The body text is told apart only by not being the title, and the last match wins. A
        // further text added to the sheet could therefore change what is read here.
        QString message;
        for (auto* text : sheet->findChildren<ThemedText*>())
            if (text->objectName() != "flashcards.reviewer.endConfirm.title")
                message = text->text();
        sheet->findChild<QAbstractButton*>("flashcards.reviewer.endConfirm.cancel")->click();
        // Lets the sheet go before returning, so that the next call cannot find the one just
        // cancelled.
        pumpUntil([&] { return !sheet->isVisible(); });
        return message;
    };
    EXPECT_EQ(endMessage(), "Nothing is rated yet. The cards stay available for review.");
    EXPECT_EQ(model.phase(), FlashcardReviewPhase::reviewing);
    // The answer is shown through the model, since this test is about End; the rating then goes
    // through its button, as the learner gives it.
    model.showAnswer();
    ASSERT_TRUE(pumpUntil([&] { return model.showingAnswer() && !model.isHydrating(); }));
    view.findChild<QAbstractButton*>("flashcards.reviewer.rate.good")->click();
    // The clock stands still, so the first rating is still held for its undo when End asks again.
    // That held rating is the one the second message speaks of.
    ASSERT_TRUE(pumpUntil([&] { return !model.isRating() && model.currentIndex() == 1 && !model.isHydrating(); }));
    EXPECT_EQ(endMessage(), "End saves your last rating. The remaining cards stay available for review.");
}

// By the keyboard alone: each card starts on Show Answer, the card before it in Tab's round; Space
// shows the answer and hands the keyboard to Good (a second Space rates the card as recalled, never
// Again), Hard, Again and the card before it in Tab's round, from which Tab goes to Again, Hard, Good
// and Easy in their order. The rating's undo toast lies in a strip of its own: it covers neither
// Show Answer nor the ratings, and coming or going moves nothing.
TEST(FlashcardReviewerViewTest, TheKeyboardGoesFromTheCardToShowAnswerAndTheRatingsAndTheUndoToastCoversNone)
{
    auto clock = std::make_shared<ManualClock>(noon);
    auto flashcards = std::make_shared<FakeFlashcards>();
    flashcards->session.cards = {card("one", scheduled("one", 2, noon.addSecs(-60))),
                                 card("two", scheduled("two", 2, noon.addSecs(-60)))};
    const FlashcardReviewerInputs inputs = reviewerInputs(flashcards);
    // The reviewer is one part of a larger window here, so Tab's round also has a stop outside it
    // and the order around the card is tested against that.
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    auto* before = new QPushButton(QStringLiteral("Sidebar"), &window); // the start of the window's chain
    layout->addWidget(before);
    // The window owns the view as its child and deletes it; the test must not.
    auto* view = new FlashcardReviewerView(inputs, {.title = "Cells", .environment = testEnvironment(clock)}, &window);
    layout->addWidget(view, 1);
    window.resize(640, 720);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    FlashcardReviewerViewModel& model = *view->viewModel();
    // Waits by hand instead of using startsReviewing, because Start has to be pressed with Space:
    // the focus the first card receives depends on a review begun from the keyboard here.
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::preparation && !model.isLoading(); }));
    auto* start = view->findChild<QWidget*>("flashcards.reviewer.start");
    start->setFocus();
    QTest::keyClick(start, Qt::Key_Space);

    // Gives an empty name when nothing has the focus, so a lost focus shows up as a failed
    // comparison and not as a crash.
    const auto focusedName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    const auto cardFace = [&] { return view->findChild<QWidget*>("flashcards.reviewer.cardFace")->geometry(); };
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(pumpUntil([&] {
            return model.phase() == FlashcardReviewPhase::reviewing && model.currentIndex() == index && !model.isHydrating();
        }));
        // The focus moves after the model's state has changed, so its arrival is waited for rather
        // than read at once.
        EXPECT_TRUE(pumpUntil([&] { return focusedName() == "flashcards.reviewer.showAnswer"; })) << focusedName().toStdString();
        // One step back and one forward again prove that the card and Show Answer are direct
        // neighbours, with no other stop between them.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        EXPECT_EQ(focusedName(), "flashcards.reviewer.card");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(focusedName(), "flashcards.reviewer.showAnswer");
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(pumpUntil([&] { return model.showingAnswer() && !model.isHydrating(); }));
        // The answer shown by Space: a second Space rates it Good, not Again.
        EXPECT_TRUE(pumpUntil([&] { return focusedName() == "flashcards.reviewer.rate.good"; })) << focusedName().toStdString();
        // The ring must be drawn although the code moved the focus, or a learner on the keyboard
        // could not see that Good is next.
        EXPECT_TRUE(KeyboardConventions::hasRing(QApplication::focusWidget()));
        // Three steps back lead from Good over Hard and Again to the card. The loop's `before`
        // hides the sidebar button of the same name.
        for (const char* before : {"flashcards.reviewer.rate.hard", "flashcards.reviewer.rate.again", "flashcards.reviewer.card"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
            EXPECT_EQ(focusedName(), before);
        }
        // Three steps forward from the card end on Good, where the Space below needs the focus to
        // be.
        for (const char* rating : {"again", "hard", "good"}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(focusedName(), QStringLiteral("flashcards.reviewer.rate.") + rating);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(pumpUntil([&] { return model.ratings().pendingUndo().has_value() && !model.isHydrating(); }));
        QCoreApplication::processEvents();
        auto* toast = view->findChild<QWidget*>("flashcards.reviewer.ratingUndoToast");
        ASSERT_TRUE(toast && toast->isVisible());
        // Maps each rectangle into the view's coordinates, because geometry() is relative to a
        // widget's own parent and the values of widgets with different parents cannot be compared.
        const auto inView = [&](const char* name) {
            auto* widget = view->findChild<QWidget*>(name);
            return QRect(widget->mapTo(view, QPoint(0, 0)), widget->size());
        };
        EXPECT_FALSE(inView("flashcards.reviewer.ratingUndoToast").intersects(inView("flashcards.reviewer.showAnswer")));
        EXPECT_FALSE(inView("flashcards.reviewer.ratingUndoToast").intersects(inView("flashcards.reviewer.ratingBar")));
        // Measured while the toast is up and compared after it has gone, so a layout that makes
        // room for the toast would show as a different rectangle.
        const QRect face = cardFace();
        // Ending the window here also means that the next card starts with no toast and no undo
        // pending.
        clock->advance(std::chrono::milliseconds(2200));
        ASSERT_TRUE(pumpUntil([&] { return !model.ratings().pendingUndo(); }));
        QCoreApplication::processEvents();
        // Checked after the first card only: the second rating completes the session, and there is
        // no card left to compare.
        if (index == 0) {
            EXPECT_EQ(cardFace(), face) << "the toast moved the card";
        }
    }
}

// Space, Space, Space at a learner's pace: the third reveals the next card while the last
// rating's Undo still stands, and the keyboard goes to the ratings (Good), not to the notice's
// Undo, which a fourth Space would press to take back the rating just made.
TEST(FlashcardReviewerViewTest, ARevealWhileTheUndoNoticeStandsPutsTheKeyboardOnGood)
{
    auto clock = std::make_shared<ManualClock>(noon);
    auto flashcards = std::make_shared<FakeFlashcards>();
    // Three cards for two ratings, so that the session is still under way at the end and both
    // rounds finish on another card.
    flashcards->session.cards = {card("one", scheduled("one", 2, noon.addSecs(-60))),
                                 card("two", scheduled("two", 2, noon.addSecs(-60))),
                                 card("three", scheduled("three", 2, noon.addSecs(-60)))};
    const FlashcardReviewerInputs inputs = reviewerInputs(flashcards);
    QWidget window;
    auto* layout = new QHBoxLayout(&window);
    layout->addWidget(new QPushButton(QStringLiteral("Sidebar"), &window));
    // The workspace's place the review opens in, as in the main window.
    auto* place = new QWidget(&window);
    KeyboardConventions::markPlace(place);
    auto* inPlace = new QHBoxLayout(place);
    auto* view = new FlashcardReviewerView(inputs, {.title = "Cells", .environment = testEnvironment(clock)}, place);
    inPlace->addWidget(view);
    layout->addWidget(place, 1);
    window.resize(1080, 720);
    window.show();
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    FlashcardReviewerViewModel& model = *view->viewModel();
    ASSERT_TRUE(startsReviewing(*view));
    const auto focusedName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        // The focus is part of the wait, because the Space below goes to whatever widget holds it.
        ASSERT_TRUE(pumpUntil([&] {
            return model.currentIndex() == index && !model.isHydrating() && !model.isRating() &&
                   focusedName() == "flashcards.reviewer.showAnswer";
        })) << focusedName().toStdString();
        // Makes sure that the notice really stands before the reveal, or the round would not test
        // the contest for the focus. The clock is never advanced, so the first rating's window
        // cannot run out meanwhile.
        if (index > 0) {
            auto* undo = view->findChild<QWidget*>("flashcards.reviewer.undoRating");
            ASSERT_TRUE(pumpUntil([&] { return undo && undo->isVisible() && undoWindowsBegun(*clock) == 1; }));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        ASSERT_TRUE(pumpUntil([&] { return model.showingAnswer() && !model.isHydrating(); }));
        EXPECT_TRUE(pumpUntil([&] { return focusedName() == "flashcards.reviewer.rate.good"; })) << focusedName().toStdString();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // In the second round an undo is already pending from the first rating, so the index is
        // what proves that this Space rated a card.
        ASSERT_TRUE(pumpUntil([&] { return model.ratings().pendingUndo().has_value() && model.currentIndex() == index + 1; }));
    }
    // Both ratings stand: the first written, the second still held for its Undo.
    EXPECT_EQ(flashcards->takenSubmits().size(), 1);
    EXPECT_TRUE(model.ratings().pendingUndo().has_value());
}

// The progress bar under the card counter lies on the page: its track stands out of the page in
// both appearances (the platform's bar all but vanished on the dark one).
TEST(FlashcardReviewerViewTest, TheProgressTrackShowsInLightAndDark)
{
    // Drawn as the program draws: its style and the theme's palette.
    const QString style = QApplication::style()->name();
    const QPalette palette = QApplication::palette();
    const QFont font = QApplication::font();
    QApplication::setStyle(new ApplicationStyle);
    ThemeEnvironment::shared().applyToApplication();
    // These settings belong to the whole process, so the guard puts them back even when an ASSERT
    // leaves the test early. The saved palette and font are set after the appearance, so they are
    // what remains for the tests that follow.
    const auto restore = qScopeGuard([style, palette, font] {
        AppearanceSetting::shared().setAppearance(Theme::Appearance::light);
        QApplication::setStyle(style);
        QApplication::setPalette(palette);
        QApplication::setFont(font);
    });
    for (const Theme::Appearance appearance : {Theme::Appearance::light, Theme::Appearance::dark}) {
        SCOPED_TRACE(appearance == Theme::Appearance::dark ? "dark" : "light");
        // Set before the view is built, so the whole view is made and drawn in the appearance
        // under test. Each round has its own view, clock and session.
        AppearanceSetting::shared().setAppearance(appearance);
        auto clock = std::make_shared<ManualClock>(noon);
        auto flashcards = std::make_shared<FakeFlashcards>();
        flashcards->session.cards = {card("one", scheduled("one", 2, noon.addSecs(-60))),
                                     card("two", scheduled("two", 2, noon.addSecs(-60)))};
        const FlashcardReviewerInputs inputs = reviewerInputs(flashcards);
        FlashcardReviewerView view(inputs, {.title = "Cells", .environment = testEnvironment(clock)});
        view.resize(600, 700);
        view.show();
        ASSERT_TRUE(startsReviewing(view));
        QWidget* bar = view.findChild<QWidget*>("flashcards.reviewer.progress");
        ASSERT_TRUE(bar && bar->isVisible());
        const QImage drawn = view.grab().toImage();
        // Four pixels from the right end at half the height. On the first of two cards the fill
        // has not come that far, so this pixel shows the bare track.
        const QPoint track = bar->mapTo(&view, QPoint(bar->width() - 4, bar->height() / 2)); // no fill there yet
        const QColor trackColor = drawn.pixelColor(track);
        // The page the reviewer lies on in the program.
        const QColor page = Theme::Colors::background().current();
        // Adds up the differences of the three colour channels, from 0 for equal colours to 765
        // for black on white. The sum must exceed 40: a grey 14 steps away on each channel gives
        // 42 and passes, while 13 steps give 39 and fail.
        const int apart = std::abs(trackColor.red() - page.red()) + std::abs(trackColor.green() - page.green())
                          + std::abs(trackColor.blue() - page.blue());
        EXPECT_GT(apart, 40) << trackColor.name().toStdString() << " on " << page.name().toStdString();
    }
}

// While the next page is made, a spinner lies over the card's top edge: it moves nothing, and it
// holds no text (a loading view's wordmark once showed, cut, at the card's top).
TEST(FlashcardReviewerViewTest, TheSpinnerOfAPageBeingMadeLiesOverTheCard)
{
    auto clock = std::make_shared<ManualClock>(noon);
    auto flashcards = std::make_shared<FakeFlashcards>();
    flashcards->session.cards = {card("one", scheduled("one", 2, noon.addSecs(-60)))};
    const FlashcardReviewerInputs inputs = reviewerInputs(flashcards);
    FlashcardReviewerView view(inputs, {.title = "Cells", .environment = testEnvironment(clock)});
    view.resize(600, 700);
    view.show();
    ASSERT_TRUE(startsReviewing(view));
    // findChild also returns hidden widgets, so the spinner can be fetched while no page is being
    // made.
    QWidget* spinner = view.findChild<QWidget*>("flashcards.reviewer.hydrating");
    QWidget* page = view.findChild<QWidget*>("flashcards.reviewer.card");
    ASSERT_TRUE(spinner && page);
    const QRect before = page->geometry();
    // Shown by hand, since how long a page takes to make is not under the test's control.
    spinner->show();
    // Delivers just the pending layout requests. Running the whole event loop would also let other
    // work in, and that could change the page for reasons of its own.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(page->geometry(), before) << "the spinner moved the card";
    EXPECT_TRUE(spinner->findChildren<ThemedText*>().isEmpty()) << "the spinner shows text";
    EXPECT_LT(spinner->height(), 64);
}

// After a rating the card shows nothing until the next card's own page is in it (the answer just
// rated never stands under "Card 2 / 2"), and the card keeps its height as the ratings with their
// intervals take the place of Show Answer.
TEST(FlashcardReviewerViewTest, TheNextCardShowsOnceItsPageIsInAndTheCardKeepsItsHeight)
{
    // Apart from the review's clock, so that animations can be stepped without bringing the undo
    // window nearer to its end.
    auto motion = std::make_shared<ManualClock>();
    ThemeEnvironment::shared().setClock(motion);
    // The theme environment is shared by all tests, so the clock must be taken out again however
    // this one ends. The guard is declared before the view and therefore runs after the view is
    // destroyed.
    const auto restore = qScopeGuard([] { ThemeEnvironment::shared().setClock(nullptr); });
    auto clock = std::make_shared<ManualClock>(noon);
    auto flashcards = std::make_shared<FakeFlashcards>();
    flashcards->session.cards = {card("one", scheduled("one", 2, noon.addSecs(-60))), card("two", scheduled("two", 2, noon.addSecs(-60)))};
    const FlashcardReviewerInputs inputs = reviewerInputs(flashcards);
    FlashcardReviewerView view(inputs, {.title = "Cells", .environment = testEnvironment(clock)});
    view.resize(480, 720);
    view.show();
    FlashcardReviewerViewModel& model = *view.viewModel();
    ASSERT_TRUE(startsReviewing(view));
    QWidget* face = view.findChild<QWidget*>("flashcards.reviewer.cardFace");
    auto* page = view.findChild<CardHTMLView*>("flashcards.reviewer.card");
    auto* counter = view.findChild<ThemedText*>("flashcards.reviewer.counter");
    ASSERT_TRUE(face && page && counter);
    // Returns true so that it can stand at the end of a wait's condition: once the other parts
    // hold, the pending layouts are carried out before the height is read.
    const auto laidOut = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        return true;
    };
    ASSERT_TRUE(pumpUntil([&] { return !page->isLoadingPage() && laidOut(); }));
    const int height = face->height();

    view.findChild<QAbstractButton*>("flashcards.reviewer.showAnswer")->click();
    // Waits for the interval previews as well, because the ratings reach their full content only
    // with them. A height measured earlier would say nothing about the finished bar.
    ASSERT_TRUE(pumpUntil([&] {
        return model.showingAnswer() && !model.isHydrating() && !model.intervalPreviews().isEmpty() && !page->isLoadingPage() && laidOut();
    }));
    EXPECT_EQ(face->height(), height) << "the ratings took room from the card";

    // The samples begin right after this click, since the states looked for are brief and would be
    // gone by the time the next card has settled.
    view.findChild<QAbstractButton*>("flashcards.reviewer.rate.good")->click();
    QStringList shownOverTheOldPage;
    QStringList countedAheadOfTheCard;
    // Takes one sample of the counter, the page's text and the card's opacity, and notes each
    // combination that must not occur. It asserts nothing itself: the lists are compared with
    // empty ones at the end, so a failure prints what was seen. It returns whether the next card's
    // page is in.
    const auto watch = [&] {
        auto* effect = qobject_cast<MotionEffect*>(face->graphicsEffect());
        // No effect means that the card is drawn directly, at full opacity.
        const double drawn = effect ? effect->opacity() : 1;
        const bool nextPageIn = page->shownText().contains(QStringLiteral("Q two"));
        // The old page may still be in the view under the new count, but then only at opacity 0,
        // where nobody sees it.
        if (counter->text() == QStringLiteral("Card 2 / 2") && !nextPageIn && drawn > 0)
            shownOverTheOldPage << QStringLiteral("%1 over \"%2\"").arg(drawn).arg(page->shownText().simplified());
        // The counter names the card drawn: it turns with the card, not with the rating.
        if (counter->text() == QStringLiteral("Card 2 / 2") && (!nextPageIn || page->isLoadingPage()))
            countedAheadOfTheCard << page->shownText().simplified();
        // The opposite case: the new page is visible and loaded while the counter still names the
        // card before it.
        if (drawn > 0 && nextPageIn && !page->isLoadingPage() && counter->text() != QStringLiteral("Card 2 / 2"))
            countedAheadOfTheCard << QStringLiteral("the next card under ") + counter->text();
        return nextPageIn;
    };
    watch();
    const bool next = pumpUntil([&] {
        // Small steps, so that a fade is sampled along its way and not just at its ends. Advancing
        // moves the time alone; tickAll makes the running animations take their state from it.
        motion->advance(std::chrono::milliseconds(50));
        MotionTimeline::tickAll();
        // watch() stands first because && stops at the first false part; behind the others it
        // would miss the very turns in which the page is loading.
        return watch() && !page->isLoadingPage() && !model.isHydrating() && !model.isRating();
    });
    ASSERT_TRUE(next);
    EXPECT_EQ(shownOverTheOldPage, QStringList{}) << "the card drawn while it still shows the page rated";
    EXPECT_EQ(countedAheadOfTheCard, QStringList{}) << "the counter and the card change together";
    EXPECT_EQ(counter->text(), QStringLiteral("Card 2 / 2"));
    // A card at rest carries no graphics effect, so the effect's removal marks the end of the
    // fade.
    EXPECT_TRUE(pumpUntil([&] {
        motion->advance(std::chrono::milliseconds(50));
        MotionTimeline::tickAll();
        return !face->graphicsEffect();
    })) << "the next card comes in";
    EXPECT_EQ(face->height(), height);
}

TEST(FlashcardReviewerViewTest, PreparationCountsAndRatingIntervals)
{
    auto clock = std::make_shared<ManualClock>(noon);
    auto flashcards = std::make_shared<FakeFlashcards>();
    // One card that is overdue by a minute and one without a schedule, which counts as new.
    flashcards->session.cards = {card("due", scheduled("due", 2, noon.addSecs(-60))), card("new")};
    // The deck's size is set apart from the two cards of the session, so the test can tell the two
    // figures from each other.
    flashcards->session.totalCardCount = 1234;
    flashcards->session.dailyNewCardsRemaining = 5;
    const FlashcardReviewerInputs inputs = reviewerInputs(flashcards);
    FlashcardReviewerView view(inputs, {.title = "Cells", .environment = testEnvironment(clock)});
    view.show();
    FlashcardReviewerViewModel& model = *view.viewModel();
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::preparation && !model.isLoading(); }));

    // A tile gives its label and figure together as one accessible name, such as "Due, 1". The
    // texts inside are left out, so that each tile counts once.
    QStringList tiles;
    for (QWidget* widget : view.findChild<QWidget*>("flashcards.reviewer.preparation")->findChildren<QWidget*>())
        if (!qobject_cast<ThemedText*>(widget) && widget->accessibleName().contains(", "))
            tiles.append(widget->accessibleName());
    // One due card and one new card make a session of two. The day's allowance of 5 does not raise
    // "New today" above the single new card there is.
    EXPECT_EQ(tiles, (QStringList{"Due, 1", "New today, 1", "This session, 2", "In deck, 1234"}));
    auto* start = view.findChild<QAbstractButton*>("flashcards.reviewer.start");
    EXPECT_EQ(start->text(), "Start Session");
    ASSERT_TRUE(start->isEnabled());
    start->click();
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::reviewing && !model.isHydrating(); }));
    // The title belongs to the preparation: once cards are shown it is still in the tree but
    // hidden.
    EXPECT_EQ(view.findChild<ThemedText*>("flashcards.reviewer.title")->isVisible(), false);

    auto* good = view.findChild<QAbstractButton*>("flashcards.reviewer.rate.good");
    EXPECT_FALSE(good->isVisible());
    view.findChild<QAbstractButton*>("flashcards.reviewer.showAnswer")->click();
    // The accessible names below contain the intervals, so the previews must have arrived before
    // they are read.
    ASSERT_TRUE(pumpUntil([&] { return !model.intervalPreviews().isEmpty() && !model.isHydrating(); }));
    EXPECT_TRUE(good->isVisible() && good->isEnabled());
    EXPECT_EQ(good->accessibleName(), "Good, next in 10 minutes");
    // A rating for which the fake gives no interval keeps its plain name, with no empty "next in"
    // after it.
    EXPECT_EQ(view.findChild<QAbstractButton*>("flashcards.reviewer.rate.hard")->accessibleName(), "Hard");
}

// Steps the animations by exact amounts and checks their start, middle and rest. Opacities and
// counts can be compared as fixed values because nothing moves between two steps, however long the
// waits in between take.
TEST(FlashcardReviewerViewTest, TheAnswerTheUndoToastAndTheSummaryMoveOnTheThemeClock)
{
    // The animations run on their own manual clock, apart from the review's.
    auto motion = std::make_shared<ManualClock>();
    ThemeEnvironment::shared().setClock(motion);
    const auto restore = qScopeGuard([] { ThemeEnvironment::shared().setClock(nullptr); });
    // Moves the time in one jump and ticks once, so each animation goes straight to its state at
    // the new time.
    const auto step = [&](std::chrono::milliseconds duration) {
        motion->advance(duration);
        MotionTimeline::tickAll();
    };

    auto clock = std::make_shared<ManualClock>(noon);
    auto flashcards = std::make_shared<FakeFlashcards>();
    // A single card, so that one rating brings the undo toast and the summary together.
    flashcards->session.cards = {card("due", scheduled("due", 2, noon.addSecs(-60)))};
    const FlashcardReviewerInputs inputs = reviewerInputs(flashcards);
    FlashcardReviewerView view(inputs, {.title = "Cells", .environment = testEnvironment(clock)});
    view.resize(480, 720);
    view.show();
    FlashcardReviewerViewModel& model = *view.viewModel();
    ASSERT_TRUE(startsReviewing(view));

    // The controls cross-fade: the rating bar is there at once, drawn in over 0.2 s.
    view.findChild<QAbstractButton*>("flashcards.reviewer.showAnswer")->click();
    ASSERT_TRUE(pumpUntil([&] { return model.showingAnswer() && !model.isHydrating(); }));
    auto* bar = view.findChild<QWidget*>("flashcards.reviewer.ratingBar");
    ASSERT_TRUE(bar->isVisible());
    auto* barOpacity = qobject_cast<MotionEffect*>(bar->graphicsEffect());
    ASSERT_NE(barOpacity, nullptr);
    // The bar is visible as a widget but drawn at 0, because the motion clock has not moved since
    // the answer was shown.
    EXPECT_EQ(barOpacity->opacity(), 0);
    EXPECT_FALSE(view.findChildren<QWidget*>("motion.leaving").isEmpty()) << "Show Answer fades out";
    step(std::chrono::milliseconds(200));
    EXPECT_FALSE(bar->graphicsEffect()) << "the bar rests, drawn straight into the window";

    // The undo toast comes in from the bottom edge; the summary's seal and counts wait for the clock.
    view.findChild<QAbstractButton*>("flashcards.reviewer.rate.good")->click();
    // Completing the session does not write the last rating: the summary is up while that rating
    // can still be undone.
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::completed && model.ratings().pendingUndo(); }));
    QCoreApplication::processEvents();
    auto* toast = view.findChild<QWidget*>("flashcards.reviewer.ratingUndoToast");
    ASSERT_TRUE(toast);
    ASSERT_TRUE(qobject_cast<MotionEffect*>(toast->graphicsEffect()));
    EXPECT_EQ(qobject_cast<MotionEffect*>(toast->graphicsEffect())->opacity(), 0);
    // The summary rebuilds its rows as the session's figures arrive: read the one shown now.
    const auto reviewed = [&] {
        // Rows already replaced stay in the tree until their deferred deletion runs, and findChild
        // could return one of them with an old figure.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return view.findChild<ThemedText*>("flashcards.reviewer.cardsReviewed.value")->text();
    };
    QWidget* sealView = view.findChild<QWidget*>("flashcards.reviewer.seal");
    auto* seal = qobject_cast<MotionEffect*>(sealView->graphicsEffect());
    ASSERT_NE(seal, nullptr);
    EXPECT_EQ(reviewed(), "0");
    EXPECT_DOUBLE_EQ(seal->scale(), 0.85);
    // Exactly the length of the delay, so the count is about to start and must still read 0.
    step(std::chrono::milliseconds(150));
    EXPECT_EQ(reviewed(), "0") << "the counts wait 0.15 s";
    // 650 ms have now passed since the rating: the 150 ms delay is over and the count has reached
    // its end.
    step(std::chrono::milliseconds(500));
    EXPECT_EQ(reviewed(), "1");
    EXPECT_FALSE(toast->graphicsEffect()) << "the toast rests after 0.2 s";
    // At 1050 ms in all the seal has grown from 0.85 to its full size and its effect has been
    // removed.
    step(std::chrono::milliseconds(400));
    EXPECT_FALSE(sealView->graphicsEffect()) << "the seal rests at its size, with no effect left";

    // When the undo window ends the toast is gone at once and its picture leaves on the clock.
    ASSERT_TRUE(pumpUntil([&] { return undoWindowsBegun(*clock) == 1; }));
    clock->advance(std::chrono::milliseconds(2200));
    ASSERT_TRUE(pumpUntil([&] { return !model.ratings().pendingUndo(); }));
    EXPECT_FALSE(view.findChild<QWidget*>("flashcards.reviewer.ratingUndoToast"));
    // Looks for a visible picture, as one that has finished leaving may be hidden before it is
    // deleted.
    auto leaving = [&] {
        for (QWidget* picture : view.findChildren<QWidget*>("motion.leaving"))
            if (picture->isVisible())
                return true;
        return false;
    };
    EXPECT_TRUE(leaving());
    step(std::chrono::milliseconds(200));
    EXPECT_FALSE(leaving());
}

TEST(FlashcardReviewerViewTest, TheCaughtUpScreenOffersTheNextTaskOrTheWayOut)
{
    // `buttons` lists the visible buttons in the order in which the panel holds them, and its
    // first entry is the one clicked at the end of the round.
    struct Case {
        const char* name;
        bool fromPlan;
        bool successor;
        QStringList buttons;
    };
    const Case cases[] = {
        {"free review", false, false, {"flashcards.reviewer.done"}},
        {"plan without successor", true, false, {"flashcards.reviewer.backToPlan"}},
        {"plan with successor", true, true, {"flashcards.reviewer.nextTask", "flashcards.reviewer.backToPlan"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ManualClock>(noon);
        auto flashcards = std::make_shared<FakeFlashcards>();
        // Due three days from noon and the only card there is, so the session has nothing to show
        // and ends without a review.
        flashcards->session.cards = {card("later", scheduled("later", 2, noon.addDays(3)))};
        flashcards->session.totalCardCount = 1;
        auto plans = std::make_shared<::testing::NiceMock<PlanRepositoryMock>>();
        PlanTaskCompletionResult completed;
        completed.completionReceipt = PlannerCompletionReceipt{};
        completed.completionReceipt->id = QStringLiteral("r1");
        ON_CALL(*plans, completeTaskWithReceipt(::testing::_, ::testing::_, ::testing::_))
            .WillByDefault(::testing::Return(completed));
        PlanTaskStartResult next;
        // An empty `task` is the plan's answer that nothing follows. The result must be filled in
        // before ON_CALL below, because Return keeps a copy taken at that point.
        if (c.successor) {
            next.task = SubjectPlanTask{};
            next.task->id = QStringLiteral("task-2");
        }
        ON_CALL(*plans, startNextTask(::testing::_, ::testing::_)).WillByDefault(::testing::Return(next));
        FlashcardReviewerInputs inputs = reviewerInputs(flashcards);
        if (c.fromPlan) {
            PlanFeatureDependencies planDependencies;
            planDependencies.subjectPlanRepository = plans;
            inputs.planDependencies = planDependencies;
            inputs.planTaskId = QStringLiteral("task-1");
        }
        // The callbacks write to these three by reference, so they are declared before the view
        // and outlive it.
        std::optional<QString> opened;
        bool dismissed = false;
        bool home = false;
        FlashcardReviewerView view(inputs, {.title = "Cells",
                                            .autoStartFromPlan = true,
                                            .onOpenNextTask = [&](const SubjectPlanTask& task) { opened = task.id; },
                                            .onBackHome = [&] { home = true; },
                                            .dismiss = [&] { dismissed = true; },
                                            .environment = testEnvironment(clock)});
        view.show();
        FlashcardReviewerViewModel& model = *view.viewModel();
        // Opened from a plan, the review starts at once, finds nothing and completes the task.
        ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::sessionEnded; }));
        if (c.successor) {
            // The button depends on the plan's answer, which comes after the phase has changed. It
            // is looked up inside the caught-up panel because the summary has a button of the same
            // name.
            ASSERT_TRUE(pumpUntil([&] {
                return view.findChild<QWidget*>("flashcards.reviewer.caughtUp")->findChild<QWidget*>("flashcards.reviewer.nextTask")->isVisible();
            }));
        }
        QCoreApplication::processEvents();
        const QString sentence = view.findChild<ThemedText*>("flashcards.reviewer.unlockCountdown")->text();
        // From noon, 16 hours lead to 04:00 UTC on the next day, when the new cards unlock.
        EXPECT_EQ(sentence, "New cards unlock in 16h 0m. Future reviews appear when FSRS schedules them.");
        QStringList shown;
        for (QAbstractButton* button : view.findChild<QWidget*>("flashcards.reviewer.caughtUp")->findChildren<QAbstractButton*>())
            if (button->isVisible())
                shown.append(button->objectName());
        EXPECT_EQ(shown, c.buttons);
        // Every label fills its button, as wide as the column of buttons.
        for (const QString& name : std::as_const(shown)) {
            auto* button = view.findChild<QAbstractButton*>(name);
            EXPECT_EQ(button->width(), button->parentWidget()->width()) << name.toStdString();
        }
        view.findChild<QAbstractButton*>(c.buttons.first())->click();
        // Either way out ends the wait, and the check below tells which one it was: a free review
        // and "Next task" dismiss, a plan without a successor goes home.
        ASSERT_TRUE(pumpUntil([&] { return dismissed || home; }));
        // "Next task" closes the reviewer, then opens the task one turn later; "Plan" goes home.
        EXPECT_EQ(home, c.fromPlan && !c.successor);
        if (c.successor) {
            // Placed directly after the wait, with no further turn of events between, so that it
            // still sees the reviewer closed and the task not yet opened.
            EXPECT_FALSE(opened.has_value());
            ASSERT_TRUE(pumpUntil([&] { return opened.has_value(); }));
            EXPECT_EQ(opened, "task-2");
        }
    }
}

} // namespace
} // namespace sorvel

namespace sorvel {
namespace {

// A review of the plan's task "task-1", whose completion the plan receipts and, with `successor`,
// answers with "task-2" as the next task.
FlashcardReviewerInputs planTaskReviewInputs(const std::shared_ptr<FakeFlashcards>& flashcards, bool successor)
{
    // The returned inputs hold the shared pointer to this mock, so it lives as long as they or the
    // view need it, although the caller never sees it.
    auto plans = std::make_shared<::testing::NiceMock<PlanRepositoryMock>>();
    PlanTaskCompletionResult completed;
    completed.completionReceipt = PlannerCompletionReceipt{};
    completed.completionReceipt->id = QStringLiteral("r1");
    ON_CALL(*plans, completeTaskWithReceipt(::testing::_, ::testing::_, ::testing::_)).WillByDefault(::testing::Return(completed));
    PlanTaskStartResult next;
    if (successor) {
        next.task = SubjectPlanTask{};
        next.task->id = QStringLiteral("task-2");
    }
    ON_CALL(*plans, startNextTask(::testing::_, ::testing::_)).WillByDefault(::testing::Return(next));
    FlashcardReviewerInputs inputs = reviewerInputs(flashcards);
    PlanFeatureDependencies planDependencies;
    planDependencies.subjectPlanRepository = plans;
    inputs.planDependencies = planDependencies;
    inputs.planTaskId = QStringLiteral("task-1");
    return inputs;
}

// The summary comes whole at the smallest window: its box tells the session's times from the first
// frame (the last rating is still in its undo window), no empty room above "Cards reviewed"; the
// times stay as the session's end is logged, and the plan's next task, coming later, moves nothing
// the learner already sees.
TEST(FlashcardReviewerViewTest, TheSummaryTellsItsTimesFromItsFirstFrameAndItsLateFiguresMoveNothing)
{
    auto clock = std::make_shared<ManualClock>(noon);
    auto flashcards = std::make_shared<FakeFlashcards>();
    flashcards->session.cards = {card("one", scheduled("one", 2, noon.addSecs(-60)))};
    FlashcardReviewerInputs inputs = planTaskReviewInputs(flashcards, true);
    FlashcardReviewerView view(inputs, {.title = "Cells", .autoStartFromPlan = true, .environment = testEnvironment(clock)});
    view.resize(1080, 720);
    view.show();
    FlashcardReviewerViewModel& model = *view.viewModel();
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::reviewing && !model.isHydrating(); }));
    view.findChild<QAbstractButton*>("flashcards.reviewer.showAnswer")->click();
    ASSERT_TRUE(pumpUntil([&] { return model.showingAnswer() && !model.isHydrating(); }));
    // The only time that passes during the review, with the answer showing. 65 seconds make the
    // total "1m 5s", and over one card the average is the same.
    clock->advance(std::chrono::seconds(65));
    view.findChild<QAbstractButton*>("flashcards.reviewer.rate.good")->click();
    ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::completed && !model.isRating(); }));
    // Layouts are carried out before the other pending events, so that the positions read
    // afterwards are the settled ones.
    const auto settle = [] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    };
    settle();
    QWidget* summary = view.findChild<QWidget*>("flashcards.reviewer.summary");
    ASSERT_TRUE(summary && summary->isVisible());
    // A row that is hidden or not there gives a text of its own, so the comparison fails with
    // something readable instead of using a null pointer.
    const auto value = [&](const char* row) {
        auto* text = summary->findChild<ThemedText*>(QString::fromLatin1(row) + ".value");
        return text && text->isVisible() ? text->text() : QStringLiteral("(not shown)");
    };
    const QString total = value("flashcards.reviewer.totalTime");
    const QString average = value("flashcards.reviewer.averageTime");
    EXPECT_EQ(total, "1m 5s");
    EXPECT_EQ(average, "1m 5s");
    QWidget* first = summary->findChild<QWidget*>("flashcards.reviewer.totalTime");
    ASSERT_NE(first, nullptr);
    // 16 is the space between the box's edge and its first row. An empty row kept above for a
    // later figure would push this value up.
    EXPECT_EQ(first->y(), 16) << "room above the box's first row";
    QList<QWidget*> seen;
    for (const char* name : {"flashcards.reviewer.totalTime", "flashcards.reviewer.cardsReviewed", "flashcards.reviewer.tile.again",
                             "flashcards.reviewer.tile.easy", "flashcards.reviewer.reviewMore", "flashcards.reviewer.backToPlan"})
        seen << summary->findChild<QWidget*>(name);
    // Stops here if a name was not found, since the loops below use each pointer unchecked.
    ASSERT_FALSE(seen.contains(nullptr));
    // Taken relative to the view and not to each parent, so a move of a whole group is noticed as
    // well.
    QList<QRect> before;
    for (QWidget* widget : seen)
        before << QRect(widget->mapTo(&view, QPoint(0, 0)), widget->size());

    ASSERT_TRUE(pumpUntil([&] { return undoWindowsBegun(*clock) == 1; }));
    clock->advance(std::chrono::milliseconds(2200));
    // The button is in the summary from the start but hidden; its appearance shows that the plan
    // has answered.
    ASSERT_TRUE(pumpUntil([&] { return summary->findChild<QWidget*>("flashcards.reviewer.nextTask")->isVisible(); }));
    settle();
    // The clock now stands 2.2 seconds after the rating. A time measured to the moment of logging
    // would read 1m 7s, so an unchanged "1m 5s" shows that the undo window is not counted.
    EXPECT_EQ(value("flashcards.reviewer.totalTime"), total) << "the logged time is another";
    EXPECT_EQ(value("flashcards.reviewer.averageTime"), average);
    for (qsizetype i = 0; i < seen.size(); ++i)
        EXPECT_EQ(QRect(seen[i]->mapTo(&view, QPoint(0, 0)), seen[i]->size()), before[i]) << seen[i]->objectName().toStdString();
}

} // namespace
} // namespace sorvel

namespace sorvel {
namespace {

// A plan review's summary shows before the plan has answered its end: no button is the main one
// yet, and the keyboard waits on the buttons as a whole, so a Return does not start another round.
// Once the plan answers, the keyboard lands on the main button ("Next task", else "Review more"),
// unless the learner moved it meanwhile.
TEST(FlashcardReviewerViewTest, TheSummaryLandsTheKeyboardOnlyOnceThePlanHasAnswered)
{
    struct Case {
        const char* name;
        bool successor;
        const char* moved; // where the learner put the keyboard while the plan had not answered
        const char* lands;
    };
    // In the last case the learner's choice must win even though the plan offers a next task,
    // which would otherwise take the focus.
    const Case cases[] = {
        {"a next task", true, nullptr, "flashcards.reviewer.nextTask"},
        {"no next task", false, nullptr, "flashcards.reviewer.reviewMore"},
        {"the learner on Plan meanwhile", true, "flashcards.reviewer.backToPlan", "flashcards.reviewer.backToPlan"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto clock = std::make_shared<ManualClock>(noon);
        auto flashcards = std::make_shared<FakeFlashcards>();
        flashcards->session.cards = {card("one", scheduled("one", 2, noon.addSecs(-60)))};
        FlashcardReviewerInputs inputs = planTaskReviewInputs(flashcards, c.successor);
        FlashcardReviewerView view(inputs, {.title = "Cells", .autoStartFromPlan = true, .environment = testEnvironment(clock)});
        view.resize(480, 900);
        view.show();
        // The test is about where the focus lies, so the view has to be the active window from the
        // start.
        QApplication::setActiveWindow(&view);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
        FlashcardReviewerViewModel& model = *view.viewModel();
        ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::reviewing && !model.isHydrating(); }));
        tabToAndPress(view, "flashcards.reviewer.showAnswer");
        ASSERT_TRUE(pumpUntil([&] { return model.showingAnswer() && !model.isHydrating(); }));
        tabToAndPress(view, "flashcards.reviewer.rate.good");
        ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::completed && !model.isRating(); }));
        QWidget* summary = view.findChild<QWidget*>("flashcards.reviewer.summary");
        // Found by its type, because the expected focus is the group of buttons itself and none of
        // the buttons in it.
        auto* buttons = summary->findChild<ReviewLeaveButtons*>();
        ASSERT_NE(buttons, nullptr);
        EXPECT_EQ(QApplication::focusWidget(), buttons) << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
        // The key goes to the group, which must not pass it on to a button: "Review more" would
        // leave the completed phase.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QCoreApplication::processEvents();
        EXPECT_EQ(model.phase(), FlashcardReviewPhase::completed) << "a Return before the plan answered started something";
        // Done while the undo window is still open, which is before the plan can answer. The focus
        // reason is the one a Tab key would give.
        if (c.moved)
            summary->findChild<QWidget*>(c.moved)->setFocus(Qt::TabFocusReason);

        // The last rating is written at the end of its window; the plan answers the review's end.
        ASSERT_TRUE(pumpUntil([&] { return undoWindowsBegun(*clock) == 1; }));
        // Starts the whole chain: the window ends, the rating is written, the session's end is
        // reported and the plan answers.
        clock->advance(std::chrono::milliseconds(2200));
        ASSERT_TRUE(pumpUntil([&] { return model.planTask().answered(); }));
        EXPECT_TRUE(pumpUntil([&] { return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == c.lands; }))
            << "the keyboard is on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("nothing"));
        QCoreApplication::processEvents();
        // Looks again after another turn of events. When the learner has moved the focus, the wait
        // above is met at once, so this check is the one that would catch a late jump to the main
        // button.
        EXPECT_EQ(QApplication::focusWidget()->objectName(), c.lands) << "and it stays there";
    }
}

} // namespace
} // namespace sorvel
