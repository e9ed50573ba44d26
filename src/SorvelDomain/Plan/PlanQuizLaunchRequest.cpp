#include "SorvelDomain/Plan/PlanQuizLaunchRequest.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

PlanQuizLaunchRequest PlanQuizLaunchRequest::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.offeredTask = in.optional<SubjectPlanTask>("offeredTask"), .tappedAt = in.optional<QDateTime>("tappedAt")};
}

QJsonValue PlanQuizLaunchRequest::toJson() const
{
    return json::Writer().setIfPresent("offeredTask", offeredTask).setIfPresent("tappedAt", tappedAt).value();
}

size_t qHash(const PlanQuizLaunchRequest& request, size_t seed)
{
    return qHashMulti(seed, hashOptional(request.offeredTask), hashOptional(request.tappedAt));
}

} // namespace sorvel
