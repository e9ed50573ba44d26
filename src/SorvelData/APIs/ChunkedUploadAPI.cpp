/*
 * Uploads a file in numbered parts that several threads send at once. A session opened with the
 * file's hash and size says how large a part is, which parts the server already holds and, where
 * offered, a signed storage URL for a part. Missing parts are then read from disk and sent, either
 * to the signed URL or through the uploads service, and a finalize call turns them into a stored
 * file. A refused signature leads to one new session; a server without this route leads to an
 * empty answer instead of an error. Workers share nothing but a mutex-guarded queue of results and
 * their cancellation tokens.
 */
#include "SorvelData/APIs/ChunkedUploadAPI.h"

#include "SorvelData/APIs/ContentAddressedUpload.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelData/Rest/TransferURLPolicy.h"
#include "SorvelData/Wire/ReplyRecord.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"
#include "SorvelStorage/PosixFiles.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonObject>
#include <QSet>

#include <cerrno>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace sorvel {

// Tells a refused signature from other failures of a signed PUT. A 403 counts whatever its body
// says, while a 400 counts just when the storage error names an expired token. Without a status
// there was no refusal to speak of, so the answer is no.
bool isSignedPartRejection(std::optional<qint64> statusCode, const QString& bodyText)
{
    if (!statusCode)
        return false;
    return *statusCode == 403 || (*statusCode == 400 && bodyText.contains(QLatin1String("<Code>ExpiredToken</Code>")));
}

// The hash is indispensable and its absence is an error, even when it is present but blank. The
// name is a convenience: missing or blank, it gives way to the caller's. Both are trimmed, so "
// abc " becomes "abc".
UploadedPdf UploadedPdfResponseDecoder::decode(const QByteArray& body, const QString& fallbackFileName)
{
    std::optional<QString> hash;
    std::optional<QString> name;
    try {
        const json::Reader in(json::parseOrThrow(body));
        hash = in.optional<QString>("fileHash");
        name = in.optional<QString>("fileName");
    } catch (const DecodingError&) {
        // Broken JSON and a member of the wrong type end in the same sentence for the learner;
        // other exceptions pass through.
        throw SorvelError::validation(
            QCoreApplication::translate("Uploads", "Upload finished but the server response could not be read."));
    }
    const QString trimmedHash = hash ? hash->trimmed() : QString();
    if (trimmedHash.isEmpty())
        throw SorvelError::validation(
            QCoreApplication::translate("Uploads", "Upload completed but server did not return a fileHash."));
    const QString trimmedName = name ? name->trimmed() : QString();
    return {trimmedHash, trimmedName.isEmpty() ? fallbackFileName : trimmedName};
}

// ---- records ----

namespace {
constexpr auto initFields = json::fields(
    json::required("fileHash", &ChunkedUploadAPI::Init::fileHash),
    json::required("fileSize", &ChunkedUploadAPI::Init::fileSize),
    json::required("fileName", &ChunkedUploadAPI::Init::fileName),
    json::required("flashcardSetId", &ChunkedUploadAPI::Init::flashcardSetId),
    json::required("directParts", &ChunkedUploadAPI::Init::directParts));
} // namespace

QJsonValue ChunkedUploadAPI::Init::toJson() const { return json::encodeFields(initFields, *this); }

ChunkedUploadAPI::Init ChunkedUploadAPI::Init::fromJson(const QJsonValue& value)
{
    return json::decodeFields(initFields, value);
}

