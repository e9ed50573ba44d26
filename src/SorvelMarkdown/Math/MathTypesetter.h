#pragma once

#include "SorvelMarkdown/Math/LatexSandbox.h"
#include "SorvelMarkdown/Math/MathImageCache.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QList>
#include <QObject>
#include <QSizeF>
#include <QString>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

namespace sorvel {

// LaTeX formulas typeset into images with their descent below the baseline, once per source,
// size, colour, style and pixel density.
namespace MathTypesetter {

struct Rendered {
    QImage image;       // its device pixel ratio is set
    double descent = 0; // points below the baseline

    QSizeF size() const { return image.deviceIndependentSize(); } // points
};

struct Request {
    QString latex; // as the caller has it, before the rewrites
    double fontSize = 17;
    QColor color = Qt::black;
    bool display = false;
    qreal devicePixelRatio = 1;
};

// "source|size|#RRRRGGGGBBBBAAAA|display|ratio": every input that changes the picture, the colour
// as its exact 16-bit RGBA components.
QString cacheKey(const Request& request);

// The rewrites that turn LaTeX learners write into LaTeX the typesetter takes, in order.
QString rewrite(const QString& latex);
QString escapePercentSigns(QStringView latex);
QString unwrapCommand(QString latex, QStringView command, bool keepArgument);

// Blocking: waits for the image; call it off the GUI thread. Nothing when TeX rejects the formula
// or the wait runs out. Uses the shared engine.
std::optional<Rendered> render(const QString& latex, double fontSize, const QColor& color, bool display,
                               qreal devicePixelRatio = 1);

} // namespace MathTypesetter

// Typesets on worker threads, batching waiting formulas of one size, colour and density into one
// TeX run, and keeps the images in a bounded cache. Failures are not cached. One shared instance
// serves the application; tests make their own.
class MathTypesetEngine : public QObject {
    Q_OBJECT

public:
    using Rendered = MathTypesetter::Rendered;
    using Request = MathTypesetter::Request;

    struct Options {
        QString cacheFolder; // empty: memory only
        MathImageCache::Limits cacheLimits;
        LatexSandbox::Limits texLimits;
        QString temporaryRoot; // where the TeX runs' private folders are made; empty: the system's
        int workers = 2;
        int batchSize = 16;
        std::chrono::milliseconds waitLimit{60000}; // longest blocking render
    };

    // The clock dates the cache's files (last use, age limit).
    MathTypesetEngine(std::shared_ptr<Clock> clock, Options options);
    ~MathTypesetEngine() override;

    // The process-wide engine, created on first use, caching under the user's cache folder.
    static MathTypesetEngine& shared();

    // Memory only; never blocks on TeX or the disk.
    std::optional<Rendered> cached(const Request& request) const;
    // Starts typesetting in the background what is neither cached nor under way; `rendered` is
    // emitted for each image that becomes ready.
    void request(const QList<Request>& requests);
    // Waits for the image (typesetting it when needed).
    std::optional<Rendered> render(const Request& request);

    // TeX runs started so far (a failed batch retried formula by formula counts each run).
    int texRuns() const { return texRuns_; }

signals:
    void rendered(const QString& key);

private:
    struct Pending;
    struct Job;

    std::shared_ptr<Pending> enqueueLocked(const Request& request, const QString& key);
    // Ends the workers (a running TeX child is killed) and answers every waiting render with
    // nothing; later renders answer nothing at once.
    void stop();
    void work();
    void finish(const Job& job, std::optional<Rendered> result);
    void typesetBatch(std::vector<Job>& batch);

    Options options_;
    MathImageCache cache_;
    LatexSandbox sandbox_;
    std::atomic<int> texRuns_{0};

    mutable std::mutex mutex_;
    std::condition_variable queueChanged_;
    std::condition_variable jobFinished_;
    std::deque<Job> queue_;
    QHash<QString, std::shared_ptr<Pending>> inFlight_;
    // Set under the mutex; atomic because the sandbox reads it without it to kill a running child.
    std::atomic<bool> stopping_{false};
    std::vector<std::thread> workers_;
};

} // namespace sorvel
