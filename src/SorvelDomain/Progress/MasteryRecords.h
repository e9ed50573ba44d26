#pragma once

#include "SorvelDomain/Foundation/Json.h"

#include <QJsonObject>

// The mastery views of a subject. Each is kept in its JSON form (an object) until the mastery
// model is built; the views pass them through unchanged.
namespace sorvel {

// Summary, skills and weak skills of a subject.
struct SubjectMasterySnapshot {
    QJsonObject json;

    static SubjectMasterySnapshot fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const SubjectMasterySnapshot&) const = default;
};

// The learning objectives one quiz has measured.
struct QuizLoProgress {
    QJsonObject json;

    static QuizLoProgress fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const QuizLoProgress&) const = default;
};

// Every learning objective of a subject by module, with the counts of measured ones.
struct SubjectLoOverview {
    QJsonObject json;

    static SubjectLoOverview fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const SubjectLoOverview&) const = default;
};

// The learning objectives of page spans, by span key.
struct SpanObjectives {
    QJsonObject json;

    static SpanObjectives fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const SpanObjectives&) const = default;
};

} // namespace sorvel
