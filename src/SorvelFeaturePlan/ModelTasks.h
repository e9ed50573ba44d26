#pragma once

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelFeaturePlan/ModelStep.h"

#include <QPointer>
#include <chrono>
#include <functional>
#include <memory>

namespace sorvel {

// Runs `flow` on the worker pool as a task of `owner`, kept in `bag` until the owner goes.
inline TaskHandle spawnFlow(QObject* owner, TaskBag& bag, std::function<void()> flow)
{
    TaskHandle handle = runTask(owner, std::move(flow), [] {}, [](const std::exception_ptr&) {});
    bag.add(handle);
    return handle;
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
