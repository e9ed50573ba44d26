#pragma once

#include "SorvelData/Rest/APIClient.h"
#include "SorvelData/Rest/EmptyResponse.h"
#include "SorvelData/Rest/ExchangeObserver.h"
#include "SorvelData/Rest/HTTPError.h"
#include "SorvelData/Rest/HTTPMethod.h"
#include "SorvelData/Rest/RestOverride.h"
#include "SorvelData/Rest/TokenProvider.h"
#include "SorvelDomain/Core/BuildConfig.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QSet>
#include <QString>
#include <chrono>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>

namespace sorvel {

// The one road of every REST call: builds an authenticated request under "/api/" on one of the
// two configured base URLs from an endpoint template and parameters, sends it, re-sends once with a
// forced token after a 401, retries transient and readiness-gate failures (typed requests), and
// decodes the reply. After each successful exchange it tells the injected observer, if any (the
// slow-request report lives there). A plain value: copies share only immutable parts and the
// injected services, and any thread may use one at once. Every call blocks; call it on a worker
// thread.
class RestService {
public:
    using Params = QMap<QString, QString>;

    RestService(BuildConfig config, std::shared_ptr<TokenProvider> tokenProvider, QString clientVersion,
                std::shared_ptr<Clock> clock);

    BuildConfig config;
    APIClient client;
    std::shared_ptr<TokenProvider> tokenProvider; // null: no token can be had
    QString clientVersion;
    QList<std::chrono::nanoseconds> transientRetryBackoffNanoseconds{std::chrono::milliseconds(500),
                                                                     std::chrono::milliseconds(1500)};
    QList<std::chrono::nanoseconds> readinessGateBackoffNanoseconds{
        std::chrono::seconds(1), std::chrono::milliseconds(2500), std::chrono::seconds(5)};
    // Waits between attempts and their jitter; injectable so tests need no real waiting.
    std::shared_ptr<Clock> clock;
    std::shared_ptr<RandomSource> random = RandomSource::system();
    // Told about every successful exchange; null: nobody is.
    std::shared_ptr<const ExchangeObserver> observer;

    // One exchange (plus at most one re-send after a 401); no decoding and no other retry.
    HttpReply performRequest(const QString& endpoint, HTTPMethod method, const std::optional<QByteArray>& body,
                            const Params& params, const RestOverride& override) const;

    // ---- typed requests ----

    // Typed request with the method given and an already encoded body.
    template <class Reply>
    Reply send(const QString& endpoint, HTTPMethod method, const std::optional<QByteArray>& body = std::nullopt,
               const Params& params = {}, const RestOverride& override = {}) const
    {
        return decodeReply<Reply>(performWithRetry(endpoint, method, body, params, override), method, endpoint);
    }

    template <class Reply>
    Reply get(const QString& endpoint, const Params& params = {}, const RestOverride& override = {}) const
    {
        return send<Reply>(endpoint, HTTPMethod::get, std::nullopt, params, override);
    }

    // DELETE (`delete` is a C++ keyword).
    template <class Reply>
    Reply delete_(const QString& endpoint, const Params& params = {}, const RestOverride& override = {}) const
    {
        return send<Reply>(endpoint, HTTPMethod::delete_, std::nullopt, params, override);
    }

    // The body record is encoded once, before the first attempt; an encoding failure is thrown
    // before anything is sent. Without a body no body is sent.
    template <class Reply, class Body>
    Reply put(const QString& endpoint, const std::optional<Body>& body, const Params& params = {},
              const RestOverride& override = {}) const
    {
        return send<Reply>(endpoint, HTTPMethod::put, encodeBody(body), params, override);
    }

    template <class Reply, class Body>
    Reply post(const QString& endpoint, const std::optional<Body>& body, const Params& params = {},
               const RestOverride& override = {}) const
    {
        return send<Reply>(endpoint, HTTPMethod::post, encodeBody(body), params, override);
    }

