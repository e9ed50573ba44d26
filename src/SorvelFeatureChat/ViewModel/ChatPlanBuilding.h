#pragma once

#include "SorvelFeatureChat/Planning/ChatPlanningSupport.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelContext.h"

#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

namespace sorvel {

// The chat's on-device plan-building talk: one step per tapped option or typed answer, each answered
// by a local message, up to a summary card stored in the thread; and the run of a summary card's
// button, which starts what the card plans. A part of the chat's model, on the GUI thread; changed()
// follows every change of the plan and of the screen state it makes.
class ChatPlanBuilding final : public QObject {
    Q_OBJECT
public:
    ChatPlanBuilding(ChatViewModelContext context, QObject* parent);
    ~ChatPlanBuilding() override;

    const std::optional<BuildPlanState>& buildPlan() const { return buildPlan_; }
    // One step for a tapped option; `done(false)` when it was refused or failed (the card then
    // drops its mark on the option).
    void runChoiceAction(const ChatUiChoiceAction& action, std::function<void(bool)> done = {});
    // True when the talk takes the typed text (it waits for instructions or a search); `done` then
    // runs once it is handled.
    bool takeTypedText(const QString& text, std::function<void()> done);
    // Starts what the card plans, then takes the card off its message and posts "Started ...".
    // A press while that card's job is starting, or after it started, is ignored.
    void runPlanSummary(const QString& messageId, const ChatUiPlanSummary& summary, std::function<void()> done = {});
    // Replaces the first message with the same id in place, else appends.
    void upsertMessage(const ChatMessage& message);
    // The composer keeps its photos and takes this file instead of any other.
    void setPlanFileAttachment(const ChatAttachment& attachment);
    bool hasFileAttachment() const;

signals:
    void changed();

private:
    ChatMessage makeAssistantMessage(const QString& text, const std::optional<ChatUiPayload>& payload = std::nullopt);
    void rebuildPlan(const ChatUiChoiceAction& action, BuildPlanState::Stage stage);
    void askForInstructions(const ChatUiChoiceAction& from);
    void askForPdf(const ChatUiChoiceAction& from, const QString& setId, std::function<void(bool)> done);
    void askForContext(const ChatUiChoiceAction& from, const QString& fileHash, const QString& fileDisplayName,
                       const QString& setId, std::function<void()> done);
    void askForSection(const ChatUiChoiceAction& from, const QString& fileHash, const QString& fileDisplayName,
                       const QString& setId, std::function<void(bool)> done);
    void showPlanSummary(const std::optional<QString>& instructions, const QString& setId, const QString& threadId,
                         std::function<void(bool)> done);
    void finishPlanSummary(const QString& messageId, const ChatPlanSummaryJob& job, const QString& setId,
                           const QString& threadId, std::function<void()> done);

    const ChatViewModelContext context_;
    std::optional<BuildPlanState> buildPlan_;
    // Summary cards whose job is starting or started.
    QSet<QString> usedPlanSummaries_;
};

} // namespace sorvel
