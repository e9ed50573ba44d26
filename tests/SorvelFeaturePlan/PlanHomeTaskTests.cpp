/*
 * Drives PlanHomeViewModel and its tasks(), successor() and reads() parts through PlanHomeFixture,
 * which supplies the repository, the preferences and a clock that moves when a test advances it. A
 * test sets the repository's replies, builds the model with make(), makes a call and then checks
 * the opened tabs, the toast text, the launch state and the requests the repository received.
 * Replies arrive asynchronously: until() waits for something expected, while settle() comes before
 * checks that nothing more happened. Dependencies changed through moreDependencies are set before
 * make(), because the model is built from them.
 */
#include "PlanHomeFixture.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptHandoff.h"
#include "SorvelFeatureContracts/Stores/PlanSnapshotCache.h"
#include "SorvelFeaturePlan/PlanHomeReads.h"
#include "SorvelFeaturePlan/PlanHomeSuccessor.h"
#include "SorvelFeaturePlan/PlanHomeTasks.h"

#include <QRegularExpression>
#include <QUuid>
#include <gtest/gtest.h>
#include <atomic>
#include <tuple>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;

namespace {

// The feature log's entries while it lives.
class FeatureLogEntries {
public:
    FeatureLogEntries()
    {
        // The sink captures this and may be called from a thread other than the one reading the
        // entries, so the list is touched only under the mutex.
        FeatureLog::setSink([this](const QString&, const QString& event, const QString& message) {
            std::lock_guard lock(mutex_);
            entries_.append({event, message});
        });
    }
    ~FeatureLogEntries()
    {
        // Flushing first lets messages already logged reach this object. The sink is then replaced
        // by an empty one, since a call after destruction would write to a dead list.
        FeatureLog::flush();
        FeatureLog::setSink({});
    }
    // Returns the messages logged under one event name, in the order they arrived, or an empty
    // list if there are none.
    QStringList messages(const QString& event)
    {
        // The flush comes before the lock: the sink takes the same mutex, which is not recursive,
        // so a flush that waits for the sink while the lock is held could not finish.
        FeatureLog::flush();
        std::lock_guard lock(mutex_);
        QStringList found;
        for (const auto& [name, message] : entries_)
            if (name == event)
                found.append(message);
        return found;
    }

private:
    std::mutex mutex_;
    QList<std::pair<QString, QString>> entries_;
};

// A flat copy of the tab request fields the tests compare. Here generation holds the request's
// observedProgressResetGeneration and launch holds its planLaunch.
struct OpenedTab {
    QString destination;
    std::optional<QString> fileHash;
    std::optional<qint64> page;
    std::optional<QString> planTaskId;
    std::optional<qint64> generation;
    std::optional<PlanQuizLaunchRequest> launch;
    std::optional<QString> chatDraft{};
    std::optional<QString> quizId{};
};

// Makes the callback that turns navigation into list entries. It keeps a reference to the list, so
// the list has to exist whenever the model opens a tab. A model made without this callback has no
// navigation, which some tests below use on purpose.
PlanHomeViewModel::OpenTab recordInto(QList<OpenedTab>& opened)
{
    return [&opened](const PlanHomeTabRequest& r) {
        // The values are matched to OpenedTab by position, so a field added or moved there has to
        // be added or moved here as well.
        opened.append({r.destination, r.fileHash, r.page, r.planTaskId, r.observedProgressResetGeneration, r.planLaunch,
                       r.chatDraft, r.quizId});
    };
}

// Works on its own copy of the task and replaces its launcher. The page given here counts from
// zero, while the page in an opened tab counts from one, so 2 here is expected as 3 there.
SubjectPlanTask withLauncher(SubjectPlanTask task, const QString& kind, std::optional<qint64> page)
{
    task.launcher = SubjectPlanTaskLauncher{};
    task.launcher->kind = kind;
    task.launcher->fileHash = QStringLiteral("f1");
    task.launcher->page = page;
    return task;
}

// Puts the file in the source references and leaves the launcher alone. That is enough for a
// reading task to open in the reader instead of a tab.
SubjectPlanTask withFile(SubjectPlanTask task)
{
    PlanTaskSourceRef source;
    source.fileHash = QStringLiteral("f1");
    task.sourceRefs = {source};
    return task;
}

// Builds a start reply. With no state, launchState stays unset, which is a different reply from
// the state none; a task is put in only when the server is meant to name one.
PlanTaskStartResult startOf(std::optional<PlanTaskLaunchStateCase> state, std::optional<SubjectPlanTask> task = std::nullopt)
{
    PlanTaskStartResult result;
    if (state)
        result.launchState = PlanTaskLaunchState::of(*state);
    result.task = std::move(task);
    return result;
}

// Matches the tail of a request id once its fixed prefix is cut off: 36 characters, lower case and
// without braces. The anchors make extra text on either side fail the match.
const QRegularExpression uuidTail(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$"));

// The first text is shown at 0 s and would end at 4 s; the second is shown at 3 s and ends at 7 s.
// At 6 s the first deadline has passed and the second text must still be there.
TEST(PlanHomeToast, EachMessageLivesFourSecondsFromItsOwnShowing)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    model.showToast(QStringLiteral("first"));
    // The four seconds count from this call, not from showToast, so a toast that has not reached
    // the screen does not use up its time.
    model.excerptToastShown();
    ASSERT_TRUE(fixture.advanceWhenSleeping(3s));
    model.showToast(QStringLiteral("second"));
    model.excerptToastShown();
    // The second timer sleeps and the first one has gone.
    ASSERT_TRUE(fixture.until([&] { return fixture.clock->requestedSleeps().size() == 2 && fixture.clock->sleeperCount() == 1; }));
    fixture.clock->advance(3s);
    fixture.settle();
    EXPECT_EQ(model.excerptToast(), QStringLiteral("second")) << "the first timer never clears the later text";
    fixture.clock->advance(1s);
    ASSERT_TRUE(fixture.until([&] { return !model.excerptToast(); }));
}

// Calls handleTaskLaunchOutcome directly, so no start request is involved and only the choice of
// place is tested: a tab, the reader, or a toast that explains why nothing opened.
TEST(PlanHomeOpening, RefusesStaleTasksAndOpensTheRightPlace)
{
    FeatureLogEntries log;
    PlanHomeFixture fixture;
    QList<OpenedTab> opened;
    PlanHomeViewModel& model = fixture.make(recordInto(opened));

    struct Case {
        std::optional<qint64> launcherPage;
        std::optional<qint64> page;
    };
    // A launcher page becomes a tab page by raising negative values to zero and adding one: 0
    // gives 1, 9 gives 10 and -4 gives 1. A missing page stays missing and does not turn into page
    // 1.
    for (const Case& c : {Case{0, 1}, Case{9, 10}, Case{-4, 1}, Case{std::nullopt, std::nullopt}}) {
        model.tasks().handleTaskLaunchOutcome(withLauncher(planTask(QStringLiteral("p"), PlanTaskKindCase::practice_set), QStringLiteral("practice"), c.launcherPage),
                                      std::nullopt);
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.last().page, c.page);
        EXPECT_EQ(opened.last().destination, QStringLiteral("practice"));
        EXPECT_EQ(opened.last().planTaskId, QStringLiteral("p"));
        // A practice tab carries no launch request; the generate_quiz tab further down does.
        EXPECT_EQ(opened.last().launch, std::nullopt);
    }

