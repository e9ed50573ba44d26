/*
 * Fetches mastery views of a flashcard set, three of them wrapped in a one-member envelope that is
 * decoded and dropped at once. Each envelope has a field table that serves both decoding and
 * encoding, so the two directions cannot drift apart. Span objectives come without an envelope,
 * and their keys are checked before the request is built.
 */
#include "SorvelData/APIs/MasteryAPI.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

// One spelling for the parameter name; it must equal the ${flashcardSetId} placeholder in the
// paths below.
const QString setIdKey = QStringLiteral("flashcardSetId");

// The member is required, so a reply without "snapshot" fails to decode and does not yield an
// empty snapshot.
constexpr auto snapshotEnvelopeFields = json::fields(
    json::required("snapshot", &MasteryAPI::SnapshotEnvelope::snapshot));
} // namespace

MasteryAPI::SnapshotEnvelope MasteryAPI::SnapshotEnvelope::fromJson(const QJsonValue& value)
{
    return json::decodeFields(snapshotEnvelopeFields, value);
}

QJsonValue MasteryAPI::SnapshotEnvelope::toJson() const
{
    return json::encodeFields(snapshotEnvelopeFields, *this);
}

namespace {
constexpr auto loProgressEnvelopeFields = json::fields(
    json::required("progress", &MasteryAPI::LoProgressEnvelope::progress));
} // namespace

MasteryAPI::LoProgressEnvelope MasteryAPI::LoProgressEnvelope::fromJson(const QJsonValue& value)
{
    return json::decodeFields(loProgressEnvelopeFields, value);
}

QJsonValue MasteryAPI::LoProgressEnvelope::toJson() const
{
    return json::encodeFields(loProgressEnvelopeFields, *this);
}

namespace {
constexpr auto loOverviewEnvelopeFields = json::fields(
    json::required("overview", &MasteryAPI::LoOverviewEnvelope::overview));
} // namespace

MasteryAPI::LoOverviewEnvelope MasteryAPI::LoOverviewEnvelope::fromJson(const QJsonValue& value)
{
    return json::decodeFields(loOverviewEnvelopeFields, value);
}

QJsonValue MasteryAPI::LoOverviewEnvelope::toJson() const
{
    return json::encodeFields(loOverviewEnvelopeFields, *this);
}

SubjectMasterySnapshot MasteryAPI::fetchMastery(const QString& flashcardSetId) const
{
    return rest.get<SnapshotEnvelope>(QStringLiteral("flashcard-set/${flashcardSetId}/mastery"),
                                      {{setIdKey, flashcardSetId}})
        .snapshot;
}

QuizLoProgress MasteryAPI::fetchObjectiveProgress(const QString& flashcardSetId, const QString& quizId) const
{
    // The quiz id fills a placeholder in the query, the set id one in the path; both go through
    // the same parameter map.
    return rest.get<LoProgressEnvelope>(
                   QStringLiteral("flashcard-set/${flashcardSetId}/mastery/lo-progress?quizId=${quizId}"),
                   {{setIdKey, flashcardSetId}, {QStringLiteral("quizId"), quizId}})
        .progress;
}

SubjectLoOverview MasteryAPI::fetchObjectiveOverview(const QString& flashcardSetId) const
{
    return rest.get<LoOverviewEnvelope>(QStringLiteral("flashcard-set/${flashcardSetId}/mastery/lo-overview"),
                                        {{setIdKey, flashcardSetId}})
        .overview;
}

SpanObjectives MasteryAPI::fetchSpanObjectives(const QString& flashcardSetId, const QList<QString>& spans) const
{
    // All keys are checked before the first byte is sent, so one bad key refuses the whole call.
    for (const QString& span : spans)
        if (span.contains(QLatin1Char(',')))
            throw SorvelError::validation(QStringLiteral("A span key cannot hold a comma: ") + span);
    // Keys "a" and "b" become the single value "a,b". An empty list passes the loop above and is
    // still sent, with nothing between the commas to join.
    return rest.get<SpanObjectives>(
        QStringLiteral("flashcard-set/${flashcardSetId}/mastery/span-objectives?spans=${spans}"),
        {{setIdKey, flashcardSetId}, {QStringLiteral("spans"), spans.join(QLatin1Char(','))}});
}

} // namespace sorvel
