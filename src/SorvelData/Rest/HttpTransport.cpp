#include "SorvelData/Rest/HttpTransport.h"
#include "SorvelData/Rest/HttpDownload.h"

#include "SorvelData/Rest/CurlLibrary.h"

#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Foundation/Cancellation.h"

#include <QFile>
#include <QUrl>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <exception>
#include <mutex>
#include <vector>

namespace sorvel {

namespace {

NetworkError::Code mapCurlCode(CURLcode code)
{
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT: return NetworkError::Code::timedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY: return NetworkError::Code::cannotFindHost;
    case CURLE_COULDNT_CONNECT: return NetworkError::Code::cannotConnectToHost;
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
    case CURLE_HTTP2:
    case CURLE_HTTP2_STREAM: return NetworkError::Code::networkConnectionLost;
    case CURLE_SSL_CONNECT_ERROR: return NetworkError::Code::secureConnectionFailed;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH: return NetworkError::Code::serverCertificateUntrusted;
    case CURLE_URL_MALFORMAT: return NetworkError::Code::badUrl;
    case CURLE_UNSUPPORTED_PROTOCOL: return NetworkError::Code::unsupportedUrl;
    case CURLE_READ_ERROR: return NetworkError::Code::cannotOpenFile;
    case CURLE_WEIRD_SERVER_REPLY:
    case CURLE_TOO_MANY_REDIRECTS: return NetworkError::Code::badServerResponse;
    case CURLE_ABORTED_BY_CALLBACK: return NetworkError::Code::cancelled;
    default: return NetworkError::Code::cannotLoadFromNetwork;
    }
}

// Lets a canceller wake the transfer loop of one handle, and stops doing so once the transfer is
// over (a cancellation callback may run after its registration was dropped; one that runs late
// into the handle's next transfer only wakes its loop once more).
struct Waker {
    std::mutex mutex;
    CURLM* multi = nullptr;
    void wake()
    {
        std::lock_guard lock(mutex);
        if (multi)
            CurlLibrary::shared().multi_wakeup(multi);
    }
    void arm(CURLM* m)
    {
        std::lock_guard lock(mutex);
        multi = m;
    }
};

// Per-exchange state the callbacks write into.
struct Exchange {
    QByteArray body;
    qsizetype bodyLimit = -1;   // bytes kept, the rest dropped; -1: the whole body, up to the maximum
    qsizetype maximumBody = 0;  // beyond it (with no bodyLimit) the exchange fails
    bool tooLarge = false;
    // What a callback met, thrown once libcurl has returned.
    std::exception_ptr failure;
    HttpHeaders headers;
    bool sawStatusLine = false;
    QFile* source = nullptr;
    QFile* sink = nullptr;
    const HttpTransport::Progress* progress = nullptr;
    curl_off_t lastReportedSent = -1;
    curl_off_t uploadSize = 0;
    std::shared_ptr<CancellationToken> token;
};

struct Handle {
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    // Wakes this handle's transfer loop when the exchange's token is cancelled.
    std::shared_ptr<Waker> waker = std::make_shared<Waker>();
    // The header list of the last exchange and the fields it was made of: a client's calls mostly
    // send the same fields, so the list is rebuilt only when they differ.
    curl_slist* headers = nullptr;
    HttpHeaders fields;
    // The last exchange's URL and its encoding: calls to one URL in a row encode it once.
    QUrl url;
    QByteArray encodedUrl;
    // The callbacks' state lives with the handle, so the options pointing at it are set once.
    Exchange exchange;
    // The varying options as the last exchange left them (absent: not set yet), so an exchange
    // sets only those that differ. `plainGet`: method and body options are those of a GET
    // without body.
    struct Applied {
        std::optional<bool> secure;
        std::optional<bool> freshConnection;
        std::optional<long> idleMs;
        std::optional<long> totalMs;
        std::optional<bool> watchProgress;
        bool plainGet = false;
    } applied;
    ~Handle()
    {
        const CurlLibrary& curl = CurlLibrary::shared();
        curl.slist_free_all(headers);
        if (multi)
            curl.multi_cleanup(multi);
        if (easy)
            curl.easy_cleanup(easy);
    }
};

// The file a download on this thread writes its reply body into (downloadToFile sets it around the
// one send it makes).
thread_local QFile* downloadSink = nullptr;

struct DownloadSinkScope {
    explicit DownloadSinkScope(QFile* sink) { downloadSink = sink; }
    ~DownloadSinkScope() { downloadSink = nullptr; }
};

// libcurl's callbacks are C: nothing may be thrown through them. What a callback meets is kept,
// the transfer is ended with `abort`, and perform() throws it once libcurl has returned.
template <class Result, class Body>
Result guarded(Exchange& exchange, Result abort, Body&& body) noexcept
{
    try {
        return body();
    } catch (...) {
        if (!exchange.failure)
            exchange.failure = std::current_exception();
        return abort;
    }
}

size_t writeBody(char* data, size_t size, size_t count, void* user) noexcept
{
    auto* exchange = static_cast<Exchange*>(user);
    return guarded(*exchange, size_t(0), [&]() -> size_t {
        const qsizetype length = qsizetype(size * count);
        if (exchange->sink)
            return exchange->sink->write(data, length) == length ? size * count : 0;
        if (exchange->bodyLimit >= 0) {
            exchange->body.append(data, std::min(length, std::max<qsizetype>(exchange->bodyLimit - exchange->body.size(), 0)));
            return size * count;
        }
        if (length > exchange->maximumBody - exchange->body.size()) {
            exchange->tooLarge = true;
            return 0; // libcurl ends the transfer here
        }
        exchange->body.append(data, length);
        return size * count;
    });
}

// ASCII white space, as QByteArray::trimmed() counts it.
bool isWhiteSpace(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

// Every line of every reply head comes through here, so it is walked by hand: a trim and a split
// out of line per line cost a small call as much as the rest of our side of the reply.
size_t writeHeader(char* data, size_t size, size_t count, void* user) noexcept
{
    auto* exchange = static_cast<Exchange*>(user);
    return guarded(*exchange, size_t(0), [&] {
        const char* begin = data;
        const char* end = data + size * count;
        while (begin < end && isWhiteSpace(*begin))
            ++begin;
        while (end > begin && isWhiteSpace(end[-1]))
            --end;
        static constexpr char statusPrefix[] = "HTTP/";
        constexpr size_t prefixSize = sizeof statusPrefix - 1;
        if (size_t(end - begin) >= prefixSize && std::memcmp(begin, statusPrefix, prefixSize) == 0) {
            // A new reply head (after an interim 1xx or a redirect) replaces the previous one.
            exchange->headers.clear();
            exchange->sawStatusLine = true;
        } else if (const auto* colon = static_cast<const char*>(std::memchr(begin, ':', size_t(end - begin)));
                   colon && colon > begin) {
            const char* nameEnd = colon;
            while (isWhiteSpace(nameEnd[-1]))
                --nameEnd; // stops at the line's first character, which is not white space
            const char* value = colon + 1;
            while (value < end && isWhiteSpace(*value))
                ++value;
            exchange->headers.append(QByteArrayView(begin, nameEnd - begin), QByteArrayView(value, end - value));
        }
        return size * count;
    });
}

size_t readSource(char* buffer, size_t size, size_t count, void* user) noexcept
{
    auto* exchange = static_cast<Exchange*>(user);
    return guarded(*exchange, size_t(CURL_READFUNC_ABORT), [&]() -> size_t {
        if (!exchange->source)
            return 0;
        const qint64 read = exchange->source->read(buffer, qint64(size * count));
        if (read < 0)
            return CURL_READFUNC_ABORT;
        return size_t(read);
    });
}

int seekSource(void* user, curl_off_t offset, int origin) noexcept
{
    auto* exchange = static_cast<Exchange*>(user);
    return guarded(*exchange, int(CURL_SEEKFUNC_FAIL), [&] {
        if (origin != SEEK_SET || !exchange->source || !exchange->source->seek(offset))
            return int(CURL_SEEKFUNC_FAIL);
        return int(CURL_SEEKFUNC_OK);
    });
}

int onTransferProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t ulnow) noexcept
{
    auto* exchange = static_cast<Exchange*>(user);
    return guarded(*exchange, 1, [&] {
        if (exchange->token && exchange->token->isCancelled())
            return 1;
        if (exchange->progress && *exchange->progress && ulnow != exchange->lastReportedSent && ulnow > 0) {
            exchange->lastReportedSent = ulnow;
            (*exchange->progress)(qint64(ulnow), qint64(exchange->uploadSize));
        }
        return 0;
    });
}

// A line break in a field would end the head early, and a colon in a name would move the split
// between name and value; such a field is not sent. So is one without a name.
bool isSendableField(QByteArrayView name, QByteArrayView value)
{
    const auto isLineBreak = [](char c) { return c == '\r' || c == '\n'; };
    if (name.isEmpty())
        return false;
    for (const char c : name)
        if (isLineBreak(c) || c == ':')
            return false;
    return std::none_of(value.begin(), value.end(), isLineBreak);
}

// Methods come in upper case from every caller; only another spelling is copied.
QByteArray upperCase(const QByteArray& method)
{
    const bool upper = std::none_of(method.begin(), method.end(), [](char c) { return c >= 'a' && c <= 'z'; });
    return upper ? method : method.toUpper();
}

std::optional<FractionalMilliseconds> phaseEnd(CURL* easy, CURLINFO info)
{
    curl_off_t micros = 0;
    if (CurlLibrary::shared().easy_getinfo(easy, info, &micros) != CURLE_OK || micros < 0)
        return std::nullopt;
    return std::chrono::duration<double, std::micro>(double(micros));
}

} // namespace

