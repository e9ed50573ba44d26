/*
 * Checks the card's model without any widgets: how a reply becomes rows, which tasks can be
 * started, what a start hands on, and the label texts. The helpers build tasks and items, and
 * reply() wraps them with a fixed day and subject list, so a test picks a subject id to choose how
 * its row's carried day and generation come out. Results are compared as whole values where
 * possible, so a field set by mistake fails too.
 */
#include "SorvelFeatureDashboard/Cards/TodayAcrossModel.h"

#include <gtest/gtest.h>

using namespace sorvel;

namespace {

PlannerHomeTaskSummary task(const QString& id, PlanTaskStatusCase status = PlanTaskStatusCase::todo)
{
    PlannerHomeTaskSummary t;
    t.id = id;
    t.title = id;
    t.status = PlanTaskStatus::of(status);
    return t;
}

// A quiz still to be generated may name its file in three places: the task, its launcher and its
// link. Each can be left out, and the status stays to-do, so the sources alone decide whether it
// can start.
PlannerHomeTaskSummary generateQuiz(std::optional<QString> ownHash, std::optional<QString> launcherHash,
                                    std::optional<PlanTaskDeepLink> link)
{
    PlannerHomeTaskSummary t = task("q");
    t.fileHash = std::move(ownHash);
    t.launcher = SubjectPlanTaskLauncher{.kind = QStringLiteral("generate_quiz"), .fileHash = std::move(launcherHash)};
    t.deepLink = std::move(link);
    return t;
}

// The title is the id in capitals, so subject a shows as "A", and the status is taken from the
// summary so that item and task agree.
PlannerTodayItem item(const QString& subjectId, const QString& taskId, PlannerHomeTaskSummary summary)
{
    return PlannerTodayItem::make(subjectId, subjectId.toUpper(), taskId, std::nullopt, PlanTaskKind{}, taskId, std::nullopt, 20,
                                  summary.status, std::nullopt, std::nullopt, summary);
}

PlannerTodaySubject todaySubject(const QString& id, std::optional<QString> planDate, std::optional<qint64> generation)
{
    return {.subjectId = id, .title = id, .planDate = std::move(planDate), .progressResetGeneration = generation};
}

// The subjects lie around the reply's day, 2025-03-12: a is planned before it, b on it and c after
// it. A second a with another day and generation tests repeats, and z is left out for items
// without a listed subject.
PlannerTodayResponse reply(QList<PlannerTodayItem> items, std::optional<qint64> overflowFrom = std::nullopt)
{
    PlannerTodayResponse r;
    r.date = QStringLiteral("2025-03-12");
    r.plannedMinutes = 45;
    r.capMinutes = 60;
    r.items = std::move(items);
    r.overflowFrom = overflowFrom;
    r.truncated = true;
    r.subjects = {todaySubject("a", "2025-03-10", 4), todaySubject("b", "2025-03-12", std::nullopt),
                  todaySubject("c", "2025-03-13", 2), todaySubject("a", "2025-03-01", 9)};
    return r;
}

TEST(TodayAcrossModel, RowsFollowTheReply)
{
    // No items gives no model at all, even though the reply still has planned minutes and the
    // truncated mark.
    EXPECT_EQ(TodayAcrossModel::make(reply({})), std::nullopt);

    const QList<PlannerTodayItem> items{item("a", "1", task("1")), item("b", "2", task("2", PlanTaskStatusCase::done)),
                                        item("c", "3", task("3")), item("z", "4", task("4", PlanTaskStatusCase::skipped))};
    const auto model = TodayAcrossModel::make(reply(items, 2));
    ASSERT_TRUE(model);
    EXPECT_EQ(model->planned, 45);
    EXPECT_EQ(model->cap, 60);
    EXPECT_TRUE(model->truncated);
    // Tasks 1 and 3 are to-do and can be started; 2 is done and 4 skipped, so they have no say.
    EXPECT_TRUE(model->anyOrder);
    ASSERT_EQ(model->rows.size(), 4);
    const struct {
        std::optional<qint64> generation;
        std::optional<QString> carriedFrom;
        bool overflow;
    } rows[] = {
        {4, QStringLiteral("2025-03-10"), false}, // the first of a repeated subject counts
        {std::nullopt, std::nullopt, false},      // plan day equal to the reply's
        {2, std::nullopt, true},                  // plan day after the reply's
        {std::nullopt, std::nullopt, false},      // subject missing from the list
    };
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(model->rows[i].item, items[i]);
        EXPECT_EQ(model->rows[i].progressResetGeneration, rows[i].generation);
        EXPECT_EQ(model->rows[i].carriedFrom, rows[i].carriedFrom);
        EXPECT_EQ(model->rows[i].startsOverflow, rows[i].overflow);
        EXPECT_EQ(model->rows[i].id(), items[i].id());
    }

