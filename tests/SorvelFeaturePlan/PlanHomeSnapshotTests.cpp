/*
 * Checks which plan the plan home shows and which one it caches. An incoming snapshot is compared
 * with the shown one by its projection key: a smaller key is dropped, an equal or larger one is
 * applied and saved per user and set. A completion still being saved is laid over the shown plan
 * but not over the cached one, and is taken back if saving fails. On construction the cached plan
 * appears only if it belongs to the current study day. Tests hold a repository call open with a
 * Channel, so they can apply plans in the middle of it. The remaining tests cover values derived
 * from the applied plan.
 */
#include "PlanHomeFixture.h"

#include "SorvelDomain/Plan/SubjectPlanReadError.h"
#include "SorvelDomain/Repositories/FlashcardSetsRepository.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"

#include <QLocale>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

using Key = PlanHomeViewModel::ProjectionKey;

// Takes the plan by value, so the cases can all start from the same base without changing it.
SubjectPlanSnapshot withTimes(SubjectPlanSnapshot plan, std::optional<QString> serverGeneratedAt, QString asOf)
{
    plan.serverGeneratedAt = std::move(serverGeneratedAt);
    plan.asOf = std::move(asOf);
    return plan;
}

TEST(PlanProjectionKey, OrdersFieldByFieldWithMissingValuesSmallest)
{
    SubjectPlanSnapshot base = planOf({});
    base.inputsRevision = 5;
    base.planRevision = 9;
    // Generation 1 with revisions 1 and 1 has to beat no generation with revisions 5 and 9, which
    // fails if any revision is compared first.
    SubjectPlanSnapshot laterReset = base;
    laterReset.progressResetGeneration = 1;
    laterReset.inputsRevision = 1;
    laterReset.planRevision = 1;
    // Only the day and the plan revision differ from base: 1 against 9 would lose, so the later
    // day must be compared before it.
    SubjectPlanSnapshot laterDay = base;
    laterDay.date = QStringLiteral("2026-01-06");
    laterDay.planRevision = 1;
    SubjectPlanSnapshot noInputs = base;
    noInputs.inputsRevision.reset();
    SubjectPlanSnapshot plannerInputOnly = base;
    plannerInputOnly.plannerInputRevision = 40;

    struct Case {
        const char* name;
        SubjectPlanSnapshot earlier;
        SubjectPlanSnapshot later;
    };
    // In each pair the first key must be the smaller. The unreadable time shows why text is parsed
    // first: as plain text "yesterday" sorts after "2026-01-05T11:00:00Z", yet it has to count as
    // missing and so come before it.
    const Case cases[] = {
        {"the reset generation decides before every revision", base, laterReset},
        {"an absent reset generation counts as 0", base, [&] { auto p = base; p.progressResetGeneration = 1; return p; }()},
        {"a later study day wins over a lower plan revision", base, laterDay},
        {"a missing revision is before any revision", noInputs, base},
        {"a missing server time is before a present one", withTimes(base, std::nullopt, base.asOf),
         withTimes(base, QStringLiteral("2026-01-05T11:00:00Z"), base.asOf)},
        {"unreadable time text counts as missing", withTimes(base, QStringLiteral("yesterday"), base.asOf),
         withTimes(base, QStringLiteral("2026-01-05T11:00:00Z"), base.asOf)},
        {"asOf decides last", withTimes(base, std::nullopt, QStringLiteral("2026-01-05T12:00:00Z")),
         withTimes(base, std::nullopt, QStringLiteral("2026-01-05T12:00:01.5Z"))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both directions are checked, so a comparison that answers true for either order is
        // caught.
        EXPECT_LT(Key::of(c.earlier), Key::of(c.later));
        EXPECT_GT(Key::of(c.later), Key::of(c.earlier));
    }
    EXPECT_EQ(Key::of(base), Key::of(plannerInputOnly)) << "the planner input revision is no part of the key";
}

TEST(PlanSnapshotCache, KeysTrimmedIdsPerUserAndIgnoresUnreadableEntries)
{
    QTemporaryDir folder;
    UserDefaultsStore preferences(folder.filePath(QStringLiteral("p.json")));
    // Spaces, tabs and line breaks around either id are cut off, and the user comes before the set
    // in the key.
    EXPECT_EQ(planSnapshotCacheKey(QStringLiteral(" set-1\n"), QStringLiteral("\tuser-1 ")),
              QStringLiteral("plan.snapshot.v1.user-1.set-1"));
    EXPECT_EQ(planSnapshotCacheKey(QStringLiteral("set-1"), std::nullopt), std::nullopt);
    // An id that is blank after trimming gives no key at all, just like a missing user.
    EXPECT_EQ(planSnapshotCacheKey(QStringLiteral("  "), QStringLiteral("user-1")), std::nullopt);

    const SubjectPlanSnapshot plan = planOf({planTask(QStringLiteral("t1"))}, 2);
    // Without a user there is no key, so saving has nowhere to write and loading finds nothing.
    saveCachedPlanSnapshot(preferences, plan, QStringLiteral("set-1"), std::nullopt);
    EXPECT_EQ(loadCachedPlanSnapshot(preferences, QStringLiteral("set-1"), std::nullopt), std::nullopt);

    const QString key = *planSnapshotCacheKey(QStringLiteral("set-1"), QStringLiteral("user-1"));
    // This is valid JSON of the wrong shape: tasks is a number and not a list, so it gets past the
    // parser but not the decoding.
    preferences.setData(PreferenceKey{key}, QByteArrayLiteral("{\"tasks\": 3}"));
    EXPECT_EQ(loadCachedPlanSnapshot(preferences, QStringLiteral("set-1"), QStringLiteral("user-1")), std::nullopt);
    EXPECT_TRUE(preferences.data(PreferenceKey{key}).has_value()) << "an unreadable entry stays until it is replaced";
    // Saved under " set-1 " and loaded under "set-1": both trim to the same key, and the
    // unreadable entry is replaced.
    saveCachedPlanSnapshot(preferences, plan, QStringLiteral(" set-1 "), QStringLiteral("user-1"));
    EXPECT_EQ(loadCachedPlanSnapshot(preferences, QStringLiteral("set-1"), QStringLiteral("user-1")), plan);
}

TEST(PlanHomeConstruction, ShowsTheCachedPlanOnlyOnItsStudyDay)
{
    // now is an instant; planZone turns it into the plan's local time, and deviceZone counts only
    // if planZone is unknown. shown says whether the model starts with the plan.
    struct Case {
        const char* name;
        QDateTime now;
        QString planDate;
        QString planZone;
        QTimeZone deviceZone;
        bool shown;
    };
    // Serves as the device zone for the unknown plan zone. At 02:30 UTC Berlin has 04:30, already
    // the 29th's study day, while a fallback to UTC would still give the 28th and hide the plan.
    const QTimeZone berlin("Europe/Berlin");
    const Case cases[] = {
        {"today's plan", QDateTime(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc()), "2026-01-05", "UTC", QTimeZone::utc(), true},
        {"yesterday's plan", QDateTime(QDate(2026, 1, 5), QTime(12, 0), QTimeZone::utc()), "2026-01-04", "UTC", QTimeZone::utc(), false},
        {"02:30 still belongs to the day before", QDateTime(QDate(2026, 1, 5), QTime(2, 30), QTimeZone::utc()), "2026-01-04",
         "UTC", QTimeZone::utc(), true},
        // 02:30 UTC on the day clocks go forward is 04:30 in Berlin (03:30 with last winter's offset).
        {"the study day moves with the summer-time change", QDateTime(QDate(2026, 3, 29), QTime(2, 30), QTimeZone::utc()),
         "2026-03-29", "Europe/Berlin", QTimeZone::utc(), true},
        {"the day before the change is over", QDateTime(QDate(2026, 3, 29), QTime(2, 30), QTimeZone::utc()), "2026-03-28",
         "Europe/Berlin", QTimeZone::utc(), false},
        {"an unknown zone falls back to the device's", QDateTime(QDate(2026, 3, 29), QTime(2, 30), QTimeZone::utc()),
         "2026-03-29", "Mars/Olympus", berlin, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlanHomeFixture fixture;
        // Clock, device zone and cache entry all have to be in place before make(), because the
        // constructor itself decides whether to show the cached plan.
        fixture.clock->setNow(c.now);
        fixture.deviceZone = c.deviceZone;
        SubjectPlanSnapshot plan = planOf({planTask(QStringLiteral("t1"))});
        plan.date = c.planDate;
        plan.timeZone = c.planZone;
        saveCachedPlanSnapshot(*fixture.preferences, plan, fixture.setId, fixture.userId);
        PlanHomeViewModel& model = fixture.make();
        EXPECT_EQ(model.snapshot().has_value(), c.shown);
        EXPECT_EQ(fixture.repository->readCount(), 0) << "construction starts no read";
        // A plan from another day is only not shown; its cache entry is left in place.
        EXPECT_TRUE(loadCachedPlanSnapshot(*fixture.preferences, fixture.setId, fixture.userId).has_value());
    }
}

TEST(PlanHomeSnapshots, DropsOlderSnapshotsAndCachesOnlyWhatItApplies)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    // Applying no snapshot to a new model changes nothing: the read state stays idle and no plan
    // appears.
    model.applySnapshot(std::nullopt, false);
    EXPECT_EQ(model.reads().planReadPresentation(), PlanReadPresentation::idle());
    EXPECT_FALSE(model.snapshot());

    const SubjectPlanSnapshot newer = planOf({planTask(QStringLiteral("t1"))}, 3, 4);
    model.applySnapshot(newer, false);
    ASSERT_TRUE(model.snapshot());
    EXPECT_EQ(model.snapshot()->tasks[0].observedProgressResetGeneration, 3) << "tasks carry the plan's generation";

    // Same generation 3, but 3 instead of 4 as planOf's last argument, which makes the key
    // smaller.
    const SubjectPlanSnapshot older = planOf({planTask(QStringLiteral("t2"))}, 3, 3);
    model.applySnapshot(older, false);
    EXPECT_EQ(model.snapshot()->tasks[0].id, QStringLiteral("t1"));
    // A dropped snapshot must not reach the cache either, or the next start would show the older
    // plan.
    EXPECT_EQ(loadCachedPlanSnapshot(*fixture.preferences, fixture.setId, fixture.userId)->tasks[0].id, QStringLiteral("t1"));

    // Only strictly smaller keys are dropped, so changed content under the same key still gets
    // through.
    SubjectPlanSnapshot sameKey = newer;
    sameKey.tasks[0].title = QStringLiteral("renamed");
    model.applySnapshot(sameKey, false);
    EXPECT_EQ(model.snapshot()->tasks[0].title, QStringLiteral("renamed")) << "an equal key is applied";
}

TEST(PlanHomeSnapshots, LaysCompletionsInFlightOverSnapshotsOfTheirGenerationWithTheirOwnTime)
{
    PlanHomeFixture fixture;
    std::vector<Channel<int>> gates(1);
    // The call blocks in gate.next() until the test sends, which keeps the completion in flight.
    // The lambda holds a copy of the channel, and a send on gates[0] reaches it.
    fixture.repository->complete = [gate = gates[0]](const QString&, const CompletePlanTaskInput&) {
        gate.next();
        return std::optional<PlanTaskCompletionResult>();
    };
    PlanHomeViewModel& model = fixture.make();
    model.applySnapshot(planOf({planTask(QStringLiteral("t1")), planTask(QStringLiteral("t2"))}, 3, 1), false);
    model.tasks().completeTask(model.snapshot()->tasks[0]);
    // The task is marked done before the repository answers; waiting for the input makes sure the
    // call has really started.
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->completeInputs().size() == 1; }));
    const auto completedAt = model.snapshot()->tasks[0].completedAt;
    ASSERT_TRUE(completedAt);
    EXPECT_EQ(model.tasks().pendingOptimisticCompletedTaskGenerations().value(QStringLiteral("t1")).generation, 3);

    // With the clock 90 seconds on, a completion stamped again while being re-applied would differ
    // from completedAt.
    fixture.clock->advance(90s);
    model.applySnapshot(planOf({planTask(QStringLiteral("t1")), planTask(QStringLiteral("t2"))}, 3, 2), false);
    EXPECT_EQ(model.snapshot()->tasks[0].status.value, PlanTaskStatusCase::done);
    EXPECT_EQ(model.snapshot()->tasks[0].completedAt, completedAt) << "a re-applied completion keeps its time";
    EXPECT_EQ(loadCachedPlanSnapshot(*fixture.preferences, fixture.setId, fixture.userId)->tasks[0].status.value,
              PlanTaskStatusCase::todo)
        << "the cache keeps the server's plan";

    // Generation 4 makes this plan newer although its last number falls from 2 to 1. The
    // completion was made under generation 3, so it is not laid over this plan.
    model.applySnapshot(planOf({planTask(QStringLiteral("t1")), planTask(QStringLiteral("t2"))}, 4, 1), false);
    EXPECT_EQ(model.snapshot()->tasks[0].status.value, PlanTaskStatusCase::todo) << "another generation is shown as sent";
    // Lets the blocked call return, so no completion is left waiting when the fixture is
    // destroyed.
    gates[0].send(1);
    ASSERT_TRUE(fixture.until([&] { return model.tasks().completingTaskIds().isEmpty(); }));
}

