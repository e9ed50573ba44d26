#pragma once

// `ChatRepository` as a gmock of the operations without a default body: whatever a test does not expect
// answers an empty value, and the defaults are the port's own.

#include "SorvelDomain/Repositories/ChatRepository.h"

#include <gmock/gmock.h>

namespace sorvel::testing {

using Attachments = std::optional<QList<ChatAttachment>>;

class ChatRepositoryMock : public ChatRepository {
public:
    using ChatRepository::sendMessage;
    ChatRepositoryMock();
    // Out of line, with the nice mock's instantiation, so the mocked methods are compiled once
    // rather than in every test that creates one.
    ~ChatRepositoryMock() override;

    MOCK_METHOD(QList<ChatThread>, listConversations, (const QString&), (override));
    MOCK_METHOD(QString, createConversation, (const QString&, const std::optional<QString>&), (override));
    MOCK_METHOD(ChatThread, renameConversation, (const QString&, const QString&, const QString&), (override));
    MOCK_METHOD(void, deleteConversation, (const QString&, const QString&), (override));
    MOCK_METHOD(QList<ChatMessage>, listMessages, (const QString&, const QString&), (override));
    MOCK_METHOD(ChatMessage, logMessage,
                (const QString&, const QString&, const std::optional<ChatRole>&, const QString&, const Attachments&,
                 const std::optional<ChatMessagePayload>&),
                (override));
    MOCK_METHOD(ChatSendResult, sendMessage,
                (const QString&, const QString&, const QString&, const Attachments&, std::optional<bool>), (override));
    MOCK_METHOD(ChatSendResult, editMessage,
                (const QString&, const QString&, const QString&, const QString&, const Attachments&), (override));
    MOCK_METHOD(ChatMessageUiUpdate, updateMessageUi,
                (const QString&, const QString&, const QString&, const std::optional<ChatMessagePayload>&),
                (override));
};

// Uninteresting calls answer the default action silently.
using MockChatRepository = ::testing::NiceMock<ChatRepositoryMock>;

} // namespace sorvel::testing

extern template class ::testing::NiceMock<sorvel::testing::ChatRepositoryMock>;
