#pragma once

#include "SorvelDomain/Foundation/Cancellation.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/Quitting.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>

// The second road of a view model, beside runTask (Task.h): a flow. A flow is one task of the model
// on the worker pool that talks with the GUI thread more than once (a load, then a wait, then
// another read); it reaches the model only through onModel and postToModel.
namespace sorvel {

// A long flow of a view model runs on the worker pool (its waits and repository calls block there)
// and touches the model's state only through onModel, which runs one step on the GUI thread and
// waits for it. The step runs only while the model lives and the flow's task is not cancelled;
// otherwise the flow ends with CancellationError. A cancelled flow stops waiting at once, so a step
// captures what it needs by value.
template <class Model, class Step>
auto onModel(const QPointer<Model>& model, Step step) -> std::invoke_result_t<Step&, Model&>
{
    using Result = std::invoke_result_t<Step&, Model&>;
    checkCancellation();
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || !model)
        throw CancellationError();
    if (QThread::currentThread() == app->thread())
        return step(*model);

    struct Shared {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool ran = false;
        std::exception_ptr error;
        std::conditional_t<std::is_void_v<Result>, bool, std::optional<Result>> result{};
    };
    auto shared = std::make_shared<Shared>();
    auto token = currentCancellationToken();
    postCall(app, [shared, token, model, step]() mutable {
        bool ran = false;
        std::exception_ptr error;
        if (model && !(token && token->isCancelled())) {
            ran = true;
            try {
                if constexpr (std::is_void_v<Result>) {
                    step(*model);
                } else {
                    auto value = step(*model);
                    std::lock_guard lock(shared->mutex);
                    shared->result.emplace(std::move(value));
                }
            } catch (...) {
                error = std::current_exception();
            }
        }
        {
            std::lock_guard lock(shared->mutex);
            shared->ran = ran;
            shared->error = error;
            shared->finished = true;
        }
        shared->done.notify_all();
    });

    const auto wake = wakeOnCancel(token, shared->mutex, shared->done);
    std::unique_lock lock(shared->mutex);
    shared->done.wait(lock, [&] { return shared->finished || (token && token->isCancelled()); });
    if (!shared->finished || !shared->ran)
        throw CancellationError();
    if (shared->error)
        std::rethrow_exception(shared->error);
    if constexpr (!std::is_void_v<Result>)
        return std::move(*shared->result);
}

// Runs `step` with the model on the application's thread without waiting, whatever becomes of the
// calling task: for the bookkeeping that must happen even when a flow is cancelled. Nothing runs
// when the model is gone by then.
template <class Model, class Step>
void postToModel(const QPointer<Model>& model, Step step)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        postCall(app, [model, step]() mutable {
            if (model)
                step(*model);
        });
}

// Runs `step` on the application's thread and waits for it, whether or not the model still lives and
// whether or not the calling task was cancelled: the durable end of a flow (a draft cleared, an
// accepted upload recorded) goes here, so it happens once the server has what it settles. The step
// gets the model while it lives, else null, so the model's copy changes in the same turn.
template <class Model, class Step>
void settle(const QPointer<Model>& model, Step step)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app)
        return;
    // The caller's cancellation does not drop the step; a quit does, as nothing serves the queue then.
    const UntilQuitScope untilQuit;
    postCall(app, [model, &step] { step(model.data()); }, Qt::BlockingQueuedConnection);
}

// Runs `flow` on the worker pool as a task of `owner`, kept in `bag` until the owner goes.
inline TaskHandle spawnFlow(QObject* owner, TaskBag& bag, std::function<void()> flow)
{
    TaskHandle handle = runTask(owner, std::move(flow), [] {}, "model.flow");
    bag.add(handle);
    return handle;
}

// Runs `flow` on the worker pool as a task of `owner` that no bag holds: releasing the owner does
// not cancel it. For work whose end the learner's data or the server depends on (a save sent, a job
// started): its onModel steps still end it once the model is gone, so what must happen either way
// comes before them or goes through settle.
inline TaskHandle spawnOutlivingFlow(QObject* owner, std::function<void()> flow)
{
    return runTask(owner, std::move(flow), [] {}, "model.flow");
}

// Replaces the expiry in `slot`: after `lifetime` on the clock, `expire` runs on the model while it
// lives, unless a newer expiry took the slot first.
template <class Model>
void restartExpiry(Model* model, TaskBag& bag, TaskHandle& slot, const std::shared_ptr<Clock>& clock,
                   std::chrono::nanoseconds lifetime, std::function<void(Model&)> expire)
{
    slot.cancel();
    slot = spawnFlow(model, bag, [guard = QPointer<Model>(model), clock, lifetime, expire = std::move(expire)] {
        clock->sleep(lifetime);
        onModel(guard, [&](Model& m) { expire(m); });
    });
}

} // namespace sorvel
