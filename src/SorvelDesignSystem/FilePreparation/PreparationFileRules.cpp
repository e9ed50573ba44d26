/*
 * Works out what a file's row says and draws from its preparation status: headline, bar position,
 * the steps' names, states and texts, and the summary line over several files. No function keeps
 * state; the reading sample and the bar's peak, which must last between calls, are passed in and
 * handed back. nextReadSample() fixes the start of a reading run from the pages runningReadPages()
 * finds, and readingMinutesLeft() measures from it. barTarget() gives a position that raisedPeak()
 * and displayedFraction() keep from sliding back within one phase. Most rules find their step by
 * kind through firstStep() and treat a missing step as a normal case.
 */
#include "SorvelDesignSystem/FilePreparation/PreparationFileRules.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystemCore/Text/CountedText.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

using Kind = MaterialPreparationStep::Kind;
using StepState = MaterialPreparationStep::State;
using Phase = SorvelObjectivesPhase;
using Rules = PreparationFileRules;

// For texts without a number: at -1 Qt substitutes no count. Texts with a count call translate()
// with pluralCount(), or countedText(), instead.
QString text(const char* source, const char* key = nullptr, int n = -1)
{
    return QCoreApplication::translate("FilePreparation", source, key, n);
}

int count(double value)
{
    // Truncates, so a page shows only once it is complete (12.9 gives 12). Negative and non-finite
    // values give 0 and large ones stop at the int maximum, because converting them directly would
    // be undefined.
    return std::isfinite(value) ? int(std::clamp(std::trunc(value), 0.0, 2147483647.0)) : 0;
}

// A skipped step counts as finished for the headline and the bar, so it holds neither back.
bool isDoneOrSkipped(StepState state) { return state == StepState::done || state == StepState::skipped; }

// Rounds up: 60 s is 1 minute, 61 s is 2. Zero or less gives no positive minute, so the transfer
// estimates raise the result to 1 themselves.
qint64 ceilingMinutes(double seconds) { return qint64(std::ceil(seconds / 60.0)); }

} // namespace

// The pointer leads into status.steps: it holds only while that status lives and its list is
// unchanged, so never pass a temporary. Of two steps of one kind the first wins.
const MaterialPreparationStep* PreparationFileRules::firstStep(const MaterialPreparationStatus& status, Kind kind)
{
    const auto found = std::find_if(status.steps.cbegin(), status.steps.cend(), [&](const auto& step) { return step.kind == kind; });
    return found == status.steps.cend() ? nullptr : &*found;
}

