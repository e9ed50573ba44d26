/*
 * Drives the onboarding screen the way a learner does, finding widgets by object name, and
 * compares what they show with the state of the view model. The fixture answers a submission with
 * the answers it was sent, unless a test sets an error to throw or a gate to hold the reply. Since
 * the flow goes on in the event loop, a test first waits for the model to reach a state, then
 * settles the view, and only then reads widgets. Taps move the manual clock, because the flow
 * drops one that comes too soon after a step change.
 */
#include "OnboardingScreenFixture.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureOnboarding/Host/OnboardingFooter.h"
#include "SorvelFeatureOnboarding/Host/OnboardingHeader.h"
#include "SorvelFeatureOnboarding/Host/OnboardingProgressBar.h"
#include "SorvelFeatureOnboarding/OnboardingContainerView.h"

#include <QLineEdit>

using namespace sorvel;
using namespace sorvel::testing;
using ::testing::_;

namespace {

// Hosts the screen over an onboarding repository whose record is empty and whose submissions the
// test controls through rejection and submissionGate.
class OnboardingHost : public OnboardingScreenTest {
protected:
    OnboardingHost()
    {
        ON_CALL(*onboarding, fetchOnboarding()).WillByDefault(::testing::Return(OnboardingResponse{}));
        // Both members are read when the submission runs and not here, so a test can set them
        // after construction. The gate comes first: with both set, the error is thrown once the
        // gate opens.
        ON_CALL(*onboarding, submitOnboarding(_, _)).WillByDefault([this](const OnboardingAnswers& answers, const auto&) {
            if (submissionGate)
                submissionGate->pass();
            if (rejection)
                throw *rejection;
            OnboardingResponse response;
            response.answers = answers;
            return response;
        });
    }

    // For steps that show the count: the label has to be on screen, since its pointer is used
    // without a null check.
    QString stepCount() const { return shown<ThemedText>(QStringLiteral("onboarding.stepCount"))->text(); }
    // Tells a hidden line from one with text: no label on screen gives an empty optional.
    std::optional<QString> message() const
    {
        auto* line = shown<ThemedText>(QStringLiteral("onboarding.message"));
        return line ? std::optional(line->text()) : std::nullopt;
    }
    // A tap past the flow's guard against double clicks.
    bool tap(const QString& name)
    {
        // One second is longer than the 0.4 s after a step change in which the flow drops a tap. A
        // plain click leaves the clock alone, so it can still fall inside that time.
        clock->advance(std::chrono::seconds(1));
        return click(name);
    }

