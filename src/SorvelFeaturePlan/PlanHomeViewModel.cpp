/*
 * Holds the plan on screen and the toast, and joins the parts that read, change and measure the
 * plan. The constructor makes the parts with the model as their port and may then show a cached
 * plan of the current day. Later snapshots enter through applySnapshot, which checks their age,
 * caches them and lays pending writes over them before setSnapshot publishes the result. Much of
 * the port only forwards to the part that holds the state, which is how one part learns about
 * another. Flows started with spawn are kept in taskBag_, which the destructor cancels.
 */
#include "SorvelFeaturePlan/PlanHomeViewModel.h"

#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "SorvelFeaturePlan/PlanHomeBuild.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomeNarration.h"
#include "SorvelFeaturePlan/PlanHomeObjectives.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelFeaturePlan/PlanHomeSuccessor.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"

#include <QCoreApplication>

namespace sorvel {

using namespace std::chrono_literals;

namespace {

constexpr auto toastLifetime = 4s;

// A "yyyy-MM-dd" shape: ten characters, hyphens at 4 and 7, a character with a numeric value
// elsewhere (of any script, an astral digit being one character).
bool isPlanDay(const QString& text)
{
    // Only the shape is tested, so a month of 13 passes too. The shape is what lets passedExamDate
    // compare two days as text.
    const QList<QStringView> characters = text::graphemes(text);
    if (characters.size() != 10)
        return false;
    for (qsizetype i = 0; i < characters.size(); ++i) {
        const bool fits = i == 4 || i == 7 ? characters[i] == u"-" : text::hasNumericValue(text::firstCodePoint(characters[i]));
        if (!fits)
            return false;
    }
    return true;
}

QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

} // namespace

// Members are set up in the order of their declaration: the fixed state first, then the parts, and
// taskBag_ last. A part's constructor may therefore read the dependencies and the platform, but
// must not start a task or call on a part made after it.
PlanHomeViewModel::PlanHomeViewModel(PlanFeatureDependencies dependencies, QString setId, OpenTab onOpenTab,
                                     Platform platform, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId)),
      onOpenTab_(std::move(onOpenTab)), platform_(std::move(platform)), reads_(new PlanHomeReads(*this, this)),
      tasks_(new PlanHomeTasks(*this, this)), successor_(new PlanHomeSuccessor(*this, this)),
      build_(new PlanHomeBuild(*this, this)), objectives_(new PlanHomeObjectives(*this, this)),
      narration_(new PlanHomeNarration(*this, this)), settings_(new PlanHomeSettings(*this, this))
{
    if (!dependencies_.preferences)
        return;
    auto cached = loadCachedPlanSnapshot(*dependencies_.preferences, setId_, dependencies_.userId);
    if (!cached)
        return;
    // The day is judged in the plan's own time zone, and in the device's when that name is empty
    // or unknown.
    const QTimeZone zone = zoneNamed(cached->timeZone).value_or(platform_.deviceTimeZone());
    // For a plan kept in a zone nine hours ahead of UTC, 16:00 UTC is already 01:00 of the next
    // day, so the cached plan no longer matches and the screen starts empty. The plan is set
    // without changed(), as no outside listener can be connected during construction.
    if (PlannerStudyDay::dayKey(platform_.clock->now(), zone) == cached->date)
        snapshot_ = std::move(cached);
}

// The parts are QObject children, deleted by the base destructor after the model's own members are
// gone, so their destructors must not call back through the port.
PlanHomeViewModel::~PlanHomeViewModel()
{
    excerptToastDismissTask_.cancel();
    taskBag_.cancelAll();
}

TaskHandle PlanHomeViewModel::spawn(std::function<void()> flow) { return spawnFlow(this, taskBag_, std::move(flow)); }

// Unlike spawn(), this hands over no bag, so the flow is not registered here for the destructor's
// cancelAll().
TaskHandle PlanHomeViewModel::spawnOutliving(std::function<void()> flow) { return spawnOutlivingFlow(this, std::move(flow)); }

PlanHomeFlows PlanHomeViewModel::flows()
{
    // Each context is made when flows() is called, not when the function runs. The static flows
    // receive that context instead of a part, so they hold no bare pointer taken here.
    return {
        .refetch = [context = flowContext(reads_)] { PlanHomeReads::refetchFlow(context); },
        .startNextTask = [context = flowContext(successor_)](const QString& clientSource) {
            return PlanHomeSuccessor::startNextTaskFlow(context, clientSource);
        },
        .startSuccessor = [context = flowContext(successor_)] { PlanHomeSuccessor::startSuccessorFlow(context); },
        .refreshObjectives = [context = flowContext(objectives_)](bool force) {
            PlanHomeObjectives::refreshObjectivesFlow(context, force);
        },
        .warmupPass = [context = flowContext(objectives_)](const std::shared_ptr<QuizzesRepository>& quizzes,
                                                           const std::optional<QList<Quiz>>& listed) {
            PlanHomeObjectives::warmupPass(context, quizzes, listed);
        },
    };
}

