#pragma once

#include "SorvelData/APIs/TovoAPI.h"
#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDomain/Repositories/ChatRepository.h"

#include <QList>
#include <QString>

namespace sorvel {

// The tutor chat of the signed-in learner over the tutor API. The back end keeps one flat list of
// threads per user; this repository files each thread it creates under its subject in the
// preferences ("chat.subjectThreads.<uid>.<set id>", a JSON array of thread ids) and refuses, with
// SorvelError::unauthorized and before any request, every operation on a thread not filed under the
// subject named. The general chat (ChatThreadScope::allSubjects) lists every thread and refuses
// none. Image operations go to the chat image assets API, capabilities to the session's store.
class LiveChatRepository final : public ChatRepository {
public:
    LiveChatRepository(TovoAPI api, UserDefaultsStore userDefaults, QString uid);

    TovoAPI api;
    UserDefaultsStore userDefaults;
    QString uid;

    // The memory key of a subject's threads; a blank uid files under "anonymous".
    PreferenceKey subjectThreadsKey(const QString& setId) const;
    // The subject's filed thread ids, in filing order; empty when none or unreadable.
    QList<QString> subjectThreads(const QString& setId) const;

    using ChatRepository::sendMessage;
    QList<ChatThread> listConversations(const QString& setId) override;
    QString createConversation(const QString& setId, const std::optional<QString>& title) override;
    ChatThread renameConversation(const QString& setId, const QString& conversationId, const QString& title) override;
    void deleteConversation(const QString& setId, const QString& conversationId) override;
    QList<ChatMessage> listMessages(const QString& setId, const QString& conversationId) override;
    ChatMessage logMessage(const QString& setId, const QString& conversationId, const std::optional<ChatRole>& role,
                           const QString& text, const std::optional<QList<ChatAttachment>>& attachments,
                           const std::optional<ChatMessagePayload>& ui) override;
    // A new lower-case client message id and the direct teaching style.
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
    // Waits for the session's bootstrap.
    ChatScopeCapabilities fetchCapabilities() override;

private:
    void rememberThread(const QString& threadId, const QString& setId) const;
    void forgetThread(const QString& setId, const QString& threadId) const;
    void requireSubjectThread(const QString& setId, const QString& threadId) const;
    void storeSubjectThreads(const QString& setId, const QList<QString>& threadIds) const;
    std::optional<bool> fileChoiceFlag(const std::optional<QList<ChatAttachment>>& attachments) const;
    std::optional<bool> chatActionsFlag() const;
    ChatSendResult send(const QString& setId, const QString& conversationId, const QString& text,
                        const QString& clientMessageId, const std::optional<QList<ChatAttachment>>& attachments,
                        std::optional<bool> requestChatTitle, std::optional<ChatTeachingStyle> teachingStyle);
};

} // namespace sorvel
