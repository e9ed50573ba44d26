/*
 * Reads and writes the plan home's settings: plan settings and new cards per day go through the
 * plan repository, the study budget and excluded parts through the onboarding repository. A write
 * takes the lock and copies its starting values before it spawns a flow; the flow makes the
 * repository calls and returns to the object through onPart or whilePart to store results. A
 * settings save sends the revision it started from, resends once if just the revision moved, then
 * recomputes the plan, refetches and flashes success. A flow that took the lock has to release it
 * when it ends, or later writes and settings loads are refused.
 */
#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelDomain/Foundation/Error.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"
#include "SorvelFeaturePlan/PlanDailyTimeFollowUp.h"
#include "SorvelFeaturePlan/PlanHomeFlowContext.h"
#include "SorvelFeaturePlan/PlanHomePort.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// Looks the text up in the "Plan" translation context; Qt gives back the source text when no
// translation is found.
QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

QString saveFailedText() { return planTr("Couldn't save the plan settings right now. Your draft is still here."); }

// Finds the status by type, so an exception that does not implement HTTPStatusProviding leaves the
// result empty. A test such as httpStatusOf(error) == 400 is then simply false, and callers need
// no separate check for failures without a status.
std::optional<qint64> httpStatusOf(const std::exception_ptr& error)
{
    std::optional<qint64> code;
    inspectError(error, [&](const std::exception& failure) {
        if (const auto* status = dynamic_cast<const HTTPStatusProviding*>(&failure))
            code = status->httpStatusCode();
    });
    return code;
}

} // namespace

// The follow-up gets a reference to this object while it is still being constructed. That works
// because dailyTimeFollowUp_ is the last member declared: the others already hold their initial
// values, and on destruction it goes before them.
PlanHomeSettings::PlanHomeSettings(PlanHomePort& home, QObject* parent)
    : QObject(parent), home_(home), dailyTimeFollowUp_(std::make_unique<PlanDailyTimeFollowUp>(home, *this))
{
}

// Defined here and not in the header, because deleting through the unique_ptr needs the full
// PlanDailyTimeFollowUp type, which the header only forward-declares.
PlanHomeSettings::~PlanHomeSettings() = default;

// The hours of the passed request are replaced in both cases: a budget of 90 minutes gives 1.5,
// and an unknown budget clears hours the caller had set. Dividing by 60.0 keeps the fraction that
// integer division would drop.
CoveragePreviewRequest PlanHomeSettings::withStudyBudgetHours(CoveragePreviewRequest request) const
{
    request.hours = studyBudgetMinutes_ ? std::optional(double(*studyBudgetMinutes_) / 60.0) : std::nullopt;
    return request;
}

// A separate flow lowers the flag after successFlash, so the save that calls this can finish and
// release the lock without waiting for the flash to end.
void PlanHomeSettings::pulseSaved()
{
    assign(scheduleUpdateJustSucceeded_, true);
    home_.spawn([context = home_.flowContext(this)] {
        context.clock->sleep(PlanHomePort::successFlash);
        onPart(context, [](PlanHomeSettings& part) { part.assign(part.scheduleUpdateJustSucceeded_, false); });
    });
}

// Test and set happen in one call on the object's thread, before a flow is spawned, so two quick
// taps cannot both get the lock. A refused call changes nothing; a granted one also clears the
// last error. With guardPlanActions a running recompute or progress reset refuses the write as
// well.
bool PlanHomeSettings::beginSettingsWrite(bool guardPlanActions)
{
    if (scheduleUpdatePending_ || (guardPlanActions && (home_.recomputePending() || home_.resetProgressPending())))
        return false;
    assign(scheduleUpdatePending_, true);
    setPlanSettingsError(std::nullopt);
    return true;
}

// To be called just by the write that got the lock. The flag records no owner, so a refused write
// calling this would unlock the one still running.
void PlanHomeSettings::endSettingsWrite() { assign(scheduleUpdatePending_, false); }

void PlanHomeSettings::setPlanSettingsError(std::optional<QString> text)
{
    assign(planSettingsError_, std::move(text));
}

