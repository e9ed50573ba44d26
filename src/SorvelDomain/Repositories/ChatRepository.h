#pragma once

#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Core/AnyCodable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

namespace ChatThreadScope {
// Stands in the set-id argument for the general chat that belongs to no subject.
inline const QString allSubjects;
} // namespace ChatThreadScope

// The tutor chat service: threads, messages, sends, edits, assessment proposals, file-choice and
// action cards, chat images and the server's chat capabilities. Every operation takes the subject's
// set id first (ChatThreadScope::allSubjects for the general chat), may block and throws the
// implementation's error, except fetchCapabilities; never call it on the GUI thread.
//
// The four sendMessage overloads are one operation told apart by a client message id and a
// teaching style. An implementation that overrides only some of them brings the others in with
// `using ChatRepository::sendMessage;`.
class ChatRepository {
public:
    virtual ~ChatRepository() = default;

    virtual QList<ChatThread> listConversations(const QString& setId) = 0;
    // The id of the new thread.
    virtual QString createConversation(const QString& setId, const std::optional<QString>& title) = 0;
    virtual ChatThread renameConversation(const QString& setId, const QString& conversationId, const QString& title) = 0;
    virtual void deleteConversation(const QString& setId, const QString& conversationId) = 0;
    virtual QList<ChatMessage> listMessages(const QString& setId, const QString& conversationId) = 0;
    // Stores a message without asking the tutor; answers the stored message.
    virtual ChatMessage logMessage(const QString& setId, const QString& conversationId,
                                   const std::optional<ChatRole>& role, const QString& text,
                                   const std::optional<QList<ChatAttachment>>& attachments,
                                   const std::optional<ChatMessagePayload>& ui) = 0;

    // Sends a message to a thread of the subject; `requestChatTitle` asks the back end to title the chat.
    virtual ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                       const std::optional<QList<ChatAttachment>>& attachments,
                                       std::optional<bool> requestChatTitle) = 0;
    // The same under the caller's client message id; by default the id is dropped.
    virtual ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                       const QString& clientMessageId,
                                       const std::optional<QList<ChatAttachment>>& attachments,
                                       std::optional<bool> requestChatTitle);
    // With a teaching style; by default the style is dropped.
    virtual ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                       const std::optional<QList<ChatAttachment>>& attachments,
                                       std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle);
    // With both; by default the style is dropped and the id kept.
    virtual ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                       const QString& clientMessageId,
                                       const std::optional<QList<ChatAttachment>>& attachments,
                                       std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle);

    // Answers the edited user message and the new assistant reply.
    virtual ChatSendResult editMessage(const QString& setId, const QString& conversationId, const QString& messageId,
                                       const QString& text,
                                       const std::optional<QList<ChatAttachment>>& attachments) = 0;
    virtual ChatMessageUiUpdate updateMessageUi(const QString& setId, const QString& conversationId,
                                                const QString& messageId,
                                                const std::optional<ChatMessagePayload>& ui) = 0;

    // Default: not configured ("Assessment proposals").
    virtual AnyCodable::Object proposeAssessment(const QString& setId, const QString& conversationId,
                                                 const AnyCodable::Object& command);
    // Default: not configured ("Assessment proposals").
    virtual AnyCodable::Object commitAssessment(const QString& setId, const QString& conversationId,
                                                const AnyCodable::Object& command);
    // Default: not configured ("Search these files?").
    virtual ChatFileChoiceResult confirmFileChoice(const QString& setId, const QString& conversationId,
                                                   const QString& messageId, const QString& choiceId,
                                                   const ChatFileChoicePick& pick, bool dontAskAgain);
    // Default: not configured ("Suggested change").
    virtual ChatActionDecisionResult decideAction(const QString& setId, const QString& conversationId,
                                                  const QString& messageId, const ChatActionDecision& decision);
    // Default: not configured ("Chat image upload").
    virtual ChatImageUpload uploadImage(const QString& setId, const QByteArray& data, const QString& fileName,
                                        const QString& contentType);
    // A signed URL of an attached image. Default: not configured ("Chat image asset").
    virtual QString imageURL(const QString& setId, const QString& fileHash);
    // Never fails. Default: nothing supported.
    virtual ChatScopeCapabilities fetchCapabilities();
    // What the learner is told where they ask, when the replies are not the tutor's answers (the
    // demo's); none by default. Never blocks.
    virtual std::optional<QString> replyNote() const;
    // Why photos sent here are not read, said where the learner adds one, before anything is
    // chosen (the demo's); none by default, when `uploadImage` takes them. Never blocks.
    virtual std::optional<QString> photoRefusal() const;
};

} // namespace sorvel
