/*
 * Turns a Book map section into a plan task for the reader and reports its reading to the planner
 * once the learner marks it done. save() moves the session from idle to saving, measures the time
 * since openedAt_ and sends the request through runTask. The outcome comes back through the
 * callbacks: success sets saved and calls onSaved, while fail() sorts errors into gone or back to
 * idle. Since save() acts only in idle, that choice decides whether the learner can try again.
 */
#include "SorvelFeaturePlan/Reading/MapReadSession.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Plan/PlanActivity.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeaturePlan/Reading/ActiveStudyTimer.h"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>

namespace sorvel {

SubjectPlanTask MapSectionRead::readingTask(const QString& setId) const
{
    SubjectPlanTask task;
    task.id = QStringLiteral("map:") + unitId;
    task.subjectId = setId;
    task.title = title;
    task.kind = PlanTaskKind::of(PlanTaskKindCase::read_section);
    task.cognitiveLevel = CognitiveLevel::of(CognitiveLevelCase::knowledge);
    task.status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
    // A section with an estimate of 0 minutes, the field's default, is planned as 1 minute.
    task.recommendedMinutes = std::max<qint64>(1, estimatedMinutes);
    task.sourceRefs = {{.kind = QStringLiteral("coverage_unit"),
                        .fileHash = fileHash,
                        .pageStart = pageStart,
                        .pageEnd = pageEnd,
                        .coverageUnitIds = QList<QString>{unitId}}};
    task.observedProgressResetGeneration = observedProgressResetGeneration;
    return task;
}

MapReadSession::MapReadSession(QString setId, MapSectionRead target, QString activityId,
                               std::shared_ptr<SubjectPlanRepository> repository, QDateTime openedAt, QObject* parent)
    : QObject(parent), setId_(std::move(setId)), target_(std::move(target)), activityId_(std::move(activityId)),
      repository_(std::move(repository)), openedAt_(std::move(openedAt))
{
}

std::pair<qint64, qint64> MapReadSession::spentTime(const QDateTime& openedAt, const QDateTime& now)
{
    // Minutes come from the already rounded seconds, so the two figures agree: 89,600 ms gives 90
    // seconds, then 1.5, which rounds to 2 minutes. The lower bounds turn a read of 200 ms, or a
    // clock set back since opening, into 1 second and 1 minute.
    const double seconds = std::round(double(openedAt.msecsTo(now)) / 1000.0);
    const qint64 actualSeconds = std::max<qint64>(1, qint64(seconds));
    const qint64 minutes = std::max<qint64>(1, qint64(std::round(double(actualSeconds) / 60.0)));
    return {actualSeconds, minutes};
}

void MapReadSession::save(const QDateTime& now)
{
    if (state_ != State::idle)
        return;
    // The state changes before changed() goes out, so a second press or a listener that calls
    // save() again finds the session busy and sends no duplicate.
    state_ = State::saving;
    failureMessage_.reset();
    emit changed();
    const auto [actualSeconds, minutes] = spentTime(openedAt_, now);
    const PlanActivityRequest request{PlanSectionRead{.activityId = activityId_,
                                                      .fileHash = target_.fileHash,
                                                      .unitId = target_.unitId,
                                                      .completedAt = ActiveStudyTimer::formatInstant(now),
                                                      .minutesSpent = minutes,
                                                      .actualSeconds = actualSeconds,
                                                      .observedProgressResetGeneration =
                                                          target_.observedProgressResetGeneration}};
    // Not in the session's bag: the reading is recorded even when the reader closes first.
    runTask(
        this,
        [repository = repository_, setId = setId_, request] {
            if (!repository)
                throw Error(QStringLiteral("No plan repository."));
            return repository->recordPlanActivity(setId, request);
        },
        [this](PlanActivityResult result) {
            // saved is set before onSaved runs, so the callback sees the final state. No path
            // leads back to idle from here.
            state_ = State::saved;
            emit changed();
            if (onSaved)
                onSaved(result);
        },
        [this](std::exception_ptr error) { fail(error); });
}

void MapReadSession::fail(const std::exception_ptr& error)
{
    try {
        // Rethrowing lets the type of the error pick the state. The two planner errors end in
        // gone, which save() does not leave, because sending the same request again could not
        // succeed.
        std::rethrow_exception(error);
    } catch (const PlanSectionNotFound&) {
        state_ = State::gone;
    } catch (const PlanActivityEpochStale&) {
        state_ = State::gone;
    } catch (const std::exception& other) {
        state_ = State::idle;
        // A rejection by the server brings its own message for the learner; other errors get the
        // general text, and their details go to the log.
        const auto* rejection = dynamic_cast<const ServerRejectionError*>(&other);
        failureMessage_ = rejection ? rejection->message()
                                    : QCoreApplication::translate("Plan", "Your reading was not saved. Try again.");
        FeatureLog::Fields fields = FeatureLog::errorFields(other);
        fields.insert(QStringLiteral("setId"), setId_);
        fields.insert(QStringLiteral("unitId"), target_.unitId);
        FeatureLog::warn(QStringLiteral("map.section-read.failed"), fields);
    } catch (...) {
        state_ = State::idle;
        failureMessage_ = QCoreApplication::translate("Plan", "Your reading was not saved. Try again.");
    }
    emit changed();
}

} // namespace sorvel

#include "moc_MapReadSession.cpp"
