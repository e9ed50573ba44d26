#include "SorvelFeatureDashboard/DashboardRouting.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSubjectSelector.h"

#include <limits>

namespace sorvel {

namespace {

const QString absent = QStringLiteral("nil");

QString orNil(const std::optional<QString>& value) { return value.value_or(absent); }

} // namespace

// The widget's quiz task is the same rule: a quiz to generate, or a kind answered as a quiz.
bool DashboardRouting::isAssessmentTask(const PlannerHomeTaskSummary& task)
{
    return NextStudyMoveWidgetSubjectSelector::isQuizTask(task);
}

DashboardRouting::Destination DashboardRouting::taskDestination(const PlannerHomeSubjectSummary& subject,
                                                                const PlannerHomeTaskSummary& task)
{
    SubjectTabPayload payload;
    payload.planTaskId = task.id;
    payload.observedProgressResetGeneration = subject.progressResetGeneration;
    if (!isAssessmentTask(task))
        return {subject.subjectId, SubjectTab::home, payload};
    const std::optional<QString> linkHash = task.deepLink ? task.deepLink->fileHash : std::nullopt;
    payload.fileHash = linkHash ? linkHash : task.fileHash;
    const std::optional<qint64> linkPage = task.deepLink ? task.deepLink->page : std::nullopt;
    if (const std::optional<qint64> page = linkPage ? linkPage : task.pageStart)
        payload.page = *page >= std::numeric_limits<qint64>::max() ? *page : std::max<qint64>(*page + 1, 1);
    return {subject.subjectId, SubjectTab::quizzes, payload};
}

QMap<QString, QString> DashboardRouting::subjectOpenFields(const PlannerHomeSubjectSummary& subject,
                                                           const Destination& destination, const QString& source)
{
    const std::optional<PlannerHomeTaskSummary>& next = subject.nextTask;
    const std::optional<SubjectTabPayload>& payload = destination.payload;
    return {
        {QStringLiteral("source"), source},
        {QStringLiteral("setId"), destination.setId},
        {QStringLiteral("subjectId"), subject.subjectId},
        {QStringLiteral("destinationTab"), toRaw(destination.tab)},
        {QStringLiteral("taskId"), next ? next->id : absent},
        {QStringLiteral("taskKind"), next ? (next->kind.raw.isEmpty() ? toRaw(next->kind.value) : next->kind.raw) : absent},
        {QStringLiteral("launcherKind"), next && next->launcher ? next->launcher->kind : absent},
        {QStringLiteral("payloadPlanTaskId"), orNil(payload ? payload->planTaskId : std::nullopt)},
        {QStringLiteral("payloadQuizId"), orNil(payload ? payload->quizId : std::nullopt)},
        {QStringLiteral("payloadFileHash"), orNil(payload ? payload->fileHash : std::nullopt)},
        {QStringLiteral("payloadPage"), payload && payload->page ? QString::number(*payload->page) : absent},
    };
}

void DashboardRouting::startTask(const PlannerHomeSubjectSummary& subject, const PlannerHomeTaskSummary& task) const
{
    const bool refused = isAssessmentTask(task) && host_.planQuizRefusal && host_.planQuizRefusal();
    if (refused) {
        // The plan tells why in the task's own sheet; the quizzes place would only fail to open it.
        SubjectTabPayload payload;
        payload.planTaskId = task.id;
        payload.observedProgressResetGeneration = subject.progressResetGeneration;
        if (host_.onOpenSubject)
            host_.onOpenSubject(subject.subjectId, SubjectTab::home, payload);
        return;
    }
    if (host_.onStartAssessment && isAssessmentTask(task)) {
        const std::optional<PlannerHomeTaskLaunch> launch = subject.launch(task);
        const AssessmentLaunchRequest request{
            .target = AssessmentLaunchRequest::PlanTaskTarget{.taskId = task.id,
                                                              .observedProgressResetGeneration = subject.progressResetGeneration,
                                                              .offeredTask = std::nullopt,
                                                              .launch = launch},
            .tappedAt = host_.now ? host_.now() : QDateTime(),
            .photoAnswerQuestionId = std::nullopt,
            .recommendedMinutes = task.recommendedMinutes,
        };
        FeatureLog::info(QStringLiteral("dashboard.task.start"),
                         {{QStringLiteral("setId"), subject.subjectId},
                          {QStringLiteral("taskId"), task.id},
                          {QStringLiteral("hasLaunch"), launch ? QStringLiteral("true") : QStringLiteral("false")},
                          {QStringLiteral("quizId"), launch ? launch->quizId : absent}});
        host_.onStartAssessment(subject.subjectId, request);
        return;
    }
    const Destination destination = taskDestination(subject, task);
    if (host_.onOpenSubject)
        host_.onOpenSubject(destination.setId, destination.tab, destination.payload);
}

void DashboardRouting::openSubject(const PlannerHomeSubjectSummary& subject, const QString& source) const
{
    const Destination destination{subject.subjectId, SubjectTab::home, std::nullopt};
    FeatureLog::info(QStringLiteral("dashboard.subject.open"), subjectOpenFields(subject, destination, source));
    if (host_.onOpenSubject)
        host_.onOpenSubject(destination.setId, destination.tab, destination.payload);
}

void DashboardRouting::openTodayRow(const TodayAcrossModel::Row& row, const std::optional<PlannerHomeResponse>& home) const
{
    const TodayAcrossModel::Row::StartTarget target = row.startTarget(home);
    if (target.task)
        startTask(target.subject, *target.task);
    else
        openSubject(target.subject, QStringLiteral("today_row"));
}

} // namespace sorvel
