/*
 * Gives database tests two interchangeable backends, one in memory and one speaking REST to a
 * loopback server. Both offer the same member names, so one test template can drive either. After
 * attaching a listener a test calls `listenerAttached`, and after a commit `letListenersPoll`;
 * these do nothing in memory, but move the manual clock or wait for polling over REST. `Recorder`
 * gathers deliveries across threads and `eventually` waits for them.
 */
#pragma once

#include "SorvelData/DocumentDatabase/InMemoryDocumentDatabase.h"
#include "SorvelData/DocumentDatabase/RestDocumentDatabase.h"
#include "support/FirestoreLoopbackServer.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace sorvel::testing {

// Waits in real time, polling, until `condition` holds.
template <class Condition>
bool eventually(Condition condition, std::chrono::milliseconds timeout = std::chrono::seconds(30))
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        // Checked after the condition, so the condition is tried at least once even with a timeout
        // of zero.
        if (timer.elapsed() > timeout.count())
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Collects what a listener delivers, from whichever thread it comes.
template <class Snapshot>
class Recorder {
public:
    // The mutex makes a Recorder non-copyable, so a listener has to refer to it, and it must
    // outlive that listener.
    void operator()(const Snapshot& snapshot)
    {
        std::lock_guard lock(mutex_);
        snapshots_.append(snapshot);
    }
    void fail(const DocumentDatabaseError& error)
    {
        std::lock_guard lock(mutex_);
        errors_.append(error.numericCode());
    }
    QList<Snapshot> snapshots() const
    {
        std::lock_guard lock(mutex_);
        return snapshots_;
    }
    QList<int> errors() const
    {
        std::lock_guard lock(mutex_);
        return errors_;
    }
    // Each poll takes the lock and copies the list, so the caller must not hold the lock. The
    // result is false if the count is not reached within 30 s.
    bool waitForSnapshots(qsizetype count) const { return eventually([&] { return snapshots().size() >= count; }); }

private:
    mutable std::mutex mutex_;
    QList<Snapshot> snapshots_;
    QList<int> errors_;
};

// The in-memory implementation: listeners hear of commits at once.
struct InMemoryBackend {
    static constexpr const char* name = "InMemory";
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<InMemoryDocumentDatabase> database = std::make_shared<InMemoryDocumentDatabase>(clock);

    DocumentDatabase& db() { return *database; }
    void refuse(const QString& loggedPathPrefix, DocumentDatabaseError::Code code)
    {
        // Captures by value because the hook runs after this call has returned. The match is a
        // plain text prefix: "sets/a" also refuses "sets/ab".
        database->setFaultHook([=](InMemoryDocumentDatabase::Operation, const QString& path) {
            if (path.startsWith(loggedPathPrefix))
                throw DocumentDatabaseError(code, {});
        });
    }
    void goOffline()
    {
        database->setFaultHook([](InMemoryDocumentDatabase::Operation, const QString&) {
            throw DocumentDatabaseError(DocumentDatabaseError::Code::unavailable, {});
        });
    }
    // Nothing to wait for: listeners here hear of a commit at once, without polling.
    void listenerAttached() {}
    void letListenersPoll(int = 1) {}
    qsizetype requestCount() const { return 0; }
};

// The REST implementation against the loopback protocol server; listeners poll on the manual clock.
struct RestBackend {
    static constexpr const char* name = "Rest";
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    FirestoreLoopbackServer server{clock};
    std::shared_ptr<RestDocumentDatabase> database = std::make_shared<RestDocumentDatabase>(
        settings(server.host()), FunctionTokenProvider::make([](bool) { return std::optional<QString>("id-token"); }),
        HttpTransport::shared(), clock);
    // Running total of sleeps that listeners should have requested. Two attached listeners make 2,
    // and one `letListenersPoll(2)` makes 4.
    qsizetype expectedSleeps = 0;

    static RestDocumentDatabaseSettings settings(const QUrl& host)
    {
        RestDocumentDatabaseSettings settings;
        settings.host = host;
        settings.projectId = QStringLiteral("demo-project");
        return settings;
    }

    DocumentDatabase& db() { return *database; }
    void refuse(const QString& loggedPathPrefix, DocumentDatabaseError::Code code)
    {
        // Just two refusals exist on the wire: any code other than permissionDenied is sent as 400
        // INVALID_ARGUMENT.
        const int status = code == DocumentDatabaseError::Code::permissionDenied ? 403 : 400;
        const QString name = code == DocumentDatabaseError::Code::permissionDenied ? QStringLiteral("PERMISSION_DENIED")
                                                                                    : QStringLiteral("INVALID_ARGUMENT");
        server.refuse(loggedPathPrefix, status, name, QStringLiteral("Missing or insufficient permissions."));
    }
    void goOffline() { server.http().stop(); }
    // A new listener has made its first poll and sleeps.
    void listenerAttached() { waitForSleeps(++expectedSleeps); }
    // Every attached listener polls once more and sleeps again.
    void letListenersPoll(int listeners = 1)
    {
        // Advancing wakes the sleepers, and the wait then lasts until they sleep again.
        // `listeners` must match the number attached: too few may return before the last poll, too
        // many runs into the timeout.
        clock->advance(std::chrono::seconds(60));
        expectedSleeps += listeners;
        waitForSleeps(expectedSleeps);
    }
    void waitForSleeps(qsizetype count) const
    {
        // Compares with >= because the list of requested sleeps may already have grown past the
        // count. A timeout fails the test but does not stop it.
        EXPECT_TRUE(eventually([&] { return clock->requestedSleeps().size() >= count; }));
    }
    qsizetype requestCount() { return qsizetype(server.http().requestCount()); }
};

} // namespace sorvel::testing
