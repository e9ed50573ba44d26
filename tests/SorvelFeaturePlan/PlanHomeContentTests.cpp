/*
 * Checks the rules that turn plan state into what the plan home shows: the screen, toast, column
 * sections, unavailable body, focus calendar and update notice. The functions under test take
 * plain values and return a value, so the tests need no fixture, clock or waiting. Most tests walk
 * a table of inputs and expected results and name the failing row in the message. Where several
 * rules could apply at once, rows set their conditions together, so that the order of the rules is
 * tested as well as each rule.
 */
#include "PlanTestRecords.h"

#include "SorvelFeaturePlan/PlanHomeView/PlanHomeContent.h"
#include "SorvelFeaturePlan/PlanHomeView/PlanUpdateNotice.h"

#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using PlanHomeContent::Screen;
using PlanHomeContent::Section;

namespace {

using Avail = PlanReadAvailability;
constexpr auto building = PlanBuildStage::building;
constexpr auto stalled = PlanBuildStage::stalled;
constexpr auto ready = PlanBuildStage::ready;

// The set function changes a freshly made ScreenInputs, so a row states only what differs from the
// defaults, and the first row, which changes nothing, pins the defaults themselves.
struct ScreenCase {
    const char* name;
    std::function<void(PlanHomeContent::ScreenInputs&)> set;
    Screen expected;
};

} // namespace

TEST(PlanHomeScreenChoice, FirstMatchingRuleWins)
{
    const auto unavailable = [](Avail a) { return PlanReadPresentation::unavailable(a); };
    // Many rows satisfy more than one rule on purpose. A build in progress wins over a plan that
    // is present, and a passed exam wins over both the plan and the chosen map. With three files
    // out of the plan the build rule is skipped, so the same building stage falls through to the
    // unavailable screen. An error leads to the material prompt only when the file count is known
    // to be 0; an unknown count keeps the read error.
    const ScreenCase cases[] = {
        {"nothing known yet: the exam-date screen", [](auto&) {}, Screen::examDate},
        {"building with a plan shown still shows the build", [](auto& in) { in.buildStage = building; in.hasSnapshot = true; },
         Screen::building},
        {"stalled build", [](auto& in) { in.buildStage = stalled; }, Screen::building},
        {"only generations pending is not building", [](auto& in) { in.buildStage = building; in.onlyGenerationsPending = true; },
         Screen::examDate},
        {"every file out of the plan skips the build",
         [&](auto& in) { in.buildStage = building; in.filesOutOfPlanCount = 3; in.readPresentation = unavailable(Avail::materialRequired); },
         Screen::unavailable},
        {"loading without a plan", [](auto& in) { in.isLoading = true; }, Screen::loading},
        {"loading with a cached plan shows the plan", [](auto& in) { in.isLoading = true; in.hasSnapshot = true; }, Screen::plan},
        {"map wanted, unplanned, no plan",
         [&](auto& in) { in.planView = PlanView::map; in.readPresentation = unavailable(Avail::unplanned); }, Screen::mapWithoutPlan},
        {"map wanted, setup required, no plan: the unavailable screen",
         [&](auto& in) { in.planView = PlanView::map; in.readPresentation = unavailable(Avail::setupRequired); }, Screen::unavailable},
        {"map in a sheet is never the content",
         [&](auto& in) {
             // The same unplanned state gives the map without a plan in the default presentation.
             // As a sheet the map rule is passed over, and the read state decides, which gives the
             // unavailable screen.
             in.planView = PlanView::map;
             in.presentation = PlanHomePresentation::sheet;
             in.readPresentation = unavailable(Avail::unplanned);
         },
         Screen::unavailable},
        {"map in focus-only mode is never the content",
         [](auto& in) { in.planView = PlanView::map; in.focusOnly = true; in.hasSnapshot = true; }, Screen::plan},
        {"setup required without a plan", [&](auto& in) { in.readPresentation = unavailable(Avail::setupRequired); },
         Screen::unavailable},
        {"exam passed beats the chosen map",
         [](auto& in) { in.examPassed = true; in.hasSnapshot = true; in.planView = PlanView::map; }, Screen::examPassed},
        {"map with a plan", [](auto& in) { in.planView = PlanView::map; in.hasSnapshot = true; }, Screen::mapWithPlan},
        {"a plan", [](auto& in) { in.hasSnapshot = true; in.hasError = true; }, Screen::plan},
        {"error with files unknown", [](auto& in) { in.hasError = true; }, Screen::readError},
        {"error with files present", [](auto& in) { in.hasError = true; in.studyFileCount = 2; }, Screen::readError},
        {"error with no files at all: the material prompt", [](auto& in) { in.hasError = true; in.studyFileCount = 0; },
         Screen::noMaterial},
        {"no files, no error", [](auto& in) { in.studyFileCount = 0; }, Screen::noMaterial},
        {"files present, nothing else", [](auto& in) { in.studyFileCount = 4; }, Screen::examDate},
    };
    for (const ScreenCase& c : cases) {
        // Made anew for each row, so that nothing set by one case leaks into the next.
        PlanHomeContent::ScreenInputs in;
        c.set(in);
        EXPECT_EQ(PlanHomeContent::selectScreen(in), c.expected) << c.name;
    }
}

