#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Progress/MasteryRecords.h"

#include <QList>
#include <QString>

namespace sorvel {

// Read-only mastery views of a subject. Every call is a GET retried as GETs are; errors are the
// pipeline's, unmapped.
struct MasteryAPI {
    // The replies' one required member.
    struct SnapshotEnvelope {
        SubjectMasterySnapshot snapshot;
        static SnapshotEnvelope fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
    };
    struct LoProgressEnvelope {
        QuizLoProgress progress;
        static LoProgressEnvelope fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
    };
    struct LoOverviewEnvelope {
        SubjectLoOverview overview;
        static LoOverviewEnvelope fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
    };

    RestService rest;

    SubjectMasterySnapshot fetchMastery(const QString& flashcardSetId) const;
    QuizLoProgress fetchObjectiveProgress(const QString& flashcardSetId, const QString& quizId) const;
    SubjectLoOverview fetchObjectiveOverview(const QString& flashcardSetId) const;
    // The keys travel in one query item, joined with ",", in the given order with repeats kept. A
    // key that itself holds a comma is refused (SorvelError validation) before anything is sent,
    // as the server would read it as two keys.
    SpanObjectives fetchSpanObjectives(const QString& flashcardSetId, const QList<QString>& spans) const;
};

} // namespace sorvel
