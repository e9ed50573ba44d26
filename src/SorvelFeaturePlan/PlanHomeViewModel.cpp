#include "SorvelFeaturePlan/PlanHomeViewModel.h"

#include "SorvelDomain/Core/PreferencesStore.h"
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
#include <limits>

namespace sorvel {

using namespace std::chrono_literals;

namespace {

constexpr auto toastLifetime = 4s;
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

QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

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
      onOpenTab_(std::move(onOpenTab)), platform_(std::move(platform)), reads_(new PlanHomeReads(*this)),
      tasks_(new PlanHomeTasks(*this)), successor_(new PlanHomeSuccessor(*this)), build_(new PlanHomeBuild(*this)),
      objectives_(new PlanHomeObjectives(*this)), narration_(new PlanHomeNarration(*this)),
      settings_(new PlanHomeSettings(*this))
{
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
    taskBag_.cancelAll();
}

PlanHomeFlowContext PlanHomeViewModel::flowContext()
{
    return {QPointer<PlanHomeViewModel>(this), dependencies_.subjectPlanRepository, setId_, platform_.clock,
            platform_.random};
}

TaskHandle PlanHomeViewModel::spawn(std::function<void()> flow) { return spawnFlow(this, taskBag_, std::move(flow)); }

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
    emit changed();
}

void PlanHomeViewModel::showToast(const QString& text)
{
    setPublished(*this, excerptToast_, text);
    excerptToastDismissTask_.cancel();
    excerptToastDismissTask_ = spawn([context = flowContext()] {
        context.clock->sleep(toastLifetime);
        onModel(context.model, [](PlanHomeViewModel& model) { setPublished(model, model.excerptToast_, std::nullopt); });
    });
}

void PlanHomeViewModel::sendExcerptToChat(const PdfExcerptHandoff& handoff)
{
    tasks_->clearReadingTask();
    const bool copied = dependencies_.clipboard.copyString && dependencies_.clipboard.copyString(handoff.seedText);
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

SubjectPlanSnapshot PlanHomeViewModel::stampResetGeneration(SubjectPlanSnapshot snapshot)
{
    for (SubjectPlanTask& task : snapshot.tasks)
        task.observedProgressResetGeneration = snapshot.progressResetGeneration;
    return snapshot;
}

void PlanHomeViewModel::setSnapshot(std::optional<SubjectPlanSnapshot> snapshot)
{
    setPublished(*this, snapshot_, std::move(snapshot));
}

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
    SubjectPlanSnapshot stamped = stampResetGeneration(*incoming);
    if (snapshot_ && ProjectionKey::of(stamped) < ProjectionKey::of(*snapshot_))
        return;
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
    const std::optional<QList<QString>> doneBefore = snapshot_ ? std::optional(doneIds(*snapshot_)) : std::nullopt;
    const bool hasTasks = !stamped.tasks.isEmpty();
    const QList<QString> doneAfter = doneIds(stamped);
    setSnapshot(std::move(stamped));
    if (hasTasks)
        build_->clearBuildStart();
    // Newly finished tasks may have measured objectives.
    if (doneBefore && *doneBefore != doneAfter)
        objectives_->refreshObjectives(true);
}

} // namespace sorvel

#include "moc_PlanHomeViewModel.cpp"
