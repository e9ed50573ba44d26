/*
 * Turns LaTeX formulas into images through a job queue, worker threads and a TeX sandbox, with a
 * cache in front. On a cache miss a request becomes a job, and its `Pending` record is shared by
 * everyone waiting for the same key. A worker takes a batch of alike jobs, answers those the cache
 * holds, typesets the rest in one run, then stores and finishes them. One mutex guards the queue,
 * the in-flight table and the `Pending` records; disk reads and TeX runs happen outside it. An
 * image has to reach the cache before its key leaves the in-flight table.
 */
#include "SorvelMarkdown/Math/MathTypesetter.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelMarkdown/Support/Decimal.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStandardPaths>
#include <cstdlib>

namespace sorvel {

namespace {

Q_LOGGING_CATEGORY(mathLog, "app.sorvel.desktop.math")

QString exactColor(const QColor& color)
{
    // Converting to RGB first gives equal colours equal text whatever model they were specified
    // in; opaque red becomes #ffff00000000ffff.
    const QRgba64 rgba = color.toRgb().rgba64();
    return QStringLiteral("#%1%2%3%4")
        .arg(rgba.red(), 4, 16, QLatin1Char('0'))
        .arg(rgba.green(), 4, 16, QLatin1Char('0'))
        .arg(rgba.blue(), 4, 16, QLatin1Char('0'))
        .arg(rgba.alpha(), 4, 16, QLatin1Char('0'));
}

} // namespace

// The key holds the source as given, not the rewritten one, so a lookup needs no rewriting. A
// change to `rewrite` therefore leaves images already on disk in use under the same keys.
QString MathTypesetter::cacheKey(const Request& request)
{
    return request.latex + u'|' + shortestDecimal(request.fontSize) + u'|' + exactColor(request.color) + u'|' +
           (request.display ? QStringLiteral("true") : QStringLiteral("false")) + u'|' +
           shortestDecimal(request.devicePixelRatio);
}

// A bare percent sign would start a TeX comment and swallow the rest of the line. The flag tracks
// backslash pairs: 50% becomes 50\% and 50\% stays, but in \\% the second backslash is itself
// escaped, so the percent sign still gets one.
QString MathTypesetter::escapePercentSigns(QStringView latex)
{
    QString out;
    out.reserve(latex.size() + 4);
    bool escaped = false;
    for (const QChar c : latex) {
        if (escaped) {
            escaped = false;
        } else if (c == u'\\') {
            escaped = true;
        } else if (c == u'%') {
            out += u'\\';
        }
        out += c;
    }
    return out;
}

// The search restarts from the beginning after a replacement, which handles nesting:
// \boxed{\boxed{x}} becomes {\boxed{x}}, then {{x}}. The loop ends because a pass shortens the
// text, so `command` must not be empty. A group that never closes ends the work and stays as
// written.
QString MathTypesetter::unwrapCommand(QString latex, QStringView command, bool keepArgument)
{
    const QString opening = command.toString() + u'{';
    for (;;) {
        const qsizetype at = latex.indexOf(opening);
        if (at < 0)
            return latex;
        const qsizetype brace = at + command.size();
        if (brace == latex.size() - 1)
            return latex;
        int depth = 1;
        qsizetype k = brace + 1;
        for (; k < latex.size(); ++k) {
            if (latex[k] == u'\\')
                ++k; // an escaped character, braces included, leaves the depth alone
            else if (latex[k] == u'{')
                ++depth;
            else if (latex[k] == u'}' && --depth == 0)
                break;
        }
        if (depth != 0)
            return latex;
        // In a\boxed{b}, `at` is 1, `brace` 7 and `k` 9, so nine characters give way to {b}. The
        // kept braces hold the argument together as one group, for instance under a following
        // superscript.
        const QString replacement = keepArgument ? latex.sliced(brace, k - brace + 1) : QString();
        latex.replace(at, k - at + 1, replacement);
    }
}

QString MathTypesetter::rewrite(const QString& latex)
{
    QString out = escapePercentSigns(latex);
    out.replace(QLatin1StringView("\\dfrac"), QLatin1StringView("\\frac"));
    out.replace(QLatin1StringView("\\tfrac"), QLatin1StringView("\\frac"));
    out.replace(QLatin1StringView("\\operatorname"), QLatin1StringView("\\mathrm"));
    out = unwrapCommand(std::move(out), u"\\boxed", true);
    out = unwrapCommand(std::move(out), u"\\cancel", true);
    out = unwrapCommand(std::move(out), u"\\underbrace", true);
    out = unwrapCommand(std::move(out), u"\\tag", false);
    return out;
}

std::optional<MathTypesetter::Rendered> MathTypesetter::render(const QString& latex, double fontSize,
                                                               const QColor& color, bool display,
                                                               qreal devicePixelRatio)
{
    return MathTypesetEngine::shared().render({latex, fontSize, color, display, devicePixelRatio});
}

// Read and written under the engine's mutex. Shared ownership lets a waiter time out and leave
// while the worker still fills the record in. `done` without a result means failure or shutdown.
struct MathTypesetEngine::Pending {
    bool done = false;
    std::optional<Rendered> result;
};

struct MathTypesetEngine::Job {
    QString key;
    Request request;
    QString source; // rewritten
    bool ownRun = false;
    std::shared_ptr<Pending> pending;