void PlanHomeSettings::loadPlanSettings()
{
    // A load during a write could put older settings over the ones the write is about to store. A
    // skipped call also leaves the current error text alone.
    if (learningPlanSettingsLoadPending_ || scheduleUpdatePending_)
        return;
    assign(learningPlanSettingsLoadPending_, true);
    setPlanSettingsError(std::nullopt);
    home_.spawn([context = home_.flowContext(this)] {
        // A failed read becomes an empty value instead of leaving the flow as an exception, so the
        // step below still runs and lowers the pending flag.
        std::optional<LearningPlanSettingsSnapshot> settings;
        try {
            settings = context.repository->fetchLearningPlanSettings(context.setId);
        } catch (...) {
            checkCancellation();
        }
        onPart(context, [settings](PlanHomeSettings& model) {
            // On failure the settings loaded earlier stay in place and only the error text
            // changes. On success the conflict mark goes too, because the values shown are now
            // freshly read from the server.
            if (settings) {
                model.assign(model.learningPlanSettings_, settings);
                model.assign(model.learningPlanSettingsConflictDetected_, false);
            } else {
                model.setPlanSettingsError(planTr("Couldn't load the plan settings right now."));
            }
            model.assign(model.learningPlanSettingsLoadPending_, false);
        });
    });
}

// The callback carries no result: it runs after a successful read, a failed one, or none at all
// for lack of a repository, so the caller has to look at studyBudgetMinutes() itself.
void PlanHomeSettings::loadStudyBudget(std::function<void()> done)
{
    home_.spawn([context = home_.flowContext(this), done = std::move(done)] {
        loadStudyBudgetFlow(context);
        if (done)
            onPart(context, [&done](PlanHomeSettings&) { done(); });
    });
}

void PlanHomeSettings::loadStudyBudgetFlow(const FlowContext& context)
{
    // Also the follow-up of a budget write that goes on without the model: nothing is read then.
    const auto onboarding = whilePart(context, [](PlanHomeSettings& model) { return model.home_.dependencies().onboardingRepository; });
    // There are two ways to be empty: the outer optional when the object is gone, the inner
    // pointer when no onboarding repository is set.
    if (!onboarding || !*onboarding)
        return;
    std::optional<qint64> minutes;
    try {
        minutes = (*onboarding)->fetchStudyBudget();
    } catch (...) {
        checkCancellation();
    }
    // Without a value read, the budget known so far is kept and not cleared.
    if (minutes)
        whilePart(context, [minutes](PlanHomeSettings& model) {
            model.assign(model.studyBudgetMinutes_, minutes);
        });
}

std::optional<QString> PlanHomeSettings::coveragePreviewExamDate() const
{
    const std::optional<SubjectPlanSnapshot>& snapshot = home_.snapshot();
    if (!snapshot || !snapshot->milestones || snapshot->milestones->activePhase.value != SubjectPlanPhaseCase::coverage)
        return std::nullopt;
    if (!learningPlanSettings_ || !learningPlanSettings_->learningPlanConfig)
        return std::nullopt;
    const LearningPlanConfig& config = *learningPlanSettings_->learningPlanConfig;
    // Comparing with true means that a pure learning mode that is absent counts as off.
    if (config.pureLearningMode == true || !config.examDate)
        return std::nullopt;
    // The dates are compared as text, which orders them by day as long as both use the same
    // year-month-day form. Equality counts as too late: with the plan on the 12th, an exam on the
    // 12th gives none, while one on the 13th is returned.
    if (QString::compare(snapshot->date, *config.examDate, Qt::CaseSensitive) >= 0)
        return std::nullopt;
    return config.examDate;
}

