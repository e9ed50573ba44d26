/*
 * Runs part uploads on a small pool of worker threads and reports what happens to them through a
 * queue drained by one event thread. A submitted part becomes a task that waits in a first-in,
 * first-out line, is sent by a worker as a blocking PUT, and ends as an outcome posted to the
 * sink. One mutex guards the task lists, the event queue, the sink and the stop flag; it is
 * released during exchanges and while events run. Stopping cancels what is left, joins the workers
 * first and ends the event thread last.
 */
#include "SorvelData/Uploads/BackgroundUploadTransport.h"

#include "SorvelData/Rest/HttpTransport.h"
#include "SorvelData/Rest/NetworkError.h"
#include "SorvelData/Rest/RestService.h"
#include "SorvelData/Uploads/DurableUploadJournal.h"
#include "SorvelDomain/Foundation/Cancellation.h"

#include <QRegularExpression>
#include <QStringDecoder>
#include <atomic>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace sorvel {

namespace {

// Shared by all the ways a cancellation shows up here: a network error, a thrown CancellationError
// and a task dropped before it started. The sink therefore needs to recognise only one code.
constexpr int cancelledCode = -999;

// The codes of the URL loading errors the outcomes carry.
int urlErrorCodeOf(NetworkError::Code code)
{
    using Code = NetworkError::Code;
    switch (code) {
    case Code::cancelled: return cancelledCode;
    case Code::badUrl: return -1000;
    case Code::timedOut: return -1001;
    case Code::unsupportedUrl: return -1002;
    case Code::cannotFindHost: return -1003;
    case Code::cannotConnectToHost: return -1004;
    case Code::networkConnectionLost: return -1005;
    case Code::notConnectedToInternet: return -1009;
    case Code::badServerResponse: return -1011;
    case Code::secureConnectionFailed: return -1200;
    case Code::serverCertificateUntrusted: return -1202;
    case Code::cannotLoadFromNetwork: return -2000;
    case Code::cannotOpenFile: return -3000;
    case Code::unknown: break;
    }
    // Reached for an unknown error and for any enumerator not listed above, so the sink still gets
    // a URL error code.
    return -1;
}

// The whole header value must be the number: "120" and "1.5", not " 120" or an HTTP date.
std::optional<double> retryAfter(const HttpReply& reply)
{
    const std::optional<QByteArray> value = reply.headers.combinedValue("Retry-After");
    if (!value || value->isEmpty())
        return std::nullopt;
    for (char c : *value) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '+' || c == 'e' || c == 'E'))
            return std::nullopt;
    }
    bool ok = false;
    const double seconds = value->toDouble(&ok);
    return ok && std::isfinite(seconds) ? std::optional(seconds) : std::nullopt;
}

// Returns nullopt for an empty body or one that is not valid UTF-8, which lets outcome() fall back
// to the error's own description.
std::optional<QString> replyText(const QByteArray& body)
{
    if (body.isEmpty())
        return std::nullopt;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = decoder.decode(body.left(BackgroundUploadTransport::keptReplyBytes));
    if (decoder.hasError())
        return std::nullopt;
    return text;
}

// Decimal digits with an optional sign, nothing else.
std::optional<qint64> strictInteger(const QString& text)
{
    // toLongLong alone would tolerate surrounding whitespace. The pattern does not limit the
    // length, so the ok flag below is still needed: "9223372036854775808" matches but overflows
    // qint64 and gives nullopt.
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    if (!pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok, 10);
    return ok ? std::optional(value) : std::nullopt;
}

} // namespace

// A 403 is enough without looking at the body, while a 400 counts only when the kept text contains
// the ExpiredToken element. A 400 without a body is therefore an ordinary failure, and so is an
// outcome without a status.
bool partAuthorizationExpired(std::optional<int> statusCode, const std::optional<QString>& body)
{
    if (statusCode == 403)
        return true;
    return statusCode == 400 && body && body->contains(QLatin1StringView("<Code>ExpiredToken</Code>"));
}

bool DurableUploadPartOutcome::authorizationExpired() const { return partAuthorizationExpired(statusCode, message); }

