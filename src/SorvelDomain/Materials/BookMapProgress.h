#pragma once

#include "SorvelDomain/Library/BookMap.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

// What the book map shows of a file while it is prepared: one progress line with its bar, what the
// contents panel can show yet, and the milestones with their timings.
namespace sorvel {

struct SetFileFirstLook;

struct BookMapProgress {
    enum class Case { sending, reading, stalled, waitingToSend, waiting, organizing, ready, uploadStopped, failed, skipped, removed, errata };

    Case kind = Case::waiting;
    // sending: the upload step's summary.
    QString summary{};
    // reading: pages read of the total.
    qint64 done = 0;
    qint64 total = 0;
    // stalled: minutes without server progress.
    qint64 minutes = 0;

    static BookMapProgress of(Case kind) { return {.kind = kind}; }
    static BookMapProgress sending(QString summary) { return {.kind = Case::sending, .summary = std::move(summary)}; }
    static BookMapProgress reading(qint64 done, qint64 total) { return {.kind = Case::reading, .done = done, .total = total}; }
    static BookMapProgress stalled(qint64 minutes) { return {.kind = Case::stalled, .minutes = minutes}; }

    bool operator==(const BookMapProgress&) const = default;

    QString statusLine() const;
    bool isStalled() const { return kind == Case::stalled; }
    bool isHalted() const;
    bool isMoving() const;
};

struct BookMapContents {
    enum class Case { rows, afterSending, afterContentsPage, nothing };

    Case kind = Case::nothing;
    QList<BookMapContentsRow> rows{};

    bool operator==(const BookMapContents&) const = default;

    static BookMapContents make(const std::optional<SetFileFirstLook>& firstLook, const BookMapProgress& progress);
};

struct BookMapMilestone {
    enum class Kind { firstQuiz, openAndSearch, plan, addedToPlan };
    struct Timing {
        enum class Case { aboutSeconds, minutes, slow, afterRestart };
        Case kind = Case::slow;
        // aboutSeconds: the seconds; minutes: low and high.
        qint64 low = 0;
        qint64 high = 0;

        bool operator==(const Timing&) const = default;
        QString text() const;
        // From `low` and `high` seconds after `start` (when given), as seen at `now`.
        static Timing estimate(const std::optional<QDateTime>& start, const QDateTime& now, double low, double high);
    };
    // The per-file facts milestones are derived from.
    struct File {
        // Most pages need text recognition.
        bool isScan = false;
        // When the server's first look at the file finished.
        std::optional<QDateTime> inspectedAt{};
        bool hasFirstQuiz = false;
        bool ready = false;
        bool failed = false;
        bool stalled = false;
        bool skipsQuickQuiz = false;
        bool operator==(const File&) const = default;
    };

    Kind kind = Kind::firstQuiz;
    Timing timing{};

    bool operator==(const BookMapMilestone&) const = default;
    bool isOpenEnded() const { return timing.kind == Timing::Case::slow || timing.kind == Timing::Case::afterRestart; }

    static QString title(Kind kind);
    static QList<BookMapMilestone> derive(const QList<File>& files, bool addsToPlan, bool omitPlan, const QDateTime& now);
};

} // namespace sorvel
