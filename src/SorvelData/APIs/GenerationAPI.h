#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Generation/GenerationRequests.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Starts the generation of flashcards, a quiz (generated or imported) or a study guide from a
// subject's sources. Each start is one POST; the server answers at once with the handles by which
// the job is followed. Only a start whose body carries an idempotency key (a quiz's `requestId`,
// a study guide's `idempotencyKey`) is retried, after a readiness-gate refusal.
//
// Bodies: the keys are the field names; an unset optional field is left out.
struct GenerationAPI {
    struct FlashcardsInput {
        QString flashcardSetId{};
        std::optional<QString> fileHash{};
        std::optional<QString> sourceSetDocumentId{};
        std::optional<QString> reasoningTier{};
        std::optional<QString> chosenLanguage{};
        std::optional<QString> promptInjection{};
        std::optional<bool> isBiteSizeMode{};
        std::optional<bool> makeClozeCards{};
        std::optional<bool> copyVerbatim{};
        std::optional<bool> useKeywordGen{};
        std::optional<GenerationScopeMode> mode{};
        std::optional<QString> chapterId{};
        std::optional<QString> query{};
        std::optional<qint64> topK{};
        std::optional<QList<qint64>> pageIndices{};

        static FlashcardsInput fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const FlashcardsInput&) const = default;
    };

    struct QuizSettingsInput {
        std::optional<qint64> questionCount{};
        std::optional<QString> questionFormat{};
        std::optional<QString> answerMode{};
        std::optional<QString> difficulty{};
        std::optional<QString> revealMode{};
        std::optional<bool> copyVerbatim{};
        std::optional<bool> grouped{};
        std::optional<qint64> targetGroupSize{};
        std::optional<CognitiveMix> targetCognitiveMix{};

        static QuizSettingsInput fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const QuizSettingsInput&) const = default;
    };

    struct QuizInput {
        std::optional<QString> intent{};
        std::optional<QString> requestId{};
        QString flashcardSetId{};
        std::optional<QString> fileHash{};
        std::optional<QString> sourceSetDocumentId{};
        std::optional<QString> reasoningTier{};
        std::optional<QString> chosenLanguage{};
        std::optional<QString> promptInjection{};
        std::optional<QString> quizName{};
        std::optional<GenerationScopeMode> mode{};
        std::optional<QString> chapterId{};
        std::optional<QString> query{};
        std::optional<qint64> topK{};
        std::optional<QString> generationInstruction{};
        std::optional<bool> instructionDriven{};
        std::optional<QList<qint64>> pageIndices{};
        std::optional<QuizSettingsInput> settings{};

        // The body of a quiz start. Intent "import", or no intent (or one the server may know
        // and this client does not) with `copyVerbatim` true, takes the import shape: questions
        // copied as written, so the generation options, language and instruction are left out and
        // the settings hold only `revealMode` and `copyVerbatim` true. The intent is compared
        // exactly. The pages are the request's own, never the scope's. `settings` is always sent.
        static QuizInput fromRequest(const QuizGenerationRequest& request);

        static QuizInput fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const QuizInput&) const = default;
    };

    // A study guide always names its file and never a set document.
    struct StudyGuideInput {
        QString flashcardSetId{};
        QString fileHash{};
        std::optional<QString> reasoningTier{};
        std::optional<QString> chosenLanguage{};
        std::optional<QString> promptInjection{};
        std::optional<bool> copyVerbatim{};
        std::optional<GenerationScopeMode> mode{};
        std::optional<QString> chapterId{};
        std::optional<QString> query{};
        std::optional<qint64> topK{};
        std::optional<QList<qint64>> pageIndices{};
        std::optional<QString> idempotencyKey{};

        static StudyGuideInput fromJson(const QJsonValue& value);
        QJsonValue toJson() const;
        bool operator==(const StudyGuideInput&) const = default;
    };

    struct FlashcardsStartResponse {
        QString runId{};
        std::optional<QString> progressChannel{};
        std::optional<QString> progressKey{};

        static FlashcardsStartResponse fromJson(const QJsonValue& value);
        bool operator==(const FlashcardsStartResponse&) const = default;
    };

    struct QuizStartResponse {
        std::optional<QString> quizId{};
        std::optional<QString> requestId{};

        static QuizStartResponse fromJson(const QJsonValue& value);
        bool operator==(const QuizStartResponse&) const = default;
    };

    struct StudyGuideStartResponse {
        std::optional<QString> studyGuideId{};
        // The subject document that receives the guide.
        std::optional<QString> documentId{};
        std::optional<QString> runId{};
        std::optional<QString> progressChannel{};
        std::optional<QString> progressKey{};
        std::optional<QString> status{};

        static StudyGuideStartResponse fromJson(const QJsonValue& value);
        bool operator==(const StudyGuideStartResponse&) const = default;
    };

    RestService rest;

    FlashcardsStartResponse startFlashcards(const FlashcardsInput& input) const;
    // A refusal with a message becomes ServerRejectionError.
    QuizStartResponse startQuiz(const QuizInput& input) const;
    StudyGuideStartResponse startStudyGuide(const StudyGuideInput& input) const;
};

} // namespace sorvel
