#pragma once

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Progress/SubjectLoOverview.h"

#include <QJsonObject>
#include <QList>
#include <QMap>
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
    // One objective the quiz touched.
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
    // The objectives under "los", in the server's order; an element without a string "loId" is
    // left out, a missing or non-boolean "masteryMeasured" reads as false.
    QList<Objective> los() const;

    static QuizLoProgress fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const QuizLoProgress&) const = default;
};

// The learning objectives of page spans, by span key. The reply is kept whole; `spans()` reads the
// entries leniently (a member of the wrong type reads as absent).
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

    // The answer for one span, with the whole entry as the server sent it.
    struct Entry {
        Status status = Status::none;
        std::optional<QString> sourceTitle{};
        std::optional<Module> module{};
        std::optional<qint64> moduleCount{};     // sections of the source
        std::optional<qint64> doneModuleCount{}; // sections already read
        QList<SubjectLoOverview::Objective> objectives{};
        QJsonObject json{};
        bool operator==(const Entry&) const = default;
    };

    QJsonObject json;

    // The entries under "spans"; an entry whose "status" is not "ready", "pending" or "none" is
    // left out.
    QMap<QString, Entry> spans() const;
    // "<file hash>:<first page>-<last page>", the pages in decimal.
    static QString spanKey(const QString& fileHash, qint64 firstPage, qint64 lastPage);

    static SpanObjectives fromJson(const QJsonValue& value) { return {json::decode<QJsonObject>(value)}; }
    QJsonValue toJson() const { return json; }
    bool operator==(const SpanObjectives&) const = default;
};

} // namespace sorvel
