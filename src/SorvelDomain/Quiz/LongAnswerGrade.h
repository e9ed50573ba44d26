#pragma once

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// One criterion a long answer is marked against. The lists are carried as the server sends them.
struct QuestionRubricCriterion {
    QString id;
    QString label;
    double maxPoints = 0;
    std::optional<QList<QString>> keywords;
    std::optional<QList<QString>> mustMention;
    std::optional<QList<QString>> disallow;

    static QuestionRubricCriterion fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    // Texts compare by canonical equivalence.
    bool operator==(const QuestionRubricCriterion& other) const;
};

size_t qHash(const QuestionRubricCriterion& criterion, size_t seed = 0);

// The rubric a long answer is marked against, criteria in rubric order. Strict.
struct QuestionRubric {
    QList<QuestionRubricCriterion> criteria;

    static QuestionRubric fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuestionRubric& other) const;
};

size_t qHash(const QuestionRubric& rubric, size_t seed = 0);

// The grade of one long written answer against its rubric.
struct LongAnswerGrade {
    struct Criterion {
        QString criterionId;
        std::optional<QString> label;
        double awardedPoints = 0;
        std::optional<double> maxPoints;
        std::optional<QString> feedback;

        const QString& id() const { return criterionId; }

        static Criterion fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Criterion& other) const;
    };

    double score = 0;
    // Always present: a grade read without a usable maximum is out of 1.
    double maxScore = 1.0;
    std::optional<QString> scoreSource{};
    std::optional<QString> feedback{};
    std::optional<QList<Criterion>> criteria{};

    // The score as a share of the maximum, within 0 and 1; with no positive maximum the score
    // itself, clamped.
    double scoreFraction() const;

    // Lenient only in "maxScore": missing, null or not a number reads as 1.
    static LongAnswerGrade fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const LongAnswerGrade& other) const;
};

size_t qHash(const LongAnswerGrade::Criterion& criterion, size_t seed = 0);
size_t qHash(const LongAnswerGrade& grade, size_t seed = 0);

} // namespace sorvel
