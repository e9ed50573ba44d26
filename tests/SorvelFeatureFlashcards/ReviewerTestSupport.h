/*
 * Provides in-memory repositories, card builders and waiting helpers for tests of the flashcard
 * reviewer. A test fills a fake's session, errors or gates, lets the reviewer call it from worker
 * threads, waits with pumpUntil and then reads what was recorded. A mutex in each recording fake
 * guards its lists, and takenSubmits() and recorded() hand out copies taken under it. Gates and
 * hooks run outside that lock, so a held call does not block the test from looking at the fake.
 */
#pragma once

#include "SorvelDomain/Core/ErrorPorts.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Progress/StudyActivityEvent.h"
#include "SorvelDomain/Repositories/FlashcardMediaRepository.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Plan/PlanResults.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerViewModel.h"
#include "support/Gate.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"

#include <gmock/gmock.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <atomic>
#include <functional>
#include <mutex>

namespace sorvel::testing {

// Pumps the GUI thread's events until `done` holds (5 s at most).
inline bool pumpUntil(const std::function<bool()>& done)
{
    QElapsedTimer timer;
    timer.start();
    // The condition is tested before the time limit, so one that already holds returns true
    // without handling any events, and one met during the last round still counts.
    while (!done()) {
        if (timer.elapsed() > 5000)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Gives worker threads time to run instead of spinning on the event loop.
        QThread::msleep(1);
    }
    return true;
}

// An error of the document database's client with its code.
class DatabaseCodeError : public Error, public DocumentDatabaseErrorProviding {
public:
    explicit DatabaseCodeError(qint64 code) : Error(QStringLiteral("database error %1").arg(code)), code_(code) {}
    qint64 documentDatabaseErrorCode() const override { return code_; }

private:
    qint64 code_;
};

inline Flashcard card(const QString& id, std::optional<CardMeta> meta = std::nullopt)
{
    // The texts carry the id, so card("7") asks "<p>Q 7</p>" and a test can tell from the HTML
    // which card is showing.
    return {.id = id,
            .setId = QStringLiteral("set"),
            .docJSON = std::nullopt,
            .questionHTML = QStringLiteral("<p>Q %1</p>").arg(id),
            .answerHTML = QStringLiteral("<p>A %1</p>").arg(id),
            .extrasHTML = std::nullopt,
            .meta = std::move(meta)};
}

// Metadata of a scheduled card.
inline CardMeta scheduled(const QString& id, qint64 reps, const QDateTime& due)
{
    CardMeta meta;
    meta.id = id;
    FSRSReviewDetails details;
    details.card.reps = reps;
    details.card.due = due;
    // Copies the details, so reps and due must be set before this line.
    meta.reviewDetails = details;
    return meta;
}

// The cards of one subject in memory; every call may be made to fail, and submits can be held.
class FakeFlashcards : public FlashcardsRepository {
public:
    FakeFlashcards() : FlashcardsRepository(Clock::system()) {}

    // One recorded review; seconds is empty when the caller passed no time, which differs from
    // zero.
    struct Submit {
        QString cardId;
        FlashcardReviewRating rating;
        std::optional<double> seconds;
    };