// Everything the threads touch lives here rather than in the transport, because the event thread
// may outlive the transport object for a moment. Methods whose names end in Locked, and post(),
// expect the caller to hold the mutex; currentSink() takes it itself and must be called without
// it.
struct BackgroundUploadTransport::State {
    struct Task {
        TaskIdentity identity;
        DurableUploadPartRequest request;
        // Set under the same lock that takes the task out of the waiting line. It decides who
        // reports the end: the worker once it is true, cancelTasks while it is false, so a task
        // never finishes twice.
        bool running = false;
        std::shared_ptr<CancellationToken> token = CancellationToken::make();
        // Atomic because the progress callback writes it before taking the mutex, while liveTasks
        // reads it from another thread.
        std::atomic<qint64> sent = 0;
    };

    std::shared_ptr<HttpTransport> http;
    mutable std::mutex mutex;
    std::condition_variable workReady;
    std::condition_variable eventReady;
    std::deque<std::shared_ptr<Task>> waiting;
    // Every task not finished yet, waiting or running.
    QList<std::shared_ptr<Task>> tasks;
    std::deque<std::function<void()>> events;
    std::weak_ptr<DurableUploadEventSink> sink;
    bool stopping = false;
    // Started with the first part or event, so a run that uploads nothing (most starts) makes none.
    std::vector<std::thread> workers;
    std::thread eventThread;
    // Set once the transport exists; the event thread keeps it alive (see the destructor).
    std::weak_ptr<State> self;

    // With the mutex held.
    void startEventThreadLocked()
    {
        // The thread's lambda owns a strong reference to State, so the queue and mutex stay valid
        // even when the thread is detached. This needs self to be set, which the constructor does
        // before any part can be submitted.
        if (!eventThread.joinable())
            eventThread = std::thread([state = self.lock()] { state->runEvents(); });
    }

    // With the mutex held.
    void startWorkersLocked()
    {
        startEventThreadLocked();
        // Tops the pool up to its limit, so later batches reuse the existing threads. Workers
        // capture a bare this, which holds only because the destructor joins them before it lets
        // go of State.
        while (workers.size() < size_t(concurrentTasks))
            workers.emplace_back([this] { runWorker(); });
    }

    // With the mutex held.
    void post(std::function<void()> event)
    {
        startEventThreadLocked();
        events.push_back(std::move(event));
        eventReady.notify_one();
    }

    void finishLocked(const std::shared_ptr<Task>& task, DurableUploadPartOutcome outcome)
    {
        // The task leaves the list before its outcome is queued, so by the time the sink hears of
        // the end, a new liveTasks call no longer lists it.
        tasks.removeOne(task);
        post([this, outcome = std::move(outcome)] {
            if (const auto receiver = currentSink())
                receiver->partDidFinish(outcome);
        });
    }

    std::shared_ptr<DurableUploadEventSink> currentSink() const
    {
        // The sink is looked up when an event is delivered, not when it is queued, so a replaced
        // sink also receives events posted earlier. The returned strong reference keeps it alive
        // for the length of the call; if it is already gone, the event is dropped.
        std::lock_guard lock(mutex);
        return sink.lock();
    }

    void runEvents()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            eventReady.wait(lock, [&] { return stopping || !events.empty(); });
            // Stopping wins over queued work: events still in the queue are discarded, not
            // delivered.
            if (stopping)
                return;
            std::function<void()> event = std::move(events.front());
            events.pop_front();
            // The event must run unlocked. It calls currentSink(), which locks the same mutex, and
            // the sink may submit or cancel parts, or even destroy the transport, from inside the
            // call.
            lock.unlock();
            event();
            lock.lock();
        }
    }

    void runWorker()
    {
        std::unique_lock lock(mutex);
        for (;;) {
            workReady.wait(lock, [&] { return stopping || !waiting.empty(); });
            if (stopping)
                return;
            std::shared_ptr<Task> task = waiting.front();
            waiting.pop_front();
            task->running = true;
            lock.unlock();
            // The exchange blocks this worker for its whole length, so the lock is released; the
            // other workers, callers and the progress callback all need it meanwhile.
            DurableUploadPartOutcome outcome = send(*task);
            lock.lock();
            // After stopping, the outcome is thrown away, since nothing may reach the sink any
            // more.
            if (!stopping)
                finishLocked(task, std::move(outcome));
        }
    }

    // Turns each way the exchange can end into an outcome, because an exception escaping a worker
    // thread would terminate the process. Only a reply carries a status; cancellations and network
    // errors carry a URL error code, and other errors just their text.
    DurableUploadPartOutcome send(Task& task)
    {
        const TaskIdentity identity = task.identity;
        HttpRequest request = partRequest(task.request);
        request.replyBodyLimit = keptReplyBytes;
        try {
            // Makes the task's token the current one for the upload below, which is how a cancel()
            // from another thread reaches this exchange.
            const CancellationScope scope(task.token);
            const HttpTransport::Result result =
                http->upload(request, task.request.bodyURL, [this, &task, identity](qint64 sent, qint64) {
                    task.sent = sent;
                    std::lock_guard lock(mutex);
                    post([this, identity, sent] {
                        if (const auto receiver = currentSink())
                            receiver->partDidSendBytes(identity.uploadId, identity.part, sent);
                    });
                });
            return outcome(identity, result.reply, std::nullopt, std::nullopt);
        } catch (const CancellationError&) {
            return outcome(identity, std::nullopt, cancelledCode, QStringLiteral("cancelled"));
        } catch (const NetworkError& error) {
            return outcome(identity, std::nullopt, urlErrorCodeOf(error.code()), error.description());
        } catch (const Error& error) {
            return outcome(identity, std::nullopt, std::nullopt, error.description());
        } catch (const std::exception& error) {
            return outcome(identity, std::nullopt, std::nullopt, QString::fromUtf8(error.what()));
        }
    }
};

