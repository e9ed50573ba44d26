/*
 * Saves and loads the settings that shape the plan, then brings the plan on show up to date.
 * scheduleUpdatePending_ is the gate shared by the writes: a write takes it in a model step, talks
 * to the repository inside its flow, and gives it back when it ends. Settings writes send the
 * revision they started from, and a conflict brings back the server's current settings to compare
 * with. After a successful change of the schedule the plan is recomputed and refetched, and a
 * change of daily time also starts a delayed follow-up that can outlast the write.
 */
#include "SorvelDomain/Core/HTTPStatusProviding.h"
#include "SorvelDomain/Core/PreferencesStore.h"
#include "SorvelDomain/Plan/PlannerTime.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelDomain/Repositories/OnboardingRepository.h"
#include "SorvelDomain/Repositories/SubjectPlanRepository.h"
#include "SorvelDomain/Foundation/ModelFlow.h"
#include "SorvelFeaturePlan/PlanHomeViewModel.h"
#include "SorvelFeaturePlan/PlanSnapshotCache.h"

#include <QCoreApplication>

// Plan settings, the account's study budget, new cards per day and the daily study time: writes
// guarded by the settings revision (a conflict that changes nothing the learner asked for settles
// by itself, one that only moved the revision is sent once more), and the re-reads that follow a
// change of the daily time until the server has republished the plan.
namespace sorvel {

namespace {

QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

QString saveFailedText() { return planTr("Couldn't save the plan settings right now. Your draft is still here."); }

// Finds the status through the HTTPStatusProviding interface. Other errors, such as a lost
// connection, give no value, so a comparison with 400 is simply false. The pointer must not be
// null.
std::optional<qint64> httpStatusOf(const std::exception_ptr& error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HTTPStatusProviding& status) {
        return status.httpStatusCode();
    } catch (...) {
        return std::nullopt;
    }
}

} // namespace

bool PlanHomeViewModel::beginSettingsWrite(bool guardPlanActions)
{
    // Testing and taking the gate belong in one model step, so two writes can't both pass. On
    // refusal nothing changes, not even the error text. With guardPlanActions false, a running
    // recompute or reset is no obstacle.
    if (scheduleUpdatePending_ || (guardPlanActions && (recomputePending_ || resetProgressPending_)))
        return false;
    assign(scheduleUpdatePending_, true, &PlanHomeViewModel::scheduleUpdatePendingChanged);
    setPlanSettingsError(std::nullopt);
    return true;
}

// Needed after each successful beginSettingsWrite, on failure paths too: while the gate is held,
// later writes, settings loads, recompute and reset are refused.
void PlanHomeViewModel::endSettingsWrite() { assign(scheduleUpdatePending_, false, &PlanHomeViewModel::scheduleUpdatePendingChanged); }

void PlanHomeViewModel::setPlanSettingsError(std::optional<QString> text)
{
    assign(planSettingsError_, std::move(text), &PlanHomeViewModel::planSettingsErrorChanged);
}

// ---- loads ----

void PlanHomeViewModel::loadPlanSettings()
{
    // A write stores the settings from its own reply, so a load at the same time could put older
    // ones over them.
    if (learningPlanSettingsLoadPending_ || scheduleUpdatePending_)
        return;
    assign(learningPlanSettingsLoadPending_, true, &PlanHomeViewModel::learningPlanSettingsLoadPendingChanged);
    setPlanSettingsError(std::nullopt);
    spawn([context = flowContext()] {
        std::optional<LearningPlanSettingsSnapshot> settings;
        try {
            settings = context.repository->fetchLearningPlanSettings(context.setId);
        } catch (...) {
            // A plain failure leaves settings empty, and the step below turns that into the error
            // text. The settings loaded earlier are kept.
            checkCancellation();
        }
        onModel(context.model, [settings](PlanHomeViewModel& model) {
            if (settings) {
                model.assign(model.learningPlanSettings_, settings, &PlanHomeViewModel::learningPlanSettingsChanged);
                // Freshly loaded settings carry the server's revision, so the earlier conflict no
                // longer stands in the way of a save.
                model.assign(model.learningPlanSettingsConflictDetected_, false,
                             &PlanHomeViewModel::learningPlanSettingsConflictDetectedChanged);
            } else {
                model.setPlanSettingsError(planTr("Couldn't load the plan settings right now."));
            }
            model.assign(model.learningPlanSettingsLoadPending_, false, &PlanHomeViewModel::learningPlanSettingsLoadPendingChanged);
        });
    });
}