    // Gathers the index of each marked row, so a second mark would be caught as well as a missing
    // one.
    const auto overflowRows = [&](std::optional<qint64> from) {
        QList<int> marked;
        const auto m = TodayAcrossModel::make(reply(items, from));
        for (int i = 0; i < m->rows.size(); ++i)
            if (m->rows[i].startsOverflow)
                marked.append(i);
        return marked;
    };
    EXPECT_EQ(overflowRows(0), QList<int>{0});
    // The rows run from 0 to 3, so 4 is just past the end; like -1 and no value, it marks no row.
    EXPECT_EQ(overflowRows(4), QList<int>{});
    EXPECT_EQ(overflowRows(-1), QList<int>{});
    EXPECT_EQ(overflowRows(std::nullopt), QList<int>{});

    // A to-do task the card cannot start takes the order away; done ones never count.
    const PlannerHomeTaskSummary blank = generateQuiz(std::nullopt, std::nullopt, PlanTaskDeepLink{.tab = "quizzes", .quizId = " \n"});
    // The quiz id is only white space and no file is named, so the task cannot start, and one such
    // to-do task is enough.
    EXPECT_FALSE(TodayAcrossModel::make(reply({item("a", "1", blank)}))->anyOrder);
    // The same task marked done no longer counts, and a list with no to-do task left keeps its
    // free order.
    PlannerHomeTaskSummary doneBlank = blank;
    doneBlank.status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    EXPECT_TRUE(TodayAcrossModel::make(reply({item("a", "1", doneBlank), item("b", "2", task("2", PlanTaskStatusCase::skipped))}))
                    ->anyOrder);
}

