/*
 * Builds the steps and the overall status shown while a file is sent and prepared, from the
 * records passed in. MaterialPreparationStatus::build splits on the file hash: without one it
 * describes the transfer, with one it has ingestSteps assemble the steps and derives stage, detail
 * and fraction from them. Steps are addressed by position, so the order laid down by waitingSteps
 * must hold. The smaller factories fill the same status for other situations, and bookMapProgress
 * reduces a status to one book map state, testing its flags in order of precedence.
 */
#include "SorvelDomain/Materials/MaterialPreparation.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDomain/Foundation/Text.h"
#include "SorvelDomain/Materials/BookMapProgress.h"
#include "SorvelDomain/Materials/UploadStatus.h"
#include "SorvelDomain/Onboarding/OnboardingMaterialFile.h"
#include "SorvelDomain/SetFiles/SetFile.h"

#include <QCoreApplication>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvel {

namespace {

using Step = MaterialPreparationStep;
using Kind = Step::Kind;
using State = Step::State;
using Status = MaterialPreparationStatus;

QString tr(const char* text, const char* disambiguation = nullptr, int n = -1)
{
    return QCoreApplication::translate("Materials", text, disambiguation, n);
}

// Qt's plural forms count in int.

// Halves away from zero; amounts beyond the 64-bit range stop at its ends.
qint64 rounded(double value)
{
    if (std::isnan(value))
        return 0;
    const double whole = std::round(value);
    // 2^63 is exact as a double while the largest qint64 is not, so the upper test includes
    // equality. The lower one does not, because -2^63 itself still fits.
    if (whole >= 9223372036854775808.0)
        return std::numeric_limits<qint64>::max();
    if (whole < -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(whole);
}

QString grouped(qint64 value) { return QLocale().toString(value); }

// Decimal megabytes: 2,500,000 bytes are 2.5.
double megabytes(qint64 bytes) { return double(bytes) / 1'000'000.0; }

// Words with a count in front: English takes the singular for 1 when no translation says otherwise.
QString countedWords(const char* plural, const char* singular, const char* key, qint64 n)
{
    const QString text = tr(plural, key, pluralCount(n));
    // translate returns the source text when it finds no translation, so equality with `plural`
    // means untranslated. A translated text is kept as it is, since Qt has already chosen its
    // plural form.
    return n == 1 && text == QLatin1String(plural) ? QString::fromLatin1(singular) : text;
}

QString skippedText() { return QCoreApplication::translate("Materials", "Skipped", "upload.ingestStatus.skipped"); }

bool is(const std::optional<QString>& text, QLatin1StringView word) { return text && *text == word; }

// Leaves done and total unset, so the step has words to show but no numbers.
Step waiting(Kind kind, const QString& summary, std::optional<QString> placeholder, const QString& activity)
{
    return {.kind = kind, .state = State::queued, .summary = summary, .placeholder = std::move(placeholder), .activity = activity};
}

// The learner's language puts the first character in capitals.
QString capitalized(const QString& text) { return text::withFirstCharacterUpper(text, QLocale()); }

// The first step of the kind, or null. The pointer leads into `status.steps` and holds only as
// long as that list is neither changed nor destroyed.
const Step* stepOf(const MaterialPreparationStatus& status, Kind kind)
{
    for (const Step& step : status.steps)
        if (step.kind == kind)
            return &step;
    return nullptr;
}

} // namespace

std::optional<double> MaterialPreparationStep::fraction() const
{
    // A finalizing or done step is full whatever its counts say. A step that failed at 30 of 120
    // keeps 0.25, one that failed without counts is 0, and any other step without counts has no
    // fraction, which is different from 0.
    if (hasCounts())
        return state == State::finalizing || state == State::done ? 1.0 : std::min(*done / *total, 1.0);
    if (state == State::failed)
        return 0.0;
    return std::nullopt;
}

QString MaterialPreparationStep::title() const
{
    switch (kind) {
    case Kind::upload: return tr("Uploading your file");
    case Kind::read: return tr("Reading your pages");
    case Kind::structure: return tr("Organizing your material");
    case Kind::search: return tr("Making your file searchable");
    case Kind::objectives: return tr("Preparing learning objectives");
    }
    return {};
}

QString MaterialPreparationStep::formatNumber(double value, int decimals)
{
    // Rounding by scale sends halves away from zero: 1.25 with one decimal becomes 12.5, then 13,
    // then 1.3. If the multiplication overflows, the result is not finite and the value is
    // formatted unrounded.
    const double scale = std::pow(10.0, decimals);
    const double shown = std::round(value * scale) / scale;
    QLocale locale;
    // Decimal amounts go without group separators, unlike the whole counts that pass through
    // grouped().
    locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    return locale.toString(std::isfinite(shown) ? shown : value, 'f', decimals);
}

QString MaterialPreparationStep::formatCount(double value) const
{
    return decimals > 0 ? formatNumber(value, decimals) : grouped(rounded(value));
}

QString MaterialPreparationStep::unitText() const
{
    // The total, not the done count, picks the plural, because the unit follows the total: "1 / 20
    // pages read". Without a total, 0 takes the plural.
    const qint64 n = total ? rounded(*total) : 0;
    switch (kind) {
    case Kind::upload: return tr("MB transferred");
    case Kind::read: return countedWords("pages read", "page read", "preparation.unit.read", n);
    case Kind::structure: return countedWords("pages analyzed", "page analyzed", "preparation.unit.structure", n);
    case Kind::search: return countedWords("passages prepared", "passage prepared", "preparation.unit.search", n);
    case Kind::objectives: return countedWords("sections processed", "section processed", "preparation.unit.objectives", n);
    }
    return {};
}

QString MaterialPreparationStep::progressText() const
{
    // With counts this reads like "12 / 300 pages read". Otherwise the placeholder goes first and
    // the summary stands in when there is none.
    if (hasCounts())
        return formatCount(*done) + QStringLiteral(" / ") + formatCount(*total) + u' ' + unitText();
    return placeholder.value_or(summary);
}

QString MaterialPreparationStatus::transferText(qint64 sent, qint64 expected)
{
    // Both amounts have one decimal: 2,500,000 of 10,000,000 bytes reads "2.5 / 10.0 MB".
    return tr("%1 / %2 MB").arg(Step::formatNumber(megabytes(sent), 1), Step::formatNumber(megabytes(expected), 1));
}

MaterialPreparationStep MaterialPreparationStep::uploadReceived(qint64 byteCount)
{
    Step step{.kind = Kind::upload, .state = State::done, .decimals = 1};
    // A size below one byte leaves the counts unset, so the step says the file was received
    // instead of showing 0.0 MB.
    if (byteCount >= 1) {
        step.done = step.total = megabytes(byteCount);
        step.summary = tr("%1 MB received").arg(formatNumber(megabytes(byteCount), 1));
    } else {
        step.summary = tr("File received");
    }
    return step;
}

QList<MaterialPreparationStep> MaterialPreparationStep::waitingSteps()
{
    // The order is a contract: once the upload step is put in front, ingestSteps replaces these at
    // positions 1 to 4, and awaitingProgress writes to position 1.
    return {waiting(Kind::read, tr("— pages"), tr("Pages counted once reading starts"), tr("Starts once the upload is confirmed")),
            waiting(Kind::structure, tr("— pages"), std::nullopt, tr("Starts when every page is read")),
            waiting(Kind::search, tr("— passages"), std::nullopt, tr("Starts when the outline is saved · runs alongside Objectives")),
            waiting(Kind::objectives, tr("— sections"), std::nullopt, tr("Starts when the outline is saved · runs alongside Search"))};
}

MaterialPreparationStep MaterialPreparationStep::readStep(const std::optional<UploadIngestProgress>& ingest,
                                                          const std::optional<QString>& stage, bool pastReading, bool hasRecord,
                                                          bool zeroPages, std::optional<qint64> pageCount)
{
    // Must come before the other cases: with zero pages counted, the code below would report the
    // pages as read instead of previously prepared.
    if (pastReading && zeroPages)
        return {.kind = Kind::read,
                .state = State::skipped,
                .summary = pageCount ? QCoreApplication::translate("Materials", "Previously prepared · %Ln pages", nullptr, pluralCount(*pageCount))
                                     : tr("Previously prepared")};
    const std::optional<qint64> pagesTotal = ingest ? ingest->pagesTotal : std::nullopt;
    // Serves two outcomes: returned as it is once reading is over, or turned into a finalizing
    // step while the text is being saved.
    Step base{.kind = Kind::read, .state = State::done};
    if (pagesTotal && *pagesTotal >= 1) {
        base.done = base.total = double(*pagesTotal);
        base.summary = QCoreApplication::translate("Materials", "%Ln pages read", nullptr, pluralCount(*pagesTotal));
    } else {
        base.summary = tr("Pages read");
    }
    // The "structuring" stage is tested separately because pastReading does not include it,
    // although the pages have been read by then.
    if (pastReading || stage == QLatin1String("structuring"))
        return base;
    if (stage == QLatin1String("ocr")) {
        Step step{.kind = Kind::read, .state = State::running, .placeholder = tr("Reading pages"),
                  .activity = tr("Extracting text, tables and figures")};
        // `ingest` is read without a check because ingestSteps takes `stage` from it, so a stage
        // implies a value. Any new caller has to keep that pairing.
        if (ingest->pagesOcrDone && pagesTotal && *pagesTotal >= 1) {
            // Capped at the total, so 305 reported pages of 300 show as 300.
            const qint64 done = std::min(*ingest->pagesOcrDone, *pagesTotal);
            step.done = double(done);
            step.total = double(*pagesTotal);
            step.summary = QCoreApplication::translate("Materials", "%1 / %Ln pages", nullptr, pluralCount(*pagesTotal)).arg(grouped(done));
        } else {
            step.summary = tr("Reading pages");
        }
        if (!ingest->recentHeadings.isEmpty())
            step.metrics = {{tr("Latest heading"), ingest->recentHeadings.last()}};
        return step;
    }
    if (stage == QLatin1String("indexing")) {
        const QString saving = tr("Saving extracted text");
        base.state = State::finalizing;
        base.summary = saving;
        base.placeholder = saving;
        base.activity = saving;
        return base;
    }
    // Reached with no stage or one not named above. Whether a file record exists decides which
    // wait is described.
    return waiting(Kind::read, tr("— pages"), tr("Pages counted once reading starts"),
                   hasRecord ? tr("Queued · waiting for a reading slot") : tr("Waiting for file confirmation"));
}

MaterialPreparationStep MaterialPreparationStep::structureStep(const std::optional<UploadIngestProgress>& ingest,
                                                               const std::optional<QString>& stage, bool pastReading,
                                                               bool zeroPages)
{
    const std::optional<qint64> sectionsFound = ingest ? ingest->sectionsFound : std::nullopt;
    // The chapter count stands in when no sections were reported. The running step's metric
    // further down uses sectionsFound alone.
    const std::optional<qint64> sections = sectionsFound ? sectionsFound : (ingest ? ingest->chapterCount : std::nullopt);
    // A total below 1 is treated as absent, so this step does not get a zero denominator.
    const std::optional<qint64> pages = ingest && ingest->structurePagesTotal && *ingest->structurePagesTotal >= 1
                                            ? ingest->structurePagesTotal
                                            : std::nullopt;
    // Structure pages that were counted show that the outline was worked on here, so the step is
    // then done rather than skipped.
    if (pastReading && zeroPages && !pages)
        return {.kind = Kind::structure,
                .state = State::skipped,
                .summary = sections ? QCoreApplication::translate("Materials", "Previously prepared · %Ln sections", nullptr, pluralCount(*sections))
                                    : tr("Previously prepared")};
    if (pastReading) {
        Step step{.kind = Kind::structure, .state = State::done};
        if (pages)
            step.done = step.total = double(*pages);
        // The wording depends on which numbers exist: 14 sections and 300 pages give "14 sections
        // · 300 pages analyzed", 14 sections alone give "14 sections identified", and without
        // sections there is just "Outline saved".
        if (!sections)
            step.summary = tr("Outline saved");
        else if (!pages)
            step.summary = QCoreApplication::translate("Materials", "%Ln sections identified", nullptr, pluralCount(*sections));
        else
            step.summary = QCoreApplication::translate("Materials", "%1 sections · %Ln pages analyzed", nullptr, pluralCount(*pages)).arg(grouped(*sections));
        return step;
    }
    if (stage == QLatin1String("structuring")) {
        Step step{.kind = Kind::structure, .state = State::running, .placeholder = tr("Identifying sections"),
                  .activity = tr("Finding headings and section boundaries")};
        if (sectionsFound)
            step.metrics = {{tr("Sections identified"), grouped(*sectionsFound)}};
        if (pages) {
            // A missing done count starts at 0, and one above the total is capped.
            const qint64 done = std::min(ingest->structurePagesDone.value_or(0), *pages);
            step.done = double(done);
            step.total = double(*pages);
            step.summary = QCoreApplication::translate("Materials", "%1 / %Ln pages", nullptr, pluralCount(*pages)).arg(grouped(done));
        } else {
            step.summary = tr("Identifying sections");
        }
        return step;
    }
    return waiting(Kind::structure, tr("— pages"), std::nullopt, tr("Starts when every page is read"));
}

MaterialPreparationStep MaterialPreparationStep::searchStep(const std::optional<UploadIngestProgress>& ingest, bool pastReading,
                                                            bool fileReady, bool zeroPages)
{
    using SearchState = UploadIngestProgress::SearchState;
    Step step{.kind = Kind::search, .state = State::queued};
    const bool counted = ingest && ingest->searchPassagesTotal && *ingest->searchPassagesTotal >= 1;
    // Counts are filled in before the state is known, so the branches below can keep the numbers
    // or replace the summary. A total below 1 counts as none.
    if (counted) {
        const qint64 total = *ingest->searchPassagesTotal;
        const qint64 done = std::min(total, ingest->searchPassagesDone.value_or(0));
        step.total = double(total);
        step.done = double(done);
        step.summary = QCoreApplication::translate("Materials", "%1 / %Ln passages", nullptr, pluralCount(total)).arg(grouped(done));
    } else {
        step.summary = tr("— passages");
    }
    const std::optional<SearchState> searchState = ingest ? ingest->searchState : std::nullopt;
    const QString searchable = tr("Making your file searchable");
    const QString gettingReady = tr("Getting your file ready");
    // A ready file finishes this step only when the search state is absent or ready. With any
    // other state the switch below still decides, so a search index in the works stays visible on
    // a file that can be opened.
    if (fileReady && (!searchState || searchState == SearchState::ready)) {
        if (zeroPages && !counted)
            return {.kind = Kind::search, .state = State::skipped, .summary = tr("Previously prepared")};
        step.state = State::done;
        // Fills the bar whatever the last reported count was; without counts both sides stay
        // unset.
        step.done = step.total;
        step.summary = counted ? QCoreApplication::translate("Materials", "%Ln passages searchable", nullptr, pluralCount(*ingest->searchPassagesTotal)) : tr("Searchable");
        return step;
    }
    if (!searchState) {
        // With no search state reported, being past reading is taken as the sign that the search
        // work is running.
        if (pastReading) {
            step.state = State::running;
            step.summary = searchable;
            step.placeholder = gettingReady;
        } else {
            step.activity = tr("Starts when the outline is saved · runs alongside Objectives");
        }
        return step;
    }
    switch (*searchState) {
    case SearchState::queued:
        step.activity = tr("Waiting for a search slot");
        break;
    case SearchState::building:
        step.state = State::running;
        step.placeholder = gettingReady;
        // With counts, the summary already carries the numbers and the words go to the activity.
        // Without them, the words replace the dash in the summary.
        if (counted)
            step.activity = gettingReady;
        else
            step.summary = searchable;
        break;
    case SearchState::saving:
        step.state = State::finalizing;
        step.done = step.total;
        step.summary = tr("Saving search index");
        step.activity = step.summary;
        break;
    // Reached only while the file itself is not ready: the index is saved but the file is not open
    // yet, so the step is finalizing, not done.
    case SearchState::ready:
        step.state = State::finalizing;
        step.done = step.total;
        step.summary = tr("Opening the file");
        step.activity = tr("Search index saved · opening the file to your subject");
        break;
    // A failed attempt shows as running because it is tried again. When the whole preparation has
    // failed, ingestSteps afterwards turns this step into a failed one.
    case SearchState::failed:
        step.state = State::running;
        if (!counted)
            step.summary = searchable;
        step.placeholder = gettingReady;
        step.activity = tr("The last attempt failed · trying again");
        break;
    }
    return step;
}

QList<MaterialPreparationStep> MaterialPreparationStep::ingestSteps(qint64 byteCount, const std::optional<SetFile>& setFile,
                                                                    const std::optional<UploadIngestProgress>& ingest,
                                                                    bool fileReady)
{
    QList<Step> steps{uploadReceived(byteCount)};
    steps.append(waitingSteps());
    const std::optional<QString> stage = ingest ? ingest->stage : std::nullopt;
    // Zero pages mean something only after the "ocr" stage; during it the total may still be open.
    // An unset total does not equal 0.
    const bool zeroPages = stage && *stage != QLatin1String("ocr") && ingest->pagesTotal == 0;
    const std::optional<QString> indexStatus = ingest ? ingest->indexStatus : std::nullopt;
    // A ready file does not count as failed, even if its index status says so.
    const bool failed = !fileReady && ((setFile && setFile->ingestState == SetFileIngestState::failed)
                                       || is(indexStatus, QLatin1StringView("failed")));
    const bool noContent = setFile && setFile->hasNoStudyContent();
    // The no-content message goes before the recorded error, and the general sentence is the last
    // resort.
    const QString failureText = noContent ? tr("We found no study content in this file, so it is left out of your plan.")
                                : setFile && setFile->ingestError
                                    ? *setFile->ingestError
                                    : tr("File preparation failed. Retry processing or replace this PDF.");
    // Any one of these signals is enough. "structuring" is left out on purpose of the steps' own
    // logic: readStep and structureStep handle that stage themselves.
    const bool pastReading = fileReady || stage == QLatin1String("objectives") || stage == QLatin1String("done")
                             || is(indexStatus, QLatin1StringView("ready"));
    const bool hasRecord = setFile.has_value();
    steps[1] = readStep(ingest, stage, pastReading, hasRecord, zeroPages, setFile ? setFile->pageCount : std::nullopt);
    steps[2] = structureStep(ingest, stage, pastReading, zeroPages);
    steps[3] = searchStep(ingest, pastReading, fileReady, zeroPages);
    // Objectives are shown as running from here on; this function does not mark them done.
    if (pastReading)
        steps[4] = {.kind = Kind::objectives, .state = State::running, .summary = tr("In progress")};
    if (failed) {
        // Finds the step to blame. Reading is the default, "structuring" points to the outline,
        // and a failed search or a stage of "objectives" or "done" points to search. The search
        // state is tested first, so it wins over "structuring".
        qsizetype failing = 1;
        if ((ingest && ingest->searchState == UploadIngestProgress::SearchState::failed) || stage == QLatin1String("objectives")
            || stage == QLatin1String("done"))
            failing = 3;
        else if (stage == QLatin1String("structuring"))
            failing = 2;
        Step& step = steps[failing];
        step.state = noContent ? State::ended : State::failed;
        step.activity = failureText;
        // A file without study content stops at this step and the later ones are cut off. After an
        // ordinary failure they stay in the list.
        if (step.state == State::ended) {
            step.summary = skippedText();
            steps.resize(failing + 1);
        }
    }
    return steps;
}

MaterialPreparationStatus MaterialPreparationStatus::build(const OnboardingMaterialFile& file,
                                                           const std::optional<MaterialTransfer>& transfer,
                                                           const std::optional<SetFile>& setFile, const QList<ProcessingGeneration>&,
                                                           const std::optional<UploadIngestProgress>& ingest,
                                                           const std::optional<PdfUploadPlanStatus>& planStatus, const QDateTime& now)
{
    // No hash yet means the upload is not confirmed, so the server's records are not consulted in
    // this branch.
    if (!file.fileHash) {
        const qint64 sent = transfer ? transfer->sent : 0;
        const qint64 expected = transfer ? transfer->expected : file.byteCount;
        Step upload{.kind = Kind::upload, .state = State::running, .done = megabytes(sent), .total = megabytes(expected),
                    .decimals = 1, .summary = transferText(sent, expected)};
        // The activity is set only while nothing has been sent yet or everything has. The status
        // below uses its presence as the sign of an indeterminate bar, so setting it for a moving
        // transfer would hide the fraction.
        if (!transfer) {
            upload.state = State::queued;
            upload.activity = tr("Waiting to send");
        } else if (expected >= 1 && sent >= expected) {
            upload.state = State::finalizing;
            upload.activity = tr("Confirming receipt");
        }
        QList<Step> steps{upload};
        // Files ending in .apkg, in upper or lower case, get the upload step alone.
        if (!file.fileName.toLower().endsWith(QLatin1String(".apkg")))
            steps.append(Step::waitingSteps());
        return {.stage = Stage::uploading,
                .fraction = expected > 0 ? std::min(double(sent) / double(expected), 1.0) : 0.0,
                .detail = transferText(sent, expected),
                .indeterminate = upload.activity.has_value(),
                .steps = steps};
    }
    // Tested before any progress: such a file is finished once received, and the studySource flag
    // makes bookMapProgress report errata.
    if (setFile && !setFile->isStudySource())
        return {.stage = Stage::ready, .fraction = 1, .detail = tr("Errata recognized"), .steps = {Step::uploadReceived(file.byteCount)},
                .studySource = false};

    const bool fileReady = setFile && setFile->ingestState == SetFileIngestState::ready;
    const QList<Step> steps = Step::ingestSteps(file.byteCount, setFile, ingest, fileReady);
    const auto stepOf = [&](Kind kind) -> const Step* {
        for (const Step& step : steps)
            if (step.kind == kind)
                return &step;
        return nullptr;
    };

    std::optional<QString> staleNote;
    std::optional<qint64> staleMinutes;
    // Once the work is settled, an old update time is normal and must not raise a stale note.
    const bool settled = ingest && ingest->stage == QLatin1String("done")
                         && (!ingest->searchState || ingest->searchState == UploadIngestProgress::SearchState::ready);
    if (ingest && ingest->updatedAt && !settled) {
        const qint64 elapsedMs = ingest->updatedAt->msecsTo(now);
        bool moving = false;
        // Objectives are left out, so they alone cannot make a file look stale. A read step still
        // in the queue does count, as the next check adds.
        for (const Kind kind : {Kind::read, Kind::structure, Kind::search})
            if (const Step* step = stepOf(kind); step && step->isActive())
                moving = true;
        if (const Step* read = stepOf(Kind::read); read && read->state == State::queued)
            moving = true;
        // More than two minutes must have passed, and the division drops the rest: 150 seconds
        // gives 2 minutes, exactly 120 gives no note.
        if (elapsedMs > 120'000 && moving) {
            staleMinutes = elapsedMs / 60'000;
            staleNote = QCoreApplication::translate("Materials", "Last progress update %Ln min ago", nullptr, pluralCount(*staleMinutes));
        }
    }

    const bool showOutputs = file.requestId && file.outputsDismissed != true;
    // A plan status is used only if both its request and its file hash match this file. Otherwise
    // it is treated as unknown, so another request's outcome does not appear here.
    const std::optional<PdfUploadPlanStatus> plan =
        file.requestId && planStatus && planStatus->requestId == file.requestId && planStatus->fileHash == file.fileHash
            ? planStatus
            : std::nullopt;
    const QString requestedText = plan ? QLocale().createSeparatedList(plan->pendingToolLabels()) : QString();

    if (fileReady) {
        const Status ready{.stage = Stage::ready, .fraction = 1, .detail = tr("Ready"), .steps = steps, .fileReady = true,
                           .staleNote = staleNote};
        // Without a request, or with its outputs dismissed, the plan cannot hold back the ready
        // state.
        if (!showOutputs)
            return ready;
        // Failure is asked before readiness, so a plan with failed tools is reported as failed.
        if (const std::optional<QString> message = plan ? plan->failureMessage() : std::nullopt) {
            QStringList labels;
            for (const PdfUploadPlanStatus::FailedTool& tool : plan->failedTools())
                labels.append(tool.label);
            const QString failureText =
                labels.isEmpty() ? *message : capitalized(tr("%1 creation failed").arg(QLocale().createSeparatedList(labels)));
            // `failed` and `fileReady` are both true here: the outputs failed but the PDF can be
            // used. bookMapProgress looks at fileReady first and therefore still reports ready.
            return {.stage = Stage::processing, .fraction = 0, .detail = tr("PDF ready · %1").arg(failureText), .failed = true,
                    .steps = steps, .fileReady = true, .staleNote = staleNote,
                    .outputs = Outputs{failureText, tr("The PDF is still ready."), true}};
        }
        if (plan && plan->isReady(*file.fileHash, *file.requestId))
            return ready;
        const QString part = requestedText.isEmpty() ? tr("Checking requested outputs") : tr("Creating your %1").arg(requestedText);
        return {.stage = Stage::processing, .fraction = 0, .detail = tr("File ready · %1").arg(part), .indeterminate = true,
                .steps = steps, .fileReady = true, .staleNote = staleNote, .outputs = Outputs{part, std::nullopt, false}};
    }

    const std::optional<QString> stage = ingest ? ingest->stage : std::nullopt;
    // Any other stage, such as "ocr" or none at all, counts as preprocessing.
    const bool processing = stage == QLatin1String("indexing") || stage == QLatin1String("structuring")
                            || stage == QLatin1String("objectives") || stage == QLatin1String("done");
    std::optional<Outputs> outputsLine;
    // The text is empty unless a matching plan names pending tools, so no line appears for a plan
    // that is unknown.
    if (showOutputs && !requestedText.isEmpty())
        outputsLine = Outputs{tr("Creating your %1").arg(requestedText), tr("Starts when the PDF is ready"), false};
    Status status{.stage = processing ? Stage::processing : Stage::preprocessing, .steps = steps, .outputs = outputsLine};
    // The first failed or ended step settles the status. Returning here also keeps the stale note
    // and minutes, set below, off a failed file.
    for (const Step& step : steps) {
        if (step.state == State::failed || step.state == State::ended) {
            status.detail = step.activity.value_or(tr("File preparation failed."));
            status.failed = true;
            status.noStudyContent = step.state == State::ended;
            return status;
        }
    }
    status.staleNote = staleNote;
    status.staleMinutes = staleMinutes;
    const auto first = [&](auto test) -> const Step* {
        for (const Step& step : steps)
            if (test(step))
                return &step;
        return nullptr;
    };
    // The first active step speaks for the file, then the first queued one, then the last. The
    // list begins with the upload step and is not empty, so last() is valid.
    const Step* current = first([](const Step& s) { return s.isActive(); });
    if (!current)
        current = first([](const Step& s) { return s.state == State::queued; });
    if (!current)
        current = &steps.last();
    if (current->state == State::queued) {
        // The activity tells what the step waits for, which says more than its summary of a dash.
        status.detail = current->activity.value_or(current->summary);
        status.indeterminate = true;
    } else if (current->state == State::running) {
        status.detail = current->progressText();
        // 30 of 120 gives 0.25. Without counts the fraction is 0 and the bar is marked
        // indeterminate instead.
        status.fraction = current->hasCounts() ? std::min(*current->done / *current->total, 1.0) : 0.0;
        status.indeterminate = !current->hasCounts();
    } else {
        status.detail = current->progressText();
        status.indeterminate = true;
    }
    return status;
}

MaterialPreparationStatus MaterialPreparationStatus::transferring(State state, qint64 sent, qint64 expected,
                                                                  const std::optional<QString>& detail,
                                                                  const std::optional<QString>& activity, bool includeLaterSteps)
{
    // The caller decides the state here; it is not worked out from the byte counts as in build. A
    // missing activity falls back to the detail, which may be absent as well.
    QList<Step> steps{{.kind = Kind::upload, .state = state, .done = megabytes(sent), .total = megabytes(expected), .decimals = 1,
                       .summary = transferText(sent, expected), .activity = activity ? activity : detail}};
    if (includeLaterSteps)
        steps.append(Step::waitingSteps());
    return {.stage = Stage::uploading,
            .fraction = expected > 0 ? std::min(double(sent) / double(expected), 1.0) : 0.0,
            .detail = detail.value_or(transferText(sent, expected)),
            .failed = state == State::failed,
            .indeterminate = state != State::running,
            .steps = steps};
}

MaterialPreparationStatus MaterialPreparationStatus::deckImport(qint64 byteCount, const std::optional<SetFile>& setFile)
{
    Status status{.stage = Stage::processing, .steps = {Step::uploadReceived(byteCount)}};
    // The error is tested before the import time, so it wins when both are set. An empty error
    // text counts as none.
    if (setFile && setFile->ingestError && !setFile->ingestError->isEmpty()) {
        status.detail = *setFile->ingestError;
        status.failed = true;
    } else if (setFile && setFile->importedAt) {
        status.stage = Stage::ready;
        status.fraction = 1;
        status.detail = tr("Import completed");
        status.fileReady = true;
    } else {
        status.detail = tr("Importing cards…");
        status.indeterminate = true;
    }
    return status;
}

QString MaterialPreparationStatus::removedDetail()
{
    return QCoreApplication::translate("Materials", "This PDF was removed from this subject.", "reader.source.removed");
}

MaterialPreparationStatus MaterialPreparationStatus::removed(qint64 byteCount)
{
    // `failed` is set along with removedFromSubject. bookMapProgress tests the latter first, which
    // is what keeps a removal from being shown as a failure.
    return {.stage = Stage::processing, .detail = removedDetail(), .failed = true, .steps = {Step::uploadReceived(byteCount)},
            .removedFromSubject = true};
}

MaterialPreparationStatus MaterialPreparationStatus::awaitingProgress(qint64 byteCount, const QString& detail)
{
    QList<Step> steps{Step::uploadReceived(byteCount)};
    steps.append(Step::waitingSteps());
    // Position 1 is the read step, right after the received upload, so the detail replaces its
    // waiting text.
    steps[1].activity = detail;
    return {.stage = Stage::processing, .detail = detail, .indeterminate = true, .steps = steps};
}

BookMapProgress MaterialPreparationStatus::bookMapProgress(std::optional<qint64> pageCount) const
{
    // The order of these tests is the precedence. Flags that explain a state more closely, such as
    // no study content or removal, come before the general `failed` they may be set together with.
    if (!studySource)
        return BookMapProgress::of(BookMapProgress::Case::errata);
    if (fileReady)
        return BookMapProgress::of(BookMapProgress::Case::ready);
    if (noStudyContent)
        return BookMapProgress::of(BookMapProgress::Case::skipped);
    if (removedFromSubject)
        return BookMapProgress::of(BookMapProgress::Case::removed);
    const Step* upload = stepOf(*this, Step::Kind::upload);
    // A failure with an upload step that did not fail belongs to the later preparation. A failed
    // or missing upload step means the upload stopped.
    if (failed)
        return BookMapProgress::of(upload && upload->state != State::failed ? BookMapProgress::Case::failed : BookMapProgress::Case::uploadStopped);
    // A running or finalizing upload counts as sending and passes on its summary, for example "2.5
    // / 10.0 MB".
    if (upload && upload->state != State::done && upload->state != State::skipped)
        return upload->state == State::queued ? BookMapProgress::of(BookMapProgress::Case::waitingToSend) : BookMapProgress::sending(upload->summary);
    // Comes after the upload checks, so a stall is reported only for a file that has been
    // received.
    if (staleMinutes)
        return BookMapProgress::stalled(*staleMinutes);
    const Step* read = stepOf(*this, Step::Kind::read);
    if (!read || read->state == State::queued)
        return BookMapProgress::of(BookMapProgress::Case::waiting);
    switch (read->state) {
    case State::running:
        if (read->done && read->total && *read->total > 0)
            return BookMapProgress::reading(rounded(*read->done), rounded(*read->total));
        // Without counts from the read step, a known page count still allows "0 of 300 pages
        // read"; with neither, the file is waiting.
        return pageCount ? BookMapProgress::reading(0, *pageCount) : BookMapProgress::of(BookMapProgress::Case::waiting);
    case State::failed:
    case State::ended: return BookMapProgress::of(BookMapProgress::Case::failed);
    // A finalizing, done or skipped read step means the pages are behind us while the file is not
    // ready yet.
    default: return BookMapProgress::of(BookMapProgress::Case::organizing);
    }
}

double MaterialPreparationStatus::bookMapFraction(const BookMapProgress& progress) const
{
    // `progress` should come from bookMapProgress of this same status, because the cases below mix
    // it with the steps held here.
    if (progress.kind == BookMapProgress::Case::reading)
        return progress.total > 0 ? std::min(double(progress.done) / double(progress.total), 1.0) : 0.0;
    if (progress.kind == BookMapProgress::Case::organizing || progress.kind == BookMapProgress::Case::ready)
        return 1.0;
    // Other states take the bar from the read step, so a file that stalls at 120 of 300 pages
    // keeps its bar at 0.4 instead of dropping to 0.
    const Step* read = stepOf(*this, Step::Kind::read);
    if (!read || !read->hasCounts())
        return 0.0;
    if (read->state == State::finalizing || read->state == State::done)
        return 1.0;
    return std::min(*read->done / *read->total, 1.0);
}

} // namespace sorvel