void PlanHomeViewModel::loadStudyBudget(std::function<void()> done)
{
    spawn([context = flowContext(), done = std::move(done)] {
        loadStudyBudgetFlow(context);
        // Called after a failed read as well, since loadStudyBudgetFlow reports no error.
        if (done)
            onModel(context.model, [&done](PlanHomeViewModel&) { done(); });
    });
}

void PlanHomeViewModel::loadStudyBudgetFlow(const FlowContext& context)
{
    // The dependency belongs to the model, so it is fetched in a model step and then used from the
    // flow. Without an onboarding repository the budget stays as it is.
    const auto onboarding = onModel(context.model, [](PlanHomeViewModel& model) { return model.dependencies_.onboardingRepository; });
    if (!onboarding)
        return;
    std::optional<qint64> minutes;
    try {
        minutes = onboarding->fetchStudyBudget();
    } catch (...) {
        checkCancellation();
    }
    // A failed read keeps the last known budget instead of clearing it, which matters because
    // saveDailyStudyTimeFlow compares against it.
    if (minutes)
        onModel(context.model, [minutes](PlanHomeViewModel& model) {
            model.assign(model.studyBudgetMinutes_, minutes, &PlanHomeViewModel::studyBudgetMinutesChanged);
        });
}

std::optional<QString> PlanHomeViewModel::coveragePreviewExamDate() const
{
    // Gives a date only if the plan is in its coverage phase, the settings hold an exam date, pure
    // learning is off and the exam still lies ahead of the plan's own day.
    if (!snapshot_ || !snapshot_->milestones || snapshot_->milestones->activePhase.value != SubjectPlanPhaseCase::coverage)
        return std::nullopt;
    if (!learningPlanSettings_ || !learningPlanSettings_->learningPlanConfig)
        return std::nullopt;
    const LearningPlanConfig& config = *learningPlanSettings_->learningPlanConfig;
    if (config.pureLearningMode == true || !config.examDate)
        return std::nullopt;
    // Compared as text, which follows the calendar only for year-first, zero-padded dates. A plan
    // of 2030-03-10 with an exam on 2030-03-12 passes; on 2030-03-12 itself there is nothing left
    // to preview.
    if (QString::compare(snapshot_->date, *config.examDate, Qt::CaseSensitive) >= 0)
        return std::nullopt;
    return config.examDate;
}

void PlanHomeViewModel::loadAccountOnboarding(const std::optional<LearningPlanConfig>& config, OnboardingDatesDone done)
{
    // A single date in the settings is enough to leave the account's answers out. In that case
    // done runs at once, before this method returns; otherwise it runs later from the flow, so
    // callers must cope with both.
    const bool hasDates = config && (config->targetDate || config->reviewStartDate || config->examDate);
    if (hasDates || !dependencies_.onboardingRepository) {
        if (done)
            done(std::nullopt, std::nullopt, nullptr);
        return;
    }
    spawn([context = flowContext(), onboarding = dependencies_.onboardingRepository, done] {
        std::optional<OnboardingResponse> response;
        std::exception_ptr failure;
        try {
            response = onboarding->fetchOnboarding();
        } catch (...) {
            checkCancellation();
            // The error is handed to done with two empty dates, so the caller can tell a failed
            // read from answers that have no dates.
            failure = std::current_exception();
        }
        onModel(context.model, [response, failure, done, setId = context.setId](PlanHomeViewModel& model) {
            std::optional<QString> examDate;
            std::optional<QString> reviewStartDate;
            const auto answers = response ? response->answers() : std::nullopt;
            // The answers were given for the first uploaded set. For another set they are ignored
            // and done gets empty dates without an error.
            if (answers && answers->firstUploadedSetId() == setId) {
                const QString today = PlannerStudyDay::dayKey(model.platform_.clock->now(), model.platform_.deviceTimeZone());
                // Picks the nearest date after today. If today is 2030-03-10, then 2030-03-10,
                // 2030-03-20 and 2030-03-15 give 2030-03-15, as today itself doesn't count.
                for (const QString& date : answers->upcomingExamDates())
                    if (date > today && (!examDate || date < *examDate))
                        examDate = date;
                const auto start = answers->reviewStartDate();
                // A review start needs an exam date to go with it, and must lie after today and no
                // later than the exam. For an exam on 2030-03-15 a start on that day is kept and
                // one on 2030-03-16 is dropped.
                if (examDate && start && *start > today && *start <= *examDate)
                    reviewStartDate = start;
            }
            if (done)
                done(examDate, reviewStartDate, failure);
        });
    });
}

