/*
 * Turns a learner's hold on a book section into a schedule patch, sends it from a worker thread
 * and keeps the state that views draw from. A target joins the section with its file's schedule
 * record and the study calendar, and the limits for burying follow from it. apply() builds the
 * patch and its inverse, and an accepted send leads to an Undo offer, which sendUndo() sends
 * through the same sendFlow(). Flows reach the model through onModel(), and `writes_` tells them
 * whether a load was overtaken by a write. Views must call undoShown() and toastShown(), or
 * neither message runs out by time.
 */
#include "SorvelFeaturePlan/BookMap/SectionHoldsViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/TaskList/PlanDayLabels.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString holdTr(const char* text) { return QCoreApplication::translate("SectionHolds", text); }

// The smaller day key, or the one that is there, or none. Keys are compared as strings here and in
// the targets below, so they must sort in date order.
std::optional<QString> earlier(const std::optional<QString>& a, const std::optional<QString>& b)
{
    if (a && b)
        return std::min(*a, *b);
    return a ? a : b;
}

} // namespace

// ---- target values ----

bool SectionHoldTarget::isBuriedIntoFuture() const
{
    // Strictly later: a section buried until the study date itself no longer counts.
    const auto buried = schedule().buriedUntil;
    return buried && *buried > calendar.studyDate;
}

std::optional<QString> SectionHoldTarget::earliestFinishBy() const
{
    // A file date already past is dropped so that it cannot cap the bury range; one equal to the
    // study date still counts. The section's own date is taken as it is.
    const std::optional<QString> fileDate =
        source.finishBy && !(*source.finishBy < calendar.studyDate) ? source.finishBy : std::nullopt;
    return earlier(schedule().finishBy, fileDate);
}

std::optional<QString> SectionHoldTarget::latestBuriedUntil() const
{
    // The later day wins, the reverse of the finish-by rule: a section buried until the 12th in a
    // file buried until the 15th gives the 15th.
    const auto own = schedule().buriedUntil;
    if (own && source.buriedUntil)
        return std::max(*own, *source.buriedUntil);
    return own ? own : source.buriedUntil;
}

QList<SectionBuryChoice> SectionHoldTarget::buryChoices() const
{
    // With a study date of the 10th and an upper bound of the 13th, 1 and 3 days give the 11th and
    // 13th, which stay, while 7 days gives the 17th, which is left out. With no upper bound, a
    // choice is missing only if the calendar gives no day for it.
    const auto upper = buryRange().second;
    QList<SectionBuryChoice> choices;
    for (const qint64 days : {1, 3, 7}) {
        const auto day = calendar.dayKey(calendar.studyDate, days);
        if (day && (!upper || !(*day > *upper)))
            choices.append({days, *day});
    }
    return choices;
}

std::optional<QString> SectionHoldTarget::buryLimitIfNoneFits() const
{
    // An upper bound below the lower one means the window holds no day, and that bound is the
    // limit to name. Equal bounds still leave one day, so the result is none.
    const auto [lower, upper] = buryRange();
    if (upper && *upper < lower)
        return upper;
    return std::nullopt;
}

QString SectionHoldTarget::dateLabel(const QString& dayKey) const { return doneByDayLabel(dayKey, calendar.timeZone); }

QString SectionHoldTarget::name() const { return unit.title.isEmpty() ? sectionPageLabel(unit) : unit.title; }

// ---- view model ----

SectionHoldsViewModel::SectionHoldsViewModel(QString setId, std::shared_ptr<SubjectPlanRepository> repository,
                                             std::shared_ptr<Clock> clock, std::shared_ptr<SectionDatesRouteGate> gate,
                                             QObject* parent)
    : QObject(parent)
    , setId_(std::move(setId))
    , repository_(std::move(repository))
    , clock_(std::move(clock))
    , gate_(gate ? std::move(gate) : SectionDatesRouteGate::shared())
{
}

SectionHoldsViewModel::~SectionHoldsViewModel()
{
    // This stops the timers and loads. Sends are started without `tasks_`, so they run on after
    // the model is gone.
    toastTask_.cancel();
    undoTask_.cancel();
    tasks_.cancelAll();
}

