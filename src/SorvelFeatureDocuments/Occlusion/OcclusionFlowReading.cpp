/*
 * Reads queued figures one after another: readNext takes the next one, readFigure sends the call,
 * and the result handlers record the outcome through the owner and go back to readNext until the
 * queue is empty. Each step carries the generation its loop began with, and stop() raises it, so
 * late answers and parked retries of an old loop fall through. A first failure holds the loop on
 * its figure until the retry may run. Pictures load in tasks of their own, outside the
 * generations, and are kept by the figure's hash.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowReading.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"
#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureImageLoader.h"

namespace sorvel {

namespace {

using Position = OcclusionReviewSession::Position;

FeatureLog::Fields fieldsOf(const std::exception_ptr& error)
{
    FeatureLog::Fields fields;
    inspectError(error, [&](const std::exception& failure) { fields = FeatureLog::errorFields(failure); });
    // An error that gave no fields is logged by its text, so the log entry still says what failed.
    if (fields.isEmpty())
        fields.insert(QStringLiteral("error"), FeatureLog::errorText(error));
    return fields;
}

} // namespace

OcclusionFlowReading::OcclusionFlowReading(const OcclusionFlowContext& context) : OcclusionFlowPart(context) {}

// The call also sits in the task bag, which ends with the owner and not with this part, so it is
// cancelled here.
OcclusionFlowReading::~OcclusionFlowReading() { detectionCall_.cancel(); }

bool OcclusionFlowReading::stopsRun(const std::exception_ptr& error)
{
    bool stops = false;
    inspectError(error, [&](const std::exception& failure) {
        if (const auto* status = dynamic_cast<const HTTPStatusProviding*>(&failure)) {
            // A status given here decides alone: with 503 the answer is false and the rejection
            // below is not looked at. The return leaves only the lambda.
            if (const auto code = status->httpStatusCode()) {
                stops = *code == 429;
                return;
            }
        }
        if (const auto* rejection = dynamic_cast<const ServerRejectionError*>(&failure))
            stops = rejection->statusCode() == 429;
    });
    return stops;
}

// Only records the phase. Parked retries run when resumeForegroundWaiters is called.
void OcclusionFlowReading::setForeground(bool foreground) { isForeground_ = foreground; }

void OcclusionFlowReading::startDetection()
{
    // A running loop asks the session for the next figure after each read, so it finds newly
    // queued figures without a second loop.
    if (detectionRunning_)
        return;
    // Set before readNext, which clears it again at once when nothing is queued.
    detectionRunning_ = true;
    readNext(++detectionGeneration_);
}

void OcclusionFlowReading::readNext(quint64 generation)
{
    if (generation != detectionGeneration_)
        return;
    const auto next = owner_.session().nextQueuedFigure();
    if (!next) {
        detectionRunning_ = false;
        return;
    }
    readFigure(next->id, 0, generation);
}

void OcclusionFlowReading::readFigure(const QString& figureId, int attempt, quint64 generation)
{
    // Looked up again by id, since a parked retry can run long after the figure was taken from the
    // queue.
    const auto figure = owner_.session().figure(figureId);
    if (!figure) {
        readNext(generation);
        return;
    }
    const OcclusionFlowInputs& inputs = owner_.inputs();
    // A retry does not mark the figure again, so the time passed here is that of the first
    // attempt.
    if (attempt == 0) {
        owner_.markReading(figureId, inputs.clock->now());
        notify();
    }
    detectionCall_ = runTask(
        this,
        [repository = inputs.repository, setId = inputs.setId, hash = inputs.fileHash, page = figure->pageIndex,
         region = figure->regionPt] { return repository->proposeFigure(setId, hash, page, region); },
        [this, figureId, generation](const OcclusionDetection& detection) {
            if (generation == detectionGeneration_)
                applyDetection(figureId, detection, generation);
        },
        [this, figureId, attempt, generation](const std::exception_ptr& error) {
            if (generation == detectionGeneration_)
                readingFailed(figureId, attempt, generation, error);
        });
    // The handle lets stop() cancel this call; the bag ends it with the owner.
    tasks_.add(detectionCall_);
}

void OcclusionFlowReading::applyDetection(const QString& figureId, const OcclusionDetection& detection,
                                          quint64 generation)
{
    owner_.splitIntoPanels(figureId, detection);
    for (const OcclusionProposal& proposal : detection.proposals)
        fetchFigureImage(proposal.figure.hash);
    notify();
    owner_.finishIfDone();
    // Should finishing the run have called stop(), the generation no longer matches and this does
    // nothing.
    readNext(generation);
}

// The order of the checks matters: a missing PDF and a 429 are settled at once, and only other
// failures reach the retry.
void OcclusionFlowReading::readingFailed(const QString& figureId, int attempt, quint64 generation,
                                         const std::exception_ptr& error)
{
    if (isError<OcclusionNoStoredPdfError>(error)) {
        owner_.stopFigure(figureId);
        owner_.showNoStoredPdf();
        notify();
        readNext(generation);
        return;
    }
    if (stopsRun(error)) {
        owner_.stopFigure(figureId);
        stopNotice_ = OcclusionFlowStopNotice{FeatureLog::userMessage(error)};
        FeatureLog::warn(QStringLiteral("occlusion.detect.stopped"), fieldsOf(error));
        notify();
        owner_.finishIfDone();
        readNext(generation);
        return;
    }
    FeatureLog::Fields fields = fieldsOf(error);
    fields.insert(QStringLiteral("attempt"), QString::number(attempt));
    FeatureLog::warn(QStringLiteral("occlusion.detect.failed"), fields);
    if (attempt == 0) {
        // One retry, once the learner is back: a background failure is often the network asleep.
        waitForForeground([this, figureId, generation] {
            // stop() leaves the parked retries in the list, so one from an old loop must find out
            // here that it is outdated.
            if (generation == detectionGeneration_)
                readFigure(figureId, 1, generation);
        });
        // Returns without readNext: the loop stays on this figure and detectionRunning_ stays
        // true, so no other read starts meanwhile.
        return;
    }
    owner_.markUnread(figureId);
    notify();
    owner_.finishIfDone();
    readNext(generation);
}

void OcclusionFlowReading::waitForForeground(std::function<void()> resume)
{
    if (isForeground_) {
        resume();
        return;
    }
    foregroundWaiters_.append(std::move(resume));
}

void OcclusionFlowReading::resumeForegroundWaiters()
{
    // The list is emptied before the calls, so a read parked during the loop waits for the next
    // resume and does not change the list being walked.
    const auto waiters = std::exchange(foregroundWaiters_, {});
    for (const auto& resume : waiters)
        resume();
}

void OcclusionFlowReading::stop()
{
    owner_.stopAllFigures();
    // Raised as well as cancelling the call, so that a result already on its way is ignored.
    ++detectionGeneration_;
    detectionRunning_ = false;
    detectionCall_.cancel();
}

void OcclusionFlowReading::keepAsOne()
{
    // A copy, because the figure's id is still needed after the owner has changed the session.
    const Position position = owner_.session().position();
    if (position.kind != Position::Kind::split)
        return;
    owner_.reapplyProposal(position.figureId);
    loadFigureImage(position.figureId);
    notify();
    // Kept whole, the figure may have nothing to ask: then nothing else may be open either.
    owner_.finishIfDone();
}

void OcclusionFlowReading::splitFigure()
{
    const Position position = owner_.session().position();
    if (position.kind != Position::Kind::split)
        return;
    owner_.acceptPanelSplit(position.figureId);
    notify();
    // Picks up figures the split may have queued; if a loop is running it reaches them itself.
    startDetection();
}

void OcclusionFlowReading::fetchFigureImage(const QString& hash)
{
    // Only a loaded picture counts, so a hash whose load failed is tried again on the next call.
    if (figureImages_.contains(hash))
        return;
    // An address without an image means the picture did not load; the address is kept all the
    // same.
    struct Loaded {
        std::optional<QString> address;
        std::optional<QImage> image;
    };
    const OcclusionFlowInputs& inputs = owner_.inputs();
    tasks_.add(runTask(
        this,
        [repository = inputs.repository, setId = inputs.setId, hash,
         loader = OcclusionFigureImageLoader(inputs.urlFetcher, inputs.allowsLoopbackHttp)] {
            Loaded loaded;
            std::optional<QUrl> url;
            try {
                url = repository->fetchFigureImageURL(setId, hash);
            } catch (const CancellationError&) {
                // Cancellation has to leave the task as such, not be logged as a failed picture.
                throw;
            } catch (const std::exception& error) {
                FeatureLog::warn(QStringLiteral("occlusion.figure-image.failed"), FeatureLog::errorFields(error));
                return loaded;
            }
            if (!url)
                return loaded;
            loaded.address = url->toString();
            loaded.image = loader.load(*loaded.address);
            return loaded;
        },
        [this, hash](const Loaded& loaded) {
            if (loaded.address)
                figureAddresses_.insert(hash, *loaded.address);
            if (loaded.image) {
                figureImages_.insert(hash, {*loaded.image});
                notify();
            }
        },
        // Without its picture the figure shows its placeholder.
        "occlusion.figure-image"));
}

void OcclusionFlowReading::loadFigureImage(const QString& figureId)
{
    const auto figure = owner_.session().figure(figureId);
    // Without a proposal there is no hash to load by, so the call does nothing.
    if (figure && figure->proposal)
        fetchFigureImage(figure->proposal->figure.hash);
}

// Empty both for a figure not read yet and for one whose picture has not loaded.
std::optional<OcclusionFigureImage> OcclusionFlowReading::figureImage(const OcclusionReviewFigure& figure) const
{
    if (!figure.proposal)
        return std::nullopt;
    const auto found = figureImages_.constFind(figure.proposal->figure.hash);
    if (found == figureImages_.cend())
        return std::nullopt;
    return *found;
}

} // namespace sorvel

#include "moc_OcclusionFlowReading.cpp"