    // Stays set after it is thrown, so a second submission in the same test is refused too.
    std::optional<SorvelError> rejection;
    // Set it before the tap that submits, since the submission looks at it as it starts.
    std::unique_ptr<Gate> submissionGate;
};

TEST_F(OnboardingHost, AStepOutsideTheListCountsAsTheFirstAndOffersNoBack)
{
    OnboardingContainerView* view = host(readyToSubmitDraft());
    ASSERT_EQ(view->viewModel()->currentStep(), Step::track);
    // Choosing study options while on the goal step leaves it outside the two-step list.
    OnboardingDraft withOptions = view->viewModel()->draft();
    // A chosen option together with the cleared flag swaps the step list for one without the goal
    // step, while the model still stands on that step.
    withOptions.studyOptionSelections = {{.option = {.id = QStringLiteral("cfa"), .subjectName = QStringLiteral("CFA")}}};
    withOptions.noMaterialsYet = false;
    view->viewModel()->setDraft(withOptions);
    settle();
    EXPECT_EQ(view->viewModel()->steps().size(), 2);
    // The current step has no place in the list, so the position falls back to 0. The count, the
    // progress bar and the missing Back button all follow from that.
    EXPECT_EQ(view->stepPosition(), 0);
    EXPECT_EQ(stepCount(), QStringLiteral("Step 1 of 2"));
    EXPECT_TRUE(view->header()->progressBar()->isFilled(0));
    EXPECT_FALSE(view->header()->progressBar()->isFilled(1));
    EXPECT_EQ(shown(QStringLiteral("onboarding.back")), nullptr);
}

TEST_F(OnboardingHost, TheDatesOfStudyOptionsAreTheFirstOfTwoStepsWithoutBack)
{
    OnboardingDraft stored;
    stored.studyOptionSelections = {{.option = {.id = QStringLiteral("a"), .subjectName = QStringLiteral("A")}}};
    // The draft stores the step as the number of its enum value, so the screen opens straight on
    // the dates.
    stored.lastStepIndex = int(Step::studyDates);
    OnboardingContainerView* view = host(stored);
    ASSERT_EQ(view->viewModel()->currentStep(), Step::studyDates);
    EXPECT_EQ(stepCount(), QStringLiteral("Step 1 of 2"));
    EXPECT_EQ(shown(QStringLiteral("onboarding.back")), nullptr);
    // The step's own way back still goes through the flow.
    ASSERT_TRUE(click(QStringLiteral("onboarding.studyOptions.change")));
    EXPECT_EQ(view->viewModel()->currentStep(), Step::materials);
}

TEST_F(OnboardingHost, AnErrorHidesTheValidationLineAndSignOutWaitsForTheSubmission)
{
    rejection = SorvelError::validation(QStringLiteral("Pick an exam date after today."));
    // Holds the submission open; without it the reply could arrive before the disabled Sign out is
    // looked at.
    submissionGate = std::make_unique<Gate>();
    OnboardingContainerView* view = host(readyToSubmitDraft());
    ASSERT_TRUE(tap(QStringLiteral("onboarding.continue")));
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->isSubmitting(); }));
    settle();
    EXPECT_FALSE(shown<QAbstractButton>(QStringLiteral("onboarding.signOut"))->isEnabled());
    submissionGate->open();
    // Waits for the error as well as the end of the submission, so the checks below do not run
    // between the two.
    ASSERT_TRUE(processEventsUntil([&] { return !view->viewModel()->isSubmitting() && view->viewModel()->errorMessage(); }));
    settle();
    EXPECT_TRUE(shown<QAbstractButton>(QStringLiteral("onboarding.signOut"))->isEnabled());
    EXPECT_EQ(message(), QStringLiteral("Pick an exam date after today."));
    EXPECT_EQ(shown<ThemedText>(QStringLiteral("onboarding.message"))->color().current(), Theme::Colors::destructive().current());

    // A blocking reason appears meanwhile; the error keeps the line.
    OnboardingDraft pastGoal = view->viewModel()->draft();
    // Taking the exams away leaves the goal without a date, which gives the step a reason of its
    // own to block Continue.
    pastGoal.setUpcomingExams({}, clock->now(), QTimeZone::utc());
    view->viewModel()->setDraft(pastGoal);
    settle();
    // Makes sure there really are two texts competing for the line; otherwise the next check would
    // prove nothing.
    ASSERT_TRUE(view->viewModel()->validationMessage());
    EXPECT_EQ(message(), QStringLiteral("Pick an exam date after today."));

    ASSERT_TRUE(click(QStringLiteral("onboarding.signOut")));
    EXPECT_EQ(signOuts, 1);
}

TEST_F(OnboardingHost, EveryEditInAStepSavesTheDraft)
{
    OnboardingContainerView* view = host(readyToSubmitDraft());
    ASSERT_EQ(view->viewModel()->currentStep(), Step::track);
    auto* field = shown<QLineEdit>(QStringLiteral("onboarding.subject"));
    ASSERT_NE(field, nullptr);
    // Opening the screen may already have saved, so only the difference from here on counts.
    const int saves = drafts->saves;
    QTest::keyClicks(field, QStringLiteral(" II"));
    settle();
    // Three typed characters, the space and two letters, make three edits and so three saves: they
    // are not gathered into one.
    EXPECT_EQ(drafts->saves, saves + 3);
    EXPECT_EQ(drafts->stored->major, QStringLiteral("Biology II"));
}

TEST_F(OnboardingHost, NoPdfYetLeadsToTheGoalAndTheRemindersFinishOnboarding)
{
    // Without a stored draft the flow starts at the materials, the first of four steps. Saying
    // there is no PDF shortens the list to the goal and the reminders, so the goal becomes step 1
    // of 2.
    OnboardingContainerView* view = host();
    EXPECT_EQ(stepCount(), QStringLiteral("Step 1 of 4"));
    EXPECT_EQ(message(), QStringLiteral("Choose a study option or upload a PDF to continue."));
    ASSERT_TRUE(click(QStringLiteral("onboarding.materials.noPdf")));
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->currentStep() == Step::track; }));
    settle();
    EXPECT_EQ(stepCount(), QStringLiteral("Step 1 of 2"));
    EXPECT_EQ(shown(QStringLiteral("onboarding.back")), nullptr);
    EXPECT_FALSE(shown<QAbstractButton>(QStringLiteral("onboarding.continue"))->isEnabled()) << "no exam named yet";
    // The exam's name does two things at once: it enables Continue and goes into its label.
    QTest::keyClicks(shown<QLineEdit>(QStringLiteral("onboarding.examName")), QStringLiteral("Biology"));
    settle();
    auto* continueButton = shown<QAbstractButton>(QStringLiteral("onboarding.continue"));
    EXPECT_EQ(continueButton->text(), QStringLiteral("Set up Biology"));
    // Within 0.4 s of the step change a tap is dropped; the button stays on.
    ASSERT_TRUE(click(QStringLiteral("onboarding.continue")));
    EXPECT_EQ(view->viewModel()->currentStep(), Step::track);
    ASSERT_TRUE(tap(QStringLiteral("onboarding.continue")));
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->currentStep() == Step::reminders; }));
    settle();
    EXPECT_EQ(stepCount(), QStringLiteral("Step 2 of 2"));
    // Without push reminders: only the primary button, no "Not now".
    EXPECT_EQ(shown(QStringLiteral("onboarding.reminders.skip")), nullptr);
    ASSERT_TRUE(tap(QStringLiteral("onboarding.reminders.primary")));
    ASSERT_TRUE(processEventsUntil([&] { return !completions.isEmpty(); }));
    // Exactly one entry, so finishing did not report completion twice.
    EXPECT_EQ(completions.size(), 1);
}

