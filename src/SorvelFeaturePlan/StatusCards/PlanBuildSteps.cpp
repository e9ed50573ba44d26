/*
 * Turns a subject's files, their ingest progress and its build status into the steps and notes of
 * the build screen. fileState merges a file's own state with its ingest entry; steps() runs it
 * over the files, derives from the results whether reading is done, and hands that flag to
 * objectivesStep and composeAndPrepareSteps. Those two test status strings in a fixed order, so
 * moving a rule changes what is shown. Nothing is kept between calls, and waitingNote reads the
 * finished step list rather than the raw data.
 */
#include "SorvelFeaturePlan/StatusCards/PlanBuildSteps.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include <QCoreApplication>
#include <QSet>
#include <cmath>
#include <limits>

namespace sorvel::PlanBuildSteps {

namespace {

// The key is Qt's disambiguation string, so a translation is found only when both text and key
// match; an n of -1 means no plural form is chosen.
QString tr(const char* text, const char* key = nullptr, int n = -1)
{
    return QCoreApplication::translate("Plan", text, key, n);
}

constexpr qint64 largest = std::numeric_limits<qint64>::max();

// Qt's plural forms count in int.
int clampedCount(qint64 n) { return int(std::clamp<qint64>(n, 0, std::numeric_limits<int>::max())); }

// Only the upper end is checked, and by subtraction, so the test itself cannot overflow: with a at
// largest - 1 and b at 5 the result is largest.
qint64 saturatingAdd(qint64 a, qint64 b) { return b > 0 && a > largest - b ? largest : a + b; }

// The fields of a file's ingest progress the build reads; a value of another type is absent.
struct Progress {
    std::optional<QString> indexStatus;
    std::optional<QString> stage;
    std::optional<qint64> pagesOcrDone;
    std::optional<qint64> pagesTotal;

