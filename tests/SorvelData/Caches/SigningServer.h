/*
 * Stands in for the batch signing endpoint, so a test can script the answers and inspect what was
 * asked. Each request is recorded with its keys and lifetime, then either failed on demand or
 * answered through `sign`. Set `sign` before the first request with items, since calling an empty
 * std::function throws. Point a client at the server with `rest()`.
 */
#pragma once

#include "SorvelData/Rest/RestService.h"
#include "support/LoopbackServer.h"

#include <QJsonArray>
#include <functional>
#include <mutex>
#include <optional>

namespace sorvel::testing {

// A signing endpoint on loopback: every item key is passed to `sign`, which answers the storage
// path and the expiry (ms) to report, or nothing for a path the server cannot find.
class SigningServer {
public:
    struct Signed {
        QString storagePath;
        qint64 expiresAt;
        QString url;
    };
    std::function<std::optional<Signed>(const QString& key)> sign;
    // Fail the n-th request (1-based) with a 500; 0 never fails.
    int failRequest = 0;

    SigningServer()
    {
        // The handler keeps `this`; the mutex member makes the class immovable, so that pointer
        // holds for the object's lifetime.
        server.handleRegex("POST", "/api/flashcard-sets/[^/]+/assets/urls:batch", [this](const auto& request, auto& response) {
            const QJsonObject body = json::parseOrThrow(QByteArray::fromStdString(request.body)).toObject();
            int number = 0;
            {
                // The lock covers the recording alone; `sign` runs outside it.
                std::lock_guard lock(mutex);
                batches.append(QList<QString>());
                for (const QJsonValue& item : body["items"].toArray())
                    batches.last().append(item["key"].toString());
                // Taken after the append, so numbering starts at 1 and a `failRequest` of 0
                // matches nothing. A request about to fail is counted too.
                number = int(batches.size());
                ttls.append(body["ttlSeconds"].toInteger());
            }
            if (number == failRequest) {
                response.status = 500;
                response.setContent(R"({"error":"boom"})", "application/json");
                return;
            }
            QJsonArray results;
            for (const QJsonValue& item : body["items"].toArray()) {
                // A key without an answer is simply left out of the results; "notFound" stays
                // empty.
                if (auto s = sign(item["key"].toString()))
                    results.append(QJsonObject{{"storagePath", s->storagePath}, {"url", s->url}, {"expiresAt", s->expiresAt}});
            }
            response.setContent(json::toCompactJson(QJsonObject{{"results", results}, {"notFound", QJsonArray()}}).toStdString(),
                                 "application/json");
        });
    }

    RestService rest() const
    {
        BuildConfig config;
        config.environment = BuildConfig::EnvironmentName::development;
        config.apiBaseURL = server.baseUrl();
        config.uploadsBaseURL = server.baseUrl();
        return RestService(config, FunctionTokenProvider::make([](bool) { return std::optional<QString>("token"); }), "test",
                           Clock::system());
    }

    QList<QList<QString>> requests() const
    {
        // Returns a copy, so a caller's list does not change when later requests arrive.
        std::lock_guard lock(mutex);
        return batches;
    }

    LoopbackServer server;
    mutable std::mutex mutex;
    QList<QList<QString>> batches;
    QList<qint64> ttls;
};

} // namespace sorvel::testing
