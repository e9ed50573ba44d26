#pragma once

#include "SorvelDomain/Foundation/Task.h"
#include "SorvelFeaturePlan/Reading/ActiveStudyTimer.h"

#include <QDateTime>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class Clock;
class PreferencesStore;

// The measured active time of one reading session: idle, manual and lifecycle pauses, the ticker
// that keeps the figure moving, and the snapshot kept per task and user so a reopened session
// resumes. A part of the session's model, on the GUI thread; every change emits changed().
class PdfStudySessionTimer : public QObject {
    Q_OBJECT
public:
    struct Inputs {
        std::shared_ptr<Clock> clock;
        // None: nothing is stored or restored.
        std::shared_ptr<PreferencesStore> preferences;
        // None (a Book map read): nothing is stored or restored.
        std::optional<QString> storageKey;
        // A completed session neither resumes from idle nor from the background.
        std::function<bool()> isCompleted;
    };

    static constexpr qint64 idleLimitMs = 300'000;
    static constexpr qint64 mostTimeAwayCreditedMs = 600'000;

    PdfStudySessionTimer(Inputs inputs, QObject* parent);
    ~PdfStudySessionTimer() override;

    bool isPaused() const { return isPaused_; }
    qint64 manualPausedMs() const { return manualPausedMs_; }
    bool hadManualPause() const { return hadManualPause_; }
    bool hasStartedMeasuredSession() const { return hasStartedMeasuredSession_; }
    qint64 elapsedMs() const { return elapsedMs_; }

    // Takes up the stored time; a task not done yet resumes running from now.
    void restore(bool taskDone);
    void startTicker();
    void stopTicker();

    void registerActivity();
    void toggleManualPause();
    void pauseForLifecycle();
    void resumeFromLifecycle();
    qint64 activeElapsedMs(const QDateTime& at) const;
    ActiveStudyTimerSnapshot persistTimerSnapshot(bool write, const QDateTime& at);
    // A completion counts a running manual pause up to `at` and writes the snapshot it reports.
    ActiveStudyTimerSnapshot closeForCompletion(const QDateTime& at);
    // When the measured time began: the stored first start, else as far back as the time counted.
    QDateTime startedAt(const ActiveStudyTimerSnapshot& snapshot, const QDateTime& at) const;
    // Drops the snapshot stored under the key; from any thread, as a sent completion settles it on
    // the worker whether or not the session still shows.
    static void removeStoredEntry(PreferencesStore* preferences, const std::optional<QString>& storageKey);

signals:
    void changed();

private:
    QDateTime now() const;
    void beginMeasuredSession();
    void bankRunningStretch(const QDateTime& at);
    qint64 currentManualPausedMs(const QDateTime& at) const;
    bool applyIdlePause(const QDateTime& at);
    void tickerPass();

    Inputs inputs_;
    bool isPaused_ = true;
    qint64 manualPausedMs_ = 0;
    bool hadManualPause_ = false;
    qint64 elapsedMs_ = 0;
    qint64 accumulatedActiveMs_ = 0;
    std::optional<QDateTime> activeSince_;
    std::optional<QDateTime> firstStartedAt_;
    std::optional<QDateTime> lastActivityAt_;
    std::optional<QDateTime> manualPauseStartedAt_;
    std::optional<QDateTime> lifecyclePauseStartedAt_;
    bool hasStartedMeasuredSession_ = false;
    bool pausedForLifecycle_ = false;
    bool pausedForIdle_ = false;
    TaskHandle tickerTask_;
};

} // namespace sorvel