BackgroundUploadTransport::BackgroundUploadTransport(QString identifier, bool, std::shared_ptr<HttpTransport> http)
    : identifier_(std::move(identifier)), state_(std::make_shared<State>())
{
    // A part may wait for a slow link, never for ever.
    state_->http = http ? std::move(http)
                        : std::make_shared<HttpTransport>(HttpTransportSettings{std::chrono::seconds(180), std::chrono::hours(24 * 7)});
    // Held weakly: a strong reference from State to itself would keep it from ever being freed.
    state_->self = state_;
}

BackgroundUploadTransport::~BackgroundUploadTransport()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stopping = true;
        // Cancelling the tokens lets workers return from running exchanges early. The lock has to
        // be released before the joins below, because each worker takes it again on its way out.
        for (const auto& task : state_->tasks)
            task->token->cancel();
        state_->workReady.notify_all();
        state_->eventReady.notify_all();
    }
    // No part or event comes after stopping, so no thread starts any more.
    for (auto& worker : state_->workers)
        worker.join();
    // A sink that lets go of the transport from inside one of its own events ends up here.
    if (!state_->eventThread.joinable())
        return;
    // A thread cannot join itself, so in this case it is detached. It then returns from the event,
    // sees the stop flag and exits, releasing its reference to State.
    if (state_->eventThread.get_id() == std::this_thread::get_id())
        state_->eventThread.detach();
    else
        state_->eventThread.join();
}

// An empty identifier is treated like a missing one, giving "app.sorvel.desktop.uploads.v1".
QString BackgroundUploadTransport::sessionIdentifier(const std::optional<QString>& bundleIdentifier)
{
    const QString application =
        bundleIdentifier && !bundleIdentifier->isEmpty() ? *bundleIdentifier : fallbackApplicationIdentifier;
    return application + QStringLiteral(".uploads.v1");
}

std::shared_ptr<DurableUploadEventSink> BackgroundUploadTransport::sink() const { return state_->currentSink(); }

void BackgroundUploadTransport::setSink(std::weak_ptr<DurableUploadEventSink> sink)
{
    std::lock_guard lock(state_->mutex);
    state_->sink = std::move(sink);
}

void BackgroundUploadTransport::submitPart(const QList<DurableUploadPartRequest>& requests)
{
    // The whole batch is added under one lock, so liveTasks sees either none or all of its tasks.
    // An empty batch starts no threads.
    std::lock_guard lock(state_->mutex);
    if (state_->stopping)
        return;
    for (const DurableUploadPartRequest& request : requests) {
        auto task = std::make_shared<State::Task>();
        task->identity = {request.uploadId, request.part, request.attempt};
        task->request = request;
        state_->tasks.append(task);
        state_->waiting.push_back(task);
    }
    if (!requests.isEmpty())
        state_->startWorkersLocked();
    state_->workReady.notify_all();
}