// Part URLs arrive as a JSON object, so their part numbers are text keys: "3" becomes 3. One bad
// key or address fails the whole session rather than dropping that part. An absent "partUrls"
// leaves the member empty, and the parts then go through the uploads service.
ChunkedUploadAPI::Session ChunkedUploadAPI::Session::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    Session session;
    session.alreadyAvailable = in.required<bool>("alreadyAvailable");
    session.partSize = in.required<qint64>("partSize");
    session.receivedParts = in.optional<QList<qint64>>("receivedParts");
    if (const auto urls = in.optional<QMap<QString, QString>>("partUrls")) {
        QMap<qint64, QUrl> parts;
        for (auto it = urls->cbegin(); it != urls->cend(); ++it) {
            bool isNumber = false;
            const qint64 number = it.key().toLongLong(&isNumber);
            if (!isNumber)
                throw DecodingError::dataCorrupted(QStringLiteral("Part number is not an integer")).prependKey(
                    QStringLiteral("partUrls"));
            const QUrl url(it.value(), QUrl::StrictMode);
            // An address without a scheme is refused here too, since a relative one could not be
            // sent to.
            if (!url.isValid() || url.scheme().isEmpty())
                throw DecodingError::dataCorrupted(QStringLiteral("Invalid URL string."))
                    .prependKey(it.key())
                    .prependKey(QStringLiteral("partUrls"));
            parts.insert(number, url);
        }
        session.partUrls = parts;
    }
    return session;
}

namespace {
// The plan is the one member that may be left unset; the other three are required when decoding.
constexpr auto finalizeFields = json::fields(
    json::required("flashcardSetId", &ChunkedUploadAPI::Finalize::flashcardSetId),
    json::required("source", &ChunkedUploadAPI::Finalize::source),
    json::required("fileName", &ChunkedUploadAPI::Finalize::fileName),
    json::optional("postUploadPlan", &ChunkedUploadAPI::Finalize::postUploadPlan));
} // namespace

QJsonValue ChunkedUploadAPI::Finalize::toJson() const
{
    return json::encodeFields(finalizeFields, *this);
}

ChunkedUploadAPI::Finalize ChunkedUploadAPI::Finalize::fromJson(const QJsonValue& value)
{
    return json::decodeFields(finalizeFields, value);
}

// Keeps the HTTP error whole, so that a caller can still map its status and body. The base is
// initialised before the member, so the description is read before the error is moved from.
ChunkedUploadAPI::SignedPartRejected::SignedPartRejected(HTTPError error)
    : Error(error.description()), error(std::move(error))
{
}

// Five waits allow six attempts, with 62 seconds of waiting altogether.
QList<std::chrono::nanoseconds> ChunkedUploadAPI::defaultPartRetryBackoff()
{
    using std::chrono::seconds;
    return {seconds(1), seconds(3), seconds(8), seconds(20), seconds(30)};
}

// ---- building blocks ----

namespace {

// Routes a request to the uploads host. The local static is built once, even when part threads
// reach it at the same moment.
const RestOverride& controlOverride()
{
    static const RestOverride override = RestOverride{}.withHost(APIHost::uploads);
    return override;
}

// Extends the control override, so parts go to the same host but are declared as raw bytes instead
// of JSON.
const RestOverride& partOverride()
{
    static const RestOverride override =
        controlOverride().withHeader(QStringLiteral("Content-Type"), QStringLiteral("application/octet-stream"));
    return override;
}

// Closes the descriptor on every way out; a failure to close changes nothing.
struct ReadHandle {
    // A negative value means nothing was opened, and the destructor then closes nothing.
    int fd = -1;
    ~ReadHandle()
    {
        if (fd >= 0)
            ::close(fd);
    }
};

QString fileChangedSentence()
{
    return QCoreApplication::translate("Uploads", "The file changed while it was uploading. Add it again.");
}

} // namespace

// Copies the service and replaces its client alone, so configuration and clock stay those of the
// caller. The longer limits leave room for large bodies on slow lines: 3 minutes of silence, 10
// minutes in total.
RestService ChunkedUploadAPI::makeUploadSession(const RestService& rest)
{
    RestService transport = rest;
    transport.client = APIClient(std::make_shared<HttpTransport>(
        HttpTransportSettings{.idleTimeout = std::chrono::seconds(180), .totalTimeout = std::chrono::seconds(600)}));
    return transport;
}

