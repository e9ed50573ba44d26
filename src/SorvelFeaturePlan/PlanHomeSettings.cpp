#include "SorvelFeaturePlan/PlanHomeSettings.h"
#include "SorvelDomain/Foundation/Error.h"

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

QString planTr(const char* text) { return QCoreApplication::translate("Plan", text); }

QString saveFailedText() { return planTr("Couldn't save the plan settings right now. Your draft is still here."); }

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

PlanHomeSettings::PlanHomeSettings(PlanHomePort& home, QObject* parent)
    : QObject(parent), home_(home), dailyTimeFollowUp_(std::make_unique<PlanDailyTimeFollowUp>(home, *this))
{
}

PlanHomeSettings::~PlanHomeSettings() = default;

CoveragePreviewRequest PlanHomeSettings::withStudyBudgetHours(CoveragePreviewRequest request) const
{
    request.hours = studyBudgetMinutes_ ? std::optional(double(*studyBudgetMinutes_) / 60.0) : std::nullopt;
    return request;
}

void PlanHomeSettings::pulseSaved()
{
    assign(scheduleUpdateJustSucceeded_, true);
    home_.spawn([context = home_.flowContext(this)] {
        context.clock->sleep(PlanHomePort::successFlash);
        onPart(context, [](PlanHomeSettings& part) { part.assign(part.scheduleUpdateJustSucceeded_, false); });
    });
}

bool PlanHomeSettings::beginSettingsWrite(bool guardPlanActions)
{
    if (scheduleUpdatePending_ || (guardPlanActions && (home_.recomputePending() || home_.resetProgressPending())))
        return false;
    assign(scheduleUpdatePending_, true);
    setPlanSettingsError(std::nullopt);
    return true;
}

void PlanHomeSettings::endSettingsWrite() { assign(scheduleUpdatePending_, false); }

void PlanHomeSettings::setPlanSettingsError(std::optional<QString> text)
{
    assign(planSettingsError_, std::move(text));
}

void PlanHomeSettings::loadPlanSettings()
{
    if (learningPlanSettingsLoadPending_ || scheduleUpdatePending_)
        return;
    assign(learningPlanSettingsLoadPending_, true);
    setPlanSettingsError(std::nullopt);
    home_.spawn([context = home_.flowContext(this)] {
        std::optional<LearningPlanSettingsSnapshot> settings;
        try {
            settings = context.repository->fetchLearningPlanSettings(context.setId);
        } catch (...) {
            checkCancellation();
        }
        onPart(context, [settings](PlanHomeSettings& model) {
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
    const auto onboarding = onPart(context, [](PlanHomeSettings& model) { return model.home_.dependencies().onboardingRepository; });
    if (!onboarding)
        return;
    std::optional<qint64> minutes;
    try {
        minutes = onboarding->fetchStudyBudget();
    } catch (...) {
        checkCancellation();
    }
    if (minutes)
        onPart(context, [minutes](PlanHomeSettings& model) {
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
    if (config.pureLearningMode == true || !config.examDate)
        return std::nullopt;
    if (QString::compare(snapshot->date, *config.examDate, Qt::CaseSensitive) >= 0)
        return std::nullopt;
    return config.examDate;
}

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
                for (const OnboardingExam& exam : answers->upcomingExams)
                    if (exam.examDate > today && (!examDate || exam.examDate < *examDate))
                        examDate = exam.examDate;
                const auto& start = answers->reviewStartDate;
                if (examDate && start && *start > today && *start <= *examDate)
                    reviewStartDate = start;
            }
            if (done)
                done(examDate, reviewStartDate, failure);
        });
    });
}

void PlanHomeSettings::savePlanSettings(const LearningPlanConfigUpdate& update, bool preserveTodayTasks, SaveDone done)
{
    home_.spawn([context = home_.flowContext(this), flows = home_.flows(), update, preserveTodayTasks, done] {
        const bool saved = savePlanSettingsFlow(context, flows, update, preserveTodayTasks);
        if (done)
            onPart(context, [done, saved](PlanHomeSettings&) { done(saved); });
    });
}

