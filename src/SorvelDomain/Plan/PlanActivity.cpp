#include "SorvelDomain/Plan/PlanActivity.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString sectionChanged()
{
    return QCoreApplication::translate("Plan", "This section changed. Open it again from the map.");
}

} // namespace

PlanSectionRead PlanSectionRead::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.activityId = in.required<QString>("activityId"),
            .fileHash = in.required<QString>("fileHash"),
            .unitId = in.required<QString>("unitId"),
            .completedAt = in.optional<QString>("completedAt"),
            .minutesSpent = in.optional<qint64>("minutesSpent"),
            .actualSeconds = in.optional<qint64>("actualSeconds"),
            .observedProgressResetGeneration = in.optional<qint64>("observedProgressResetGeneration")};
}

QJsonValue PlanSectionRead::toJson() const
{
    return json::Writer()
        .set("activityId", activityId)
        .set("fileHash", fileHash)
        .set("unitId", unitId)
        .setIfPresent("completedAt", completedAt)
        .setIfPresent("minutesSpent", minutesSpent)
        .setIfPresent("actualSeconds", actualSeconds)
        .setIfPresent("observedProgressResetGeneration", observedProgressResetGeneration)
        .value();
}

size_t qHash(const PlanSectionRead& r, size_t seed)
{
    return qHashMulti(seed, r.activityId, r.fileHash, r.unitId, hashOptional(r.completedAt),
                      hashOptional(r.minutesSpent), hashOptional(r.actualSeconds),
                      hashOptional(r.observedProgressResetGeneration));
}

PlanQuizComplete PlanQuizComplete::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.activityId = in.required<QString>("activityId"),
            .attemptId = in.optional<QString>("attemptId"),
            .quizId = in.optional<QString>("quizId"),
            .fileHash = in.required<QString>("fileHash"),
            .questionCount = in.required<qint64>("questionCount"),
            .submittedQuestionCount = in.optional<qint64>("submittedQuestionCount"),
            .submittedQuestionIds = in.optional<QList<QString>>("submittedQuestionIds"),
            .accuracy = in.optional<double>("accuracy"),
            .questions = in.required<QList<CoverageActivityQuizQuestion>>("questions"),
            .completedAt = in.optional<QString>("completedAt"),
            .observedProgressResetGeneration = in.optional<qint64>("observedProgressResetGeneration"),
            .actualDurationMs = in.optional<qint64>("actualDurationMs"),
            .actualSeconds = in.optional<qint64>("actualSeconds"),
            .minutesSpent = in.optional<qint64>("minutesSpent"),
            .timerSource = in.optional<QString>("timerSource"),
            .timerReliability = in.optional<QString>("timerReliability")};
}

QJsonValue PlanQuizComplete::toJson() const
{
    return json::Writer()
        .set("activityId", activityId)
        .setIfPresent("attemptId", attemptId)
        .setIfPresent("quizId", quizId)
        .set("fileHash", fileHash)
        .set("questionCount", questionCount)
        .setIfPresent("submittedQuestionCount", submittedQuestionCount)
        .setIfPresent("submittedQuestionIds", submittedQuestionIds)
        .setIfPresent("accuracy", accuracy)
        .set("questions", questions)
        .setIfPresent("completedAt", completedAt)
        .setIfPresent("observedProgressResetGeneration", observedProgressResetGeneration)
        .setIfPresent("actualDurationMs", actualDurationMs)
        .setIfPresent("actualSeconds", actualSeconds)
        .setIfPresent("minutesSpent", minutesSpent)
        .setIfPresent("timerSource", timerSource)
        .setIfPresent("timerReliability", timerReliability)
        .value();
}

size_t qHash(const PlanQuizComplete& q, size_t seed)
{
    seed = qHashMulti(seed, q.activityId, hashOptional(q.attemptId), hashOptional(q.quizId), q.fileHash,
                      q.questionCount, hashOptional(q.submittedQuestionCount), hashOptional(q.submittedQuestionIds),
                      hashOptional(q.accuracy), q.questions);
    return qHashMulti(seed, hashOptional(q.completedAt), hashOptional(q.observedProgressResetGeneration),
                      hashOptional(q.actualDurationMs), hashOptional(q.actualSeconds), hashOptional(q.minutesSpent),
                      hashOptional(q.timerSource), hashOptional(q.timerReliability));
}

QJsonValue PlanActivityRequest::toJson() const
{
    if (const auto* read = std::get_if<PlanSectionRead>(&activity))
        return json::Writer(read->toJson().toObject()).set("type", QStringLiteral("section_read")).value();
    return json::Writer(std::get<PlanQuizComplete>(activity).toJson().toObject())
        .set("type", QStringLiteral("quiz_complete"))
        .value();
}

size_t qHash(const PlanActivityRequest& r, size_t seed)
{
    if (const auto* read = std::get_if<PlanSectionRead>(&r.activity))
        return qHash(*read, qHashMulti(seed, 0));
    return qHash(std::get<PlanQuizComplete>(r.activity), qHashMulti(seed, 1));
}

PlanActivityResult PlanActivityResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.snapshot = in.lenient<SubjectPlanSnapshot>("snapshot"),
            .updatedUnitIds = in.lenientValue<QList<QString>>("updatedUnitIds", {}),
            .projectionPending = in.lenientValue<bool>("projectionPending", false),
            .telemetryOnly = in.lenientValue<bool>("telemetryOnly", false)};
}

QJsonValue PlanActivityResult::toJson() const
{
    return json::Writer()
        .setIfPresent("snapshot", snapshot)
        .set("updatedUnitIds", updatedUnitIds)
        .set("projectionPending", projectionPending)
        .set("telemetryOnly", telemetryOnly)
        .value();
}

size_t qHash(const PlanActivityResult& r, size_t seed)
{
    return qHashMulti(seed, hashOptional(r.snapshot), r.updatedUnitIds, r.projectionPending, r.telemetryOnly);
}

PlanSectionNotFound::PlanSectionNotFound() : Error(sectionChanged()) {}

PlanActivityEpochStale::PlanActivityEpochStale() : Error(sectionChanged()) {}

void throwPlanActivityRefusal(std::optional<qint64> statusCode, const std::optional<QString>& code)
{
    if (!statusCode || !code)
        return;
    if (*statusCode == 409 && *code == PlanActivityEpochStale::code)
        throw PlanActivityEpochStale();
    if (*statusCode == 404 && *code == PlanSectionNotFound::code)
        throw PlanSectionNotFound();
}

} // namespace sorvel
