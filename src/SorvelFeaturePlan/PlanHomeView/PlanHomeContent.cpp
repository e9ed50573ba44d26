/*
 * Turns values read from the plan model and the view into decisions: the screen, the sections of
 * the day's column, the toast, the body shown without a plan. The functions keep no state and
 * touch no widget, and the current time comes in as an argument. Several are chains of rules where
 * the first match returns, so the order of the tests is part of the result. isBuildingPlan is the
 * first rule of selectScreen, and focusCalendar takes its zone from snapshotTimeZone.
 */
#include "SorvelFeaturePlan/PlanHomeView/PlanHomeContent.h"

#include "SorvelDomain/SetFiles/StudyCalendar.h"

namespace sorvel::PlanHomeContent {

bool isBuildingPlan(PlanBuildStage stage, bool onlyGenerationsPending, qint64 filesOutOfPlanCount)
{
    // Pending generations alone cancel the building stage but not the stalled one. With stage
    // building and only generations pending this is false; with stage stalled it stays true.
    const bool working = (stage == PlanBuildStage::building && !onlyGenerationsPending) || stage == PlanBuildStage::stalled;
    return working && filesOutOfPlanCount == 0;
}

Screen selectScreen(const ScreenInputs& in)
{
    const bool mapWanted = in.planView == PlanView::map && in.presentation == PlanHomePresentation::tab && !in.focusOnly;
    const bool unavailable = in.readPresentation.value == PlanReadPresentation::Case::unavailable;
    if (isBuildingPlan(in.buildStage, in.onlyGenerationsPending, in.filesOutOfPlanCount))
        return Screen::building;
    if (in.isLoading && !in.hasSnapshot)
        return Screen::loading;
    // Must come before the general unavailable rule, which would otherwise take an unplanned
    // subject and hide the map the learner chose.
    if (!in.hasSnapshot && mapWanted && in.readPresentation.isUnavailable(PlanReadAvailability::unplanned))
        return Screen::mapWithoutPlan;
    if (!in.hasSnapshot && unavailable)
        return Screen::unavailable;
    // Tested before the snapshot, so a passed exam replaces both the plan and the map even when a
    // plan is loaded.
    if (in.examPassed)
        return Screen::examPassed;
    if (in.hasSnapshot)
        return mapWanted ? Screen::mapWithPlan : Screen::plan;
    // A known empty file list asks for material even over an error.
    if (in.hasError && (!in.studyFileCount || *in.studyFileCount > 0))
        return Screen::readError;
    // Reached with or without an error. An unknown count passes both file rules when there is no
    // error and ends at the exam-date screen.
    if (in.studyFileCount && *in.studyFileCount == 0)
        return Screen::noMaterial;
    return Screen::examDate;
}

bool showsSettledPlan(bool hasSnapshot, bool examPassed, PlanBuildStage stage, bool onlyGenerationsPending,
                      qint64 filesOutOfPlanCount)
{
    // Given a snapshot and an exam not passed, the rest is the exact opposite of isBuildingPlan,
    // so a change to the working test belongs in both. Building with 0 files out of the plan is
    // unsettled; with 2 files out it is settled.
    if (!hasSnapshot || examPassed)
        return false;
    const bool working = (stage == PlanBuildStage::building && !onlyGenerationsPending) || stage == PlanBuildStage::stalled;
    return working ? filesOutOfPlanCount != 0 : true;
}

Toast chooseToast(const ToastSources& sources)
{
    if (sources.readyQuiz)
        return {Toast::Kind::quizReady, {}};
    if (sources.holdUndo)
        return {Toast::Kind::holdUndo, {}};
    if (sources.addAllUndo)
        return {Toast::Kind::addAllUndo, {}};
    // The order of this list is the priority among messages. What counts is whether a text is
    // present, so an empty but present text wins over later ones.
    for (const std::optional<QString>* text :
         {&sources.excerptToast, &sources.mapToast, &sources.focusesToast, &sources.holdsToast, &sources.addAllToast})
        if (*text)
            return {Toast::Kind::message, **text};
    return {};
}

// The order of appending is the order on screen. Focus-only with a warm-up credit and nothing else
// gives quickQuizSummary, readNotice, todayCard, successorRow.
QList<Section> columnSections(const ColumnInputs& in)
{
    QList<Section> sections;
    if (in.hasCoverage && in.hasOnboardingRepository)
        sections << Section::coverageCard;
    if (in.hasPreparation)
        sections << Section::preparation;
    if (in.showsUpdateNotice && !in.focusOnly)
        sections << Section::planUpdateCard;
    if (in.hasWarmupCredit)
        sections << Section::quickQuizSummary;
    sections << Section::readNotice;
    if (in.focusOnly) {
        sections << Section::todayCard;
    } else {
        // Files out of the plan get this notice only while the plan has no tasks; one such file is
        // enough.
        if (in.outOfPlanNoticeCount >= 1 && !in.snapshotHasTasks)
            sections << Section::filesOutOfPlan;
        sections << Section::glanceTiles << Section::focusBar;
        if (in.hasReviewDueLine)
            sections << Section::reviewDueLine;
        sections << Section::laterToday << Section::allSections << Section::doneBy << Section::doneToday;
    }
    // Listed in both modes, whatever the opening state; successorRow decides separately what the
    // row is, and may answer none.
    sections << Section::successorRow;
    return sections;
}

SuccessorRow successorRow(const std::optional<PlanTaskOpeningState>& state)
{
    if (!state)
        return SuccessorRow::none;
    if (std::holds_alternative<PlanTaskOpeningState::Failed>(state->value))
        return SuccessorRow::openNextTask;
    if (std::holds_alternative<PlanTaskOpeningState::Preparing>(state->value)
        || std::holds_alternative<PlanTaskOpeningState::Queued>(state->value))
        return SuccessorRow::preparing;
    return SuccessorRow::none;
}

QTimeZone snapshotTimeZone(const SubjectPlanSnapshot& snapshot, const QTimeZone& fallback)
{
    const QByteArray id = snapshot.timeZone.toUtf8();
    // The id is checked first because a QTimeZone built from an unknown id is invalid, and the
    // study day could not be worked out from it.
    if (!id.isEmpty() && QTimeZone::isTimeZoneIdAvailable(id))
        return QTimeZone(id);
    return fallback;
}

FocusCalendar focusCalendar(const SubjectPlanSnapshot& snapshot, const std::optional<LearningPlanSettingsSnapshot>& settings,
                            const QDateTime& now, const QTimeZone& currentZone)
{
    FocusCalendar calendar;
    calendar.timeZone = snapshotTimeZone(snapshot, currentZone);
    calendar.studyDate = studyDayKey(now, calendar.timeZone);
    // Loaded settings without an exam date fall through to the plan's milestones; with neither,
    // the calendar keeps its default exam date.
    if (settings && settings->learningPlanConfig && settings->learningPlanConfig->examDate)
        calendar.examDate = settings->learningPlanConfig->examDate;
    else if (snapshot.milestones)
        calendar.examDate = snapshot.milestones->examDate;
    return calendar;
}

QString doneTodayRefreshToken(const SubjectPlanSnapshot& snapshot)
{
    const QString generation = snapshot.progressResetGeneration ? QString::number(*snapshot.progressResetGeneration)
                                                                 : QStringLiteral("none");
    // Made to be compared, not read: 40 points without a generation give "40:none", while
    // generation 0 gives "40:0", so the two never look alike.
    return QStringLiteral("%1:%2").arg(QString::number(snapshot.today.completedEffortPoints), generation);
}

UnavailableBody unavailableBody(PlanReadAvailability availability, bool onlyGenerationsPending, qint64 filesOutOfPlanCount)
{
    switch (availability) {
    case PlanReadAvailability::unplanned:
        return UnavailableBody::openStudy;
    case PlanReadAvailability::setupRequired:
        return UnavailableBody::examDatePrompt;
    case PlanReadAvailability::building:
        // Pending generations lead to the material prompt here whatever the file count; only
        // materialRequired goes on to the count below.
        return onlyGenerationsPending ? UnavailableBody::materialPrompt : UnavailableBody::makingPlan;
    case PlanReadAvailability::materialRequired:
        break;
    }
    return filesOutOfPlanCount > 0 ? UnavailableBody::filesOutOfPlan : UnavailableBody::materialPrompt;
}

bool unavailableShowsBookMapRow(PlanReadAvailability availability, bool focusOnly)
{
    return availability == PlanReadAvailability::unplanned && !focusOnly;
}

std::optional<SubjectPlanTask> nextTask(const SubjectPlanSnapshot& snapshot)
{
    for (const SubjectPlanTask& task : snapshot.tasks)
        if (task.status.value == PlanTaskStatusCase::todo)
            return task;
    return std::nullopt;
}

} // namespace sorvel::PlanHomeContent
