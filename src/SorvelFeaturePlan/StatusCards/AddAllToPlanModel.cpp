/*
 * Carries an add of documents from the opened sheet to the server and back, with the undo that
 * follows. open() builds the rows and starts a check on a worker, which refines them through
 * applyPracticeOnly(); confirm() is refused until that check has ended. A finished add leads to
 * presentUndo(), a failed one to showToast(). Both only put the words up: the host has to call
 * undoShown() or toastShown() before the expiry timer starts. State shared by these steps is
 * written in callbacks to the model, and changed() tells views to read it again.
 */
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/StatusCards/AddAllToPlanTexts.h"

#include <algorithm>

namespace sorvel {

namespace {

// The error's fields are assigned as a whole, so setId goes in after them; the other way round it
// would be overwritten. It is present even if the callback sets nothing.
FeatureLog::Fields failureFields(const QString& setId, const std::exception_ptr& error)
{
    FeatureLog::Fields fields;
    inspectError(error, [&](const std::exception& failure) { fields = FeatureLog::errorFields(failure); });
    fields.insert(QStringLiteral("setId"), setId);
    return fields;
}

} // namespace

AddAllToPlanModel::AddAllToPlanModel(QString setId, std::shared_ptr<DocumentsRepository> repository,
                                     ReadUnits readUnits, std::shared_ptr<Clock> clock,
                                     std::shared_ptr<RandomSource> random, QObject* parent)
    : QObject(parent), setId_(std::move(setId)), repository_(std::move(repository)), readUnits_(std::move(readUnits)),
      clock_(std::move(clock)), random_(std::move(random))
{
}

AddAllToPlanModel::~AddAllToPlanModel()
{
    // Covers the check and the two expiry timers. The add and undo requests keep no handle, so
    // these calls don't reach them.
    unitsTask_.cancel();
    undoTask_.cancel();
    toastTask_.cancel();
    tasks_.cancelAll();
}

qsizetype AddAllToPlanModel::questionBankCount() const
{
    // The sheet takes the remaining rows as readings, so this count has to come from the same
    // rows_ as its total.
    return std::count_if(rows_.begin(), rows_.end(),
                         [](const AddAllToPlanRow& row) { return row.role == PlanEntryRole::practice; });
}

void AddAllToPlanModel::setToast(std::optional<QString> toast)
{
    assign(toast_, std::move(toast));
}

std::chrono::nanoseconds AddAllToPlanModel::pendingWait(qint64 pendingRetryMs)
{
    // The server's figure is bounded before it is turned into nanoseconds, which a large one would
    // overflow.
    const qint64 longest = std::chrono::milliseconds(longestPendingWait).count();
    // The lower bound keeps a zero or negative figure from turning the poll into a busy loop: 0
    // gives 1 ms, 5000 stays 5 s and 90000 is cut to 60 s.
    return std::chrono::milliseconds(std::clamp<qint64>(pendingRetryMs, 1, longest));
}

void AddAllToPlanModel::open(const QList<SetFile>& files, const QMap<QString, SetFileSchedule>& schedules)
{
    files_ = files;
    schedules_ = schedules;
    // Cleared before the rows are made, so an earlier opening's question banks don't class the new
    // files.
    practiceOnly_.clear();
    assign(rows_, AddAllToPlanRow::makeRows(files_, schedules_, practiceOnly_));
    if (rows_.isEmpty())
        return;
    // Raised before isPresented_, so a view that appears on the second signal already finds the
    // check running and confirm() locked.
    assign(checking_, true);
    assign(isPresented_, true);
    unitsTask_.cancel();
    // The flow runs on a worker, so it gets a guarded pointer and its own copies of the reader and
    // clock instead of reading members.
    unitsTask_ = runTask(
        this, [model = QPointer(this), readUnits = readUnits_, clock = clock_] { checkUnitsFlow(model, readUnits, clock); },
        [] {}, "plan.addAll.units");
    tasks_.add(unitsTask_);
}

// Reads until the answer is no longer pending, a read fails or the poll window is used up. Each of
// these ends goes through applyPracticeOnly(), which unlocks confirm(); cancellation leaves
// without it.
void AddAllToPlanModel::checkUnitsFlow(QPointer<AddAllToPlanModel> model, ReadUnits readUnits,
                                       std::shared_ptr<Clock> clock)
{
    for (;;) {
        checkCancellation();
        CoverageUnitsResponse answer;
        try {
            answer = readUnits();
        } catch (const CancellationError&) {
            // Must pass the catch-all below, which would otherwise take a cancelled check for a
            // failed read and end the checking state of a newer one.
            throw;
        } catch (...) {
            // A failed read doesn't block the add: the rows are made with no practice-only files
            // and the learner can still confirm.
            onModel(model, [](AddAllToPlanModel& m) { m.applyPracticeOnly({}); });
            return;
        }
        if (!answer.pendingRetryMs) {
            const QSet<QString> practiceOnly = AddAllToPlanRow::practiceOnlyFileHashes(answer.files);
            onModel(model, [practiceOnly](AddAllToPlanModel& m) {
                m.pendingSince_.reset();
                m.applyPracticeOnly(practiceOnly);
            });
            return;
        }
        const QDateTime now = clock->now();
        // The first pending answer sets the start, so its elapsed time is 0 and polling goes on. A
        // pending answer 119 s later still polls again; one at 120 s gives up.
        const bool keepPolling = onModel(model, [now](AddAllToPlanModel& m) {
            if (!m.pendingSince_)
                m.pendingSince_ = now;
            return m.pendingSince_->msecsTo(now) < std::chrono::milliseconds(pendingPollWindow).count();
        });
        if (!keepPolling) {
            // pendingSince stays, so a later check that meets a pending answer gives up at once.
            onModel(model, [](AddAllToPlanModel& m) { m.applyPracticeOnly({}); });
            return;
        }
        clock->sleep(pendingWait(*answer.pendingRetryMs));
    }
}

void AddAllToPlanModel::applyPracticeOnly(QSet<QString> practiceOnly)
{
    practiceOnly_ = std::move(practiceOnly);
    // The rows are final before checking_ drops, because the sheet shows its counts as soon as
    // that flag is false.
    assign(rows_, AddAllToPlanRow::makeRows(files_, schedules_, practiceOnly_));
    assign(checking_, false);
}

void AddAllToPlanModel::close()
{
    assign(isPresented_, false);
    unitsTask_.cancel();
    unitsTask_ = {};
    // A cancelled flow applies nothing, so the flag has to be lowered here.
    assign(checking_, false);
}

void AddAllToPlanModel::confirm()
{
    // Refused while checking because practiceOnly_, which is sent along, isn't settled yet;
    // refused while saving so a second press sends no second add.
    if (saving_ || checking_ || rows_.isEmpty() || !repository_)
        return;
    assign(saving_, true);
    // Writes the members directly, without a signal for each; the callbacks emit once both are
    // set.
    const auto finish = [this] {
        saving_ = false;
        isPresented_ = false;
    };
    // Not in the model's bag: the rows go into the plan even when the sheet closes first.
    runTask(
        this,
        [repository = repository_, setId = setId_, files = files_, practiceOnly = practiceOnly_] {
            return repository->addAllToPlan(setId, files, practiceOnly);
        },
        [this, finish](const std::optional<AddedPlanRows>& answer) {
            finish();
            // A finished add without an answer names no rows to take back, so no undo is offered,
            // yet the revision still rises.
            if (answer) {
                storedSchedules_ = answer->schedules;
                presentUndo(AddAllToPlanTexts::addedText(answer->rows.size()), *answer);
            } else {
                storedSchedules_.reset();
            }
            ++refreshRevision_;
            emit changed();
        },
        [this, finish](const std::exception_ptr& error) {
            finish();
            FeatureLog::warn(QStringLiteral("plan.addAllToPlan.failed"), failureFields(setId_, error));
            storedSchedules_.reset();
            showToast(AddAllToPlanTexts::failedText());
            ++refreshRevision_;
            emit changed();
        });
}

void AddAllToPlanModel::undoAdd()
{
    if (!undo_ || undoSending_ || !repository_)
        return;
    // Stops the expiry timer, so the offer doesn't run out while its undo is under way.
    undoTask_.cancel();
    assign(undoSending_, true);
    const AddAllToPlanUndo sent = *undo_;
    // The same for the undo: once asked for, it reaches the server.
    runTask(
        this, [repository = repository_, setId = setId_, added = sent.added] { return repository->undoAddAllToPlan(setId, added); },
        [this, sent](const std::optional<QMap<QString, SetFileSchedule>>& schedules) {
            storedSchedules_ = schedules;
            undoSending_ = false;
            // An add that finishes meanwhile may have put up a newer offer. Its id differs, so it
            // survives this undo's success.
            if (undo_ == sent)
                undo_.reset();
            ++refreshRevision_;
            emit changed();
        },
        [this, sent](const std::exception_ptr& error) {
            FeatureLog::warn(QStringLiteral("plan.addAllToPlan.undoFailed"), failureFields(setId_, error));
            undoSending_ = false;
            storedSchedules_.reset();
            // Offers the same rows again under a new id and with the failure text, so the undo can
            // be retried.
            presentUndo(AddAllToPlanTexts::failedText(), sent.added);
            ++refreshRevision_;
            emit changed();
        });
}

void AddAllToPlanModel::holdUndo(bool held)
{
    // hold() comes first in the condition so that it hears of every change, even with no offer up
    // or an undo being sent.
    if (undoHold_.hold(held) && undo_ && !undoSending_)
        assign(undo_, std::optional<AddAllToPlanUndo>());
}

void AddAllToPlanModel::presentUndo(const QString& message, const AddedPlanRows& added)
{
    toast_.reset();
    const AddAllToPlanUndo offer{randomUuidText(*random_), message, added};
    undo_ = offer;
    // A new offer has time of its own; its toast tells whether the keyboard holds it.
    undoHold_.reset();
    undoTimed_ = false;
    emit changed();
}

void AddAllToPlanModel::undoShown()
{
    // The learner's time runs from when they can see the offer.
    if (!undo_ || undoSending_ || undoTimed_)
        return;
    undoTimed_ = true;
    // An earlier timer keeps running; it can only clear its own offer.
    undoTask_ = runTask(
        this, [clock = clock_] { clock->sleep(undoLifetime); },
        [this, offer = *undo_] {
            // The offer is compared first, so a timer left from an older offer never reaches
            // ranOut() and can't disturb the current one's hold.
            if (undo_ == offer && !undoSending_ && undoHold_.ranOut())
                assign(undo_, std::optional<AddAllToPlanUndo>());
        },
        "plan.addAll.undoExpiry");
    // undoTask_ is overwritten by the next offer's timer; the bag still lets the destructor cancel
    // the earlier ones.
    tasks_.add(undoTask_);
}

void AddAllToPlanModel::showToast(const QString& text)
{
    // The same words again are a new notice with time of their own: the host is told.
    toast_ = text;
    // Unlike the undo timer, the toast's clears whatever text is up, so an old one must be stopped
    // or it would cut the new notice short.
    toastTask_.cancel();
    toastTimed_ = false;
    emit changed();
}

void AddAllToPlanModel::toastShown()
{
    if (!toast_ || toastTimed_)
        return;
    toastTimed_ = true;
    toastTask_ = runTask(
        this, [clock = clock_] { clock->sleep(toastLifetime); },
        [this] { assign(toast_, std::optional<QString>()); }, "plan.addAll.toastExpiry");
    tasks_.add(toastTask_);
}

} // namespace sorvel

#include "moc_AddAllToPlanModel.cpp"