    // Size, colour and density are settings of a whole run, so they must agree exactly; the
    // display style travels with the formula and may differ.
    bool sharesRunWith(const Job& other) const
    {
        return !ownRun && !other.ownRun && request.fontSize == other.request.fontSize &&
               request.color.toRgb().rgba64() == other.request.color.toRgb().rgba64() &&
               request.devicePixelRatio == other.request.devicePixelRatio;
    }
};

MathTypesetEngine::MathTypesetEngine(std::shared_ptr<Clock> clock, Options options)
    : options_(std::move(options)), cache_(options_.cacheFolder, std::move(clock), options_.cacheLimits),
      sandbox_(options_.texLimits)
{
    // The sandbox is configured before the first thread starts, since workers use it without
    // taking the mutex. One worker runs even when the options ask for none.
    sandbox_.setTemporaryRoot(options_.temporaryRoot);
    sandbox_.setAbortFlag(&stopping_);
    for (int k = 0; k < std::max(1, options_.workers); ++k)
        workers_.emplace_back([this] { work(); });
}

MathTypesetEngine::~MathTypesetEngine() { stop(); }

void MathTypesetEngine::stop()
{
    {
        // Under the mutex, so that a worker that has just found the queue empty cannot miss the
        // wake-up.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queueChanged_.notify_all();
    // The mutex is free here because workers need it to finish their current jobs. The `joinable`
    // test lets a second call pass over threads already joined.
    for (auto& worker : workers_)
        if (worker.joinable())
            worker.join();
    // Whoever still waits gets nothing rather than hanging.
    std::lock_guard lock(mutex_);
    for (const auto& pending : std::as_const(inFlight_))
        pending->done = true;
    jobFinished_.notify_all();
}

MathTypesetEngine& MathTypesetEngine::shared()
{
    // Never destroyed. Its workers read images and run TeX through Qt, so they are stopped when the
    // application object goes and, at the latest, before the exit handlers take Qt's own state down.
    static MathTypesetEngine* const engine = [] {
        Options options;
        const QString caches = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
        if (!caches.isEmpty())
            options.cacheFolder = caches + QStringLiteral("/math-images");
        auto* created = new MathTypesetEngine(Clock::system(), std::move(options));
        // First use may come from a worker (the HTML renderer); the engine belongs to the GUI thread.
        if (QCoreApplication::instance())
            created->moveToThread(QCoreApplication::instance()->thread());
        return created;
    }();
    static const bool stopsBeforeExit = [] {
        qAddPostRoutine([] { engine->stop(); });
        std::atexit([] { engine->stop(); });
        return true;
    }();
    Q_UNUSED(stopsBeforeExit);
    return *engine;
}

std::optional<MathTypesetEngine::Rendered> MathTypesetEngine::cached(const Request& request) const
{
    if (auto entry = cache_.memoryLookup(MathTypesetter::cacheKey(request)))
        return Rendered{std::move(entry->image), entry->descent};
    return std::nullopt;
}

// The caller holds the mutex and wakes the workers afterwards. A key already in flight gets its
// existing record, so simultaneous requests share one job.
std::shared_ptr<MathTypesetEngine::Pending> MathTypesetEngine::enqueueLocked(const Request& request,
                                                                             const QString& key)
{
    if (auto found = inFlight_.find(key); found != inFlight_.end())
        return *found;
    auto pending = std::make_shared<Pending>();
    inFlight_.insert(key, pending);
    Job job{key, request, MathTypesetter::rewrite(request.latex), false, pending};
    job.ownRun = LatexSandbox::needsOwnRun(job.source);
    queue_.push_back(std::move(job));
    return pending;
}

void MathTypesetEngine::request(const QList<Request>& requests)
{
    bool added = false;
    {
        std::lock_guard lock(mutex_);
        for (const auto& request : requests) {
            const QString key = MathTypesetter::cacheKey(request);
            // A key repeated within the list is caught by the first test, as its first occurrence
            // is in flight by then.
            if (!inFlight_.contains(key) && !cache_.memoryLookup(key)) {
                enqueueLocked(request, key);
                added = true;
            }
        }
    }
    if (added)
        queueChanged_.notify_all();
}

std::optional<MathTypesetEngine::Rendered> MathTypesetEngine::render(const Request& request)
{
    const QString key = MathTypesetter::cacheKey(request);
    if (auto entry = cache_.memoryLookup(key))
        return Rendered{std::move(entry->image), entry->descent};
    std::unique_lock lock(mutex_);
    if (stopping_)
        return std::nullopt;
    // If the image arrived between the lookup above and the lock, this queues a new job, but the
    // worker can then take the image from the cache without TeX.
    const auto pending = enqueueLocked(request, key);
    queueChanged_.notify_all();
    // After a timeout the job goes on, and its image can serve a later call. The result is copied
    // because other waiters may share the record.
    jobFinished_.wait_for(lock, options_.waitLimit, [&] { return pending->done; });
    return pending->done ? pending->result : std::nullopt;
}

void MathTypesetEngine::work()
{
    for (;;) {
        std::vector<Job> batch;
        {
            std::unique_lock lock(mutex_);
            queueChanged_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
            if (stopping_)
                return;
            batch.push_back(std::move(queue_.front()));
            queue_.pop_front();
            // Looks through the whole queue, not just its head: with sizes 17, 20, 17 and all else
            // equal, the batch takes the first and third, and the second keeps its place for the
            // next worker.
            for (auto it = queue_.begin(); it != queue_.end() && int(batch.size()) < options_.batchSize;) {
                if (it->sharesRunWith(batch.front())) {
                    batch.push_back(std::move(*it));
                    it = queue_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // Disk hits need no TeX.
        std::erase_if(batch, [&](const Job& job) {
            if (auto entry = cache_.load(job.key)) {
                finish(job, Rendered{std::move(entry->image), entry->descent});
                return true;
            }
            return false;
        });
        if (!batch.empty())
            typesetBatch(batch);
    }
}

void MathTypesetEngine::typesetBatch(std::vector<Job>& batch)
{
    // The first job speaks for all, since batching admits only jobs with equal settings.
    const LatexSandbox::Settings settings{batch.front().request.fontSize, batch.front().request.color,
                                          batch.front().request.devicePixelRatio};
    auto run = [&](const std::vector<Job>& jobs, QString* error) {
        std::vector<LatexSandbox::Formula> formulas;
        for (const auto& job : jobs)
            formulas.push_back({job.source, job.request.display});
        ++texRuns_;
        return sandbox_.typeset(formulas, settings, error);
    };
    QString error;
    if (auto images = run(batch, &error)) {
        for (size_t k = 0; k < batch.size(); ++k) {
            Rendered rendered{std::move((*images)[k].image), (*images)[k].descent};
            // Stored before finishing, so that a listener to `rendered` or a new request can find
            // the image once the key is no longer in flight.
            cache_.store(batch[k].key, {rendered.image, rendered.descent});
            finish(batch[k], std::move(rendered));
        }
        return;
    }
    if (batch.size() == 1) {
        qCWarning(mathLog).noquote() << QStringLiteral("math.typeset.failed reason=\"%1\"").arg(error);
        finish(batch.front(), std::nullopt);
        return;
    }
    // One formula spoiled the batch: find it by typesetting each alone.
    for (const auto& job : batch) {
        // The copy shares its `Pending` with the original, so waiters still get their answer. A
        // batch of one returns above, which keeps the recursion one level deep; a failed batch of
        // 16 costs 17 runs.
        std::vector<Job> alone{job};
        typesetBatch(alone);
    }
}

void MathTypesetEngine::finish(const Job& job, std::optional<Rendered> result)
{
    const bool ready = result.has_value();
    {
        std::lock_guard lock(mutex_);
        job.pending->result = std::move(result);
        job.pending->done = true;
        inFlight_.remove(job.key);
    }
    jobFinished_.notify_all();
    // Emitted after the mutex is released: a directly connected slot runs on this worker thread
    // and may call `request`, which takes the same mutex.
    if (ready)
        emit rendered(job.key);
}

} // namespace sorvel
