#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Chat/ChatMessage.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// What a chat is about: every subject, one subject, one file of a subject (by content hash) or a
// library folder and its subjects. Texts compare by canonical equivalence and hash alike.
struct ChatScope {
    struct All {};
    struct Subject {
        QString setId;
        QString name;
    };
    struct File {
        QString setId;
        QString subjectName;
        QString fileHash;
        QString fileName;
    };
    struct Folder {
        QString folderId;
        QString name;
        QList<QString> subjectIds;
    };
    std::variant<All, Subject, File, Folder> value;

    static ChatScope all() { return {All{}}; }
    static ChatScope subject(QString setId, QString name) { return {Subject{std::move(setId), std::move(name)}}; }
    static ChatScope file(QString setId, QString subjectName, QString fileHash, QString fileName)
    {
        return {File{std::move(setId), std::move(subjectName), std::move(fileHash), std::move(fileName)}};
    }
    static ChatScope folder(QString folderId, QString name, QList<QString> subjectIds)
    {
        return {Folder{std::move(folderId), std::move(name), std::move(subjectIds)}};
    }

    // The name shown for the chat: the subject's, the file's, the folder's, or "All subjects".
    QString label() const;
    // The subject of a subject or file chat; nothing for a chat over several subjects.
    std::optional<QString> setId() const;
    // What repositories receive as the subject: the set id, or the empty text for several subjects.
    QString repositorySetId() const { return setId().value_or(QString()); }
    bool isMultiSubject() const { return !setId().has_value(); }
    // The composer attachments that stand for the scope when another screen opens a chat on it.
    QList<ChatAttachment> scopeAttachments() const;
    // The attachment that tells the server which subjects a message of an all-subjects or folder
    // chat is about; nothing when not enabled, for a folder without subjects and for one subject.
    std::optional<ChatAttachment> subjectsScopeAttachment(bool enabled) const;

    bool operator==(const ChatScope& other) const;
};

size_t qHash(const ChatScope& scope, size_t seed = 0);

// The attachments a stored user message is sent again with: a message that carries only a scope
// record goes with one attachment of that scope; otherwise its own attachments.
std::optional<QList<ChatAttachment>> effectiveAttachments(const ChatMessage& message);

// The dependencies a chat keeps for its life: a chat over several subjects talks to the server
// through SubjectsScopeChatRepository and records no study activity; other chats keep them as
// they are. Nothing is wrapped twice.
ChatFeatureDependencies scopedDependencies(const ChatScope& scope, const ChatFeatureDependencies& dependencies);

} // namespace sorvel