// What a flow may use off the GUI thread: the shared pointers keep the repository and gate alive,
// and the QPointer turns null when the model goes.
SectionHoldsViewModel::Context SectionHoldsViewModel::context() { return {this, repository_, gate_, setId_}; }

TaskHandle SectionHoldsViewModel::spawn(std::function<void()> flow) { return spawnFlow(this, tasks_, std::move(flow)); }

bool SectionHoldsViewModel::isAvailable(const QList<CoverageUnitsFile>& files) const
{
    // A closed gate outweighs anything loaded earlier. Otherwise one served source or unit is
    // enough, so `files` alone can make this true before `sources_` is filled.
    if (gate_->isMissing())
        return false;
    for (const SectionScheduleSource& source : sources_)
        if (source.sectionSchedule.served)
            return true;
    for (const CoverageUnitsFile& file : files)
        for (const CoverageUnit& unit : file.units)
            if (unit.finishByServed)
                return true;
    return false;
}

std::optional<SectionHoldTarget> SectionHoldsViewModel::target(const SectionMapSelection& selection,
                                                               const QList<CoverageUnitsFile>& files,
                                                               const SetFileStudyCalendar& calendar) const
{
    if (!isAvailable(files))
        return std::nullopt;
    // The unit's own source id comes first; without one, the first file with the same hash
    // supplies it.
    std::optional<QString> sourceId = selection.unit.sourceId;
    if (!sourceId)
        for (const CoverageUnitsFile& file : files)
            if (file.fileHash == selection.fileHash) {
                sourceId = file.sourceId;
                break;
            }
    const SectionScheduleSource* found = nullptr;
    if (sourceId)
        for (const SectionScheduleSource& source : sources_)
            if (source.id == *sourceId) {
                found = &source;
                break;
            }
    // The hash is the second way to match, used when there is no id or no loaded source has it.
    if (!found)
        for (const SectionScheduleSource& source : sources_)
            if (source.fileHash && *source.fileHash == selection.fileHash) {
                found = &source;
                break;
            }
    if (!found)
        return std::nullopt;
    return SectionHoldTarget{selection.unit, *found, calendar};
}

SectionSchedulePatch SectionHoldsViewModel::patch(const SectionHoldAction& action, const SectionHoldTarget& target)
{
    using Day = SchedulePatch<QString>;
    using Flag = SchedulePatch<bool>;
    // All three fields start as keep, so each case touches just what it names: suspending a buried
    // section leaves its bury day alone.
    SectionSchedulePatch patch{target.source.id, target.unit.pageStart, target.unit.pageEnd, Day::keep(), Day::keep(),
                               Flag::keep()};
    switch (action.kind) {
    case SectionHoldAction::Kind::bury:
        patch.buriedUntil = Day::set(action.day);
        break;
    case SectionHoldAction::Kind::finishBy:
        patch.finishBy = Day::set(action.day);
        break;
    case SectionHoldAction::Kind::suspend:
        patch.suspended = Flag::set(true);
        break;
    case SectionHoldAction::Kind::resume:
        patch.suspended = Flag::clear();
        break;
    case SectionHoldAction::Kind::unbury:
        patch.buriedUntil = Day::clear();
        break;
    case SectionHoldAction::Kind::clearDates: {
        // Only dates the section itself has are cleared. With neither set the patch stays all
        // keep, and apply() has nothing to send.
        const SetFileSchedule schedule = target.schedule();
        if (schedule.finishBy)
            patch.finishBy = Day::clear();
        if (schedule.buriedUntil)
            patch.buriedUntil = Day::clear();
        break;
    }
    }
    return patch;
}

QString SectionHoldsViewModel::toastText(const SectionHoldAction& action, const SectionHoldTarget& target)
{
    const QString name = target.name();
    auto buryText = [&](const QString& day) {
        if (target.calendar.dayKey(target.calendar.studyDate, 1) == day)
            return holdTr("%1 buried until tomorrow.").arg(name);
        return holdTr("%1 buried until %2.").arg(name, target.dateLabel(day));
    };
    switch (action.kind) {
    case SectionHoldAction::Kind::bury:
        return buryText(action.day);
    case SectionHoldAction::Kind::finishBy:
        return holdTr("%1: finish by %2.").arg(name, target.dateLabel(action.day));
    case SectionHoldAction::Kind::suspend:
        return holdTr("%1 suspended.").arg(name);
    case SectionHoldAction::Kind::resume:
        // Resuming lifts the suspension alone, so a section still buried past the study date is
        // not back yet and the message gives its bury day.
        if (target.isBuriedIntoFuture())
            return buryText(*target.schedule().buriedUntil);
        return holdTr("%1 is back in your plan.").arg(name);
    case SectionHoldAction::Kind::unbury:
        return holdTr("%1 is back in your plan.").arg(name);
    case SectionHoldAction::Kind::clearDates:
        return holdTr("%1: dates cleared.").arg(name);
    }
    return {};
}