// ---- writes ----

void PlanHomeViewModel::savePlanSettings(const LearningPlanConfigUpdate& update, bool preserveTodayTasks, SaveDone done)
{
    // done gets false for a write that was refused or failed, but also when the settings were
    // saved and only the recompute after it failed.
    spawn([context = flowContext(), update, preserveTodayTasks, done] {
        const bool saved = savePlanSettingsFlow(context, update, preserveTodayTasks);
        if (done)
            onModel(context.model, [done, saved](PlanHomeViewModel&) { done(saved); });
    });
}

bool PlanHomeViewModel::savePlanSettingsFlow(const FlowContext& context, const LearningPlanConfigUpdate& update,
                                             bool preserveTodayTasks)
{
    // Checks, gate and starting settings are handled in one model step, so nothing can slip in
    // between. A busy gate refuses silently, while missing settings leave an error text, since
    // there is no revision to send.
    const auto started = onModel(context.model, [](PlanHomeViewModel& model) -> std::optional<LearningPlanSettingsSnapshot> {
        if (model.scheduleUpdatePending_ || model.recomputePending_ || model.resetProgressPending_)
            return std::nullopt;
        if (!model.learningPlanSettings_) {
            model.setPlanSettingsError(planTr("Reload the latest plan settings before saving."));
            return std::nullopt;
        }
        // The result can be ignored: the same three flags were checked just above in this step.
        model.beginSettingsWrite(true);
        model.assign(model.scheduleUpdateJustSucceeded_, false, &PlanHomeViewModel::scheduleUpdateJustSucceededChanged);
        model.assign(model.learningPlanSettingsConflictDetected_, false,
                     &PlanHomeViewModel::learningPlanSettingsConflictDetectedChanged);
        return model.learningPlanSettings_;
    });
    if (!started)
        return false;
    // The settings as they were when the save began, in the same form as the update, so a conflict
    // can show whether the server's values moved or just its revision.
    const LearningPlanConfigUpdate baseline = LearningPlanConfigUpdate::fromConfig(started->learningPlanConfig);
    const bool changesHours = update.targetStudyHoursPerDay.has_value();
    qint64 revision = started->plannerInputRevision;
    bool retryLeft = true;
    // The shared way out once the gate is taken. An empty error doesn't clear the text, so the
    // message that refreshAfterSettingsSave left about a failed refresh survives.
    const auto finish = [&context](std::optional<QString> error, bool conflict) {
        onModel(context.model, [error, conflict](PlanHomeViewModel& model) {
            if (conflict)
                model.assign(model.learningPlanSettingsConflictDetected_, true,
                             &PlanHomeViewModel::learningPlanSettingsConflictDetectedChanged);
            if (error)
                model.setPlanSettingsError(error);
            model.endSettingsWrite();
        });
    };
    // Goes round at most twice: the sole continue uses up retryLeft.
    for (;;) {
        try {
            const LearningPlanSettingsSnapshot reply = context.repository->updateLearningPlanSettings(context.setId, revision, update);
            onModel(context.model, [reply](PlanHomeViewModel& model) {
                model.assign(model.learningPlanSettings_, std::optional(reply), &PlanHomeViewModel::learningPlanSettingsChanged);
            });
            // The account's budget is read again because saveDailyStudyTimeFlow decides by it
            // whether the hours changed.
            if (changesHours)
                loadStudyBudgetFlow(context);
            const bool refreshed = refreshAfterSettingsSave(context, preserveTodayTasks);
            // Comes after the refresh, so the follow-up takes the refreshed plan as its baseline
            // and waits for a newer one.
            if (changesHours)
                onModel(context.model, [](PlanHomeViewModel& model) { model.scheduleDailyTimeFollowUp(); });
            finish(std::nullopt, false);
            return refreshed;
        } catch (const LearningPlanSettingsConflict& conflict) {
            // The server's settings are stored whatever the outcome, so the view shows them and
            // the next save starts from their revision.
            const LearningPlanSettingsSnapshot current = conflict.current();
            onModel(context.model, [current](PlanHomeViewModel& model) {
                model.assign(model.learningPlanSettings_, std::optional(current), &PlanHomeViewModel::learningPlanSettingsChanged);
            });
            const LearningPlanConfigUpdate server = LearningPlanConfigUpdate::fromConfig(current.learningPlanConfig);
            LearningPlanConfigUpdate merged = update;
            // An update without hours didn't ask for any, so the server's value is filled in. If
            // the server holds 2 hours, merged gets 2 as well, and the hours can't count as a
            // difference.
            if (!merged.targetStudyHoursPerDay)
                merged.targetStudyHoursPerDay = server.targetStudyHoursPerDay;
            // A review day that the server already holds is reset before the comparison, as there
            // is nothing left to ask for.
            if (update.reviewWeekday.served && current.learningPlanConfig
                && current.learningPlanConfig->reviewWeekday == update.reviewWeekday)
                merged.reviewWeekday = {};
            // Everything asked for is already on the server, so no second write is sent. The plan
            // is still recomputed, because the one on show may predate these settings.
            if (merged == server) {
                const bool refreshed = refreshAfterSettingsSave(context, preserveTodayTasks);
                finish(std::nullopt, false);
                return refreshed;
            }
            // Sent at revision 7 and answered with 8 but the same values as at the start, the
            // update goes out again with 8. If the values differ, or this is the second conflict,
            // the learner has to decide, so that someone else's change isn't overwritten unseen.
            if (retryLeft && server == baseline) {
                retryLeft = false;
                revision = current.plannerInputRevision;
                continue;
            }
            finish(planTr("Settings changed elsewhere. Review your draft, then reload or save again."), true);
            return false;
        } catch (...) {
            checkCancellation();
            // After a 400 the budget is read again while the gate is still held, so the view has
            // the account's stored value by the time the failure shows.
            if (httpStatusOf(std::current_exception()) == 400)
                loadStudyBudgetFlow(context);
            finish(saveFailedText(), false);
            return false;
        }
    }
}