    // A reading task without any file hash goes on to the launcher steps.
    model.tasks().handleTaskLaunchOutcome(planTask(QStringLiteral("r0")), std::nullopt);
    // With neither a file nor a launcher there is no place to open, so the learner gets a toast
    // that points to the plan list.
    EXPECT_EQ(model.tasks().readingTask(), std::nullopt);
    EXPECT_EQ(model.excerptToast(), QStringLiteral("Your plan advanced \u2014 open the next task from the plan list."));
    // The file in the source references makes this a reading task, which is kept as readingTask
    // and adds no entry to the opened tabs.
    model.tasks().handleTaskLaunchOutcome(withFile(planTask(QStringLiteral("r1"))), std::nullopt);
    EXPECT_EQ(model.tasks().readingTask()->id, QStringLiteral("r1"));

    const QDateTime tapped = fixture.clock->now();
    // The tap time goes through unchanged into the launch request, so it has to be the moment the
    // learner tapped and not the moment the tab opens.
    model.tasks().handleTaskLaunchOutcome(withLauncher(planTask(QStringLiteral("g"), PlanTaskKindCase::quiz), QStringLiteral("generate_quiz"), 2), tapped);
    EXPECT_EQ(opened.last().destination, QStringLiteral("generate_quiz"));
    EXPECT_EQ(opened.last().page, 3);
    ASSERT_TRUE(opened.last().launch);
    EXPECT_EQ(opened.last().launch->tappedAt, tapped);
    EXPECT_EQ(model.excerptToast(), QStringLiteral("Quiz is being prepared \u2014 we'll open it as soon as it's ready."));

    // With no plan shown every generation passes the guard; against a plan of generation 2 a task
    // of generation 1 is refused.
    SubjectPlanTask stale = withLauncher(planTask(QStringLiteral("q1"), PlanTaskKindCase::practice_set), QStringLiteral("quizzes"), 0);
    // The generation is stamped on the task itself; the guard compares it with the generation of
    // the plan being shown.
    stale.observedProgressResetGeneration = 1;
    opened.clear();
    model.tasks().handleTaskLaunchOutcome(stale, std::nullopt);
    // Cleared just before, the list now holds only this opening. The same count after the next
    // call shows that the second attempt added nothing.
    EXPECT_EQ(opened.size(), 1);
    // The second argument of planOf is the progress reset generation, so from here on the shown
    // plan is at 2 and the task at 1 is stale.
    model.applySnapshot(planOf({}, 2), false);
    model.tasks().handleTaskLaunchOutcome(stale, std::nullopt);
    EXPECT_EQ(opened.size(), 1);
    EXPECT_EQ(model.excerptToast(), QStringLiteral("Your plan was reset. Reopen the current task from the refreshed plan."));
    const QStringList warnings = log.messages(QStringLiteral("plan.home.launch.reset_generation_mismatch"));
    // One warning for two attempts: the opening without a plan passed the guard and logged
    // nothing.
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("currentGeneration=2"))) << warnings[0].toStdString();
    EXPECT_TRUE(warnings[0].contains(QStringLiteral("taskGeneration=1")));
}