// With any date in the config, or with no repository, done runs before this call returns, so a
// caller must be ready for it at once. Otherwise it runs later, after the read.
void PlanHomeSettings::loadAccountOnboarding(const std::optional<LearningPlanConfig>& config, OnboardingDatesDone done)
{
    const bool hasDates = config && (config->targetDate || config->reviewStartDate || config->examDate);
    const auto& onboardingRepository = home_.dependencies().onboardingRepository;
    if (hasDates || !onboardingRepository) {
        if (done)
            done(std::nullopt, std::nullopt, nullptr);
        return;
    }
    home_.spawn([context = home_.flowContext(this), onboarding = onboardingRepository, done] {
        // A failed read reaches done as two empty dates plus the exception. Answers without a
        // usable date give the same empty dates with a null failure, which is how the caller tells
        // the two apart.
        std::optional<OnboardingResponse> response;
        std::exception_ptr failure;
        try {
            response = onboarding->fetchOnboarding();
        } catch (...) {
            checkCancellation();
            failure = std::current_exception();
        }
        onPart(context, [response, failure, done, setId = context.setId](PlanHomeSettings& model) {
            std::optional<QString> examDate;
            std::optional<QString> reviewStartDate;
            const auto answers = response ? response->answers : std::nullopt;
            if (answers && answers->firstUploadedSetId == setId) {
                const QString today = PlannerStudyDay::dayKey(model.home_.platform().clock->now(), model.home_.platform().deviceTimeZone());
                // Keeps the smallest date strictly after today. With today the 10th and exams on
                // the 20th, the 10th and the 14th, the 20th is taken first, the 10th is skipped
                // and the 14th replaces the 20th.
                for (const OnboardingExam& exam : answers->upcomingExams)
                    if (exam.examDate > today && (!examDate || exam.examDate < *examDate))
                        examDate = exam.examDate;
                const auto& start = answers->reviewStartDate;
                // A review start counts only together with an exam date. For today the 10th and an
                // exam on the 14th, a start on the 12th or the 14th is kept, one on the 10th or
                // the 15th is dropped.
                if (examDate && start && *start > today && *start <= *examDate)
                    reviewStartDate = start;
            }
            if (done)
                done(examDate, reviewStartDate, failure);
        });
    });
}

std::optional<LearningPlanSettingsSnapshot> PlanHomeSettings::beginPlanSettingsSave()
{
    if (scheduleUpdatePending_ || home_.recomputePending() || home_.resetProgressPending())
        return std::nullopt;
    // Checked before the lock is taken, since without loaded settings there is no revision to
    // send. This refusal sets a text; the one for a busy lock above does not.
    if (!learningPlanSettings_) {
        setPlanSettingsError(planTr("Reload the latest plan settings before saving."));
        return std::nullopt;
    }
    // The result can be ignored: the same conditions were tested at the top of this method, on the
    // same thread.
    beginSettingsWrite(true);
    assign(scheduleUpdateJustSucceeded_, false);
    assign(learningPlanSettingsConflictDetected_, false);
    // Returned by value, so the flow keeps the settings the learner started from even after
    // learningPlanSettings_ is replaced. The conflict handling compares against that copy.
    return learningPlanSettings_;
}

void PlanHomeSettings::savePlanSettings(const LearningPlanConfigUpdate& update, bool preserveTodayTasks, SaveDone done)
{
    // Taken now, so a screen closed right after the tap still sends what it asked for.
    const std::optional<LearningPlanSettingsSnapshot> started = beginPlanSettingsSave();
    // A refused start still spawns the flow, so done reports false in the same way as for a failed
    // save. That path skips savePlanSettingsFlow and with it the release of a lock it never took.
    home_.spawnOutliving([context = home_.flowContext(this), flows = home_.flows(), started, update, preserveTodayTasks, done] {
        const bool saved = started && savePlanSettingsFlow(context, flows, *started, update, preserveTodayTasks);
        if (done)
            onPart(context, [done, saved](PlanHomeSettings&) { done(saved); });
    });
}

