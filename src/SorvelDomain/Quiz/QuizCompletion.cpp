#include "SorvelDomain/Quiz/QuizCompletion.h"

#include "SorvelDomain/Foundation/Hash.h"
#include "SorvelDomain/Foundation/Json.h"

namespace sorvel {

QString DoneTodayItem::id() const
{
    return completionEventId ? *completionEventId : taskId + QLatin1Char(':') + completedAt;
}

std::optional<QuizCompletionReference> DoneTodayItem::completionReference(const QString& setId) const
{
    if (!quizId || quizId->isEmpty() || !completionEventId || completionEventId->isEmpty())
        return std::nullopt;
    return QuizCompletionReference{setId, *completionEventId};
}

DoneTodayItem DoneTodayItem::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.taskId = in.required<QString>("taskId"),
            .title = in.required<QString>("title"),
            .sourceLabel = in.optional<QString>("sourceLabel"),
            .pageRange = in.optional<QString>("pageRange"),
            .effortPoints = in.required<double>("effortPoints"),
            .minutesCredited = in.optional<double>("minutesCredited"),
            .completedAt = in.required<QString>("completedAt"),
            .quizId = in.optional<QString>("quizId"),
            .completionEventId = in.optional<QString>("completionEventId")};
}

size_t qHash(const DoneTodayItem& item, size_t seed)
{
    return qHashMulti(seed, item.taskId, item.title, hashOptional(item.sourceLabel), hashOptional(item.pageRange),
                      item.effortPoints, hashOptional(item.minutesCredited), item.completedAt,
                      hashOptional(item.quizId), hashOptional(item.completionEventId));
}

} // namespace sorvel
