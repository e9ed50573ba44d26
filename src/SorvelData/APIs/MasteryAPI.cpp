#include "SorvelData/APIs/MasteryAPI.h"

#include "SorvelDomain/Core/SorvelError.h"

namespace sorvel {

namespace {

const QString setIdKey = QStringLiteral("flashcardSetId");

} // namespace

MasteryAPI::SnapshotEnvelope MasteryAPI::SnapshotEnvelope::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<SubjectMasterySnapshot>("snapshot")};
}

QJsonValue MasteryAPI::SnapshotEnvelope::toJson() const
{
    return json::Writer().set("snapshot", snapshot).value();
}

MasteryAPI::LoProgressEnvelope MasteryAPI::LoProgressEnvelope::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<QuizLoProgress>("progress")};
}

QJsonValue MasteryAPI::LoProgressEnvelope::toJson() const
{
    return json::Writer().set("progress", progress).value();
}

MasteryAPI::LoOverviewEnvelope MasteryAPI::LoOverviewEnvelope::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<SubjectLoOverview>("overview")};
}

QJsonValue MasteryAPI::LoOverviewEnvelope::toJson() const
{
    return json::Writer().set("overview", overview).value();
}

SubjectMasterySnapshot MasteryAPI::fetchMastery(const QString& flashcardSetId) const
{
    return rest.get<SnapshotEnvelope>(QStringLiteral("flashcard-set/${flashcardSetId}/mastery"),
                                      {{setIdKey, flashcardSetId}})
        .snapshot;
}

QuizLoProgress MasteryAPI::fetchObjectiveProgress(const QString& flashcardSetId, const QString& quizId) const
{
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
    for (const QString& span : spans)
        if (span.contains(QLatin1Char(',')))
            throw SorvelError::validation(QStringLiteral("A span key cannot hold a comma: ") + span);
    return rest.get<SpanObjectives>(
        QStringLiteral("flashcard-set/${flashcardSetId}/mastery/span-objectives?spans=${spans}"),
        {{setIdKey, flashcardSetId}, {QStringLiteral("spans"), spans.join(QLatin1Char(','))}});
}

} // namespace sorvel