// Sends one excerpt for five intents. Only teach goes to chat_teach; the other four share the
// plain chat and differ in the text they bring along.
TEST(PlanHomeExcerpt, TheReaderClosesAndTheChatOpensWithThePrompt)
{
    struct Case {
        PdfExcerptIntent intent;
        QString destination;
    };
    PlanHomeFixture fixture;
    QStringList copies;
    fixture.moreDependencies = [&copies](PlanFeatureDependencies& dependencies) {
        // Returning true reports a successful copy. The list shows that the prompt goes to the
        // clipboard even when a chat tab opens with it as the draft.
        dependencies.clipboard.copyString = [&copies](const QString& text) {
            copies.append(text);
            return true;
        };
    };
    QList<OpenedTab> opened;
    PlanHomeViewModel& model = fixture.make(recordInto(opened));
    for (const Case& c : {Case{PdfExcerptIntent::teach, QStringLiteral("chat_teach")}, Case{PdfExcerptIntent::askSorvel, QStringLiteral("chat")},
                          Case{PdfExcerptIntent::addToChat, QStringLiteral("chat")}, Case{PdfExcerptIntent::flashcards, QStringLiteral("chat")},
                          Case{PdfExcerptIntent::quiz, QStringLiteral("chat")}}) {
        // Sending an excerpt closes the reader, so the reading task has to be opened again for the
        // next intent.
        model.tasks().handleTaskLaunchOutcome(withFile(planTask(QStringLiteral("r1"))), std::nullopt);
        ASSERT_TRUE(model.tasks().readingTask());
        model.sendExcerptToChat({.intent = c.intent, .excerpt = {.selectedText = QStringLiteral("abc"), .pageNumber = 12},
                                 .fileHash = QStringLiteral("f1"), .seedText = QStringLiteral("Excerpt (p. 12)")});
        EXPECT_EQ(model.tasks().readingTask(), std::nullopt);
        ASSERT_FALSE(opened.isEmpty());
        EXPECT_EQ(opened.last().destination, c.destination);
        EXPECT_EQ(opened.last().fileHash, QStringLiteral("f1"));
        // The reader already counts pages from one, so 12 stays 12. Adding one, as is done for
        // launcher pages, would point to the wrong page.
        EXPECT_EQ(opened.last().page, 12) << "the reader's page number is passed on as it is";
        EXPECT_EQ(opened.last().chatDraft, QStringLiteral("Excerpt (p. 12)"));
        // The chat tab is not tied to the plan task that was being read: task, quiz, generation
        // and launch all stay unset.
        EXPECT_EQ(opened.last().planTaskId, std::nullopt);
        EXPECT_EQ(opened.last().quizId, std::nullopt);
        EXPECT_EQ(opened.last().generation, std::nullopt);
        EXPECT_EQ(opened.last().launch, std::nullopt);
    }
    // One copy for each of the five intents. No toast follows, since the opened chat already shows
    // where the prompt went.
    EXPECT_EQ(copies.size(), 5);
    EXPECT_EQ(model.excerptToast(), std::nullopt);
}

// Without a navigation callback the toast is the only feedback, and its wording depends on whether
// the clipboard took the text. The quiz intent is checked through the model, the other four
// through excerptToastText directly.
TEST(PlanHomeExcerpt, WithoutAWorkspaceAToastSaysWhereThePromptWent)
{
    struct Case {
        bool copies;
        QString text;
    };
    for (const Case& c : {Case{false, QStringLiteral("Chat is ready to make a quiz")},
                          Case{true, QStringLiteral("Quiz prompt copied \u2014 Chat is ready")}}) {
        PlanHomeFixture fixture;
        // The flag is captured by value, so the clipboard function does not depend on the loop's
        // case object.
        fixture.moreDependencies = [copies = c.copies](PlanFeatureDependencies& dependencies) {
            dependencies.clipboard.copyString = [copies](const QString&) { return copies; };
        };
        PlanHomeViewModel& model = fixture.make();
        model.tasks().handleTaskLaunchOutcome(withFile(planTask(QStringLiteral("r1"))), std::nullopt);
        model.sendExcerptToChat({.intent = PdfExcerptIntent::quiz, .seedText = QStringLiteral("prompt")});
        EXPECT_EQ(model.tasks().readingTask(), std::nullopt) << "the reader closes without navigation too";
        EXPECT_EQ(model.excerptToast(), c.text);
    }
    // One handoff serves all four intents, because the text depends only on the intent and on
    // whether the copy worked.
    PdfExcerptHandoff handoff;
    for (const auto& [intent, copied, failed] :
         {std::tuple{PdfExcerptIntent::askSorvel, "Explain prompt copied \u2014 Chat is ready", "Chat is ready to explain the excerpt"},
          std::tuple{PdfExcerptIntent::teach, "Walkthrough prompt copied \u2014 Chat is ready", "Chat is ready for a walkthrough"},
          std::tuple{PdfExcerptIntent::addToChat, "Excerpt copied \u2014 Chat is ready", "Chat is ready with the excerpt"},
          std::tuple{PdfExcerptIntent::flashcards, "Flashcard prompt copied \u2014 Chat is ready", "Chat is ready to make flashcards"}}) {
        handoff.intent = intent;
        // The expected texts are plain char literals with a dash outside ASCII, so they are read
        // as UTF-8; reading them as Latin-1 would split the dash into several characters.
        EXPECT_EQ(PlanHomeViewModel::excerptToastText(handoff, true), QString::fromUtf8(copied));
        EXPECT_EQ(PlanHomeViewModel::excerptToastText(handoff, false), QString::fromUtf8(failed));
    }
}

// The announcement does not depend on a tab being opened: this model has no navigation callback
// and the toast still appears.
TEST(PlanHomeOpening, QuizGenerationIsAnnouncedEvenWithoutNavigation)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    model.tasks().handleTaskLaunchOutcome(withLauncher(planTask(QStringLiteral("g"), PlanTaskKindCase::quiz), QStringLiteral("generate_quiz"), 0),
                                  std::nullopt);
    EXPECT_EQ(model.excerptToast(), QStringLiteral("Quiz is being prepared \u2014 we'll open it as soon as it's ready."));
}

