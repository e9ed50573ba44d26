#pragma once

#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <functional>
#include <optional>

namespace sorvel {

// A subject's past conversations, newest change first (undated ones last, the repository's order
// kept among equals), with deleting. Loads may overlap: the newest load started wins over older
// ones, and no load brings back a conversation deleted here. Lives on the GUI thread; the
// repository calls run on the worker pool.
class ChatThreadsViewModel final : public QObject {
    Q_OBJECT
public:
    ChatThreadsViewModel(ChatFeatureDependencies dependencies, QString setId, QObject* parent = nullptr);
    ~ChatThreadsViewModel() override;

    const ChatFeatureDependencies& dependencies() const { return dependencies_; }
    const QString& setId() const { return setId_; }
    bool isLoading() const { return loading_; }
    const std::optional<QString>& errorMessage() const { return errorMessage_; }
    const QList<ChatThread>& threads() const { return threads_; }

    void load();
    // `done` hears whether the conversation was deleted, also after the model has gone.
    void deleteThread(const QString& threadId, std::function<void(bool deleted)> done = {});

    // Latest `updatedAt` first, a stable sort.
    static QList<ChatThread> sorted(QList<ChatThread> threads);

signals:
    void changed();

private:
    const ChatFeatureDependencies dependencies_;
    const QString setId_;
    bool loading_ = false;
    std::optional<QString> errorMessage_;
    QList<ChatThread> threads_;
    quint64 startedLoads_ = 0;
    quint64 appliedLoad_ = 0;
    QSet<QString> deleted_;
    TaskBag tasks_; // last member
};

} // namespace sorvel