TEST(PlanHomeSettledPlan, IsFalseWithoutAPlanOrAfterTheExamAndDependsOnFilesOnlyWhileBuilding)
{
    struct Case {
        bool hasSnapshot;
        bool examPassed;
        PlanBuildStage stage;
        bool onlyGenerations;
        qint64 outOfPlan;
        bool expected;
    };
    // A plan is needed and the exam must not have passed. After that the files matter only while
    // the stage is building or stalled: building with 0 files out is not settled, with 2 out it
    // is, and the ready stage gives true for 0 and 5 alike. Building also counts as settled when
    // only generations are pending.
    const Case cases[] = {
        {false, false, ready, false, 0, false},
        {true, true, ready, false, 0, false},
        {true, false, ready, false, 0, true},
        {true, false, ready, false, 5, true},
        {true, false, PlanBuildStage::waitingForMaterial, false, 0, true},
        {true, false, building, true, 0, true},
        {true, false, building, false, 0, false},
        {true, false, building, false, 2, true},
        {true, false, stalled, false, 0, false},
        {true, false, stalled, false, 1, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanHomeContent::showsSettledPlan(c.hasSnapshot, c.examPassed, c.stage, c.onlyGenerations, c.outOfPlan),
                  c.expected)
            << c.hasSnapshot << c.examPassed << int(c.stage) << c.onlyGenerations << c.outOfPlan;
}

TEST(PlanHomeToast, ReadyQuizThenUndoOffersThenTheFirstMessage)
{
    using Kind = PlanHomeContent::Toast::Kind;
    const QString excerpt = QStringLiteral("Excerpt sent"), focus = QStringLiteral("Focus saved");
    struct Case {
        const char* name;
        PlanHomeContent::ToastSources sources;
        PlanHomeContent::Toast expected;
    };
    // The sources are filled by position: the ready quiz, the hold undo and the add-all undo as
    // flags, then the message texts in order of priority. The first row with everything set yields
    // the quiz, and each following row switches off one more flag to uncover the next choice.
    // Inserting or moving a field in ToastSources would shift these values silently wherever the
    // types still fit.
    const Case cases[] = {
        {"nothing", {}, {}},
        {"a ready quiz hides the hold undo", {true, true, true, excerpt}, {Kind::quizReady, {}}},
        {"hold undo before add-all undo", {false, true, true, excerpt}, {Kind::holdUndo, {}}},
        {"add-all undo before any message", {false, false, true, excerpt}, {Kind::addAllUndo, {}}},
        {"excerpt before the focuses' text", {false, false, false, excerpt, std::nullopt, focus}, {Kind::message, excerpt}},
        {"the last source alone", {false, false, false, {}, {}, {}, {}, QStringLiteral("Added")},
         {Kind::message, QStringLiteral("Added")}},
        {"the map's text before the holds'", {false, false, false, {}, QStringLiteral("Map"), {}, QStringLiteral("Hold")},
         {Kind::message, QStringLiteral("Map")}},
    };
    // Compares the whole toast and not just its kind, so a quiz or undo toast that carried the
    // excerpt text along would fail.
    for (const Case& c : cases)
        EXPECT_EQ(PlanHomeContent::chooseToast(c.sources), c.expected) << c.name;
}

TEST(PlanHomeColumn, SectionsFollowTheirConditionsInOrder)
{
    // Turns on the optional parts together to show the full order. The count of files out of the
    // plan keeps its default, so that notice is absent from the expected list.
    PlanHomeContent::ColumnInputs full;
    full.hasCoverage = true;
    full.hasOnboardingRepository = true;
    full.hasPreparation = true;
    full.showsUpdateNotice = true;
    full.hasWarmupCredit = true;
    full.snapshotHasTasks = true;
    full.hasReviewDueLine = true;
    // List equality checks the order as well as the presence of sections, so a new section has to
    // be entered here at its exact place.
    EXPECT_EQ(PlanHomeContent::columnSections(full),
              (QList<Section>{Section::coverageCard, Section::preparation, Section::planUpdateCard, Section::quickQuizSummary,
                              Section::readNotice, Section::glanceTiles, Section::focusBar, Section::reviewDueLine,
                              Section::laterToday, Section::allSections, Section::doneBy, Section::doneToday,
                              Section::successorRow}));

    // Starts from the full inputs so that the missing sections are due to focus-only mode and not
    // to missing data. The coverage card, the update card and the lists drop out, the today card
    // comes in, and preparation stays even without an onboarding repository.
    PlanHomeContent::ColumnInputs focusOnly = full;
    focusOnly.focusOnly = true;
    focusOnly.hasOnboardingRepository = false;
    EXPECT_EQ(PlanHomeContent::columnSections(focusOnly),
              (QList<Section>{Section::preparation, Section::quickQuizSummary, Section::readNotice, Section::todayCard,
                              Section::successorRow}));

    // The notice needs files out of the plan and a plan without tasks. With the count still at 3,
    // setting snapshotHasTasks is enough to remove it.
    PlanHomeContent::ColumnInputs outOfPlan;
    outOfPlan.outOfPlanNoticeCount = 3;
    EXPECT_TRUE(PlanHomeContent::columnSections(outOfPlan).contains(Section::filesOutOfPlan));
    outOfPlan.snapshotHasTasks = true;
    EXPECT_FALSE(PlanHomeContent::columnSections(outOfPlan).contains(Section::filesOutOfPlan));
}

// Queued and preparing share one row, while failed offers the next task even with an empty error
// text. No opening state at all, the none state and the ready state leave the row out.
TEST(PlanHomeColumn, SuccessorRowByOpeningState)
{
    using Row = PlanHomeContent::SuccessorRow;
    EXPECT_EQ(PlanHomeContent::successorRow(std::nullopt), Row::none);
    EXPECT_EQ(PlanHomeContent::successorRow(PlanTaskOpeningState::none()), Row::none);
    EXPECT_EQ(PlanHomeContent::successorRow(PlanTaskOpeningState::ready(planTask(QStringLiteral("a")))), Row::none);
    EXPECT_EQ(PlanHomeContent::successorRow(PlanTaskOpeningState::failed(QString())), Row::openNextTask);
    EXPECT_EQ(PlanHomeContent::successorRow(PlanTaskOpeningState::queued({})), Row::preparing);
    EXPECT_EQ(PlanHomeContent::successorRow(PlanTaskOpeningState::preparing({})), Row::preparing);
}

TEST(PlanHomeColumn, DoneTodayTokenChangesWithEachOfItsInputs)
{
    SubjectPlanSnapshot plan = planOf({});
    plan.today.completedEffortPoints = 4;
    plan.progressResetGeneration = 2;
    const QString base = PlanHomeContent::doneTodayRefreshToken(plan);
    // The same plan has to give the same token again; one that varied from call to call would look
    // like a change each time.
    EXPECT_EQ(PlanHomeContent::doneTodayRefreshToken(plan), base);
    SubjectPlanSnapshot morePoints = plan;
    morePoints.today.completedEffortPoints = 5;
    EXPECT_NE(PlanHomeContent::doneTodayRefreshToken(morePoints), base);
    SubjectPlanSnapshot noGeneration = plan;
    noGeneration.progressResetGeneration.reset();
    EXPECT_NE(PlanHomeContent::doneTodayRefreshToken(noGeneration), base);
    // A generation of 0 and a missing generation must give different tokens. Writing a missing
    // value as 0 would pass the check above, where the base is 2, but would fail here.
    noGeneration.progressResetGeneration = 0;
    EXPECT_NE(PlanHomeContent::doneTodayRefreshToken(noGeneration),
              PlanHomeContent::doneTodayRefreshToken([&] { auto p = plan; p.progressResetGeneration.reset(); return p; }()));
}

TEST(PlanHomeColumn, FocusCalendarPrefersSettingsExamDateAndFallsBackToTheCurrentZone)
{
    SubjectPlanSnapshot plan = planOf({});
    // A zone name that cannot be resolved forces the fallback to the zone passed in as current.
    plan.timeZone = QStringLiteral("Not/AZone");
    plan.milestones = SubjectPlanSnapshot::Milestones{};
    plan.milestones->examDate = QStringLiteral("2026-03-01");
    const QTimeZone current("America/New_York");
    // 03:30 in New York is still the study day before.
    const QDateTime now = QDateTime(QDate(2026, 1, 6), QTime(8, 30), QTimeZone::utc());
    // Without settings the exam date comes from the plan's milestones, 2026-03-01.
    FocusCalendar calendar = PlanHomeContent::focusCalendar(plan, std::nullopt, now, current);
    EXPECT_EQ(calendar.timeZone, current);
    EXPECT_EQ(calendar.studyDate, QStringLiteral("2026-01-05"));
    EXPECT_EQ(calendar.examDate, QStringLiteral("2026-03-01"));

    LearningPlanSettingsSnapshot settings;
    settings.learningPlanConfig = LearningPlanConfig{};
    // The milestone date of 2026-03-01 stays in the plan, so the result shows that the settings'
    // date wins when both exist.
    settings.learningPlanConfig->examDate = QStringLiteral("2026-04-02");
    // With a valid zone the plan's own zone is used and not the current one. The same instant,
    // 08:30 UTC, is 09:30 in Berlin, so the study day is now 2026-01-06 where New York gave
    // 2026-01-05.
    plan.timeZone = QStringLiteral("Europe/Berlin");
    calendar = PlanHomeContent::focusCalendar(plan, settings, now, current);
    EXPECT_EQ(calendar.examDate, QStringLiteral("2026-04-02"));
    EXPECT_EQ(calendar.timeZone, QTimeZone("Europe/Berlin"));
    EXPECT_EQ(calendar.studyDate, QStringLiteral("2026-01-06"));
}

TEST(PlanHomeUnavailable, BodyByAvailabilityAndTheBookMapRowOnlyForOpenStudy)
{
    using Body = PlanHomeContent::UnavailableBody;
    struct Case {
        Avail availability;
        bool onlyGenerations;
        qint64 outOfPlan;
        Body expected;
    };
    // Availability picks the body, and two inputs can override it. A building plan becomes the
    // material prompt when only generations are pending, and required material becomes the notice
    // about files out of the plan once the count is above 0, here 2.
    const Case cases[] = {
        {Avail::unplanned, false, 0, Body::openStudy},
        {Avail::setupRequired, false, 0, Body::examDatePrompt},
        {Avail::building, false, 0, Body::makingPlan},
        {Avail::building, true, 0, Body::materialPrompt},
        {Avail::materialRequired, false, 0, Body::materialPrompt},
        {Avail::materialRequired, false, 2, Body::filesOutOfPlan},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanHomeContent::unavailableBody(c.availability, c.onlyGenerations, c.outOfPlan), c.expected)
            << toRaw(c.availability).toStdString() << c.onlyGenerations << c.outOfPlan;
    // The row needs the unplanned state, and a true second argument hides it even then.
    EXPECT_TRUE(PlanHomeContent::unavailableShowsBookMapRow(Avail::unplanned, false));
    EXPECT_FALSE(PlanHomeContent::unavailableShowsBookMapRow(Avail::unplanned, true));
    EXPECT_FALSE(PlanHomeContent::unavailableShowsBookMapRow(Avail::materialRequired, false));
}

namespace {

// The last activity date has a default because it goes into the notice id; pass std::nullopt to
// test a plan that has none. The efforts are optional too, since a missing one means that no
// direction of change can be told.
SubjectPlanSnapshot withPace(qint64 missed, std::optional<qint64> before, std::optional<qint64> after,
                             std::optional<QString> lastActivity = QStringLiteral("2026-01-03"))
{
    SubjectPlanSnapshot plan = planOf({});
    plan.paceDriftImpact = SubjectPlanSnapshot::PaceDriftImpact{};
    plan.paceDriftImpact->missedStudyDays = missed;
    plan.paceDriftImpact->requiredEffortPerStudyDayBefore = before;
    plan.paceDriftImpact->requiredEffortPerStudyDayAfter = after;
    plan.paceDriftImpact->lastActivityDate = std::move(lastActivity);
    return plan;
}

// The transition date is fixed, so ids differ only by the raw phase text. Passing std::nullopt for
// days selects the message without a countdown, which differs from passing 0.
SubjectPlanSnapshot::PhaseTransition phase(const QString& raw, std::optional<qint64> days)
{
    SubjectPlanSnapshot::PhaseTransition transition;
    transition.currentPhase = SubjectPlanPhase::fromRawText(raw);
    transition.transitionDate = QStringLiteral("2026-01-04");
    transition.daysUntilExam = days;
    return transition;
}

} // namespace

TEST(PlanUpdateNoticeMake, IdsTitlesMessagesAndActions)
{
    // The neutral sentence, expected where the pace has no direction: when the efforts before and
    // after are equal, or when one of them is missing.
    const QString picksUp = QStringLiteral("Today's plan picks up from the latest progress.");
    struct Case {
        const char* name;
        SubjectPlanSnapshot plan;
        std::optional<PlanUpdateNotice> expected;
    };
    // Equal efforts of 30 and no last activity: the id falls back to the plan's own date, giving
    // pace-2026-01-05-3.
    SubjectPlanSnapshot noActivity = withPace(3, 30, 30, std::nullopt);
    // The efforts differ, 30 against 40, but with 0 missed days there is no pace notice, and the
    // phase change set next is reported instead.
    SubjectPlanSnapshot zeroDaysWithPhase = withPace(0, 30, 40);
    zeroDaysWithPhase.phaseTransition = phase(QStringLiteral("review"), 12);
    SubjectPlanSnapshot phaseAndScope = planOf({});
    phaseAndScope.phaseTransition = phase(QStringLiteral("coverage"), std::nullopt);
    // Carries both transitions so that their order shows: the phase notice is expected and the
    // scope change is not mentioned. The scope alone is tested through scopeOnly, which reuses
    // this value.
    phaseAndScope.scopeTransition = SubjectPlanSnapshot::ScopeTransition{QStringLiteral("Unit 1"), QStringLiteral("Units 1-3"), 2, 40};
    SubjectPlanSnapshot unknownPhase = planOf({});
    // A phase text outside the known ones keeps its raw form in the id, phase-2026-01-04-mixed,
    // while the title and message use the reading wording. The 0 days must still be named, as they
    // are a value and not a missing one.
    unknownPhase.phaseTransition = phase(QStringLiteral("mixed"), 0);
    SubjectPlanSnapshot scopeOnly = planOf({});
    scopeOnly.scopeTransition = phaseAndScope.scopeTransition;

    // Pace comes before phase, and phase before scope. The ids are built from the event's own
    // data, such as the activity date and the missed days, so a further missed day gives a
    // different id. The scope id uses the new scope, Units 1-3, and not the old one. Only the pace
    // notices carry an action.
    const Case cases[] = {
        {"nothing to report", planOf({}), std::nullopt},
        {"pace went up", withPace(2, 30, 40),
         PlanUpdateNotice{QStringLiteral("pace-2026-01-03-2"), QStringLiteral("Plan updated"),
                          QStringLiteral("You missed 2 study days. Your daily pace went up."), QStringLiteral("Adjust pace")}},
        {"pace went down", withPace(4, 40, 30),
         PlanUpdateNotice{QStringLiteral("pace-2026-01-03-4"), QStringLiteral("Plan updated"),
                          QStringLiteral("You missed 4 study days. Your daily pace went down."), QStringLiteral("Adjust pace")}},
        {"one day still reads days, missing effort", withPace(1, std::nullopt, 40),
         PlanUpdateNotice{QStringLiteral("pace-2026-01-03-1"), QStringLiteral("Plan updated"),
                          QStringLiteral("You missed 1 study days. ") + picksUp, QStringLiteral("Adjust pace")}},
        {"no last activity: the plan's date, equal efforts", noActivity,
         PlanUpdateNotice{QStringLiteral("pace-2026-01-05-3"), QStringLiteral("Plan updated"),
                          QStringLiteral("You missed 3 study days. ") + picksUp, QStringLiteral("Adjust pace")}},
        {"zero missed days never hides the phase", zeroDaysWithPhase,
         PlanUpdateNotice{QStringLiteral("phase-2026-01-04-review"), QStringLiteral("Review mode started"),
                          QStringLiteral("The plan shifted into review with 12 days until the exam."), std::nullopt}},
        {"phase before scope, schedule form without days", phaseAndScope,
         PlanUpdateNotice{QStringLiteral("phase-2026-01-04-coverage"), QStringLiteral("Reading phase started"),
                          QStringLiteral("The plan shifted into reading based on your schedule."), std::nullopt}},
        {"unknown phase kept raw, 0 days named", unknownPhase,
         PlanUpdateNotice{QStringLiteral("phase-2026-01-04-mixed"), QStringLiteral("Reading phase started"),
                          QStringLiteral("The plan shifted into reading with 0 days until the exam."), std::nullopt}},
        {"scope", scopeOnly,
         PlanUpdateNotice{QStringLiteral("scope-Units 1-3"), QStringLiteral("Assessment scope updated"),
                          QStringLiteral("The plan moved from Unit 1 to Units 1-3."), std::nullopt}},
    };
    // Compares optionals, so the first row requires that no notice is made at all, rather than one
    // with empty texts.
    for (const Case& c : cases)
        EXPECT_EQ(PlanUpdateNotice::make(c.plan), c.expected) << c.name;
}