// Expects the lock to be held and releases it through finish. The result is false when saving
// failed, but also when the save went through and the recompute after it did not.
bool PlanHomeSettings::savePlanSettingsFlow(const FlowContext& context, const PlanHomeFlows& flows,
                                             const LearningPlanSettingsSnapshot& started,
                                             const LearningPlanConfigUpdate& update, bool preserveTodayTasks)
{
    // What the server held when the draft began, in the form of an update, so that a conflict can
    // show whether somebody else changed a setting or just the revision moved.
    const LearningPlanConfigUpdate baseline = LearningPlanConfigUpdate::fromConfig(started.learningPlanConfig);
    const bool changesHours = update.targetStudyHoursPerDay.has_value();
    qint64 revision = started.plannerInputRevision;
    bool retryLeft = true;
    // A missing error leaves planSettingsError_ as it is and does not clear it. That keeps the
    // text set by refreshAfterSettingsSave when the save worked but the recompute failed.
    const auto finish = [&context](std::optional<QString> error, bool conflict) {
        whilePart(context, [error, conflict](PlanHomeSettings& model) {
            if (conflict)
                model.assign(model.learningPlanSettingsConflictDetected_, true);
            if (error)
                model.setPlanSettingsError(error);
            model.endSettingsWrite();
        });
    };
    for (;;) {
        try {
            const LearningPlanSettingsSnapshot reply = context.repository->updateLearningPlanSettings(context.setId, revision, update);
            whilePart(context, [reply](PlanHomeSettings& model) {
                model.assign(model.learningPlanSettings_, std::optional(reply));
            });
            // Changed hours can alter the account's budget too, so it is read again before the
            // recompute. The follow-up starts after this plan's own recompute, and the lock is
            // released last.
            if (changesHours)
                loadStudyBudgetFlow(context);
            const bool refreshed = refreshAfterSettingsSave(context, flows, preserveTodayTasks);
            if (changesHours)
                whilePart(context, [](PlanHomeSettings& model) { model.scheduleDailyTimeFollowUp(); });
            finish(std::nullopt, false);
            return refreshed;
        } catch (const LearningPlanSettingsConflict& conflict) {
            // The server's current settings are stored first, whatever is decided below, so the
            // screen shows them even when the save gives up.
            const LearningPlanSettingsSnapshot current = conflict.current();
            whilePart(context, [current](PlanHomeSettings& model) {
                model.assign(model.learningPlanSettings_, std::optional(current));
            });
            const LearningPlanConfigUpdate server = LearningPlanConfigUpdate::fromConfig(current.learningPlanConfig);
            // This copy serves the comparison only; a resend sends the untouched update. Hours the
            // draft left empty are filled from the server, so leaving them out does not count as a
            // difference.
            LearningPlanConfigUpdate merged = update;
            if (!merged.targetStudyHoursPerDay)
                merged.targetStudyHoursPerDay = server.targetStudyHoursPerDay;
            if (update.reviewWeekday.served && current.learningPlanConfig
                && current.learningPlanConfig->reviewWeekday == update.reviewWeekday)
                merged.reviewWeekday = {};
            // The server already holds what was asked for, so nothing is sent again. The plan is
            // still recomputed, as after a normal save.
            if (merged == server) {
                const bool refreshed = refreshAfterSettingsSave(context, flows, preserveTodayTasks);
                finish(std::nullopt, false);
                return refreshed;
            }
            // Example: the draft began at revision 7 and the server is at 8 with equal settings.
            // The update goes out again with 8. If that conflicts too, retryLeft is false and the
            // learner is asked to review, which also keeps this loop from running on.
            if (retryLeft && server == baseline) {
                retryLeft = false;
                revision = current.plannerInputRevision;
                continue;
            }
            finish(planTr("Settings changed elsewhere. Review your draft, then reload or save again."), true);
            return false;
        } catch (...) {
            checkCancellation();
            // After a 400 the account's budget is read again before the failure text is set, so
            // the screen does not go on from an outdated value.
            if (httpStatusOf(std::current_exception()) == 400)
                loadStudyBudgetFlow(context);
            finish(FeatureLog::refusalOr(std::current_exception(), saveFailedText()), false);
            return false;
        }
    }
}

// Runs inside a write that holds the lock and leaves its release to the caller. False means that
// the recompute failed; by then the setting itself is already stored.
bool PlanHomeSettings::refreshAfterSettingsSave(const FlowContext& context, const PlanHomeFlows& flows,
                                                 bool preserveTodayTasks)
{
    // The recompute is what makes a saved setting count: it is sent whether or not the plan still
    // shows; only the re-read and the flash wait for it.
    std::optional<SubjectPlanSnapshot> plan;
    try {
        plan = context.repository->recompute(context.setId, true, preserveTodayTasks);
    } catch (...) {
        checkCancellation();
        whilePart(context, [](PlanHomeSettings& model) {
            model.setPlanSettingsError(planTr("Settings saved, but the plan couldn't refresh. Try recomputing."));
        });
        return false;
    }
    // The lambda returns a value just so that whilePart has something to wrap: has_value() then
    // tells whether the object was still there. An empty plan from the repository applies nothing
    // but still counts as shown.
    const bool shown = whilePart(context, [plan](PlanHomeSettings& model) {
                           if (plan)
                               model.home_.applySnapshot(plan, false);
                           return true;
                       }).has_value();
    // The recompute was accepted, so the write counts as complete even with no screen left to
    // refresh.
    if (!shown)
        return true;
    flows.refetch();
    whilePart(context, [](PlanHomeSettings& model) { model.pulseSaved(); });
    return true;
}

