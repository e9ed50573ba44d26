/*
 * Holds made threads, given titles, removal marks and messages in separate containers, joined only
 * when read. Titles, marks and messages are filed under subject and thread id, so they also serve
 * a thread that is not in `threads_`. Each public method locks `mutex_` itself, so none may call
 * another while holding it.
 */
#include "SorvelData/Repositories/DemoChatThreads.h"

#include <QUuid>

namespace sorvel {

// The line break keeps pairs apart: ("a", "bc") and ("ab", "c") would otherwise both give "abc".
QString DemoChatThreads::key(const QString& setId, const QString& threadId) { return setId + QLatin1Char('\n') + threadId; }

QString DemoChatThreads::addThread(const QString& setId, const std::optional<QString>& title, const QDateTime& createdAt)
{
    ChatThread thread;
    thread.id = QStringLiteral("demo-made-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    thread.setId = setId;
    thread.title = title;
    thread.createdAt = createdAt;
    thread.updatedAt = createdAt;
    std::lock_guard lock(mutex_);
    threads_.append(thread);
    return thread.id;
}

QList<ChatThread> DemoChatThreads::threadsForSubject(const QString& setId) const
{
    std::lock_guard lock(mutex_);
    QList<ChatThread> threads;
    // Iterates by copy: the given title goes on the returned thread, while the stored one keeps
    // the title it was made with.
    for (ChatThread thread : threads_) {
        const QString id = key(setId, thread.id);
        if (thread.setId != setId || removed_.contains(id))
            continue;
        if (const auto given = titles_.constFind(id); given != titles_.cend()) {
            thread.title = *given;
            thread.titleManuallySet = true;
        }
        threads.append(thread);
    }
    return threads;
}

void DemoChatThreads::rename(const QString& setId, const QString& threadId, const QString& title)
{
    std::lock_guard lock(mutex_);
    titles_.insert(key(setId, threadId), title);
}

std::optional<QString> DemoChatThreads::title(const QString& setId, const QString& threadId) const
{
    std::lock_guard lock(mutex_);
    const auto given = titles_.constFind(key(setId, threadId));
    return given == titles_.cend() ? std::nullopt : std::optional(*given);
}

void DemoChatThreads::remove(const QString& setId, const QString& threadId)
{
    std::lock_guard lock(mutex_);
    // The mark alone hides the thread; its entry in `threads_` and any given title stay.
    removed_.insert(key(setId, threadId));
    messages_.remove(key(setId, threadId));
}

bool DemoChatThreads::isRemoved(const QString& setId, const QString& threadId) const
{
    std::lock_guard lock(mutex_);
    return removed_.contains(key(setId, threadId));
}

void DemoChatThreads::keep(const QString& setId, const QString& threadId, const QList<ChatMessage>& messages)
{
    std::lock_guard lock(mutex_);
    QList<ChatMessage>& kept = messages_[key(setId, threadId)];
    for (const ChatMessage& message : messages) {
        // A replaced message keeps its position. Two messages with one id in the same call leave
        // the later one.
        const auto same = std::find_if(kept.begin(), kept.end(), [&](const ChatMessage& each) { return each.id == message.id; });
        if (same != kept.end())
            *same = message;
        else
            kept.append(message);
    }
}

void DemoChatThreads::update(const QString& setId, const QString& threadId, const ChatMessage& message)
{
    std::lock_guard lock(mutex_);
    QList<ChatMessage>& kept = messages_[key(setId, threadId)];
    const auto same = std::find_if(kept.begin(), kept.end(), [&](const ChatMessage& each) { return each.id == message.id; });
    if (same != kept.end())
        *same = message;
}

QList<ChatMessage> DemoChatThreads::messages(const QString& setId, const QString& threadId) const
{
    std::lock_guard lock(mutex_);
    // An unknown thread gives an empty list. The result is a copy, usable after the lock is
    // released.
    return messages_.value(key(setId, threadId));
}

} // namespace sorvel