TEST_F(OnboardingHost, WithPushRemindersNotNowSkipsThePermissionAndBothButtonsWaitForIt)
{
    auto permission = std::make_shared<FakePushPermissionService>();
    auto preferences = std::make_shared<FakePushNotificationRepository>();
    // Both push services are set before host(), so that the flow starts out with reminders to
    // offer.
    dependencies.pushPermissionService = permission;
    dependencies.pushNotificationRepository = preferences;
    // The closed gate does not keep the flow from reaching the reminders, but completion waits for
    // it. That leaves time to see both buttons switched off after "Not now".
    submissionGate = std::make_unique<Gate>();
    OnboardingContainerView* view = host(readyToSubmitDraft());
    ASSERT_TRUE(tap(QStringLiteral("onboarding.continue")));
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->currentStep() == Step::reminders; }));
    settle();
    EXPECT_EQ(shown<QAbstractButton>(QStringLiteral("onboarding.reminders.primary"))->text(), QStringLiteral("Turn on reminders"));
    ASSERT_TRUE(tap(QStringLiteral("onboarding.reminders.skip")));
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->remindersRunning().has_value(); }));
    settle();
    EXPECT_FALSE(shown<QAbstractButton>(QStringLiteral("onboarding.reminders.skip"))->isEnabled());
    EXPECT_FALSE(shown<QAbstractButton>(QStringLiteral("onboarding.reminders.primary"))->isEnabled());
    submissionGate->open();
    ASSERT_TRUE(processEventsUntil([&] { return !completions.isEmpty(); }));
    // "Not now" must neither ask for the permission nor send preferences. Both logs are read after
    // the completion, when the flow has had its chance to do either.
    EXPECT_EQ(permission->log.count(QStringLiteral("request")), 0);
    EXPECT_EQ(preferences->log.count(QStringLiteral("preferences")), 0);
}

} // namespace

// From the goal's field, Tab goes on to the controls under it and then to the footer's Continue,
// as the learner reads the step (not up to the header's Sign out), and Return ends the typing on
// the step's next control, never on Back, where a second Return would leave the step.
TEST_F(OnboardingHost, FromTheGoalFieldTabReachesTheFooterAndReturnNeverLandsOnBack)
{
    OnboardingContainerView* view = host(readyToSubmitDraft());
    ASSERT_EQ(view->viewModel()->currentStep(), Step::track);
    // Keyboard focus needs an active window; without one there is no focus widget to follow.
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view->window()));
    auto* field = shown<QLineEdit>(QStringLiteral("onboarding.subject"));
    ASSERT_NE(field, nullptr);
    const auto focusName = [] {
        QWidget* focus = QApplication::focusWidget();
        return focus ? focus->objectName() : QStringLiteral("nothing");
    };
    const auto inTheHeader = [&] {
        QWidget* focus = QApplication::focusWidget();
        return focus && view->header()->isAncestorOf(focus);
    };
    KeyboardConventions::giveKeyboardWithRing(field);
    // Twelve presses are the limit, so a Tab order that never reaches the footer ends the loop and
    // fails the check after it instead of running on.
    for (int tab = 0; tab < 12 && focusName() != QStringLiteral("onboarding.continue"); ++tab) {
        // The key goes to whichever widget has the focus now, so each press carries on from where
        // the last one landed.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        // Checked after each press, since a path that went through the header and still came to
        // the footer would pass the final check.
        ASSERT_FALSE(inTheHeader()) << "Tab went up to the header's " << focusName().toStdString() << " before the footer";
    }
    EXPECT_EQ(focusName(), QStringLiteral("onboarding.continue"));

    // The Tab walk left the focus in the footer, so the field needs it back before Return is
    // tried.
    KeyboardConventions::giveKeyboardWithRing(field);
    QTest::keyClick(field, Qt::Key_Return);
    settle();
    EXPECT_NE(focusName(), QStringLiteral("onboarding.back")) << "Return in the field landed on Back";
    EXPECT_FALSE(inTheHeader()) << focusName().toStdString();
}
