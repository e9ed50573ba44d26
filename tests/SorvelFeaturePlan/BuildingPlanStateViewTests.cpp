/*
 * Tests the card shown while a plan is being built, and the row that leads to all sections, by
 * giving the widgets a state and reading back their texts, named children and reported clicks.
 * Later states go through setState on the same view, and the tests look children up again
 * afterwards instead of keeping pointers to them. The keyboard and announcement tests also use
 * things shared by the whole process: the focused widget and the shared announcer.
 */
#include "SorvelFeaturePlan/StatusCards/AllSectionsRow.h"
#include "SorvelFeaturePlan/StatusCards/BuildingPlanStateView.h"

#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Lists/SorvelListRow.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"

#include <QApplication>
#include <QTest>
#include <gtest/gtest.h>

namespace sorvel {
namespace {

// Hidden texts are included, so finding one here shows that it exists, not that it can be seen.
QStringList texts(const QWidget& root)
{
    QStringList shown;
    for (const ThemedText* text : root.findChildren<ThemedText*>())
        shown.append(text->text());
    return shown;
}

// Records what the view asks of its host. The actions hold a pointer to this object, so it has to
// outlive the view; each test declares it first.
struct Calls {
    QList<std::pair<QString, std::optional<QString>>> tabs;
    int loads = 0;
    BuildingPlanStateView::Actions actions()
    {
        return {[this](const QString& tab, const std::optional<QString>& quiz) { tabs.append({tab, quiz}); },
                [this] { ++loads; }};
    }
};

TEST(BuildingPlanStateView, AStalledBuildInvitesAStartAndOffersTryAgain)
{
    Calls calls;
    BuildingPlanState state;
    state.stage = PlanBuildStage::stalled;
    BuildingPlanStateView view(state, calls.actions());
    EXPECT_TRUE(texts(view).contains(QStringLiteral("Let's get your plan started")));
    EXPECT_TRUE(texts(view).contains(
        QStringLiteral("We couldn't build a day-1 plan yet — we don't see any study material finished processing.")));
    // The building content is absent here, not just hidden, since the lookup would find a hidden
    // widget too.
    EXPECT_FALSE(view.findChild<QWidget*>(QStringLiteral("plan.building")));
    ASSERT_TRUE(view.retryButton());
    view.retryButton()->click();
    EXPECT_EQ(calls.loads, 1);
    view.findChild<SorvelButton*>(QStringLiteral("plan.building.documents"))->click();
    EXPECT_EQ(calls.tabs, (QList<std::pair<QString, std::optional<QString>>>{{"documents", std::nullopt}}));

    state.isLoading = true;
    view.setState(state);
    // While a load runs the button stays in place but is disabled, so a further click can't ask
    // for another one.
    EXPECT_FALSE(view.retryButton()->isEnabled());
}

TEST(BuildingPlanStateView, TryAgainJoinsTheBuildingContentAfterTenMinutes)
{
    Calls calls;
    BuildingPlanState state;
    // One second short of ten minutes. The limit itself counts, so 600 seconds already brings the
    // button, and the building text stays beside it.
    state.buildElapsedSeconds = 599;
    BuildingPlanStateView view(state, calls.actions());
    EXPECT_TRUE(view.findChild<QWidget*>(QStringLiteral("plan.building")));
    EXPECT_FALSE(view.retryButton());
    state.buildElapsedSeconds = 600;
    view.setState(state);
    EXPECT_TRUE(view.retryButton());
    EXPECT_TRUE(texts(view).contains(QStringLiteral("Making your plan…")));
}

TEST(BuildingPlanStateView, QuickQuizRowsSayWhetherTheyWereOpened)
{
    Calls calls;
    // This quiz has no name and no question count of its own, so the row shows "Quick quiz" and
    // takes the 7 from its settings.
    Quiz fresh;
    fresh.id = QStringLiteral("q1");
    fresh.settings.questionCount = 7;
    Quiz seen;
    seen.id = QStringLiteral("q2");
    seen.name = QStringLiteral("Cells");
    seen.questionCount = 4;
    BuildingPlanState state;
    state.readyWarmupQuizzes = {fresh, seen};
    // Having been opened changes both the row's note and the wording of its button.
    state.warmupOpenedIds = {QStringLiteral("q2")};
    BuildingPlanStateView view(state, calls.actions());
    const QStringList shown = texts(view);
    EXPECT_TRUE(shown.contains(QStringLiteral("Quick quiz")));
    EXPECT_TRUE(shown.contains(QStringLiteral("7 questions")));
    EXPECT_TRUE(shown.contains(QStringLiteral("4 questions, opened before")));
    const auto buttons = view.findChildren<SorvelButton*>(QStringLiteral("readyNow.start"));
    ASSERT_EQ(buttons.size(), 2);
    EXPECT_EQ(buttons[0]->text(), QStringLiteral("Start quick quiz"));
    EXPECT_EQ(buttons[1]->text(), QStringLiteral("Open quick quiz"));
    buttons[1]->click();
    // The click passes on the quiz's id along with the tab, unlike the documents button, which
    // sends no quiz.
    EXPECT_EQ(calls.tabs, (QList<std::pair<QString, std::optional<QString>>>{{"quizzes", "q2"}}));
}

// A quick quiz that goes while its Start holds the keyboard hands it to the Start of the quiz now in
// its place, else the one before, else the documents, ringed as it was.
TEST(BuildingPlanStateView, TheKeyboardOfAQuizThatGoesLandsOnTheQuizInItsPlace)
{
    const auto stateWith = [](const QList<QString>& ids) {
        BuildingPlanState state;
        for (const QString& id : ids) {
            Quiz quiz;
            quiz.id = id;
            quiz.questionCount = 3;
            state.readyWarmupQuizzes.append(quiz);
        }
        return state;
    };
    // All Start buttons share one object name, so the name of the parent tells which quiz has the
    // keyboard. This relies on the button sitting directly in its quiz's row.
    const auto where = [] {
        QWidget* focus = QApplication::focusWidget();
        if (!focus)
            return QStringLiteral("(nothing)");
        return focus->objectName() == QStringLiteral("readyNow.start") ? focus->parentWidget()->objectName() : focus->objectName();
    };
    // When q2 goes, q3 moves up into its place and gets the keyboard. When q3 goes, nothing
    // follows it, so q2 before it does. With no quiz left, the documents button is the last
    // resort.
    const struct {
        const char* what;
        QString focused;
        QList<QString> after;
        QString expected;
    } steps[] = {
        {"the middle quiz goes", "q2", {"q1", "q3"}, "plan.building.quiz.q3"},
        {"the last quiz goes", "q3", {"q1", "q2"}, "plan.building.quiz.q2"},
        {"every quiz goes", "q1", {}, "plan.building.documents"},
    };
    for (const auto& step : steps)
        for (const bool ringed : {true, false}) {
            SCOPED_TRACE(std::string(step.what) + (ringed ? ", ringed" : ", clicked into"));
            Calls calls;
            BuildingPlanStateView view(stateWith({"q1", "q2", "q3"}), calls.actions());
            view.resize(600, 900);
            view.show();
            view.activateWindow();
            // A widget gets the keyboard focus only in an active window, so the view has to be
            // shown and active before focus is given.
            ASSERT_TRUE(QTest::qWaitForWindowActive(&view));
            auto* row = view.findChild<QWidget*>(QStringLiteral("plan.building.quiz.") + step.focused);
            ASSERT_TRUE(row);
            auto* start = row->findChild<SorvelButton*>(QStringLiteral("readyNow.start"));
            ASSERT_TRUE(start);
            // Focus given by mouse carries no ring, so the two branches set up both looks that
            // have to survive the handover.
            if (ringed)
                KeyboardConventions::giveKeyboardWithRing(start);
            else
                start->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), start);
            // This update takes away the very row that has the focus, which is what forces the
            // handover.
            view.setState(stateWith(step.after));
            EXPECT_EQ(where(), step.expected);
            EXPECT_EQ(KeyboardConventions::hasRing(QApplication::focusWidget()), ringed) << "ringed as it was";
        }
}