// An empty answer means that chunked upload is not on offer here: the route answers 404 or 405, or
// the session has no usable part size. Any other failure is thrown with a message fit for the
// learner.
std::optional<ChunkedUploadAPI::Session> ChunkedUploadAPI::startSession(const Init& init, const RestService& transport)
{
    try {
        const auto body = std::optional<QByteArray>(json::toCompactJson(init.toJson()));
        Session session = transport.send<Session>(QStringLiteral("upload-files/chunked/init"), HTTPMethod::post, body, {},
                                                  controlOverride());
        // Part arithmetic divides by this size, so zero or less must not get past this point.
        if (session.partSize <= 0)
            return std::nullopt;
        return session;
    } catch (const HTTPError& error) {
        if (error.statusCode == 404 || error.statusCode == 405)
            return std::nullopt;
        std::rethrow_exception(mapUploadFailure(std::current_exception()));
    } catch (...) {
        std::rethrow_exception(mapUploadFailure(std::current_exception()));
    }
}

// The route through the uploads service, taken for a part without a usable signed URL. Waiting and
// retrying after other failures is left to uploadPart.
void ChunkedUploadAPI::sendPart(const QString& fileHash, qint64 partNumber, const QByteArray& bytes,
                                const RestService& transport)
{
    const QString path = QStringLiteral("upload-files/chunked/") + fileHash + QStringLiteral("/parts/") +
                         QString::number(partNumber);
    // Inside the pipeline only readiness-gate replies are retried for a PUT.
    transport.performWithRetry(path, HTTPMethod::put, bytes, {}, partOverride());
}

// Talks to storage through the client directly, outside the service's retry loop, with an absolute
// URL and just the headers set here. A refused signature leaves as SignedPartRejected; other HTTP
// errors are rethrown unchanged for uploadPart to judge.
void ChunkedUploadAPI::putSignedPart(const QUrl& url, const QByteArray& bytes, const RestService& transport)
{
    HttpRequest request;
    request.url = url;
    request.method = QByteArrayLiteral("PUT");
    request.body = bytes;
    request.idleTimeout = std::chrono::seconds(60);
    const QByteArray count = QByteArray::number(bytes.size());
    request.headers.set(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/octet-stream"));
    // Lower and upper bound are the same number, so storage accepts exactly this many bytes: a
    // body of 5 bytes sends "5,5".
    request.headers.set(QByteArrayLiteral("x-goog-content-length-range"), QByteArray(count + ',' + count));
    try {
        transport.client.send(request, *transport.clock);
    } catch (const HTTPError& error) {
        // A missing body counts as empty text, which still lets a 403 be recognised.
        const QString bodyText = error.body ? QString::fromUtf8(*error.body) : QString();
        if (isSignedPartRejection(error.statusCode, bodyText))
            throw SignedPartRejected(error);
        throw;
    }
}

// Asks the server to complete the upload and hands back the raw reply, which
// UploadedPdfResponseDecoder reads afterwards.
QByteArray ChunkedUploadAPI::finalize(const QString& fileHash, const Finalize& body, const RestService& transport)
{
    try {
        const QString path = QStringLiteral("upload-files/chunked/") + fileHash + QStringLiteral("/finalize");
        return transport
            .performWithRetry(path, HTTPMethod::post, json::toCompactJson(body.toJson()), {}, controlOverride())
            .body;
    } catch (...) {
        std::rethrow_exception(mapUploadFailure(std::current_exception()));
    }
}

// Returns exactly the requested bytes or throws. Each call opens the file for itself and reads at
// explicit offsets, so part threads do not disturb one another's position. A length of zero gives
// an empty array.
QByteArray ChunkedUploadAPI::readPart(const QString& filePath, qint64 offset, qint64 length)
{
    ReadHandle handle;
    handle.fd = ::open(QFile::encodeName(filePath).constData(), O_RDONLY | O_CLOEXEC);
    if (handle.fd < 0)
        throw PosixError::fromErrno(QStringLiteral("open"), filePath);
    // Left unfilled because the loop below overwrites every byte before the array is returned.
    QByteArray bytes(qsizetype(length), Qt::Uninitialized);
    qint64 filled = 0;
    while (filled < length) {
        // A read may deliver less than asked, so both the target and the file offset move on by
        // what has arrived.
        const ssize_t read = ::pread(handle.fd, bytes.data() + filled, size_t(length - filled), off_t(offset + filled));
        // A signal interrupted the call before any data came; the same read is simply repeated.
        if (read < 0 && errno == EINTR)
            continue;
        if (read < 0)
            throw PosixError::fromErrno(QStringLiteral("read"), filePath);
        // The end came before the expected length, so the file is shorter than when it was hashed.
        if (read == 0)
            throw SorvelError::validation(fileChangedSentence());
        filled += read;
    }
    return bytes;
}

// Decides whether another attempt at the same part can help. Lost or refused connections and
// timeouts qualify; other network codes do not, nor does any other kind of exception.
bool ChunkedUploadAPI::isRetryablePartFailure(const std::exception& error)
{
    if (const auto* network = dynamic_cast<const NetworkError*>(&error)) {
        switch (network->code()) {
        case NetworkError::Code::timedOut:
        case NetworkError::Code::networkConnectionLost:
        case NetworkError::Code::notConnectedToInternet:
        case NetworkError::Code::cannotConnectToHost:
        case NetworkError::Code::cannotFindHost:
        case NetworkError::Code::secureConnectionFailed: return true;
        default: return false;
        }
    }
    // Timeouts, throttling and passing server trouble are worth a wait; a status such as 400 or
    // 404 would come back the same. An error without a status is not retried.
    if (const auto* http = dynamic_cast<const HTTPError*>(&error)) {
        static const QSet<qint64> retryable{408, 429, 500, 502, 503, 504};
        return http->statusCode && retryable.contains(*http->statusCode);
    }
    return false;
}

// Rewrites an HTTP error into one with a readable message and leaves everything else as the same
// exception. Status and body are carried over, so callers can still tell failures apart. For
// example, a 500 without a usable message becomes "Upload failed with status 500".
std::exception_ptr ChunkedUploadAPI::mapUploadFailure(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HTTPError& http) {
        if (!http.statusCode)
            return error;
        const qint64 status = *http.statusCode;
        QString message;
        // Tested before the body, so the plain sentence wins over whatever text came with a 413.
        if (status == 413) {
            message = QCoreApplication::translate("Uploads", "This file is too large to upload.");
        } else if (const auto text = HTTPError::extractBodyMessage(http.body, {QStringLiteral("error"), QStringLiteral("message")})) {
            // Caps a long server text at 200 visible characters without cutting one in half.
            message = text::prefixGraphemes(*text, 200);
        } else {
            message = QCoreApplication::translate("Uploads", "Upload failed with status %1").arg(status);
        }
        return std::make_exception_ptr(HTTPError::create(message, status, http.body));
    } catch (...) {
        return error;
    }
}

