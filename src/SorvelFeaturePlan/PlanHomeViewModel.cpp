#include "SorvelFeaturePlan/PlanHomeViewModel.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanSnapshotCache.h"

#include <QLocale>
#include <QStringList>
#include <limits>

namespace sorvel {

namespace {

constexpr qint64 smallest = std::numeric_limits<qint64>::min();

// A "yyyy-MM-dd" shape: ten characters, hyphens at 4 and 7, anything numeric elsewhere.
bool isPlanDay(const QString& text)
{
    if (text.size() != 10)
        return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const bool fits = i == 4 || i == 7 ? text[i] == u'-' : text[i].isNumber();
        if (!fits)
            return false;
    }
    return true;
}

} // namespace

PlanHomeViewModel::ProjectionKey PlanHomeViewModel::ProjectionKey::of(const SubjectPlanSnapshot& snapshot)
{
    return {
        .progressResetGeneration = snapshot.progressResetGeneration.value_or(0),
        .inputsRevision = snapshot.inputsRevision.value_or(smallest),
        .date = snapshot.date,
        .projectionRevision = snapshot.projectionRevision.value_or(smallest),
        .artifactRevision = snapshot.artifactRevision.value_or(smallest),
        .coverageRevision = snapshot.coverageRevision.value_or(smallest),
        .planRevision = snapshot.planRevision.value_or(smallest),
        .serverGeneratedAtMs = PlannerTimestampParser::parse(snapshot.serverGeneratedAt).value_or(smallest),
        .asOfMs = PlannerTimestampParser::parse(snapshot.asOf).value_or(smallest),
    };
}

std::strong_ordering PlanHomeViewModel::ProjectionKey::operator<=>(const ProjectionKey& other) const
{
    if (auto c = progressResetGeneration <=> other.progressResetGeneration; c != 0)
        return c;
    if (auto c = inputsRevision <=> other.inputsRevision; c != 0)
        return c;
    if (const int c = QString::compare(date, other.date, Qt::CaseSensitive); c != 0)
        return c < 0 ? std::strong_ordering::less : std::strong_ordering::greater;
    if (auto c = projectionRevision <=> other.projectionRevision; c != 0)
        return c;
    if (auto c = artifactRevision <=> other.artifactRevision; c != 0)
        return c;
    if (auto c = coverageRevision <=> other.coverageRevision; c != 0)
        return c;
    if (auto c = planRevision <=> other.planRevision; c != 0)
        return c;
    if (auto c = serverGeneratedAtMs <=> other.serverGeneratedAtMs; c != 0)
        return c;
    return asOfMs <=> other.asOfMs;
}

PlanHomeViewModel::PlanHomeViewModel(PlanFeatureDependencies dependencies, QString setId, OpenTab onOpenTab,
                                     Platform platform, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId)),
      onOpenTab_(std::move(onOpenTab)), platform_(std::move(platform)), settings_(new PlanHomeSettings(*this))
{
    buildClock_ = platform_.clock->now();
    restoreBuildStart();
    if (!dependencies_.preferences)
        return;
    auto cached = loadCachedPlanSnapshot(*dependencies_.preferences, setId_, dependencies_.userId);
    if (!cached)
        return;
    const QTimeZone zone = zoneNamed(cached->timeZone).value_or(platform_.deviceTimeZone());
    if (PlannerStudyDay::dayKey(platform_.clock->now(), zone) == cached->date)
        snapshot_ = std::move(cached);
}

PlanHomeViewModel::~PlanHomeViewModel()
{
    excerptToastDismissTask_.cancel();
    successorRetryTask_.cancel();
    liveProjectionTask_.cancel();
    planLoadingRetryTask_.cancel();
    planRecoveryTask_.cancel();
    for (const TaskHandle& preparation : std::as_const(narrationPreparationTasks_))
        preparation.cancel();
    tasks_.cancelAll();
}

PlanHomeViewModel::FlowContext PlanHomeViewModel::flowContext()
{
    return {QPointer<PlanHomeViewModel>(this), dependencies_.subjectPlanRepository, setId_, platform_.clock,
            platform_.random};
}

