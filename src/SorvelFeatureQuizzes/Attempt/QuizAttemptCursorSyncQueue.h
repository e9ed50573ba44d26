#pragma once

#include "SorvelDomain/Quiz/QuizAttemptCursorWrite.h"
#include "SorvelDomain/Quiz/QuizAttemptRecord.h"

#include <QList>
#include <QObject>
#include <QString>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace sorvel {

class RandomSource;

// The attempt's cursor writes to the server, one at a time, on the GUI thread: at most one write on
// the wire and one waiting (the newest). A write equal to the one on the wire, the one waiting or
// the last one written is not sent again; the waiting write's base revision follows every outcome.
// A reset starts a new generation whose writes ignore the outcomes of older ones.
class QuizAttemptCursorSyncQueue : public QObject {
public:
    // The last successful write of the current generation.
    struct Outcome {
        QuizAttemptCursor cursor{};
        QuizAttemptRecord attempt{};
        qint64 revision = 0;
        qint64 attemptResetEpoch = 0;
        QuizAttemptCursorWriteState state = QuizAttemptCursorWriteState::written;
        std::optional<QuizAttemptCanonicalAdoptionReason> reason{};
        QString signature{};
        bool operator==(const Outcome&) const = default;
    };
    // Told exactly once: the outcome of the write (or of the newer one that replaced it), or an
    // error (CancellationError when the write was dropped).
    using Waiter = std::function<void(const std::optional<Outcome>&, const std::exception_ptr&)>;
    // The write's reply, to be called once on the GUI thread: the server's outcome or an error.
    using WriteReply = std::function<void(const std::optional<QuizAttemptCursorWriteOutcome>&, const std::exception_ptr&)>;
    struct Operations {
        // Starts one write; the reply comes later (or at once) on the GUI thread.
        std::function<void(const QuizAttemptCursorCommand&, WriteReply)> write{};
        // After every successful write of the current generation, before its outcome is made.
        std::function<void(const QuizAttemptCursorWriteOutcome&)> didAdopt{};
        // After a failed write that was not cancelled.
        std::function<void(const std::exception_ptr&)> didFail{};
    };

    explicit QuizAttemptCursorSyncQueue(std::shared_ptr<RandomSource> random);
    ~QuizAttemptCursorSyncQueue() override;

    qint64 generation() const { return generation_; }
    const std::optional<qint64>& revision() const { return revision_; }
    const std::optional<Outcome>& lastOutcome() const { return lastOutcome_; }
    bool hasPending() const { return pending_.has_value(); }
    bool isWriting() const { return inFlightSignature_.has_value(); }
    bool isDraining() const { return bool(drain_); }
    // Writes whose reply has not come, of any generation: a reset forgets them, the server does not.
    qint64 writesOnWire() const { return wire_->onWire; }
    // Runs `next` on the GUI thread once no write of any generation is on the wire (at once when
    // none is), also when the queue is gone by then: `next` holds what it needs. What must reach
    // the server after every position written so far waits here.
    void whenWritesEnded(std::function<void()> next);

    // A new generation based on `revision`: waiting and in-flight writes are dropped (their
    // waiters get CancellationError) and a write still on the wire no longer counts.
    void reset(std::optional<qint64> revision);
    // A revision the attempt learnt elsewhere; a different one drops the last outcome.
    void noteRevision(std::optional<qint64> revision);
    // Queues the cursor unless it is already written, on the wire or waiting; the drain starts
    // on the next turn of the event loop, so writes queued in one turn coalesce.
    void enqueue(const QuizAttemptCursor& cursor, const QString& signature, const QString& commandPrefix,
                 const QString& clientSessionId, const QuizAttemptAuthorityContext& authority,
                 const Operations& operations, Waiter waiter = {});

private:
    struct Request {
        QString id{};
        QuizAttemptCursor cursor{};
        QString signature{};
        QString commandId{};
        QString clientSessionId{};
        qint64 baseRevision = 0;
        QuizAttemptAuthorityContext authority{};
        qint64 generation = 0;
        Operations operations{};
        QList<Waiter> waiters{};
    };
    // One run of the drain; a reset cancels it, and it ends by itself at its next turn.
    struct DrainRun {
        bool cancelled = false;
    };
    using Result = std::pair<std::optional<Outcome>, std::exception_ptr>;

    void startDrainIfNeeded();
    void drainTurn(const std::shared_ptr<DrainRun>& run);
    void performWrite(const std::shared_ptr<DrainRun>& run, const Request& request, std::function<void(Result)> done);
    void finishWrite(const std::shared_ptr<DrainRun>& run, const Request& request, const Result& result);
    void drainDidFinish();
    static void resume(const QList<Waiter>& waiters, const Result& result);

    std::shared_ptr<RandomSource> random_;
    std::optional<Request> pending_{};
    std::optional<QString> inFlightId_{};
    std::optional<QString> inFlightSignature_{};
    QList<Waiter> inFlightWaiters_{};
    std::shared_ptr<DrainRun> drain_{};
    qint64 generation_ = 0;
    std::optional<Outcome> lastOutcome_{};
    std::optional<qint64> revision_{};
    // Shared with the replies of the writes on the wire, which outlive the queue.
    struct Wire {
        qint64 onWire = 0;
        QList<std::function<void()>> quietWaiters{};
    };
    std::shared_ptr<Wire> wire_ = std::make_shared<Wire>();
};

} // namespace sorvel
