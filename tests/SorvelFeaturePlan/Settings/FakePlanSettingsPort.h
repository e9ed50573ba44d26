/*
 * Answers the settings sheet from plain fields and imitates a server behind them. Loads and writes
 * pass through finish(), which applies an effect, emits changed() and then calls back, either at
 * once or when releaseAll() runs. Writes go through write(), which adds the pending flag, clears
 * the old error and passes on whether the effect succeeded. The getters return the port's own
 * copy, so a change to the server fields becomes visible once a load or a write copies it over.
 */
#pragma once

#include "SorvelFeaturePlan/Settings/PlanSettingsPort.h"

#include <QStringList>
#include <functional>

namespace sorvel::testing {

// A plan home stand-in for the settings sheet: it keeps the server's settings and budget, applies
// writes to them as the plan home does (a stale revision is a conflict, a failure leaves its
// message), and records every call in order. With `deferred` set, completions wait in `pending`
// until the test releases them.
class FakePlanSettingsPort final : public PlanSettingsPort {
public:
    // The port's side: what the getters return. A test may set these directly to show a state
    // without making a call.
    std::optional<SubjectPlanSnapshot> snapshotValue{};
    std::optional<SubjectPlanSnapshot> refetchedSnapshot{};
    std::optional<LearningPlanSettingsSnapshot> loaded{};
    bool loadPending = false;
    bool conflictDetected = false;
    bool updatePending = false;
    bool justSucceeded = false;
    bool recomputing = false;
    bool resetting = false;
    bool resetSucceeded = false;
    std::optional<QString> error{};
    std::optional<qint64> budget{};

    // The server.
    LearningPlanSettingsSnapshot server{};
    std::optional<qint64> serverBudget{};
    // Present by default. Reset it to have loadAccountOnboarding answer with nothing.
    std::optional<OnboardingDays> onboarding = OnboardingDays{};
    // The failure flags are read when the effect runs, not when the call is made. With deferred
    // set, a test can still change them before releaseAll().
    bool loadFails = false;
    bool newCardsFail = false;
    bool budgetFails = false;
    bool planSaveFails = false;
    // Another device saves first: the next plan settings save meets a newer revision.
    bool otherDeviceSaves = false;
    bool resetFails = false;

    QStringList calls{};
    // Set as soon as savePlanSettings is called, so it also holds an update whose save then fails
    // or is still waiting.
    std::optional<LearningPlanConfigUpdate> lastUpdate{};
    bool deferred = false;
    QList<std::function<void()>> pending{};

    // Runs completions in the order they were queued. Each is taken out before it is called, and
    // the list is checked again afterwards, so a callback that makes another deferred call has
    // that one released in the same loop.
    void releaseAll()
    {
        while (!pending.isEmpty())
            pending.takeFirst()();
    }

    std::optional<SubjectPlanSnapshot> snapshot() const override { return snapshotValue; }
    std::optional<LearningPlanSettingsSnapshot> learningPlanSettings() const override { return loaded; }
    bool learningPlanSettingsLoadPending() const override { return loadPending; }
    bool learningPlanSettingsConflictDetected() const override { return conflictDetected; }
    bool scheduleUpdatePending() const override { return updatePending; }
    bool scheduleUpdateJustSucceeded() const override { return justSucceeded; }
    bool recomputePending() const override { return recomputing; }
    bool resetProgressPending() const override { return resetting; }
    bool resetProgressJustSucceeded() const override { return resetSucceeded; }
    std::optional<QString> planSettingsError() const override { return error; }
    std::optional<qint64> studyBudgetMinutes() const override { return budget; }

    void refetchSnapshot(Done done) override
    {
        calls << QStringLiteral("refetchSnapshot");
        // Replaces the snapshot even when refetchedSnapshot is empty, so a test that wants to keep
        // a snapshot must set both.
        finish([this] { snapshotValue = refetchedSnapshot; }, [done] { done(); });
    }

    void loadStudyBudget(Done done) override
    {
        calls << QStringLiteral("loadStudyBudget");
        finish([this] { budget = serverBudget; }, [done] { done(); });
    }

    void loadPlanSettings(Done done) override
    {
        calls << QStringLiteral("loadPlanSettings");
        error.reset();
        loadPending = true;
        // Emitted before finish() so that listeners see the pending state even when the load
        // completes at once.
        emit changed();
        finish(
            [this] {
                // Lowered before the failure check, so both paths end the load. A failed load
                // leaves the earlier settings and the conflict flag as they were.
                loadPending = false;
                if (loadFails) {
                    error = QStringLiteral("Couldn't load the plan settings right now.");
                    return;
                }
                loaded = server;
                conflictDetected = false;
            },
            [done] { done(); });
    }

