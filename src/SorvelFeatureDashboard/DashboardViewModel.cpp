/*
 * Loads and holds what the dashboard shows: the planner home from a shared store, the study
 * activity and whether to ask for a daily time. Methods on the model run on the GUI thread, while
 * blocking calls run in flows or tasks that work on a copied Context and come back through
 * onModel. A refresh joins two reads and, once the home has loaded, starts a live watch that keeps
 * applying newer replies to the same store. Replies that change subjects or totals also rewrite
 * the widget snapshot. Saving a daily time drops the cached plan snapshots, refreshes, and then
 * refetches on a schedule until a reply changes something.
 */
#include "SorvelFeatureDashboard/DashboardViewModel.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Foundation/BestEffort.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelDomain/Repositories/FlashcardsRepository.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/StudyActivityRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSnapshot.h"
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSnapshotStore.h"
#include "SorvelFeatureDashboard/Widget/NextStudyMoveWidgetSubjectSelector.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"

#include <utility>

namespace sorvel {

namespace {

// Written by markAccount and looked up by evaluateDailyTimeAsk, so both must use this exact
// string. An account marked under another string would be asked again.
const QString dailyTimeAskMark = QStringLiteral("dailyTimeAsk");
constexpr qint64 widgetEventLimit = 80;

// Callers may pass no callback, and calling an empty std::function throws std::bad_function_call.
void finished(const DashboardViewModel::Done& done)
{
    if (done)
        done();
}

} // namespace

// What the flows of the model carry: the model, held weakly, and copies of what they call. Their
// steps on the GUI thread take what they need by value, since a cancelled flow stops waiting.
struct DashboardViewModel::Context {
    QPointer<DashboardViewModel> model;
    DashboardFeatureDependencies dependencies;
    // Fixed when the flow starts: a change of device zone reaches the next flow, not one under
    // way.
    QString zoneId;
};

DashboardViewModel::DashboardViewModel(DashboardFeatureDependencies dependencies, QObject* parent)
    : QObject(parent), dependencies_(std::move(dependencies)), store_(dependencies_.plannerHomeStore)
{
    Q_ASSERT(dependencies_.clock);
    // A store handed in is shared with its other readers; without one the model builds its own
    // from the same dependencies.
    if (!store_)
        store_ = PlannerHomeStore::make(PlannerHomeStoreServices{
            .repository = dependencies_.plannerHomeRepository,
            .sets = dependencies_.flashcardSetsRepository,
            .preferences = dependencies_.preferences,
            .userId = dependencies_.userId,
            .clock = dependencies_.clock,
            .deviceTimeZone = dependencies_.deviceTimeZone,
            .events = dependencies_.events,
        });
    connect(store_.get(), &PlannerHomeStore::changed, this, &DashboardViewModel::changed);
    // However a reply came (a read of the dashboard's, one the road asked for, the live watch).
    connect(store_.get(), &PlannerHomeStore::subjectsOrTotalsChanged, this, [this](const PlannerHomeResponse& home) {
        // The reply is captured by value because the flow outlives this slot's reference.
        spawnFlow(this, tasks_, [context = context(), home] { refreshWidgetSnapshot(context, home); });
    });
}

const std::optional<PlannerHomeResponse>& DashboardViewModel::plannerHome() const { return store_->home(); }

DashboardViewModel::~DashboardViewModel()
{
    // The watch loop has no exit of its own, so it ends only by cancellation.
    plannerHomeWatchTask_.cancel();
    dailyTimeFollowUpTask_.cancel();
    tasks_.cancelAll();
}

QList<ProcessingGeneration> DashboardViewModel::processingGenerations() const
{
    return dependencies_.processingGenerationsProvider ? dependencies_.processingGenerationsProvider()
                                                       : QList<ProcessingGeneration>{};
}

bool DashboardViewModel::isWatching() const
{
    return plannerHomeWatchTask_.isValid() && !plannerHomeWatchTask_.isCancelled() && !plannerHomeWatchTask_.isFinished();
}

std::optional<QString> DashboardViewModel::plannerHomeCacheKey(const std::optional<QString>& userId)
{
    return PlannerHomeStore::cacheKey(userId);
}

QString DashboardViewModel::dailyTimeAskShownKey(const std::optional<QString>& userId)
{
    // The flag is per user: id "u1" gives "dailyTimeAskShown.u1". With no user id the key is the
    // prefix alone.
    return QStringLiteral("dailyTimeAskShown.") + userId.value_or(QString());
}

QTimeZone DashboardViewModel::deviceZone() const
{
    return dependencies_.deviceTimeZone ? dependencies_.deviceTimeZone() : QTimeZone::systemTimeZone();
}

DashboardViewModel::Context DashboardViewModel::context() const
{
    // The flows call non-const methods through this pointer, hence the const_cast in a const
    // method. QTimeZone::id() is a QByteArray, so it is converted here.
    return Context{QPointer(const_cast<DashboardViewModel*>(this)), dependencies_, QString::fromUtf8(deviceZone().id())};
}

// ---- applying replies ----

std::optional<PlannerHomeResponse> DashboardViewModel::applyPlannerHome(const PlannerHomeResponse& incoming)
{
    // Any applied reply clears the error, including one from the watch or the follow-up.
    // followUpFlow reads a returned value as "something changed".
    errorMessage_.reset();
    return store_->apply(incoming);
}

void DashboardViewModel::setStudyActivity(const std::optional<StudyActivityResponse>& activity)
{
    // A failed read passes nothing: the last known activity stays and only the unavailable flag is
    // raised.
    if (activity)
        studyActivity_ = activity;
    studyActivityUnavailable_ = !activity;
    emit changed();
}

// ---- refresh ----

void DashboardViewModel::refresh(Done done)
{
    // A call during a load starts nothing and reports done at once, so done does not promise fresh
    // data here. Callers that need a later read use refreshAfterRunning.
    if (isLoading_) {
        finished(done);
        return;
    }
    isLoading_ = true;
    errorMessage_.reset();
    emit changed();
    // The home and the study activity side by side; `done` once both have come.
    struct Join {
        // Each of the two reads settles exactly once, failed or not: 2 becomes 1 and returns, 1
        // becomes 0 and finishes. The count is a plain int, so settle must stay on the GUI thread.
        int waiting = 2;
        // Set by the home's reply before it settles, so whichever read comes last sees the right
        // value.
        bool evaluatesAsk = false;
        Done done;
    };
    const auto join = std::make_shared<Join>(Join{.done = std::move(done)});
    const auto settle = [join](DashboardViewModel& model) {
        if (--join->waiting > 0)
            return;
        if (!join->evaluatesAsk)
            finished(join->done);
        else
            model.evaluateDailyTimeAsk(join->done);
    };
    // The store reads the home (once more after a read under way, so the reply is never older than
    // this refresh).
    store_->reload([model = QPointer(this), join, settle](std::exception_ptr error) {
        if (!model)
            return;
        if (!error) {
            model->startPlannerHomeWatch(model->store_->home());
            // Moves only on success, so after a failed load refreshIfStale does not count the data
            // as fresher than it is.
            model->lastLoadAt_ = model->dependencies_.clock->now();
            // The exchange returns the old flag: the first successful load gets false and
            // evaluates the ask, later ones get true and skip it. A failed load leaves the flag
            // alone, so the next success still asks.
            join->evaluatesAsk = !std::exchange(model->dailyTimeAskRead_, true);
        } else {
            // The watch starts after a failure too, without a seed, so a live reply can still fill
            // the dashboard.
            model->startPlannerHomeWatch(std::nullopt);
            model->errorMessage_ = FeatureLog::userMessage(error);
        }
        // Loading ends with the home's reply alone; the study activity may still be on its way.
        model->finishLoading();
        settle(*model);
    });
    spawnFlow(this, tasks_, [context = context(), settle] {
        std::optional<StudyActivityResponse> summary;
        bestEffort("dashboard.studyActivity", [&] {
            // Throwing sends a missing repository down the same path as a failed fetch: summary
            // stays empty and the join still settles.
            if (!context.dependencies.studyActivityRepository)
                throw SorvelError::notConfigured(QStringLiteral("Study activity"));
            summary = context.dependencies.studyActivityRepository->fetchStudyActivity(context.zoneId);
        });
        onModel(context.model, [summary, settle](DashboardViewModel& model) {
            model.setStudyActivity(summary);
            settle(model);
        });
    });
}

// The reply or failure of the load is handled: the dashboard accepts a new refresh, and whoever
// waited for this reply refreshes once more.
void DashboardViewModel::finishLoading()
{
    isLoading_ = false;
    emit changed();
    // Emptied before the new refresh, so a callback that queues itself again joins the next round.
    // Three waiters share one refresh and are then each called once.
    QList<Done> waiting = std::exchange(afterRunning_, {});
    if (waiting.isEmpty())
        return;
    refresh([waiting] {
        for (const Done& done : waiting)
            finished(done);
    });
}

void DashboardViewModel::refreshAfterRunning(Done done)
{
    if (!isLoading_) {
        refresh(std::move(done));
        return;
    }
    // Unlike refresh, which answers at once during a load, this holds the callback until a read
    // begun after the current one has ended.
    afterRunning_.append(std::move(done));
}

void DashboardViewModel::refreshIfStale(Done done)
{
    // With no successful load yet there is no age, and the refresh always runs. If staleAfter is
    // 300 s, an age of 299,999 ms ends here and 300,000 ms refreshes.
    if (lastLoadAt_) {
        const qint64 age = lastLoadAt_->msecsTo(dependencies_.clock->now());
        if (age < std::chrono::milliseconds(staleAfter).count()) {
            finished(done);
            return;
        }
    }
    refresh(std::move(done));
}

void DashboardViewModel::reloadPlannerHome(Done done)
{
    // The cache goes first because refresh starts its read straight away.
    store_->dropCache();
    refresh(std::move(done));
}

// ---- the live watch ----

void DashboardViewModel::startPlannerHomeWatch(std::optional<PlannerHomeResponse> seed)
{
    // Every refresh comes through here, but a watch that was not cancelled stays and the new seed
    // is ignored.
    if (plannerHomeWatchTask_.isValid() && !plannerHomeWatchTask_.isCancelled())
        return;
    if (!dependencies_.plannerHomeRepository)
        return;
    plannerHomeWatchTask_ = spawnFlow(this, tasks_, [context = context(), seed = std::move(seed)] { watchFlow(context, seed); });
}

void DashboardViewModel::watchFlow(const Context& context, std::optional<PlannerHomeResponse> seed)
{
    const std::shared_ptr<PlannerHomeRepository> repository = context.dependencies.plannerHomeRepository;
    const std::shared_ptr<Clock> clock = context.dependencies.clock;
    // Lives outside the loop so that it carries over from one stream to the next.
    StreamResubscribeBackoff backoff;
    for (;;) {
        checkCancellation();
        const std::chrono::nanoseconds opened = clock->uptime();
        // The seed goes to the first stream only.
        Channel<PlannerHomeResponse> stream = repository->watchPlannerHome(QString(), QString(), std::exchange(seed, std::nullopt));
        // An empty result means the stream has ended; the outer loop then opens another.
        while (const std::optional<PlannerHomeResponse> incoming = stream.next())
            onModel(context.model, [home = *incoming](DashboardViewModel& model) { model.applyPlannerHome(home); });
        // The stream may have ended because of a cancellation, which must stop the flow before it
        // waits and reopens.
        checkCancellation();
        const std::chrono::duration<double> attached = clock->uptime() - opened;
        // The wait comes after every stream, even one that ended normally, so a stream that closes
        // at once cannot spin the loop. Its length depends on how long the stream was attached.
        clock->sleep(std::chrono::duration_cast<std::chrono::nanoseconds>(backoff.nextDelay(attached)));
    }
}

// ---- the widget snapshot ----

void DashboardViewModel::refreshWidgetSnapshot(const Context& context, const PlannerHomeResponse& home)
{
    const DashboardFeatureDependencies& d = context.dependencies;
    // Stays empty when there is no repository or the read fails; the selector then works from the
    // home alone.
    QList<StudyActivityEvent> events;
    if (d.studyActivityRepository)
        bestEffort("dashboard.widget.recentEvents", [&] { events = d.studyActivityRepository->loadRecentEvents(widgetEventLimit); });
    const NextStudyMoveWidgetSnapshotStore store(d.widgetSuite, d.preferences, d.widgetTimelines);
    const auto selection = NextStudyMoveWidgetSubjectSelector::select(home, events);
    // With no subject to suggest, the stored snapshot is removed so the widget does not keep an
    // outdated one.
    if (!selection) {
        store.clear();
        return;
    }
    // A missing repository or failed read leaves 0, and the snapshot is still written.
    qint64 due = 0;
    if (d.flashcardsRepository)
        bestEffort("dashboard.widget.quickStats",
                   [&] { due = d.flashcardsRepository->fetchCachedQuickStats(selection->subject.subjectId).due; });
    store.write(NextStudyMoveWidgetSnapshot::make(selection->subject, selection->reason, due, d.clock->now()));
}

// ---- the daily-time ask ----

void DashboardViewModel::evaluateDailyTimeAsk(Done done)
{
    // Already set when refresh leads here; a direct call sets it so that the first load does not
    // ask a second time.
    dailyTimeAskRead_ = true;
    const std::shared_ptr<OnboardingRepository> repository = dependencies_.onboardingRepository;
    const PreferenceKey shownKey{dailyTimeAskShownKey(dependencies_.userId)};
    if (!repository || (dependencies_.preferences && dependencies_.preferences->boolValue(shownKey))) {
        finished(done);
        return;
    }
    // Answers whether the account still needs a daily time; nothing when a read failed.
    tasks_.add(runTask(
        this,
        [repository]() -> std::optional<bool> {
            // A marked account leaves asksDailyTime_ as it is and does not set the local flag. A
            // read that throws goes to the last callback instead, which also changes nothing.
            if (repository->guideMarks().contains(dailyTimeAskMark))
                return std::nullopt;
            return !repository->fetchStudyBudget().has_value();
        },
        [this, done, shownKey](const std::optional<bool>& needsBudget) {
            if (needsBudget) {
                // The budget may have been read before a save that has finished since; the second
                // condition keeps that late answer from bringing the question back.
                asksDailyTime_ = *needsBudget && !dailyTimeSavedFromToday_;
                // A budget already exists, so the local flag spares later models both account
                // reads.
                if (!*needsBudget && dependencies_.preferences)
                    dependencies_.preferences->setBool(shownKey, true);
                emit changed();
            }
            finished(done);
        },
        [done](const std::exception_ptr&) { finished(done); }));
}

DashboardViewModel::DailyTimeAskRetirement DashboardViewModel::dailyTimeAskRetirement() const
{
    // Copies only, so the answer can be recorded after the model is gone.
    return {dependencies_.preferences, dailyTimeAskShownKey(dependencies_.userId), dependencies_.onboardingRepository};
}

void DashboardViewModel::DailyTimeAskRetirement::storeFlag() const
{
    if (preferences)
        preferences->setBool(PreferenceKey{key}, true);
}

void DashboardViewModel::DailyTimeAskRetirement::markAccount() const
{
    // A failure here is tolerated, since the local flag already hides the question on this device.
    if (repository)
        bestEffort("dashboard.dailyTimeAsk.mark", [&] { repository->addGuideMarks({dailyTimeAskMark}); });
}

void DashboardViewModel::finishDailyTimeAsk(DailyTimeAskAnswer answer, std::function<void(bool)> done)
{
    const auto report = [done](bool retired) {
        if (done)
            done(retired);
    };
    const auto afterSave = [this, answer, report] {
        asksDailyTime_ = false;
        emit changed();
        // A dismissal changes no minutes, so nothing needs to be reloaded.
        if (answer.dismissed) {
            report(true);
            return;
        }
        dropCachedPlanSnapshots();
        // Reports true once the refresh is done, even if it failed, because the answer itself is
        // already stored. The model may be gone by then, so the pointer is tested before the
        // member call.
        refresh([this, report, model = QPointer(this)] {
            if (model)
                scheduleDailyTimeFollowUp();
            report(true);
        });
    };
    const std::shared_ptr<OnboardingRepository> repository = dependencies_.onboardingRepository;
    // Not in the bag, and retired from the work: once answered, the ask is neither lost on the
    // server nor shown again, whether or not the dashboard still shows.
    const DailyTimeAskRetirement retirement = dailyTimeAskRetirement();
    // A missing repository takes this branch as well: no minutes are saved, the local flag is set
    // and markAccount does nothing.
    if (answer.dismissed || !repository) {
        retirement.storeFlag();
        runDetached([retirement] { retirement.markAccount(); });
        afterSave();
        return;
    }
    runTask(
        this,
        [repository, minutes = answer.minutes, retirement] {
            // Must come first: if it throws, neither flag nor mark is written, done gets false and
            // the question stays open for another try.
            repository->saveStudyBudget(minutes);
            retirement.storeFlag();
            retirement.markAccount();
        },
        afterSave, [report](const std::exception_ptr&) { report(false); });
}

void DashboardViewModel::handleDailyTimeSaved(Done done)
{
    // Set before the refresh, whose end may evaluate the ask and would otherwise raise the
    // question again.
    dailyTimeSavedFromToday_ = true;
    asksDailyTime_ = false;
    emit changed();
    dropCachedPlanSnapshots();
    refresh([this, done, model = QPointer(this)] {
        if (model)
            scheduleDailyTimeFollowUp();
        finished(done);
    });
}

void DashboardViewModel::dropCachedPlanSnapshots() const
{
    // The subject ids come from the loaded home; without one there is nothing to look up.
    if (!plannerHome() || !dependencies_.preferences)
        return;
    for (const PlannerHomeSubjectSummary& subject : plannerHome()->subjects)
        removeCachedPlanSnapshot(*dependencies_.preferences, subject.subjectId, dependencies_.userId);
}

void DashboardViewModel::scheduleDailyTimeFollowUp()
{
    // One schedule at a time: a second save starts again from the first delay.
    dailyTimeFollowUpTask_.cancel();
    if (!dependencies_.plannerHomeRepository)
        return;
    dailyTimeFollowUpTask_ = spawnFlow(this, tasks_, [context = context(), delays = republishRefetchDelays_] {
        followUpFlow(context, delays);
    });
}

void DashboardViewModel::followUpFlow(const Context& context, QList<std::chrono::nanoseconds> delays)
{
    // Delays run one after another: 2 s and 5 s would read about 2 s and 7 s after the start, plus
    // the time of the first read.
    for (const std::chrono::nanoseconds delay : delays) {
        context.dependencies.clock->sleep(delay);
        // A release that came as the wait ran out still ends the schedule before it reads.
        checkCancellation();
        std::optional<PlannerHomeResponse> reply;
        bestEffort("dashboard.dailyTime.refetch", [&] {
            reply = context.dependencies.plannerHomeRepository->fetchPlannerHome(QString(), context.zoneId);
        });
        // A failed read uses up its delay, and the next one tries again.
        if (!reply)
            continue;
        const std::optional<PlannerHomeResponse> changed =
            onModel(context.model, [home = *reply](DashboardViewModel& model) { return model.applyPlannerHome(home); });
        // The first reply that changes the store ends the schedule; an unchanged one lets the
        // remaining delays run.
        if (changed)
            return;
    }
}

} // namespace sorvel

#include "moc_DashboardViewModel.cpp"
