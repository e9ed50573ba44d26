/*
 * Supplies what an implementation gets for the optional chat operations it does not override.
 * Sends step down through the virtual sendMessage overloads, shedding the teaching style first and
 * the client message id next, until they reach the pure virtual five-argument form. Assessment,
 * file-choice, action and image operations throw a notConfigured error naming the feature, while
 * capabilities and the two notes answer with empty values. Nothing here keeps state.
 */
#include "SorvelDomain/Repositories/ChatRepository.h"

#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// Built at each throw rather than kept as a constant, so the name is looked up with the
// translators installed at that moment.
SorvelError assessmentsNotConfigured()
{
    return SorvelError::notConfigured(QCoreApplication::translate("sorvel", "Assessment proposals"));
}

} // namespace

// The unnamed parameter is the client message id. Leaving it out of the call selects the
// five-argument overload, so an implementation that needs the id must override this form.
ChatSendResult ChatRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                           const QString&, const std::optional<QList<ChatAttachment>>& attachments,
                                           std::optional<bool> requestChatTitle)
{
    return sendMessage(setId, conversationId, text, attachments, requestChatTitle);
}

ChatSendResult ChatRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                           const std::optional<QList<ChatAttachment>>& attachments,
                                           std::optional<bool> requestChatTitle, ChatTeachingStyle)
{
    return sendMessage(setId, conversationId, text, attachments, requestChatTitle);
}

// Only the style goes here. A send with id "m1" continues to the six-argument form with "m1", so
// an override of that form still receives it; calling the five-argument form directly would bypass
// that override.
ChatSendResult ChatRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                           const QString& clientMessageId,
                                           const std::optional<QList<ChatAttachment>>& attachments,
                                           std::optional<bool> requestChatTitle, ChatTeachingStyle)
{
    return sendMessage(setId, conversationId, text, clientMessageId, attachments, requestChatTitle);
}

AnyCodable::Object ChatRepository::proposeAssessment(const QString&, const QString&, const AnyCodable::Object&)
{
    throw assessmentsNotConfigured();
}

AnyCodable::Object ChatRepository::commitAssessment(const QString&, const QString&, const AnyCodable::Object&)
{
    throw assessmentsNotConfigured();
}

ChatFileChoiceResult ChatRepository::confirmFileChoice(const QString&, const QString&, const QString&, const QString&,
                                                       const ChatFileChoicePick&, bool)
{
    //: Heading of the chat card that asks which files to search for this answer
    throw SorvelError::notConfigured(
        QCoreApplication::translate("sorvel", "Search these files?", "chatHome.files.title"));
}

ChatActionDecisionResult ChatRepository::decideAction(const QString&, const QString&, const QString&,
                                                      const ChatActionDecision&)
{
    //: Spoken name of a suggested-change card in the chat
    throw SorvelError::notConfigured(
        QCoreApplication::translate("sorvel", "Suggested change", "chatActions.card.region"));
}

ChatImageUpload ChatRepository::uploadImage(const QString&, const QByteArray&, const QString&, const QString&)
{
    throw SorvelError::notConfigured(QCoreApplication::translate("sorvel", "Chat image upload"));
}

QString ChatRepository::imageURL(const QString&, const QString&)
{
    throw SorvelError::notConfigured(QCoreApplication::translate("sorvel", "Chat image asset"));
}

// Returns an empty record instead of throwing, which keeps the promise that this operation never
// fails.
ChatScopeCapabilities ChatRepository::fetchCapabilities()
{
    return {};
}

std::optional<QString> ChatRepository::replyNote() const { return std::nullopt; }

std::optional<QString> ChatRepository::photoRefusal() const { return std::nullopt; }

} // namespace sorvel