// Rounds up: 10 bytes in parts of 4 give 13 / 4 = 3. An empty file still has one part, of length
// zero. The part size must be above zero, which startSession sees to.
qint64 ChunkedUploadAPI::partCount(qint64 fileSize, qint64 partSize)
{
    return std::max<qint64>(1, (fileSize + partSize - 1) / partSize);
}

// Parts are numbered from 0, and the last one takes the remainder: 10 bytes in parts of 4 give 4,
// 4 and 2. When the size divides evenly the last part is full: 8 bytes give 4 and 8 - 4 = 4.
// Numbers outside the count must be ruled out by the caller.
qint64 ChunkedUploadAPI::partLength(qint64 partNumber, qint64 fileSize, qint64 partSize)
{
    const qint64 count = partCount(fileSize, partSize);
    if (partNumber < count - 1)
        return partSize;
    return fileSize - (count - 1) * partSize;
}

// ---- the flow ----

qint64 ChunkedUploadAPI::uploadPart(qint64 partNumber, qint64 length, const std::optional<QUrl>& signedURL,
                                    const QString& filePath, const QString& fileHash, qint64 partSize,
                                    const RestService& transport) const
{
    // Read once, ahead of the loop, so every attempt sends the same bytes. A failure to read is
    // outside the try and is neither retried nor mapped.
    const QByteArray bytes = readPart(filePath, partNumber * partSize, length);
    // Part bytes go only to https storage (or this machine's back end in development); any other
    // signed URL is not used, and the part goes through the uploads service instead.
    const bool direct = signedURL && isAllowedTransferURL(*signedURL, transport.config);
    for (qsizetype attempt = 0;; ++attempt) {
        try {
            if (direct)
                putSignedPart(*signedURL, bytes, transport);
            else
                sendPart(fileHash, partNumber, bytes, transport);
            return length;
        } catch (const SignedPartRejected&) {
            // Sending again to the same refused address is pointless, so this skips the backoff
            // and goes up unmapped for uploadFile to recognise. It has to stay ahead of the
            // general handler.
            throw;
        } catch (const std::exception& error) {
            // The attempt number doubles as the index of the next wait: with five waits, attempts
            // 0 to 4 may be followed by another and attempt 5 is the last.
            if (attempt >= partRetryBackoffNanoseconds.size() || !isRetryablePartFailure(error))
                std::rethrow_exception(mapUploadFailure(std::current_exception()));
        }
        transport.clock->sleep(partRetryBackoffNanoseconds.at(attempt));
    }
}

