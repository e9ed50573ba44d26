#pragma once

// A quizzes repository whose replies a test scripts and holds back, an HTTP failure with a status,
// and a URL fetcher that records what it was asked for.

#include "support/Mocks/QuizzesRepositoryMock.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/UrlFetching.h"
#include "support/Gate.h"

#include <QHash>
#include <QMutex>
#include <atomic>
#include <future>
#include <memory>
#include <stdexcept>
#include <variant>

namespace sorvel::testing {

class HttpFailure : public std::runtime_error, public HTTPStatusProviding {
public:
    explicit HttpFailure(qint64 status) : std::runtime_error("http failure"), status_(status) {}
    std::optional<qint64> httpStatusCode() const override { return status_; }

private:
    qint64 status_;
};

// A reply that waits for its gate (when it has one) and then answers or throws.
template <class T>
struct HeldReply {
    std::variant<T, std::exception_ptr> outcome;
    std::shared_future<void> gate{};
    // Like `gate`, but a call whose task is cancelled leaves it as a cancelled request does.
    std::shared_ptr<Gate> held{};

    T take() const
    {
        if (gate.valid())
            gate.wait();
        if (held)
            held->pass();
        if (const auto* error = std::get_if<std::exception_ptr>(&outcome))
            std::rethrow_exception(*error);
        return std::get<T>(outcome);
    }
};

// Scripted in order: each call takes the next reply of its queue (the last one repeats).
class ScriptedQuizzesRepository : public QuizzesRepositoryMock {
public:
    QList<Quiz> listQuizzes(const QString&) override
    {
        listCalls.fetch_add(1);
        return next(lists).take();
    }
    QuizImportRequestStatus importRequestStatus(const QString&, const QString& requestId) override
    {
        QMutexLocker lock(&mutex);
        statusCalls.append(requestId);
        const auto reply = statuses.value(requestId);
        lock.unlock();
        return reply.take();
    }
    QuizCompletionReadResult readCompletion(const QuizCompletionReference&) override
    {
        auto reply = next(completions);
        completionCalls.fetch_add(1);
        return reply.take();
    }
    QuizCompletionObjectivesResult readCompletionObjectives(const QuizCompletionReference&) override
    {
        return next(objectives).take();
    }
    std::optional<QString> figureImageURL(const QString&, const QString& hash) override
    {
        QMutexLocker lock(&mutex);
        const std::shared_future<void> gate = figureGates.value(hash);
        const std::optional<QString> url = figureUrls.value(hash);
        lock.unlock();
        if (gate.valid())
            gate.wait();
        return url;
    }

    // The status reads so far, read under the lock the reads are recorded under.
    QList<QString> statusCallsSoFar()
    {
        QMutexLocker lock(&mutex);
        return statusCalls;
    }

    QMutex mutex;
    std::atomic<int> listCalls{0};
    std::atomic<int> completionCalls{0};
    QList<HeldReply<QList<Quiz>>> lists;
    QHash<QString, HeldReply<QuizImportRequestStatus>> statuses;
    QList<QString> statusCalls;
    QList<HeldReply<QuizCompletionReadResult>> completions;
    QList<HeldReply<QuizCompletionObjectivesResult>> objectives;
    QHash<QString, std::optional<QString>> figureUrls;
    QHash<QString, std::shared_future<void>> figureGates;

private:
    template <class T>
    HeldReply<T> next(QList<HeldReply<T>>& queue)
    {
        QMutexLocker lock(&mutex);
        if (queue.isEmpty())
            throw std::runtime_error("no reply scripted");
        return queue.size() > 1 ? queue.takeFirst() : queue.first();
    }
};

class RecordingUrlFetcher : public UrlFetching {
public:
    Reply get(const QUrl& url) override
    {
        QMutexLocker lock(&mutex);
        requested.append(url);
        return {200, body};
    }
    QList<QUrl> requestedUrls()
    {
        QMutexLocker lock(&mutex);
        return requested;
    }

    QMutex mutex;
    QList<QUrl> requested;
    QByteArray body;
};

} // namespace sorvel::testing
