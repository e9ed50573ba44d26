/*
 * Gives completion references and done-today items their equality, hashes and derived ids. One
 * table pairs the item's JSON keys with its members, and reading, comparing and hashing all go
 * through it, so a row added there reaches all three together.
 */
#include "SorvelDomain/Quiz/QuizCompletion.h"

#include "SorvelDomain/Foundation/CanonicalFields.h"

namespace sorvel {

bool QuizCompletionReference::operator==(const QuizCompletionReference& other) const
{
    return text::canonicallyEqual(setId, other.setId) && text::canonicallyEqual(completionEventId, other.completionEventId);
}

// Hashes canonical forms to match the equality above: texts that are equal but differ in code
// units must get the same hash, or a QHash would miss them.
size_t qHash(const QuizCompletionReference& reference, size_t seed)
{
    return qHashMulti(seed, hashCanonical(reference.setId), hashCanonical(reference.completionEventId));
}

QString DoneTodayItem::id() const
{
    // Task "t1" completed at "09:30" without an event gives "t1:09:30".
    return completionEventId ? *completionEventId : taskId + QLatin1Char(':') + completedAt;
}

std::optional<QuizCompletionReference> DoneTodayItem::completionReference(const QString& setId) const
{
    // An empty event id counts as absent here, although id() returns it as it stands.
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

bool DoneTodayItem::operator==(const DoneTodayItem& other) const
{
    return json::canonicallyEqualFields(doneTodayItemFields, *this, other);
}

size_t qHash(const DoneTodayItem& item, size_t seed)
{
    return json::hashCanonicalFields(doneTodayItemFields, item, seed);
}

} // namespace sorvel