// These answers come straight from the part that owns the state; the model keeps no copy that
// could fall behind.
bool PlanHomeViewModel::isLoading() const { return reads_->isLoading(); }
const PlanReadPresentation& PlanHomeViewModel::planReadPresentation() const { return reads_->planReadPresentation(); }
bool PlanHomeViewModel::planStillConverging() const { return reads_->planStillConverging(); }
bool PlanHomeViewModel::planNotConfigured() const { return reads_->planNotConfigured(); }
bool PlanHomeViewModel::recomputePending() const { return reads_->recomputePending(); }
bool PlanHomeViewModel::resetProgressPending() const { return reads_->resetProgressPending(); }

bool PlanHomeViewModel::hasWritesInFlight() const { return tasks_->hasWritesInFlight(); }
QString PlanHomeViewModel::noTaskMessage() const { return tasks_->noTaskMessage(); }
void PlanHomeViewModel::handleTaskLaunchOutcome(const SubjectPlanTask& task, const std::optional<QDateTime>& tappedAt)
{
    tasks_->handleTaskLaunchOutcome(task, tappedAt);
}
void PlanHomeViewModel::clearReadingTask() { tasks_->clearReadingTask(); }

PlanBuildStage PlanHomeViewModel::buildStage() const { return build_->buildStage(); }
const std::optional<QList<SetFile>>& PlanHomeViewModel::buildFiles() const { return build_->buildFiles(); }
const QMap<QString, UploadIngestProgress>& PlanHomeViewModel::buildIngest() const { return build_->buildIngest(); }
const std::optional<SubjectBuildMetadata>& PlanHomeViewModel::buildMetadata() const { return build_->buildMetadata(); }
void PlanHomeViewModel::loadBuildFiles() { build_->loadBuildFiles(); }
void PlanHomeViewModel::advanceBuildClock() { build_->advanceBuildClock(); }

bool PlanHomeViewModel::objectivesAwaitingOverview() const { return objectives_->objectivesAwaitingOverview(); }
void PlanHomeViewModel::refreshWarmupCredit() { objectives_->refreshWarmupCredit(); }

bool PlanHomeViewModel::scheduleUpdatePending() const { return settings_->scheduleUpdatePending(); }
void PlanHomeViewModel::setPlanSettingsError(std::optional<QString> text) { settings_->setPlanSettingsError(std::move(text)); }

// The name is checked first because QTimeZone built from an unknown id is an invalid zone; an
// empty result lets the caller pick its own fallback.
std::optional<QTimeZone> PlanHomeViewModel::zoneNamed(const QString& identifier) const
{
    const QByteArray id = identifier.toUtf8();
    if (id.isEmpty() || !QTimeZone::isTimeZoneIdAvailable(id))
        return std::nullopt;
    return QTimeZone(id);
}

std::optional<QString> PlanHomeViewModel::passedExamDate() const
{
    if (!snapshot_)
        return std::nullopt;
    std::optional<QString> candidate = snapshot_->nextAssessmentDate;
    if (!candidate && snapshot_->milestones)
        candidate = snapshot_->milestones->examDate;
    // An exam on the plan's own day has not passed yet.
    if (!candidate || !isPlanDay(*candidate) || *candidate == snapshot_->date)
        return std::nullopt;
    // With four-digit years and two-digit months and days, text order is calendar order: "09"
    // sorts before "10". The plan's date is not tested for its shape here and has to be in the
    // same form.
    if (QString::compare(*candidate, snapshot_->date, Qt::CaseSensitive) < 0)
        return candidate;
    return std::nullopt;
}

// Being on pace is not enough while a task is left to do; a plan on pace with no tasks at all
// counts as done.
bool PlanHomeViewModel::isDoneForToday() const { return snapshot_ && snapshot_->today.onPace && todoTasks().isEmpty(); }

// Returns copies in plan order, so the list stays usable after a newer snapshot replaces the plan.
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
        // The first match settles the search, even when nothing to do follows it.
        return std::nullopt;
    }
    return std::nullopt;
}

void PlanHomeViewModel::dismissPlanNotice(const QString& noticeId)
{
    // Dismissing the same notice again changes nothing and so sends no signal.
    if (dismissedPlanNoticeIds_.contains(noticeId))
        return;
    dismissedPlanNoticeIds_.insert(noticeId);
    emit changed();
}

void PlanHomeViewModel::showToast(const QString& text)
{
    // The old timer goes first; left running, it would wake during the new toast and clear it
    // early. Resetting the timed flag lets excerptToastShown() start a full period for the new
    // text.
    excerptToastDismissTask_.cancel();
    excerptToastTimed_ = false;
    ++excerptToastPosts_;
    excerptToast_ = text;
    emit changed();
}

