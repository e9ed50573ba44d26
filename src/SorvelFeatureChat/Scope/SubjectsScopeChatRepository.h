#pragma once

#include "SorvelDomain/Repositories/ForwardingChatRepository.h"
#include "SorvelFeatureChat/Scope/ChatScope.h"

#include <memory>

namespace sorvel {

// The chat repository of an all-subjects or folder chat: a send without attachments carries the
// scope's subjects attachment when the server takes one (asked on every such send); everything
// else, edits and logged messages included, goes to `base` unchanged.
class SubjectsScopeChatRepository final : public ForwardingChatRepository {
public:
    SubjectsScopeChatRepository(std::shared_ptr<ChatRepository> base, ChatScope scope)
        : ForwardingChatRepository(std::move(base)), scope(std::move(scope))
    {
    }

    const ChatScope scope;

    // The caller's attachments, or the scope's attachment in place of none.
    std::optional<QList<ChatAttachment>> scopedAttachments(const std::optional<QList<ChatAttachment>>& attachments) const;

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
};

} // namespace sorvel
