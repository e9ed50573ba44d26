#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

// Reply to starting a quiz generation.
struct QuizGenerationStart {
    std::optional<QString> quizId;
    std::optional<QString> requestId;

    static QuizGenerationStart fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const QuizGenerationStart&) const = default;
};

// Reply to starting a flashcards generation, with the progress channel of the run.
struct FlashcardsGenerationStart {
    QString runId;
    std::optional<QString> progressChannel;
    std::optional<QString> progressKey;

    static FlashcardsGenerationStart fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const FlashcardsGenerationStart&) const = default;
};

// Reply to starting a study-guide generation.
struct StudyGuideGenerationStart {
    QString documentId;
    std::optional<QString> runId;
    std::optional<QString> progressChannel;
    std::optional<QString> progressKey;
    std::optional<QString> status;

    static StudyGuideGenerationStart fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const StudyGuideGenerationStart&) const = default;
};

// A job still running on the server for one file of a subject.
struct ProcessingGeneration {
    QString id;
    QString flashcardSetId;
    QString fileHash;
    QString fileName;
    // "ocr", "flashcard", "quiz", "tagging", "syllabusExtraction", "anki", ...
    QString generationType;
    qint64 totalChunks = 0;
    qint64 processedChunks = 0;
    QDateTime startedAt;
    std::optional<QString> generationMessage;
    std::optional<qint64> overallDone;
    std::optional<qint64> overallTotal;

    // Progress as done of total: the whole-job counts when the server gives them, else the chunks.
    qint64 progressDone() const { return overallDone.value_or(processedChunks); }
    qint64 progressTotal() const { return overallTotal.value_or(totalChunks); }

    static ProcessingGeneration fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const ProcessingGeneration&) const = default;
};

size_t qHash(const ProcessingGeneration& generation, size_t seed = 0);

} // namespace sorvel
