#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The rubric a long answer is graded by. Kept in its JSON form until its criteria are modelled.
struct QuestionRubric {
    QJsonObject json;

    static QuestionRubric fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }

    bool operator==(const QuestionRubric&) const = default;
};

// The grade of one long written answer against its rubric.
struct LongAnswerGrade {
    struct Criterion {
        QString criterionId;
        std::optional<QString> label;
        double awardedPoints = 0;
        std::optional<double> maxPoints;
        std::optional<QString> feedback;

        static Criterion fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Criterion&) const = default;
    };

    double score = 0;
    double maxScore = 1.0;
    std::optional<QString> scoreSource;
    std::optional<QString> feedback;
    std::optional<QList<Criterion>> criteria;

    static LongAnswerGrade fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LongAnswerGrade&) const = default;
};

} // namespace sorvel