TEST(TodayAcrossModel, StartableTasks)
{
    // Has no file and no link: only the generate_quiz launcher asks for something to go on.
    PlannerHomeTaskSummary otherLauncher = task("r");
    otherLauncher.launcher = SubjectPlanTaskLauncher{.kind = QStringLiteral("read_section")};
    // A quiz to generate starts from an existing quiz, which needs a non-blank id and the quizzes
    // tab, or from a file. In the last case the task's own " " is present and so is chosen; being
    // blank it fails, and the launcher's "h" is not tried.
    const struct {
        const char* name;
        PlannerHomeTaskSummary task;
        bool startable;
    } cases[] = {
        {"no launcher", task("t"), true},
        {"another launcher", otherLauncher, true},
        {"done", task("t", PlanTaskStatusCase::done), false},
        {"skipped", task("t", PlanTaskStatusCase::skipped), false},
        {"quiz to generate, nothing to go on", generateQuiz(std::nullopt, std::nullopt, std::nullopt), false},
        {"existing quiz", generateQuiz(std::nullopt, std::nullopt, PlanTaskDeepLink{.tab = "quizzes", .quizId = "q1"}), true},
        {"blank quiz id", generateQuiz(std::nullopt, std::nullopt, PlanTaskDeepLink{.tab = "quizzes", .quizId = " \n"}), false},
        {"quiz id outside the quizzes tab", generateQuiz(std::nullopt, std::nullopt, PlanTaskDeepLink{.tab = "home", .quizId = "q1"}),
         false},
        {"the task's own file", generateQuiz("h", std::nullopt, std::nullopt), true},
        {"the launcher's file", generateQuiz(std::nullopt, "h", std::nullopt), true},
        {"the link's file", generateQuiz(std::nullopt, std::nullopt, PlanTaskDeepLink{.fileHash = "h"}), true},
        {"the first present file decides", generateQuiz(" ", "h", std::nullopt), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TodayAcrossModel::isStartable(c.task), c.startable) << c.name;
}

TEST(TodayAcrossModel, StartTargets)
{
    const PlannerHomeTaskSummary blank = generateQuiz(std::nullopt, std::nullopt, std::nullopt);
    // Three kinds of row: a has generation 4, z is not in the subject list and its task cannot
    // start, and b is listed without a generation.
    const auto model = TodayAcrossModel::make(reply({item("a", "1", task("1")), item("z", "2", blank), item("b", "3", task("3"))}));
    ASSERT_TRUE(model);

    // Without a planner home: a bare planned subject, with the row's generation.
    const auto bare = model->rows[0].startTarget(std::nullopt);
    // The title "A" comes from the item, and 4 from the first of the two entries for a.
    PlannerHomeSubjectSummary expected;
    expected.subjectId = "a";
    expected.title = "A";
    expected.hasPlan = true;
    expected.progressResetGeneration = 4;
    EXPECT_EQ(bare.subject, expected);
    EXPECT_EQ(bare.task, task("1"));
    // A task that cannot start leaves the target without a task.
    EXPECT_EQ(model->rows[1].startTarget(std::nullopt).task, std::nullopt);

    PlannerHomeResponse home;
    PlannerHomeSubjectSummary listed;
    listed.subjectId = "b";
    listed.title = "Biology";
    listed.progressResetGeneration = 7;
    // Same id, other title: the first subject that matches has to win.
    PlannerHomeSubjectSummary second = listed;
    second.title = "Second";
    home.subjects = {listed, second};
    const auto fromHome = model->rows[2].startTarget(home);
    EXPECT_EQ(fromHome.subject, listed) << "the subject keeps its own generation when the row has none";
    // The home does not list z, so the target falls back to a bare planned subject, as it does
    // without a home.
    const auto missing = model->rows[1].startTarget(home);
    EXPECT_EQ(missing.subject.subjectId, "z");
    EXPECT_TRUE(missing.subject.hasPlan);
    EXPECT_EQ(missing.subject.progressResetGeneration, std::nullopt);
}

TEST(TodayAcrossModel, Texts)
{
    // Below zero counts as 0. From 60 on the hours are split off, 61 giving 1 hr 1 min, and a part
    // of zero minutes is dropped, so 120 is just "2 hr".
    const struct {
        qint64 minutes;
        const char* text;
    } minutes[] = {{-5, "0 min"}, {0, "0 min"}, {59, "59 min"}, {60, "1 hr"}, {61, "1 hr 1 min"}, {90, "1 hr 30 min"}, {120, "2 hr"}};
    for (const auto& m : minutes)
        EXPECT_EQ(TodayAcrossModel::minutesLabel(m.minutes), m.text) << m.minutes;
    EXPECT_EQ(TodayAcrossModel::plannedLabel(45, 60), "45 min of 1 hr");
    EXPECT_EQ(TodayAcrossModel::plannedLabel(45, std::nullopt), "45 min planned");

    // Named outright so the result does not depend on the machine's locale.
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    EXPECT_EQ(TodayAcrossModel::carriedLabel("2025-03-03", english), "From Mar 3");
    // In UTC this moment is already 07:30 on March 4; the label keeps the day as written.
    EXPECT_EQ(TodayAcrossModel::carriedLabel("2025-03-03T23:30:00-08:00", english), "From Mar 3");
    // The locale sets the order and the month's short name, while "From" stays English.
    EXPECT_EQ(TodayAcrossModel::carriedLabel("2025-12-31", QLocale(QLocale::German, QLocale::Germany)), "From 31. Dez.");
    // None of these gives a label; "2025-02-30" has the right form but names no real day.
    for (const char* unreadable : {"", "03/03/2025", "2025-02-30", "yesterday"})
        EXPECT_EQ(TodayAcrossModel::carriedLabel(unreadable, english), std::nullopt) << unreadable;
}

} // namespace
