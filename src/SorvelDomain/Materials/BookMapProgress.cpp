/*
 * Turns a file's preparation state into what the book map shows: a status line, what the contents
 * panel can offer, and milestones with estimated times. BookMapContents::make weighs a progress
 * value against the first look, while derive sorts the files by what they still wait for and
 * passes offsets in seconds to Timing::estimate, whose result text() puts into words. Nothing is
 * kept between calls, and the current time comes in as `now`.
 */
#include "SorvelDomain/Materials/BookMapProgress.h"

#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/SetFiles/FirstLook.h"

#include <QCoreApplication>
#include <QTimeZone>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvel {

namespace {

using Case = BookMapProgress::Case;

QString tr(const char* text, const char* disambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate("Materials", text, disambiguation, n);
}


// Halves go away from zero. NaN gives 0, and the clamp stays inside the 64-bit range, so huge or
// infinite values can still be cast.
qint64 rounded(double value)
{
    if (std::isnan(value))
        return 0;
    return qint64(std::clamp(std::round(value), -9.2e18, 9.2e18));
}

// Files without a first look count from the reference date.
QDateTime startOf(const BookMapMilestone::File& file)
{
    // Built once and used for comparing files in derive. Timings are estimated from inspectedAt
    // itself, so an unset one does not turn into decades of elapsed time.
    static const QDateTime reference(QDate(2001, 1, 1), QTime(0, 0), QTimeZone::utc());
    return file.inspectedAt.value_or(reference);
}

} // namespace

QString BookMapProgress::statusLine() const
{
    switch (kind) {
    case Case::sending: return tr("Sending · %1").arg(summary);
    // translate fills in %Ln and leaves %1 for arg: done 12 and total 300 give "12 of 300 pages
    // read".
    case Case::reading: return QCoreApplication::translate("Materials", "%1 of %Ln pages read", nullptr, pluralCount(total)).arg(LocaleText::count(done));
    case Case::stalled: return QCoreApplication::translate("Materials", "No change for %Ln min · we keep trying", nullptr, pluralCount(minutes));
    case Case::waitingToSend: return tr("Waiting to send");
    case Case::waiting: return tr("Reading your file");
    case Case::organizing: return tr("All pages read · organizing");
    case Case::ready: return tr("Chapters · every page read");
    case Case::uploadStopped: return tr("Upload stopped");
    case Case::failed: return tr("We couldn't finish reading this file");
    case Case::skipped: return QCoreApplication::translate("Materials", "Skipped", "upload.ingestStatus.skipped");
    case Case::removed: return MaterialPreparationStatus::removedDetail();
    case Case::errata: return tr("Errata recognized");
    }
    return {};
}

bool BookMapProgress::isHalted() const
{
    return kind == Case::uploadStopped || kind == Case::failed || kind == Case::skipped || kind == Case::removed;
}

// Not the opposite of isHalted: stalled, waitingToSend, ready and errata are in neither group.
bool BookMapProgress::isMoving() const
{
    return kind == Case::sending || kind == Case::reading || kind == Case::waiting || kind == Case::organizing;
}

BookMapContents BookMapContents::make(const std::optional<SetFileFirstLook>& firstLook, const BookMapProgress& progress)
{
    using Kind = BookMapContents::Case;
    // Tested before the first look, so a file still being sent shows this even when a first look
    // is at hand.
    if (progress.kind == BookMapProgress::Case::sending || progress.kind == BookMapProgress::Case::waitingToSend)
        return {.kind = Kind::afterSending};
    const QList<BookMapContentsRow> rows = firstLook ? BookMapModel::contentsRows(*firstLook) : QList<BookMapContentsRow>();
    // Rows win over every state below, including failed and removed.
    if (!rows.isEmpty())
        return {.kind = Kind::rows, .rows = rows};
    // Without rows, these states end in an empty panel; reading, stalled, waiting and organizing
    // go on to the checks below.
    switch (progress.kind) {
    case BookMapProgress::Case::ready:
    case BookMapProgress::Case::uploadStopped:
    case BookMapProgress::Case::failed:
    case BookMapProgress::Case::skipped:
    case BookMapProgress::Case::removed:
    case BookMapProgress::Case::errata: return {.kind = Kind::nothing};
    default: break;
    }
    if (!firstLook)
        return {.kind = Kind::afterContentsPage};
    const auto& needing = firstLook->pagesNeedingOcr;
    const auto& inspected = firstLook->inspectedPages;
    // Both counts must be present and positive before the division. 6 of 12 pages is 0.5 and
    // promises contents after the contents page; 5 of 12 is about 0.42 and shows nothing.
    if (needing && inspected && *needing > 0 && *inspected > 0 && double(*needing) / double(*inspected) >= 0.5)
        return {.kind = Kind::afterContentsPage};
    return {.kind = Kind::nothing};
}

