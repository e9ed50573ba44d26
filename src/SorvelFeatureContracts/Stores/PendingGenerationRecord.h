#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelDomain/Quiz/QuizAttemptSubmission.h"

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

enum class PendingGenerationKind { flashcards, quiz, studyGuide };
SORVEL_ENUM_STRINGS(PendingGenerationKind, {PendingGenerationKind::flashcards, "flashcards"},
                    {PendingGenerationKind::quiz, "quiz"}, {PendingGenerationKind::studyGuide, "studyGuide"})

inline size_t qHash(PendingGenerationKind kind, size_t seed = 0) { return ::qHash(toRaw(kind), seed); }

// A generation the learner started whose result has not shown up in the subject yet. Records of a
// tracked quiz carry the request, so they can be sent again and are kept across launches.
//
// JSON: "id", "setId", "kind", "label" and "startedAt" are required; "request", "error" and
// "failureReason" are written only when present. "startedAt" is a number of seconds since
// 2001-01-01 00:00:00 UTC, the form earlier releases stored.
struct PendingGenerationRecord {
    // For a tracked quiz also the request id the server received.
    QString id{};
    QString setId{};
    PendingGenerationKind kind = PendingGenerationKind::quiz;
    // The placeholder row's text.
    QString label{};
    QDateTime startedAt{};
    std::optional<QuizGenerationRequest> request{};
    // The learner's text of a failure.
    std::optional<QString> error{};
    std::optional<QuizImportFailureReason> failureReason{};

    bool hasRequest() const { return request.has_value(); }

    static PendingGenerationRecord fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const PendingGenerationRecord&) const = default;
};

} // namespace sorvel
