#pragma once

#include "SorvelDomain/Quiz/LongAnswerGrade.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Reply of "quiz/grade-long-answer". Strict: a present value of the wrong type fails the reply.
struct LongAnswerGradeDTO {
    // The wire criterion has exactly the domain criterion's fields and coding.
    using CriterionDTO = LongAnswerGrade::Criterion;

    double score = 0;
    std::optional<double> maxScore;
    std::optional<QString> scoreSource;
    std::optional<QString> feedback;
    std::optional<QList<CriterionDTO>> criteria;

    static LongAnswerGradeDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LongAnswerGradeDTO&) const = default;

    // A missing maximum becomes 1.0; criteria keep their order and absence.
    LongAnswerGrade toDomain() const;
};

// The document database's timestamp as a JSON object. Either pair of keys may carry the values.
struct FirestoreTimestampDTO {
    std::optional<double> _seconds;
    std::optional<double> _nanoseconds;
    std::optional<double> seconds;
    std::optional<double> nanoseconds;

    static FirestoreTimestampDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const FirestoreTimestampDTO&) const = default;
};

} // namespace sorvel
