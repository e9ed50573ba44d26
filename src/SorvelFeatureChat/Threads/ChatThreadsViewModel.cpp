/*
 * Fetches, sorts and deletes conversations, announcing its state changes with changed. Each load
 * takes a number from startedLoads_, and appliedLoad_ holds the highest number whose answer was
 * applied; comparing against the two decides whether an answer replaces the list and whether
 * loading is over. Ids deleted here go into deleted_, which filters the answers of loads that
 * arrive later.
 */
#include "SorvelFeatureChat/Threads/ChatThreadsViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Repositories/ChatRepository.h"

#include <QCoreApplication>
#include <QPointer>
#include <algorithm>

namespace sorvel {

ChatThreadsViewModel::ChatThreadsViewModel(ChatFeatureDependencies dependencies, QString setId, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), setId_(std::move(setId))
{
}

ChatThreadsViewModel::~ChatThreadsViewModel() { tasks_.cancelAll(); }

QList<ChatThread> ChatThreadsViewModel::sorted(QList<ChatThread> threads)
{
    // Two undated threads compare false both ways, so they count as equal and the stable sort
    // leaves them in the order given.
    std::stable_sort(threads.begin(), threads.end(), [](const ChatThread& a, const ChatThread& b) {
        if (!a.updatedAt || !b.updatedAt)
            return a.updatedAt.has_value() && !b.updatedAt.has_value();
        return *a.updatedAt > *b.updatedAt;
    });
    return threads;
}

void ChatThreadsViewModel::load()
{
    // Example: loads 1 and 2 run together. If 2 answers first, appliedLoad_ is 2, loading ends,
    // and the list from 1 is dropped. If 1 answers first, it fills the list, but loading stays on
    // until 2 answers.
    const quint64 load = ++startedLoads_;
    loading_ = true;
    errorMessage_.reset();
    emit changed();
    tasks_.add(runTask(
        this,
        [repository = dependencies_.chatRepository, setId = setId_] {
            // Thrown inside the task, so a missing repository takes the same path to errorMessage_
            // as a failed request.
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

void ChatThreadsViewModel::deleteThread(const QString& threadId, std::function<void(bool deleted)> done)
{
    errorMessage_.reset();
    emit changed();
    // Not cancelled with the model: a deletion asked for finishes, and `done` hears of it, even
    // when the list has gone meanwhile.
    QPointer<ChatThreadsViewModel> self(this);
    runTask(
        QCoreApplication::instance(),
        [repository = dependencies_.chatRepository, setId = setId_, threadId] {
            if (!repository)
                throw SorvelError::notConfigured(QStringLiteral("Chat"));
            repository->deleteConversation(setId, threadId);
        },
        [self, threadId, done] {
            if (self) {
                // Remembered after the row is gone, because a load that read the list before the
                // deletion can still answer with this conversation in it.
                self->deleted_.insert(threadId);
                self->threads_.removeIf([&](const ChatThread& thread) { return thread.id == threadId; });
                emit self->changed();
            }
            if (done)
                done(true);
        },
        [self, done](const std::exception_ptr& error) {
            if (self) {
                self->errorMessage_ = FeatureLog::userMessage(error);
                emit self->changed();
            }
            if (done)
                done(false);
        });
}

} // namespace sorvel

#include "moc_ChatThreadsViewModel.cpp"
