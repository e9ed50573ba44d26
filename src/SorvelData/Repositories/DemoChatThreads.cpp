#include "SorvelData/Repositories/DemoChatThreads.h"

#include <QUuid>

namespace sorvel {

std::shared_ptr<DemoChatThreads> DemoChatThreads::shared()
{
    static const auto threads = std::make_shared<DemoChatThreads>();
    return threads;
}

QString DemoChatThreads::addThread(const QString& setId, const std::optional<QString>& title)
{
    ChatThread thread;
    thread.id = QStringLiteral("demo-made-") + QUuid::createUuid().toString(QUuid::WithoutBraces).left(8).toLower();
    thread.setId = setId;
    thread.title = title;
    std::lock_guard lock(mutex_);
    threads_.append(thread);
    return thread.id;
}

QList<ChatThread> DemoChatThreads::threadsForSubject(const QString& setId) const
{
    std::lock_guard lock(mutex_);
    QList<ChatThread> threads;
    for (const ChatThread& thread : threads_) {
        if (thread.setId == setId)
            threads.append(thread);
    }
    return threads;
}

} // namespace sorvel