TEST(PlanHomeSnapshots, RollbackRestoresTheKeptPlanOrRevertsOnlyTheOneTask)
{
    for (const bool newerPlanInBetween : {false, true}) {
        SCOPED_TRACE(newerPlanInBetween ? "a newer plan came in between" : "no plan in between");
        PlanHomeFixture fixture;
        Channel<int> gate;
        // Fails only after the gate opens, so the test decides whether a newer plan arrives before
        // the failure.
        fixture.repository->complete = [gate](const QString&, const CompletePlanTaskInput&) -> std::optional<PlanTaskCompletionResult> {
            gate.next();
            throw SubjectPlanReadError::notConfigured();
        };
        PlanHomeViewModel& model = fixture.make();
        const SubjectPlanSnapshot before = planOf({planTask(QStringLiteral("t1")), planTask(QStringLiteral("t2"))}, std::nullopt, 1);
        model.applySnapshot(before, false);
        // Taken from the model and not from before, because applying fills in each task's observed
        // generation and the comparison below covers the whole plan.
        const SubjectPlanSnapshot shownBefore = *model.snapshot();
        model.tasks().completeTask(shownBefore.tasks[0]);
        // The plan has no reset generation, and the pending completion records that as 0.
        EXPECT_EQ(model.tasks().pendingOptimisticCompletedTaskGenerations().value(QStringLiteral("t1")).generation, 0);
        SubjectPlanSnapshot newer = before;
        newer.planRevision = 2;
        newer.tasks[1].title = QStringLiteral("changed on the server");
        if (newerPlanInBetween)
            model.applySnapshot(newer, false);
        gate.send(1);
        ASSERT_TRUE(fixture.until([&] { return model.tasks().completingTaskIds().isEmpty(); }));
        EXPECT_EQ(model.excerptToast(), QStringLiteral("Couldn't save \u2014 try again."));
        // Neither construction nor applySnapshot reads the plan, so the single read counted here
        // comes from the failed completion.
        EXPECT_EQ(fixture.repository->readCount(), 1) << "the plan is read again quietly";
        if (newerPlanInBetween) {
            EXPECT_EQ(model.snapshot()->tasks[0].status.value, PlanTaskStatusCase::todo);
            EXPECT_EQ(model.snapshot()->tasks[1].title, QStringLiteral("changed on the server"));
        } else {
            EXPECT_EQ(*model.snapshot(), shownBefore);
        }
    }
}

