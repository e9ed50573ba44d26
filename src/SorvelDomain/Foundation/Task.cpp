#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Quitting.h"

#include <QCoreApplication>
#include <QRunnable>
#include <QThread>
#include <QThreadPool>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdlib>
#include <cxxabi.h>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#if defined(__SANITIZE_THREAD__)
extern "C" void __tsan_acquire(void* address);
extern "C" void __tsan_release(void* address);
#endif

namespace sorvel {

struct TaskHandle::State {
    std::shared_ptr<CancellationToken> token = CancellationToken::make();
    std::mutex mutex;
    std::condition_variable finishedChanged;
    bool finished = false;
};

void TaskHandle::cancel() const
{
    if (state_)
        state_->token->cancel();
}

bool TaskHandle::isCancelled() const { return state_ && state_->token->isCancelled(); }

bool TaskHandle::isFinished() const
{
    if (!state_)
        return true;
    std::lock_guard lock(state_->mutex);
    return state_->finished;
}

bool TaskHandle::waitForFinished(std::chrono::milliseconds timeout) const
{
    if (!state_)
        return true;
    std::unique_lock lock(state_->mutex);
    return state_->finishedChanged.wait_for(lock, timeout, [&] { return state_->finished; });
}

namespace {
// Blocking network and disk work sits on these threads, so the pool is wider than the core count.
QThreadPool& workerPool()
{
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool();
        p->setMaxThreadCount(std::max(16, QThread::idealThreadCount() * 4));
        p->setExpiryTimeout(30000);
        return p;
    }();
    return *pool;
}

// ThreadSanitizer cannot see the locks inside Qt, which is not instrumented, so a job handed to the
// pool would look unsynchronised with the thread that made it. The job says so itself: everything
// done before it was made happens before it runs.
#if defined(__SANITIZE_THREAD__)
void happensBefore(void* key) { __tsan_release(key); }
void happensAfter(void* key) { __tsan_acquire(key); }
#else
void happensBefore(void*) {}
void happensAfter(void*) {}
#endif

char poolJobsEnded;

// The tasks in flight, by the mangled name of their work's type.
struct InFlight {
    std::mutex mutex;
    std::unordered_map<const char*, int> byWork;
    int total = 0;
    int waitingForTime = 0;
};

// Whether this thread runs a pool job now, and how deep it is in pauses of a read.
thread_local int runningJobs = 0;
thread_local int readPauses = 0;

InFlight& inFlight()
{
    static auto* tasks = new InFlight; // outlives the pool's threads, as the live jobs do
    return *tasks;
}

// The tokens of the jobs handed to the pool and not yet ended, so that a quit can cancel them.
struct LiveJobs {
    std::mutex mutex;
    std::unordered_set<std::shared_ptr<CancellationToken>> tokens;
};

LiveJobs& liveJobs()
{
    static auto* jobs = new LiveJobs; // outlives the pool's threads, which are never joined at exit
    return *jobs;
}

// The pool is never destroyed, so its threads would otherwise run on while the process destroys Qt's
// globals at exit (a load that reads the system time zone then crashes). The application's
// destructor ends them first: nothing would receive their outcomes any more.
void waitForPoolJobs()
{
    detail::endPoolJobsForQuit(quitJobWait);
}

void waitForPoolJobsAtExit()
{
    static std::atomic<QCoreApplication*> registeredFor = nullptr;
    auto* application = QCoreApplication::instance();
    if (application && registeredFor.exchange(application) != application)
        qAddPostRoutine(waitForPoolJobs);
}

class PoolJob final : public QRunnable {
public:
    PoolJob(std::shared_ptr<TaskHandle::State> state, std::function<void(const std::shared_ptr<CancellationToken>&)> body)
        : state_(std::move(state)), body_(std::move(body))
    {
        std::lock_guard lock(liveJobs().mutex);
        liveJobs().tokens.insert(state_->token);
        happensBefore(this);
    }

    // Also a job the pool drops unrun (a quit clears its queue): its waiters are told it ended.
    ~PoolJob() override
    {
        {
            std::lock_guard lock(liveJobs().mutex);
            liveJobs().tokens.erase(state_->token);
        }
        body_ = nullptr;
        {
            std::lock_guard lock(state_->mutex);
            state_->finished = true;
        }
        state_->finishedChanged.notify_all();
    }

    void run() override
    {
        happensAfter(this);
        {
            CancellationScope scope(state_->token);
            ++runningJobs;
            struct Ran {
                ~Ran() { --runningJobs; }
            } ran;
            body_(state_->token);
            // What the work captured (its owner's guard among them) goes here, before the job says it
            // has ended: a thread that waits for the pool's jobs then sees it released.
            body_ = nullptr;
        }
        {
            std::lock_guard lock(liveJobs().mutex);
            liveJobs().tokens.erase(state_->token);
        }
        {
            std::lock_guard lock(state_->mutex);
            state_->finished = true;
        }
        state_->finishedChanged.notify_all();
        happensBefore(&poolJobsEnded);
    }

private:
    std::shared_ptr<TaskHandle::State> state_;
    std::function<void(const std::shared_ptr<CancellationToken>&)> body_;
};
} // namespace

