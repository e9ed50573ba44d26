#pragma once

#include "SorvelDesignSystem/Plan/PlanSheetView.h"
#include "SorvelDomain/Plan/LearningPlanSettings.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelDomain/Plan/PlanSnapshot.h"
#include "SorvelDomain/Plan/PlanTaskStartResult.h"
#include "SorvelFeaturePlan/BookMap/SectionMapGroups.h"
#include "SorvelFeaturePlan/Focus/FocusEditorModel.h"
#include "SorvelFeaturePlan/PlanReadPresentation.h"
#include "SorvelFeaturePlan/StatusCards/PlanBuildSteps.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>
#include <optional>

// The plan home's decisions, kept apart from its widgets so that each one is a plain function of
// the values it reads: which screen shows, which sections the day's column holds, which toast wins.
namespace sorvel::PlanHomeContent {

// The one screen the plan home shows, in the order the rules try them.
enum class Screen {
    building,
    loading,
    mapWithoutPlan,
    unavailable,
    examPassed,
    mapWithPlan,
    plan,
    readError,
    noMaterial,
    examDate,
};

// What the screen choice reads of the model and of the view.
struct ScreenInputs {
    PlanReadPresentation readPresentation{};
    PlanBuildStage buildStage = PlanBuildStage::ready;
    bool onlyGenerationsPending = false;
    qint64 filesOutOfPlanCount = 0;
    bool isLoading = false;
    bool hasSnapshot = false;
    PlanView planView = PlanView::today;
    PlanHomePresentation presentation = PlanHomePresentation::tab;
    bool focusOnly = false;
    bool examPassed = false;
    bool hasError = false;
    // The number of study files, none while they are unknown.
    std::optional<qint64> studyFileCount{};
};

// The first rule that holds wins; the exam-date screen is the fallback, so nothing is ever blank.
Screen selectScreen(const ScreenInputs& inputs);
// Building counts only while real work runs (or stalled) and some file is still in the plan.
bool isBuildingPlan(PlanBuildStage stage, bool onlyGenerationsPending, qint64 filesOutOfPlanCount);
// Whether the plan is settled enough for its own toast place (otherwise the whole screen hosts it).
bool showsSettledPlan(bool hasSnapshot, bool examPassed, PlanBuildStage stage, bool onlyGenerationsPending,
                      qint64 filesOutOfPlanCount);

// The bottom toast: a ready map quiz first, then the undo offers, then the first short message.
struct ToastSources {
    bool readyQuiz = false;
    bool holdUndo = false;
    bool addAllUndo = false;
    std::optional<QString> excerptToast{};
    std::optional<QString> mapToast{};
    std::optional<QString> focusesToast{};
    std::optional<QString> holdsToast{};
    std::optional<QString> addAllToast{};
};
struct Toast {
    enum class Kind { none, quizReady, holdUndo, addAllUndo, message };
    Kind kind = Kind::none;
    // The message shown verbatim, for `message` only.
    QString text{};
    bool operator==(const Toast&) const = default;
};
Toast chooseToast(const ToastSources& sources);

// The sections of the day's column, top to bottom.
enum class Section {
    coverageCard,
    preparation,
    planUpdateCard,
    quickQuizSummary,
    readNotice,
    todayCard,
    filesOutOfPlan,
    glanceTiles,
    focusBar,
    reviewDueLine,
    laterToday,
    allSections,
    doneBy,
    doneToday,
    successorRow,
};

struct ColumnInputs {
    bool hasCoverage = false;
    bool hasOnboardingRepository = false;
    bool hasPreparation = false;
    // A plan update notice the learner has not dismissed (never in focus-only mode).
    bool showsUpdateNotice = false;
    bool hasWarmupCredit = false;
    bool focusOnly = false;
    qint64 outOfPlanNoticeCount = 0;
    bool snapshotHasTasks = false;
    bool hasReviewDueLine = false;
};
QList<Section> columnSections(const ColumnInputs& inputs);

// The successor row under the column.
enum class SuccessorRow { none, openNextTask, preparing };
SuccessorRow successorRow(const std::optional<PlanTaskOpeningState>& state);

// The days a focus is judged against on the plan home: the study day now in the plan's zone (the
// current zone when the plan names none that exists), the exam date of the loaded settings before
// the plan's own.
FocusCalendar focusCalendar(const SubjectPlanSnapshot& snapshot, const std::optional<LearningPlanSettingsSnapshot>& settings,
                            const QDateTime& now, const QTimeZone& currentZone);
// The zone a snapshot names, else `fallback`.
QTimeZone snapshotTimeZone(const SubjectPlanSnapshot& snapshot, const QTimeZone& fallback);

// The done-today list reloads whenever today's points or the reset generation changes; an absent
// generation has a marker of its own.
QString doneTodayRefreshToken(const SubjectPlanSnapshot& snapshot);

// What the screen for a subject without a usable plan shows first.
enum class UnavailableBody { openStudy, examDatePrompt, materialPrompt, makingPlan, filesOutOfPlan };
UnavailableBody unavailableBody(PlanReadAvailability availability, bool onlyGenerationsPending,
                                qint64 filesOutOfPlanCount);
bool unavailableShowsBookMapRow(PlanReadAvailability availability, bool focusOnly);

// The first task to do: the next-task bar's task.
std::optional<SubjectPlanTask> nextTask(const SubjectPlanSnapshot& snapshot);

} // namespace sorvel::PlanHomeContent