void BackgroundUploadTransport::cancelTasks(const QUuid& uploadId)
{
    std::lock_guard lock(state_->mutex);
    // Iterates over a copy because finishLocked removes entries from the original list inside the
    // loop.
    const QList<std::shared_ptr<State::Task>> tasks = state_->tasks;
    for (const auto& task : tasks) {
        if (task->identity.uploadId != uploadId)
            continue;
        // For a running task this is only a request: its worker reports the outcome once the
        // upload returns, so it may stay listed for a while after this method is done.
        task->token->cancel();
        if (!task->running) {
            // Never started: it finishes here, as a running one does once its exchange stops.
            std::erase(state_->waiting, task);
            state_->finishLocked(task, outcome(task->identity, std::nullopt, cancelledCode, QStringLiteral("cancelled")));
        }
    }
}

void BackgroundUploadTransport::liveTasks(std::function<void(QList<DurableUploadTaskHandle>)> completion)
{
    std::lock_guard lock(state_->mutex);
    QList<DurableUploadTaskHandle> handles;
    for (const auto& task : state_->tasks)
        handles.append({task->identity.uploadId, task->identity.part, task->identity.attempt, task->sent.load()});
    // The list is taken now but delivered behind the events already queued. Outcomes posted
    // earlier reach the sink before the completion runs, and a task listed here may have finished
    // by then.
    state_->post([completion = std::move(completion), handles] { completion(handles); });
}

HttpRequest BackgroundUploadTransport::partRequest(const DurableUploadPartRequest& part)
{
    HttpRequest request;
    request.url = part.url;
    request.method = QByteArrayLiteral("PUT");
    request.headers.set("Content-Type", QByteArrayLiteral("application/octet-stream"));
    if (part.signedLength) {
        // The signature covers the length; the storage refuses a body of any other size.
        const QByteArray length = QByteArray::number(*part.signedLength);
        // The range's lower and upper bounds are the same number, so a part of 1000 bytes sends
        // "1000,1000". Returning here keeps the Authorization header off signed URLs, even if the
        // request holds a credential.
        request.headers.set("x-goog-content-length-range", QByteArray(length + ',' + length));
        return request;
    }
    if (part.credential)
        request.headers.set("Authorization", QByteArray("Upload " + part.credential->toUtf8()));
    else if (part.bearerToken)
        request.headers.set("Authorization", QByteArray("Bearer " + part.bearerToken->toUtf8()));
    else
        return request;
    request.headers.set("Accept-Language", RestService::acceptLanguage().toUtf8());
    return request;
}

QString BackgroundUploadTransport::taskDescription(const TaskIdentity& identity)
{
    return durableUploadIdText(identity.uploadId) + QLatin1Char('|') + QString::number(identity.part) + QLatin1Char('|')
        + QString::number(identity.attempt);
}

std::optional<BackgroundUploadTransport::TaskIdentity> BackgroundUploadTransport::parseTaskDescription(const QString& description)
{
    const QStringList pieces = description.split(QLatin1Char('|'));
    // A plain UUID with hyphens has 36 characters; the length check turns away the form in braces,
    // which QUuid would also accept. The null check below then catches text that is not a UUID, as
    // well as the all-zero one.
    if (pieces.size() != 3 || pieces[0].size() != 36)
        return std::nullopt;
    const QUuid uploadId(pieces[0]);
    if (uploadId.isNull())
        return std::nullopt;
    const std::optional<qint64> part = strictInteger(pieces[1]);
    const std::optional<qint64> attempt = strictInteger(pieces[2]);
    if (!part || !attempt)
        return std::nullopt;
    return TaskIdentity{uploadId, *part, *attempt};
}

DurableUploadPartOutcome BackgroundUploadTransport::outcome(const TaskIdentity& identity, const std::optional<HttpReply>& reply,
                                                            std::optional<int> urlErrorCode, const std::optional<QString>& errorText)
{
    DurableUploadPartOutcome out{identity.uploadId, identity.part, identity.attempt};
    // A reply without a positive status leaves both the status and the retry delay unset, though
    // its body can still supply the message.
    if (reply && reply->statusCode > 0) {
        out.statusCode = reply->statusCode;
        out.retryAfterSeconds = retryAfter(*reply);
    }
    out.urlErrorCode = urlErrorCode;
    if (reply)
        out.message = replyText(reply->body);
    // Reply text takes precedence over the error text. A reply with an empty body and no error
    // leaves the message unset.
    if (!out.message)
        out.message = errorText;
    return out;
}

} // namespace sorvel
