#include "SorvelDomain/Plan/PlanActivity.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString sectionChanged()
{
    return QCoreApplication::translate("Plan", "This section changed. Open it again from the map.");
}

constexpr auto planSectionReadFields = json::fields(
    json::required("activityId", &PlanSectionRead::activityId),
    json::required("fileHash", &PlanSectionRead::fileHash),
    json::required("unitId", &PlanSectionRead::unitId),
    json::optional("completedAt", &PlanSectionRead::completedAt),
    json::optional("minutesSpent", &PlanSectionRead::minutesSpent),
    json::optional("actualSeconds", &PlanSectionRead::actualSeconds),
    json::optional("observedProgressResetGeneration", &PlanSectionRead::observedProgressResetGeneration));
} // namespace

PlanSectionRead PlanSectionRead::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planSectionReadFields, value);
}

QJsonValue PlanSectionRead::toJson() const
{
    return json::encodeFields(planSectionReadFields, *this);
}

size_t qHash(const PlanSectionRead& r, size_t seed)
{
    return json::hashFields(planSectionReadFields, r, seed);
}

namespace {
constexpr auto planQuizCompleteFields = json::fields(
    json::required("activityId", &PlanQuizComplete::activityId),
    json::optional("attemptId", &PlanQuizComplete::attemptId),
    json::optional("quizId", &PlanQuizComplete::quizId),
    json::required("fileHash", &PlanQuizComplete::fileHash),
    json::required("questionCount", &PlanQuizComplete::questionCount),
    json::optional("submittedQuestionCount", &PlanQuizComplete::submittedQuestionCount),
    json::optional("submittedQuestionIds", &PlanQuizComplete::submittedQuestionIds),
    json::optional("accuracy", &PlanQuizComplete::accuracy),
    json::required("questions", &PlanQuizComplete::questions),
    json::optional("completedAt", &PlanQuizComplete::completedAt),
    json::optional("observedProgressResetGeneration", &PlanQuizComplete::observedProgressResetGeneration),
    json::optional("actualDurationMs", &PlanQuizComplete::actualDurationMs),
    json::optional("actualSeconds", &PlanQuizComplete::actualSeconds),
    json::optional("minutesSpent", &PlanQuizComplete::minutesSpent),
    json::optional("timerSource", &PlanQuizComplete::timerSource),
    json::optional("timerReliability", &PlanQuizComplete::timerReliability));
} // namespace

PlanQuizComplete PlanQuizComplete::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planQuizCompleteFields, value);
}

QJsonValue PlanQuizComplete::toJson() const
{
    return json::encodeFields(planQuizCompleteFields, *this);
}

size_t qHash(const PlanQuizComplete& q, size_t seed)
{
    return json::hashFields(planQuizCompleteFields, q, seed);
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

namespace {
constexpr auto planActivityResultFields = json::fields(
    json::lenient("snapshot", &PlanActivityResult::snapshot),
    json::lenientValue("updatedUnitIds", &PlanActivityResult::updatedUnitIds),
    json::lenientValue("projectionPending", &PlanActivityResult::projectionPending, false),
    json::lenientValue("telemetryOnly", &PlanActivityResult::telemetryOnly, false));
} // namespace

PlanActivityResult PlanActivityResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(planActivityResultFields, value);
}

QJsonValue PlanActivityResult::toJson() const
{
    return json::encodeFields(planActivityResultFields, *this);
}

size_t qHash(const PlanActivityResult& r, size_t seed)
{
    return json::hashFields(planActivityResultFields, r, seed);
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