TaskHandle PlanHomeViewModel::spawn(std::function<void()> flow)
{
    TaskHandle handle = runTask(this, std::move(flow), [] {}, [](const std::exception_ptr&) {});
    tasks_.add(handle);
    return handle;
}

std::optional<QTimeZone> PlanHomeViewModel::zoneNamed(const QString& identifier) const
{
    const QByteArray id = identifier.toUtf8();
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id))
        return std::nullopt;
    return QTimeZone(id);
}

// ---- derived values ----

std::optional<QString> PlanHomeViewModel::passedExamDate() const
{
    if (!snapshot_)
        return std::nullopt;
    std::optional<QString> candidate = snapshot_->nextAssessmentDate;
    if (!candidate && snapshot_->milestones)
        candidate = snapshot_->milestones->examDate;
    if (!candidate || !isPlanDay(*candidate) || *candidate == snapshot_->date)
        return std::nullopt;
    if (QString::compare(*candidate, snapshot_->date, Qt::CaseSensitive) < 0)
        return candidate;
    return std::nullopt;
}

bool PlanHomeViewModel::isDoneForToday() const { return snapshot_ && snapshot_->today.onPace && todoTasks().isEmpty(); }

QList<SubjectPlanTask> PlanHomeViewModel::todoTasks() const
{
    QList<SubjectPlanTask> tasks;
    if (!snapshot_)
        return tasks;
    for (const SubjectPlanTask& task : snapshot_->tasks)
        if (task.status.value == PlanTaskStatusCase::todo)
            tasks.append(task);
    return tasks;
}

std::optional<SubjectPlanTask> PlanHomeViewModel::nextTodoTask(const SubjectPlanTask& task) const
{
    if (!snapshot_)
        return std::nullopt;
    const QList<SubjectPlanTask>& tasks = snapshot_->tasks;
    for (qsizetype i = 0; i < tasks.size(); ++i) {
        if (!tasks[i].matchesTaskId(task.id) && !task.matchesTaskId(tasks[i].id))
            continue;
        for (qsizetype j = i + 1; j < tasks.size(); ++j)
            if (tasks[j].status.value == PlanTaskStatusCase::todo)
                return tasks[j];
        return std::nullopt;
    }
    return std::nullopt;
}

void PlanHomeViewModel::dismissPlanNotice(const QString& noticeId)
{
    if (dismissedPlanNoticeIds_.contains(noticeId))
        return;
    dismissedPlanNoticeIds_.insert(noticeId);
    emit dismissedPlanNoticeIdsChanged();
}

void PlanHomeViewModel::loadBudgetPausedSubjects()
{
    const auto none = [this] { assign(budgetPausedSubjects_, std::optional<QString>(), &PlanHomeViewModel::budgetPausedSubjectsChanged); };
    if (!snapshot_ || !snapshot_->today.budgetPaused || !dependencies_.flashcardSetsRepository) {
        none();
        return;
    }
    const QList<QString> ids = snapshot_->today.budgetPaused->forSubjectIds;
    auto repository = dependencies_.flashcardSetsRepository;
    spawn([context = flowContext(), ids, repository] {
        std::optional<QList<FlashcardSet>> subjects;
        try {
            subjects = repository->fetchFlashcardSets();
        } catch (...) {
            checkCancellation();
        }
        onModel(context.model, [ids, subjects](PlanHomeViewModel& model) {
            QStringList names;
            if (subjects) {
                for (const QString& id : ids) {
                    for (const FlashcardSet& subject : *subjects) {
                        if (subject.id == id) {
                            names.append(subject.name);
                            break;
                        }
                    }
                }
            }
            std::optional<QString> joined;
            if (!names.isEmpty())
                joined = QLocale().createSeparatedList(names);
            model.assign(model.budgetPausedSubjects_, joined, &PlanHomeViewModel::budgetPausedSubjectsChanged);
        });
    });
}

// ---- snapshots ----

SubjectPlanSnapshot PlanHomeViewModel::stampResetGeneration(SubjectPlanSnapshot snapshot)
{
    for (SubjectPlanTask& task : snapshot.tasks)
        task.observedProgressResetGeneration = snapshot.progressResetGeneration;
    return snapshot;
}

void PlanHomeViewModel::setSnapshot(std::optional<SubjectPlanSnapshot> snapshot)
{
    assign(snapshot_, std::move(snapshot), &PlanHomeViewModel::snapshotChanged);
}

