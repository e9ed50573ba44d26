/*
 * Wraps the chat sends in a retry loop so that repeated attempts at one message carry one id. Each
 * sendMessage overload picks the id, builds a closure over its arguments and hands it to
 * retryingSend, which calls it, asks isTransientSendFailure about a failure, and then waits or
 * rethrows. The loop runs on the calling thread, so a send can block for its attempts plus the
 * delays between them.
 */
#include "SorvelDomain/Repositories/IdempotentChatSendRepository.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Core/TransportErrorProviding.h"
#include "SorvelDomain/Foundation/Cancellation.h"

namespace sorvel {

IdempotentChatSendRepository::IdempotentChatSendRepository(std::shared_ptr<ChatRepository> base,
                                                           QString clientMessageId,
                                                           QList<std::chrono::nanoseconds> transientRetryDelays,
                                                           std::shared_ptr<Clock> clock)
    : ForwardingChatRepository(std::move(base)), clientMessageId(std::move(clientMessageId)),
      transientRetryDelays(std::move(transientRetryDelays)), clock(std::move(clock))
{
}

bool IdempotentChatSendRepository::isTransientSendFailure(const std::exception& error)
{
    // A SorvelError is judged by its case alone, before any transport code is looked at, so one
    // that is not `network` is final.
    if (const auto* domain = dynamic_cast<const SorvelError*>(&error))
        return domain->errorCase() == SorvelError::Case::network;
    // The cast goes from std::exception to a separate interface, so it works for any thrown type
    // that implements both; an error with neither form counts as final.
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
    // Cancelling is a decision to stop, so it must not start another attempt.
    case TransportErrorCode::cancelled:
    case TransportErrorCode::other:
        return false;
    }
    // Reached only by a code outside the listed enumerators, which is treated as final.
    return false;
}

ChatSendResult IdempotentChatSendRepository::retryingSend(const std::function<ChatSendResult()>& send) const
{
    // With delays {0, 2 s} there are at most three attempts: the first failure retries at once,
    // the second waits 2 s, and the third finds attempt 2 equal to the size and is rethrown. An
    // empty list means a single attempt.
    for (qsizetype attempt = 0;; ++attempt) {
        try {
            return send();
        } catch (const std::exception& error) {
            // The size test comes first and also keeps the `at(attempt)` below in range. A bare
            // `throw` keeps the error's original type for the caller.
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
    // Calls the overload of `base` that takes an id, since the one without it would not carry
    // clientMessageId. Capturing by reference is fine because the closure runs before this method
    // returns.
    return retryingSend([&] {
        return base->sendMessage(setId, conversationId, text, clientMessageId, attachments, requestChatTitle);
    });
}

ChatSendResult IdempotentChatSendRepository::sendMessage(const QString& setId, const QString& conversationId,
                                                         const QString& text, const QString& callerMessageId,
                                                         const std::optional<QList<ChatAttachment>>& attachments,
                                                         std::optional<bool> requestChatTitle)
{
    // The caller's id wins over the stored one and stays the same across retries.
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

// The qualified call bypasses both the forwarding override and `base`.
ChatScopeCapabilities IdempotentChatSendRepository::fetchCapabilities() { return ChatRepository::fetchCapabilities(); }

} // namespace sorvel