// Takes the megabytes from the upload step and the pages from the read step. Either may be
// missing; with neither there is no line at all, rather than an empty one.
std::optional<QString> PreparationFileRules::sizeLine(const MaterialPreparationStatus& status)
{
    QStringList parts;
    if (const auto* upload = firstStep(status, Kind::upload); upload && upload->total)
        parts << MaterialPreparationStep::formatNumber(*upload->total, 1) + QStringLiteral(" MB");
    if (const auto* read = firstStep(status, Kind::read); read && read->total)
        parts << countedText("FilePreparation", "%Ln page", "%Ln pages", count(*read->total));
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

std::optional<qint64> PreparationFileRules::transferMinutesLeft(const MaterialPreparationStep& upload, std::optional<double> rate)
{
    if (!rate || *rate <= 0 || !upload.done || !upload.total)
        return std::nullopt;
    // The counts are in megabytes and the rate in bytes per second: 30 MB left at 250,000 B/s is
    // 120 s, so 2 minutes. A count past its total turns negative and still ends up as 1.
    const qint64 minutes = ceilingMinutes((*upload.total - *upload.done) * 1'000'000 / *rate);
    return minutes < 2 ? 1 : minutes;
}

std::optional<qint64> PreparationFileRules::readingMinutesLeft(double done, double total, const std::optional<ReadSample>& sample,
                                                               const QDateTime& now)
{
    // Asks for 20 pages since the sample, so that a handful of pages does not set the speed. This
    // also makes the speed below positive.
    if (!sample || done - sample->pages < 20)
        return std::nullopt;
    // No time passed, or a clock set back, gives no estimate instead of a division by zero or a
    // negative speed.
    const double seconds = double(sample->at.msecsTo(now)) / 1000.0;
    if (seconds <= 0)
        return std::nullopt;
    // From 10 to 50 pages in 120 s is a third of a page per second; with 340 in total, the 290
    // left take 870 s, rounded up to 15 minutes.
    const double speed = (done - sample->pages) / seconds;
    return ceilingMinutes((total - done) / speed);
}

PreparationFileRules::StatusLine PreparationFileRules::statusLine(const SorvelFilePreparationFile& file, const Inputs& in)
{
    // The first matching case wins, so the order below is the rule: what takes a file out of the
    // normal course comes before failure, failure before upload, and readiness before reading
    // progress.
    const MaterialPreparationStatus& s = file.status;
    if (!s.studySource)
        return {text("Errata recognized"), text("Errata only corrects your material. Remove it and add the PDF you study from."),
                StatusTone::normal};
    if (s.noStudyContent)
        return {QCoreApplication::translate("FilePreparation", "Skipped", "upload.ingestStatus.skipped"), s.detail,
                StatusTone::normal};
    if (s.removedFromSubject)
        return {s.detail, std::nullopt, StatusTone::failed};
    // A failed step counts only while the file is not ready; after that the file falls through to
    // "Your file is ready".
    if (s.failed && !s.fileReady) {
        const auto failed = std::find_if(s.steps.cbegin(), s.steps.cend(), [](const auto& step) { return step.state == StepState::failed; });
        // With no failed step in the list the headline falls back to "Upload stopped".
        const bool reading = failed != s.steps.cend() && failed->kind != Kind::upload;
        std::optional<QString> subtitle = file.error;
        // The subtitle is the caller's error, else the failed step's activity, else the status
        // detail.
        if (!subtitle && failed != s.steps.cend())
            subtitle = failed->activity;
        return {reading ? text("We couldn't finish reading this file") : text("Upload stopped"), subtitle.value_or(s.detail),
                StatusTone::failed};
    }
    if (s.steps.isEmpty())
        return {s.detail, std::nullopt, StatusTone::normal};
    const MaterialPreparationStep* upload = firstStep(s, Kind::upload);
    // Holds for an upload in whatever state but done or skipped, also one still queued. A status
    // without an upload step goes on to the checks below.
    if (upload && !isDoneOrSkipped(upload->state)) {
        std::optional<QString> subtitle = upload->activity.value_or(upload->summary);
        if (upload->state == StepState::running) {
            // With an estimate the summary replaces the activity, so that the minutes follow the
            // counts.
            if (const auto minutes = transferMinutesLeft(*upload, in.transferRate))
                subtitle = upload->summary + QCoreApplication::translate("FilePreparation", " · about %Ln min left", nullptr, pluralCount(*minutes));
        }
        return {text("Uploading your file"), subtitle, StatusTone::normal};
    }
    if (s.fileReady) {
        QStringList parts;
        if (!in.sections.isEmpty())
            parts << countedText("FilePreparation", "%Ln section", "%Ln sections", in.sections.size());
        // Only these two phases add words; in the others a ready file shows its section count at
        // most.
        if (in.phase == Phase::writing || in.phase == Phase::publishing)
            parts << text("writing learning objectives");
        return {text("Your file is ready"), parts.isEmpty() ? std::nullopt : std::optional(parts.join(QStringLiteral(" · "))),
                StatusTone::normal};
    }
    const QString reading = text("Reading your file");
    // Comes before the page count, so that a silent file shows its note and not an estimate based
    // on old progress.
    if (s.staleNote)
        return {reading, s.staleNote, StatusTone::stale};
    const MaterialPreparationStep* read = firstStep(s, Kind::read);
    if (!read)
        return {reading, std::nullopt, StatusTone::normal};
    if (read->state == StepState::running && read->done && read->total) {
        const QString base = text("Page %1 of %2").arg(count(*read->done)).arg(count(*read->total));
        const auto minutes = readingMinutesLeft(*read->done, *read->total, in.readSample, in.now);
        if (!minutes)
            return {reading, base, StatusTone::normal};
        // An estimate of 1 minute or less is worded as "under a minute" below, so the plural text
        // starts at 2.
        if (*minutes > 1)
            return {reading, base + QCoreApplication::translate("FilePreparation", " · about %Ln min of reading left", nullptr, pluralCount(*minutes)), StatusTone::normal};
        return {reading, base + text(" · under a minute of reading left"), StatusTone::normal};
    }
    // The file is not ready here although reading is over, so the line speaks of the work that
    // follows.
    if (isDoneOrSkipped(read->state))
        return {reading, text("Every page read · organizing your material"), StatusTone::normal};
    return {reading, read->activity.value_or(read->summary), StatusTone::normal};
}

PreparationFileRules::BarPhase PreparationFileRules::barPhase(const MaterialPreparationStatus& status)
{
    // Failure is tested first, so a stopped upload is not drawn as one still under way.
    if (status.failed && !status.fileReady)
        return BarPhase::failed;
    // A finished upload moves the bar on to the read phase, where it starts over. Without an
    // upload step the bar counts as settled and is drawn full.
    if (const auto* upload = firstStep(status, Kind::upload))
        return isDoneOrSkipped(upload->state) ? BarPhase::read : BarPhase::upload;
    return BarPhase::settled;
}

PreparationFileRules::Peak PreparationFileRules::barTarget(const MaterialPreparationStatus& status)
{
    const BarPhase phase = barPhase(status);
    switch (phase) {
    case BarPhase::failed:
        return {phase, 0};
    case BarPhase::settled:
        return {phase, 1};
    case BarPhase::upload:
        // The upload phase arises only when firstStep() has found an upload step, so the pointer
        // cannot be null here.
        return {phase, firstStep(status, Kind::upload)->fraction().value_or(0)};
    case BarPhase::read:
        break;
    }
    struct Band {
        Kind kind;
        double start;
        double end;
    };
    double value = 0;
    // Reading takes the first 80 % of the bar, structure and search 10 % each. A later step that
    // has moved overwrites the earlier value: with reading done and structure at 5 of 10, 0.8
    // becomes 0.85.
    for (const Band band : {Band{Kind::read, 0.0, 0.8}, Band{Kind::structure, 0.8, 0.9}, Band{Kind::search, 0.9, 1.0}}) {
        const auto* step = firstStep(status, band.kind);
        if (!step)
            continue;
        // Puts the value at the band's end even if the step has no counts, as a skipped one may
        // not.
        if (isDoneOrSkipped(step->state)) {
            value = band.end;
        } else if (step->done && step->total && *step->total > 0) {
            const double fraction = std::min(*step->done / *step->total, 1.0);
            // A step still at zero must not set the value: structure at 0 of 10 would otherwise
            // lift the bar to 0.8 while reading is only halfway.
            if (fraction > 0)
                value = band.start + (band.end - band.start) * fraction;
        }
    }
    return {BarPhase::read, value};
}

PreparationFileRules::Peak PreparationFileRules::raisedPeak(const Peak& peak, const Peak& target)
{
    // Within a phase the bar only rises: a peak of 0.85 stays when the target drops to 0.82. A new
    // phase takes its target as it is, so a full upload bar can fall back to the start of reading.
    if (target.phase == peak.phase)
        return {peak.phase, std::max(peak.value, target.value)};
    return target;
}

double PreparationFileRules::displayedFraction(const Peak& peak, const Peak& target)
{
    // Gives the same value raisedPeak() would hold, so drawing does not depend on the peak having
    // been raised first.
    return target.phase == peak.phase ? std::max(target.value, peak.value) : target.value;
}

std::optional<double> PreparationFileRules::runningReadPages(const MaterialPreparationStatus& status)
{
    // Unlike firstStep() this passes over read steps that are not running. The result is also
    // empty when the running step has no count yet.
    for (const MaterialPreparationStep& step : status.steps) {
        if (step.kind == Kind::read && step.state == StepState::running)
            return step.done;
    }
    return std::nullopt;
}

std::optional<PreparationFileRules::ReadSample> PreparationFileRules::nextReadSample(const std::optional<ReadSample>& sample,
                                                                                     std::optional<double> pages,
                                                                                     const QDateTime& now)
{
    // Drops the sample once no running read step has a count, so that a pause does not slow the
    // speed measured for the next run.
    if (!pages)
        return std::nullopt;
    // The sample stays put while the pages grow, which makes the speed an average since the start
    // of the run. A count that falls, say from 10 to 5, means a restart and begins a new sample at
    // 5.
    if (!sample || sample->pages > *pages)
        return ReadSample{now, *pages};
    return sample;
}

QString PreparationFileRules::stepName(Kind kind)
{
    switch (kind) {
    case Kind::upload: return text("Upload");
    // The key tells this "Read" apart from other uses of the word in the translations.
    case Kind::read: return QCoreApplication::translate("FilePreparation", "Read", "materialPreparation.step.read");
    case Kind::structure: return text("Structure");
    case Kind::search: return text("Search");
    case Kind::objectives: return text("Objectives");
    }
    return {};
}

QString PreparationFileRules::stoppedLabel(Kind kind)
{
    switch (kind) {
    case Kind::upload: return text("Upload stopped");
    case Kind::read: return text("Reading stopped");
    case Kind::structure: return text("Organizing stopped");
    case Kind::search: return text("Search preparation stopped");
    case Kind::objectives: return text("Objectives stopped");
    }
    return {};
}

// The objectives step follows the phase its view reports, not its own state. Without a phase it
// shows as queued whatever the step says, and only the starting phase defers to the step. Finding
// no objectives counts as done.
StepState PreparationFileRules::stepDisplayState(const MaterialPreparationStep& step, std::optional<Phase> phase)
{
    if (step.kind != Kind::objectives)
        return step.state;
    if (!phase)
        return StepState::queued;
    switch (*phase) {
    case Phase::starting: return step.state;
    case Phase::writing: return StepState::running;
    case Phase::publishing: return StepState::finalizing;
    case Phase::published:
    case Phase::empty: return StepState::done;
    case Phase::attention:
    case Phase::unavailable: return StepState::failed;
    }
    return step.state;
}

PreparationFileRules::StepStatus PreparationFileRules::stepStatus(const MaterialPreparationStep& step,
                                                                  const MaterialPreparationStatus& status,
                                                                  std::optional<Phase> phase)
{
    // Here too the phase decides the text and tone, and the step's own summary is used only while
    // starting.
    if (step.kind == Kind::objectives) {
        if (!phase)
            return {text("— sections", "a placeholder while the section count is not yet known"), StepTone::secondary};
        switch (*phase) {
        case Phase::starting:
            return {step.summary, step.state == StepState::queued ? StepTone::secondary : StepTone::accent};
        case Phase::writing: return {text("In progress"), StepTone::accent};
        case Phase::publishing: return {text("Finishing"), StepTone::accent};
        case Phase::published:
            return {QCoreApplication::translate("FilePreparation", "Done", "materialPreparation.objectives.done"), StepTone::primary};
        case Phase::empty: return {text("None found"), StepTone::primary};
        case Phase::attention: return {text("Needs attention"), StepTone::warning};
        case Phase::unavailable: return {text("Preview unavailable"), StepTone::warning};
        }
    }
    const bool working = step.state == StepState::running || step.state == StepState::finalizing;
    // Overrides the state of a working step when the status has a stale note. The upload is left
    // out and keeps its own text.
    if (working && step.kind != Kind::upload && status.staleNote)
        return {text("No recent update"), StepTone::warning};
    switch (step.state) {
    case StepState::running: return {text("In progress"), StepTone::accent};
    case StepState::finalizing: return {text("Finishing"), StepTone::accent};
    case StepState::done:
    case StepState::skipped: return {step.summary, StepTone::primary};
    case StepState::failed: return {text("Stopped"), StepTone::danger};
    case StepState::queued:
    // A queued and an ended step share the neutral tone; only a failed one is shown as danger.
    case StepState::ended: break;
    }
    return {step.summary, StepTone::secondary};
}

// Gives the text as it will read when the count reaches its total: "12 / 340" becomes "340 / 340".
// A width measured from it still fits as the count gains digits. A step that is not working, or
// lacks a count, keeps its text as it is.
QString PreparationFileRules::stepStatusReserve(const MaterialPreparationStep& step, const StepStatus& status)
{
    const bool working = step.state == StepState::running || step.state == StepState::finalizing;
    if (!working || !step.done || !step.total)
        return status.text;
    QString reserve = status.text;
    return reserve.replace(step.formatCount(*step.done) + QStringLiteral(" /"), step.formatCount(*step.total) + QStringLiteral(" /"));
}

std::optional<Kind> PreparationFileRules::autoOpenedStepKind(const MaterialPreparationStatus& status)
{
    std::optional<Kind> firstQueued;
    // With upload done and both read and structure queued, this picks read. One working or stopped
    // step anywhere in the list cancels the choice, even after a queued step was found, so the
    // loop has to run to the end.
    for (const MaterialPreparationStep& step : status.steps) {
        if (step.kind == Kind::objectives)
            continue;
        if (step.state == StepState::running || step.state == StepState::finalizing || step.state == StepState::failed ||
            step.state == StepState::ended)
            return std::nullopt;
        if (!firstQueued && step.state == StepState::queued)
            firstQueued = step.kind;
    }
    return firstQueued;
}

bool PreparationFileRules::opensCard(const MaterialPreparationStep& step, const MaterialPreparationStatus& status)
{
    if (step.kind == Kind::objectives || (step.state == StepState::ended && step.activity))
        return false;
    // An empty optional equals no kind, so a queued card stays closed while another step is
    // working or has stopped.
    return step.state == StepState::running || step.state == StepState::finalizing || step.state == StepState::failed ||
           autoOpenedStepKind(status) == step.kind;
}

QList<MaterialPreparationStep::Metric> PreparationFileRules::transferMetrics(const MaterialPreparationStep& step,
                                                                             std::optional<double> rate)
{
    if (step.kind != Kind::upload || step.state != StepState::running || !rate || *rate <= 0 || !step.done || !step.total)
        return {};
    // The same estimate as transferMinutesLeft(), with at least 1 minute: 30 MB left at 2,500,000
    // B/s is 12 s and shows as about 1 minute.
    const double seconds = std::max(0.0, (*step.total - *step.done) * 1'000'000 / *rate);
    qint64 minutes = ceilingMinutes(seconds);
    if (minutes < 2)
        minutes = 1;
    return {{text("Speed"), MaterialPreparationStep::formatNumber(*rate / 1'000'000, 1) + QStringLiteral(" MB/s")},
            {text("Transfer left"), QCoreApplication::translate("FilePreparation", "~%Ln min", nullptr, pluralCount(minutes))}};
}

bool PreparationFileRules::objectivesDetailShown(std::optional<bool> open, std::optional<Phase> phase)
{
    // An explicit choice wins in both directions, so details closed by hand stay closed when the
    // phase changes. Without one, they open while objectives are being made or when something went
    // wrong.
    if (open)
        return *open;
    return phase == Phase::writing || phase == Phase::publishing || phase == Phase::attention || phase == Phase::unavailable;
}

// The phase is tested for presence before it is read; no phase means nothing to expand.
bool PreparationFileRules::objectivesExpandable(std::optional<Phase> phase) { return phase && *phase != Phase::starting; }

QString filePreparationSummary(const QList<SorvelFilePreparationFile>& files)
{
    QStringList parts{countedText("FilePreparation", "%Ln file", "%Ln files", files.size())};
    qint64 readable = 0, stopped = 0, uploading = 0, reading = 0, organizing = 0;
    for (const SorvelFilePreparationFile& file : files) {
        const MaterialPreparationStatus& s = file.status;
        // A file is counted in one group at most. Readiness comes first, so a ready file with a
        // failed later step counts as readable, not stopped.
        if (s.fileReady) {
            ++readable;
            continue;
        }
        if (s.failed) {
            ++stopped;
            continue;
        }
        const auto working = std::find_if(s.steps.cbegin(), s.steps.cend(), [](const auto& step) {
            return step.state == StepState::running || step.state == StepState::finalizing;
        });
        // A file with no working step, for instance one still queued, appears only in the total.
        if (working == s.steps.cend())
            continue;
        // The first working step decides, each comparison adding 0 or 1. Search and objectives
        // have no group of their own, so the groups may add up to less than the total: two ready
        // files, one reading and one in search give 4 files, 2 readable, 1 reading.
        uploading += working->kind == Kind::upload;
        reading += working->kind == Kind::read;
        organizing += working->kind == Kind::structure;
    }
    if (readable > 0)
        parts << QCoreApplication::translate("FilePreparation", "%Ln readable", nullptr, pluralCount(readable));
    if (stopped > 0)
        parts << QCoreApplication::translate("FilePreparation", "%Ln stopped", nullptr, pluralCount(stopped));
    if (uploading > 0)
        parts << QCoreApplication::translate("FilePreparation", "%Ln uploading", nullptr, pluralCount(uploading));
    if (reading > 0)
        parts << QCoreApplication::translate("FilePreparation", "%Ln reading", nullptr, pluralCount(reading));
    if (organizing > 0)
        parts << QCoreApplication::translate("FilePreparation", "%Ln organizing", nullptr, pluralCount(organizing));
    return parts.join(QStringLiteral(" · "));
}

} // namespace sorvel