void PlanHomeViewModel::clearShownPlan()
{
    setSnapshot(std::nullopt);
    if (dependencies_.preferences)
        removeCachedPlanSnapshot(*dependencies_.preferences, setId_, dependencies_.userId);
}

void PlanHomeViewModel::setPlanReadPresentation(PlanReadPresentation presentation)
{
    assign(planReadPresentation_, std::move(presentation), &PlanHomeViewModel::planReadPresentationChanged);
}

void PlanHomeViewModel::applySnapshot(const std::optional<SubjectPlanSnapshot>& incoming, bool isBuilding)
{
    if (!incoming)
        return;
    SubjectPlanSnapshot stamped = stampResetGeneration(*incoming);
    if (snapshot_ && ProjectionKey::of(stamped) < ProjectionKey::of(*snapshot_))
        return;
    if (dependencies_.preferences)
        saveCachedPlanSnapshot(*dependencies_.preferences, stamped, setId_, dependencies_.userId);

    const qint64 generation = stamped.progressResetGeneration.value_or(0);
    for (auto it = pendingOptimisticCompletedTaskGenerations_.cbegin(); it != pendingOptimisticCompletedTaskGenerations_.cend(); ++it)
        if (it->generation == generation)
            stamped.applyLocalCompletion(it.key(), it->completedAt);
    for (auto it = pendingOptimisticSkippedTaskGenerations_.cbegin(); it != pendingOptimisticSkippedTaskGenerations_.cend(); ++it)
        if (*it == generation)
            stamped.applyLocalSkip(it.key());

    if (!isBuilding)
        planRecoveryTask_.cancel();
    setPlanReadPresentation(PlanReadPresentation::idle());
    assign(errorMessage_, std::optional<QString>(), &PlanHomeViewModel::errorMessageChanged);
    assign(planStillConverging_, false, &PlanHomeViewModel::planStillConvergingChanged);
    assign(planNotConfigured_, false, &PlanHomeViewModel::planNotConfiguredChanged);

    const auto doneIds = [](const SubjectPlanSnapshot& plan) {
        QList<QString> ids;
        for (const SubjectPlanTask& task : plan.tasks)
            if (task.status.value == PlanTaskStatusCase::done)
                ids.append(task.id);
        return ids;
    };
    const std::optional<QList<QString>> doneBefore = snapshot_ ? std::optional(doneIds(*snapshot_)) : std::nullopt;
    const bool hasTasks = !stamped.tasks.isEmpty();
    const QList<QString> doneAfter = doneIds(stamped);
    setSnapshot(std::move(stamped));
    if (hasTasks)
        clearBuildStart();
    // Newly finished tasks may have measured objectives.
    if (doneBefore && *doneBefore != doneAfter)
        startObjectivesRefresh();
}

void PlanHomeViewModel::rollbackOptimisticChange(const QString& taskId, bool wasSkip)
{
    const auto kept = preCompletionSnapshotsByTaskId_.constFind(taskId);
    if (kept == preCompletionSnapshotsByTaskId_.cend() || !snapshot_)
        return;
    if (snapshot_->progressResetGeneration.value_or(0) != kept->progressResetGeneration.value_or(0))
        return;
    if (ProjectionKey::of(*snapshot_) == ProjectionKey::of(*kept)) {
        setSnapshot(*kept);
        return;
    }
    SubjectPlanSnapshot reverted = *snapshot_;
    if (wasSkip)
        reverted.revertLocalSkip(taskId);
    else
        reverted.revertLocalCompletion(taskId);
    setSnapshot(std::move(reverted));
}

std::optional<SubjectPlanSnapshot> PlanHomeViewModel::steadySnapshot() const
{
    const bool steady = planReadPresentation_ == PlanReadPresentation::idle() && !errorMessage_ && !planStillConverging_
        && !planNotConfigured_ && pendingOptimisticCompletedTaskGenerations_.isEmpty()
        && pendingOptimisticSkippedTaskGenerations_.isEmpty();
    return steady ? snapshot_ : std::nullopt;
}

} // namespace sorvel

#include "moc_PlanHomeViewModel.cpp"