void ChunkedUploadAPI::uploadParts(const RestService& transport, const QString& fileHash, const QString& filePath,
                                   qint64 fileSize, const Session& session, const Progress& onProgress) const
{
    const qint64 count = partCount(fileSize, session.partSize);
    // A set, so a part the server lists twice adds to the progress once.
    QSet<qint64> received;
    for (qint64 number : session.receivedParts.value_or(QList<qint64>()))
        received.insert(number);
    qint64 done = 0;
    for (qint64 number : std::as_const(received)) {
        // Numbers outside this file's parts would give meaningless lengths and are left out of the
        // sum.
        if (number >= 0 && number < count)
            done += partLength(number, fileSize, session.partSize);
    }
    // Reported before any part starts, so a resumed upload begins at what the server already has.
    if (onProgress)
        onProgress(done, fileSize);
    QList<qint64> pending;
    for (qint64 number = 0; number < count; ++number) {
        if (!received.contains(number))
            pending.append(number);
    }

    // Each part runs on a thread of its own under a token of its own; cancelling the caller cancels
    // them all. Results come back here, so progress is only ever reported from this thread.
    struct Finished {
        qint64 number = 0;
        qint64 length = 0;
        // Null when the part was sent.
        std::exception_ptr error;
    };
    // What the threads have in common. The mutex guards the queue and the token map, while the map
    // of running threads belongs to the calling thread alone. It is held by shared pointer, so the
    // cancel callback and the workers keep it alive for themselves.
    struct Pass {
        std::mutex mutex;
        std::condition_variable changed;
        std::deque<Finished> finished;
        std::map<qint64, std::shared_ptr<CancellationToken>> tokens;
    };
    auto pass = std::make_shared<Pass>();
    std::map<qint64, std::thread> running;
    CancellationToken::Registration parentRegistration;
    if (const auto parent = currentCancellationToken()) {
        // Reaches the tokens registered at that moment; a part started later is covered by the
        // check in start.
        parentRegistration = parent->onCancel([pass] {
            std::lock_guard lock(pass->mutex);
            for (const auto& [number, token] : pass->tokens)
                token->cancel();
        });
    }
    // Workers capture by value, this copy included, so they hold no reference into the calling
    // frame.
    const ChunkedUploadAPI api = *this;
    auto start = [&](qint64 number) {
        const std::optional<QUrl> url =
            session.partUrls && session.partUrls->contains(number) ? std::optional<QUrl>(session.partUrls->value(number))
                                                                   : std::nullopt;
        const qint64 length = partLength(number, fileSize, session.partSize);
        auto token = CancellationToken::make();
        {
            std::lock_guard lock(pass->mutex);
            pass->tokens[number] = token;
            // The token is in the map before the parent is asked. A cancel that came too early for
            // the callback to find this token is seen here, and a later one finds it in the map.
            if (const auto parent = currentCancellationToken(); parent && parent->isCancelled())
                token->cancel();
        }
        // An exception leaving a thread would end the process, so whatever is thrown becomes part
        // of the result.
        running[number] = std::thread([=] {
            Finished result{number, 0, nullptr};
            try {
                // Makes the part's own token the current one on this thread while the part is
                // sent.
                const CancellationScope scope(token);
                result.length = api.uploadPart(number, length, url, filePath, fileHash, session.partSize, transport);
            } catch (...) {
                result.error = std::current_exception();
            }
            std::lock_guard lock(pass->mutex);
            pass->finished.push_back(std::move(result));
            pass->changed.notify_all();
        });
    };
    auto stopAll = [&] {
        {
            // The lock ends before the joins, because a worker needs the same mutex to post its
            // result. Cancelling comes first so that the joins need not wait for whole parts.
            std::lock_guard lock(pass->mutex);
            for (const auto& [number, token] : pass->tokens)
                token->cancel();
        }
        for (auto& [number, thread] : running)
            thread.join();
        running.clear();
    };

    qsizetype next = 0;
    // Tops the running threads up to the limit, then waits for one result, so a finished part
    // frees a place at once. The limit must be at least 1, or the wait would have no thread to
    // wake it.
    while (next < pending.size() || !running.empty()) {
        while (next < pending.size() && running.size() < std::size_t(maxPartsInFlight))
            start(pending.at(next++));
        Finished result;
        {
            std::unique_lock lock(pass->mutex);
            // The predicate covers results posted before the wait began as well as wakeups without
            // one.
            pass->changed.wait(lock, [&] { return !pass->finished.empty(); });
            result = std::move(pass->finished.front());
            pass->finished.pop_front();
            pass->tokens.erase(result.number);
        }
        // The worker posts its result as its last act, so this join is brief. It must precede the
        // erase, since destroying an unjoined thread ends the process.
        running.at(result.number).join();
        running.erase(result.number);
        if (result.error) {
            // The first failure taken from the queue is the one reported; the others are stopped
            // and joined before it is thrown, and their results are dropped.
            stopAll();
            std::rethrow_exception(result.error);
        }
        done += result.length;
        if (onProgress)
            onProgress(done, fileSize);
    }
}

