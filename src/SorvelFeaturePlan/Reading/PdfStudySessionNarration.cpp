/*
 * Runs the spoken narration of a reading task, from the request for the audio to the end of
 * playback. A background task asks the repository for the narration, polls until it is ready and
 * loads it through the cache; the result then goes to the player controller, whose callbacks
 * update the fields that the views read after changed(). A generation counter ties each
 * preparation to its callbacks, so an answer that comes after a cancel or a newer start is
 * dropped. The elapsed position outlives a reload, which lets a retry go on where the learner was.
 * A jump to a page also keeps an Undo that leads back to the earlier position for a limited time.
 */
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Core/CodedError.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Diagnostics/NarrationHighlightSummary.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeaturePlan/Narration/ReadingNarrationCache.h"
#include "SorvelFeaturePlan/Reading/NarrationClock.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionNarration.h"

#include <QCoreApplication>
#include <QPointer>

namespace sorvel {

namespace {

using Timeline = std::chrono::milliseconds;
// Waits between polls double from the first value up to the second: 500, 1000, 2000, 2000 ms and
// so on.
constexpr std::chrono::milliseconds firstPollDelay{500};
constexpr std::chrono::milliseconds longestPollDelay{2000};

QString flag(bool value) { return value ? QStringLiteral("true") : QStringLiteral("false"); }

// Missing and obsolete count as still generating, so polling goes on through them. A status
// outside these three and ready ends the preparation as a failure.
bool isStillGenerating(const PlanTaskArtifactStatus& status)
{
    return status.value == PlanTaskArtifactStatusCase::missing || status.value == PlanTaskArtifactStatusCase::generating ||
           status.value == PlanTaskArtifactStatusCase::obsolete;
}

// Throws with the reply's own message, or the artifact's if the reply has none; a blank text gives
// the plain sentence. The code tells where it failed: 1 for the first reply, 2 for a reply while
// polling. The timeout, thrown elsewhere, uses 3.
[[noreturn]] void throwGenerationFailure(const PlanTaskArtifactResponse& reply, qint64 code)
{
    std::optional<QString> message = reply.errorMessage;
    if (!message && reply.artifact)
        message = reply.artifact->errorMessage;
    const QString trimmed = message.value_or(QString()).trimmed();
    throw CodedError(QStringLiteral("Narration"), code,
                     trimmed.isEmpty() ? QStringLiteral("Narration generation failed.")
                                       : QStringLiteral("Narration generation failed: ") + trimmed);
}

// What a finished preparation hands to the GUI thread.
struct PreparedNarration {
    ReadingNarrationCache::Loaded loaded;
    // Used for the log entry once the audio is loaded; playback doesn't depend on it.
    std::optional<QString> artifactId;
};

} // namespace

// The controller is built from inputs_, because the parameter has been moved from by then. Members
// are initialized in the order of their declaration, so inputs_ has to stay declared before
// controller_.
PdfStudySessionNarration::PdfStudySessionNarration(Inputs inputs, NarrationClock& progress, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), progress_(progress),
      controller_(inputs_.makePlayer, inputs_.mediaControls, inputs_.clock)
{
    // Said before Play, since asking could only fail.
    if (inputs_.repository)
        if (std::optional<QString> refusal = inputs_.repository->narrationRefusal())
            narrationState_ = ReadingNarrationState::unavailable(std::move(*refusal));
    wireNarrationCallbacks();
}

// The callbacks are cleared before stop(), so that stopping can't call back into an object that is
// being destroyed. The QPointer in them wouldn't prevent it: it turns null only in the QObject
// destructor, which runs after this body.
PdfStudySessionNarration::~PdfStudySessionNarration()
{
    narrationPreparationTask_.cancel();
    narrationPageUndoTask_.cancel();
    narrationPreparationGeneration_.advance();
    controller_.onTick = {};
    controller_.onPlaybackStateChanged = {};
    controller_.onPlaybackFailed = {};
    controller_.onRemoteSeek = {};
    controller_.stop();
    if (inputs_.readingActivity.endActivity)
        inputs_.readingActivity.endActivity();
}

void PdfStudySessionNarration::setTranscriptExpanded(bool expanded)
{
    isTranscriptExpanded_ = expanded;
    emit changed();
}

// The lambdas hold a QPointer instead of this, so a callback that outlives the session finds null
// and does nothing.
void PdfStudySessionNarration::wireNarrationCallbacks()
{
    QPointer<PdfStudySessionNarration> self(this);
    controller_.onTick = [self](qint64 ms, const std::optional<PlanTaskNarrationSegment>& segment) {
        if (self)
            self->handleNarrationTick(ms, segment);
    };
    controller_.onRemoteSeek = [self] {
        if (self)
            self->cancelNarrationPageUndo();
    };
    controller_.onPlaybackStateChanged = [self](bool playing) {
        if (self)
            self->handleNarrationPlaybackState(playing);
    };
    controller_.onPlaybackFailed = [self](const QString& message) {
        if (self)
            self->handleNarrationPlaybackFailure(message);
    };
}

// Handles a position report in two ways. Within the same segment it updates the progress clock at
// most once per whole second and doesn't emit changed(), which spares the views a refresh on every
// tick. A new segment, or the move into or out of a gap, updates everything and emits changed().
void PdfStudySessionNarration::handleNarrationTick(qint64 ms, const std::optional<PlanTaskNarrationSegment>& segment)
{
    const std::optional<QString> id = segment ? std::optional(segment->id) : std::nullopt;
    if (id != lastLoggedNarrationSegmentId_)
        lastLoggedNarrationSegmentId_ = id;
    // Two absent segments count as the same one, so a gap between segments is throttled too.
    const bool sameSegment = (!segment && !activeNarrationSegment_) ||
                             (segment && activeNarrationSegment_ && segment->id == activeNarrationSegment_->id);
    if (sameSegment) {
        // Whole seconds are compared: with 4000 stored, a tick at 4700 is dropped and one at 5000
        // passes. The stored position can therefore trail the player by just under a second.
        if (ms / 1000 == narrationElapsedMs_ / 1000)
            return;
        narrationElapsedMs_ = ms;
        progress_.setElapsedMs(ms);
        updateReadingActivity(activeNarrationSegment_, false);
        return;
    }
    narrationElapsedMs_ = ms;
    progress_.setElapsedMs(ms);
    activeNarrationSegment_ = segment;
    emit changed();
    updateReadingActivity(segment, false);
}

void PdfStudySessionNarration::handleNarrationPlaybackState(bool playing)
{
    FeatureLog::info(QStringLiteral("narration.playback.state"), {{QStringLiteral("setId"), inputs_.setId},
                                                                   {QStringLiteral("taskId"), inputs_.taskId},
                                                                   {QStringLiteral("playing"), flag(playing)},
                                                                   {QStringLiteral("elapsedMs"),
                                                                    QString::number(narrationElapsedMs_)}});
    isNarrationPlaying_ = playing;
    // A failed state stays, so a report of the stop that follows a failure can't replace the error
    // with Play. Without a manifest nothing has been loaded, so the state isn't made ready either.
    if (narrationManifest_ && narrationState_.kind != ReadingNarrationState::Kind::failed)
        narrationState_ = ReadingNarrationState::ready();
    emit changed();
    updateReadingActivity(activeNarrationSegment_, true);
}

// The failed state is set after stop(), so it has the last word even if stopping reports a
// playback change at once. The manifest is kept, and toggleNarration() reads from it that the
// audio had been prepared and only its playback failed.
void PdfStudySessionNarration::handleNarrationPlaybackFailure(const QString& message)
{
    logNarrationError(QStringLiteral("narration.playback.failed"),
                      {{QStringLiteral("setId"), inputs_.setId}, {QStringLiteral("taskId"), inputs_.taskId},
                       {QStringLiteral("error"), message}});
    controller_.stop();
    isNarrationPlaying_ = false;
    narrationState_ = ReadingNarrationState::failed(message);
    emit changed();
    updateReadingActivity(activeNarrationSegment_, true);
}

// Ends playback but keeps the manifest, the segments and the elapsed position, so a later
// preparation can resume there. The log entry comes first because it reports the values that the
// next steps change.
void PdfStudySessionNarration::teardownNarration()
{
    FeatureLog::info(QStringLiteral("narration.teardown"),
                     {{QStringLiteral("setId"), inputs_.setId},
                      {QStringLiteral("taskId"), inputs_.taskId},
                      {QStringLiteral("loaded"), flag(controller_.isLoaded())},
                      {QStringLiteral("playing"), flag(isNarrationPlaying_)},
                      {QStringLiteral("elapsedMs"), QString::number(narrationElapsedMs_)}});
    cancelNarrationPreparation();
    cancelNarrationPageUndo();
    controller_.stop();
    isNarrationPlaying_ = false;
    if (inputs_.readingActivity.endActivity)
        inputs_.readingActivity.endActivity();
    // Needs the manifest, which is why this method doesn't reset it. A second teardown delivers
    // nothing, since the tally is gone after the first.
    flushNarrationHighlightTally();
    emit changed();
}

// The one button action: play or pause when audio is loaded, prepare when it isn't, start over
// after a failure. While a preparation runs, a press has no effect, because
// startNarrationPreparation() returns early.
void PdfStudySessionNarration::toggleNarration()
{
    if (!canUseNarration() || narrationState_.kind == ReadingNarrationState::Kind::unavailable)
        return;
    if (narrationState_.kind != ReadingNarrationState::Kind::failed) {
        if (controller_.isLoaded()) {
            // Asks the controller what was requested rather than isNarrationPlaying_, which
            // follows the controller's reports and can lag behind a quick second press.
            controller_.playbackRequested() ? controller_.pause() : controller_.play();
            return;
        }
        startNarrationPreparation(true, false);
        return;
    }
    // Read before the manifest is reset below. With no manifest the preparation itself failed, so
    // the retry asks for a new generation; with one, playback failed and an ordinary launch
    // request is enough.
    const bool force = !narrationManifest_;
    cancelNarrationPageUndo();
    controller_.stop();
    narrationManifest_.reset();
    narrationSegments_.clear();
    activeNarrationSegment_.reset();
    lastLoggedNarrationSegmentId_.reset();
    // narrationElapsedMs_ is left alone on purpose: loadPreparedNarration() seeks to it, so the
    // retry continues at the old position.
    narrationDurationMs_ = 0;
    isNarrationPlaying_ = false;
    emit changed();
    startNarrationPreparation(true, force);
}

void PdfStudySessionNarration::startNarrationPreparation(bool autoplay, bool force)
{
    // The handle stays valid from the start until a result or a cancel clears it, which keeps a
    // second preparation from running beside the first.
    if (narrationPreparationTask_.isValid())
        return;
    if (!canUseNarration() || narrationState_.isBusy() || narrationState_.kind == ReadingNarrationState::Kind::unavailable)
        return;
    // The callbacks below carry this number and compare it with the current one. If a cancel has
    // advanced the counter from 4 to 5, a late result of run 4 changes nothing.
    const quint64 generation = narrationPreparationGeneration_.advance();
    narrationState_ = ReadingNarrationState::preparing();
    emit changed();

    QPointer<PdfStudySessionNarration> self(this);
    auto markGenerating = [self, generation] {
        postCall(self.data(), [self, generation] {
            if (!self || self->narrationPreparationGeneration_.current != generation)
                return;
            self->narrationState_ = ReadingNarrationState::generating();
            emit self->changed();
        });
    };
    // Takes what it needs by value and doesn't capture this, as it runs off the GUI thread. Until
    // it returns or throws, markGenerating is its one way to change the session's state.
    auto work = [repository = inputs_.repository, cache = inputs_.cache,
                 clock = inputs_.clock, setId = inputs_.setId, taskId = inputs_.taskId, force, markGenerating] {
        // Cancellation is checked around each repository call and after each wait, since a cancel
        // can arrive while one of them blocks.
        checkCancellation();
        PlanTaskArtifactResponse reply = repository->prepareNarrationArtifact(
            setId, taskId, force ? QStringLiteral("regenerate") : QStringLiteral("launch"), force);
        checkCancellation();
        if (isStillGenerating(reply.status)) {
            markGenerating();
            std::chrono::milliseconds delay = firstPollDelay;
            // The loop has no bound of its own; the limit is tested after each fetch that still
            // finds no result. A limit of 3, for example, would fetch after about 500, 1500 and
            // 3500 ms of waiting and then time out.
            for (int attempt = 0;; ++attempt) {
                clock->sleep(delay);
                checkCancellation();
                const auto next = std::min(delay * 2, longestPollDelay);
                reply = repository->fetchNarrationArtifact(setId, taskId);
                checkCancellation();
                if (isStillGenerating(reply.status)) {
                    if (attempt == narrationPollLimit - 1)
                        throw CodedError(QStringLiteral("Narration"), 3, QStringLiteral("Narration generation timed out."));
                    delay = next;
                    continue;
                }
                if (reply.status.value != PlanTaskArtifactStatusCase::ready)
                    throwGenerationFailure(reply, 2);
                break;
            }
        } else if (reply.status.value != PlanTaskArtifactStatusCase::ready) {
            throwGenerationFailure(reply, 1);
        }
        if (!cache)
            throw Error(QStringLiteral("Narration cache unavailable."));
        return PreparedNarration{.loaded = cache->load(reply), .artifactId = reply.artifactId};
    };
    // Serves both a preparation that throws and a loaded result that the player rejects. The
    // learner sees a fixed sentence, while the error's own text goes to the log.
    const auto failed = [this, generation, force](std::exception_ptr error) {
        if (narrationPreparationGeneration_.current != generation)
            return;
        // Without this the guard at the start of startNarrationPreparation() would turn down every
        // retry.
        narrationPreparationTask_ = {};
        // No narration service in this session (the demo has none): asking again cannot help.
        bool unavailable = false;
        inspectError(error, [&](const std::exception& e) {
            const auto* sorvelError = dynamic_cast<const SorvelError*>(&e);
            unavailable = sorvelError && sorvelError->errorCase() == SorvelError::Case::notConfigured;
        });
        logNarrationError(QStringLiteral("narration.prepare.failed"),
                          {{QStringLiteral("setId"), inputs_.setId},
                           {QStringLiteral("taskId"), inputs_.taskId},
                           {QStringLiteral("force"), flag(force)},
                           {QStringLiteral("error"), FeatureLog::errorText(error)}});
        narrationState_ = unavailable
                              ? ReadingNarrationState::unavailable(QCoreApplication::translate(
                                    "Plan", "Narration isn't available here.", "Narration panel when the session has no narration service"))
                              : ReadingNarrationState::failed(QCoreApplication::translate("Plan", "Couldn't prepare narration. Try again."));
        emit changed();
    };
    narrationPreparationTask_ = runTask(
        this, std::move(work),
        [this, generation, autoplay, failed](PreparedNarration prepared) {
            if (narrationPreparationGeneration_.current != generation)
                return;
            // Loading into the player can throw on the GUI thread. The exception is turned into
            // the same failed state as an error from the background work.
            try {
                loadPreparedNarration(prepared.loaded.audioURL, prepared.loaded.manifest, prepared.artifactId, autoplay);
            } catch (...) {
                failed(std::current_exception());
                return;
            }
            // Cleared after loading, so a slot that reacts to changed() in the meantime can't
            // start another preparation.
            narrationPreparationTask_ = {};
        },
        failed);
}

// The controller takes the audio first, and the fields change only after that, so an exception
// from load() or seek() leaves the manifest and segments as they were.
void PdfStudySessionNarration::loadPreparedNarration(const QUrl& audio, const PlanTaskNarrationManifest& manifest,
                                                     const std::optional<QString>& artifactId, bool autoplay)
{
    controller_.load(audio, manifest, inputs_.taskTitle);
    // Resumes at the position kept from an earlier load; at 0 no seek is needed.
    if (narrationElapsedMs_ >= 1)
        controller_.seek(narrationElapsedMs_);
    narrationManifest_ = manifest;
    // An existing tally goes on counting across a reload. A new one begins on the first load and
    // after a teardown has delivered the last.
    if (!narrationHighlightTally_)
        narrationHighlightTally_ = NarrationHighlightTally{};
    narrationSegments_ = manifest.segments;
    narrationDurationMs_ = manifest.audio.totalDurationMs;
    // Looked up here so that the views have the right segment before the first tick arrives.
    activeNarrationSegment_ = PlanTaskNarrationSegmentTimeline::activeSegment(narrationSegments_, Timeline(narrationElapsedMs_));
    lastLoggedNarrationSegmentId_ = activeNarrationSegment_ ? std::optional(activeNarrationSegment_->id) : std::nullopt;
    narrationState_ = ReadingNarrationState::ready();
    isTranscriptExpanded_ = true;
    emit changed();
    FeatureLog::info(QStringLiteral("narration.load.ready"),
                     {{QStringLiteral("setId"), inputs_.setId},
                      {QStringLiteral("taskId"), inputs_.taskId},
                      {QStringLiteral("autoplay"), flag(autoplay)},
                      {QStringLiteral("artifactId"), artifactId.value_or(QStringLiteral("nil"))},
                      {QStringLiteral("segmentCount"), QString::number(narrationSegments_.size())},
                      {QStringLiteral("durationMs"), QString::number(narrationDurationMs_)}});
    if (inputs_.readingActivity.startActivity)
        inputs_.readingActivity.startActivity(inputs_.setId, inputs_.taskId, inputs_.taskTitle, manifest.source.sourceTitle,
                                                        std::chrono::milliseconds(manifest.audio.totalDurationMs));
    // Comes after startActivity(), so the activity exists before it is updated, and after the
    // manifest is set, without which the update would be skipped.
    updateReadingActivity(activeNarrationSegment_, true);
    // Play comes last, so that playback reports find the manifest and the ready state in place.
    if (autoplay)
        controller_.play();
}

// Advancing the generation covers a task that has already finished but whose result is still on
// its way; cancelling the task alone might not stop that. A state that isn't busy is left as it
// is.
void PdfStudySessionNarration::cancelNarrationPreparation()
{
    narrationPreparationGeneration_.advance();
    narrationPreparationTask_.cancel();
    narrationPreparationTask_ = {};
    if (narrationState_.isBusy()) {
        narrationState_ = ReadingNarrationState::idle();
        emit changed();
    }
}

// Sets the segment and position at once instead of waiting for a tick. After a seek to 12400, a
// tick at 12650 in the same segment changes nothing, as it falls in the same second.
void PdfStudySessionNarration::seekNarration(const PlanTaskNarrationSegment& segment)
{
    cancelNarrationPageUndo();
    controller_.seek(segment.startMs);
    controller_.play();
    activeNarrationSegment_ = segment;
    narrationElapsedMs_ = segment.startMs;
    progress_.setElapsedMs(segment.startMs);
    emit changed();
}

// Follows the reader to another page, but only while narration is playing. If no segment belongs
// to that page, playback goes on unchanged and an Undo already on offer remains.
void PdfStudySessionNarration::jumpNarrationToPage(qint64 pageIndex)
{
    if (narrationState_.kind != ReadingNarrationState::Kind::ready || !controller_.isLoaded() ||
        !isNarrationPlaying_)
        return;
    const auto target = PlanTaskNarrationSegmentTimeline::firstSegmentOnPage(narrationSegments_, pageIndex);
    if (!target) {
        FeatureLog::info(QStringLiteral("narration.page_seek.no_segment"),
                         {{QStringLiteral("setId"), inputs_.setId},
                          {QStringLiteral("taskId"), inputs_.taskId},
                          {QStringLiteral("pageIndex"), QString::number(pageIndex)}});
        return;
    }
    // Read before seekNarration(), which moves the player and drops the current Undo. Several
    // jumps in a row keep the first anchor: from 30000 ms to page 5 and then to page 8, Undo still
    // returns to 30000.
    const qint64 anchor = narrationPageUndo_ ? narrationPageUndo_->anchorMs : controller_.currentPositionMs();
    seekNarration(*target);
    narrationPageUndo_ = NarrationPageUndo{.pageNumber = target->pageNumber, .anchorMs = anchor};
    // The Undo stays where it was: whether the keyboard is on it stays told.
    const bool held = pageUndoHold_.held();
    pageUndoHold_.reset();
    pageUndoHold_.hold(held);
    // Lets narrationPageUndoShown() start a full new wait for this Undo; the wait of the previous
    // one was cancelled inside seekNarration().
    pageUndoTimed_ = false;
    emit changed();
}

void PdfStudySessionNarration::narrationPageUndoShown()
{
    // The learner's time runs from when they can see the Undo.
    if (!narrationPageUndo_ || pageUndoTimed_)
        return;
    // Marks the wait as started, so being told again that the same Undo is visible doesn't prolong
    // it.
    pageUndoTimed_ = true;
    narrationPageUndoTask_ = runTask(
        this, [clock = inputs_.clock, window = inputs_.undoWindow] { clock->sleep(window); },
        [this] {
            // If ranOut() returns false, the Undo outlasts its time, and holdNarrationPageUndo()
            // can remove it later.
            if (pageUndoHold_.ranOut())
                cancelNarrationPageUndo();
        },
        "reading.narration.pageUndo.wait");
}

void PdfStudySessionNarration::holdNarrationPageUndo(bool held)
{
    // hold() stands first so that it runs even when there is no Undo; jumpNarrationToPage() reads
    // the held value when it sets one up.
    if (pageUndoHold_.hold(held) && narrationPageUndo_)
        cancelNarrationPageUndo();
}

void PdfStudySessionNarration::undoNarrationPageJump()
{
    if (!narrationPageUndo_)
        return;
    // Copied first, because cancelling resets the optional that holds it. The elapsed position and
    // the segment follow with the next tick.
    const qint64 anchor = narrationPageUndo_->anchorMs;
    cancelNarrationPageUndo();
    controller_.seek(anchor);
}

// Drops the Undo together with its wait, so an old wait can't end a later Undo. It may be called
// when there is none, and then doesn't emit changed().
void PdfStudySessionNarration::cancelNarrationPageUndo()
{
    narrationPageUndoTask_.cancel();
    narrationPageUndoTask_ = {};
    if (narrationPageUndo_) {
        narrationPageUndo_.reset();
        emit changed();
    }
}

// Reads the elapsed position and the playing flag from the members, so callers set those first.
// Between segments the text and the page are passed as absent. Ticks pass immediate as false,
// while loading and playback changes pass true.
void PdfStudySessionNarration::updateReadingActivity(const std::optional<PlanTaskNarrationSegment>& segment,
                                                     bool immediate)
{
    if (!narrationManifest_ || !inputs_.readingActivity.updateActivity)
        return;
    inputs_.readingActivity.updateActivity(
        inputs_.taskTitle, narrationManifest_->source.sourceTitle,
        segment ? std::optional(segment->text) : std::nullopt,
        segment ? std::optional(segment->pageNumber) : std::nullopt, std::chrono::milliseconds(narrationElapsedMs_),
        std::chrono::milliseconds(narrationManifest_->audio.totalDurationMs), isNarrationPlaying_, immediate);
}

// Counts the result for the segment being spoken; between segments, or before the first load, it
// is ignored.
void PdfStudySessionNarration::recordNarrationHighlight(bool placed)
{
    if (activeNarrationSegment_ && narrationHighlightTally_)
        narrationHighlightTally_->record(activeNarrationSegment_->id, placed);
}

void PdfStudySessionNarration::flushNarrationHighlightTally()
{
    if (!narrationHighlightTally_ || !narrationManifest_)
        return;
    const NarrationHighlightSummary summary = narrationHighlightTally_->summary(*narrationManifest_);
    // Reset before delivery, so the same counts can't be delivered twice.
    narrationHighlightTally_.reset();
    NarrationHighlightSummary::sink().deliver(summary);
}

// Gives no text for a segment marked as a caption; a segment without the mark counts as ordinary
// text.
std::optional<QString> PdfStudySessionNarration::activeNarrationText() const
{
    if (!activeNarrationSegment_ || activeNarrationSegment_->caption.value_or(false))
        return std::nullopt;
    return activeNarrationSegment_->text;
}

// Keeps the order of the manifest and leaves captions out. If the active segment is itself a
// caption, the list still holds the other segments of its page.
QList<PlanTaskNarrationSegment> PdfStudySessionNarration::activePageNarrationSegments() const
{
    QList<PlanTaskNarrationSegment> result;
    if (!activeNarrationSegment_)
        return result;
    for (const auto& segment : narrationSegments_)
        if (segment.pageIndex == activeNarrationSegment_->pageIndex && !segment.caption.value_or(false))
            result.append(segment);
    return result;
}

QString PdfStudySessionNarration::narrationButtonTitle() const
{
    switch (narrationState_.kind) {
    case ReadingNarrationState::Kind::idle:
        return QCoreApplication::translate("Plan", "Listen", "Narration button");
    case ReadingNarrationState::Kind::preparing:
        return QCoreApplication::translate("Plan", "Preparing", "Narration button: audio is being prepared");
    case ReadingNarrationState::Kind::generating:
        return QCoreApplication::translate("Plan", "Generating", "Narration button: audio is being generated");
    case ReadingNarrationState::Kind::ready:
        return isNarrationPlaying_ ? QCoreApplication::translate("Plan", "Pause", "Narration button") : QCoreApplication::translate("Plan", "Play", "Narration button");
    case ReadingNarrationState::Kind::failed:
        return QCoreApplication::translate("Plan", "Retry", "Narration button after a failure");
    case ReadingNarrationState::Kind::unavailable:
        return QCoreApplication::translate("Plan", "Narration unavailable", "Narration button when no narration can be made");
    }
    // Reached only if the kind holds none of the listed values. With no default label, compilers
    // that check enum switches can point out a newly added kind here.
    return {};
}

QString PdfStudySessionNarration::narrationButtonSymbol() const
{
    switch (narrationState_.kind) {
    case ReadingNarrationState::Kind::preparing:
    case ReadingNarrationState::Kind::generating:
        return QStringLiteral("waveform");
    case ReadingNarrationState::Kind::ready:
        return isNarrationPlaying_ ? QStringLiteral("pause.fill") : QStringLiteral("play.fill");
    case ReadingNarrationState::Kind::idle:
    case ReadingNarrationState::Kind::failed:
    case ReadingNarrationState::Kind::unavailable:
        break;
    }
    // Idle, failed and unavailable share this symbol, so the button title is what tells them
    // apart.
    return QStringLiteral("speaker.wave.2.fill");
}

bool PdfStudySessionNarration::hasPreviousNarrationSegment() const
{
    // A negative position is treated as the start, so -20 is looked up as 0. The explicit qint64
    // is needed because the literal 0 is an int and std::max takes two values of one type.
    return PlanTaskNarrationSegmentTimeline::previousSegment(narrationSegments_, Timeline(std::max<qint64>(0, narrationElapsedMs_)))
        .has_value();
}

bool PdfStudySessionNarration::hasNextNarrationSegment() const
{
    return PlanTaskNarrationSegmentTimeline::nextSegment(narrationSegments_, Timeline(std::max<qint64>(0, narrationElapsedMs_)))
        .has_value();
}

} // namespace sorvel

#include "moc_PdfStudySessionNarration.cpp"