// A quiz task the plan makes no quiz for is refused where the learner asked to start it, before
// anything starts: no tab opens, nothing is sent, and the screen is handed the task to show why. A
// successor the plan hands over after a completion is not opened either: the learner asked for the
// completion, not for the refusal.
TEST(PlanHomeOpening, AQuizThePlanRefusesIsRefusedWhereTheLearnerAsked)
{
    PlanHomeFixture fixture;
    fixture.repository->quizRefusal = QStringLiteral("No quizzes for this plan.");
    QList<OpenedTab> opened;
    PlanHomeViewModel& model = fixture.make(recordInto(opened));
    const SubjectPlanTask quiz = withLauncher(planTask(QStringLiteral("g"), PlanTaskKindCase::quiz), QStringLiteral("generate_quiz"), 0);
    const SubjectPlanTask reading = withFile(planTask(QStringLiteral("r1")));
    // The refusal is decided per task: with the same repository setting the quiz gets the text and
    // the reading task gets nothing.
    EXPECT_EQ(model.tasks().startRefusal(quiz), QStringLiteral("No quizzes for this plan."));
    EXPECT_EQ(model.tasks().startRefusal(reading), std::nullopt);

    // Three ways in which the learner asks for the quiz. The first two run with no plan shown,
    // because the third is the one that applies a snapshot, so their order matters.
    const struct {
        const char* name;
        std::function<void()> ask;
    } asks[] = {
        {"Start on the task", [&] { model.tasks().launchTask(quiz.id, quiz, std::nullopt, fixture.clock->now()); }},
        {"a launch's outcome", [&] { model.tasks().handleTaskLaunchOutcome(quiz, std::nullopt); }},
        {"a link naming the task the plan shows", [&] {
             // This launch passes only an id, so the plan has to be shown first for the task to be
             // found and refused without a request.
             model.applySnapshot(planOf({reading, quiz}), false);
             model.tasks().launchTask(quiz.id, std::nullopt, std::nullopt, std::nullopt);
         }},
    };
    for (const auto& a : asks) {
        SCOPED_TRACE(a.name);
        a.ask();
        fixture.settle();
        EXPECT_TRUE(opened.isEmpty()) << "no tab opens";
        ASSERT_TRUE(model.tasks().refusedTask());
        EXPECT_EQ(model.tasks().refusedTask()->id, QStringLiteral("g"));
        // The quiz announcement must be absent too, since it would promise a quiz that is not
        // coming.
        EXPECT_NE(model.excerptToast(), QStringLiteral("Quiz is being prepared \u2014 we'll open it as soon as it's ready."));
        EXPECT_TRUE(fixture.repository->startInputs().isEmpty()) << "nothing is started on the server";
        // The refused task stays set until it is cleared. Left in place, it would let the next way
        // of asking pass without having been refused itself.
        model.tasks().clearRefusedTask();
    }

    // Marked done, the reading hands over to the quiz: the plan lists it, nothing opens.
    PlanTaskCompletionResult receipt;
    // The receipt is what makes a completion go on to the successor, so the reply needs one for
    // startNext to be called at all.
    receipt.completionReceipt = PlannerCompletionReceipt{};
    receipt.completionReceipt->id = QStringLiteral("c1");
    fixture.repository->complete = [receipt](const QString&, const CompletePlanTaskInput&) { return std::optional(receipt); };
    fixture.repository->startNext = [quiz](const StartNextPlanTaskInput&) {
        return std::optional(startOf(PlanTaskLaunchStateCase::started, quiz));
    };
    model.applySnapshot(planOf({reading, quiz}), false);
    model.tasks().completeTask(reading);
    // First wait until the successor request is out, then settle so that its reply is handled.
    // Checking for an empty list earlier would pass before anything could have opened.
    ASSERT_TRUE(fixture.until([&] { return !fixture.repository->startNextInputs().isEmpty(); }));
    fixture.settle();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_FALSE(model.tasks().refusedTask()) << "the refusal is not shown unasked";

    // A plan that makes its quizzes opens the quiz's place as before.
    fixture.repository->quizRefusal.reset();
    model.tasks().handleTaskLaunchOutcome(quiz, std::nullopt);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].destination, QStringLiteral("generate_quiz"));
}

// A launch of a task that is already starting joins the running one; a launch after that one has
// finished is a new request with its own key.
TEST(PlanHomeLaunch, StartsATaskOnceWithAFreshIdempotencyKeyPerLaunch)
{
    PlanHomeFixture fixture;
    Channel<int> gate;
    const SubjectPlanTask task = withLauncher(planTask(QStringLiteral("wk:unit-1"), PlanTaskKindCase::practice_set), QStringLiteral("practice"), 0);
    fixture.repository->read = [task](bool) { return readOf(planOf({task})); };
    // The reply waits at the gate, which keeps the first launch in flight while the second tap
    // arrives. The captured channel and the one the test sends on share their state.
    fixture.repository->start = [gate, task](const QString&, const StartPlanTaskInput&) {
        gate.next();
        return std::optional(startOf(PlanTaskLaunchStateCase::started, task));
    };
    QList<OpenedTab> opened;
    PlanHomeViewModel& model = fixture.make(recordInto(opened));
    model.tasks().launchTask(task.id, task, std::nullopt, fixture.clock->now());
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->startInputs().size() == 1; }));
    model.tasks().launchTask(task.id, task, std::nullopt, fixture.clock->now());
    gate.send(1);
    ASSERT_TRUE(fixture.until([&] { return opened.size() == 1; }));
    fixture.settle();
    EXPECT_EQ(fixture.repository->startInputs().size(), 1) << "the second tap joined the first launch";
    // The list holds the argument of each plan read, so a single false means one read for both
    // taps, in the hydrated form.
    EXPECT_EQ(fixture.repository->readForms(), QList<bool>{false}) << "the launch reads the hydrated plan";

    // The first launch has finished by now, so this tap cannot join it and sends a second start.
    model.tasks().launchTask(task.id, task, std::nullopt, fixture.clock->now());
    gate.send(1);
    ASSERT_TRUE(fixture.until([&] { return opened.size() == 2; }));
    const auto inputs = fixture.repository->startInputs();
    ASSERT_EQ(inputs.size(), 2);
    for (const StartPlanTaskInput& input : inputs) {
        EXPECT_EQ(input.clientSource, QStringLiteral("iosPlanHomeTaskLaunch"));
        ASSERT_TRUE(input.clientRequestId && input.clientRequestId->startsWith(QStringLiteral("ios-plan-task-start-")));
        // The prefix "ios-plan-task-start-" is 20 characters long, so mid(20) leaves just the
        // UUID. The assertion above has already made sure that the id is present.
        EXPECT_TRUE(uuidTail.match(input.clientRequestId->mid(20)).hasMatch()) << input.clientRequestId->toStdString();
        // Both launches carry the same time, because nothing in this test advances the clock.
        EXPECT_EQ(input.clientStartedAt, QStringLiteral("2026-01-05T12:00:00Z"));
    }
    EXPECT_NE(inputs[0].clientRequestId, inputs[1].clientRequestId);
}