void SectionHoldsViewModel::setUndo(std::optional<SectionHoldUndo> undo)
{
    if (undo_ == undo)
        return;
    undo_ = std::move(undo);
    emit changed();
}

void SectionHoldsViewModel::setSaving(bool saving)
{
    if (saving_ == saving)
        return;
    saving_ = saving;
    emit changed();
}

void SectionHoldsViewModel::setUndoSending(bool sending)
{
    if (undoSending_ == sending)
        return;
    undoSending_ = sending;
    emit changed();
}

void SectionHoldsViewModel::raiseRefresh()
{
    ++refreshRevision_;
    emit changed();
}

void SectionHoldsViewModel::loadFlow(const Context& context, qint64 remembered)
{
    if (context.gate->isMissing())
        return;
    QList<SectionScheduleSource> reply;
    try {
        reply = context.repository->fetchSectionSchedules(context.setId);
    } catch (const CancellationError&) {
        // Cancellation must reach the task running the flow. Other failures leave the loaded
        // sources as they are.
        throw;
    } catch (...) {
        return;
    }
    onModel(context.model, [&](SectionHoldsViewModel& model) {
        // A reply is dropped if a send began or ended since the load started. If `writes_` was 4,
        // beginSend() makes it 5, and a reply that remembered 4 can no longer overwrite the newer
        // state.
        if (model.writes_ != remembered)
            return;
        model.sources_ = reply;
        emit model.changed();
    });
}

void SectionHoldsViewModel::load(std::function<void()> done)
{
    spawn([context = context(), remembered = writes_, done = std::move(done)] {
        loadFlow(context, remembered);
        if (done)
            onModel(context.model, [&](SectionHoldsViewModel&) { done(); });
    });
}

std::optional<qint64> SectionHoldsViewModel::beginSend()
{
    // `saving_` is the lock that keeps sends one at a time; it is taken on the GUI thread before
    // the flow starts.
    if (saving_)
        return std::nullopt;
    setSaving(true);
    return ++writes_;
}

bool SectionHoldsViewModel::sendFlow(const Context& context, const SectionSchedulePatch& patch, std::optional<qint64> remembered)
{
    if (!remembered)
        return false;
    try {
        const QList<SectionScheduleSource> reply = context.repository->saveSectionSchedule(context.setId, {patch});
        onModel(context.model, [&](SectionHoldsViewModel& model) {
            // An empty reply still counts as accepted, but leaves the known sources in place.
            if (!reply.isEmpty()) {
                model.sources_ = reply;
                emit model.changed();
            }
            // The message of an earlier failure goes with its timer, which could otherwise cut a
            // newer message short.
            model.toastTask_.cancel();
            if (model.toast_) {
                model.toast_.reset();
                emit model.changed();
            }
            model.raiseRefresh();
            model.setSaving(false);
            ++model.writes_;
        });
        return true;
    } catch (const CancellationError&) {
        throw;
    } catch (...) {
        const std::exception_ptr error = std::current_exception();
        const bool unavailable = isError<SectionDatesUnavailable>(error);
        // The gate is shared by every subject: it closes whether or not this screen still shows.
        if (unavailable)
            context.gate->markMissing();
        // The message goes up before the reload, which may block. `saving_` stays set through
        // both, so no second send starts between them.
        onModel(context.model, [&](SectionHoldsViewModel& model) { model.showToast(FeatureLog::userMessage(error)); });
        // The reload passes the number from beginSend(), which matches `writes_` until the
        // increment below; moving that increment up would make the reply be dropped.
        if (!unavailable)
            loadFlow(context, *remembered);
        onModel(context.model, [&](SectionHoldsViewModel& model) {
            // The sources are unchanged here, but isAvailable() now answers false, so listeners
            // must be told.
            if (unavailable)
                emit model.changed();
            else
                model.raiseRefresh();
            model.setSaving(false);
            ++model.writes_;
        });
        return false;
    }
}

