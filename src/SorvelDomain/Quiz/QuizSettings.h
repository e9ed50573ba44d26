#pragma once

#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Plan/CognitiveMix.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The settings a quiz was generated with.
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
    bool operator==(const QuizSettings&) const = default;
};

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
    bool operator==(const QuizGeneration&) const = default;
};

SORVEL_ENUM_STRINGS(QuizGeneration::Mode, {QuizGeneration::Mode::whole, "whole"},
                    {QuizGeneration::Mode::chapter, "chapter"}, {QuizGeneration::Mode::semantic, "semantic"})

// The outcome of a question import.
struct QuizImportSummary {
    std::optional<QList<QString>> unavailableFigureIds;
    std::optional<QList<QString>> completedRetryIds;
    qint64 processedPages = 0;
    QList<qint64> failedPageIndices;
    qint64 missingAnswers = 0;

    static QuizImportSummary fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizImportSummary&) const = default;
};

// Per-quiz attempt rules. Decoding never fails: whatever cannot be read is absent.
struct QuizAttemptPolicy {
    std::optional<bool> allowTestMode;
    std::optional<bool> preserveAnswerOrder;

    static QuizAttemptPolicy fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizAttemptPolicy&) const = default;
};

// Names the quiz whose questions this quiz is a slice of.
struct QuizSliceLineage {
    QString parentQuizId;

    static QuizSliceLineage fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizSliceLineage&) const = default;
};

} // namespace sorvel