// A file task opens in the reader at once. Other tasks are started on the server, and the reply
// decides between a tab and a toast.
TEST(PlanHomeLaunch, ShortCutsAndStartRepliesDecideWhatOpens)
{
    PlanHomeFixture fixture;
    // One task per launch below: a launch still finishing would let the next one of its task join it.
    QList<SubjectPlanTask> practices;
    // Makes p0 to p5: the first five serve one reply each, and p5 is kept for the launch by id at
    // the end.
    for (int i = 0; i < 6; ++i)
        practices.append(withLauncher(planTask(QStringLiteral("p%1").arg(i), PlanTaskKindCase::practice_set), QStringLiteral("practice"), 0));
    const SubjectPlanTask practice = practices[5];
    fixture.repository->read = [practices](bool) { return readOf(planOf(practices)); };
    QList<OpenedTab> opened;
    PlanHomeViewModel& model = fixture.make(recordInto(opened));

    model.tasks().launchTask(QStringLiteral("r1"), withFile(planTask(QStringLiteral("r1"))), std::nullopt, std::nullopt);
    EXPECT_EQ(model.tasks().readingTask()->id, QStringLiteral("r1"));
    EXPECT_EQ(fixture.repository->readCount(), 0) << "a reading task opens without a request";

    struct Case {
        const char* name;
        PlanTaskStartResult reply;
        QString toast;
    };
    PlanTaskStartResult failedWithText = startOf(PlanTaskLaunchStateCase::start_failed);
    // The markup is there to show that the server's text reaches the toast character for character
    // and is neither stripped nor interpreted.
    failedWithText.startError = PlanTaskStartError{QStringLiteral("<b>Material</b> is still uploading")};
    const Case cases[] = {
        {"server text shown as sent", failedWithText, QStringLiteral("<b>Material</b> is still uploading")},
        {"failed without text", startOf(PlanTaskLaunchStateCase::start_failed), QStringLiteral("This task couldn't start.")},
        {"preparing", startOf(PlanTaskLaunchStateCase::queued), QStringLiteral("This task is still preparing. Try it again in a moment.")},
        {"not current", startOf(PlanTaskLaunchStateCase::not_requested),
         QStringLiteral("This task is no longer current. Refresh the plan and try again.")},
        {"another task", startOf(PlanTaskLaunchStateCase::started, planTask(QStringLiteral("other"))),
         QStringLiteral("The server couldn't confirm this exact task.")},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.name);
        fixture.repository->start = [reply = c.reply](const QString&, const StartPlanTaskInput&) { return std::optional(reply); };
        const auto starts = fixture.repository->startInputs().size();
        model.tasks().launchTask(practices[qsizetype(i)].id, practices[qsizetype(i)], std::nullopt, std::nullopt);
        // Waits for a new start and for the toast together. The five texts differ from one
        // another, so a toast left from the case before cannot satisfy the wait.
        ASSERT_TRUE(fixture.until([&] { return fixture.repository->startInputs().size() > starts && model.excerptToast() == c.toast; }));
    }
    EXPECT_TRUE(opened.isEmpty());

    // A generation handed over with a payload is what the start request carries.
    fixture.repository->start = [practice](const QString&, const StartPlanTaskInput&) {
        // A reply without a launch state still opens the task if it names the one that was asked
        // for.
        return std::optional(startOf(std::nullopt, practice));
    };
    // The blanks around the id are ignored, so " p5 " finds p5. No task is passed in, so it has to
    // come from the plan the repository returns.
    model.tasks().launchTask(QStringLiteral(" p5 "), std::nullopt, 0, std::nullopt);
    ASSERT_TRUE(fixture.until([&] { return opened.size() == 1; }));
    // Generation 0 is a real value here and must arrive as 0, not be dropped as if it were absent.
    EXPECT_EQ(fixture.repository->startInputs().last().observedProgressResetGeneration, 0);
}

