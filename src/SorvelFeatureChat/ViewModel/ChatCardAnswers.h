#pragma once

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelFeatureChat/ChatActionCard/ChatActionTap.h"
#include "SorvelFeatureChat/Payload/ChatUiAssessmentProposal.h"
#include "SorvelFeatureChat/Payload/ChatUiFileChoice.h"
#include "SorvelFeatureChat/ViewModel/ChatViewModelContext.h"

#include <QObject>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace sorvel {

class ChatRepository;
struct ChatActionDecisionResult;
struct ChatActionProposal;
struct ChatFileChoicePick;

// An operation that needs the chat's thread was asked before there was one.
class ChatThreadNotStarted final : public Error {
public:
    ChatThreadNotStarted() : Error(QStringLiteral("The chat has no thread yet.")) {}
};

// The chat's answers to the cards the server puts in its thread: decisions on suggested changes,
// the pick of the files to search, and practice proposals to confirm or to ask again with another
// pathway. A part of the chat's model, on the GUI thread; changed() follows every change it makes
// to the screen state. Each operation's `done` (or `onAnswer`/`onError`) runs on the GUI thread.
class ChatCardAnswers final : public QObject {
    Q_OBJECT
public:
    ChatCardAnswers(ChatViewModelContext context, QObject* parent);
    ~ChatCardAnswers() override;

    // ---- suggested changes ----
    // Sends the decision under a stable client operation id and folds the answer in. `onError` gets
    // ChatThreadNotStarted or a transport or server failure.
    void decideAction(const QString& messageId, const ChatActionProposal& proposal, const ChatActionTap& tap,
                      std::function<void(ChatActionTapAnswer)> onAnswer,
                      std::function<void(std::exception_ptr)> onError);

    // ---- file-choice cards ----
    // The newest answer's file offer, for the strip above the composer: nothing once a file-choice
    // card stands after it. Pending messages are skipped.
    std::optional<std::pair<QString, ChatUiFileChoice>> latestFileChoiceMessage() const;
    // The name a citation chip shows for a file, from the cards and offers of the thread.
    std::optional<QString> fileChoiceLabel(const QString& fileHash) const;
    // An open card is drawn superseded once the learner wrote after it.
    ChatUiFileChoice fileChoiceDisplayState(const ChatUiFileChoice& choice, const QString& messageId) const;
    // Sends the pick, with a reply placeholder the streamed answer fills. Ignored while a send
    // runs. `done` gets the failure (ChatThreadNotStarted, the repository's), none on success or
    // when the answer already came over the realtime channel.
    void confirmFileChoice(const QString& messageId, const ChatUiFileChoice& choice, const ChatFileChoicePick& pick,
                           bool dontAskAgain, std::function<void(std::exception_ptr)> done = {});

    // ---- assessment proposals ----
    // Commits under one client operation id per message (kept in the payload and under
    // "sorvel.assessment.op.<message id>" in the preferences), then saves the receipt in the card.
    void confirmAssessmentProposal(const QString& messageId, const ChatUiAssessmentProposal& proposal,
                                   std::function<void(std::exception_ptr)> done = {});
    // Asks for a preview with another pathway; the card is marked superseded when one comes.
    void pickAssessmentPathway(const QString& messageId, const ChatUiAssessmentProposal& proposal,
                               const QString& pathwayId, std::function<void(std::exception_ptr)> done = {});
    // Puts the card into its message and stores it; a failure is only logged.
    void saveAssessmentPayload(const QString& messageId, const AnyCodable::Object& dictionary,
                               std::function<void()> done = {});

signals:
    void changed();

private:
    // Where the thread's cards are stored, taken from the model so that storing needs nothing of it.
    struct CardStore {
        std::shared_ptr<ChatRepository> repository;
        QString setId;
        QString threadId;
    };
    CardStore cardStore() const;
    static ChatMessagePayload assessmentPayload(const AnyCodable::Object& dictionary);
    void showAssessmentPayload(const QString& messageId, const ChatMessagePayload& payload);
    // On a worker: a failure is only logged.
    static void storeAssessmentPayload(const CardStore& store, const QString& messageId, const ChatMessagePayload& payload);
    static void logPayloadFailure(const QString& messageId, const QString& error);
    bool applyDecisionResult(const ChatActionDecisionResult& result, const QString& messageId);
    void announce(const ChatMessage& message) const;
    void discardPlaceholder(const QString& messageId);

    const ChatViewModelContext context_;
};

} // namespace sorvel
