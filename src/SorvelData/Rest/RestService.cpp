#include "SorvelData/Rest/RestService.h"

#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Plan/PlannerActivityReceipts.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QLocale>
#include <algorithm>
#include <array>

namespace sorvel {

namespace {

// Characters left as they are in a path segment value: the unreserved ones plus the sub-delimiters
// and ":" / "@", minus "/", "?", "&", "=" and "#" (so a value can never add a segment or a query).
const QByteArray pathValueKeep = QByteArrayLiteral("!$'()*+,;:@");
// Characters left as they are in a query name or value; "&", "=", "+" and "#" are encoded so a
// value stays one value.
const QByteArray queryKeep = QByteArrayLiteral("!$'()*,;:@/?");
const QByteArray strictQueryKeep = QByteArrayLiteral("!$'()*,;:@");

// The filled path as URL bytes. Substituted values are already percent-encoded; the template's own
// characters normally need nothing, and anything else is encoded the tolerant way.
QByteArray encodedPath(const QString& path)
{
    static const QByteArray allowed = QByteArrayLiteral(
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-._~/!$&'()*+,;=:@%");
    for (const QChar c : path)
        if (c.unicode() > 0x7f || !allowed.contains(char(c.unicode())))
            return QUrl(path, QUrl::TolerantMode).toEncoded();
    return path.toLatin1();
}

// Scheme and authority of a base URL as URL bytes. A process talks to one or two base URLs, so
// each thread keeps the last one it encoded.
QByteArray encodedOrigin(const QUrl& baseUrl)
{
    thread_local QUrl lastBaseUrl;
    thread_local QByteArray lastOrigin;
    if (lastOrigin.isEmpty() || baseUrl != lastBaseUrl) {
        lastOrigin = baseUrl.toEncoded(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment
                                       | QUrl::RemoveUserInfo | QUrl::StripTrailingSlash);
        lastBaseUrl = baseUrl;
    }
    return lastOrigin;
}

// The word sent for a method, made once.
const QByteArray& methodWord(HTTPMethod method)
{
    static const QByteArray get = toRaw(HTTPMethod::get).toLatin1();
    static const QByteArray post = toRaw(HTTPMethod::post).toLatin1();
    static const QByteArray put = toRaw(HTTPMethod::put).toLatin1();
    static const QByteArray patch = toRaw(HTTPMethod::patch).toLatin1();
    static const QByteArray delete_ = toRaw(HTTPMethod::delete_).toLatin1();
    switch (method) {
    case HTTPMethod::get: return get;
    case HTTPMethod::post: return post;
    case HTTPMethod::put: return put;
    case HTTPMethod::patch: return patch;
    case HTTPMethod::delete_: return delete_;
    }
    return get;
}

HTTPError invalidUrl(const QString& endpoint)
{
    return HTTPError(QStringLiteral("Invalid URL for endpoint: ") + endpoint);
}

// Code-point order of two texts. UTF-16 order differs once a surrogate meets a unit from U+E000
// up: the surrogates of a character beyond U+FFFF sort below it in UTF-16 but above it by code
// point, so at the first difference both units are moved to where their code points sort.
bool precedesByCodePoint(const QString& a, const QString& b)
{
    const auto rank = [](char16_t unit) -> int {
        if (unit >= 0xE000)
            return unit - 0x800;
        if (unit >= 0xD800)
            return unit + 0x2000;
        return unit;
    };
    const qsizetype common = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < common; ++i) {
        const char16_t x = a.at(i).unicode();
        const char16_t y = b.at(i).unicode();
        if (x != y)
            return rank(x) < rank(y);
    }
    return a.size() < b.size();
}

} // namespace

RestService::RestService(BuildConfig config_, std::shared_ptr<TokenProvider> tokenProvider_, QString clientVersion_,
                         std::shared_ptr<Clock> clock_)
    : config(std::move(config_)), tokenProvider(std::move(tokenProvider_)), clientVersion(std::move(clientVersion_)),
      clock(std::move(clock_))
{
    Q_ASSERT(clock);
}

const QString& RestService::acceptLanguage()
{
    static const QString language = [] {
        // The languages this build is localised in; the first of the user's preferred languages
        // that it has, else its first.
        const QStringList available{QStringLiteral("en")};
        for (const QString& preferred : QLocale::system().uiLanguages()) {
            const QString code = preferred.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
            if (available.contains(code))
                return code;
        }
        return available.isEmpty() ? QStringLiteral("en") : available.first();
    }();
    return language;
}

const QSet<QString>& RestService::uploadsHostEndpoints()
{
    static const QSet<QString> endpoints{QStringLiteral("upload-files")};
    return endpoints;
}

const QSet<QString>& RestService::readinessGateCodes()
{
    static const QSet<QString> codes{QStringLiteral("publication_cutover_not_ready"), QStringLiteral("worker_role_no_api")};
    return codes;
}

APIHost RestService::resolveHost(const QString& endpoint, const std::optional<APIHost>& host)
{
    if (host)
        return *host;
    // The endpoint's path is everything before its query. Walked as a list: a walk of the set
    // searches its buckets for the few names it holds, on every call.
    static const QStringList uploadsEndpoints = uploadsHostEndpoints().values();
    for (const QString& uploads : uploadsEndpoints) {
        if (endpoint.startsWith(uploads) && (endpoint.size() == uploads.size() || endpoint.at(uploads.size()) == u'?'))
            return APIHost::uploads;
    }
    return APIHost::api;
}

QUrl RestService::baseUrl(APIHost host) const
{
    return host == APIHost::uploads ? config.uploadsBaseURL : config.apiBaseURL;
}

QString RestService::fillPlaceholders(const QString& text, const Params& params, bool percentEncodeForPath,
                                      QSet<QString>& used)
{
    // Nothing to fill or to report in a template without placeholders.
    if (!text.contains(QLatin1String("${")))
        return text;
    QString result = text;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const QString placeholder = QStringLiteral("${") + it.key() + QLatin1Char('}');
        if (!result.contains(placeholder))
            continue;
        // libcurl, and many servers, resolve "." and ".." segments before routing, so such an id
        // would silently name another resource.
        if (percentEncodeForPath && (it.value() == QLatin1String(".") || it.value() == QLatin1String("..")))
            throw HTTPError(QStringLiteral("Path parameter \"%1\" cannot be \"%2\" in endpoint template: %3")
                                .arg(it.key(), it.value(), text));
        const QString value = percentEncodeForPath
            ? QString::fromLatin1(QUrl::toPercentEncoding(it.value(), pathValueKeep))
            : it.value();
        result.replace(placeholder, value);
        used.insert(it.key());
    }
    // A placeholder is left when "${" is followed, after at least one character, by "}".
    for (qsizetype open = result.indexOf(QLatin1String("${")); open >= 0;
         open = result.indexOf(QLatin1String("${"), open + 1)) {
        const qsizetype close = result.indexOf(QLatin1Char('}'), open + 2);
        if (close > open + 2)
            throw HTTPError(QStringLiteral("Unresolved URL placeholder in endpoint template: ") + text);
        if (close < 0)
            break;
    }
    return result;
}

