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

// The learning objectives of page spans, by span key. The answer for one span (`Entry`) is
// modelled for the views that show it; the reply itself is still kept whole.
struct SpanObjectives {
    // Whether the span's objectives are known, still being found, or absent for good.
    enum class Status { ready, pending, none };

    // The section of the source a span lies in; every part may be missing.
    struct Module {
        std::optional<qint64> ordinal{}; // the section's number as shown
        std::optional<QString> label{};
        std::optional<qint64> pageStart{}; // zero-based
        std::optional<qint64> pageEnd{};
        bool operator==(const Module&) const = default;
    };

    struct Entry {
        Status status = Status::none;
        std::optional<QString> sourceTitle{};
        std::optional<Module> module{};
        std::optional<qint64> moduleCount{};     // sections of the source
        std::optional<qint64> doneModuleCount{}; // sections already read
        QList<SubjectLoOverview::Objective> objectives{};
        bool operator==(const Entry&) const = default;
    };

    QJsonObject json;

    static SpanObjectives fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const SpanObjectives&) const = default;
};

} // namespace sorvel