void PlanHomeSettings::updateStudyBudget(qint64 minutesPerDay, bool refreshPlan, SaveDone done)
{
    // Holds three cases for the flow: no value when the lock was refused, a null pointer when the
    // lock was taken but no repository exists, and a usable repository. The first must not release
    // the lock, the second must.
    std::optional<std::shared_ptr<OnboardingRepository>> onboarding;
    if (beginSettingsWrite(true)) {
        assign(scheduleUpdateJustSucceeded_, false);
        onboarding = home_.dependencies().onboardingRepository;
    }
    home_.spawnOutliving([context = home_.flowContext(this), flows = home_.flows(), onboarding, minutesPerDay, refreshPlan, done] {
        const auto report = [&context, &done](bool saved) {
            if (done)
                onPart(context, [done, saved](PlanHomeSettings&) { done(saved); });
        };
        if (!onboarding)
            return report(false);
        if (!*onboarding) {
            whilePart(context, [](PlanHomeSettings& model) { model.endSettingsWrite(); });
            return report(false);
        }
        qint64 stored = 0;
        try {
            stored = (*onboarding)->saveStudyBudget(minutesPerDay);
        } catch (...) {
            checkCancellation();
            whilePart(context, [](PlanHomeSettings& model) {
                model.setPlanSettingsError(saveFailedText());
                model.endSettingsWrite();
            });
            return report(false);
        }
        // Stores the minutes the repository returned, which may differ from those requested.
        whilePart(context, [stored](PlanHomeSettings& model) {
            model.assign(model.studyBudgetMinutes_, std::optional(stored));
        });
        // Without refreshPlan the result is true as soon as the budget is stored. With it, a
        // failed recompute reports false although the budget is saved, and the follow-up is
        // started in either case.
        const bool refreshed = !refreshPlan || refreshAfterSettingsSave(context, flows, true);
        whilePart(context, [](PlanHomeSettings& model) {
            model.scheduleDailyTimeFollowUp();
            model.endSettingsWrite();
        });
        report(refreshed);
    });
}

void PlanHomeSettings::saveNewCardsPerDay(qint64 count, SaveDone done)
{
    std::optional<LearningPlanSettingsSnapshot> started;
    // Only another settings write or missing settings hold this one back; a running recompute or
    // progress reset does not. Unlike a plan settings save, it does not recompute the plan
    // afterwards.
    if (!scheduleUpdatePending_ && learningPlanSettings_) {
        beginSettingsWrite(false);
        started = learningPlanSettings_;
    }
    home_.spawnOutliving([context = home_.flowContext(this), started, count, done] {
        const auto finish = [&context, &done](bool saved, std::optional<QString> error) {
            whilePart(context, [error](PlanHomeSettings& model) {
                if (error)
                    model.setPlanSettingsError(error);
                model.endSettingsWrite();
            });
            if (done)
                onPart(context, [saved, done](PlanHomeSettings&) { done(saved); });
        };
        // The lock was not taken here, so this path reports without going through finish, which
        // would release it.
        if (!started) {
            if (done)
                onPart(context, [done](PlanHomeSettings&) { done(false); });
            return;
        }
        // The count the learner saw when choosing a new one. Example: 20 was shown and 30 is asked
        // for. If a conflict returns 30, the wish is already met; 20 means just the revision
        // moved, so it is sent once more; 25 is somebody else's change and ends the save with a
        // message.
        const std::optional<qint64> startingCount = started->targetNewCardsPerDay;
        qint64 revision = started->plannerInputRevision;
        bool retryLeft = true;
        for (;;) {
            try {
                const LearningPlanSettingsSnapshot reply = context.repository->updateTargetNewCardsPerDay(context.setId, revision, count);
                whilePart(context, [reply](PlanHomeSettings& model) {
                    model.assign(model.learningPlanSettings_, std::optional(reply));
                });
                return finish(true, std::nullopt);
            } catch (const LearningPlanSettingsConflict& conflict) {
                const LearningPlanSettingsSnapshot current = conflict.current();
                whilePart(context, [current](PlanHomeSettings& model) {
                    model.assign(model.learningPlanSettings_, std::optional(current));
                });
                if (current.targetNewCardsPerDay == count)
                    return finish(true, std::nullopt);
                if (retryLeft && current.targetNewCardsPerDay == startingCount) {
                    retryLeft = false;
                    revision = current.plannerInputRevision;
                    continue;
                }
                return finish(false, planTr("New cards per day was changed elsewhere. The latest value is shown."));
            } catch (...) {
                checkCancellation();
                return finish(false, FeatureLog::refusalOr(std::current_exception(), planTr("Couldn't save new cards per day right now.")));
            }
        }
    });
}

