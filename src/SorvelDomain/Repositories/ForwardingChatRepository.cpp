/*
 * Passes each chat operation to the same operation of `base` and returns its result, adding no
 * state, check or error handling. Control only runs inward: when a method of `base` calls another
 * of its own virtual methods, the call is dispatched on the `base` object, so an override in a
 * decorator is not involved. The sendMessage overloads map one to one onto those of `base`, and a
 * decorator that means to change every send has to override all four.
 */
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"

namespace sorvel {

QList<ChatThread> ForwardingChatRepository::listConversations(const QString& setId)
{
    return base->listConversations(setId);
}

// An empty optional and an optional holding an empty string stay distinct on the way to `base`;
// neither is replaced by a default title here.
QString ForwardingChatRepository::createConversation(const QString& setId, const std::optional<QString>& title)
{
    return base->createConversation(setId, title);
}

// All three parameters are QStrings, so the compiler accepts them in any order. The order here has
// to follow the port's declaration.
ChatThread ForwardingChatRepository::renameConversation(const QString& setId, const QString& conversationId,
                                                        const QString& title)
{
    return base->renameConversation(setId, conversationId, title);
}

void ForwardingChatRepository::deleteConversation(const QString& setId, const QString& conversationId)
{
    base->deleteConversation(setId, conversationId);
}

QList<ChatMessage> ForwardingChatRepository::listMessages(const QString& setId, const QString& conversationId)
{
    return base->listMessages(setId, conversationId);
}

// Role, attachments and ui are each forwarded even when empty. No role is filled in at this layer,
// so an empty one has to be resolved further in.
ChatMessage ForwardingChatRepository::logMessage(const QString& setId, const QString& conversationId,
                                                 const std::optional<ChatRole>& role, const QString& text,
                                                 const std::optional<QList<ChatAttachment>>& attachments,
                                                 const std::optional<ChatMessagePayload>& ui)
{
    return base->logMessage(setId, conversationId, role, text, attachments, ui);
}

// `requestChatTitle` has three states (empty, false, true), and all three reach `base`. Turning it
// into a plain bool here would merge "not stated" with false.
ChatSendResult ForwardingChatRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                     const QString& text,
                                                     const std::optional<QList<ChatAttachment>>& attachments,
                                                     std::optional<bool> requestChatTitle)
{
    return base->sendMessage(setId, conversationId, text, attachments, requestChatTitle);
}

// This overload and the one with a teaching style both take six arguments. The fourth decides
// between them: a QString selects this one, an optional attachment list the other. `text` and
// `clientMessageId` are neighbouring QStrings, so swapping them would still compile. The id is the
// caller's; none is generated or checked here.
ChatSendResult ForwardingChatRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                     const QString& text, const QString& clientMessageId,
                                                     const std::optional<QList<ChatAttachment>>& attachments,
                                                     std::optional<bool> requestChatTitle)
{
    return base->sendMessage(setId, conversationId, text, clientMessageId, attachments, requestChatTitle);
}

// The last argument is easy to lose: without `teachingStyle` the call would still compile,
// matching the five-argument overload, and the style would silently be dropped.
ChatSendResult ForwardingChatRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                     const QString& text,
                                                     const std::optional<QList<ChatAttachment>>& attachments,
                                                     std::optional<bool> requestChatTitle,
                                                     ChatTeachingStyle teachingStyle)
{
    return base->sendMessage(setId, conversationId, text, attachments, requestChatTitle, teachingStyle);
}

// Takes seven arguments, and leaving one out can still compile: without `teachingStyle` the call
// matches the six-argument overload with a client id, and without `clientMessageId` it matches the
// six-argument one with a style.
ChatSendResult ForwardingChatRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                     const QString& text, const QString& clientMessageId,
                                                     const std::optional<QList<ChatAttachment>>& attachments,
                                                     std::optional<bool> requestChatTitle,
                                                     ChatTeachingStyle teachingStyle)
{
    return base->sendMessage(setId, conversationId, text, clientMessageId, attachments, requestChatTitle,
                             teachingStyle);
}

// Returns the same type as sendMessage but does not pass through it, so a decorator that overrides
// only the sends leaves edits unchanged.
ChatSendResult ForwardingChatRepository::editMessage(const QString& setId, const QString& conversationId,
                                                     const QString& messageId, const QString& text,
                                                     const std::optional<QList<ChatAttachment>>& attachments)
{
    return base->editMessage(setId, conversationId, messageId, text, attachments);
}

ChatMessageUiUpdate ForwardingChatRepository::updateMessageUi(const QString& setId, const QString& conversationId,
                                                              const QString& messageId,
                                                              const std::optional<ChatMessagePayload>& ui)
{
    return base->updateMessageUi(setId, conversationId, messageId, ui);
}

AnyCodable::Object ForwardingChatRepository::proposeAssessment(const QString& setId, const QString& conversationId,
                                                               const AnyCodable::Object& command)
{
    return base->proposeAssessment(setId, conversationId, command);
}

// Has the same signature as proposeAssessment, so crossing the two calls would compile. Nothing
// here records a proposal or checks that one came before the commit.
AnyCodable::Object ForwardingChatRepository::commitAssessment(const QString& setId, const QString& conversationId,
                                                              const AnyCodable::Object& command)
{
    return base->commitAssessment(setId, conversationId, command);
}

ChatFileChoiceResult ForwardingChatRepository::confirmFileChoice(const QString& setId, const QString& conversationId,
                                                                 const QString& messageId, const QString& choiceId,
                                                                 const ChatFileChoicePick& pick, bool dontAskAgain)
{
    return base->confirmFileChoice(setId, conversationId, messageId, choiceId, pick, dontAskAgain);
}

ChatActionDecisionResult ForwardingChatRepository::decideAction(const QString& setId, const QString& conversationId,
                                                                const QString& messageId,
                                                                const ChatActionDecision& decision)
{
    return base->decideAction(setId, conversationId, messageId, decision);
}

// The image bytes are passed by reference and not copied at this layer. Size, file name and
// content type are not examined either.
ChatImageUpload ForwardingChatRepository::uploadImage(const QString& setId, const QByteArray& data,
                                                      const QString& fileName, const QString& contentType)
{
    return base->uploadImage(setId, data, fileName, contentType);
}

QString ForwardingChatRepository::imageURL(const QString& setId, const QString& fileHash)
{
    return base->imageURL(setId, fileHash);
}

ChatScopeCapabilities ForwardingChatRepository::fetchCapabilities()
{
    return base->fetchCapabilities();
}

// Asked of `base` on each call and not stored, so a value that changes in the inner repository
// shows up on the next call.
std::optional<QString> ForwardingChatRepository::replyNote() const { return base->replyNote(); }

std::optional<QString> ForwardingChatRepository::photoRefusal() const { return base->photoRefusal(); }

} // namespace sorvel