bool PlanHomeViewModel::refreshAfterSettingsSave(const FlowContext& context, bool preserveTodayTasks)
{
    std::optional<SubjectPlanSnapshot> plan;
    try {
        // Runs while the caller still holds the gate. A false result means the settings are stored
        // but the plan on show may not match them yet.
        plan = context.repository->recompute(context.setId, true, preserveTodayTasks);
    } catch (...) {
        checkCancellation();
        onModel(context.model, [](PlanHomeViewModel& model) {
            model.setPlanSettingsError(planTr("Settings saved, but the plan couldn't refresh. Try recomputing."));
        });
        return false;
    }
    // A recompute may answer without a plan. That is no failure; the refetch below then has to
    // bring the new one.
    if (plan)
        onModel(context.model, [plan](PlanHomeViewModel& model) { model.applySnapshot(plan, false); });
    refetchFlow(context);
    onModel(context.model, [](PlanHomeViewModel& model) {
        model.pulse(&PlanHomeViewModel::scheduleUpdateJustSucceeded_, &PlanHomeViewModel::scheduleUpdateJustSucceededChanged);
    });
    return true;
}

// Writes the account's budget through the onboarding repository. No settings revision is sent
// here, so there is no conflict to settle.
void PlanHomeViewModel::updateStudyBudget(qint64 minutesPerDay, bool refreshPlan, SaveDone done)
{
    spawn([context = flowContext(), minutesPerDay, refreshPlan, done] {
        // Two layers with different meanings: an empty outer value says the gate was refused,
        // while a null pointer inside says the gate was taken but there is no repository. Only the
        // second case has to give the gate back.
        const auto onboarding = onModel(context.model, [](PlanHomeViewModel& model) -> std::optional<std::shared_ptr<OnboardingRepository>> {
            if (!model.beginSettingsWrite(true))
                return std::nullopt;
            model.assign(model.scheduleUpdateJustSucceeded_, false, &PlanHomeViewModel::scheduleUpdateJustSucceededChanged);
            return model.dependencies_.onboardingRepository;
        });
        const auto report = [&context, &done](bool saved) {
            if (done)
                onModel(context.model, [done, saved](PlanHomeViewModel&) { done(saved); });
        };
        if (!onboarding)
            return report(false);
        if (!*onboarding) {
            onModel(context.model, [](PlanHomeViewModel& model) { model.endSettingsWrite(); });
            return report(false);
        }
        // The value the repository returns is shown, not the one asked for, as the two may differ.
        qint64 stored = 0;
        try {
            stored = (*onboarding)->saveStudyBudget(minutesPerDay);
        } catch (...) {
            checkCancellation();
            onModel(context.model, [](PlanHomeViewModel& model) {
                model.setPlanSettingsError(saveFailedText());
                model.endSettingsWrite();
            });
            return report(false);
        }
        onModel(context.model, [stored](PlanHomeViewModel& model) {
            model.assign(model.studyBudgetMinutes_, std::optional(stored), &PlanHomeViewModel::studyBudgetMinutesChanged);
        });
        // Without a requested refresh the stored budget alone counts as success. With one, done
        // reports whether the recompute went through.
        const bool refreshed = !refreshPlan || refreshAfterSettingsSave(context, true);
        onModel(context.model, [](PlanHomeViewModel& model) {
            // Follows the refresh for the sake of its baseline, and runs even if that refresh
            // failed, so the plan can still catch up.
            model.scheduleDailyTimeFollowUp();
            model.endSettingsWrite();
        });
        report(refreshed);
    });
}