    template <class Reply, class Body>
    Reply patch(const QString& endpoint, const std::optional<Body>& body, const Params& params = {},
                const RestOverride& override = {}) const
    {
        return send<Reply>(endpoint, HTTPMethod::patch, encodeBody(body), params, override);
    }

    // ---- host and URL building ----

    // The call's host when it names one; else `uploads` for the upload endpoints, `api` otherwise.
    static APIHost resolveHost(const QString& endpoint, const std::optional<APIHost>& host);
    QUrl baseUrl(APIHost host) const;
    // Fills the template's placeholders (percent-encoded in the path, raw in the query), then
    // appends the query: the template's own items first, then the unused parameters by name.
    // With `encodeSlashInQuery`, "/" and "?" in query names and values are percent-encoded too.
    static QUrl makeURL(const QUrl& baseURL, const QString& endpoint, const Params& params,
                        bool encodeSlashInQuery = false);
    // Replaces every "${name}" of a parameter; raises for a placeholder left over, and for a path
    // value "." or ".." (a dot segment would change the route).
    static QString fillPlaceholders(const QString& text, const Params& params, bool percentEncodeForPath,
                                    QSet<QString>& used);
    static QList<std::pair<QString, std::optional<QString>>> makeQueryItems(const QString& queryTemplate,
                                                                            const Params& params, QSet<QString>& used);

    // The first language the app is localised in, in the user's order of preference ("en" here).
    static const QString& acceptLanguage();
    static const QSet<QString>& uploadsHostEndpoints();

    // ---- retry and readiness policy ----

    static const QSet<QString>& readinessGateCodes();
    // A 503 whose server code is a readiness-gate code.
    static bool isReadinessGateFailure(const std::exception& error);
    // A time-out, a lost connection, or a 502, 503 or 504.
    static bool isTransientFailure(const std::exception& error);
    // An "Idempotency-Key" header (any case) with a value, or a body whose top-level
    // "idempotencyKey", "clientRequestId" or "requestId" is a non-blank string.
    static bool isIdempotentRequest(const std::optional<QByteArray>& body, const QMap<QString, QString>& headers);
    // The delay varied uniformly by up to a tenth either way (in whole nanoseconds); below 10 ns
    // unchanged.
    std::chrono::nanoseconds jitteredDelay(std::chrono::nanoseconds delay) const;

    // The request of one exchange: method, time-out and cache policy from the override, then the
    // header fields in order (a later field replaces an earlier one of the same name):
    // "Authorization", "X-Client-Version", "Accept-Language", "Content-Type" with a body, the
    // override's fields, and "X-Planner-Protocol" last. A POST or PATCH without an idempotency key
    // goes on a fresh connection.
    HttpRequest makeRequest(const QUrl& url, HTTPMethod method, const std::optional<QByteArray>& body,
                           const RestOverride& override, const QString& token) const;

    // performRequest inside the retry loop (the typed requests and the telemetry posts).
    HttpReply performWithRetry(const QString& endpoint, HTTPMethod method, const std::optional<QByteArray>& body,
                               const Params& params, const RestOverride& override) const;

private:
    template <class Body>
    static std::optional<QByteArray> encodeBody(const std::optional<Body>& body)
    {
        if (!body)
            return std::nullopt;
        return json::toCompactJson(json::encode<Body>(*body));
    }

    template <class Reply>
    static Reply decodeReply(const HttpReply& reply, HTTPMethod method, const QString& endpoint)
    {
        if (reply.body.isEmpty()) {
            if constexpr (std::is_same_v<Reply, EmptyResponse>)
                return EmptyResponse{};
            else
                throw HTTPError(QStringLiteral("Empty response body for %1 %2").arg(toRaw(method), endpoint),
                                reply.statusCode, reply.body);
        }
        try {
            return json::decodeBytes<Reply>(reply.body);
        } catch (const DecodingError& error) {
            throw HTTPError(QStringLiteral("Decode failed: ") + error.description(), reply.statusCode, reply.body);
        }
    }
};

} // namespace sorvel
