/*
 * Declares a chat repository that wraps another one, which lets decorators be stacked. If A wraps
 * B and B wraps C, a call that A does not override goes to B, and from there to C unless B
 * overrides it. Callers can hold the outermost layer as a plain ChatRepository, since virtual
 * dispatch finds the right override at each step. The only state is the pointer to the next layer.
 */
#pragma once

#include "SorvelDomain/Repositories/ChatRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingChatRepository : public ChatRepository {
public:
    // Inside the parentheses `base` names the parameter, which hides the member there, so the
    // caller's pointer is moved into the member without another reference count step. `explicit`
    // keeps a shared pointer from turning into a wrapper by implicit conversion. Null is not
    // rejected, so the caller has to pass a live repository.
    explicit ForwardingChatRepository(std::shared_ptr<ChatRepository> base) : base(std::move(base)) {}

    // Shares ownership, so the inner repository lives at least as long as this wrapper. `const`
    // fixes the pointer and not the repository: non-const operations can still be called through
    // it, but it cannot be reseated and the class has no usable assignment operator. Being public,
    // it also lets other code call the inner repository directly, which skips the overrides of any
    // decorator around it.
    const std::shared_ptr<ChatRepository> base;

    QList<ChatThread> listConversations(const QString& setId) override;
    QString createConversation(const QString& setId, const std::optional<QString>& title) override;
    ChatThread renameConversation(const QString& setId, const QString& conversationId, const QString& title) override;
    void deleteConversation(const QString& setId, const QString& conversationId) override;
    QList<ChatMessage> listMessages(const QString& setId, const QString& conversationId) override;
    ChatMessage logMessage(const QString& setId, const QString& conversationId, const std::optional<ChatRole>& role,
                           const QString& text, const std::optional<QList<ChatAttachment>>& attachments,
                           const std::optional<ChatMessagePayload>& ui) override;
    // A derived class that declares just one sendMessage hides the other three for calls made
    // through its own type, unless it adds a using-declaration for them. Calls through a
    // ChatRepository reference still see all four, and those not overridden go to `base`.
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
    ChatSendResult editMessage(const QString& setId, const QString& conversationId, const QString& messageId,
                               const QString& text, const std::optional<QList<ChatAttachment>>& attachments) override;
    ChatMessageUiUpdate updateMessageUi(const QString& setId, const QString& conversationId, const QString& messageId,
                                        const std::optional<ChatMessagePayload>& ui) override;
    AnyCodable::Object proposeAssessment(const QString& setId, const QString& conversationId,
                                         const AnyCodable::Object& command) override;
    AnyCodable::Object commitAssessment(const QString& setId, const QString& conversationId,
                                        const AnyCodable::Object& command) override;
    ChatFileChoiceResult confirmFileChoice(const QString& setId, const QString& conversationId,
                                           const QString& messageId, const QString& choiceId,
                                           const ChatFileChoicePick& pick, bool dontAskAgain) override;
    ChatActionDecisionResult decideAction(const QString& setId, const QString& conversationId,
                                          const QString& messageId, const ChatActionDecision& decision) override;
    ChatImageUpload uploadImage(const QString& setId, const QByteArray& data, const QString& fileName,
                                const QString& contentType) override;
    QString imageURL(const QString& setId, const QString& fileHash) override;
    ChatScopeCapabilities fetchCapabilities() override;
    // Can be const although it calls into `base`, because constness of the wrapper does not extend
    // to the object the pointer refers to.
    std::optional<QString> replyNote() const override;
    std::optional<QString> photoRefusal() const override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingChatRepository>,
              "ForwardingChatRepository forwards every operation of ChatRepository");

} // namespace sorvel