void PlanHomeViewModel::excerptToastShown()
{
    // The learner's time runs from when they can see it.
    if (!excerptToast_ || excerptToastTimed_)
        return;
    // Set before the timer starts, so repeated reports for one toast do not add timers: reports at
    // 0 s and 3 s still clear it at 4 s.
    excerptToastTimed_ = true;
    excerptToastDismissTask_ = spawn([context = flowContext(this)] {
        context.clock->sleep(toastLifetime);
        onPart(context, [](PlanHomeViewModel& model) { setPublished(model, model.excerptToast_, std::nullopt); });
    });
}

void PlanHomeViewModel::sendExcerptToChat(const PdfExcerptHandoff& handoff)
{
    tasks_->clearReadingTask();
    // False when there is no clipboard function or when copying fails. The copy is tried on both
    // routes, but only the toast below tells of its result.
    const bool copied = dependencies_.clipboard.copyString && dependencies_.clipboard.copyString(handoff.seedText);
    // With a host to open tabs, the draft travels in the request and no toast is posted.
    if (onOpenTab_) {
        const QString destination =
            handoff.intent == PdfExcerptIntent::teach ? QStringLiteral("chat_teach") : QStringLiteral("chat");
        onOpenTab_({.destination = destination,
                    .fileHash = handoff.fileHash,
                    .page = handoff.excerpt.pageNumber,
                    .chatDraft = handoff.seedText});
        return;
    }
    showToast(excerptToastText(handoff, copied));
}

QString PlanHomeViewModel::excerptToastText(const PdfExcerptHandoff& handoff, bool copied)
{
    // There is no default case, so a compiler can warn when an intent is added without its text.
    switch (handoff.intent) {
    case PdfExcerptIntent::askSorvel:
        return copied ? planTr("Explain prompt copied \u2014 Chat is ready") : planTr("Chat is ready to explain the excerpt");
    case PdfExcerptIntent::teach:
        return copied ? planTr("Walkthrough prompt copied \u2014 Chat is ready") : planTr("Chat is ready for a walkthrough");
    case PdfExcerptIntent::addToChat:
        return copied ? planTr("Excerpt copied \u2014 Chat is ready") : planTr("Chat is ready with the excerpt");
    case PdfExcerptIntent::flashcards:
        return copied ? planTr("Flashcard prompt copied \u2014 Chat is ready") : planTr("Chat is ready to make flashcards");
    case PdfExcerptIntent::quiz:
        return copied ? planTr("Quiz prompt copied \u2014 Chat is ready") : planTr("Chat is ready to make a quiz");
    }
    return {};
}

// Publishes as is, without the age check, the cache and the pending writes of applySnapshot().
void PlanHomeViewModel::setSnapshot(std::optional<SubjectPlanSnapshot> snapshot)
{
    setPublished(*this, snapshot_, std::move(snapshot));
}

// The cached copy goes too, or the constructor would show the cleared plan at the next start. With
// no plan shown, applySnapshot() has nothing to compare with and takes the next snapshot whatever
// its key.
void PlanHomeViewModel::clearShownPlan()
{
    setSnapshot(std::nullopt);
    if (dependencies_.preferences)
        removeCachedPlanSnapshot(*dependencies_.preferences, setId_, dependencies_.userId);
}

void PlanHomeViewModel::applySnapshot(const std::optional<SubjectPlanSnapshot>& incoming, bool isBuilding)
{
    if (!incoming)
        return;
    // Stamped first, so that the age check, the cache and the pending writes all work on the same
    // stamped copy.
    SubjectPlanSnapshot stamped = stampResetGeneration(*incoming);
    // Only a strictly older key is dropped; an equal one passes, so a second read of the same
    // projection is applied again.
    if (snapshot_ && ProjectionKey::of(stamped) < ProjectionKey::of(*snapshot_))
        return;
    // Cached before the pending writes are laid over it, so the stored plan holds no completion or
    // skip that is still in flight.
    if (dependencies_.preferences)
        saveCachedPlanSnapshot(*dependencies_.preferences, stamped, setId_, dependencies_.userId);
    tasks_->layPendingWritesOver(stamped);
    reads_->snapshotArrived(isBuilding);

    const auto doneIds = [](const SubjectPlanSnapshot& plan) {
        QList<QString> ids;
        for (const SubjectPlanTask& task : plan.tasks)
            if (task.status.value == PlanTaskStatusCase::done)
                ids.append(task.id);
        return ids;
    };
    // Taken while the old plan is still in place. With no plan before, it stays empty and the
    // first snapshot does not force a refresh of the objectives.
    const std::optional<QList<QString>> doneBefore = snapshot_ ? std::optional(doneIds(*snapshot_)) : std::nullopt;
    // Read now because stamped is moved away below.
    const bool hasTasks = !stamped.tasks.isEmpty();
    const QList<QString> doneAfter = doneIds(stamped);
    setSnapshot(std::move(stamped));
    // A plan without tasks keeps the build start, so the elapsed time runs on while the build
    // screen stays.
    if (hasTasks)
        build_->clearBuildStart();
    // Newly finished tasks may have measured objectives.
    if (doneBefore && *doneBefore != doneAfter)
        objectives_->refreshObjectives(true);
}

} // namespace sorvel

#include "moc_PlanHomeViewModel.cpp"
