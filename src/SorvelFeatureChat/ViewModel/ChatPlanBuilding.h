#pragma once

#include "SorvelFeatureChat/Planning/ChatPlanningSupport.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelContext.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <exception>
#include <functional>
#include <optional>
#include <variant>

namespace sorvel {

class ChatRepository;
class PreferencesStore;
struct PreferenceKey;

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
    // A card whose job has started: what settling it needs, none of it the model's.
    struct StartedCard {
        std::shared_ptr<ChatRepository> chats;
        std::shared_ptr<PreferencesStore> preferences;
        QString setId;
        QString threadId;
        QString messageId;
        QString text;
        QList<ChatAttachment> attachments;
    };
    // The started message, or why the card could not be settled after its job started.
    using Settled = std::variant<ChatMessage, std::exception_ptr>;
    // Marks the card started, takes it off its stored message and stores the started message; on a
    // worker, needing nothing of the model.
    static Settled settled(const StartedCard& card);
    // The same on a worker of its own (a question import's start is reported on the GUI thread);
    // the model, while it lives, then shows the outcome.
    static void settleStartedCard(const QPointer<ChatPlanBuilding>& self, const StartedCard& card, std::function<void()> done);
    void showSettled(const QString& messageId, const Settled& outcome, const std::function<void()>& done);
    // Set while a started card may still be stored with its button.
    static PreferenceKey startedCardKey(const QString& messageId);

    const ChatViewModelContext context_;
    std::optional<BuildPlanState> buildPlan_;
    // Summary cards whose job is starting or started.
    QSet<QString> usedPlanSummaries_;
};

} // namespace sorvel
