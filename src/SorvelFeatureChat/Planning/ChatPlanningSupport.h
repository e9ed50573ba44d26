#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Chat/GenerationRequestScope.h"
#include "SorvelDomain/Generation/GenerationOptions.h"
#include "SorvelDomain/Generation/GenerationRequests.h"
#include "SorvelFeatureChat/Payload/ChatUiPayload.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// Where the plan-building talk stands.
struct BuildPlanStage {
    enum class Kind { awaitSemanticQuery, chooseTool, chooseFile, awaitInstructions, ready };
    Kind kind = Kind::chooseTool;
    // Only while awaiting a search text: the file to search and its attachment's label.
    QString fileHash{};
    QString displayName{};

    static BuildPlanStage of(Kind kind) { return {kind, {}, {}}; }
    static BuildPlanStage awaitSemanticQuery(QString fileHash, QString displayName)
    {
        return {Kind::awaitSemanticQuery, std::move(fileHash), std::move(displayName)};
    }
    bool operator==(const BuildPlanStage&) const = default;
};

// The plan-building talk of one chat. It ends only when a summary was stored.
struct BuildPlanState {
    using Stage = BuildPlanStage;

    QString id;
    std::optional<GenerationTool> tool{};
    QString subject{};
    QString originalText{};
    std::optional<bool> quizCopyVerbatim{};
    // No step fills them; each carries them forward and the summary starts from them.
    std::optional<IntentPlanOptions> options{};
    Stage stage{};

    bool operator==(const BuildPlanState&) const = default;
};

// The stateless rules of a generation plan: its scope, the names shown for it and its chips.
struct ChatPlanningSupport {
    static QString toolLabel(const GenerationTool& tool);
    // The first attachment that is not a photo.
    static std::optional<ChatAttachment> firstFileAttachment(const QList<ChatAttachment>& attachments);
    // The options' scope word ("semantic", "whole", "chapter"; any case, spaces around) reshapes
    // the base; without what the word needs (a query, a chapter) the base stays.
    static GenerationRequestScope resolvedScope(const GenerationRequestScope& base, const IntentPlanOptions& options);
    // The file's name; for a chapter the part of its label before "›".
    static std::optional<QString> fileTitle(const std::optional<ChatAttachment>& attachment);
    static std::optional<QString> scopeLabel(const GenerationRequestScope& scope,
                                             const std::optional<ChatAttachment>& attachment);
    // The scope of a plan over these attachments, and the attachment it came from.
    static std::pair<GenerationRequestScope, std::optional<ChatAttachment>> planScope(
        const QList<ChatAttachment>& attachments, const IntentPlanOptions& options);
    static QList<ChatUiPlanSummaryToken> summaryTokens(const GenerationTool& tool, const IntentPlanOptions& options,
                                                      const QList<ChatAttachment>& attachments);
    static ChatUiGenerationPlanPayload generationPlan(const ChatUiPlanSummaryAction& action);
    // A message of the plan-building talk, made on this device and never sent: "ui-" and the id.
    static ChatMessage localAssistantMessage(const QString& uuid, const QString& text,
                                             const std::optional<ChatUiPayload>& payload, const QDateTime& now);
};

// What pressing a summary's button starts: the request by tool (a quiz with verbatim copying is a
// question import), the material's label and the message that announces the start.
struct ChatPlanSummaryJob {
    GenerationTool tool;
    IntentPlanOptions options;
    QList<ChatAttachment> attachments;
    QString label;
    std::variant<FlashcardsGenerationRequest, QuizGenerationRequest, StudyGuideGenerationRequest> request;

    bool isImport() const;
    QString startedText() const;
};

struct ChatMessageCoordinator {
    // The job of a summary: its own attachments when it has any, else the composer's. Refuses
    // (SorvelError::validation) a summary without action, a study guide without a file and an
    // unknown tool, before anything is sent.
    static ChatPlanSummaryJob prepare(const ChatUiPlanSummary& summary, const QList<ChatAttachment>& composerAttachments,
                                      const QString& subjectId);
    static QString startedMessageText(const GenerationTool& tool, const QString& label, const IntentPlanOptions& options);
};

} // namespace sorvel
