#pragma once

#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Cancellation.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <chrono>
#include <concepts>
#include <exception>
#include <functional>
#include <memory>
#include <type_traits>
#include <typeinfo>

// Unstructured background work. A view model (or any QObject) starts blocking work on the shared
// worker pool; the returned handle cancels it. The result or the error is delivered on the owner's
// thread, and only while the owner is alive and the task has not been cancelled: this is how a
// task holds its owner weakly.
namespace sorvel {

class TaskHandle {
public:
    TaskHandle() = default;

    void cancel() const;
    bool isCancelled() const;
    bool isFinished() const;
    // Blocks until the work function returned (not until delivery); true when it did in time.
    bool waitForFinished(std::chrono::milliseconds timeout = std::chrono::seconds(30)) const;
    bool isValid() const { return bool(state_); }

    struct State;
    explicit TaskHandle(std::shared_ptr<State> state) : state_(std::move(state)) {}
    const std::shared_ptr<State>& state() const { return state_; }

private:
    std::shared_ptr<State> state_;
};

namespace detail {
// Runs `body` on the shared worker pool under the handle's cancellation token.
TaskHandle startOnPool(std::function<void(const std::shared_ptr<CancellationToken>&)> body);
// ThreadSanitizer cannot see a hand-off through Qt's event queue (Qt is not instrumented): the
// sender declares that what it did before posting happens before the receiver runs. Like the
// queue's own lock, one key serves every post (a key read from the posted call would itself be an
// unsynchronised read). Nothing in other builds.
void handOff();
void takeOver();

// A call on its way through Qt's event queue. Qt builds its slot object around the call, so a
// hand-off declared before posting would come before that object is written; each move into the
// slot object declares it instead, the last one after the object is complete. The receiver takes
// over before it runs the call or destroys an unrun one, and hands back what the call did to a
// sender blocked on it.
template <class Call>
class PostedCall {
public:
    explicit PostedCall(Call call) : call_(std::move(call)) {}
    PostedCall(PostedCall&& other) : call_(std::move(other.call_)) { handOff(); }
    PostedCall& operator=(PostedCall&&) = delete;
    ~PostedCall() { takeOver(); }

