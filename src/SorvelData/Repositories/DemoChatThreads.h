#pragma once

#include "SorvelDomain/Chat/ChatSendRecords.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <mutex>
#include <optional>

namespace sorvel {

// The chats of one demo session, per subject: the threads made in the order they were made, the
// titles given and the threads deleted (the built-in ones too), and the messages each thread
// gathered. Nothing is kept on disk, and a new session begins with none of it. Safe from any thread.
class DemoChatThreads {
public:
    // The id of the new thread, made at `createdAt`: "demo-made-" and eight lower-case characters of
    // a fresh UUID.
    QString addThread(const QString& setId, const std::optional<QString>& title, const QDateTime& createdAt);
    // The threads made for the subject and not deleted, with the titles last given.
    QList<ChatThread> threadsForSubject(const QString& setId) const;

    // The thread's title from now on.
    void rename(const QString& setId, const QString& threadId, const QString& title);
    // The title last given to the thread, if one was.
    std::optional<QString> title(const QString& setId, const QString& threadId) const;
    // Gone from every list of the subject, its messages with it.
    void remove(const QString& setId, const QString& threadId);
    bool isRemoved(const QString& setId, const QString& threadId) const;

    // Kept in the thread, after those it holds; one with the id of a kept message replaces it.
    void keep(const QString& setId, const QString& threadId, const QList<ChatMessage>& messages);
    // Replaces the kept message with that id; nothing when there is none.
    void update(const QString& setId, const QString& threadId, const ChatMessage& message);
    QList<ChatMessage> messages(const QString& setId, const QString& threadId) const;

private:
    static QString key(const QString& setId, const QString& threadId);

    mutable std::mutex mutex_;
    QList<ChatThread> threads_;
    QHash<QString, QString> titles_;
    QSet<QString> removed_;
    QHash<QString, QList<ChatMessage>> messages_;
};

} // namespace sorvel