    // Without an ingest entry all four fields stay absent, so callers need no separate check for a
    // file that has not reported yet.
    static Progress of(const std::optional<UploadIngestProgress>& ingest)
    {
        Progress progress;
        if (!ingest)
            return progress;
        progress.indexStatus = ingest->indexStatus;
        progress.stage = ingest->stage;
        progress.pagesOcrDone = ingest->pagesOcrDone;
        progress.pagesTotal = ingest->pagesTotal;
        return progress;
    }
};

// Entries are keyed by the file's id; a file with no entry yields nullopt, which is different from
// an entry whose fields are absent.
std::optional<UploadIngestProgress> entryOf(const IngestMap& ingest, const SetFile& file)
{
    const auto it = ingest.constFind(file.id);
    return it == ingest.cend() ? std::nullopt : std::optional(*it);
}

bool isReadingStage(const std::optional<QString>& stage)
{
    static const QSet<QString> stages{QStringLiteral("ocr"), QStringLiteral("indexing"), QStringLiteral("structuring"),
                                      QStringLiteral("objectives")};
    return stage && stages.contains(*stage);
}

// An absent state compares unequal to both words, so an entry without a state is never active.
bool isActiveInflight(const std::optional<QString>& state)
{
    return state == QStringLiteral("compiling") || state == QStringLiteral("finalizing");
}

const QString backgroundNote() { return tr("Runs in the background. It does not delay your plan."); }

PlanBuildStep step(PlanBuildStep::Key key, QString label, PlanBuildStep::State state,
                   std::optional<QString> count = std::nullopt, std::optional<QString> note = std::nullopt)
{
    return {key, std::move(label), state, std::move(count), std::move(note)};
}

} // namespace

// Two sources can disagree, so the order settles it: a failure in either one wins, then ready in
// either one, then signs of reading. A file marked processing whose index status is already
// "ready" is therefore mapped, not reading.
FileState fileState(const SetFile& file, const std::optional<UploadIngestProgress>& ingest)
{
    const Progress progress = Progress::of(ingest);
    const auto state = file.ingestState;
    if (state == SetFileIngestState::failed || progress.indexStatus == QStringLiteral("failed"))
        return FileState::failed;
    if (state == SetFileIngestState::ready || progress.indexStatus == QStringLiteral("ready"))
        return FileState::mapped;
    if (state == SetFileIngestState::processing)
        return FileState::reading;
    if (isReadingStage(progress.stage))
        return FileState::reading;
    if (progress.stage == QStringLiteral("done"))
        return FileState::mapped;
    // Reached when neither source gives a known state, which includes an unrecognised stage. A
    // positive page count is then taken as proof that the file was read: 12 pages gives mapped,
    // while 0 or no count gives queued.
    return !file.pageCount || *file.pageCount < 1 ? FileState::queued : FileState::mapped;
}

std::pair<qint64, qint64> pagesProgress(const QList<SetFile>& files, const IngestMap& ingest)
{
    qint64 done = 0;
    qint64 known = 0;
    for (const SetFile& file : files) {
        const Progress progress = Progress::of(entryOf(ingest, file));
        // A file without a known total is left out of both sums; counting its read pages alone
        // could push done above known.
        if (!progress.pagesTotal || *progress.pagesTotal <= 0)
            continue;
        known = saturatingAdd(known, *progress.pagesTotal);
        // Read pages are held between 0 and the file's own total, so 14 of 12 counts as 12 and one
        // file's surplus cannot hide pages missing in another.
        done = saturatingAdd(done, std::max<qint64>(0, std::min(*progress.pagesTotal, progress.pagesOcrDone.value_or(0))));
    }
    return {done, known};
}

qint64 totalPages(const QList<SetFile>& files, const IngestMap& ingest)
{
    qint64 total = 0;
    for (const SetFile& file : files) {
        // The ingest total is preferred and the file's own page count is only the fallback, so a
        // file is counted once even when both are set.
        const Progress progress = Progress::of(entryOf(ingest, file));
        if (progress.pagesTotal && *progress.pagesTotal > 0)
            total = saturatingAdd(total, *progress.pagesTotal);
        else if (file.pageCount && *file.pageCount > 0)
            total = saturatingAdd(total, *file.pageCount);
    }
    return total;
}

// Gives the read step, the objectives step, and then one or two more depending on the status. One
// pass over the files collects their states, the unfinished files and the stages seen; the flags
// below are all derived from those three.
QList<PlanBuildStep> steps(const QList<SetFile>& files, const IngestMap& ingest, const std::optional<SubjectBuildStatus>& status)
{
    QList<FileState> states;
    // Points into the files list, which stays unchanged for the whole call.
    QList<const SetFile*> pending;
    QSet<QString> stages;
    for (const SetFile& file : files) {
        const auto entry = entryOf(ingest, file);
        const FileState state = fileState(file, entry);
        states.append(state);
        if (state == FileState::reading || state == FileState::queued)
            pending.append(&file);
        if (const auto stage = Progress::of(entry).stage)
            stages.insert(*stage);
    }
    // Failed files are not pending, so a list where each file is either mapped or failed counts as
    // done. An empty list does not, which keeps the read step queued before the first file
    // arrives.
    const bool readingDone = !files.isEmpty() && pending.isEmpty();
    // The check for an empty list matters because all_of is true on no elements. A pending file
    // with no total, or with no read count, makes this false.
    const bool pendingAllRead = !pending.isEmpty() && std::all_of(pending.cbegin(), pending.cend(), [&](const SetFile* file) {
        const Progress progress = Progress::of(entryOf(ingest, *file));
        return progress.pagesTotal && *progress.pagesTotal >= 1 && progress.pagesOcrDone
            && *progress.pagesOcrDone >= *progress.pagesTotal;
    });
    const bool laterStage = stages.contains(QStringLiteral("indexing")) || stages.contains(QStringLiteral("structuring"))
        || stages.contains(QStringLiteral("objectives"));
    // Chooses between a plain page total and "x of y pages". Besides the two finished cases, the
    // total is also used when no file is in the "ocr" stage and at least one is mapped or in a
    // later stage. A single file in "ocr" keeps the running figure, unless the pending files have
    // all their pages read.
    const bool pagesCounted = readingDone || pendingAllRead
        || (!files.isEmpty() && !stages.contains(QStringLiteral("ocr")) && (states.contains(FileState::mapped) || laterStage));

    const int fileCount = clampedCount(files.size());
    PlanBuildStep read = step(PlanBuildStep::Key::read,
                              readingDone ? QCoreApplication::translate("Plan", "Read your files", "planBuild.step.read", fileCount)
                                          : QCoreApplication::translate("Plan", "Reading your files", "planBuild.step.reading", fileCount),
                              readingDone ? PlanBuildStep::State::done
                                          : files.isEmpty() ? PlanBuildStep::State::queued : PlanBuildStep::State::live);
    if (pagesCounted) {
        const qint64 total = totalPages(files, ingest);
        if (total >= 1)
            read.count = QCoreApplication::translate("Plan", "%Ln pages", "planBuild.count.pages", pluralCount(total));
    } else {
        const auto [done, known] = pagesProgress(files, ingest);
        // With no known total the step carries no count at all, instead of "0 of 0 pages".
        if (known >= 1)
            read.count = tr("%1 of %2 pages").arg(done).arg(known);
    }
    QList<PlanBuildStep> result{read};
    result.append(objectivesStep(status ? status->objectives : std::nullopt, stages.contains(QStringLiteral("objectives")),
                                 readingDone));
    result.append(composeAndPrepareSteps(status, readingDone));
    return result;
}

// Rules are tried from the most to the least specific: active sources, blocked, empty, published,
// then signs that work is under way, and queued last. One active source is enough to show
// background work, even if another is blocked or published.
PlanBuildStep objectivesStep(const std::optional<SubjectBuildStatus::Facet>& facet, bool objectivesStageSeen, bool readingDone)
{
    using State = PlanBuildStep::State;
    const auto key = PlanBuildStep::Key::objectives;
    QList<SubjectBuildStatus::Inflight> inflight;
    if (facet && facet->inflight)
        inflight = facet->inflight->values();
    QList<SubjectBuildStatus::Inflight> active;
    for (const auto& entry : inflight)
        if (isActiveInflight(entry.state))
            active.append(entry);
    // Once there are inflight entries they alone answer, and one match is enough; the facet's own
    // state counts only when there are none. With a "published" facet and a single "blocked"
    // source, the step is blocked.
    const auto says = [&](const QString& word) {
        if (!inflight.isEmpty())
            return std::any_of(inflight.cbegin(), inflight.cend(), [&](const auto& entry) { return entry.state == word; });
        return facet && facet->state == word;
    };
    const QString finding = tr("Finding learning objectives");

    if (!active.isEmpty()) {
        qint64 total = 0;
        qint64 done = 0;
        for (const auto& entry : active) {
            const qint64 modules = entry.moduleCount.value_or(0);
            total = saturatingAdd(total, modules);
            // Each source is capped at its own module count before summing: 3 of 8 and 9 of 5 give
            // 3 + 5 = 8 of 13 sections.
            done = saturatingAdd(done, std::max<qint64>(0, std::min(modules, entry.doneModuleCount.value_or(0))));
        }
        // Sources that have not reported their modules add 0, so a total of 0 means unknown and
        // gets words instead of figures.
        const QString count = total < 1 ? tr("in background") : tr("%1 of %2 sections").arg(done).arg(total);
        return step(key, finding, State::background, count, backgroundNote());
    }
    if (says(QStringLiteral("blocked")))
        return step(key, tr("Learning objectives"), State::blocked, std::nullopt,
                    tr("No learning objectives available \u2014 the plan uses your sections."));
    // Empty must hold for all sources, unlike the other words, where one source suffices. The
    // split also keeps all_of away from an empty list, where it would report "empty" for a facet
    // that says something else.
    const bool allEmpty = inflight.isEmpty()
        ? facet && facet->state == QStringLiteral("empty")
        : std::all_of(inflight.cbegin(), inflight.cend(), [](const auto& entry) { return entry.state == QStringLiteral("empty"); });
    if (allEmpty)
        return step(key, tr("Learning objectives"), State::done, std::nullopt, tr("None found \u2014 the plan uses your sections."));
    if (says(QStringLiteral("published"))) {
        std::optional<QString> count;
        // The facet is set here, since says() cannot be true without one. Its count is shown only
        // when the facet itself is published; if only a source says so, the step is done without a
        // figure.
        if (facet->state == QStringLiteral("published") && facet->count)
            count = QCoreApplication::translate("Plan", "%Ln objectives", nullptr, pluralCount(*facet->count));
        return step(key, tr("Found learning objectives"), State::done, count);
    }
    // Finished reading is enough for background work, even without a facet, so the step does not
    // fall back to queued while the status has yet to arrive.
    if ((facet && facet->state == QStringLiteral("compiling")) || objectivesStageSeen || readingDone)
        return step(key, finding, State::background, tr("in background"), backgroundNote());
    return step(key, finding, State::queued);
}

// Returns a single compose step while the status has no coverage, plan or ready part, and compose
// plus prepare as soon as one of them exists. Callers must not rely on a fixed number of steps.
QList<PlanBuildStep> composeAndPrepareSteps(const std::optional<SubjectBuildStatus>& status, bool readingDone)
{
    using State = PlanBuildStep::State;
    const QString making = tr("Making your plan", "planBuild.step.plan");
    const auto coverage = status ? status->coverage : std::nullopt;
    const auto plan = status ? status->plan : std::nullopt;
    const auto ready = status ? status->ready : std::nullopt;
    if (!coverage && !plan && !ready)
        return {step(PlanBuildStep::Key::compose, making, readingDone ? State::live : State::queued)};

    const auto planState = plan ? plan->state : std::nullopt;
    const auto reason = plan ? plan->reason : std::nullopt;
    const auto coverageState = coverage ? coverage->state : std::nullopt;
    // A ready part implies a served plan, whatever the plan state says, so compose cannot lag
    // behind a finished prepare step.
    const bool served = planState == QStringLiteral("served") || ready.has_value();
    const bool composing = planState == QStringLiteral("composing");

    PlanBuildStep compose = step(PlanBuildStep::Key::compose, making, State::queued);
    if (served) {
        compose.label = tr("Made your plan");
        compose.state = State::done;
    } else if (coverageState == QStringLiteral("mapping")) {
        // Mapping coverage makes the step live even while files are still being read; the "mapped"
        // case and the last case wait for reading to finish.
        compose.state = State::live;
    } else if (composing && reason && reason->startsWith(QStringLiteral("coverage_"))) {
        // A reason starting with "coverage_" is tested before the mapped state, so it keeps the
        // step live without a note and regardless of reading.
        compose.state = State::live;
    } else if (coverageState == QStringLiteral("mapped")) {
        // While files are still being read the step stays queued, although coverage is mapped. The
        // plan's reason is explained only if it is composing.
        if (readingDone) {
            compose.state = State::live;
            if (composing)
                compose.note = planStepNote(reason);
        }
    } else if (composing && readingDone) {
        compose.state = State::live;
        compose.note = planStepNote(reason);
    }

    // Prepare follows compose: done once the ready part exists, live when the plan is served but
    // nothing is ready yet, and queued before that.
    PlanBuildStep prepare = ready ? step(PlanBuildStep::Key::prepare, tr("Prepared your first tasks"), State::done,
                                         ready->taskCount ? std::optional(QCoreApplication::translate("Plan", "%Ln tasks", nullptr, pluralCount(*ready->taskCount))) : std::nullopt)
                                  : step(PlanBuildStep::Key::prepare, tr("Preparing your first tasks"),
                                         planState == QStringLiteral("served") ? State::live : State::queued);
    return {compose, prepare};
}

// Groups internal reasons into two readable notes. An unlisted reason gives no note, so raw codes
// do not reach the screen.
std::optional<QString> planStepNote(const std::optional<QString>& reason)
{
    static const QSet<QString> level{QStringLiteral("mastery_pending"), QStringLiteral("mastery_identity_stale"),
                                     QStringLiteral("progress_reset_pending")};
    static const QSet<QString> publishing{QStringLiteral("v3_plan_notification_pending"),
                                          QStringLiteral("v3_plan_projection_identity_stale"),
                                          QStringLiteral("planner_beacon_identity_stale")};
    if (!reason)
        return std::nullopt;
    if (level.contains(*reason))
        return tr("Setting your starting level");
    if (publishing.contains(*reason))
        return tr("Publishing your plan");
    return std::nullopt;
}

std::optional<QString> remainingTimeNote(qint64 fileCount, qint64 pageCount, double elapsedSeconds)
{
    if (fileCount < 1 && pageCount < 1)
        return std::nullopt;
    // The estimate is in seconds. From two files on only the file count matters; otherwise it is
    // 1.6 seconds a page with a floor of 300. One file of 500 pages gives 800, and one of 100
    // pages gives 300 rather than 160.
    const double estimate = fileCount > 9 ? 2700 : fileCount >= 2 ? 1800 : std::max(300.0, double(pageCount) * 1.6);
    const double remaining = estimate - elapsedSeconds;
    if (remaining > 0) {
        // Rounds up, so the text cannot say 0 minutes: with 800 estimated and 250 elapsed, 550 /
        // 60 becomes 10.
        const qint64 minutes = qint64(std::ceil(remaining / 60.0));
        return QCoreApplication::translate("Plan", "About %Ln minutes remaining", nullptr, pluralCount(minutes));
    }
    return tr("Taking longer than usual \u2014 still working.");
}

// Takes the first live step, or else the last done one. Background, blocked and queued steps are
// passed over, so a list holding only those gives the waiting text.
QString waitingNote(const QList<PlanBuildStep>& steps)
{
    const PlanBuildStep* chosen = nullptr;
    for (const PlanBuildStep& step : steps) {
        if (step.state == PlanBuildStep::State::live) {
            chosen = &step;
            break;
        }
    }
    if (!chosen) {
        for (auto it = steps.crbegin(); it != steps.crend(); ++it) {
            if (it->state == PlanBuildStep::State::done) {
                chosen = &*it;
                break;
            }
        }
    }
    if (!chosen)
        return tr("Waiting for processing updates");
    return chosen->count ? chosen->label + QStringLiteral(" \u00B7 ") + *chosen->count : chosen->label;
}

bool showsFileList(const QList<SetFile>& files, const IngestMap& ingest)
{
    // A single file gets a list only when it failed, and no files give none.
    if (files.size() != 1)
        return files.size() > 1;
    return fileState(files[0], entryOf(ingest, files[0])) == FileState::failed;
}

std::optional<QString> largeUploadNote(bool buildActive, bool boundToPublishedMaterial, double elapsedSeconds)
{
    // From 600 seconds of an active build the long-wait text wins, even where published material
    // would otherwise suppress the note.
    const bool longWait = elapsedSeconds >= 600 && buildActive;
    if (boundToPublishedMaterial && !longWait)
        return std::nullopt;
    if (longWait)
        return tr("Still mapping \u2014 we will email you when it is ready.");
    return tr("Large uploads can take a while. You can close this page \u2014 processing continues, and your plan will be "
              "here when you return.");
}

ObjectivesFingerprint objectivesFingerprint(const std::optional<SubjectBuildStatus>& status)
{
    if (!status || !status->objectives || !status->objectives->inflight)
        return std::nullopt;
    // An inflight map without entries yields an empty map, which compares unequal to nullopt, so
    // the first appearance of the map already counts as a change.
    QMap<QString, std::optional<QString>> states;
    const auto& inflight = *status->objectives->inflight;
    for (auto it = inflight.cbegin(); it != inflight.cend(); ++it)
        states.insert(it.key(), it.value().state);
    return states;
}

QString fileStatusLabel(const SetFile& file, const std::optional<UploadIngestProgress>& ingest)
{
    switch (fileState(file, ingest)) {
    case FileState::reading:
    case FileState::queued: return tr("Reading\u2026");
    case FileState::mapped: return tr("Mapped");
    case FileState::failed: break;
    }
    // Only failed files get here; a file without study content is labelled as skipped only if its
    // state is failed.
    if (file.hasNoStudyContent())
        return tr("Skipped", "upload.ingestStatus.skipped");
    return tr("Couldn't read");
}

// The first file with something to report decides, in list order, and later files are not looked
// at. Missing files, or none with a report, lead to the general text.
QString noMaterialMessage(const std::optional<QList<SetFile>>& files)
{
    if (files) {
        for (const SetFile& file : *files) {
            const bool noContent = file.hasNoStudyContent();
            if (!noContent && (!file.ingestError || file.ingestError->isEmpty()))
                continue;
            if (noContent)
                return tr("We found no study content in this file, so it is left out of your plan.");
            // Decks get a fixed instruction in place of their ingest error; other files show the
            // error itself, which is non-empty here.
            if (!file.isDeck())
                return *file.ingestError;
            return tr("Anki import failed. Choose the .apkg file again with Import Anki in the Flashcards tab. If it fails "
                      "again, export a new .apkg file from Anki.");
        }
    }
    return tr("We couldn't build a day-1 plan yet \u2014 we don't see any study material finished processing.");
}

} // namespace sorvel::PlanBuildSteps