struct HttpTransport::Impl {
    CURLSH* share = nullptr;
    std::array<std::mutex, CURL_LOCK_DATA_LAST> locks;
    std::mutex poolMutex;
    std::vector<std::unique_ptr<Handle>> pool;

    std::once_flag started;
    std::atomic<bool> ready{false};

    // libcurl is loaded and the share made by the first exchange, not when the transport is made:
    // the program makes its transport at start-up, long before anything is sent.
    void start()
    {
        if (ready.load(std::memory_order_acquire))
            return;
        std::call_once(started, [this] {
            const CurlLibrary& curl = CurlLibrary::shared();
            share = curl.share_init();
            curl.share_setopt(share, CURLSHOPT_LOCKFUNC, &Impl::lock);
            curl.share_setopt(share, CURLSHOPT_UNLOCKFUNC, &Impl::unlock);
            curl.share_setopt(share, CURLSHOPT_USERDATA, this);
            curl.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
            curl.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
            curl.share_setopt(share, CURLSHOPT_SHARE, CURL_LOCK_DATA_CONNECT);
            ready.store(true, std::memory_order_release);
        });
    }

    ~Impl()
    {
        pool.clear();
        if (share)
            CurlLibrary::shared().share_cleanup(share);
    }

    // A lock that cannot be taken (which std::mutex reports only for a misuse) ends the process
    // rather than unwinding through libcurl.
    static void lock(CURL*, curl_lock_data data, curl_lock_access, void* user) noexcept
    {
        static_cast<Impl*>(user)->locks[size_t(data)].lock();
    }
    static void unlock(CURL*, curl_lock_data data, void* user) noexcept
    {
        static_cast<Impl*>(user)->locks[size_t(data)].unlock();
    }