    void loadAccountOnboarding(const std::optional<LearningPlanConfig>&, OnboardingResult done) override
    {
        calls << QStringLiteral("loadAccountOnboarding");
        // There is no state to change, yet finish() still gives the call its place in the queue.
        // The value is read when the callback runs.
        finish([] {}, [this, done] { done(onboarding); });
    }

    void resetProgress(Done done) override
    {
        calls << QStringLiteral("resetProgress");
        finish(
            [this] {
                if (resetFails)
                    error = QStringLiteral("Couldn't reset progress right now.");
                else
                    resetSucceeded = true;
            },
            [done] { done(); });
    }

    void saveNewCardsPerDay(qint64 target, Result done) override
    {
        calls << QStringLiteral("saveNewCardsPerDay %1").arg(target);
        write(
            [this, target] {
                if (newCardsFail) {
                    error = QStringLiteral("Couldn't save new cards per day right now.");
                    return false;
                }
                server.targetNewCardsPerDay = target;
                // Each successful save raises the revision by one, and copying the server's
                // settings afterwards gives the port the new number.
                ++server.plannerInputRevision;
                loaded = server;
                return true;
            },
            done);
    }

    void updateStudyBudget(qint64 minutes, bool refreshAfter, Result done) override
    {
        // The refresh choice has no effect here beyond this entry, which is where a test can check
        // it.
        calls << QStringLiteral("updateStudyBudget %1 refresh=%2").arg(minutes).arg(refreshAfter);
        write(
            [this, minutes] {
                if (budgetFails) {
                    error = QStringLiteral("Couldn't save the plan settings right now. Your draft is still here.");
                    return false;
                }
                // The budget is held apart from the plan settings, so saving it leaves
                // plannerInputRevision alone.
                serverBudget = minutes;
                budget = minutes;
                return true;
            },
            done);
    }

    void savePlanSettings(const LearningPlanConfigUpdate& update, bool preserveTodayTasks, Result done) override
    {
        calls << QStringLiteral("savePlanSettings preserve=%1").arg(preserveTodayTasks);
        lastUpdate = update;
        write(
            [this, update] {
                if (otherDeviceSaves) {
                    // Works once: the first save meets the conflict and the next goes through.
                    // From revision 3 the conflict moves the server to 8 and the following save to
                    // 9.
                    otherDeviceSaves = false;
                    server.plannerInputRevision += 5;
                    loaded = server;
                    conflictDetected = true;
                    error = QStringLiteral("Settings changed elsewhere. Review your draft, then reload or save again.");
                    return false;
                }
                if (planSaveFails) {
                    error = QStringLiteral("Couldn't save the plan settings right now. Your draft is still here.");
                    return false;
                }
                // Starts from the stored config so that fields not copied below survive the save.
                // Just the two dates and the study days are taken from the update; check other
                // fields through lastUpdate.
                LearningPlanConfig config = server.learningPlanConfig.value_or(LearningPlanConfig{});
                config.examDate = update.examDate;
                config.reviewStartDate = update.reviewStartDate;
                config.weeklyStudyDays = update.weeklyStudyDays;
                server.learningPlanConfig = config;
                ++server.plannerInputRevision;
                loaded = server;
                return true;
            },
            done);
    }

private:
    // The order matters: the effect comes first so that listeners of changed() and the callback
    // both find the new state. The functions are copied into the closure because a deferred run
    // outlives this call.
    void finish(std::function<void()> effect, std::function<void()> callback)
    {
        auto run = [this, effect, callback] {
            effect();
            emit changed();
            callback();
        };
        if (deferred)
            pending << run;
        else
            run();
    }

    void write(std::function<bool()> effect, Result done)
    {
        error.reset();
        updatePending = true;
        emit changed();
        // The effect and the callback are separate functions that may run after write() has
        // returned, so the result lives in shared storage rather than in a local variable.
        auto succeeded = std::make_shared<bool>(false);
        finish(
            [this, effect, succeeded] {
                *succeeded = effect();
                // Lowered whether or not the effect succeeded, and before finish() emits
                // changed(), so listeners do not see a finished write as pending.
                updatePending = false;
            },
            [done, succeeded] { done(*succeeded); });
    }
};

} // namespace sorvel::testing
