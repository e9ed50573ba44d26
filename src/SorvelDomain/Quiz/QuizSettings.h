#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Plan/CognitiveMix.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The records nested in a quiz: its settings, source scope, import outcome, attempt rules and
// lineage. Strict except the attempt policy; texts compare by canonical equivalence.

// The settings a quiz was generated with. The texts hold whatever the server sends.
struct QuizSettings {
    enum class AnswerMode { single, mixed, multiple };

    AnswerMode answerMode = AnswerMode::single;
    qint64 questionCount = 0;
    std::optional<QString> intent;
    std::optional<bool> copyVerbatim;
    std::optional<QString> questionFormat;
    std::optional<QString> difficulty;
    std::optional<QString> revealMode;
    std::optional<bool> grouped;
    std::optional<qint64> targetGroupSize;
    std::optional<CognitiveMix> targetCognitiveMix;

    static QuizSettings fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizSettings& other) const;
};

size_t qHash(const QuizSettings& value, size_t seed = 0);

SORVEL_ENUM_STRINGS(QuizSettings::AnswerMode, {QuizSettings::AnswerMode::single, "single"},
                    {QuizSettings::AnswerMode::mixed, "mixed"}, {QuizSettings::AnswerMode::multiple, "multiple"})

// How the source material of a quiz was scoped.
struct QuizGeneration {
    enum class Mode { whole, chapter, semantic };

    Mode mode = Mode::whole;
    std::optional<QString> chapterId;
    std::optional<QString> query;
    std::optional<qint64> topK;
    std::optional<QList<qint64>> pageIndices;
    std::optional<QList<qint64>> primaryPageIndices;

    static QuizGeneration fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizGeneration& other) const;
};

size_t qHash(const QuizGeneration& value, size_t seed = 0);

SORVEL_ENUM_STRINGS(QuizGeneration::Mode, {QuizGeneration::Mode::whole, "whole"},
                    {QuizGeneration::Mode::chapter, "chapter"}, {QuizGeneration::Mode::semantic, "semantic"})

// The outcome of a question import.
struct QuizImportSummary {
    std::optional<QList<QString>> unavailableFigureIds;
    std::optional<QList<QString>> completedRetryIds;
    qint64 processedPages = 0;
    QList<qint64> failedPageIndices;
    qint64 missingAnswers = 0;

    QuizImportSummary() = default;
    QuizImportSummary(qint64 processedPages, QList<qint64> failedPageIndices, qint64 missingAnswers,
                      std::optional<QList<QString>> completedRetryIds = std::nullopt,
                      std::optional<QList<QString>> unavailableFigureIds = std::nullopt);

    static QuizImportSummary fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizImportSummary& other) const;
};

size_t qHash(const QuizImportSummary& value, size_t seed = 0);

// Per-quiz attempt rules. Decoding never fails: whatever cannot be read is absent.
struct QuizAttemptPolicy {
    std::optional<bool> allowTestMode;
    std::optional<bool> preserveAnswerOrder;

    static QuizAttemptPolicy fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptPolicy& other) const;
};

size_t qHash(const QuizAttemptPolicy& value, size_t seed = 0);

// Names the quiz whose questions this quiz is a slice of.
struct QuizSliceLineage {
    QString parentQuizId;

    static QuizSliceLineage fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizSliceLineage& other) const;
};

size_t qHash(const QuizSliceLineage& value, size_t seed = 0);

} // namespace sorvel