TEST(PlanHomeDerived, ExamDatesNextTasksAndPausedSubjects)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    SubjectPlanSnapshot plan = planOf({planTask(QStringLiteral("a")), planTask(QStringLiteral("b"), PlanTaskKindCase::quiz, PlanTaskStatusCase::done),
                                       planTask(QStringLiteral("c"), PlanTaskKindCase::quiz, PlanTaskStatusCase::skipped),
                                       planTask(QStringLiteral("d"))});
    plan.milestones = SubjectPlanSnapshot::Milestones{};
    // Lies before the plan's own day, 2026-01-05, so it counts as passed whenever no assessment
    // date takes its place.
    plan.milestones->examDate = QStringLiteral("2026-01-01");
    // nextAssessment, when present, replaces the milestone date even if it is malformed. passed is
    // the date expected back, in its original characters, or nothing if the date is not before the
    // plan's day.
    struct Case {
        const char* name;
        std::optional<QString> nextAssessment;
        std::optional<QString> passed;
    };
    // Length is counted in characters as a reader sees them: the astral date takes 12 UTF-16 units
    // and the one with the mark 11, yet both count as ten. "2026-1-01" has nine and is refused.
    const Case cases[] = {
        {"the milestone date", std::nullopt, QStringLiteral("2026-01-01")},
        {"the plan's own day", QStringLiteral("2026-01-05"), std::nullopt},
        {"a later day", QStringLiteral("2026-02-01"), std::nullopt},
        {"a one-digit month", QStringLiteral("2026-1-01"), std::nullopt},
        {"a malformed assessment date hides the milestone", QStringLiteral("soon"), std::nullopt},
        {"other numerals count as digits", QStringLiteral("2025-\u0660\u0661-01"), QStringLiteral("2025-\u0660\u0661-01")},
        // Ten characters, not ten UTF-16 units, and any character with a numeric value.
        {"astral digits are one character each", QStringLiteral("2025-\U0001D7CE\U0001D7CF-01"),
         QStringLiteral("2025-\U0001D7CE\U0001D7CF-01")},
        {"a digit with a mark is one character", QStringLiteral("2025-0\u03011-01"), QStringLiteral("2025-0\u03011-01")},
        {"a Han numeral has a numeric value", QStringLiteral("2025-\u4E00\u4E8C-01"), QStringLiteral("2025-\u4E00\u4E8C-01")},
        {"a letter has none", QStringLiteral("2025-0x-01"), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        plan.nextAssessmentDate = c.nextAssessment;
        // Raises the revision in each round so the plan's key keeps growing and the model does not
        // drop it as older.
        plan.planRevision = plan.planRevision.value_or(0) + 1;
        model.applySnapshot(plan, false);
        EXPECT_EQ(model.passedExamDate(), c.passed);
    }
    // From a the search passes b, which is done, and c, which is skipped, and stops at d. After d
    // there is nothing, so it does not wrap round to a.
    EXPECT_EQ(model.nextTodoTask(planTask(QStringLiteral("a")))->id, QStringLiteral("d"));
    EXPECT_EQ(model.nextTodoTask(planTask(QStringLiteral("d"))), std::nullopt);
    EXPECT_EQ(model.todoTasks().size(), 2);
    EXPECT_FALSE(model.isDoneForToday());
}

