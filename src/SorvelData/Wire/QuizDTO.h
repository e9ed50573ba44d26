#pragma once

#include "SorvelDomain/Foundation/Json.h"
#include "SorvelDomain/Plan/CognitiveMix.h"
#include "SorvelDomain/Quiz/Quiz.h"

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>
#include <optional>

namespace sorvel {

// The settings of a quiz reply. Fields marked lenient read as absent when their value has the wrong
// type; every other present value must decode.
struct QuizSettingsDTO {
    std::optional<QString> answerMode;
    qint64 questionCount = 0;
    std::optional<QString> intent;              // lenient
    std::optional<bool> copyVerbatim;
    std::optional<QString> questionFormat;      // lenient
    std::optional<QString> difficulty;          // lenient
    std::optional<QString> revealMode;          // lenient
    std::optional<bool> grouped;                // lenient
    std::optional<qint64> targetGroupSize;      // lenient
    std::optional<CognitiveMix> targetCognitiveMix; // lenient

    static QuizSettingsDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizSettingsDTO&) const = default;
};

// How the quiz's source material was chosen.
struct QuizGenerationDTO {
    QString mode;
    std::optional<QString> chapterId;
    std::optional<QString> query;
    std::optional<qint64> topK;
    std::optional<QList<qint64>> pageIndices;
    std::optional<QList<qint64>> primaryPageIndices; // lenient

    static QuizGenerationDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizGenerationDTO&) const = default;

    // Nothing when the mode is none of "whole", "chapter", "semantic" (exact, case-sensitive).
    std::optional<QuizGeneration> toDomain() const;
};

// A quiz as the REST API sends it.
struct QuizDTO {
    QString id;
    std::optional<QString> name;
    std::optional<QString> fileHash;
    std::optional<QString> sourceSetDocumentId;
    std::optional<QuizGenerationDTO> generation;
    QuizSettingsDTO settings;
    std::optional<QList<QuizQuestion>> questions;
    std::optional<qint64> questionCount;
    std::optional<bool> reasonsPending;
    std::optional<QString> createdAt; // text, object or number; see decodeTimestampString
    std::optional<QList<QuizStimulus>> stimuli;
    std::optional<QList<QuizQuestionGroup>> questionGroups;
    std::optional<QString> planTaskId;
    std::optional<QString> planTaskArtifactId;
    std::optional<QString> planTaskArtifactSpecHash;
    std::optional<QString> planTaskKind; // lenient
    std::optional<QString> importRetryRequestId;
    std::optional<QMap<QString, QString>> suggestedAnswers;
    std::optional<QuizImportSummary> importSummary;
    std::optional<QString> generationError;
    std::optional<qint64> restartsRemaining; // a negative value is stored as 0
    std::optional<QuizSliceLineage> questionSliceOf;
    std::optional<QuizAttemptPolicy> attemptPolicy; // lenient

    static QuizDTO fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizDTO&) const = default;

    Quiz toDomain() const;

    // A creation time as text: a string unchanged; a timestamp object ("_seconds"/"seconds" with
    // "_nanoseconds"/"nanoseconds", the underscored form winning per value) or a number of seconds
    // since 1970 as internet date-time text with milliseconds. Anything else is nothing; never fails.
    static std::optional<QString> decodeTimestampString(const json::Reader& object, const json::Key& key);
};

} // namespace sorvel