void PlanHomeSettings::saveDailyStudyTime(std::optional<double> hours,
                                           const std::optional<QList<OnboardingPageRange>>& excludedParts, FailureTextDone done)
{
    DailyStudyTimeSave save{.hours = hours,
                            .excludedParts = excludedParts,
                            .onboarding = home_.dependencies().onboardingRepository};
    // Compared with the account's budget, not with the subject's settings.
    const std::optional<qint64>& budget = studyBudgetMinutes_;
    // Decides whether the hours need a settings write. With a budget of 90 minutes, 1.5 hours is
    // no change and 2.0 is one; with no hours given, a known budget is a change and an unknown one
    // is not.
    if (hours ? !budget || *hours != double(*budget) / 60.0 : budget.has_value()) {
        // Begins from the loaded config, so the other settings go out with the values they already
        // have.
        LearningPlanConfigUpdate update =
            LearningPlanConfigUpdate::fromConfig(learningPlanSettings_ ? learningPlanSettings_->learningPlanConfig : std::nullopt);
        update.targetStudyHoursPerDay = hours;
        save.hoursUpdate = update;
        // Taken before the flow is spawned. When it is refused, started stays empty while
        // hoursUpdate is set, and the flow reads that pair as a write that could not begin.
        save.started = beginPlanSettingsSave();
    }
    home_.spawnOutliving([context = home_.flowContext(this), flows = home_.flows(), save, done] {
        const std::optional<QString> failure = saveDailyStudyTimeFlow(context, flows, save);
        if (done)
            onPart(context, [done, failure](PlanHomeSettings&) { done(failure); });
    });
}

// Saves the hours first and the parts second, and gives up before the parts if the hours did not
// get through, so one failure text can speak for both.
std::optional<QString> PlanHomeSettings::saveDailyStudyTimeFlow(const FlowContext& context, const PlanHomeFlows& flows,
                                                                 const DailyStudyTimeSave& save)
{
    if (save.hoursUpdate) {
        if (!save.started || !savePlanSettingsFlow(context, flows, *save.started, *save.hoursUpdate, true)) {
            // A conflict may already carry the hours asked for.
            const bool heldAnyway = whilePart(context, [hours = save.hours](PlanHomeSettings& model) {
                                        // A false result from the save does not prove the hours
                                        // are missing: a failed recompute leaves them stored as
                                        // well. The settings now held decide, and if the object is
                                        // gone the answer is no.
                                        const auto& settings = model.learningPlanSettings_;
                                        return settings && settings->learningPlanConfig
                                            && settings->learningPlanConfig->targetStudyHoursPerDay == hours;
                                    }).value_or(false);
            if (!heldAnyway)
                return planTr("Your daily study time and parts were not saved. Try again.");
        }
    }
    // An empty optional means the parts were not touched. An empty list is a value and is sent.
    if (!save.excludedParts)
        return std::nullopt;
    if (save.onboarding) {
        try {
            save.onboarding->saveExcludedPageRanges(context.setId, *save.excludedParts);
        } catch (...) {
            checkCancellation();
            // A 400 gets its own text, because trying again with the same page ranges would not
            // help: the learner has to pick them anew.
            if (httpStatusOf(std::current_exception()) == 400)
                return planTr("Your files changed, so your parts were not saved. Close this and pick them again.");
            return planTr("Your parts were not saved. Try again.");
        }
    }
    flows.refetch();
    return std::nullopt;
}

const std::vector<std::chrono::nanoseconds>& PlanHomeSettings::republishRefetchDelays() const
{
    return dailyTimeFollowUp_->delays();
}

void PlanHomeSettings::scheduleDailyTimeFollowUp() { dailyTimeFollowUp_->start(); }

} // namespace sorvel

#include "moc_PlanHomeSettings.cpp"