void PlanHomeViewModel::saveNewCardsPerDay(qint64 count, SaveDone done)
{
    spawn([context = flowContext(), count, done] {
        const auto started = onModel(context.model, [](PlanHomeViewModel& model) -> std::optional<LearningPlanSettingsSnapshot> {
            // Refusal is silent here: done gets false, but no error text is set, even if the
            // settings were never loaded.
            if (model.scheduleUpdatePending_ || !model.learningPlanSettings_)
                return std::nullopt;
            // A recompute or reset under way doesn't hold up this write, which isn't followed by a
            // recompute of its own.
            model.beginSettingsWrite(false);
            return model.learningPlanSettings_;
        });
        const auto finish = [&context, &done](bool saved, std::optional<QString> error) {
            onModel(context.model, [saved, error, done](PlanHomeViewModel& model) {
                if (error)
                    model.setPlanSettingsError(error);
                // The gate opens before done runs, so done can start another write straight away.
                model.endSettingsWrite();
                if (done)
                    done(saved);
            });
        };
        if (!started) {
            if (done)
                onModel(context.model, [done](PlanHomeViewModel&) { done(false); });
            return;
        }
        // The count before the write. On a conflict it shows whether somebody else changed this
        // value or something else in the settings.
        const std::optional<qint64> startingCount = started->targetNewCardsPerDay;
        qint64 revision = started->plannerInputRevision;
        bool retryLeft = true;
        for (;;) {
            try {
                const LearningPlanSettingsSnapshot reply = context.repository->updateTargetNewCardsPerDay(context.setId, revision, count);
                onModel(context.model, [reply](PlanHomeViewModel& model) {
                    model.assign(model.learningPlanSettings_, std::optional(reply), &PlanHomeViewModel::learningPlanSettingsChanged);
                });
                return finish(true, std::nullopt);
            } catch (const LearningPlanSettingsConflict& conflict) {
                const LearningPlanSettingsSnapshot current = conflict.current();
                onModel(context.model, [current](PlanHomeViewModel& model) {
                    model.assign(model.learningPlanSettings_, std::optional(current), &PlanHomeViewModel::learningPlanSettingsChanged);
                });
                // Compares this one value and ignores other settings. Going from 20 to 30, a
                // conflict that reports 30 is a success, one that still reports 20 is sent once
                // more with the new revision, and one that reports 25 ends with the message.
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
                return finish(false, planTr("Couldn't save new cards per day right now."));
            }
        }
    });
}