// An empty answer means the server offers no chunked upload, on the first or the second session,
// and the caller may turn to another way. Otherwise finalize runs in both cases, with "canonical"
// for a file the server already had and "parts" for one sent here.
std::optional<UploadedPdf> ChunkedUploadAPI::uploadFile(const QString& flashcardSetId, const QString& filePath,
                                                        const QString& fileName,
                                                        const std::optional<QString>& postUploadPlan,
                                                        const Progress& onProgress) const
{
    const ContentAddressedUpload::FileDigest digest = ContentAddressedUpload::contentHash(filePath);
    const RestService transport = makeUploadSession(rest);
    // The last value sets directParts.
    const Init init{digest.hash, digest.size, fileName, flashcardSetId, true};

    std::optional<Session> session = startSession(init, transport);
    if (!session)
        return std::nullopt;
    QString source = QStringLiteral("canonical");
    if (session->alreadyAvailable) {
        if (onProgress)
            onProgress(digest.size, digest.size);
    } else {
        source = QStringLiteral("parts");
        try {
            // Just a refused signature is caught here; any other failure ends the upload.
            uploadParts(transport, digest.hash, filePath, digest.size, *session, onProgress);
        } catch (const SignedPartRejected&) {
            // One fresh session, with fresh signatures; a second refusal is the learner's failure.
            session = startSession(init, transport);
            if (!session)
                return std::nullopt;
            if (session->alreadyAvailable) {
                source = QStringLiteral("canonical");
                if (onProgress)
                    onProgress(digest.size, digest.size);
            } else {
                try {
                    // Works from the new session, so parts it lists as received are not sent again
                    // and progress restarts from their total.
                    uploadParts(transport, digest.hash, filePath, digest.size, *session, onProgress);
                } catch (const SignedPartRejected& again) {
                    // The HTTP error inside is unwrapped first, since the mapping acts on
                    // HTTPError and would pass SignedPartRejected through untouched.
                    std::rethrow_exception(mapUploadFailure(std::make_exception_ptr(again.error)));
                }
            }
        }
    }
    const QByteArray reply = finalize(digest.hash, Finalize{flashcardSetId, source, fileName, postUploadPlan}, transport);
    return UploadedPdfResponseDecoder::decode(reply, fileName);
}

} // namespace sorvel
