#pragma once

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Progress/SubjectLoOverview.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <optional>

// The mastery views of a subject. The learning-objective overview is modelled (SubjectLoOverview.h);
// the others are kept in their JSON form (an object) until the mastery model is built, and the views
// pass them through unchanged.
namespace sorvel {

// Summary, skills and weak skills of a subject.
struct SubjectMasterySnapshot {
    QJsonObject json;

    static SubjectMasterySnapshot fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const SubjectMasterySnapshot&) const = default;
};

// The learning objectives one quiz has measured, kept whole; the fields the receipts read are
// read from it leniently (a member of the wrong type reads as absent).
struct QuizLoProgress {
    struct Objective {
        QString loId{};
        bool masteryMeasured = false;
        std::optional<qint64> pageStart{};
        std::optional<qint64> pageEnd{};
        bool operator==(const Objective&) const = default;
    };

    QJsonObject json;

    // The server has not yet worked the quiz into the objectives.
    bool projectionPending() const;
    QList<Objective> los() const;

    static QuizLoProgress fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const QuizLoProgress&) const = default;
};

// The learning objectives of page spans, by span key.
struct SpanObjectives {
    QJsonObject json;

    static SpanObjectives fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const SpanObjectives&) const = default;
};

} // namespace sorvel
