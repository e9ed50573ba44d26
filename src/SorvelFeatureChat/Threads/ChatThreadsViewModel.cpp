#include "SorvelFeatureChat/Threads/ChatThreadsViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Repositories/ChatRepository.h"

#include <algorithm>

namespace sorvel {

ChatThreadsViewModel::ChatThreadsViewModel(ChatFeatureDependencies dependencies, QString setId, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId))
{
}

ChatThreadsViewModel::~ChatThreadsViewModel() { tasks_.cancelAll(); }

QList<ChatThread> ChatThreadsViewModel::sorted(QList<ChatThread> threads)
{
    std::stable_sort(threads.begin(), threads.end(), [](const ChatThread& a, const ChatThread& b) {
        if (!a.updatedAt || !b.updatedAt)
            return a.updatedAt.has_value() && !b.updatedAt.has_value();
        return *a.updatedAt > *b.updatedAt;
    });
    return threads;
}

void ChatThreadsViewModel::load()
{
    const quint64 load = ++startedLoads_;
    loading_ = true;
    errorMessage_.reset();
    emit changed();
    tasks_.add(runTask(
        this,
        [repository = dependencies_.chatRepository, setId = setId_] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("Chat"));
            return repository->listConversations(setId);
        },
        [this, load](const QList<ChatThread>& threads) {
            // A load started before a newer one that already answered says nothing new.
            if (load > appliedLoad_) {
                appliedLoad_ = load;
                QList<ChatThread> kept;
                for (const ChatThread& thread : threads)
                    if (!deleted_.contains(thread.id))
                        kept.append(thread);
                threads_ = sorted(kept);
            }
            if (load == startedLoads_)
                loading_ = false;
            emit changed();
        },
        [this, load](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            if (load == startedLoads_)
                loading_ = false;
            emit changed();
        }));
}

void ChatThreadsViewModel::deleteThread(const QString& threadId)
{
    errorMessage_.reset();
    emit changed();
    tasks_.add(runTask(
        this,
        [repository = dependencies_.chatRepository, setId = setId_, threadId] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("Chat"));
            repository->deleteConversation(setId, threadId);
        },
        [this, threadId] {
            deleted_.insert(threadId);
            threads_.removeIf([&](const ChatThread& thread) { return thread.id == threadId; });
            emit changed();
        },
        [this](const std::exception_ptr& error) {
            errorMessage_ = FeatureLog::userMessage(error);
            emit changed();
        }));
}

} // namespace sorvel

#include "moc_ChatThreadsViewModel.cpp"