// Both a finished task and an unknown id end in a startNext request. They differ in clientSource
// and in the logged event, which tells the two causes apart.
TEST(PlanHomeLaunch, FinishedOrMissingTasksStartTheNextOne)
{
    FeatureLogEntries log;
    PlanHomeFixture fixture;
    const SubjectPlanTask done = planTask(QStringLiteral("plan_1"), PlanTaskKindCase::practice_set, PlanTaskStatusCase::done);
    // The two ids have different forms on purpose: plan_1 is logged as legacy and the wk one as
    // workKey, which gives the two id spaces checked below.
    const SubjectPlanTask next = withLauncher(planTask(QStringLiteral("wk%3Anext"), PlanTaskKindCase::practice_set), QStringLiteral("practice"), 0);
    fixture.repository->read = [done, next](bool) { return readOf(planOf({done, next})); };
    fixture.repository->startNext = [next](const StartNextPlanTaskInput&) { return std::optional(startOf(PlanTaskLaunchStateCase::started, next)); };
    QList<OpenedTab> opened;
    PlanHomeViewModel& model = fixture.make(recordInto(opened));

    model.tasks().launchTask(done.id, std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(fixture.until([&] { return opened.size() == 1; }));
    // The tab gets the id exactly as the task carries it, still percent-encoded.
    EXPECT_EQ(opened[0].planTaskId, next.id);
    EXPECT_EQ(fixture.repository->startNextInputs()[0].clientSource, QStringLiteral("iosPlanHomeAdvancedTask"));
    EXPECT_TRUE(fixture.repository->startNextInputs()[0].clientRequestId->startsWith(QStringLiteral("ios-plan-start-next-")));
    const QStringList advanced = log.messages(QStringLiteral("plan.home.launch.advanced"));
    ASSERT_EQ(advanced.size(), 1);
    EXPECT_TRUE(advanced[0].contains(QStringLiteral("refreshedStatus=done")));

    // The plan is there but has no task with this id, so the log records what was searched: two
    // tasks, both id spaces, and no loose match either.
    model.tasks().launchTask(QStringLiteral("gone"), std::nullopt, std::nullopt, std::nullopt);
    ASSERT_TRUE(fixture.until([&] { return opened.size() == 2; }));
    EXPECT_EQ(fixture.repository->startNextInputs()[1].clientSource, QStringLiteral("iosPlanHomeMissingTask"));
    const QStringList missing = log.messages(QStringLiteral("plan.home.launch.missing_task"));
    ASSERT_EQ(missing.size(), 1);
    for (const char* field : {"snapshotTaskCount=2", "snapshotIdSpaces=legacy,workKey", "looseMatchInSnapshot=false"})
        EXPECT_TRUE(missing[0].contains(QString::fromLatin1(field))) << missing[0].toStdString();

    // A percent-encoded work key still finds its task.
    EXPECT_TRUE(next.matchesTaskId(QStringLiteral("wk:next")));
}

// While the successor is preparing, the model keeps the request it sent and repeats it after waits
// of 1, 2, 4 and 8 s, with the same idempotency key so that the repeats count as one request.
TEST(PlanHomeSuccessor, KeepsAPreparingSuccessorAndResendsTheSameRequestOnSchedule)
{
    PlanHomeFixture fixture;
    PlanTaskStartResult preparing = startOf(PlanTaskLaunchStateCase::preparing);
    preparing.completionReceipt = PlannerCompletionReceipt{};
    preparing.completionReceipt->id = QStringLiteral("r1");
    fixture.repository->startNext = [preparing](const StartNextPlanTaskInput&) { return std::optional(preparing); };
    PlanHomeViewModel& model = fixture.make();
    model.successor().startNextTask(QStringLiteral("iosPlanHomeAdvancedTask"));
    ASSERT_TRUE(fixture.until([&] { return model.successor().successorLaunchState().has_value(); }));
    // The preparing state carries what is needed to go on later: the receipt id from the reply and
    // the client request id from the request.
    const auto* state = std::get_if<PlanTaskOpeningState::Preparing>(&model.successor().successorLaunchState()->value);
    ASSERT_TRUE(state);
    const StartNextPlanTaskInput sent = fixture.repository->startNextInputs()[0];
    EXPECT_EQ(state->continuation.completionReceiptId, QStringLiteral("r1"));
    EXPECT_EQ(state->continuation.clientRequestId, *sent.clientRequestId);
    EXPECT_EQ(model.successor().pendingStartNextInput(), sent);
    EXPECT_EQ(model.excerptToast(), QStringLiteral("Your next quiz is preparing. We'll keep checking."));
    model.excerptToastShown(); // as the plan home does once its toast is on screen

    // Re-sent about 1, 3, 7 and 15 s later, unchanged, and then no more. The toast's timer sleeps
    // beside the retries until it clears the message at 4 s.
    struct Step {
        std::chrono::seconds wait;
        int sleepers;
    };
    // The toast ends at 4 s, between the sends at 3 s and 7 s. Before the waits of 1, 2 and 4 s
    // both the toast timer and the retry sleep; before the last wait only the retry does.
    for (const Step step : {Step{1s, 2}, Step{2s, 2}, Step{4s, 2}, Step{8s, 1}}) {
        const auto sends = fixture.repository->startNextInputs().size();
        // The expected sleepers must be asleep before the clock moves, or the retry would register
        // late and miss its time.
        ASSERT_TRUE(fixture.advanceWhenSleeping(step.wait, step.sleepers));
        ASSERT_TRUE(fixture.until([&] { return fixture.repository->startNextInputs().size() == sends + 1; }));
        EXPECT_EQ(fixture.repository->startNextInputs().last(), sent);
    }
    fixture.clock->advance(60s);
    fixture.settle();
    // One first send and four repeats make five; another minute adds none.
    EXPECT_EQ(fixture.repository->startNextInputs().size(), 5);
}

// The same retry schedule, cut short because the third reply hands over a task.
TEST(PlanHomeSuccessor, StopsRetryingOnceTheSuccessorIsHandedOver)
{
    PlanHomeFixture fixture;
    const SubjectPlanTask next = withLauncher(planTask(QStringLiteral("n1"), PlanTaskKindCase::practice_set), QStringLiteral("practice"), 0);
    // The count is shared and atomic because the reply function is copied into the repository and
    // may run on another thread than the checks.
    auto calls = std::make_shared<std::atomic<int>>(0);
    fixture.repository->startNext = [calls, next](const StartNextPlanTaskInput&) {
        // Calls 1 and 2 answer queued and call 3 answers started, so the task opens after the
        // waits of 1 s and 2 s.
        return std::optional(++*calls < 3 ? startOf(PlanTaskLaunchStateCase::queued) : startOf(PlanTaskLaunchStateCase::started, next));
    };
    QList<OpenedTab> opened;
    PlanHomeViewModel& model = fixture.make(recordInto(opened));
    model.successor().openNextTaskAfterReset(StartNextPlanTaskInput{.clientSource = QStringLiteral("iosQuizCompletionNavigation"),
                                                        .clientRequestId = QStringLiteral("nav-1")},
                                 std::nullopt);
    ASSERT_TRUE(fixture.until([&] { return model.successor().successorLaunchState().has_value(); }));
    EXPECT_TRUE(std::holds_alternative<PlanTaskOpeningState::Queued>(model.successor().successorLaunchState()->value));
    ASSERT_TRUE(fixture.advanceWhenSleeping(1s));
    ASSERT_TRUE(fixture.until([&] { return *calls == 2; }));
    ASSERT_TRUE(fixture.advanceWhenSleeping(2s));
    ASSERT_TRUE(fixture.until([&] { return opened.size() == 1; }));
    EXPECT_TRUE(std::holds_alternative<PlanTaskOpeningState::Ready>(model.successor().successorLaunchState()->value));
    // Once the task is handed over, the kept request is dropped. That leaves nothing to send
    // again, so the count stays at 3 although the clock moves on by 30 s.
    EXPECT_EQ(model.successor().pendingStartNextInput(), std::nullopt);
    fixture.clock->advance(30s);
    fixture.settle();
    EXPECT_EQ(*calls, 3);
}

// A failed send keeps its request for another try. The error report is made once per client
// request id, however often that same request fails.
TEST(PlanHomeSuccessor, RepeatedFailuresOfOneRequestAreReportedOnce)
{
    PlanHomeFixture fixture;
    fixture.repository->startNext = [](const StartNextPlanTaskInput&) -> std::optional<PlanTaskStartResult> {
        throw std::runtime_error("offline");
    };
    PlanHomeViewModel& model = fixture.make();
    // Once-keys are remembered for the life of the process, so each run uses its own.
    const QString key = QStringLiteral("nav-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    model.applySnapshot(planOf({}, 4), false);
    // The caller saw generation 3 while the plan is at 4, so it is turned away at once: a toast,
    // no request, and nothing kept for a retry.
    model.successor().openNextTaskAfterReset({.clientSource = QStringLiteral("iosQuizCompletionNavigation"), .clientRequestId = key}, 3);
    EXPECT_EQ(model.excerptToast(), QStringLiteral("Your plan was reset. Open the next task from the current plan."));
    EXPECT_EQ(model.successor().pendingStartNextInput(), std::nullopt);

    // The same call with the matching generation gets through. The repository then throws, which
    // ends in the Failed state and does not escape to the caller.
    model.successor().openNextTaskAfterReset({.clientSource = QStringLiteral("iosQuizCompletionNavigation"), .clientRequestId = key}, 4);
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->startNextInputs().size() == 1; }));
    ASSERT_TRUE(fixture.until([&] { return model.successor().successorLaunchState().has_value(); }));
    EXPECT_TRUE(std::holds_alternative<PlanTaskOpeningState::Failed>(model.successor().successorLaunchState()->value));
    // Sends the kept request again under the same key, so this second failure adds no second
    // report.
    model.successor().retrySuccessorLaunch();
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->startNextInputs().size() == 2; }));
    fixture.settle();
    const auto reports = fixture.reports();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0].feature, QStringLiteral("quiz-complete.open-next-task"));
    EXPECT_EQ(reports[0].userMessage, QStringLiteral("The next task could not start yet. Try again."));
    EXPECT_EQ(reports[0].extra->value(QStringLiteral("clientRequestId")), key);
    EXPECT_EQ(model.successor().pendingStartNextInput()->clientRequestId, key) << "kept for the next try";
}

