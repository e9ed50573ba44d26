#pragma once

#include "SorvelData/DocumentDatabase/DocumentValue.h"
#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Subjects/ProcessingGeneration.h"

#include <QList>
#include <QString>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace sorvel {

// Watches the user's state document (users/{uid}) and hands on its running generation jobs,
// newest first, each time the document changes. Callbacks run on the database's delivery thread,
// in order; none starts after cancel() returns (unless cancel() was called from one). Destroying
// the listener cancels it.
class UserStateListener {
public:
    using UpdateHandler = std::function<void(const QList<ProcessingGeneration>&)>;
    using FailureHandler = std::function<void(const std::exception& error)>;

    explicit UserStateListener(std::function<void()> cancelFn);
    ~UserStateListener();
    UserStateListener(const UserStateListener&) = delete;
    UserStateListener& operator=(const UserStateListener&) = delete;

    // Nothing, after the skip event, when the hosted services are not configured. Jobs that
    // started more than `maxAgeSeconds` before the clock's now (or at no readable time) are left out.
    // A uid the database refuses as a document id (empty, holding "/") throws DocumentDatabaseError.
    static std::unique_ptr<UserStateListener> listen(qint64 maxAgeSeconds, const QString& uid, UpdateHandler onUpdate,
                                                     FailureHandler onFailure, std::shared_ptr<Clock> clock,
                                                     const HostedServices& app = HostedServices::shared());

    // Removes the registration, once, whatever the number of calls and threads.
    void cancel();

    // The document's jobs (nothing for a missing document), filtered by age and sorted.
    static QList<ProcessingGeneration> processingGenerations(const std::optional<DocumentFields>& document,
                                                             qint64 maxAgeSeconds, const QDateTime& now);
    // One "processingGenerations" entry; its start is nothing when no readable time is stored.
    static std::pair<ProcessingGeneration, bool> decodeGeneration(const QString& id, const DocumentFields& entry);
    // A timestamp, or seconds since 1970 as a number or a numeric text.
    static std::optional<QDateTime> readDate(const DocumentValue* value);
    // An integer, a number cut toward zero, or a decimal integer text.
    static std::optional<qint64> readInt(const DocumentValue* value);

private:
    std::mutex lock_;
    std::function<void()> cancelFn_;
};

} // namespace sorvel