    std::unique_ptr<Handle> acquire()
    {
        start();
        {
            std::lock_guard lock(poolMutex);
            if (!pool.empty()) {
                auto handle = std::move(pool.back());
                pool.pop_back();
                return handle;
            }
        }
        const CurlLibrary& curl = CurlLibrary::shared();
        auto handle = std::make_unique<Handle>();
        handle->easy = curl.easy_init();
        handle->multi = curl.multi_init();
        if (!handle->easy || !handle->multi)
            throw NetworkError(NetworkError::Code::unknown, QStringLiteral("transport could not be initialised"));
        configure(*handle);
        return handle;
    }

    void release(std::unique_ptr<Handle> handle)
    {
        std::lock_guard lock(poolMutex);
        pool.push_back(std::move(handle));
    }

    // Options that never change between exchanges are set once per handle; perform() sets every
    // option that varies whenever it differs from what the handle's last exchange left, so
    // nothing of an earlier exchange carries over.
    void configure(Handle& handle)
    {
        const CurlLibrary& curl = CurlLibrary::shared();
        CURL* easy = handle.easy;
        curl.easy_setopt(easy, CURLOPT_SHARE, share);
        curl.easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
        curl.easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
        curl.easy_setopt(easy, CURLOPT_MAXREDIRS, 5L);
        curl.easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
        curl.easy_setopt(easy, CURLOPT_TCP_KEEPALIVE, 1L);
        curl.easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
        curl.easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
        curl.easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
        curl.easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
        curl.easy_setopt(easy, CURLOPT_WRITEFUNCTION, &writeBody);
        curl.easy_setopt(easy, CURLOPT_HEADERFUNCTION, &writeHeader);
        curl.easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &onTransferProgress);
        curl.easy_setopt(easy, CURLOPT_READFUNCTION, &readSource);
        curl.easy_setopt(easy, CURLOPT_SEEKFUNCTION, &seekSource);
        Exchange* exchange = &handle.exchange;
        curl.easy_setopt(easy, CURLOPT_WRITEDATA, exchange);
        curl.easy_setopt(easy, CURLOPT_HEADERDATA, exchange);
        curl.easy_setopt(easy, CURLOPT_XFERINFODATA, exchange);
        curl.easy_setopt(easy, CURLOPT_READDATA, exchange);
        curl.easy_setopt(easy, CURLOPT_SEEKDATA, exchange);
    }

    Result perform(const HttpTransportSettings& settings, const HttpRequest& request, QFile* source,
                   const Progress* progress);
};