namespace detail {

namespace {
char postedCalls;
} // namespace

void handOff() { happensBefore(&postedCalls); }
void takeOver() { happensAfter(&postedCalls); }

namespace {
struct Completion {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool done = false;
    // The sender's task was cancelled before the call began: it no longer waits, and the call, which
    // may refer to the sender's stack, must not run.
    bool abandoned = false;
};

// Tells the waiting sender when it is destroyed, whether it ran or was dropped with its receiver.
class SignallingCall {
public:
    SignallingCall(std::function<void()> call, std::shared_ptr<Completion> completion)
        : call_(std::move(call)), completion_(std::move(completion))
    {
    }
    SignallingCall(SignallingCall&&) = default;
    SignallingCall& operator=(SignallingCall&&) = delete;
    ~SignallingCall()
    {
        if (!completion_)
            return;
        std::lock_guard lock(completion_->mutex);
        completion_->done = true;
        completion_->changed.notify_all();
    }
    void operator()()
    {
        if (completion_) {
            std::lock_guard lock(completion_->mutex);
            if (completion_->abandoned)
                return;
            completion_->started = true;
        }
        call_();
    }

private:
    std::function<void()> call_;
    std::shared_ptr<Completion> completion_;
};
} // namespace

bool postBlocking(QObject* context, std::function<void()> call)
{
    if (context && context->thread() == QThread::currentThread()) {
        call();
        return true;
    }
    auto completion = std::make_shared<Completion>();
    const std::shared_ptr<CancellationToken> token = currentCancellationToken();
    const bool posted = QMetaObject::invokeMethod(context, PostedCall<SignallingCall>(SignallingCall(std::move(call), completion)),
                                                  Qt::QueuedConnection);
    // A cancelled task stops waiting for a call that has not begun (at quit the receiver's queue is
    // never served again); a call that began is waited for, as it may use the sender's stack.
    const auto wake = wakeOnCancel(token, completion->mutex, completion->changed);
    std::unique_lock lock(completion->mutex);
    completion->changed.wait(lock, [&] { return completion->done || (!completion->started && token && token->isCancelled()); });
    if (!completion->done) {
        completion->abandoned = true;
        throw CancellationError();
    }
    return posted;
}

} // namespace detail

UntilQuitScope::UntilQuitScope(std::shared_ptr<CancellationToken> token)
    : token_(token ? std::move(token) : CancellationToken::make()), scope_(token_)
{
    std::lock_guard lock(liveJobs().mutex);
    liveJobs().tokens.insert(token_);
}

UntilQuitScope::~UntilQuitScope()
{
    std::lock_guard lock(liveJobs().mutex);
    liveJobs().tokens.erase(token_);
}

namespace detail {

bool endPoolJobsForQuit(std::chrono::milliseconds bound)
{
    workerPool().clear();
    std::vector<std::shared_ptr<CancellationToken>> tokens;
    {
        std::lock_guard lock(liveJobs().mutex);
        tokens.assign(liveJobs().tokens.begin(), liveJobs().tokens.end());
    }
    for (const auto& token : tokens)
        token->cancel();
    const bool ended = workerPool().waitForDone(int(bound.count()));
    if (ended)
        happensAfter(&poolJobsEnded);
    return ended;
}

std::shared_ptr<void> holdInFlight(const char* what)
{
    {
        std::lock_guard lock(inFlight().mutex);
        ++inFlight().byWork[what];
        ++inFlight().total;
    }
    return std::shared_ptr<void>(nullptr, [what](void*) {
        std::lock_guard lock(inFlight().mutex);
        if (--inFlight().byWork[what] == 0)
            inFlight().byWork.erase(what);
        --inFlight().total;
    });
}

QObject* deliveryReceiver(QObject* owner)
{
    QCoreApplication* app = QCoreApplication::instance();
    return app && owner && owner->thread() == app->thread() ? app : owner;
}

TaskHandle startOnPool(std::function<void(const std::shared_ptr<CancellationToken>&)> body)
{
    waitForPoolJobsAtExit();
    auto state = std::make_shared<TaskHandle::State>();
    workerPool().start(new PoolJob(state, std::move(body))); // the pool deletes it after run()
    return TaskHandle(state);
}

} // namespace detail

int tasksInFlight()
{
    std::lock_guard lock(inFlight().mutex);
    return inFlight().total - inFlight().waitingForTime;
}

WaitingForTime::WaitingForTime() : counted_(runningJobs > 0 && readPauses == 0)
{
    if (!counted_)
        return;
    std::lock_guard lock(inFlight().mutex);
    ++inFlight().waitingForTime;
}

WaitingForTime::~WaitingForTime()
{
    if (!counted_)
        return;
    std::lock_guard lock(inFlight().mutex);
    --inFlight().waitingForTime;
}

PauseOfARead::PauseOfARead() { ++readPauses; }

PauseOfARead::~PauseOfARead() { --readPauses; }

QStringList tasksInFlightNamed()
{
    QStringList names;
    std::lock_guard lock(inFlight().mutex);
    for (const auto& [what, count] : inFlight().byWork) {
        int status = 0;
        char* demangled = abi::__cxa_demangle(what, nullptr, nullptr, &status);
        const QString name = QString::fromUtf8(status == 0 && demangled ? demangled : what);
        std::free(demangled);
        for (int index = 0; index < count; ++index)
            names << name;
    }
    return names;
}

} // namespace sorvel
