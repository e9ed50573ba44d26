#include "ReviewerTestSupport.h"

#include "SorvelData/Repositories/DemoFlashcardsRepository.h"
#include "SorvelData/Repositories/FlashcardMediaRepositories.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

using namespace sorvel::testing;

// Moves the keyboard focus with Tab until it rests on an enabled widget that `wanted` accepts,
// then presses Space.
void tabToAndPress(QWidget& window, const std::function<bool(QWidget*)>& wanted, const char* what)
{
    for (int i = 0; i < 60; ++i) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && focus->isEnabled() && wanted(focus)) {
            QTest::keyClick(focus, Qt::Key_Space);
            return;
        }
        QTest::keyClick(focus ? focus : &window, Qt::Key_Tab);
    }
    ADD_FAILURE() << "no focusable widget: " << what;
}

void tabToAndPress(QWidget& window, const QString& name)
{
    tabToAndPress(window, [&](QWidget* widget) { return widget->objectName() == name; }, qPrintable(name));
}

TEST(FlashcardReviewerViewTest, ADemoReviewFromTheFirstCardToTheSummaryByKeyboard)
{
    auto clock = std::make_shared<ManualClock>(QDateTime(QDate(2026, 3, 10), QTime(12, 0), QTimeZone::utc()));
    auto activity = std::make_shared<FakeStudyActivity>();
    FlashcardReviewerInputs inputs;
    inputs.dependencies = {std::make_shared<DemoFlashcardsRepository>(DemoLaunchArguments{}, clock), activity,
                           std::make_shared<DemoFlashcardMediaRepository>()};
    inputs.setId = QStringLiteral("bio");
    bool dismissed = false;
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
    ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
    FlashcardReviewerViewModel& model = *view.viewModel();

    // Becoming the active window loads the session again while it waits in preparation.
    ASSERT_TRUE(pumpUntil([&] {
        return model.phase() == FlashcardReviewPhase::preparation && !model.isLoading() && !model.isChangingSession();
    }));
    auto* start = view.findChild<QWidget*>("flashcards.reviewer.start");
    ASSERT_TRUE(start && start->isVisible());
    tabToAndPress(view, "flashcards.reviewer.start");

    for (int index = 0; index < 2; ++index) {
        SCOPED_TRACE(index);
        ASSERT_TRUE(pumpUntil([&] {
            return model.phase() == FlashcardReviewPhase::reviewing && model.currentIndex() == index &&
                   !model.isHydrating() && !model.isRating();
        }));
        auto* counter = view.findChild<ThemedText*>("flashcards.reviewer.counter");
        EXPECT_EQ(counter->text(), QStringLiteral("Card %1 / 2").arg(index + 1));
        tabToAndPress(view, "flashcards.reviewer.showAnswer");
        ASSERT_TRUE(pumpUntil([&] { return model.showingAnswer() && !model.isHydrating(); }));
        EXPECT_TRUE(view.findChild<ThemedText*>("flashcards.reviewer.cardText")->text().contains("Answer"));
        tabToAndPress(view, "flashcards.reviewer.rate.good");
        ASSERT_TRUE(pumpUntil([&] { return !model.isRating(); }));
        EXPECT_TRUE(view.findChild<QWidget*>("flashcards.reviewer.ratingUndoToast"));
    }

    ASSERT_TRUE(pumpUntil([&] { return model.phase() == FlashcardReviewPhase::completed; }));
    EXPECT_TRUE(view.findChild<QWidget*>("flashcards.reviewer.summary")->isVisible());
    // The last rating is written when its undo window ends; the session's record follows.
    ASSERT_TRUE(pumpUntil([&] { return undoWindowsBegun(*clock) == 2; }));
    clock->advance(std::chrono::milliseconds(2200));
    ASSERT_TRUE(pumpUntil([&] { return model.sessionDurationMs().has_value(); }));
    ASSERT_TRUE(pumpUntil([&] { return view.findChild<QWidget*>("flashcards.reviewer.totalTime") != nullptr; }));
    EXPECT_EQ(view.findChild<ThemedText*>("flashcards.reviewer.cardsReviewed.value")->text(), "2");
    EXPECT_EQ(activity->recorded().last().meta->value("kind"), "flashcards_review_session_end");

    tabToAndPress(
        view,
        [](QWidget* widget) {
            auto* button = qobject_cast<QAbstractButton*>(widget);
            return button && button->text() == "Done";
        },
        "Done");
    ASSERT_TRUE(pumpUntil([&] { return dismissed; }));
}

} // namespace
} // namespace sorvel
