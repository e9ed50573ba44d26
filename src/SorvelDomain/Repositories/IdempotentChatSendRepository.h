#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/ForwardingChatRepository.h"

#include <QList>
#include <chrono>
#include <exception>
#include <memory>

namespace sorvel {

// Sends one message of the learner so that the server stores it once: every attempt carries the
// same client message id, and a send that failed in transit is tried again after each of the
// delays. The chat makes one decorator per message it sends. Everything but the sends goes to
// `base` unchanged, except fetchCapabilities, which answers the port's default (nothing supported).
class IdempotentChatSendRepository final : public ForwardingChatRepository {
public:
    IdempotentChatSendRepository(std::shared_ptr<ChatRepository> base, QString clientMessageId,
                                 QList<std::chrono::nanoseconds> transientRetryDelays,
                                 std::shared_ptr<Clock> clock);

    // Sent on every attempt of the sends that take no client message id of their own.
    QString clientMessageId;
    // One entry per permitted retry: the wait before it. A zero entry retries at once.
    QList<std::chrono::nanoseconds> transientRetryDelays;
    std::shared_ptr<Clock> clock;

    // Timed out, connection lost, offline, host unreachable or unresolvable, and SorvelError::network.
    // Everything else, HTTP errors of any status and cancellation included, is final.
    static bool isTransientSendFailure(const std::exception& error);

    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle) override;
    ChatSendResult sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                               const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                               std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle) override;
    ChatScopeCapabilities fetchCapabilities() override;

private:
    // Calls `send` until it succeeds, fails for good, or the delays are used up; the last error
    // surfaces. Cancellation while waiting ends it with CancellationError.
    ChatSendResult retryingSend(const std::function<ChatSendResult()>& send) const;
};

} // namespace sorvel