void PlanHomeViewModel::saveDailyStudyTime(std::optional<double> hours,
                                           const std::optional<QList<OnboardingPageRange>>& excludedParts, FailureTextDone done)
{
    spawn([context = flowContext(), hours, excludedParts, done] {
        // The outcome is a text to show, and no value means success.
        const std::optional<QString> failure = saveDailyStudyTimeFlow(context, hours, excludedParts);
        if (done)
            onModel(context.model, [done, failure](PlanHomeViewModel&) { done(failure); });
    });
}

std::optional<QString> PlanHomeViewModel::saveDailyStudyTimeFlow(const FlowContext& context, std::optional<double> hours,
                                                                 const std::optional<QList<OnboardingPageRange>>& excludedParts)
{
    // One consistent view of the model for the whole flow, copied in a single step so that the
    // flow doesn't read model fields from outside.
    struct Known {
        std::optional<qint64> budget;
        std::optional<LearningPlanConfig> config;
        std::shared_ptr<OnboardingRepository> onboarding;
    };
    const Known known = onModel(context.model, [](PlanHomeViewModel& model) {
        return Known{model.studyBudgetMinutes_,
                     model.learningPlanSettings_ ? model.learningPlanSettings_->learningPlanConfig : std::nullopt,
                     model.dependencies_.onboardingRepository};
    });
    // Compared with the account's budget, not with the subject's settings.
    const bool hoursChanged = hours ? !known.budget || *hours != double(*known.budget) / 60.0 : known.budget.has_value();
    // The budget is in minutes and hours is a fraction: with 90 known, 1.5 is no change and 2 is.
    // Hours with no known budget count as a change, and so do empty hours when a budget is known.
    if (hoursChanged) {
        // Starts from the known settings, so the fields the learner didn't touch go out with their
        // present values.
        LearningPlanConfigUpdate update = LearningPlanConfigUpdate::fromConfig(known.config);
        update.targetStudyHoursPerDay = hours;
        // False also covers a save that worked but whose recompute failed. The stored reply then
        // holds the hours asked for, so the flow goes on to the parts instead of reporting them as
        // unsaved.
        if (!savePlanSettingsFlow(context, update, true)) {
            // A conflict may already carry the hours asked for.
            const bool heldAnyway = onModel(context.model, [hours](PlanHomeViewModel& model) {
                const auto& settings = model.learningPlanSettings_;
                return settings && settings->learningPlanConfig && settings->learningPlanConfig->targetStudyHoursPerDay == hours;
            });
            if (!heldAnyway)
                return planTr("Your daily study time and parts were not saved. Try again.");
        }
    }
    // No value means the parts weren't edited. An empty list is an edit and is sent on.
    if (!excludedParts)
        return std::nullopt;
    if (known.onboarding) {
        try {
            known.onboarding->saveExcludedPageRanges(context.setId, *excludedParts);
        } catch (...) {
            checkCancellation();
            // A 400 is taken to mean that the page ranges no longer fit the files, so the learner
            // is told to pick again; for other errors trying again may help. The hours saved above
            // stay saved in both cases.
            if (httpStatusOf(std::current_exception()) == 400)
                return planTr("Your files changed, so your parts were not saved. Close this and pick them again.");
            return planTr("Your parts were not saved. Try again.");
        }
    }
    // Brings in the plan as it is after the parts were stored. A failure is swallowed and the save
    // still counts.
    refetchFlow(context);
    return std::nullopt;
}

