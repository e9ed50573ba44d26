/*
 * Runs one image-occlusion session by holding its shared state (the figure session, the stage and
 * the current time) and handing the rest to four parts for picking, reading, labels and making.
 * Calls from the view go down to a part. The parts get the model itself as their context and
 * change the session through its forwarding methods, so figure phases live in one place. News
 * travels back up as changed(), either a part's, passed on, or the model's own. start() needs
 * picked figures, opens the session and sets off a one-second clock and the detection; finishRun()
 * moves on to the summary and stops the clock.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowLabels.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowReading.h"

namespace sorvel {

namespace {

using Phase = OcclusionReviewFigure::Phase::Kind;
using Position = OcclusionReviewSession::Position;

// Makes a part of `model` whose changed() the model passes on.
template <class Part>
Part* makePart(OcclusionFlowViewModel& model, const OcclusionFlowContext& context)
{
    // The part gets no parent here; the model's destructor deletes it by hand, in a set order.
    auto* part = new Part(context);
    // Signal to signal, so listeners connect to the model alone and need not know which part
    // changed.
    QObject::connect(part, &OcclusionFlowPart::changed, &model, &OcclusionFlowViewModel::changed);
    return part;
}

} // namespace

// now_ is read through the member inputs_, because the parameter has already been moved from. This
// needs inputs_ to be declared before now_, and a clock that is not null.
OcclusionFlowViewModel::OcclusionFlowViewModel(Inputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), now_(inputs_.clock->now())
{
    // The context is a local that ends with this constructor, so a part must copy it and not keep
    // a reference to the struct. The model inside it is not complete yet: while picking_ is being
    // built, the other three pointers are not set, so a part's constructor must not call back into
    // the model for them.
    const OcclusionFlowContext context{*this, *this, tasks_};
    picking_ = makePart<OcclusionFlowPicking>(*this, context);
    reading_ = makePart<OcclusionFlowReading>(*this, context);
    labels_ = makePart<OcclusionFlowLabels>(*this, context);
    making_ = makePart<OcclusionFlowMaking>(*this, context);
}

OcclusionFlowViewModel::~OcclusionFlowViewModel()
{
    // The reading and the clock stop first, then every task, while all they reach still stands;
    // then the parts go, newest first (a save still running delivers to nobody).
    clockTask_.cancel();
    tasks_.cancelAll();
    // Deleted in the destructor's body, so session_, inputs_ and tasks_ still exist while the
    // parts' own destructors run.
    QObject* const parts[] = {making_, labels_, reading_, picking_};
    for (QObject* part : parts)
        delete part;
}

QString OcclusionFlowViewModel::pickKey(const OcclusionFigureCandidate& candidate)
{
    return OcclusionFlowPicking::pickKey(candidate);
}

bool OcclusionFlowViewModel::stopsRun(const std::exception_ptr& error) { return OcclusionFlowReading::stopsRun(error); }

// The references these getters hand out point into the parts, so they end with the model, and what
// they show can change with the next edit. Copy a value that has to be compared across a
// changed().
const OcclusionFlowViewModel::IndexState& OcclusionFlowViewModel::indexState() const { return picking_->indexState(); }
const QList<OcclusionFigureCandidate>& OcclusionFlowViewModel::candidates() const { return picking_->candidates(); }
const QString& OcclusionFlowViewModel::query() const { return picking_->query(); }
const QSet<QString>& OcclusionFlowViewModel::picked() const { return picking_->picked(); }
const std::optional<QString>& OcclusionFlowViewModel::pickNotice() const { return picking_->pickNotice(); }
OcclusionMode OcclusionFlowViewModel::mode() const { return making_->mode(); }
OcclusionProduct OcclusionFlowViewModel::product() const { return making_->product(); }
const OcclusionBoardState& OcclusionFlowViewModel::board() const { return labels_->board(); }
// Not a set of its own but a piece of the board state, so any edit to the board's `asking` shows
// here at once.
const QSet<QString>& OcclusionFlowViewModel::cleanLabelsToCheck() const { return labels_->board().asking; }
const std::optional<OcclusionToast>& OcclusionFlowViewModel::toast() const { return making_->toast(); }
const std::optional<OcclusionFlowViewModel::StopNotice>& OcclusionFlowViewModel::stopNotice() const
{
    return reading_->stopNotice();
}
const QHash<QString, OcclusionFigureImage>& OcclusionFlowViewModel::figureImages() const
{
    return reading_->figureImages();
}
const QHash<QString, QString>& OcclusionFlowViewModel::figureAddresses() const { return reading_->figureAddresses(); }
bool OcclusionFlowViewModel::isForeground() const { return reading_->isForeground(); }
bool OcclusionFlowViewModel::isReading() const { return reading_->isReading(); }

void OcclusionFlowViewModel::setQuery(const QString& query) { picking_->setQuery(query); }
void OcclusionFlowViewModel::setMode(OcclusionMode mode) { making_->setMode(mode); }
void OcclusionFlowViewModel::setProduct(OcclusionProduct product) { making_->setProduct(product); }
void OcclusionFlowViewModel::changeBoard(const std::function<void(OcclusionBoardState&)>& change)
{
    labels_->changeBoard(change);
}

void OcclusionFlowViewModel::dismissNote(const QString& figureId)
{
    // A second dismissal of the same note ends here, without a changed() that would redraw for
    // nothing.
    if (dismissedNotes_.contains(figureId))
        return;
    dismissedNotes_.insert(figureId);
    emit changed();
}

void OcclusionFlowViewModel::setForeground(bool foreground) { reading_->setForeground(foreground); }

void OcclusionFlowViewModel::loadIndex() { picking_->loadIndex(); }
QList<OcclusionFigureCandidate> OcclusionFlowViewModel::visibleCandidates() const
{
    return picking_->visibleCandidates();
}
void OcclusionFlowViewModel::togglePick(const OcclusionFigureCandidate& candidate) { picking_->togglePick(candidate); }

void OcclusionFlowViewModel::start()
{
    // With nothing picked the stage stays as it is and no signal goes out.
    QList<OcclusionReviewFigure> figures = picking_->pickedFigures();
    if (figures.isEmpty())
        return;
    // The session and the stage are in place before changed(), so listeners never see the review
    // stage with the old figures. Detection comes last because the reading reports through
    // markReading() and its like, which act on session_.
    session_ = OcclusionReviewSession(std::move(figures));
    stage_ = Stage::review;
    emit changed();
    startClock();
    startDetection();
}

std::optional<OcclusionReviewFigure> OcclusionFlowViewModel::currentFigure() const
{
    // Only a board position names a figure under review; for other kinds the answer is empty, and
    // callers must be ready for that.
    const Position position = session_.position();
    if (position.kind != Position::Kind::board)
        return std::nullopt;
    return session_.figure(position.figureId);
}

void OcclusionFlowViewModel::openFigure(const QString& figureId)
{
    const auto figure = session_.figure(figureId);
    if (!figure)
        return;
    // Decides which figures may be opened. One in review needs at least one label that is not
    // hidden, so a figure with all its labels hidden is refused. A phase added without a case here
    // would run past the switch and be opened.
    switch (figure->phase.kind) {
    case Phase::reading:
    case Phase::splitChoice:
    case Phase::queued:
        break;
    case Phase::review:
        if (!figure->hasUnhiddenLabels())
            return;
        break;
    case Phase::dropped:
    case Phase::unread:
    case Phase::stopped:
    case Phase::replaced:
        return;
    }
    // Opening also brings the run back from the summary, since the stage is set to review whatever
    // it was. The board is reset so that nothing picked or being edited on the last figure carries
    // over to this one.
    session_.select(figureId);
    labels_->reset();
    stage_ = Stage::review;
    emit changed();
}

void OcclusionFlowViewModel::finishRun()
{
    // Otherwise the loop would go on emitting changed() each second behind the summary.
    clockTask_.cancel();
    clockTask_ = {};
    stage_ = Stage::done;
    emit changed();
}

void OcclusionFlowViewModel::finishIfDone()
{
    // Can be called after any step: it acts only while the stage is review, so a run already on
    // its summary is not finished, or announced, twice.
    if (stage_ == Stage::review && session_.position().kind == Position::Kind::done)
        finishRun();
}

void OcclusionFlowViewModel::startClock()
{
    // Ends an earlier loop first, so that two of them never tick side by side.
    clockTask_.cancel();
    // The loop has no exit of its own and runs until clockTask_ or tasks_ is cancelled. It shares
    // ownership of the clock but holds the model only through a QPointer, so a sleeping tick does
    // not keep the model alive.
    clockTask_ = spawnFlow(this, tasks_, [model = QPointer(this), clock = inputs_.clock] {
        for (;;) {
            clock->sleep(std::chrono::seconds(1));
            onModel(model, [&](OcclusionFlowViewModel& m) {
                // Reads the clock again instead of adding a second, so late ticks do not add up to
                // a wrong time.
                m.now_ = clock->now();
                emit m.changed();
            });
        }
    });
}

void OcclusionFlowViewModel::dismissToast() { making_->dismissToast(); }
void OcclusionFlowViewModel::toastShown(const QUuid& id) { making_->toastShown(id); }
void OcclusionFlowViewModel::holdToast(bool held) { making_->holdToast(held); }
bool OcclusionFlowViewModel::toastOverdue() const { return making_->toastOverdue(); }

// Moves the stage and nothing more: unlike finishRun() it neither stops the clock nor emits
// changed(), so telling the views is left to the caller.
void OcclusionFlowViewModel::showSummary() { stage_ = Stage::done; }

void OcclusionFlowViewModel::showNoStoredPdf()
{
    picking_->markNoStoredPdf();
    stage_ = Stage::pick;
}

void OcclusionFlowViewModel::startDetection() { reading_->startDetection(); }
void OcclusionFlowViewModel::resumeForegroundWaiters() { reading_->resumeForegroundWaiters(); }

void OcclusionFlowViewModel::stopWork()
{
    // Stops the reading and the clock but does not cancel tasks_ as a whole, so this method does
    // not itself cut off other work running there, and session_ keeps its figures.
    making_->dismissToast();
    reading_->stop();
    clockTask_.cancel();
    clockTask_ = {};
    emit changed();
    // Last on purpose: whatever was waiting for the foreground wakes to find the reading already
    // stopped.
    reading_->resumeForegroundWaiters();
}

void OcclusionFlowViewModel::keepAsOne() { reading_->keepAsOne(); }
void OcclusionFlowViewModel::splitFigure() { reading_->splitFigure(); }
void OcclusionFlowViewModel::fetchFigureImage(const QString& hash) { reading_->fetchFigureImage(hash); }
void OcclusionFlowViewModel::loadFigureImage(const QString& figureId) { reading_->loadFigureImage(figureId); }
std::optional<OcclusionFigureImage> OcclusionFlowViewModel::figureImage(const OcclusionReviewFigure& figure) const
{
    return reading_->figureImage(figure);
}

QList<OcclusionReviewFigure> OcclusionFlowViewModel::skippedFigures() const
{
    QList<OcclusionReviewFigure> listed = session_.shownFigures();
    const Position position = session_.position();
    // Before the end, only figures ahead of the current one count as skipped. With A dropped, B
    // reviewed, C on the board and D dropped, the list is cut to A and B and the result is A; once
    // the run is done nothing is cut, and D joins it.
    if (position.kind != Position::Kind::done) {
        for (qsizetype i = 0; i < listed.size(); ++i) {
            if (listed[i].id == position.figureId) {
                listed = listed.mid(0, i);
                break;
            }
        }
    }
    QList<OcclusionReviewFigure> skipped;
    for (const OcclusionReviewFigure& figure : std::as_const(listed)) {
        // Stopped and replaced figures are not listed, only dropped and unread ones, and only
        // until their note is dismissed.
        const bool passedOver = figure.phase.kind == Phase::dropped || figure.phase.kind == Phase::unread;
        if (passedOver && !dismissedNotes_.contains(figure.id))
            skipped.append(figure);
    }
    return skipped;
}

QList<OcclusionLabel> OcclusionFlowViewModel::joinPartners() const { return labels_->joinPartners(); }
void OcclusionFlowViewModel::tapLabel(const QString& labelId) { labels_->tapLabel(labelId); }
void OcclusionFlowViewModel::toggleAsk(const QString& labelId) { labels_->toggleAsk(labelId); }
void OcclusionFlowViewModel::keepClean() { labels_->keepClean(); }
void OcclusionFlowViewModel::acceptCurrent() { labels_->acceptCurrent(); }
void OcclusionFlowViewModel::decideCurrent(OcclusionLabel::State state, const std::optional<QString>& answer)
{
    labels_->decideCurrent(state, answer);
}
void OcclusionFlowViewModel::joinCurrent(const QString& labelId) { labels_->joinCurrent(labelId); }
void OcclusionFlowViewModel::fixPicked() { labels_->fixPicked(); }
void OcclusionFlowViewModel::flipPicked() { labels_->flipPicked(); }
void OcclusionFlowViewModel::coverPicked() { labels_->coverPicked(); }
void OcclusionFlowViewModel::saveFixTarget(const QString& text) { labels_->saveFixTarget(text); }
void OcclusionFlowViewModel::toggleDrawing() { labels_->toggleDrawing(); }
void OcclusionFlowViewModel::saveDrawn(const QString& text) { labels_->saveDrawn(text); }
void OcclusionFlowViewModel::undoBoard() { labels_->undoBoard(); }
void OcclusionFlowViewModel::keepCleanOf(const OcclusionReviewFigure& figure) { labels_->keepCleanOf(figure); }
void OcclusionFlowViewModel::closeBoardEditors() { labels_->closeEditors(); }

// This and the session edits below change session_ without emitting changed(), so views hear of
// them only when the caller announces it, for example through a part's own changed().
void OcclusionFlowViewModel::markReading(const QString& figureId, const QDateTime& since)
{
    session_.markReading(figureId, since);
}
void OcclusionFlowViewModel::markUnread(const QString& figureId) { session_.markUnread(figureId); }
void OcclusionFlowViewModel::splitIntoPanels(const QString& figureId, const OcclusionDetection& detection)
{
    session_.splitIntoPanels(figureId, detection);
    // The session sets the phases itself, so figures that came out dropped are found by going
    // through all of them afterwards. The other two proposal steps do the same.
    noteFiguresWithoutLabels();
}
void OcclusionFlowViewModel::reapplyProposal(const QString& figureId)
{
    session_.reapplyProposal(figureId);
    noteFiguresWithoutLabels();
}
void OcclusionFlowViewModel::acceptPanelSplit(const QString& figureId)
{
    session_.acceptPanelSplit(figureId);
    noteFiguresWithoutLabels();
}

void OcclusionFlowViewModel::noteFiguresWithoutLabels()
{
    for (const OcclusionReviewFigure& figure : session_.figures()) {
        if (figure.phase.kind != Phase::dropped || notedWithoutLabels_.contains(figure.id))
            continue;
        // Marked before the save starts, so another scan while it runs does not send it twice. The
        // id is not taken out again here, so a save that fails is not repeated by later scans.
        notedWithoutLabels_.insert(figure.id);
        // Not one of the run's tasks: the note outlives a run that closes at once.
        (void)runTask(
            this, [repository = inputs_.repository, setId = inputs_.setId, hash = inputs_.fileHash, key = figure.id] {
                // Works on its own copies of the repository pointer, the ids and the hash, and so
                // needs nothing from the model by the time it runs.
                repository->noteFigureWithoutLabels(setId, hash, key);
            },
            [] {}, "occlusion.withoutLabels.note");
    }
}
void OcclusionFlowViewModel::stopFigure(const QString& figureId) { session_.stop(figureId); }
void OcclusionFlowViewModel::stopAllFigures() { session_.stopAll(); }
void OcclusionFlowViewModel::finishClean(const QString& figureId, const QSet<QString>& labelIds)
{
    session_.finishClean(figureId, labelIds);
}
void OcclusionFlowViewModel::decideLabel(const QString& figureId, const QString& labelId, OcclusionLabel::State state,
                                         const std::optional<QString>& text)
{
    session_.decide(figureId, labelId, state, text);
}
void OcclusionFlowViewModel::joinLabels(const QString& figureId, const QString& firstId, const QString& secondId)
{
    session_.join(figureId, firstId, secondId);
}
void OcclusionFlowViewModel::toggleLabel(const QString& figureId, const QString& labelId)
{
    session_.toggle(figureId, labelId);
}
void OcclusionFlowViewModel::coverLabel(const QString& figureId, const QString& labelId,
                                        const std::optional<QString>& text)
{
    session_.cover(figureId, labelId, text);
}
void OcclusionFlowViewModel::drawLabel(const QString& figureId, const QString& text, const OcclusionBox& box)
{
    session_.draw(figureId, text, box);
}
void OcclusionFlowViewModel::undoLabelEdit(const QString& figureId) { session_.undo(figureId); }
void OcclusionFlowViewModel::recordCommit(const QString& figureId, const OcclusionReviewFigure::Commit& commit,
                                          const std::optional<OcclusionSaveReceipt>& receipt)
{
    session_.recordCommit(figureId, commit, receipt);
}
void OcclusionFlowViewModel::markMade(const QString& figureId, const OcclusionSaveReceipt& receipt,
                                      const std::optional<QList<OcclusionLabel>>& labels)
{
    session_.markMade(figureId, receipt, labels);
}
void OcclusionFlowViewModel::clearMade(const QString& figureId, const std::optional<QList<OcclusionLabel>>& labels,
                                       const OcclusionReviewFigure::Commit& commit)
{
    session_.clearMade(figureId, labels, commit);
}

void OcclusionFlowViewModel::make(const QString& figureId, bool advance, OcclusionFlowMaking::MakeEnded ended)
{
    making_->make(figureId, advance, std::move(ended));
}
void OcclusionFlowViewModel::undoMake() { making_->undoMake(); }
qint64 OcclusionFlowViewModel::madeCount() const { return making_->madeCount(); }
OcclusionLeaveSummary OcclusionFlowViewModel::leaveSummary() const { return making_->leaveSummary(); }
// The outcome comes through `done`, not as a return value, so a caller must not take this method's
// return as the end of the saves.
void OcclusionFlowViewModel::finishSaving(const QSet<QString>& acceptedFailures, std::function<void(bool)> done)
{
    making_->finishSaving(acceptedFailures, std::move(done));
}

} // namespace sorvel

#include "moc_OcclusionFlowViewModel.cpp"
