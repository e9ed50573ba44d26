#pragma once

#include "SorvelDomain/Chat/ChatSendRecords.h"

#include <QList>
#include <QString>
#include <memory>
#include <mutex>
#include <optional>

namespace sorvel {

// The threads made during a demo run, per subject, in the order they were made. Nothing is kept
// on disk. Safe from any thread.
class DemoChatThreads {
public:
    // The process's one list.
    static std::shared_ptr<DemoChatThreads> shared();

    // The id of the new thread: "demo-made-" and eight lower-case characters of a fresh UUID.
    QString addThread(const QString& setId, const std::optional<QString>& title);
    QList<ChatThread> threadsForSubject(const QString& setId) const;

private:
    mutable std::mutex mutex_;
    QList<ChatThread> threads_;
};

} // namespace sorvel