// ---- follow-up ----

void PlanHomeViewModel::scheduleDailyTimeFollowUp()
{
    // Fixed now, before the waits, so that later reads are measured against the plan the learner
    // saw when the write ended.
    const std::optional<ProjectionKey> baseline = snapshot_ ? std::optional(ProjectionKey::of(*snapshot_)) : std::nullopt;
    // A newer change replaces the follow-up of the last one, which would otherwise compare with an
    // outdated baseline.
    dailyTimeFollowUpTask_.cancel();
    dailyTimeFollowUpTask_ = spawn([context = flowContext(), delays = republishRefetchDelays_, baseline] {
        runDailyTimeFollowUp(context, delays, baseline);
    });
}

void PlanHomeViewModel::runDailyTimeFollowUp(const FlowContext& context, std::vector<std::chrono::nanoseconds> delays,
                                             std::optional<ProjectionKey> baseline)
{
    // The daily time belongs to the account, so the other subjects are recomputed too. This comes
    // before the first wait and so pushes back the reads below.
    recomputeOtherSubjects(context);
    // Each delay starts after the previous read: 2 s and 5 s would give reads at about 2 s and 7
    // s, plus the time the requests take. When the delays run out the follow-up ends without an
    // error.
    for (const std::chrono::nanoseconds delay : delays) {
        context.clock->sleep(delay);
        checkCancellation();
        std::optional<SubjectPlanSnapshot> plan;
        try {
            plan = context.repository->fetchPlanWithBarrier(context.setId, false).snapshot;
        } catch (...) {
            // A failed read uses up its delay, and the loop goes on with the next one.
            checkCancellation();
        }
        // The key comes from the plan in the model, not from the reply, so a newer plan that the
        // watch delivered during the wait ends the follow-up as well.
        const std::optional<ProjectionKey> shown = onModel(context.model, [plan](PlanHomeViewModel& model) -> std::optional<ProjectionKey> {
            if (plan)
                model.applySnapshot(plan, false);
            return model.snapshot_ ? std::optional(ProjectionKey::of(*model.snapshot_)) : std::nullopt;
        });
        if (!shown)
            continue;
        // The key must be greater than the baseline; an equal one means the server hasn't
        // republished yet. If there was no plan at the start, the first one to appear is enough.
        if (!baseline || *shown > *baseline)
            return;
    }
}

void PlanHomeViewModel::recomputeOtherSubjects(const FlowContext& context)
{
    const auto subjects = onModel(context.model, [](PlanHomeViewModel& model) { return model.dependencies_.flashcardSetsRepository; });
    if (!subjects)
        return;
    QList<FlashcardSet> sets;
    try {
        sets = subjects->fetchFlashcardSets();
    } catch (...) {
        // Without the list there is nothing to go through. The caller carries on with the reads
        // for its own subject.
        checkCancellation();
        return;
    }
    for (const FlashcardSet& set : sets) {
        // The current subject is left to the caller, and sets without a learning plan
        // configuration have nothing to recompute.
        if (set.id == context.setId || !set.learningPlanConfig)
            continue;
        // Removed before the recompute, so the cached plan with the old daily time is gone even if
        // the request below fails.
        onModel(context.model, [id = set.id](PlanHomeViewModel& model) {
            if (model.dependencies_.preferences)
                removeCachedPlanSnapshot(*model.dependencies_.preferences, id, model.dependencies_.userId);
        });
        try {
            // The returned plan isn't used, as this model shows another subject. A failure for one
            // subject doesn't stop the rest.
            context.repository->recompute(set.id, true, true);
        } catch (...) {
            checkCancellation();
        }
    }
}

} // namespace sorvel
