#pragma once

#include "SorvelDomain/Progress/MasteryRecords.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Read-only mastery views of a subject. Every operation may block and throws the implementation's
// error; never call it on the GUI thread.
class MasteryRepository {
public:
    virtual ~MasteryRepository() = default;

    virtual SubjectMasterySnapshot fetchMasterySnapshot(const QString& setId) = 0;
    // The learning-objective progress after a quiz.
    virtual QuizLoProgress fetchQuizLoProgress(const QString& setId, const QString& quizId) = 0;
    // Default: nothing.
    virtual std::optional<SubjectLoOverview> fetchLoOverview(const QString& setId);
    // The objectives of the page spans with these keys. Default: nothing.
    virtual std::optional<SpanObjectives> fetchSpanObjectives(const QString& setId, const QList<QString>& spans);
};

} // namespace sorvel