    QList<Flashcard> fetchFlashcards(const QString&) override { return session.cards; }
    // Returns the session directly: it neither counts in loads nor throws loadError, unlike the
    // overload below.
    FlashcardReviewSession loadReviewSession(const QString&, qint64) override { return load(); }
    FlashcardReviewSession loadReviewSession(const QString&, qint64 target, bool readsStored,
                                             const std::optional<FlashcardFileScope>&) override
    {
        std::lock_guard lock(mutex);
        // The arguments and the count are stored before the error is thrown, so a failed load is
        // recorded as well.
        lastTarget = target;
        lastReadsStored = readsStored;
        ++loads;
        if (loadError)
            std::rethrow_exception(loadError);
        return session;
    }
    QuickStats fetchCachedQuickStats(const QString&) override { return {}; }
    std::optional<qint64> fetchTargetNewCardsPerDay(const QString&) override { return std::nullopt; }
    void submitReview(const QString&, const QString& cardId, FlashcardReviewRating rating,
                      std::optional<std::chrono::duration<double>> timeSpent) override
    {
        // The hook is copied under the lock but called without it, because std::mutex is not
        // recursive: a hook that calls takenSubmits() would otherwise deadlock. The review is
        // appended only after the hook returns, so a blocking hook holds the submit back and a
        // throwing one leaves no record.
        std::function<void(const QString&)> hook;
        {
            std::lock_guard lock(mutex);
            hook = onSubmit;
        }
        if (hook)
            hook(cardId);
        std::lock_guard lock(mutex);
        submits.append({cardId, rating, timeSpent ? std::optional(timeSpent->count()) : std::nullopt});
    }
    void changeCardState(const QString&, const QList<QString>& ids, const FlashcardStateChange& change) override
    {
        // Waits before taking the lock, so other calls go on meanwhile. stateError is read after
        // the wait, so a held change can still be made to fail, and a failed one is not recorded.
        if (heldStateChanges)
            heldStateChanges->pass();
        std::lock_guard lock(mutex);
        if (stateError)
            std::rethrow_exception(stateError);
        stateChanges.append({ids, change});
    }
    void deleteCard(const QString&, const QString&) override {}
    void dropCachedCardMetas(const QString&) override
    {
        std::lock_guard lock(mutex);
        ++invalidations;
    }
    QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>> previewIntervals(const QString&, const QString&,
                                                                                     const QDateTime& now) override
    {
        // Only the good rating has a preview, due 600 s after now; the others are missing from the
        // map, not present with empty values.
        QMap<FlashcardReviewRating, std::pair<FSRSCard, FSRSReviewLog>> previews;
        FSRSCard good;
        good.due = now.addSecs(600);
        previews.insert(FlashcardReviewRating::good, {good, FSRSReviewLog{}});
        return previews;
    }

    QList<Submit> takenSubmits()
    {
        std::lock_guard lock(mutex);
        return submits;
    }

    FlashcardReviewSession load() { return session; }

    std::mutex mutex;
    FlashcardReviewSession session;
    // A null pointer means success. Once set, an error is thrown on each affected call until the
    // test clears it.
    std::exception_ptr loadError;
    std::exception_ptr stateError;
    // Holds each state change until the test opens it; none: changed at once.
    std::shared_ptr<Gate> heldStateChanges;
    std::function<void(const QString&)> onSubmit;
    QList<Submit> submits;
    QList<std::pair<QList<QString>, FlashcardStateChange>> stateChanges;
    // Stays -1 until the four-argument loadReviewSession runs, so a test can tell "not loaded"
    // from a real target.
    qint64 lastTarget = -1;
    bool lastReadsStored = false;
    // Counted on the worker pool, read by the test thread.
    std::atomic<int> loads = 0;
    std::atomic<int> invalidations = 0;
};

class FakeStudyActivity : public StudyActivityRepository {
public:
    void recordEvent(const StudyActivityEvent& event) override
    {
        // Only session-end events wait at the gate; others are recorded at once. A held event is
        // not in recorded() until it has passed.
        if (heldSessionEnds && event.meta && event.meta->value(QStringLiteral("kind")) == QLatin1String("flashcards_review_session_end"))
            heldSessionEnds->pass();
        std::lock_guard lock(mutex);
        events.append(event);
    }
    // Holds each session-end record until the test opens it; none: recorded at once.
    std::shared_ptr<Gate> heldSessionEnds;
    // Ignores the limit and returns all events in the order recorded. The lock is taken inside
    // recorded(), so taking it here as well would deadlock.
    QList<StudyActivityEvent> loadRecentEvents(qint64) override { return recorded(); }
    QList<StudyActivityEvent> recorded()
    {
        std::lock_guard lock(mutex);
        return events;
    }

    std::mutex mutex;
    QList<StudyActivityEvent> events;
};

// Hands the HTML back unchanged, so tests can compare a card's text with what they put in.
class EchoMedia : public FlashcardMediaRepository {
public:
    QString hydrateHTML(const QString&, const QString& html) override { return html; }
};

// The plan port with the completion that hands back the receipt.
class PlanRepositoryMock : public SubjectPlanRepositoryMock {
public:
    // With no action set, gMock returns a default-constructed optional, meaning no receipt; tests
    // that need one must supply it.
    MOCK_METHOD(std::optional<PlanTaskCompletionResult>, completeTaskWithReceipt,
                (const QString&, const QString&, const std::optional<CompletePlanTaskInput>&), (override));
};

// Counts the undo windows begun on the manual clock (2.2 s sleeps).
inline qsizetype undoWindowsBegun(const ManualClock& clock)
{
    // Matches sleeps of exactly 2200 ms, so this number must follow the length of the undo window
    // or the count drops to zero.
    return clock.requestedSleeps().count(std::chrono::milliseconds(2200));
}

} // namespace sorvel::testing