// Runs three replies through one model, then hands a reply straight to applySuccessorStart to
// reach the case of an unusable key.
TEST(PlanHomeSuccessor, RepliesSettleTheStateAndAReportedResetKeepsItsNotice)
{
    PlanHomeFixture fixture;
    PlanHomeViewModel& model = fixture.make();
    struct Case {
        const char* name;
        std::optional<PlanTaskStartResult> reply;
        QString toast;
    };
    PlanTaskStartResult invalidated = startOf(PlanTaskLaunchStateCase::start_failed);
    // This reply says both start_failed and reset. The reset has to win, or its notice would be
    // replaced by the general text about a failed start.
    invalidated.progressResetInvalidated = true;
    PlanTaskStartResult failed = startOf(PlanTaskLaunchStateCase::start_failed);
    failed.startError = PlanTaskStartError{QStringLiteral("No quiz yet")};
    const Case cases[] = {
        {"a reported reset", invalidated, QStringLiteral("Your plan was reset. Reopen the current task from the refreshed plan.")},
        {"not requested", startOf(PlanTaskLaunchStateCase::not_requested), QStringLiteral("You're done for today.")},
        {"failed", failed, QStringLiteral("Your plan advanced, but the next task couldn't start. Return to the plan.")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixture.repository->startNext = [reply = c.reply](const StartNextPlanTaskInput&) { return reply; };
        // A marker text, so that the wait below ends on the toast this reply caused and not on one
        // left from the case before.
        model.showToast(QStringLiteral("before"));
        model.successor().startNextTask(QStringLiteral("iosPlanHomeAdvancedTask"));
        ASSERT_TRUE(fixture.until([&] { return model.excerptToast() != QStringLiteral("before"); }));
        EXPECT_EQ(model.excerptToast(), c.toast);
    }
    // The state keeps the server's own text, while the toast for the same reply shows the general
    // sentence.
    EXPECT_EQ(model.successor().successorLaunchState(), PlanTaskOpeningState::failed(QStringLiteral("No quiz yet")));

    // A kept request without an idempotency key cannot wait.
    model.successor().applySuccessorStart(startOf(PlanTaskLaunchStateCase::queued), StartNextPlanTaskInput{.clientRequestId = QStringLiteral(" ")}, false);
    EXPECT_EQ(model.successor().successorLaunchState(), PlanTaskOpeningState::failed(QStringLiteral("The start request is missing its idempotency key.")));
}

// The task is shown as done before the server answers. A receipt then starts the successor, while
// an empty reply means the change is queued for delivery and still stands.
TEST(PlanHomeCompletion, CompletesOptimisticallyAndStartsTheSuccessorOnAReceipt)
{
    PlanHomeFixture fixture;
    const SubjectPlanTask reading = planTask(QStringLiteral("r1"));
    PlanTaskCompletionResult receipt;
    receipt.completionReceipt = PlannerCompletionReceipt{};
    receipt.completionReceipt->id = QStringLiteral("c1");
    Channel<int> gate;
    // Holding the reply back leaves time to see the optimistic state and to make the second
    // completion while the first is still running.
    fixture.repository->complete = [receipt, gate](const QString&, const CompletePlanTaskInput&) {
        gate.next();
        return std::optional(receipt);
    };
    fixture.repository->startNext = [](const StartNextPlanTaskInput&) { return std::optional(startOf(PlanTaskLaunchStateCase::none)); };
    PlanHomeViewModel& model = fixture.make();
    model.applySnapshot(planOf({reading, planTask(QStringLiteral("q1"), PlanTaskKindCase::quiz)}, std::nullopt, 1), false);

    // A quiz cannot be ticked off by hand. The call only shows a toast, and the single complete
    // request counted below belongs to the reading task.
    model.tasks().completeTask(model.snapshot()->tasks[1]);
    EXPECT_EQ(model.excerptToast(), QStringLiteral("Complete this task in its study flow."));
    model.tasks().completeTask(reading);
    model.tasks().completeTask(reading);
    EXPECT_EQ(model.snapshot()->tasks[0].status.value, PlanTaskStatusCase::done) << "shown done at once";
    EXPECT_TRUE(model.tasks().completingTaskIds().contains(QStringLiteral("r1")));
    gate.send(1);
    ASSERT_TRUE(fixture.until([&] { return model.tasks().completingTaskIds().isEmpty(); }));
    EXPECT_EQ(fixture.repository->completeInputs().size(), 1) << "the second completion did nothing";
    EXPECT_EQ(fixture.repository->completeInputs()[0].status, QStringLiteral("done"));
    // Read without a further wait, so the test relies on the successor being requested before the
    // id leaves completingTaskIds.
    const auto successor = fixture.repository->startNextInputs();
    ASSERT_EQ(successor.size(), 1);
    EXPECT_EQ(successor[0].clientSource, QStringLiteral("iosPlanHomeSuccessor"));
    EXPECT_TRUE(successor[0].clientRequestId->startsWith(QStringLiteral("ios-successor-")));
    // none() is a state that has been set, unlike an empty optional, so this also shows that the
    // reply was applied.
    EXPECT_EQ(model.successor().successorLaunchState(), PlanTaskOpeningState::none());

    // Accepted for later delivery: the change stays.
    fixture.repository->complete = [](const QString&, const CompletePlanTaskInput&) { return std::optional<PlanTaskCompletionResult>(); };
    model.applySnapshot(planOf({reading, planTask(QStringLiteral("r2"))}, std::nullopt, 2), false);
    // The task is taken from the snapshot just applied; r2 has not been completed before, so the
    // saved text and the done status come from this call.
    model.tasks().completeTask(model.snapshot()->tasks[1]);
    ASSERT_TRUE(fixture.until([&] { return model.tasks().completingTaskIds().isEmpty(); }));
    EXPECT_EQ(model.excerptToast(), QStringLiteral("Saved \u2014 syncing when you're online."));
    EXPECT_EQ(model.snapshot()->tasks[1].status.value, PlanTaskStatusCase::done);
}

// Skipping and completing use the same repository call and differ in the status sent and in the
// notice shown after a reset.
TEST(PlanHomeCompletion, AReportedResetReplacesThePlanAndNamesTheFlow)
{
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip ? "skip" : "completion");
        PlanHomeFixture fixture;
        fixture.repository->complete = [](const QString&, const CompletePlanTaskInput&) {
            PlanTaskCompletionResult result;
            result.progressResetInvalidated = true;
            return std::optional(result);
        };
        PlanHomeViewModel& model = fixture.make();
        model.applySnapshot(planOf({planTask(QStringLiteral("r1"))}, 2, 1), false);
        if (skip)
            model.tasks().skipTask(model.snapshot()->tasks[0]);
        else
            model.tasks().completeTask(model.snapshot()->tasks[0]);
        ASSERT_TRUE(fixture.until([&] { return model.tasks().completingTaskIds().isEmpty(); }));
        EXPECT_EQ(fixture.repository->completeInputs()[0].status, skip ? QStringLiteral("skipped") : QStringLiteral("done"));
        // The task goes out with the generation of the plan it was shown in, which lets the server
        // notice that the plan has been reset since.
        EXPECT_EQ(fixture.repository->completeInputs()[0].observedProgressResetGeneration, 2);
        EXPECT_FALSE(model.snapshot());
        // The stored copy has to go together with the shown plan, or the next load could bring
        // back the tasks from before the reset.
        EXPECT_FALSE(loadCachedPlanSnapshot(*fixture.preferences, fixture.setId, fixture.userId));
        EXPECT_EQ(model.excerptToast(), skip ? QStringLiteral("Your plan was reset. The old task was not changed.")
                                             : QStringLiteral("Your plan was reset. Reopen the current task from the refreshed plan."));
    }
}

// The model is destroyed while a successor request is still waiting for its reply and the live
// projection has been started.
TEST(PlanHomeTeardown, DestroyingTheModelCancelsEveryTask)
{
    PlanHomeFixture fixture;
    Channel<int> never;
    fixture.repository->startNext = [never](const StartNextPlanTaskInput&) -> std::optional<PlanTaskStartResult> {
        never.next();
        return std::nullopt;
    };
    PlanHomeViewModel& model = fixture.make();
    model.reads().startLiveProjection();
    model.showToast(QStringLiteral("hello"));
    model.successor().startNextTask(QStringLiteral("iosPlanHomeAdvancedTask"));
    ASSERT_TRUE(fixture.until([&] { return fixture.repository->startNextInputs().size() == 1; }));
    fixture.destroyModel();
    // No sleeper may be left on the clock, since a timer that outlived the model would wake up for
    // an object that is gone.
    EXPECT_TRUE(fixture.until([&] { return fixture.clock->sleeperCount() == 0; }));
    // Nothing was ever sent on this channel. Closing it ends the wait in next(), so that the held
    // repository call can return before the test is torn down.
    never.close();
}

} // namespace
