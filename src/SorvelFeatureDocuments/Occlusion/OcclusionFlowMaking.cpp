/*
 * Turns reviewed figures into saved cards or quiz questions, offers an undo through a toast, and
 * holds back leaving while a save runs. A make settles the clean pass, asks the session for a
 * plan, marks the figure as saving and starts a task; the outcome is then recorded through the
 * owner and shown. Undo runs the same way from the receipt kept in the toast. The session's commit
 * state keeps a figure from being saved twice at once, and the task map tells a pending leave
 * whether to wait.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowMaking.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDesignSystemCore/Text/CountedText.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Foundation/TaskBag.h"
#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"
#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"

#include <QCoreApplication>
#include <QScopeGuard>

namespace sorvel {

namespace {

using Commit = OcclusionReviewFigure::Commit;
using Position = OcclusionReviewSession::Position;

const PreferenceKey cardStyleKey{QStringLiteral("occlusion.cardStyle")};
const PreferenceKey productKey{QStringLiteral("occlusion.product")};

} // namespace

OcclusionFlowMaking::OcclusionFlowMaking(const OcclusionFlowContext& context) : OcclusionFlowPart(context)
{
    // The preferences store is optional; without it the choices last only as long as this object.
    // A missing or different stored value leaves the initial choice standing. The texts compared
    // here have to match what toRaw writes in the setters, or a saved choice would not be
    // restored.
    if (const auto& defaults = owner_.inputs().defaults) {
        if (defaults->string(cardStyleKey) == QStringLiteral("hide-one-guess-one"))
            mode_ = OcclusionMode::hideOneGuessOne;
        if (defaults->string(productKey) == QStringLiteral("quiz"))
            product_ = OcclusionProduct::quiz;
    }
}

OcclusionFlowMaking::~OcclusionFlowMaking() = default;

void OcclusionFlowMaking::setMode(OcclusionMode mode)
{
    mode_ = mode;
    if (const auto& defaults = owner_.inputs().defaults)
        defaults->setString(cardStyleKey, toRaw(mode));
    notify();
}

void OcclusionFlowMaking::setProduct(OcclusionProduct product)
{
    product_ = product;
    if (const auto& defaults = owner_.inputs().defaults)
        defaults->setString(productKey, toRaw(product));
    notify();
}

void OcclusionFlowMaking::dismissToast()
{
    // The timer and the hold are cleared even when no toast is up, so neither can act on a later
    // one. Views are told only if a toast really went away.
    toastTask_.cancel();
    toastTask_ = {};
    toastHold_.reset();
    if (!toast_)
        return;
    toast_.reset();
    notify();
}

// A quiz id in the receipt chooses questions over cards. Only a first make names the title: 3
// questions made again read "Updated: 3 questions".
QString OcclusionFlowMaking::madeText(const OcclusionSaveReceipt& receipt, bool madeAgain, const QString& title)
{
    const qint64 count = receipt.count;
    if (madeAgain)
        return receipt.quizId ? countedText("Occlusion", "Updated: %Ln question", "Updated: %Ln questions", count)
                              : countedText("Occlusion", "Updated: %Ln card", "Updated: %Ln cards", count);
    return (receipt.quizId ? countedText("Occlusion", "%Ln question made from %1", "%Ln questions made from %1", count)
                           : countedText("Occlusion", "%Ln card made from %1", "%Ln cards made from %1", count))
        .arg(title);
}

// Starts at most one save for the figure and reports its end through `ended`, if given. `advance`
// asks to move on to the next figure after a successful first make.
void OcclusionFlowMaking::make(const QString& figureId, bool advance, MakeEnded ended)
{
    // Told on the next turn, as a make that starts is, so a caller counting its makes has them all.
    const auto nothingMade = [&ended] {
        if (ended)
            postCall(qApp, [ended] { ended({}); });
    };
    auto figure = owner_.session().figure(figureId);
    // An unknown figure or one already being saved starts nothing, so a repeated press cannot make
    // the cards twice.
    if (!figure || figure->commit.kind == Commit::Kind::saving)
        return nothingMade();
    bool cleaned = false;
    if (!figure->cleanDone) {
        const auto current = owner_.currentFigure();
        // The choices of the clean pass exist only for the figure on the board. Another figure
        // goes to the plan as the session has it.
        if (current && current->id == figureId) {
            owner_.keepCleanOf(*current);
            // The copy fetched above predates the clean pass and would still hold the old labels,
            // so it is read again.
            figure = owner_.session().figure(figureId);
            cleaned = true;
        }
    }
    const auto plan = owner_.session().commitPlan(figureId, mode_, product_);
    if (!plan || plan->kind != OcclusionCommitPlan::Kind::send) {
        // Nothing will be sent, but the clean pass has already changed the session, so views still
        // need to hear of it.
        if (cleaned)
            notify();
        return nothingMade();
    }
    dismissToast();
    // The earlier receipt lets the save replace what was made before, and the labels let an undo
    // bring them back. If no labels were recorded for that make, the present ones stand in.
    std::optional<OcclusionSaveWork::EarlierMake> earlier;
    if (figure->made)
        earlier = OcclusionSaveWork::EarlierMake{*figure->made, figure->madeLabels.value_or(figure->labels)};
    // Recorded before the task starts, so that a second make or an undo already finds the figure
    // saving.
    owner_.recordCommit(figureId, Commit::saving(), std::nullopt);
    owner_.closeBoardEditors();
    notify();
    const QString title = figure->title;
    // The work captures copies and not `this`, so it does not depend on this object's members
    // while it runs. The two handlers after it, for the outcome and for an exception, do use the
    // object and update the session.
    saveTasks_.insert(
        figureId,
        runTask(
            this,
            [repository = owner_.inputs().repository, setId = owner_.inputs().setId, request = plan->request,
             product = product_, earlier, title, ended = std::move(ended)] {
                // Told from the work itself: the run may be gone by the time the save ends.
                MakeEnd end{.made = std::nullopt, .failed = true, .title = title};
                // Runs on every way out of the work. If the save throws, `end` still holds its
                // initial values and the caller is told of a failure.
                const auto tell = qScopeGuard([&] {
                    if (ended)
                        postCall(qApp, [ended, end] { ended(end); });
                });
                OcclusionSaveWork::Outcome outcome = OcclusionSaveWork::save(*repository, setId, request, product, earlier);
                if (outcome.kind == OcclusionSaveWork::Outcome::Kind::made && outcome.receipt) {
                    end.made = madeText(*outcome.receipt, earlier.has_value(), title);
                    end.failed = false;
                }
                return outcome;
            },
            [this, figureId, earlier, title, advance](const OcclusionSaveWork::Outcome& outcome) {
                finishSave(figureId, outcome, earlier, title, advance);
            },
            [this, figureId](const std::exception_ptr& error) {
                // The failure is recorded before saveEnded, because a waiting leave goes on from
                // there and counts the failed figures.
                owner_.recordCommit(figureId, Commit::failed(FeatureLog::userMessage(error)), std::nullopt);
                saveEnded(figureId);
            }));
}

// Translates the outcome of a save into the figure's commit state, then lets a waiting leave go
// on.
void OcclusionFlowMaking::finishSave(const QString& figureId, const OcclusionSaveWork::Outcome& outcome,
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
        owner_.recordCommit(figureId, Commit::failed(outcome.message), outcome.receipt);
        break;
    // The figure's made state is cleared here instead of a receipt being recorded, and the message
    // is kept as a failure.
    case Kind::removed:
    case Kind::restoreFailed:
        owner_.clearMade(figureId, std::nullopt, Commit::failed(outcome.message));
        break;
    }
    saveEnded(figureId);
}

void OcclusionFlowMaking::finishMake(const QString& figureId, const OcclusionSaveReceipt& receipt,
                                     const std::optional<OcclusionSaveWork::EarlierMake>& earlier,
                                     const QString& title, bool advance)
{
    // Read before markMade changes the session, so it tells whether the learner was on this figure
    // when its save ended.
    const Position before = owner_.session().position();
    const bool wasShown = before.kind != Position::Kind::done && before.figureId == figureId;
    owner_.markMade(figureId, receipt, std::nullopt);
    OcclusionToast toast = newToast(madeText(receipt, earlier.has_value(), title), figureId);
    toast.receipt = receipt;
    // Gives the toast what undoMake needs to put the earlier make back, instead of only removing
    // the new one.
    if (earlier) {
        toast.previous = earlier->receipt;
        toast.previousLabels = earlier->labels;
    }
    showToast(std::move(toast));
    // Moves on only after a first make that asked for it, during review, and with this figure
    // still in front. A learner who went elsewhere during the save is not pulled away.
    if (earlier || !advance || owner_.stage() != OcclusionFlowStage::review || !wasShown)
        return;
    if (const auto next = owner_.session().nextFigure(figureId))
        owner_.openFigure(next->id);
    else
        owner_.finishRun();
}

OcclusionToast OcclusionFlowMaking::newToast(QString text, QString figureId) const
{
    // A fresh id for each toast lets toastShown and the expiry timer tell it from one that
    // replaced it, even when the text is the same.
    return {.id = QUuid(randomUuidText(*owner_.inputs().random)),
            .text = std::move(text),
            .figureId = std::move(figureId),
            .receipt = std::nullopt,
            .previous = std::nullopt,
            .previousLabels = std::nullopt,
            .failed = false};
}

void OcclusionFlowMaking::showToast(OcclusionToast toast)
{
    // Ends the old toast's timer and hold first, so they cannot cut the new one short. The new
    // toast has no timer until toastShown is called with its id.
    dismissToast();
    toast_ = std::move(toast);
    notify();
}

void OcclusionFlowMaking::toastShown(const QUuid& id)
{
    // Its time is the learner's from when they can see it: a screen slow to draw takes none of it.
    if (!toast_ || toast_->id != id || toast_->failed || toastTask_.isValid())
        return;
    restartExpiry<OcclusionFlowMaking>(this, tasks_, toastTask_, owner_.inputs().clock, toastLifetime,
                                       [id](OcclusionFlowMaking& making) {
                                           // Only the toast this timer was started for.
                                           if (!making.toast_ || making.toast_->id != id)
                                               return;
                                           // When the hold does not let the toast go at this
                                           // point, it stays up and holdToast dismisses it later.
                                           if (making.toastHold_.ranOut())
                                               making.dismissToast();
                                       });
}

void OcclusionFlowMaking::holdToast(bool held)
{
    if (!toast_)
        return;
    if (toastHold_.hold(held))
        dismissToast();
}

void OcclusionFlowMaking::undoMake()
{
    if (!toast_ || !toast_->receipt)
        return;
    // Copied because dismissToast below clears toast_, while the task and its handlers still need
    // the receipt and the earlier labels.
    const OcclusionToast toast = *toast_;
    const auto figure = owner_.session().figure(toast.figureId);
    // The toast's receipt must still be the figure's own. After a newer make the two differ, and
    // an old toast cannot undo the wrong cards.
    if (!figure || figure->commit.kind == Commit::Kind::saving || figure->made != toast.receipt)
        return;
    dismissToast();
    owner_.recordCommit(toast.figureId, Commit::saving(), std::nullopt);
    notify();
    // Kept in the same map as makes, so a leave asked for during an undo finds the running task
    // and waits.
    saveTasks_.insert(
        toast.figureId,
        runTask(
            this,
            [repository = owner_.inputs().repository, setId = owner_.inputs().setId, made = *toast.receipt,
             previous = toast.previous] { return OcclusionSaveWork::undo(*repository, setId, made, previous); },
            [this, toast](const OcclusionSaveWork::Outcome& outcome) { finishUndo(toast, outcome); },
            [this, toast](const std::exception_ptr&) { showUndoFailure(toast, *toast.receipt); }));
}

void OcclusionFlowMaking::finishUndo(const OcclusionToast& toast, const OcclusionSaveWork::Outcome& outcome)
{
    using Kind = OcclusionSaveWork::Outcome::Kind;
    const QList<OcclusionLabel> previousLabels = toast.previousLabels.value_or(QList<OcclusionLabel>{});
    switch (outcome.kind) {
    // The outcome's receipt replaces the toast's one, so a further attempt works from what this
    // attempt reported.
    case Kind::removalFailed:
        showUndoFailure(toast, *outcome.receipt);
        break;
    case Kind::removed:
    case Kind::failed:
        owner_.clearMade(toast.figureId, std::nullopt, Commit::idle());
        break;
    // The earlier make is back under the outcome's receipt, so the figure is marked with that
    // receipt and the labels of that time.
    case Kind::made:
        owner_.markMade(toast.figureId, *outcome.receipt, previousLabels);
        break;
    case Kind::restoreFailed:
        owner_.clearMade(toast.figureId, previousLabels, Commit::failed(outcome.message));
        break;
    }
    saveEnded(toast.figureId);
}

void OcclusionFlowMaking::showUndoFailure(const OcclusionToast& toast, const OcclusionSaveReceipt& receipt)
{
    owner_.recordCommit(toast.figureId, Commit::idle(), receipt);
    OcclusionToast failure = newToast(QCoreApplication::translate("Occlusion", "Could not remove the cards."), toast.figureId);
    // The same receipt goes to the figure and to the toast, because undoMake compares the two
    // before it will try again.
    failure.receipt = receipt;
    failure.previous = toast.previous;
    failure.previousLabels = toast.previousLabels;
    failure.failed = true;
    showToast(std::move(failure));
}

// Call it after the result is recorded: a waiting leave builds its summary from the session at
// once.
void OcclusionFlowMaking::saveEnded(const QString& figureId)
{
    Q_UNUSED(figureId);
    notify();
    continueFinishSaving();
}

// Adds up cards or questions, not figures: receipts of 5 and 3 give 8, and a figure without a
// receipt adds nothing.
qint64 OcclusionFlowMaking::madeCount() const
{
    qint64 count = 0;
    for (const OcclusionReviewFigure& figure : owner_.session().figures())
        if (figure.made)
            count += figure.made->count;
    return count;
}

OcclusionLeaveSummary OcclusionFlowMaking::leaveSummary() const
{
    // A make keeps the clean pass first, with the labels taken out to check: the question counts
    // what a make would make.
    if (const auto current = owner_.currentFigure(); current && !current->cleanDone) {
        // The clean pass is finished on a copy, so asking for the summary leaves the real session
        // and the board as they were.
        OcclusionReviewSession kept = owner_.session();
        kept.finishClean(current->id, owner_.cleanLabelsToCheck());
        return kept.leaveSummary(mode_, product_);
    }
    return owner_.session().leaveSummary(mode_, product_);
}

// With no save running, `done` is called before this returns. Otherwise the request is kept until
// a save ends.
void OcclusionFlowMaking::finishSaving(const QSet<QString>& acceptedFailures, std::function<void(bool)> done)
{
    pendingLeave_ = PendingLeave{acceptedFailures, std::move(done)};
    continueFinishSaving();
}

void OcclusionFlowMaking::continueFinishSaving()
{
    if (!pendingLeave_)
        return;
    for (const OcclusionReviewFigure& figure : owner_.session().figures()) {
        if (figure.commit.kind != Commit::Kind::saving)
            continue;
        const auto task = saveTasks_.constFind(figure.id);
        // The request stays pending on this return, so the next call can pick it up.
        if (task != saveTasks_.cend() && task->isValid())
            return; // its end comes back here
        break;
    }
    // The request is taken out before anything else is called. If a callback leads back here, the
    // check at the top returns and `done` is not called twice.
    const PendingLeave leave = std::move(*std::exchange(pendingLeave_, std::nullopt));
    const OcclusionLeaveSummary summary = leaveSummary();
    bool accepted = true;
    // One failure outside the accepted set is enough to refuse: with a and b failed and only a
    // accepted, the result is false. With no failures it stays true.
    for (const QString& id : summary.failedFigureIds)
        accepted = accepted && leave.acceptedFailures.contains(id);
    if (accepted) {
        dismissToast();
    } else {
        owner_.showSummary();
        notify();
    }
    // Called last, once the toast is gone or the summary is showing, so the caller finds the flow
    // settled.
    leave.done(accepted);
}

} // namespace sorvel

#include "moc_OcclusionFlowMaking.cpp"