void SectionHoldsViewModel::apply(const SectionHoldAction& action, const SectionHoldTarget& target,
                                  std::function<void()> done)
{
    const SectionSchedulePatch forward = patch(action, target);
    // An action during another send is dropped, not queued, and the current Undo offer stays.
    if (forward.isEmpty() || saving_) {
        if (done)
            done();
        return;
    }
    // The inverse needs the row from before the send, since the reply replaces the old dates.
    const auto inverse = forward.undoPatch(target.row(), target.calendar.studyDate);
    undoTask_.cancel();
    setUndo(std::nullopt);
    const QString message = toastText(action, target);
    // Sent to its end even when the Book map closes first: only the undo offer needs the screen.
    spawnOutlivingFlow(this, [context = context(), forward, inverse, message, remembered = beginSend(), done = std::move(done)] {
        const bool accepted = sendFlow(context, forward, remembered);
        onModel(context.model, [&](SectionHoldsViewModel& model) {
            // The fresh id keeps two offers with equal text and inverse apart when a timer or a
            // finished undo compares them.
            if (accepted)
                model.showUndo({QUuid::createUuid(), message, inverse});
            if (done)
                done();
        });
    });
}

void SectionHoldsViewModel::sendUndo(std::function<void()> done)
{
    if (!undo_ || !undo_->inverse || undoSending_) {
        if (done)
            done();
        return;
    }
    const SectionHoldUndo taken = *undo_;
    // Without this the offer's timer would go on running during the send.
    undoTask_.cancel();
    setUndoSending(true);
    spawnOutlivingFlow(this, [context = context(), taken, remembered = beginSend(), done = std::move(done)] {
        sendFlow(context, *taken.inverse, remembered);
        onModel(context.model, [&](SectionHoldsViewModel& model) {
            model.setUndoSending(false);
            // A new action may have replaced the offer once the send ended, and the newer one must
            // stay.
            if (model.undo_ == taken)
                model.setUndo(std::nullopt);
            if (done)
                done();
        });
    });
}

void SectionHoldsViewModel::showUndo(SectionHoldUndo undo)
{
    undoHold_.reset();
    undoTask_.cancel();
    undoTimed_ = false;
    setUndo(undo);
}

void SectionHoldsViewModel::undoShown()
{
    // The learner's time runs from when they can see it.
    if (!undo_ || undoSending_ || undoTimed_)
        return;
    undoTimed_ = true;
    restartExpiry<SectionHoldsViewModel>(this, tasks_, undoTask_, clock_, undoLifetime,
                                         [undo = *undo_](SectionHoldsViewModel& m) {
                                             // The timer ends only its own offer, and not while it
                                             // is being sent. ranOut() is asked last, so an
                                             // outdated timer does not touch the hold state.
                                             if (m.undo_ == undo && !m.undoSending_ && m.undoHold_.ranOut())
                                                 m.setUndo(std::nullopt);
                                         });
}

void SectionHoldsViewModel::holdUndo(bool held)
{
    // hold() is called first so that a focus change is recorded even with no offer up.
    if (undoHold_.hold(held) && undo_ && !undoSending_)
        setUndo(std::nullopt);
}

void SectionHoldsViewModel::showToast(const QString& text)
{
    toast_ = text;
    toastTask_.cancel();
    // The same text shown again gets its full time, counted from the next toastShown().
    toastTimed_ = false;
    emit changed();
}

void SectionHoldsViewModel::toastShown()
{
    if (!toast_ || toastTimed_)
        return;
    toastTimed_ = true;
    // The text needs no check, because showToast() cancels this task when it replaces the message.
    restartExpiry<SectionHoldsViewModel>(this, tasks_, toastTask_, clock_, toastLifetime, [](SectionHoldsViewModel& m) {
        m.toast_.reset();
        emit m.changed();
    });
}

} // namespace sorvel

#include "moc_SectionHoldsViewModel.cpp"