TEST(BuildingPlanStateView, OnlyAChangedStatusLineIsAnnounced)
{
    auto announcer = std::make_shared<RecordingAnnouncer>();
    // Set before the view is built, so an announcement made during construction would be caught as
    // well.
    Announcer::setShared(announcer);
    Calls calls;
    BuildingPlanState state;
    state.steps = {{.key = PlanBuildStep::Key::read, .label = "Reading", .state = PlanBuildStep::State::live, .count = "3 pages"}};
    BuildingPlanStateView view(state, calls.actions());
    state.buildElapsedSeconds = 30; // a redraw with the same line
    view.setState(state);
    state.steps[0].count = QStringLiteral("5 pages");
    view.setState(state);
    // The announcer is shared by the whole process, so it is taken out again before other tests
    // run. The local pointer keeps the recording alive for the check below.
    Announcer::setShared(nullptr);
    // The list is compared as a whole: the first line, "Reading · 3 pages", was shown but not
    // announced.
    EXPECT_EQ(announcer->announcements, QStringList{QStringLiteral("Reading · 5 pages")});
}

TEST(BuildingPlanStateView, StepLabelsForAccessibility)
{
    // The label for accessibility joins its parts with a comma, where the announced status line
    // uses a dot. A note takes the second place when there is no count.
    EXPECT_EQ(BuildingPlanStateView::stepAccessibleLabel({.label = "Reading", .count = "3 pages"}),
              QStringLiteral("Reading, 3 pages"));
    EXPECT_EQ(BuildingPlanStateView::stepAccessibleLabel({.label = "Plan", .note = "Soon"}), QStringLiteral("Plan, Soon"));
}

TEST(AllSectionsRow, MetaLineNeedsSectionsAndShowsAZeroDueCount)
{
    // Without a known, nonzero number of sections there is no line, even with 4 due. A due count
    // of zero is still written out.
    EXPECT_FALSE(AllSectionsRow::metaText(std::nullopt, 4));
    EXPECT_FALSE(AllSectionsRow::metaText(0, 4));
    EXPECT_EQ(AllSectionsRow::metaText(12, 0), QStringLiteral("12 sections · 0 due"));
    int opened = 0;
    // With the number of sections unknown the row has no meta line, but it still has to open.
    AllSectionsRow row(std::nullopt, 0, [&] { ++opened; });
    auto* main = row.findChild<QAbstractButton*>(QStringLiteral("plan.allSections"));
    ASSERT_TRUE(main);
    main->click();
    EXPECT_EQ(opened, 1);
}

} // namespace
} // namespace sorvel
