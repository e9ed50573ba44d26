#include "SorvelDomain/Quiz/QuizCompletion.h"

#include "SorvelDomain/Foundation/JsonFields.h"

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

namespace {
constexpr auto doneTodayItemFields = json::fields(
    json::required("taskId", &DoneTodayItem::taskId),
    json::required("title", &DoneTodayItem::title),
    json::optional("sourceLabel", &DoneTodayItem::sourceLabel),
    json::optional("pageRange", &DoneTodayItem::pageRange),
    json::required("effortPoints", &DoneTodayItem::effortPoints),
    json::optional("minutesCredited", &DoneTodayItem::minutesCredited),
    json::required("completedAt", &DoneTodayItem::completedAt),
    json::optional("quizId", &DoneTodayItem::quizId),
    json::optional("completionEventId", &DoneTodayItem::completionEventId));
} // namespace

DoneTodayItem DoneTodayItem::fromJson(const QJsonValue& value)
{
    return json::decodeFields(doneTodayItemFields, value);
}

size_t qHash(const DoneTodayItem& item, size_t seed)
{
    return json::hashFields(doneTodayItemFields, item, seed);
}

} // namespace sorvel
