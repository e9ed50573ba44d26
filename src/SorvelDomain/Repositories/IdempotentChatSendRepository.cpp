#include "SorvelDomain/Repositories/IdempotentChatSendRepository.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Foundation/Cancellation.h"

namespace sorvel {

IdempotentChatSendRepository::IdempotentChatSendRepository(std::shared_ptr<ChatRepository> base,
                                                           QString clientMessageId,
                                                           QList<std::chrono::nanoseconds> transientRetryDelays,
                                                           std::shared_ptr<Clock> clock)
    : base(std::move(base)), clientMessageId(std::move(clientMessageId)),
      transientRetryDelays(std::move(transientRetryDelays)), clock(std::move(clock))
{
}

bool IdempotentChatSendRepository::isTransientSendFailure(const std::exception& error)
{
    if (const auto* domain = dynamic_cast<const SorvelError*>(&error))
        return domain->errorCase() == SorvelError::Case::network;
    const auto* transport = dynamic_cast<const TransportErrorProviding*>(&error);
    if (!transport)
        return false;
    switch (transport->transportErrorCode()) {
    case TransportErrorCode::timedOut:
    case TransportErrorCode::cannotFindHost:
    case TransportErrorCode::cannotConnectToHost:
    case TransportErrorCode::networkConnectionLost:
    case TransportErrorCode::notConnectedToInternet:
        return true;
    case TransportErrorCode::cancelled:
    case TransportErrorCode::other:
        return false;
    }
    return false;
}

ChatSendResult IdempotentChatSendRepository::retryingSend(const std::function<ChatSendResult()>& send) const
{
    for (qsizetype attempt = 0;; ++attempt) {
        try {
            return send();
        } catch (const std::exception& error) {
            if (attempt >= transientRetryDelays.size() || !isTransientSendFailure(error))
                throw;
        }
        const std::chrono::nanoseconds delay = transientRetryDelays.at(attempt);
        if (delay > std::chrono::nanoseconds::zero())
            clock->sleep(delay);
        else
            checkCancellation();
    }
}

ChatSendResult IdempotentChatSendRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                         const QString& text,
                                                         const std::optional<QList<ChatAttachment>>& attachments,
                                                         std::optional<bool> requestChatTitle)
{
    return retryingSend([&] {
        return base->sendMessage(setId, conversationId, text, clientMessageId, attachments, requestChatTitle);
    });
}

ChatSendResult IdempotentChatSendRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                         const QString& text, const QString& callerMessageId,
                                                         const std::optional<QList<ChatAttachment>>& attachments,
                                                         std::optional<bool> requestChatTitle)
{
    return retryingSend([&] {
        return base->sendMessage(setId, conversationId, text, callerMessageId, attachments, requestChatTitle);
    });
}

ChatSendResult IdempotentChatSendRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                         const QString& text,
                                                         const std::optional<QList<ChatAttachment>>& attachments,
                                                         std::optional<bool> requestChatTitle,
                                                         ChatTeachingStyle teachingStyle)
{
    return retryingSend([&] {
        return base->sendMessage(setId, conversationId, text, clientMessageId, attachments, requestChatTitle,
                                 teachingStyle);
    });
}

ChatSendResult IdempotentChatSendRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                         const QString& text, const QString& callerMessageId,
                                                         const std::optional<QList<ChatAttachment>>& attachments,
                                                         std::optional<bool> requestChatTitle,
                                                         ChatTeachingStyle teachingStyle)
{
    return retryingSend([&] {
        return base->sendMessage(setId, conversationId, text, callerMessageId, attachments, requestChatTitle,
                                 teachingStyle);
    });
}

QList<ChatThread> IdempotentChatSendRepository::listConversations(const QString& setId)
{
    return base->listConversations(setId);
}

QString IdempotentChatSendRepository::createConversation(const QString& setId, const std::optional<QString>& title)
{
    return base->createConversation(setId, title);
}

ChatThread IdempotentChatSendRepository::renameConversation(const QString& setId, const QString& conversationId,
                                                            const QString& title)
{
    return base->renameConversation(setId, conversationId, title);
}

void IdempotentChatSendRepository::deleteConversation(const QString& setId, const QString& conversationId)
{
    base->deleteConversation(setId, conversationId);
}

QList<ChatMessage> IdempotentChatSendRepository::listMessages(const QString& setId, const QString& conversationId)
{
    return base->listMessages(setId, conversationId);
}

ChatMessage IdempotentChatSendRepository::logMessage(const QString& setId, const QString& conversationId,
                                                     const std::optional<ChatRole>& role, const QString& text,
                                                     const std::optional<QList<ChatAttachment>>& attachments,
                                                     const std::optional<ChatMessagePayload>& ui)
{
    return base->logMessage(setId, conversationId, role, text, attachments, ui);
}

ChatSendResult IdempotentChatSendRepository::editMessage(const QString& setId, const QString& conversationId,
                                                         const QString& messageId, const QString& text,
                                                         const std::optional<QList<ChatAttachment>>& attachments)
{
    return base->editMessage(setId, conversationId, messageId, text, attachments);
}

ChatMessageUiUpdate IdempotentChatSendRepository::updateMessageUi(const QString& setId, const QString& conversationId,
                                                                  const QString& messageId,
                                                                  const std::optional<ChatMessagePayload>& ui)
{
    return base->updateMessageUi(setId, conversationId, messageId, ui);
}

AnyCodable::Object IdempotentChatSendRepository::proposeAssessment(const QString& setId, const QString& conversationId,
                                                                   const AnyCodable::Object& command)
{
    return base->proposeAssessment(setId, conversationId, command);
}

AnyCodable::Object IdempotentChatSendRepository::commitAssessment(const QString& setId, const QString& conversationId,
                                                                  const AnyCodable::Object& command)
{
    return base->commitAssessment(setId, conversationId, command);
}

ChatFileChoiceResult IdempotentChatSendRepository::confirmFileChoice(const QString& setId,
                                                                     const QString& conversationId,
                                                                     const QString& messageId,
                                                                     const QString& choiceId,
                                                                     const ChatFileChoicePick& pick, bool dontAskAgain)
{
    return base->confirmFileChoice(setId, conversationId, messageId, choiceId, pick, dontAskAgain);
}

ChatActionDecisionResult IdempotentChatSendRepository::decideAction(const QString& setId,
                                                                    const QString& conversationId,
                                                                    const QString& messageId,
                                                                    const ChatActionDecision& decision)
{
    return base->decideAction(setId, conversationId, messageId, decision);
}

ChatImageUpload IdempotentChatSendRepository::uploadImage(const QString& setId, const QByteArray& data,
                                                          const QString& fileName, const QString& contentType)
{
    return base->uploadImage(setId, data, fileName, contentType);
}

QString IdempotentChatSendRepository::imageURL(const QString& setId, const QString& fileHash)
{
    return base->imageURL(setId, fileHash);
}

} // namespace sorvel
