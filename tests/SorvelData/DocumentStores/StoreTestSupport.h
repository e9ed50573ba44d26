/*
 * Gives the document store tests a common fixture and short value builders. One app is configured
 * with an in-memory database and another is left unconfigured, so a test can provoke either a
 * configuration error or, through refuse, a database error. A fault hook on the database counts
 * reads and throws for refused paths. Tests put documents in and read them back without going
 * through the store under test.
 */
#pragma once

#include "SorvelData/DocumentDatabase/FirebaseBootstrap.h"
#include "SorvelData/DocumentDatabase/InMemoryDocumentDatabase.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "support/LogCapture.h"

#include <QTimeZone>
#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace sorvel::testing {

// Short builders of stored values.
inline DocumentValue str(const QString& value) { return DocumentValue::string(value); }
inline DocumentValue integer(qint64 value) { return DocumentValue::integer(value); }
inline DocumentValue number(double value) { return DocumentValue::number(value); }
inline DocumentValue boolean(bool value) { return DocumentValue::boolean(value); }
inline DocumentValue map(DocumentFields value) { return DocumentValue::map(std::move(value)); }
inline DocumentValue array(DocumentValue::Array value) { return DocumentValue::array(std::move(value)); }
inline DocumentValue stamp(const QDateTime& value) { return DocumentValue::timestamp(value); }
inline DocumentValue nil() { return DocumentValue::null(); }

// Fixed to UTC so that expected times do not depend on the machine's time zone.
inline QDateTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
}

// The stores over an in-memory database behind a configured app, and an app never configured.
class DocumentStoreTest : public ::testing::Test {
protected:
    DocumentStoreTest()
    {
        app.configure(ServiceOptions{.apiKey = "key", .projectId = "sorvel-test", .googleAppId = "1:app", .bundleId = {}, .entries = {}},
                      database);
        // The hook captures this, so the database must not be used once the fixture is gone.
        database->setFaultHook([this](InMemoryDocumentDatabase::Operation operation, const QString& path) {
            // Counted before the refusal check, since the throw below would skip it. Commits are
            // not counted.
            if (operation == InMemoryDocumentDatabase::Operation::get || operation == InMemoryDocumentDatabase::Operation::query)
                ++reads;
            if (refusal && path.startsWith(refusal->first))
                throw DocumentDatabaseError(refusal->second, QStringLiteral("refused"));
        });
    }

    // Commits directly to the database, so tests can store malformed documents that a store would
    // not write. It throws too while a refusal covers the path.
    void put(const DocumentPath& path, const DocumentFields& fields) const
    {
        WriteFields write;
        for (auto it = fields.cbegin(); it != fields.cend(); ++it)
            write.insert(it.key(), it.value());
        WriteBatch batch;
        batch.set(path, write);
        database->commit(batch);
    }
    std::optional<DocumentFields> stored(const DocumentPath& path) const { return database->get(path, DocumentSource::server).fields; }

    // Every operation whose logged path starts with `prefix` fails with `code`.
    void refuse(const QString& prefix, DocumentDatabaseError::Code code) { refusal = {prefix, code}; }
    void stopRefusing() { refusal.reset(); }

    // The call throws SorvelError.notConfigured naming "Firebase".
    static void expectNotConfigured(const std::function<void()>& call)
    {
        // If the call returns, the failure is recorded; an exception of another type is not caught
        // here and fails the test through GoogleTest.
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const SorvelError& error) {
            EXPECT_EQ(error.errorCase(), SorvelError::Case::notConfigured);
            EXPECT_EQ(error.text(), QStringLiteral("Firebase"));
        }
    }
    // The call throws the client's error with this code.
    static void expectDatabaseError(DocumentDatabaseError::Code code, const std::function<void()>& call)
    {
        try {
            call();
            ADD_FAILURE() << "no error";
        } catch (const DocumentDatabaseError& error) {
            EXPECT_EQ(error.code(), code);
        }
    }

    // Declared before the database, whose initializer uses it; members are initialized in
    // declaration order.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    std::shared_ptr<InMemoryDocumentDatabase> database = std::make_shared<InMemoryDocumentDatabase>(clock);
    HostedServices app;
    HostedServices unconfigured;
    LogCapture log;
    // Reads (gets and queries) that reached the database, including refused ones.
    std::atomic<int> reads{0};
    // Holds one path prefix and its error code, so a second refuse replaces the first; empty means
    // nothing is refused.
    std::optional<std::pair<QString, DocumentDatabaseError::Code>> refusal;
};

} // namespace sorvel::testing
