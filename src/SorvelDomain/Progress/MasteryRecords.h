#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Progress/SubjectLoOverview.h"
#include "SorvelDomain/Progress/SubjectMasterySnapshot.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

// The mastery views of a subject that the study APIs return. Each is read strictly: a missing,
// null or wrongly typed required member, or a status outside its list, fails the whole reply;
// unknown members are ignored and absent optionals are left out when written.
namespace sorvel {

// The learning objectives one quiz has measured.
struct QuizLoProgress {
    // One objective the quiz touched.
    struct Objective {
        QString loId{};
        bool masteryMeasured = false;
        std::optional<qint64> pageStart{};
        std::optional<qint64> pageEnd{};

        static Objective fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Objective&) const = default;
    };

    // The server is still working the quiz's answers into the objectives; `los` is final only
    // once this is false.
    bool projectionPending = false;
    QList<Objective> los{};

    static QuizLoProgress fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizLoProgress&) const = default;
};

size_t qHash(const QuizLoProgress::Objective& objective, size_t seed = 0);
size_t qHash(const QuizLoProgress& progress, size_t seed = 0);

// The learning objectives of page spans, by the span key each was asked for.
struct SpanObjectives {
    // Whether the span's objectives are known, still being found, or absent for good.
    enum class Status { ready, pending, none };

    // The section of the source a span lies in; every part may be missing, so {} is a module.
    struct Module {
        std::optional<qint64> ordinal{}; // the section's number as shown
        std::optional<QString> label{};
        std::optional<qint64> pageStart{}; // zero-based
        std::optional<qint64> pageEnd{};

        static Module fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Module&) const = default;
    };

    // The answer for one span. `objectives` is required whatever the status.
    struct Entry {
        Status status = Status::none;
        std::optional<QString> sourceTitle{};
        std::optional<Module> module{};
        std::optional<qint64> moduleCount{};     // sections of the source
        std::optional<qint64> doneModuleCount{}; // sections already read
        QList<SubjectLoOverview::Objective> objectives{};

        static Entry fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const Entry&) const = default;
    };

    // Not checked against the keys asked for.
    QMap<QString, Entry> spans{};

    // "<file hash>:<first page>-<last page>", the pages in decimal; a single page is repeated.
    static QString spanKey(const QString& fileHash, qint64 firstPage, qint64 lastPage);

    static SpanObjectives fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const SpanObjectives&) const = default;
};

SORVEL_ENUM_STRINGS(SpanObjectives::Status, {SpanObjectives::Status::ready, "ready"},
                    {SpanObjectives::Status::pending, "pending"}, {SpanObjectives::Status::none, "none"})

size_t qHash(const SpanObjectives::Module& module, size_t seed = 0);
size_t qHash(const SpanObjectives::Entry& entry, size_t seed = 0);
size_t qHash(const SpanObjectives& objectives, size_t seed = 0);

} // namespace sorvel