HttpTransport::HttpTransport(HttpTransportSettings settings)
    : settings_(settings), impl_(std::make_unique<Impl>())
{
}

HttpTransport::~HttpTransport() = default;

std::shared_ptr<HttpTransport> HttpTransport::shared()
{
    // Never torn down: background posts may still run while the process exits, so the transport
    // (and libcurl's state under it) stays alive to the very end.
    static const std::shared_ptr<HttpTransport> transport(new HttpTransport(HttpTransportSettings{}),
                                                          [](HttpTransport*) {});
    return transport;
}

HttpTransport::Result HttpTransport::send(const HttpRequest& request)
{
    return impl_->perform(settings_, request, nullptr, nullptr);
}

HttpTransport::Result HttpTransport::upload(const HttpRequest& request, const QString& bodyFilePath, const Progress& onProgress)
{
    QFile source(bodyFilePath);
    if (!source.open(QIODevice::ReadOnly))
        throw NetworkError(NetworkError::Code::cannotOpenFile, QStringLiteral("upload body cannot be read"));
    return impl_->perform(settings_, request, &source, &onProgress);
}

HttpTransport::Result downloadToFile(HttpTransport& transport, const HttpRequest& request, const QString& targetPath)
{
    QFile sink(targetPath);
    if (!sink.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw NetworkError(NetworkError::Code::cannotOpenFile, QStringLiteral("download target cannot be written"));
    HttpTransport::Result result;
    {
        const DownloadSinkScope scope(&sink);
        result = transport.send(request);
    }
    if (!sink.flush())
        throw NetworkError(NetworkError::Code::cannotOpenFile, QStringLiteral("download target cannot be written"));
    return result;
}

HttpTransport::Result HttpTransport::Impl::perform(const HttpTransportSettings& settings, const HttpRequest& request,
                                                   QFile* source, const Progress* progress)
{
    checkCancellation();
    std::unique_ptr<Handle> handle = acquire();
    const CurlLibrary& curl = CurlLibrary::shared();
    CURL* easy = handle->easy;

    Exchange& exchange = handle->exchange;
    exchange = Exchange{};
    exchange.source = source;
    // Taken at once: an exchange made inside this one's callbacks must not inherit it.
    exchange.sink = std::exchange(downloadSink, nullptr);
    exchange.progress = progress;
    exchange.token = currentCancellationToken();
    exchange.bodyLimit = request.replyBodyLimit.value_or(-1);
    exchange.maximumBody = settings.maximumReplyBytes;
    exchange.headers.reserve(480, 0); // room for a usual reply head

    if (handle->encodedUrl.isEmpty() || !sameUrl(request.url, handle->url)) {
        handle->encodedUrl = request.url.toEncoded();
        handle->url = request.url;
    }
    const QByteArray url = handle->encodedUrl;
    const QByteArray method = upperCase(request.method);
    // An encoded URL's scheme is in lower case.
    const bool secure = url.startsWith("https:");

    // Set every time: a redirect of the last exchange may have moved the handle's own URL.
    curl.easy_setopt(easy, CURLOPT_URL, url.constData());
    Handle::Applied& applied = handle->applied;
    if (applied.secure != secure) {
        // Never follow a redirect from https down to plain http.
        curl.easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
        applied.secure = secure;
    }
    // A kept connection that dies before any reply makes libcurl send the request again on a new
    // one; on a new connection it never does.
    if (applied.freshConnection != request.freshConnection) {
        curl.easy_setopt(easy, CURLOPT_FRESH_CONNECT, request.freshConnection ? 1L : 0L);
        applied.freshConnection = request.freshConnection;
    }

    // The idle time-out counts while no byte moves (connecting included); the total time-out
    // bounds the whole exchange. libcurl's low-speed window is whole seconds.
    const std::chrono::milliseconds idle = request.idleTimeout.value_or(settings.idleTimeout);
    if (applied.idleMs != long(idle.count())) {
        curl.easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, long(idle.count()));
        curl.easy_setopt(easy, CURLOPT_LOW_SPEED_TIME,
                         std::max(1L, long(std::chrono::ceil<std::chrono::seconds>(idle).count())));
        applied.idleMs = long(idle.count());
    }
    if (applied.totalMs != long(settings.totalTimeout.count())) {
        curl.easy_setopt(easy, CURLOPT_TIMEOUT_MS, long(settings.totalTimeout.count()));
        applied.totalMs = long(settings.totalTimeout.count());
    }

    // The progress callback reports upload progress and, while a file is sent, watches for
    // cancellation. An exchange from memory needs no callback for that: the transfer loop below
    // looks at the token after every pass and its wait is woken by the cancellation.
    const bool watchProgress = source && (exchange.token || (progress && *progress));
    if (applied.watchProgress != watchProgress) {
        curl.easy_setopt(easy, CURLOPT_NOPROGRESS, watchProgress ? 0L : 1L);
        applied.watchProgress = watchProgress;
    }

    // Back to a plain GET without body (setting the body fields selects POST, so GET comes last),
    // unless the last exchange left it so, then the method and body of this exchange.
    const bool plainGet = !source && method == "GET";
    if (!(plainGet && applied.plainGet)) {
        curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, nullptr);
        curl.easy_setopt(easy, CURLOPT_POSTFIELDS, nullptr);
        curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(-1));
        curl.easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, curl_off_t(-1));
        curl.easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    }
    applied.plainGet = plainGet;
    if (source) {
        exchange.uploadSize = curl_off_t(source->size());
        if (method == "POST") {
            curl.easy_setopt(easy, CURLOPT_POST, 1L);
            curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, exchange.uploadSize);
        } else {
            curl.easy_setopt(easy, CURLOPT_UPLOAD, 1L);
            curl.easy_setopt(easy, CURLOPT_INFILESIZE_LARGE, exchange.uploadSize);
            curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        }
    } else if (method == "HEAD") {
        curl.easy_setopt(easy, CURLOPT_NOBODY, 1L);
    } else if (method != "GET") {
        curl.easy_setopt(easy, CURLOPT_CUSTOMREQUEST, method.constData());
        if (request.body || method == "POST" || method == "PUT" || method == "PATCH") {
            // libcurl reads the body in place: point it at the request's own bytes, which outlive
            // the exchange (never at a temporary copy).
            static const char empty[] = "";
            const char* bytes = request.body ? request.body->constData() : empty;
            const qsizetype size = request.body ? request.body->size() : 0;
            curl.easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(size));
            curl.easy_setopt(easy, CURLOPT_POSTFIELDS, bytes);
        }
    }

    // Header fields in the caller's order. libcurl's own defaults that the caller did not ask for
    // are switched off: a form content type on bodies and "Expect: 100-continue".
    if (!handle->headers || request.headers != handle->fields) {
        curl.easy_setopt(easy, CURLOPT_HTTPHEADER, nullptr);
        curl.slist_free_all(handle->headers);
        curl_slist* headers = nullptr;
        bool hasContentType = false;
        for (const auto& [name, value] : request.headers) {
            if (name.compare("Content-Type", Qt::CaseInsensitive) == 0)
                hasContentType = true;
            if (!isSendableField(name, value))
                continue;
            QByteArray line = name.toByteArray();
            line += value.isEmpty() ? QByteArrayView(";") : QByteArrayView(": ");
            line += value;
            headers = curl.slist_append(headers, line.constData());
        }
        if (!hasContentType)
            headers = curl.slist_append(headers, "Content-Type:");
        handle->headers = curl.slist_append(headers, "Expect:");
        handle->fields = request.headers;
    }
    curl.easy_setopt(easy, CURLOPT_HTTPHEADER, handle->headers);

    // Only a call under a cancellation token can be woken from outside, and only a wait needs
    // waking: the wake-up is registered before the first wait, so an exchange that one pass
    // finishes (a quick reply on a kept connection) registers nothing.
    const std::shared_ptr<Waker>& waker = handle->waker;
    CancellationToken::Registration registration;
    bool wakeable = false;

    curl.multi_add_handle(handle->multi, easy);
    CURLcode result = CURLE_OK;
    bool cancelled = false;
    for (;;) {
        int running = 0;
        if (curl.multi_perform(handle->multi, &running) != CURLM_OK) {
            result = CURLE_FAILED_INIT;
            break;
        }
        if (running == 0) {
            int queued = 0;
            result = CURLE_GOT_NOTHING;
            while (CURLMsg* message = curl.multi_info_read(handle->multi, &queued))
                if (message->msg == CURLMSG_DONE)
                    result = message->data.result;
            break;
        }
        if (exchange.token) {
            if (!wakeable) {
                // A cancellation from here on wakes the wait below (one that came before
                // registering runs the wake-up at once and is seen just after).
                waker->arm(handle->multi);
                // The registration ends below, waiting for a wake-up under way, before the handle
                // can go: a plain pointer does, and the callback then needs no allocation.
                registration = exchange.token->onCancel([target = waker.get()] { target->wake(); });
                wakeable = true;
            }
            if (exchange.token->isCancelled()) {
                cancelled = true;
                break;
            }
        }
        curl.multi_poll(handle->multi, nullptr, 0, 1000, nullptr);
    }
    if (wakeable) {
        waker->arm(nullptr);
        registration = {};
    }

    std::optional<TransferPhases> phases;
    long status = 0;
    if (!cancelled && result == CURLE_OK) {
        curl.easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        // libcurl's phase times count from the moment the transfer was handed over. Pre-transfer
        // marks the connection (DNS, connect, TLS) ready and the request about to go.
        phases = TransferPhases{.requestStart = phaseEnd(easy, CURLINFO_PRETRANSFER_TIME_T),
                                .responseStart = phaseEnd(easy, CURLINFO_STARTTRANSFER_TIME_T),
                                .responseEnd = phaseEnd(easy, CURLINFO_TOTAL_TIME_T)};
    }
    curl.multi_remove_handle(handle->multi, easy);
    // What the callbacks gathered leaves the handle before another thread may take it; the
    // handle keeps nothing of this exchange (no token, file or progress of the caller).
    Exchange gathered = std::exchange(handle->exchange, Exchange{});
    release(std::move(handle));

    if (cancelled || (result == CURLE_ABORTED_BY_CALLBACK && gathered.token && gathered.token->isCancelled()))
        throw CancellationError();
    if (gathered.failure)
        std::rethrow_exception(gathered.failure);
    if (gathered.tooLarge)
        throw NetworkError(NetworkError::Code::badServerResponse,
                           QStringLiteral("reply body larger than %1 bytes").arg(settings.maximumReplyBytes));
    if (result != CURLE_OK)
        throw NetworkError(mapCurlCode(result), QString::fromUtf8(curl.easy_strerror(result)));

    Result done;
    done.reply.url = request.url;
    done.reply.body = std::move(gathered.body);
    done.phases = phases;
    if (gathered.sawStatusLine && status > 0) {
        done.reply.statusCode = int(status);
        done.reply.headers = std::move(gathered.headers);
    }
    return done;
}

} // namespace sorvel
