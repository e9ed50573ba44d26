#pragma once

#include "SorvelDomain/Foundation/Enum.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

// Coverage activity reports: the learner viewed a page of a file, or completed a quiz whose
// questions point at pages of it. The back end answers with the units whose coverage changed.
namespace sorvel {

// The one state a page view reports. Read on its own only "started" is accepted.
enum class CoverageActivityPageState { started };
SORVEL_ENUM_STRINGS(CoverageActivityPageState, {CoverageActivityPageState::started, "started"})

// One credited question of a completed quiz: the file's pages it covers and its cognitive level.
struct CoverageActivityQuizQuestion {
    std::optional<QList<qint64>> pageNumbers{};
    std::optional<QString> cognitiveLevel{};

    static CoverageActivityQuizQuestion fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CoverageActivityQuizQuestion&) const = default;
};

size_t qHash(const CoverageActivityQuizQuestion& question, size_t seed = 0);

// A page of the file was viewed.
struct CoverageActivityPageView {
    QString fileHash{};
    qint64 pageNumber = 0;
    CoverageActivityPageState state = CoverageActivityPageState::started;
    // Internet date-time text.
    std::optional<QString> occurredAt{};
    std::optional<qint64> observedProgressResetGeneration{};

    bool operator==(const CoverageActivityPageView&) const = default;
};

// A quiz whose questions point at pages of the file was completed.
struct CoverageActivityQuizComplete {
    QString fileHash{};
    QList<CoverageActivityQuizQuestion> questions{};
    std::optional<QString> occurredAt{};
    std::optional<qint64> observedProgressResetGeneration{};

    bool operator==(const CoverageActivityQuizComplete&) const = default;
};

// One report, written as a flat object whose "type" tells the case.
struct CoverageActivityRequest {
    using PageView = CoverageActivityPageView;
    using QuizComplete = CoverageActivityQuizComplete;

    std::variant<PageView, QuizComplete> activity;

    // Throws DecodingError; an unknown type is data corrupted at "type".
    static CoverageActivityRequest fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CoverageActivityRequest&) const = default;

    const std::optional<QString>& occurredAt() const;
    // The same report stamped with `moment` (UTC, milliseconds), unless it carries a time already.
    CoverageActivityRequest withOccurredAt(const QDateTime& moment) const;
};

size_t qHash(const CoverageActivityRequest& request, size_t seed = 0);

// The reply: the units whose coverage the report changed. Both keys are required.
struct CoverageActivityResult {
    qint64 updatedUnitCount = 0;
    QList<QString> updatedUnitIds{};

    static CoverageActivityResult fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CoverageActivityResult&) const = default;
};

size_t qHash(const CoverageActivityResult& result, size_t seed = 0);

} // namespace sorvel