// Knows s1 and s3 but not s2, so a paused list naming all three contains one id without a name.
class FakeSubjects final : public FlashcardSetsRepository {
public:
    QList<FlashcardSet> fetchFlashcardSets() override
    {
        QList<FlashcardSet> sets;
        for (const auto& [id, name] : {std::pair{"s1", "Biology"}, std::pair{"s3", "Chemistry"}}) {
            FlashcardSet set;
            set.id = QString::fromLatin1(id);
            set.name = QString::fromLatin1(name);
            sets.append(set);
        }
        return sets;
    }
    CreatedFlashcardSet createFlashcardSet(const QString&) override { return {}; }
};

TEST(PlanHomeDerived, PausedSubjectsSkipUnknownIdsAndFeedTheNoTaskMessage)
{
    PlanHomeFixture fixture;
    // The default locale is shared by the whole process, so the earlier one is kept and set again
    // at the end. The expected texts join the names with an English "and".
    const QLocale previous;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    PlanFeatureDependencies dependencies;
    dependencies.subjectPlanRepository = fixture.repository;
    dependencies.flashcardSetsRepository = std::make_shared<FakeSubjects>();
    // Built directly and not through make(), so that the dependencies can include the subjects'
    // repository.
    PlanHomeViewModel model(dependencies, fixture.setId, {}, {.clock = fixture.clock});
    // The message goes through three stages: no plan yet, a plan with paused subjects whose names
    // are not loaded, and the names themselves.
    EXPECT_EQ(model.tasks().noTaskMessage(), QStringLiteral("You're done for today."));
    SubjectPlanSnapshot plan = planOf({});
    plan.today.budgetPaused = SubjectPlanSnapshot::Today::BudgetPaused{{QStringLiteral("s1"), QStringLiteral("s2"), QStringLiteral("s3")}};
    model.applySnapshot(plan, false);
    EXPECT_EQ(model.tasks().noTaskMessage(), QStringLiteral("Today your study time goes to your other subjects."));
    model.tasks().loadBudgetPausedSubjects();
    ASSERT_TRUE(fixture.until([&] { return model.tasks().budgetPausedSubjects().has_value(); }));
    // s2 has no match and is left out without leaving a gap or an id in the text.
    EXPECT_EQ(model.tasks().budgetPausedSubjects(), QStringLiteral("Biology and Chemistry"));
    EXPECT_EQ(model.tasks().noTaskMessage(), QStringLiteral("Today your study time goes to Biology and Chemistry."));
    QLocale::setDefault(previous);
}

} // namespace