bool PlanHomeSettings::savePlanSettingsFlow(const FlowContext& context, const PlanHomeFlows& flows,
                                             const LearningPlanConfigUpdate& update, bool preserveTodayTasks)
{
    const auto started = onPart(context, [](PlanHomeSettings& model) -> std::optional<LearningPlanSettingsSnapshot> {
        if (model.scheduleUpdatePending_ || model.home_.recomputePending() || model.home_.resetProgressPending())
            return std::nullopt;
        if (!model.learningPlanSettings_) {
            model.setPlanSettingsError(planTr("Reload the latest plan settings before saving."));
            return std::nullopt;
        }
        model.beginSettingsWrite(true);
        model.assign(model.scheduleUpdateJustSucceeded_, false);
        model.assign(model.learningPlanSettingsConflictDetected_, false);
        return model.learningPlanSettings_;
    });
    if (!started)
        return false;
    const LearningPlanConfigUpdate baseline = LearningPlanConfigUpdate::fromConfig(started->learningPlanConfig);
    const bool changesHours = update.targetStudyHoursPerDay.has_value();
    qint64 revision = started->plannerInputRevision;
    bool retryLeft = true;
    const auto finish = [&context](std::optional<QString> error, bool conflict) {
        onPart(context, [error, conflict](PlanHomeSettings& model) {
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
            onPart(context, [reply](PlanHomeSettings& model) {
                model.assign(model.learningPlanSettings_, std::optional(reply));
            });
            if (changesHours)
                loadStudyBudgetFlow(context);
            const bool refreshed = refreshAfterSettingsSave(context, flows, preserveTodayTasks);
            if (changesHours)
                onPart(context, [](PlanHomeSettings& model) { model.scheduleDailyTimeFollowUp(); });
            finish(std::nullopt, false);
            return refreshed;
        } catch (const LearningPlanSettingsConflict& conflict) {
            const LearningPlanSettingsSnapshot current = conflict.current();
            onPart(context, [current](PlanHomeSettings& model) {
                model.assign(model.learningPlanSettings_, std::optional(current));
            });
            const LearningPlanConfigUpdate server = LearningPlanConfigUpdate::fromConfig(current.learningPlanConfig);
            LearningPlanConfigUpdate merged = update;
            if (!merged.targetStudyHoursPerDay)
                merged.targetStudyHoursPerDay = server.targetStudyHoursPerDay;
            if (update.reviewWeekday.served && current.learningPlanConfig
                && current.learningPlanConfig->reviewWeekday == update.reviewWeekday)
                merged.reviewWeekday = {};
            if (merged == server) {
                const bool refreshed = refreshAfterSettingsSave(context, flows, preserveTodayTasks);
                finish(std::nullopt, false);
                return refreshed;
            }
            if (retryLeft && server == baseline) {
                retryLeft = false;
                revision = current.plannerInputRevision;
                continue;
            }
            finish(planTr("Settings changed elsewhere. Review your draft, then reload or save again."), true);
            return false;
        } catch (...) {
            checkCancellation();
            if (httpStatusOf(std::current_exception()) == 400)
                loadStudyBudgetFlow(context);
            finish(saveFailedText(), false);
            return false;
        }
    }
}

bool PlanHomeSettings::refreshAfterSettingsSave(const FlowContext& context, const PlanHomeFlows& flows,
                                                 bool preserveTodayTasks)
{
    std::optional<SubjectPlanSnapshot> plan;
    try {
        plan = context.repository->recompute(context.setId, true, preserveTodayTasks);
    } catch (...) {
        checkCancellation();
        onPart(context, [](PlanHomeSettings& model) {
            model.setPlanSettingsError(planTr("Settings saved, but the plan couldn't refresh. Try recomputing."));
        });
        return false;
    }
    if (plan)
        onPart(context, [plan](PlanHomeSettings& model) { model.home_.applySnapshot(plan, false); });
    flows.refetch();
    onPart(context, [](PlanHomeSettings& model) { model.pulseSaved(); });
    return true;
}

void PlanHomeSettings::updateStudyBudget(qint64 minutesPerDay, bool refreshPlan, SaveDone done)
{
    home_.spawn([context = home_.flowContext(this), flows = home_.flows(), minutesPerDay, refreshPlan, done] {
        const auto onboarding = onPart(context, [](PlanHomeSettings& model) -> std::optional<std::shared_ptr<OnboardingRepository>> {
            if (!model.beginSettingsWrite(true))
                return std::nullopt;
            model.assign(model.scheduleUpdateJustSucceeded_, false);
            return model.home_.dependencies().onboardingRepository;
        });
        const auto report = [&context, &done](bool saved) {
            if (done)
                onPart(context, [done, saved](PlanHomeSettings&) { done(saved); });
        };
        if (!onboarding)
            return report(false);
        if (!*onboarding) {
            onPart(context, [](PlanHomeSettings& model) { model.endSettingsWrite(); });
            return report(false);
        }
        qint64 stored = 0;
        try {
            stored = (*onboarding)->saveStudyBudget(minutesPerDay);
        } catch (...) {
            checkCancellation();
            onPart(context, [](PlanHomeSettings& model) {
                model.setPlanSettingsError(saveFailedText());
                model.endSettingsWrite();
            });
            return report(false);
        }
        onPart(context, [stored](PlanHomeSettings& model) {
            model.assign(model.studyBudgetMinutes_, std::optional(stored));
        });
        const bool refreshed = !refreshPlan || refreshAfterSettingsSave(context, flows, true);
        onPart(context, [](PlanHomeSettings& model) {
            model.scheduleDailyTimeFollowUp();
            model.endSettingsWrite();
        });
        report(refreshed);
    });
}

void PlanHomeSettings::saveNewCardsPerDay(qint64 count, SaveDone done)
{
    home_.spawn([context = home_.flowContext(this), count, done] {
        const auto started = onPart(context, [](PlanHomeSettings& model) -> std::optional<LearningPlanSettingsSnapshot> {
            if (model.scheduleUpdatePending_ || !model.learningPlanSettings_)
                return std::nullopt;
            model.beginSettingsWrite(false);
            return model.learningPlanSettings_;
        });
        const auto finish = [&context, &done](bool saved, std::optional<QString> error) {
            onPart(context, [saved, error, done](PlanHomeSettings& model) {
                if (error)
                    model.setPlanSettingsError(error);
                model.endSettingsWrite();
                if (done)
                    done(saved);
            });
        };
        if (!started) {
            if (done)
                onPart(context, [done](PlanHomeSettings&) { done(false); });
            return;
        }
        const std::optional<qint64> startingCount = started->targetNewCardsPerDay;
        qint64 revision = started->plannerInputRevision;
        bool retryLeft = true;
        for (;;) {
            try {
                const LearningPlanSettingsSnapshot reply = context.repository->updateTargetNewCardsPerDay(context.setId, revision, count);
                onPart(context, [reply](PlanHomeSettings& model) {
                    model.assign(model.learningPlanSettings_, std::optional(reply));
                });
                return finish(true, std::nullopt);
            } catch (const LearningPlanSettingsConflict& conflict) {
                const LearningPlanSettingsSnapshot current = conflict.current();
                onPart(context, [current](PlanHomeSettings& model) {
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
                return finish(false, planTr("Couldn't save new cards per day right now."));
            }
        }
    });
}

void PlanHomeSettings::saveDailyStudyTime(std::optional<double> hours,
                                           const std::optional<QList<OnboardingPageRange>>& excludedParts, FailureTextDone done)
{
    home_.spawn([context = home_.flowContext(this), flows = home_.flows(), hours, excludedParts, done] {
        const std::optional<QString> failure = saveDailyStudyTimeFlow(context, flows, hours, excludedParts);
        if (done)
            onPart(context, [done, failure](PlanHomeSettings&) { done(failure); });
    });
}

std::optional<QString> PlanHomeSettings::saveDailyStudyTimeFlow(const FlowContext& context, const PlanHomeFlows& flows,
                                                                 std::optional<double> hours,
                                                                 const std::optional<QList<OnboardingPageRange>>& excludedParts)
{
    struct Known {
        std::optional<qint64> budget;
        std::optional<LearningPlanConfig> config;
        std::shared_ptr<OnboardingRepository> onboarding;
    };
    const Known known = onPart(context, [](PlanHomeSettings& model) {
        return Known{model.studyBudgetMinutes_,
                     model.learningPlanSettings_ ? model.learningPlanSettings_->learningPlanConfig : std::nullopt,
                     model.home_.dependencies().onboardingRepository};
    });
    // Compared with the account's budget, not with the subject's settings.
    const bool hoursChanged = hours ? !known.budget || *hours != double(*known.budget) / 60.0 : known.budget.has_value();
    if (hoursChanged) {
        LearningPlanConfigUpdate update = LearningPlanConfigUpdate::fromConfig(known.config);
        update.targetStudyHoursPerDay = hours;
        if (!savePlanSettingsFlow(context, flows, update, true)) {
            // A conflict may already carry the hours asked for.
            const bool heldAnyway = onPart(context, [hours](PlanHomeSettings& model) {
                const auto& settings = model.learningPlanSettings_;
                return settings && settings->learningPlanConfig && settings->learningPlanConfig->targetStudyHoursPerDay == hours;
            });
            if (!heldAnyway)
                return planTr("Your daily study time and parts were not saved. Try again.");
        }
    }
    if (!excludedParts)
        return std::nullopt;
    if (known.onboarding) {
        try {
            known.onboarding->saveExcludedPageRanges(context.setId, *excludedParts);
        } catch (...) {
            checkCancellation();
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
