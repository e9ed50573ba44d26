#pragma once

#include "SorvelData/APIs/TovoCapabilitiesStore.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Chat/TovoProfile.h"
#include "SorvelDomain/Chat/TovoRecords.h"
#include "SorvelDomain/Core/AnyCodable.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <chrono>
#include <memory>
#include <optional>
#include <utility>

namespace sorvel {

// The tutor agent's REST endpoints under "tovo/": bootstrap and profile, threads, messages (list,
// send, edit, log, interface update), file-choice answers, action decisions and assessments. Answers
// the back end's own records; the repositories turn them into the chat's. One per signed-in session,
// copied into the repositories, which then share the one capabilities store that the bootstrap
// settles. Every call blocks; failures reach the caller unchanged unless a call says otherwise.
//
// Bodies: the keys are the field names; an absent optional field is left out.
struct TovoAPI {
    struct FileChoiceSetting {
        QString chatFileChoice;
        static FileChoiceSetting fromJson(const json::Value& value);
        QJsonValue toJson() const;
    };
    struct CreateThreadInput {
        std::optional<QString> title;
        std::optional<QString> kind;
        QJsonValue toJson() const;
    };
    struct SendMessageInput {
        QString text;
        // The same on every repeat of one send, so the server stores the message once.
        QString clientMessageId;
        std::optional<QList<ChatAttachment>> attachments;
        std::optional<QString> subjectId;
        std::optional<bool> requestChatTitle;
        std::optional<ChatTeachingStyle> teachingStyle;
        std::optional<bool> fileChoice;
        std::optional<bool> chatActions;
        QJsonValue toJson() const;
    };
    struct EditMessageInput {
        QString text;
        std::optional<QList<ChatAttachment>> attachments;
        std::optional<QString> subjectId;
        std::optional<bool> fileChoice;
        std::optional<bool> chatActions;
        QJsonValue toJson() const;
    };
    struct LogMessageInput {
        QString text;
        // "user", "assistant" or "system".
        std::optional<QString> role;
        std::optional<QList<ChatAttachment>> attachments;
        std::optional<QString> subjectId;
        std::optional<ChatMessagePayload> ui;
        QJsonValue toJson() const;
    };
    struct FileChoiceInput {
        QString choiceId;
        std::optional<QList<ChatFileRef>> files;
        std::optional<bool> none;
        std::optional<bool> all;
        std::optional<bool> dontAskAgain;
        QJsonValue toJson() const;
    };
    struct ActionDecisionInput {
        QString proposalId;
        QString decision;
        std::optional<QString> choice;
        qint64 revision = 0;
        QString clientOperationId;
        QJsonValue toJson() const;
    };

    struct ThreadsListResponse {
        QList<TovoThread> threads;
        std::optional<qint64> count;
        static ThreadsListResponse fromJson(const json::Value& value);
    };
    // The reply of a send and of an edit.
    struct SendMessageResponse {
        TovoMessageRecord user;
        TovoMessageRecord assistant;
        TovoQuota quota;
        static SendMessageResponse fromJson(const json::Value& value);
    };
    struct FileChoiceResponse {
        // The file-choice card as the server updated it.
        std::optional<TovoMessageRecord> card;
        TovoMessageRecord assistant;
        std::optional<TovoQuota> quota;
        static FileChoiceResponse fromJson(const json::Value& value);
    };
    // Read leniently: a member that does not decode is absent; only a reply that is no JSON
    // object fails.
    struct ActionDecisionResponse {
        std::optional<QString> outcome;
        std::optional<QString> error;
        std::optional<ChatMessagePayload> card;
        std::optional<TovoMessageRecord> message;
        static ActionDecisionResponse fromJson(const json::Value& value);
        bool operator==(const ActionDecisionResponse&) const = default;
    };

    static constexpr std::chrono::seconds defaultTimeout{60};
    // Sends and file-choice answers wait for the tutor's whole answer.
    static constexpr std::chrono::seconds longCallTimeout{90};
    static inline const QString proposeAssessmentPath = QStringLiteral("tovo/threads/${threadId}/assessment/propose");
    static inline const QString commitAssessmentPath = QStringLiteral("tovo/threads/${threadId}/assessment/commit");

    RestService rest;
    std::shared_ptr<TovoCapabilitiesStore> capabilities;

    // Settles the capabilities store before it answers: with the reply's capabilities (all false
    // when it has none), or with nothing when the read fails.
    TovoBootstrapResponse fetchBootstrap() const;
    TovoProfile fetchProfile() const;
    TovoProfile updateProfile(const TovoProfileUpdate& update) const;
    // The setting the server stored.
    QString updateFileChoice(const QString& value) const;
    ThreadsListResponse listThreads() const;
    TovoThread createThread(const std::optional<QString>& title, const std::optional<QString>& kind) const;
    TovoThread renameThread(const QString& threadId, const QString& title) const;
    // An empty reply is success.
    void deleteThread(const QString& threadId) const;
    QList<TovoMessageRecord> listMessages(const QString& threadId) const;
    // On a transport of its own with 90 s time-outs. When the body offers "chatActions" and the
    // server refuses that key, sent once more without it (same client message id). Never repeated
    // after a transport failure: the idempotent send decorator does that.
    SendMessageResponse sendMessage(const QString& threadId, const SendMessageInput& input) const;
    // The same single repeat without "chatActions".
    SendMessageResponse editMessage(const QString& threadId, const QString& messageId,
                                    const EditMessageInput& input) const;
    TovoMessageRecord logMessage(const QString& threadId, const LogMessageInput& input) const;
    // Without a payload the body is the empty object.
    TovoMessageRecord updateMessageUi(const QString& threadId, const QString& messageId,
                                      const std::optional<ChatMessagePayload>& ui) const;
    // On a transport of its own with 90 s time-outs. A refusal (4xx) becomes ServerRejectionError
    // with a fixed sentence, unless the server demands a newer client.
    FileChoiceResponse answerFileChoice(const QString& threadId, const QString& messageId,
                                        const FileChoiceInput& input) const;
    // The reply's status and body. The refusals 400, 402, 403, 404, 409, 410, 429 and 500 are
    // answered, not thrown (a body that does not read gives an empty response); a 2xx reply that
    // does not read throws "Unreadable body for POST <endpoint>".
    std::pair<qint64, ActionDecisionResponse> decideAction(const QString& threadId, const QString& messageId,
                                                           const ActionDecisionInput& input) const;
    // `path` is proposeAssessmentPath or commitAssessmentPath. The reply's "result"; nothing when it
    // is missing or null. A refusal with a server sentence becomes ServerRejectionError.
    std::optional<AnyCodable> postAssessment(const QString& path, const QString& threadId,
                                             const AnyCodable::Object& payload) const;

    // The server refused a body because it does not know the key "chatActions".
    static bool isChatActionsRefusal(const std::optional<QByteArray>& body);
};

} // namespace sorvel
