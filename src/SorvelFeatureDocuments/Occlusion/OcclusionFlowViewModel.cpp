#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Occlusion/OcclusionJoinRules.h"
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"
#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureImageLoader.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace sorvel {

namespace {

using Phase = OcclusionReviewFigure::Phase::Kind;
using Commit = OcclusionReviewFigure::Commit;
using Position = OcclusionReviewSession::Position;

const PreferenceKey cardStyleKey{QStringLiteral("occlusion.cardStyle")};
const PreferenceKey productKey{QStringLiteral("occlusion.product")};

QString occlusionText(const char* text, int n = -1)
{
    return QCoreApplication::translate("Occlusion", text, nullptr, n);
}

qint64 roundedCorner(double value)
{
    if (std::isnan(value))
        return 0;
    const double rounded = std::round(value); // halves away from zero
    if (rounded >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (rounded <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(rounded);
}

FeatureLog::Fields fieldsOf(const std::exception_ptr& error)
{
    FeatureLog::Fields fields;
    inspectError(error, [&](const std::exception& failure) { fields = FeatureLog::errorFields(failure); });
    if (fields.isEmpty())
        fields.insert(QStringLiteral("error"), errorDescription(error));
    return fields;
}

} // namespace

OcclusionFlowViewModel::OcclusionFlowViewModel(Inputs inputs, QObject* parent)
    : QObject(parent), inputs_(std::move(inputs)), now_(inputs_.clock->now())
{
    if (inputs_.defaults) {
        if (inputs_.defaults->string(cardStyleKey) == QStringLiteral("hide-one-guess-one"))
            mode_ = OcclusionMode::hideOneGuessOne;
        if (inputs_.defaults->string(productKey) == QStringLiteral("quiz"))
            product_ = OcclusionProduct::quiz;
    }
}

OcclusionFlowViewModel::~OcclusionFlowViewModel()
{
    detectionCall_.cancel();
    clockTask_.cancel();
}

QString OcclusionFlowViewModel::pickKey(const OcclusionFigureCandidate& candidate)
{
    const OcclusionRegionPt& r = candidate.regionPt;
    return QStringLiteral("%1:%2,%3,%4,%5")
        .arg(candidate.pageIndex)
        .arg(roundedCorner(r.x0))
        .arg(roundedCorner(r.y0))
        .arg(roundedCorner(r.x1))
        .arg(roundedCorner(r.y1));
}

bool OcclusionFlowViewModel::stopsRun(const std::exception_ptr& error)
{
    bool stops = false;
    inspectError(error, [&](const std::exception& failure) {
        if (const auto* status = dynamic_cast<const HTTPStatusProviding*>(&failure)) {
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


void OcclusionFlowViewModel::setQuery(const QString& query)
{
    if (query == query_)
        return;
    query_ = query;
    emit changed();
}

void OcclusionFlowViewModel::setMode(OcclusionMode mode)
{
    mode_ = mode;
    if (inputs_.defaults)
        inputs_.defaults->setString(cardStyleKey, toRaw(mode));
    emit changed();
}

void OcclusionFlowViewModel::setProduct(OcclusionProduct product)
{
    product_ = product;
    if (inputs_.defaults)
        inputs_.defaults->setString(productKey, toRaw(product));
    emit changed();
}

void OcclusionFlowViewModel::changeBoard(const std::function<void(OcclusionBoardState&)>& change)
{
    OcclusionBoardState board = board_;
    change(board);
    if (board == board_)
        return;
    board_ = std::move(board);
    emit changed();
}

void OcclusionFlowViewModel::dismissNote(const QString& figureId)
{
    if (dismissedNotes_.contains(figureId))
        return;
    dismissedNotes_.insert(figureId);
    emit changed();
}

void OcclusionFlowViewModel::setForeground(bool foreground)
{
    isForeground_ = foreground;
}


void OcclusionFlowViewModel::loadIndex()
{
    indexState_ = {};
    emit changed();
    tasks_.add(runTask(
        this, [repository = inputs_.repository, setId = inputs_.setId, hash = inputs_.fileHash] {
            return repository->fetchFigureIndex(setId, hash);
        },
        [this](const OcclusionFigureIndex& index) {
            QList<OcclusionFigureCandidate> candidates;
            QSet<QString> keys;
            for (const OcclusionFiguresPage& page : index.pages) {
                for (const OcclusionFigureCandidate& candidate : page.candidates) {
                    if (candidate.kind != QLatin1String("image"))
                        continue;
                    const QString key = pickKey(candidate);
                    if (keys.contains(key))
                        continue;
                    keys.insert(key);
                    candidates.append(candidate);
                }
            }
            candidates_ = std::move(candidates);
            indexState_ = {IndexState::Kind::loaded, {}};
            emit changed();
        },
        [this](const std::exception_ptr& error) {
            if (isError<OcclusionNoStoredPdfError>(error))
                indexState_ = {IndexState::Kind::noStoredPdf, {}};
            else
                indexState_ = {IndexState::Kind::failed, FeatureLog::userMessage(error)};
            emit changed();
        }));
}

QList<OcclusionFigureCandidate> OcclusionFlowViewModel::visibleCandidates() const
{
    QList<OcclusionFigureCandidate> visible;
    for (const OcclusionFigureCandidate& candidate : candidates_)
        if (OcclusionQueueRules::matchesSearch(candidate, query_))
            visible.append(candidate);
    return visible;
}

void OcclusionFlowViewModel::togglePick(const OcclusionFigureCandidate& candidate)
{
    const QString key = pickKey(candidate);
    if (picked_.contains(key)) {
        picked_.remove(key);
        pickNotice_.reset();
    } else if (picked_.size() < pickLimit) {
        picked_.insert(key);
    } else {
        pickNotice_ = occlusionText("Up to %n figures per run. Start with these, then pick more.", int(pickLimit));
    }
    emit changed();
}

void OcclusionFlowViewModel::start()
{
    QList<OcclusionReviewFigure> figures;
    for (const OcclusionFigureCandidate& candidate : candidates_) {
        const QString key = pickKey(candidate);
        if (picked_.contains(key))
            figures.append(OcclusionReviewFigure::make(key, OcclusionQueueRules::pageText(candidate),
                                                       candidate.pageIndex, candidate.regionPt, candidate.pagePt));
    }
    if (figures.isEmpty())
        return;
    session_ = OcclusionReviewSession(std::move(figures));
    stage_ = Stage::review;
    emit changed();
    startClock();
    startDetection();
}

std::optional<OcclusionReviewFigure> OcclusionFlowViewModel::currentFigure() const
{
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
    session_.select(figureId);
    board_ = {};
    stage_ = Stage::review;
    emit changed();
}

void OcclusionFlowViewModel::finishRun()
{
    clockTask_.cancel();
    clockTask_ = {};
    stage_ = Stage::done;
    emit changed();
}

void OcclusionFlowViewModel::finishIfDone()
{
    if (stage_ == Stage::review && session_.position().kind == Position::Kind::done)
        finishRun();
}

void OcclusionFlowViewModel::startClock()
{
    clockTask_.cancel();
    clockTask_ = spawnFlow(this, tasks_, [model = QPointer(this), clock = inputs_.clock] {
        for (;;) {
            clock->sleep(std::chrono::seconds(1));
            onModel(model, [&](OcclusionFlowViewModel& m) {
                m.now_ = clock->now();
                emit m.changed();
            });
        }
    });
}

void OcclusionFlowViewModel::dismissToast()
{
    toastTask_.cancel();
    toastTask_ = {};
    if (!toast_)
        return;
    toast_.reset();
    emit changed();
}


void OcclusionFlowViewModel::startDetection()
{
    if (detectionRunning_)
        return;
    detectionRunning_ = true;
    readNext(++detectionGeneration_);
}

void OcclusionFlowViewModel::readNext(quint64 generation)
{
    if (generation != detectionGeneration_)
        return;
    const auto next = session_.nextQueuedFigure();
    if (!next) {
        detectionRunning_ = false;
        return;
    }
    readFigure(next->id, 0, generation);
}

void OcclusionFlowViewModel::readFigure(const QString& figureId, int attempt, quint64 generation)
{
    const auto figure = session_.figure(figureId);
    if (!figure) {
        readNext(generation);
        return;
    }
    if (attempt == 0) {
        session_.markReading(figureId, inputs_.clock->now());
        emit changed();
    }
    detectionCall_ = runTask(
        this,
        [repository = inputs_.repository, setId = inputs_.setId, hash = inputs_.fileHash, page = figure->pageIndex,
         region = figure->regionPt] { return repository->proposeFigure(setId, hash, page, region); },
        [this, figureId, generation](const OcclusionDetection& detection) {
            if (generation == detectionGeneration_)
                applyDetection(figureId, detection, generation);
        },
        [this, figureId, attempt, generation](const std::exception_ptr& error) {
            if (generation == detectionGeneration_)
                readingFailed(figureId, attempt, generation, error);
        });
    tasks_.add(detectionCall_);
}

void OcclusionFlowViewModel::applyDetection(const QString& figureId, const OcclusionDetection& detection,
                                            quint64 generation)
{
    session_.splitIntoPanels(figureId, detection);
    for (const OcclusionProposal& proposal : detection.proposals)
        fetchFigureImage(proposal.figure.hash);
    emit changed();
    finishIfDone();
    readNext(generation);
}

void OcclusionFlowViewModel::readingFailed(const QString& figureId, int attempt, quint64 generation,
                                           const std::exception_ptr& error)
{
    if (isError<OcclusionNoStoredPdfError>(error)) {
        session_.stop(figureId);
        indexState_ = {IndexState::Kind::noStoredPdf, {}};
        stage_ = Stage::pick;
        emit changed();
        readNext(generation);
        return;
    }
    if (stopsRun(error)) {
        session_.stop(figureId);
        stopNotice_ = StopNotice{FeatureLog::userMessage(error)};
        FeatureLog::warn(QStringLiteral("occlusion.detect.stopped"), fieldsOf(error));
        emit changed();
        finishIfDone();
        readNext(generation);
        return;
    }
    FeatureLog::Fields fields = fieldsOf(error);
    fields.insert(QStringLiteral("attempt"), QString::number(attempt));
    FeatureLog::warn(QStringLiteral("occlusion.detect.failed"), fields);
    if (attempt == 0) {
        // One retry, once the learner is back: a background failure is often the network asleep.
        waitForForeground([this, figureId, generation] {
            if (generation == detectionGeneration_)
                readFigure(figureId, 1, generation);
        });
        return;
    }
    session_.markUnread(figureId);
    emit changed();
    finishIfDone();
    readNext(generation);
}

void OcclusionFlowViewModel::waitForForeground(std::function<void()> resume)
{
    if (isForeground_) {
        resume();
        return;
    }
    foregroundWaiters_.append(std::move(resume));
}

void OcclusionFlowViewModel::resumeForegroundWaiters()
{
    const auto waiters = std::exchange(foregroundWaiters_, {});
    for (const auto& resume : waiters)
        resume();
}

void OcclusionFlowViewModel::stopWork()
{
    dismissToast();
    session_.stopAll();
    ++detectionGeneration_;
    detectionRunning_ = false;
    detectionCall_.cancel();
    clockTask_.cancel();
    clockTask_ = {};
    emit changed();
    resumeForegroundWaiters();
}

void OcclusionFlowViewModel::keepAsOne()
{
    const Position position = session_.position();
    if (position.kind != Position::Kind::split)
        return;
    session_.reapplyProposal(position.figureId);
    loadFigureImage(position.figureId);
    emit changed();
    // Kept whole, the figure may have nothing to ask: then nothing else may be open either.
    finishIfDone();
}

void OcclusionFlowViewModel::splitFigure()
{
    const Position position = session_.position();
    if (position.kind != Position::Kind::split)
        return;
    session_.acceptPanelSplit(position.figureId);
    emit changed();
    startDetection();
}

void OcclusionFlowViewModel::fetchFigureImage(const QString& hash)
{
    if (figureImages_.contains(hash))
        return;
    struct Loaded {
        std::optional<QString> address;
        std::optional<QImage> image;
    };
    tasks_.add(runTask(
        this,
        [repository = inputs_.repository, setId = inputs_.setId, hash,
         loader = OcclusionFigureImageLoader(inputs_.urlFetcher, inputs_.allowsLoopbackHttp)] {
            Loaded loaded;
            std::optional<QUrl> url;
            try {
                url = repository->fetchFigureImageURL(setId, hash);
            } catch (const CancellationError&) {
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
                emit changed();
            }
        },
        [](const std::exception_ptr&) {}));
}

void OcclusionFlowViewModel::loadFigureImage(const QString& figureId)
{
    const auto figure = session_.figure(figureId);
    if (figure && figure->proposal)
        fetchFigureImage(figure->proposal->figure.hash);
}

std::optional<OcclusionFigureImage> OcclusionFlowViewModel::figureImage(const OcclusionReviewFigure& figure) const
{
    if (!figure.proposal)
        return std::nullopt;
    const auto found = figureImages_.constFind(figure.proposal->figure.hash);
    if (found == figureImages_.cend())
        return std::nullopt;
    return *found;
}

QList<OcclusionReviewFigure> OcclusionFlowViewModel::skippedFigures() const
{
    QList<OcclusionReviewFigure> listed = session_.shownFigures();
    const Position position = session_.position();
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
        const bool passedOver = figure.phase.kind == Phase::dropped || figure.phase.kind == Phase::unread;
        if (passedOver && !dismissedNotes_.contains(figure.id))
            skipped.append(figure);
    }
    return skipped;
}


QList<OcclusionLabel> OcclusionFlowViewModel::joinPartners() const
{
    const auto figure = currentFigure();
    if (!figure || !figure->cleanDone || board_.drawing)
        return {};
    const auto current = figure->currentLabel();
    if (!current)
        return {};
    if (board_.pick) {
        const auto picked = figure->label(*board_.pick);
        return picked ? QList<OcclusionLabel>{*picked} : QList<OcclusionLabel>{};
    }
    if (current->fragment)
        return OcclusionJoinRules::partners(figure->labels, *current);
    return {};
}

void OcclusionFlowViewModel::tapLabel(const QString& labelId)
{
    const auto figure = currentFigure();
    if (!figure || board_.drawing)
        return;
    const auto label = figure->label(labelId);
    if (!label)
        return;
    if (figure->cleanDone) {
        const auto current = figure->currentLabel();
        if (current && current->id == labelId)
            return;
        board_.pick = board_.pick == labelId ? std::nullopt : std::optional<QString>(labelId);
        emit changed();
        return;
    }
    if (label->lane == OcclusionLabel::Lane::clean)
        toggleAsk(labelId);
    board_.peek = labelId;
    emit changed();
}

void OcclusionFlowViewModel::toggleAsk(const QString& labelId)
{
    if (board_.asking.contains(labelId))
        board_.asking.remove(labelId);
    else
        board_.asking.insert(labelId);
    board_.peek = labelId;
    emit changed();
}

void OcclusionFlowViewModel::keepCleanOf(const OcclusionReviewFigure& figure)
{
    if (figure.cleanDone)
        return;
    session_.finishClean(figure.id, board_.asking);
    board_.asking.clear();
}

void OcclusionFlowViewModel::keepClean()
{
    const auto figure = currentFigure();
    if (!figure || figure->cleanDone)
        return;
    keepCleanOf(*figure);
    emit changed();
}

void OcclusionFlowViewModel::acceptCurrent()
{
    if (board_.drawing || board_.fixing || board_.fixTarget)
        return;
    const auto figure = currentFigure();
    if (!figure)
        return;
    if (!figure->cleanDone) {
        keepClean();
        return;
    }
    const auto current = figure->currentLabel();
    if (!current)
        return;
    if (current->fragment) {
        // A piece of a longer label is never covered by Return alone: the learner chooses.
        board_.note = occlusionText("This looks like part of a longer label. Press 1 to cover it as it is, J or K to join, or 2 to fix.");
        emit changed();
        return;
    }
    decideCurrent(OcclusionLabel::State::cover, std::nullopt);
}

void OcclusionFlowViewModel::decideCurrent(OcclusionLabel::State state, const std::optional<QString>& answer)
{
    const auto figure = currentFigure();
    if (!figure || !figure->cleanDone)
        return;
    const auto current = figure->currentLabel();
    if (!current)
        return;
    session_.decide(figure->id, current->id, state, answer);
    board_.fixing = false;
    board_.pick.reset();
    board_.note.reset();
    board_.swipeHint = false;
    emit changed();
}

void OcclusionFlowViewModel::joinCurrent(const QString& labelId)
{
    const auto figure = currentFigure();
    if (!figure)
        return;
    const auto current = figure->currentLabel();
    if (!current)
        return;
    session_.join(figure->id, current->id, labelId);
    board_.pick.reset();
    board_.note.reset();
    emit changed();
}

void OcclusionFlowViewModel::fixPicked()
{
    board_.fixTarget = board_.pick;
    board_.pick.reset();
    emit changed();
}

void OcclusionFlowViewModel::flipPicked()
{
    if (!board_.pick)
        return;
    if (const auto figure = currentFigure())
        session_.toggle(figure->id, *board_.pick);
    board_.pick.reset();
    emit changed();
}

void OcclusionFlowViewModel::coverPicked()
{
    if (!board_.pick)
        return;
    if (const auto figure = currentFigure())
        session_.cover(figure->id, *board_.pick, std::nullopt);
    board_.pick.reset();
    emit changed();
}

void OcclusionFlowViewModel::saveFixTarget(const QString& text)
{
    if (!board_.fixTarget || text.trimmed().isEmpty())
        return;
    if (const auto figure = currentFigure())
        session_.cover(figure->id, *board_.fixTarget, text);
    board_.fixTarget.reset();
    emit changed();
}

void OcclusionFlowViewModel::toggleDrawing()
{
    board_.drawing = !board_.drawing;
    board_.draft.reset();
    board_.pick.reset();
    board_.figureOpen = true;
    emit changed();
}

void OcclusionFlowViewModel::saveDrawn(const QString& text)
{
    if (!board_.draft || text.trimmed().isEmpty())
        return;
    if (const auto figure = currentFigure())
        session_.draw(figure->id, text, *board_.draft);
    board_.drawing = false;
    board_.draft.reset();
    emit changed();
}

void OcclusionFlowViewModel::undoBoard()
{
    const auto figure = currentFigure();
    if (!figure)
        return;
    session_.undo(figure->id);
    board_.fixing = false;
    board_.pick.reset();
    board_.note.reset();
    board_.fixTarget.reset();
    emit changed();
}


void OcclusionFlowViewModel::make(const QString& figureId, bool advance)
{
    auto figure = session_.figure(figureId);
    if (!figure || figure->commit.kind == Commit::Kind::saving)
        return;
    bool cleaned = false;
    if (!figure->cleanDone) {
        const auto current = currentFigure();
        if (current && current->id == figureId) {
            keepCleanOf(*current);
            figure = session_.figure(figureId);
            cleaned = true;
        }
    }
    const auto plan = session_.commitPlan(figureId, mode_, product_);
    if (!plan || plan->kind != OcclusionCommitPlan::Kind::send) {
        if (cleaned)
            emit changed();
        return;
    }
    dismissToast();
    std::optional<OcclusionSaveWork::EarlierMake> earlier;
    if (figure->made)
        earlier = OcclusionSaveWork::EarlierMake{*figure->made, figure->madeLabels.value_or(figure->labels)};
    session_.recordCommit(figureId, Commit::saving(), std::nullopt);
    board_.fixing = false;
    board_.pick.reset();
    board_.note.reset();
    emit changed();
    const QString title = figure->title;
    saveTasks_.insert(
        figureId,
        runTask(
            this,
            [repository = inputs_.repository, setId = inputs_.setId, request = plan->request, product = product_,
             earlier] { return OcclusionSaveWork::save(*repository, setId, request, product, earlier); },
            [this, figureId, earlier, title, advance](const OcclusionSaveWork::Outcome& outcome) {
                finishSave(figureId, outcome, earlier, title, advance);
            },
            [this, figureId](const std::exception_ptr& error) {
                session_.recordCommit(figureId, Commit::failed(FeatureLog::userMessage(error)), std::nullopt);
                saveEnded(figureId);
            }));
}

void OcclusionFlowViewModel::finishSave(const QString& figureId, const OcclusionSaveWork::Outcome& outcome,
                                        const std::optional<OcclusionSaveWork::EarlierMake>& earlier,
                                        const QString& title, bool advance)
{
    using Kind = OcclusionSaveWork::Outcome::Kind;
    switch (outcome.kind) {
    case Kind::made:
        finishMake(figureId, *outcome.receipt, earlier, title, advance);
        break;
    case Kind::removalFailed:
    case Kind::failed:
        // With a receipt: what is left of the earlier make, or the earlier make made again.
        session_.recordCommit(figureId, Commit::failed(outcome.message), outcome.receipt);
        break;
    case Kind::removed:
    case Kind::restoreFailed:
        session_.clearMade(figureId, std::nullopt, Commit::failed(outcome.message));
        break;
    }
    saveEnded(figureId);
}

void OcclusionFlowViewModel::finishMake(const QString& figureId, const OcclusionSaveReceipt& receipt,
                                        const std::optional<OcclusionSaveWork::EarlierMake>& earlier,
                                        const QString& title, bool advance)
{
    const Position before = session_.position();
    const bool wasShown = before.kind != Position::Kind::done && before.figureId == figureId;
    session_.markMade(figureId, receipt, std::nullopt);
    const qint64 count = receipt.count;
    QString text;
    if (earlier)
        text = receipt.quizId ? countedText("Occlusion", "Updated: %n question", "Updated: %n questions", count)
                              : countedText("Occlusion", "Updated: %n card", "Updated: %n cards", count);
    else
        text = (receipt.quizId ? countedText("Occlusion", "%n question made from %1", "%n questions made from %1", count)
                               : countedText("Occlusion", "%n card made from %1", "%n cards made from %1", count))
                   .arg(title);
    OcclusionToast toast = newToast(text, figureId);
    toast.receipt = receipt;
    if (earlier) {
        toast.previous = earlier->receipt;
        toast.previousLabels = earlier->labels;
    }
    showToast(std::move(toast));
    if (earlier || !advance || stage_ != Stage::review || !wasShown)
        return;
    if (const auto next = session_.nextFigure(figureId))
        openFigure(next->id);
    else
        finishRun();
}

OcclusionToast OcclusionFlowViewModel::newToast(QString text, QString figureId) const
{
    return {.id = QUuid(randomUuidText(*inputs_.random)),
            .text = std::move(text),
            .figureId = std::move(figureId),
            .receipt = std::nullopt,
            .previous = std::nullopt,
            .previousLabels = std::nullopt,
            .failed = false};
}

void OcclusionFlowViewModel::showToast(OcclusionToast toast)
{
    dismissToast();
    const bool timed = !toast.failed;
    const QUuid id = toast.id;
    toast_ = std::move(toast);
    if (timed)
        restartExpiry<OcclusionFlowViewModel>(this, tasks_, toastTask_, inputs_.clock, toastLifetime,
                                              [id](OcclusionFlowViewModel& model) {
                                                  // Only the toast this timer was started for.
                                                  if (model.toast_ && model.toast_->id == id)
                                                      model.dismissToast();
                                              });
    emit changed();
}

void OcclusionFlowViewModel::undoMake()
{
    if (!toast_ || !toast_->receipt)
        return;
    const OcclusionToast toast = *toast_;
    const auto figure = session_.figure(toast.figureId);
    if (!figure || figure->commit.kind == Commit::Kind::saving || figure->made != toast.receipt)
        return;
    dismissToast();
    session_.recordCommit(toast.figureId, Commit::saving(), std::nullopt);
    emit changed();
    saveTasks_.insert(
        toast.figureId,
        runTask(
            this,
            [repository = inputs_.repository, setId = inputs_.setId, made = *toast.receipt,
             previous = toast.previous] { return OcclusionSaveWork::undo(*repository, setId, made, previous); },
            [this, toast](const OcclusionSaveWork::Outcome& outcome) { finishUndo(toast, outcome); },
            [this, toast](const std::exception_ptr&) { showUndoFailure(toast, *toast.receipt); }));
}

void OcclusionFlowViewModel::finishUndo(const OcclusionToast& toast, const OcclusionSaveWork::Outcome& outcome)
{
    using Kind = OcclusionSaveWork::Outcome::Kind;
    const QList<OcclusionLabel> previousLabels = toast.previousLabels.value_or(QList<OcclusionLabel>{});
    switch (outcome.kind) {
    case Kind::removalFailed:
        showUndoFailure(toast, *outcome.receipt);
        break;
    case Kind::removed:
    case Kind::failed:
        session_.clearMade(toast.figureId, std::nullopt, Commit::idle());
        break;
    case Kind::made:
        session_.markMade(toast.figureId, *outcome.receipt, previousLabels);
        break;
    case Kind::restoreFailed:
        session_.clearMade(toast.figureId, previousLabels, Commit::failed(outcome.message));
        break;
    }
    saveEnded(toast.figureId);
}

void OcclusionFlowViewModel::showUndoFailure(const OcclusionToast& toast, const OcclusionSaveReceipt& receipt)
{
    session_.recordCommit(toast.figureId, Commit::idle(), receipt);
    OcclusionToast failure = newToast(occlusionText("Could not remove the cards."), toast.figureId);
    failure.receipt = receipt;
    failure.previous = toast.previous;
    failure.previousLabels = toast.previousLabels;
    failure.failed = true;
    showToast(std::move(failure));
}

void OcclusionFlowViewModel::saveEnded(const QString& figureId)
{
    Q_UNUSED(figureId);
    emit changed();
    continueFinishSaving();
}

qint64 OcclusionFlowViewModel::madeCount() const
{
    qint64 count = 0;
    for (const OcclusionReviewFigure& figure : session_.figures())
        if (figure.made)
            count += figure.made->count;
    return count;
}

OcclusionLeaveSummary OcclusionFlowViewModel::leaveSummary() const
{
    return session_.leaveSummary(mode_, product_);
}

void OcclusionFlowViewModel::finishSaving(const QSet<QString>& acceptedFailures, std::function<void(bool)> done)
{
    pendingLeave_ = PendingLeave{acceptedFailures, std::move(done)};
    continueFinishSaving();
}

void OcclusionFlowViewModel::continueFinishSaving()
{
    if (!pendingLeave_)
        return;
    for (const OcclusionReviewFigure& figure : session_.figures()) {
        if (figure.commit.kind != Commit::Kind::saving)
            continue;
        const auto task = saveTasks_.constFind(figure.id);
        if (task != saveTasks_.cend() && task->isValid())
            return; // its end comes back here
        break;
    }
    const PendingLeave leave = std::move(*std::exchange(pendingLeave_, std::nullopt));
    const OcclusionLeaveSummary summary = leaveSummary();
    bool accepted = true;
    for (const QString& id : summary.failedFigureIds)
        accepted = accepted && leave.acceptedFailures.contains(id);
    if (accepted) {
        dismissToast();
    } else {
        stage_ = Stage::done;
        emit changed();
    }
    leave.done(accepted);
}

} // namespace sorvel

#include "moc_OcclusionFlowViewModel.cpp"