QString BookMapMilestone::Timing::text() const
{
    switch (kind) {
    case Case::aboutSeconds: return QCoreApplication::translate("Materials", "in about %Ln s", nullptr, pluralCount(low));
    case Case::minutes: return tr("in %1–%2 min").arg(LocaleText::count(low), LocaleText::count(high));
    case Case::slow: return tr("is taking longer than usual");
    case Case::afterRestart: return tr("after reading restarts");
    }
    return {};
}

BookMapMilestone::Timing BookMapMilestone::Timing::estimate(const std::optional<QDateTime>& start, const QDateTime& now, double low,
                                                            double high)
{
    // A missing start, or one later than `now`, leaves the range at its full length.
    if (start && now >= *start) {
        const double elapsed = double(start->msecsTo(now)) / 1000.0;
        low -= elapsed;
        high -= elapsed;
    }
    // Only `low` is lifted to 0; `high` has to be able to run out, because that is how a late file
    // is recognized.
    low = std::max(low, 0.0);
    if (high <= 0)
        return {.kind = Case::slow};
    if (high <= 75) {
        // The middle of the range in steps of ten, at least 10. A fresh 36 to 46 gives 41, shown
        // as 40; after 40 seconds, 0 to 6 gives 3, which rounds to 0 and is raised to 10.
        const qint64 seconds = std::max<qint64>(rounded((low + high) / 2.0 / 10.0) * 10, 10);
        return {.kind = Case::aboutSeconds, .low = seconds};
    }
    const qint64 lo = std::max<qint64>(rounded(low / 60.0), 1);
    // Keeping `hi` above `lo` stops the range from collapsing: 177 to 709 seconds reads 3–12 min,
    // and 10 to 80 seconds reads 1–2 rather than 1–1.
    const qint64 hi = std::max<qint64>(rounded(high / 60.0), lo + 1);
    return {.kind = Case::minutes, .low = lo, .high = hi};
}

QString BookMapMilestone::title(Kind kind)
{
    switch (kind) {
    case Kind::firstQuiz: return tr("First quiz");
    case Kind::openAndSearch: return tr("Open and search it");
    case Kind::plan: return tr("Your plan");
    case Kind::addedToPlan: return tr("Added to your plan");
    }
    return {};
}

QList<BookMapMilestone> BookMapMilestone::derive(const QList<File>& files, bool addsToPlan, bool omitPlan, const QDateTime& now)
{
    QList<BookMapMilestone> milestones;
    // Both lists point into `files` and are used only within this call. Files awaiting a quiz are
    // a subset of those in preparation.
    QList<const File*> inPreparation;
    QList<const File*> awaitingQuiz;
    for (const File& file : files) {
        if (file.failed || file.ready)
            continue;
        inPreparation.append(&file);
        if (!file.hasFirstQuiz && !file.skipsQuickQuiz)
            awaitingQuiz.append(&file);
    }
    const auto timingOf = [&](const File& file, double low, double high) {
        return file.stalled ? Timing{.kind = Timing::Case::afterRestart} : Timing::estimate(file.inspectedAt, now, low, high);
    };
    if (!awaitingQuiz.isEmpty()) {
        // The first quiz follows the file expected to finish earliest, not the one inspected
        // first: a scan started at 0 s ends at 307, a text file started at 200 s ends at 246 and
        // wins. On a tie the earlier list entry stays.
        const auto finish = [](const File* f) { return startOf(*f).addSecs(f->isScan ? 307 : 46); };
        const File* first = awaitingQuiz.first();
        for (const File* file : std::as_const(awaitingQuiz))
            if (finish(file) < finish(first))
                first = file;
        milestones.append({Kind::firstQuiz, timingOf(*first, first->isScan ? 143 : 36, first->isScan ? 307 : 46)});
    }
    if (!inPreparation.isEmpty()) {
        // Here the file with the latest start decides, so the timing covers the one that began
        // last.
        const File* last = inPreparation.first();
        for (const File* file : std::as_const(inPreparation))
            if (startOf(*file) > startOf(*last))
                last = file;
        milestones.append({Kind::openAndSearch, timingOf(*last, 177, 709)});
    }
    // Failed and ready files count here too. With no inspected file it stays unset, and estimate
    // uses the full range.
    std::optional<QDateTime> latest;
    for (const File& file : files)
        if (file.inspectedAt && (!latest || *file.inspectedAt > *latest))
            latest = file.inspectedAt;
    // omitPlan matters only when nothing is added to an existing plan. The plan milestone needs
    // just one file that has not failed, so it remains once the files are ready; an empty list
    // gives none.
    if (addsToPlan) {
        if (!inPreparation.isEmpty())
            milestones.append({Kind::addedToPlan, Timing::estimate(latest, now, 420, 955)});
    } else if (!omitPlan && std::any_of(files.begin(), files.end(), [](const File& f) { return !f.failed; })) {
        milestones.append({Kind::plan, Timing::estimate(latest, now, 420, 955)});
    }
    return milestones;
}

} // namespace sorvel