    void operator()()
    {
        takeOver();
        call_();
        handOff();
    }

private:
    Call call_;
};

// A blocking post that waits on a lock of ours rather than Qt's semaphore, which ThreadSanitizer
// cannot see (and Qt reads the waiting caller's stack after the call ran). Returns once the call
// ran, or was dropped unrun with its receiver; a call to the caller's own thread runs at once. When
// the calling task is cancelled before the call began, the call is dropped and CancellationError
// thrown.
bool postBlocking(QObject* context, std::function<void()> call);
// Where a task's outcome for `owner` is posted: the application object when the owner lives on its
// thread, else the owner itself.
QObject* deliveryReceiver(QObject* owner);
// Counts as work in flight (`tasksInFlight`) while any copy lives: a task holds one from its start
// until its work ended and its outcome was delivered or dropped. `what` names the work (its type).
std::shared_ptr<void> holdInFlight(const char* what);
} // namespace detail

// The tasks started and not yet ended, their outcomes included until delivered or dropped, in this
// process: nought once every read and write started has answered on the thread that waits for it.
// Any thread.
int tasksInFlight();
// What those tasks are, by the type of their work (demangled), one entry a task.
QStringList tasksInFlightNamed();

// A task's work waiting for time to pass (a poll's next turn, a toast's life, a retry's backoff),
// not for an answer: while one lives on a worker, its task does not count in `tasksInFlight`. The
// clocks' sleeps make one; elsewhere, and on other threads, it does nothing.
class WaitingForTime {
public:
    WaitingForTime();
    ~WaitingForTime();
    WaitingForTime(const WaitingForTime&) = delete;
    WaitingForTime& operator=(const WaitingForTime&) = delete;

private:
    bool counted_ = false;
};

// A pause that stands for a read's own time (a demo's slow reads): the sleep inside it still counts
// as the read in flight.
class PauseOfARead {
public:
    PauseOfARead();
    ~PauseOfARead();
    PauseOfARead(const PauseOfARead&) = delete;
    PauseOfARead& operator=(const PauseOfARead&) = delete;
};

// Runs `call` on `context`'s thread from its event queue (queued by default; a blocking type waits
// for it). Every call handed to another thread goes this way, so ThreadSanitizer sees the hand-off.
template <class Call>
bool postCall(QObject* context, Call call, Qt::ConnectionType type = Qt::QueuedConnection)
{
    if (type == Qt::BlockingQueuedConnection)
        return detail::postBlocking(context, std::move(call));
    const bool posted = QMetaObject::invokeMethod(context, detail::PostedCall<Call>(std::move(call)), type);
    detail::takeOver(); // what a direct call did
    return posted;
}

// Runs `work` on the worker pool. `onSuccess(result)` (or `onSuccess()` for void work) and
// `onFailure(std::exception_ptr)` run on `owner`'s thread while `owner` lives and the task was not
// cancelled. A CancellationError thrown by cancelled work is never delivered.
template <class Work, class OnSuccess, class OnFailure>
    requires std::invocable<OnFailure&, const std::exception_ptr&>
TaskHandle runTask(QObject* owner, Work work, OnSuccess onSuccess, OnFailure onFailure)
{
    using Result = std::invoke_result_t<Work&>;
    QPointer<QObject> guard(owner);
    // The pool thread never touches the owner: it may be destroyed on its own thread at any moment,
    // so the outcome goes to the application object (the owner's thread's long-lived receiver) and
    // the owner is looked at only there.
    QObject* const receiver = detail::deliveryReceiver(owner);
    const bool toOwner = receiver == owner;
    return detail::startOnPool([guard, receiver, toOwner, work = std::move(work), onSuccess = std::move(onSuccess),
                                onFailure = std::move(onFailure),
                                inFlight = detail::holdInFlight(typeid(Work).name())](const std::shared_ptr<CancellationToken>& token) mutable {
        auto deliver = [&](auto call) {
            if (token->isCancelled() || (toOwner && !guard))
                return;
            postCall(toOwner ? guard.data() : receiver, [guard, token, inFlight, call = std::move(call)]() mutable {
                if (guard && !token->isCancelled())
                    call();
            });
        };
        try {
            if constexpr (std::is_void_v<Result>) {
                work();
                deliver([onSuccess]() mutable { onSuccess(); });
            } else {
                auto result = std::make_shared<Result>(work());
                deliver([onSuccess, result]() mutable { onSuccess(std::move(*result)); });
            }
        } catch (...) {
            auto error = std::current_exception();
            deliver([onFailure, error]() mutable { onFailure(error); });
        }
    });
}

// The same for work whose failure nobody on screen waits for: it is logged as "<failureEvent>.failed"
// with the error's description, never dropped unseen. `failureEvent` is a string literal.
template <class Work, class OnSuccess>
TaskHandle runTask(QObject* owner, Work work, OnSuccess onSuccess, const char* failureEvent)
{
    return runTask(owner, std::move(work), std::move(onSuccess), [failureEvent](const std::exception_ptr& error) {
        detail::logBestEffortFailure(failureEvent, error);
    });
}

// Fire-and-forget work with a cancel handle. A failure is logged as "task.detached.failed" (name it
// with bestEffort inside `work` to say more); cancellation just ends it.
template <class Work>
TaskHandle runDetached(Work work)
{
    return detail::startOnPool([work = std::move(work), inFlight = detail::holdInFlight(typeid(Work).name())](
                                   const std::shared_ptr<CancellationToken>&) mutable {
        try {
            bestEffort("task.detached", work);
        } catch (const CancellationError&) {
            // Cancelled: nobody waits for an outcome.
        }
    });
}

} // namespace sorvel