QList<std::pair<QString, std::optional<QString>>> RestService::makeQueryItems(const QString& queryTemplate,
                                                                              const Params& params, QSet<QString>& used)
{
    QList<std::pair<QString, std::optional<QString>>> items;
    for (const QString& piece : queryTemplate.split(QLatin1Char('&'), Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        if (equals < 0) {
            items.append({fillPlaceholders(piece, params, false, used), std::nullopt});
        } else {
            items.append({fillPlaceholders(piece.left(equals), params, false, used),
                          fillPlaceholders(piece.mid(equals + 1), params, false, used)});
        }
    }
    return items;
}

namespace {

QUrl buildURL(const QUrl& baseUrl, const QString& endpoint, const RestService::Params& params, bool encodeSlashInQuery)
{
    const QByteArray& keep = encodeSlashInQuery ? strictQueryKeep : queryKeep;
    const qsizetype question = endpoint.indexOf(QLatin1Char('?'));
    const QString pathTemplate = question < 0 ? endpoint : endpoint.left(question);
    const std::optional<QString> queryTemplate =
        question < 0 ? std::nullopt : std::optional<QString>(endpoint.mid(question + 1));

    QSet<QString> used;
    const QString path = RestService::fillPlaceholders(QStringLiteral("/api/") + pathTemplate, params, true, used);
    if (!baseUrl.isValid() || baseUrl.isRelative() || baseUrl.host().isEmpty())
        throw invalidUrl(endpoint);

    QList<std::pair<QString, std::optional<QString>>> items;
    if (queryTemplate && !queryTemplate->isEmpty())
        items = RestService::makeQueryItems(*queryTemplate, params, used);
    // The parameters come in UTF-16 order; they go out in code-point order.
    const qsizetype firstUnused = items.size();
    bool reorder = false;
    for (auto it = params.begin(); it != params.end(); ++it) {
        if (used.contains(it.key()))
            continue;
        reorder = reorder || std::any_of(it.key().begin(), it.key().end(), [](QChar c) { return c.isSurrogate(); });
        items.append({it.key(), it.value()});
    }
    if (reorder)
        std::stable_sort(items.begin() + firstUnused, items.end(),
                         [](const auto& x, const auto& y) { return precedesByCodePoint(x.first, y.first); });

    // The path is absolute, so it replaces any path of the base URL: scheme and authority of the
    // base, then the filled path (values already encoded; anything else in the template that a
    // URL cannot carry is encoded here), then the query.
    QByteArray encoded = encodedOrigin(baseUrl);
    encoded += encodedPath(path);
    for (qsizetype i = 0; i < items.size(); ++i) {
        const auto& [name, value] = items.at(i);
        encoded += i == 0 ? '?' : '&';
        encoded += QUrl::toPercentEncoding(name, keep);
        if (value) {
            encoded += '=';
            encoded += QUrl::toPercentEncoding(*value, keep);
        }
    }
    if (encoded.contains("${"))
        throw invalidUrl(endpoint);
    const QUrl url = QUrl::fromEncoded(encoded, QUrl::StrictMode);
    if (!url.isValid())
        throw invalidUrl(endpoint);
    return url;
}

} // namespace

QUrl RestService::makeURL(const QUrl& baseUrl, const QString& endpoint, const Params& params, bool encodeSlashInQuery)
{
    // A client asks for the same few URLs again and again (polls, refreshes): each thread keeps
    // the inputs and the URL of its last call, so a repeat is neither built nor parsed again. A
    // call that fails is not kept, so it fails again.
    struct Last {
        QUrl baseUrl;
        QString endpoint;
        Params params;
        bool encodeSlashInQuery = false;
        QUrl url;
    };
    thread_local std::optional<Last> last;
    if (last && last->encodeSlashInQuery == encodeSlashInQuery && last->endpoint == endpoint && last->params == params
        && sameUrl(last->baseUrl, baseUrl))
        return last->url;
    QUrl url = buildURL(baseUrl, endpoint, params, encodeSlashInQuery);
    last = Last{baseUrl, endpoint, params, encodeSlashInQuery, url};
    return url;
}

HttpRequest RestService::makeRequest(const QUrl& url, HTTPMethod method, const std::optional<QByteArray>& body,
                                     const RestOverride& override, const QString& token) const
{
    HttpRequest request;
    request.url = url;
    request.method = methodWord(method);
    // The cache policy changes nothing: this client keeps no reply cache.
    request.idleTimeout = override.timeoutInterval.value_or(std::chrono::seconds(60));
    // A POST or PATCH the server cannot tell from a repeat must reach it at most once.
    request.freshConnection =
        (method == HTTPMethod::post || method == HTTPMethod::patch) && !isIdempotentRequest(body, override.headers);

    if (body)
        request.body = *body;

    // Without fields of the caller's own, a call's head depends only on the token, the version
    // and whether a body goes: each thread keeps the last head of each kind it built, and a call
    // with the same three shares it (one buffer) instead of encoding the token into a new one.
    // The transport's kept connections hold the same head to tell when it changes.
    struct LastHead {
        QString token;
        QString version;
        HttpHeaders headers;
    };
    thread_local std::array<std::optional<LastHead>, 2> lastHeads; // without a body, with one
    std::optional<LastHead>* last = override.headers.isEmpty() ? &lastHeads[body ? 1 : 0] : nullptr;
    if (last && *last && (*last)->token == token && (*last)->version == clientVersion) {
        request.headers = (*last)->headers;
        return request;
    }

    // The first three names differ from each other, and "Content-Type" from them, so they go in
    // without a search for an earlier field; room is made for every field at once (a token's
    // UTF-8 takes at most three bytes a unit).
    static const QByteArray language = acceptLanguage().toUtf8();
    static const QByteArray protocol = QByteArray::number(PlannerActivityProtocol::version);
    const QByteArray version = clientVersion.toUtf8();
    request.headers.reserve(128 + 3 * token.size() + version.size(), 5 + override.headers.size());
    request.headers.append("Authorization", "Bearer ", token);
    request.headers.append("X-Client-Version", version);
    request.headers.append("Accept-Language", language);
    if (body)
        request.headers.append("Content-Type", "application/json");
    for (auto it = override.headers.begin(); it != override.headers.end(); ++it)
        request.headers.set(it.key().toLatin1(), it.value().toUtf8());
    if (override.headers.isEmpty())
        request.headers.append("X-Planner-Protocol", protocol);
    else
        request.headers.set("X-Planner-Protocol", protocol);
    if (last)
        *last = LastHead{token, clientVersion, request.headers};
    return request;
}

HttpReply RestService::performRequest(const QString& endpoint, HTTPMethod method, const std::optional<QByteArray>& body,
                                      const Params& params, const RestOverride& override) const
{
    // The URL is built (and may fail) before any token is asked for.
    const QUrl url = makeURL(baseUrl(resolveHost(endpoint, override.host)), endpoint, params,
                                   override.encodesSlashInQuery);
    if (!tokenProvider)
        throw SorvelError::unauthorized();

    std::optional<QString> token = tokenProvider->idToken(false);
    if (!token)
        token = tokenProvider->idToken(true);
    if (!token)
        throw SorvelError::unauthorized();

    std::optional<APIClient::Reply> reply;
    try {
        reply = client.send(makeRequest(url, method, body, override, *token), *clock);
    } catch (const HTTPError& error) {
        if (error.statusCode != 401)
            throw;
    }
    if (!reply) {
        // One re-send with a freshly minted token; a second refusal means the user is signed out.
        const QUrl again = makeURL(baseUrl(resolveHost(endpoint, override.host)), endpoint, params,
                                   override.encodesSlashInQuery);
        const std::optional<QString> fresh = tokenProvider->idToken(true);
        if (!fresh)
            throw SorvelError::unauthorized();
        const HttpRequest retry = makeRequest(again, method, body, override, *fresh);
        try {
            reply = client.send(retry, *clock);
        } catch (const HTTPError& error) {
            if (error.statusCode == 401)
                throw SorvelError::unauthorized();
            throw;
        }
    }
    if (observer)
        observer->exchangeFinished({endpoint, method, override.host, reply->reply, reply->timing});
    return std::move(reply->reply);
}

HttpReply RestService::performWithRetry(const QString& endpoint, HTTPMethod method, const std::optional<QByteArray>& body,
                                        const Params& params, const RestOverride& override) const
{
    QList<std::chrono::nanoseconds> transient;
    QList<std::chrono::nanoseconds> gate = readinessGateBackoffNanoseconds;
    bool gateAllowed = true;
    if (override.transientRetryBackoffNanoseconds) {
        transient = *override.transientRetryBackoffNanoseconds;
        if (transient.isEmpty())
            gate.clear();
    } else {
        switch (method) {
        case HTTPMethod::get: transient = transientRetryBackoffNanoseconds; break;
        case HTTPMethod::put:
        case HTTPMethod::delete_: break;
        case HTTPMethod::post:
        case HTTPMethod::patch: gateAllowed = isIdempotentRequest(body, override.headers); break;
        }
    }

    qsizetype attempt = 0;
    for (;;) {
        std::exception_ptr failure;
        const QList<std::chrono::nanoseconds>* delays = nullptr;
        try {
            return performRequest(endpoint, method, body, params, override);
        } catch (const std::exception& error) {
            failure = std::current_exception();
            if (gateAllowed && isReadinessGateFailure(error))
                delays = &gate;
            else if (isTransientFailure(error))
                delays = &transient;
        }
        if (!delays || attempt >= delays->size())
            std::rethrow_exception(failure);
        clock->sleep(jitteredDelay(delays->at(attempt)));
        ++attempt;
    }
}

bool RestService::isReadinessGateFailure(const std::exception& error)
{
    const auto* http = dynamic_cast<const HTTPError*>(&error);
    return http && http->statusCode == 503 && http->code && readinessGateCodes().contains(*http->code);
}

bool RestService::isTransientFailure(const std::exception& error)
{
    if (const auto* network = dynamic_cast<const NetworkError*>(&error))
        return network->code() == NetworkError::Code::timedOut
            || network->code() == NetworkError::Code::networkConnectionLost;
    if (const auto* http = dynamic_cast<const HTTPError*>(&error))
        return http->statusCode == 502 || http->statusCode == 503 || http->statusCode == 504;
    return false;
}

bool RestService::isIdempotentRequest(const std::optional<QByteArray>& body, const QMap<QString, QString>& headers)
{
    for (auto it = headers.begin(); it != headers.end(); ++it)
        if (it.key().compare(QLatin1String("Idempotency-Key"), Qt::CaseInsensitive) == 0 && !it.value().isEmpty())
            return true;
    if (!body)
        return false;
    const auto parsed = json::parse(*body);
    if (!parsed || !parsed->isObject())
        return false;
    try {
        const json::Reader in(*parsed);
        const auto idempotencyKey = in.optional<QString>("idempotencyKey");
        const auto clientRequestId = in.optional<QString>("clientRequestId");
        const auto requestId = in.optional<QString>("requestId");
        for (const auto& key : {idempotencyKey, clientRequestId, requestId})
            if (key && !text::isBlank(*key))
                return true;
    } catch (const DecodingError&) {
    }
    return false;
}

std::chrono::nanoseconds RestService::jitteredDelay(std::chrono::nanoseconds delay) const
{
    const quint64 nanoseconds = quint64(std::max<std::chrono::nanoseconds::rep>(delay.count(), 0));
    if (nanoseconds < 10)
        return delay;
    const quint64 tenth = nanoseconds / 10;
    // Uniform whole number in [0, 2 * tenth].
    const quint64 span = 2 * tenth + 1;
    const quint64 draw = std::min<quint64>(quint64(random->nextUnit() * double(span)), span - 1);
    return std::chrono::nanoseconds(nanoseconds - tenth + draw);
}

} // namespace sorvel
