/*
 * Builds cards from made-up subject summaries and checks them through the object names of their
 * widgets, which end in the subject's or the task's id. A summary goes in through the constructor
 * or setSubject(), and the card makes, fills, hides or reuses its parts to match; state of its
 * own, such as the unfolded queue or a failed deletion, lives beside the summary. Rename and
 * delete leave the card through callbacks that hand over a completion, which the tests call later
 * to play success or failure. The last tests do the same for the list that keeps one card for each
 * subject id.
 */
#include "DashboardFakes.h"
#include "SorvelDesignSystem/Accessibility/Announcer.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureDashboard/Subjects/CompactSubjectCards.h"
#include "support/CaseNames.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

// The compact subject cards: what each shows of its subject, the queue and its toggle, and the
// rename and delete flows with their refusals.
using namespace sorvel;
using namespace sorvel::testing;

namespace {

// ---- the values ----

struct QueueCase {
    // The count of further tasks is today's count, less the excluded task when it is listed, less
    // the one row that stays in view, and never below zero. For the first case below that is 3 - 1
    // - 1 = 1; with only the excluded task listed and a count of 4 it is 4 - 1 - 0 = 3.
    const char* name;
    QList<QString> next;    // the next task, then preview tasks
    std::optional<QString> excluded;
    qint64 todo;
    QStringList visible;
    bool hides;
    qint64 more;
};

class Queue : public ::testing::TestWithParam<QueueCase> {};

TEST_P(Queue, LeavesTheBarsTaskOutAndCountsTheRest)
{
    const QueueCase& c = GetParam();
    PlannerHomeSubjectSummary subject = subjectOf("s", c.todo);
    if (!c.next.isEmpty())
        subject.nextTask = taskOf(c.next.first());
    // Starts at 1 because the first id went into nextTask; an empty list sets neither field.
    for (qsizetype i = 1; i < c.next.size(); ++i)
        subject.previewTasks << taskOf(c.next.at(i));
    const CompactSubjectCardValues values = CompactSubjectCardValues::make(subject, c.excluded);
    EXPECT_EQ(idsOf(values.visibleTasks), c.visible);
    EXPECT_EQ(values.hidesExcludedTask, c.hides);
    EXPECT_EQ(values.moreCount, c.more);
}

INSTANTIATE_TEST_SUITE_P(Cases, Queue,
                         ::testing::Values(QueueCase{"all three listed", {"A", "B", "C"}, QStringLiteral("A"), 3, {"B", "C"}, true, 1},
                                           QueueCase{"more than listed", {"A", "B"}, std::nullopt, 5, {"A", "B"}, false, 4},
                                           QueueCase{"only the bar's", {"A"}, QStringLiteral("A"), 1, {}, true, 0},
                                           QueueCase{"the bar's and three more", {"A"}, QStringLiteral("A"), 4, {}, true, 3},
                                           QueueCase{"a count below what is listed", {"A", "B"}, std::nullopt, 0, {"A", "B"}, false, 0}),
                         CaseName{});

TEST(CompactSubjectCardValues, TheExamLineReadsTheDaysFirstTenCharacters)
{
    EXPECT_EQ(CompactSubjectCardValues::examLabelFor(std::nullopt), QStringLiteral("Exam not set"));
    // Text that is no date reads like a missing one, so a malformed value never reaches the
    // learner.
    EXPECT_EQ(CompactSubjectCardValues::examLabelFor(QStringLiteral("soon")), QStringLiteral("Exam not set"));
    // Only "2025-06-03" is read; the time and its zone are left out, so a conversion to local time
    // cannot move the exam to the day before.
    EXPECT_EQ(CompactSubjectCardValues::examLabelFor(QStringLiteral("2025-06-03T00:00:00Z")),
              QStringLiteral("Exam Jun 3"));
}

struct PassedCase {
    // The exam is compared with the plan's own day, not with the clock, so the cases give the same
    // result whenever they run. With the plan's day at May 10, an exam on May 9 has passed and one
    // on May 10 has not.
    const char* name;
    bool hasPlan;
    const char* exam;
    bool passed;
};

class ExamPassed : public ::testing::TestWithParam<PassedCase> {};

TEST_P(ExamPassed, OnlyAPlannedExamBeforeThePlansDay)
{
    const PassedCase& c = GetParam();
    PlannerHomeSubjectSummary subject = subjectOf("s");
    subject.hasPlan = c.hasPlan;
    subject.planDate = QStringLiteral("2025-05-10");
    subject.nextAssessmentDate = QString::fromLatin1(c.exam);
    // Blocked in each case, so that the attention line has a reason to show and its absence can
    // only come from the passed exam taking its place.
    subject.planStatus = SubjectPlanStatus::of(SubjectPlanStatusCase::blocked);
    CompactSubjectCard card(subject, std::nullopt, {});
    // The card's parts are made once; those that do not apply are hidden.
    const auto shown = [&](const char* name) {
        // The card itself is never shown here, so isVisible() would be false throughout;
        // isVisibleTo() asks whether the part would show if the card did. A part that was not made
        // counts as not shown.
        const QWidget* widget = card.findChild<QWidget*>(QString::fromLatin1(name));
        return widget && widget->isVisibleTo(&card);
    };
    EXPECT_EQ(shown("dashboard.examDatePassed.s"), c.passed);
    EXPECT_EQ(!shown("dashboard.examDate.s"), c.passed) << "no meta line while passed";
    EXPECT_EQ(!shown("dashboard.attention.s"), c.passed) << "blocked says so unless passed";
}

INSTANTIATE_TEST_SUITE_P(Cases, ExamPassed,
                         ::testing::Values(PassedCase{"the day before", true, "2025-05-09", true},
                                           PassedCase{"the same day", true, "2025-05-10", false},
                                           PassedCase{"without a plan", false, "2025-05-09", false}),
                         CaseName{});

struct StateCase {
    // Finished tasks win over a missing plan, which is why two of them without a plan still read
    // as complete. The plan state is matched by exact case: "building" says a plan is being made,
    // "Building" falls through to no plan.
    const char* name;
    bool hasPlan;
    std::optional<QString> planState;
    qint64 todo;
    qint64 completed;
    const char* shown;
};

class EmptyState : public ::testing::TestWithParam<StateCase> {};

TEST_P(EmptyState, SaysWhatTheDayHolds)
{
    const StateCase& c = GetParam();
    PlannerHomeSubjectSummary subject = subjectOf("s", c.todo);
    subject.hasPlan = c.hasPlan;
    subject.planState = c.planState;
    subject.today.completedTaskCount = c.completed;
    CompactSubjectCard card(subject, std::nullopt, {});
    QStringList texts;
    // Looks at all visible texts rather than one named widget, because the sentences sit in
    // different parts. The same planned day with 0 to do and 2 completed has to show both the
    // finished line and "2 / 2 today", where the total is 0 + 2.
    for (ThemedText* text : card.findChildren<ThemedText*>())
        if (text->isVisibleTo(&card))
            texts << text->text();
    EXPECT_TRUE(texts.contains(QString::fromUtf8(c.shown))) << texts.join(" | ").toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyState,
    ::testing::Values(StateCase{"today done", true, std::nullopt, 0, 2, "Today’s tasks complete"},
                      StateCase{"today done without a plan", false, std::nullopt, 0, 2, "Today’s tasks complete"},
                      StateCase{"nothing scheduled", true, std::nullopt, 0, 0, "No tasks scheduled today"},
                      StateCase{"a plan being made", false, QStringLiteral("building"), 0, 0, "Making your plan"},
                      StateCase{"another letter case", false, QStringLiteral("Building"), 0, 0, "No plan"},
                      StateCase{"progress of a planned day", true, std::nullopt, 0, 2, "2 / 2 today"}),
    CaseName{});

// With a plan or without one (no progress bar beside the exam line), the title starts at the card's
// leading edge, where the state line below it starts.
TEST(CompactSubjectCard, TheTitleStartsAtTheLeadingEdgeWithOrWithoutAPlan)
{
    for (const bool hasPlan : {true, false}) {
        SCOPED_TRACE(hasPlan ? "with a plan" : "without a plan");
        PlannerHomeSubjectSummary subject = subjectOf("s", hasPlan ? 2 : 0);
        subject.hasPlan = hasPlan;
        CompactSubjectCard card(subject, std::nullopt, {});
        // The height follows from the width, so the card is sized as a layout would size it; the
        // events then run the layout before any position is read.
        card.resize(420, card.heightForWidth(420));
        card.show();
        QApplication::processEvents();
        auto* header = card.findChild<QWidget*>("dashboard.openSubject.s");
        auto* title = card.findChild<QWidget*>("dashboard.subjectTitle.s");
        ASSERT_TRUE(header && title);
        EXPECT_EQ(header->width(), card.width()) << "the header takes the card's width";
        // Measured in the card's coordinates, since the title's own position is relative to its
        // parent only. A gap left for the absent progress bar would push the title past this
        // limit.
        EXPECT_LE(title->mapTo(&card, QPoint()).x(), 24);
    }
}

TEST(CompactSubjectCard, ATaskRowShowsNoNegativeMinutesAndStartsItsTask)
{
    PlannerHomeSubjectSummary subject = subjectOf("s");
    PlannerHomeTaskSummary task = taskOf("t1");
    // A negative estimate must be raised to zero before it is put into words; the description
    // below is what a screen reader gets.
    task.recommendedMinutes = -3;
    subject.nextTask = task;
    QStringList started;
    // The handler gets the whole task, and its id shows that the row passes on the task it was
    // made for. The list it writes to is declared before the card and so outlives it.
    CompactSubjectCard card(subject, std::nullopt, {.onStart = [&](const PlannerHomeTaskSummary& t) { started << t.id; }});
    auto* row = card.findChild<SorvelButton*>("dashboard.task.t1");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accessibleDescription(), QStringLiteral("Reading, 0 minutes"));
    QTest::mouseClick(row, Qt::LeftButton);
    EXPECT_EQ(started, QStringList{"t1"});
}

TEST(CompactSubjectCard, TheUnfoldedQueueSurvivesNewSummariesAndAToggleThatWentAway)
{
    PlannerHomeSubjectSummary subject = subjectOf("s", 5);
    subject.nextTask = taskOf("A");
    subject.previewTasks = {taskOf("B")};
    CompactSubjectCard card(subject, std::nullopt, {});
    auto* toggle = card.findChild<SorvelButton*>("dashboard.queue.s");
    ASSERT_NE(toggle, nullptr);
    // Five tasks today less the one row in view leaves 4, although only two tasks are listed: the
    // number follows the day's count, not the length of the list.
    EXPECT_EQ(card.findChild<ThemedText*>("dashboard.queue.text.s")->text(), QStringLiteral("+4 more"));
    QTest::mouseClick(toggle, Qt::LeftButton);
    EXPECT_TRUE(card.moreExpanded());
    // Shown in the card: its parts are made once and hidden when they do not apply.
    const auto live = [&](const char* name) {
        // Goes through all widgets of that name, so that a hidden one found first cannot mask a
        // visible one.
        for (const QWidget* widget : card.findChildren<QWidget*>(QString::fromLatin1(name)))
            if (widget->isVisibleTo(&card))
                return true;
        return false;
    };
    EXPECT_TRUE(live("dashboard.task.B"));
    EXPECT_TRUE(live("dashboard.openAllTasks.s")) << "the queue lists fewer than today's five";

    // "Open all tasks" runs across the card, 4 in from each edge, its label in line with the rows' texts.
    card.resize(400, card.heightForWidth(400));
    card.show();
    QCoreApplication::processEvents();
    auto* all = card.findChild<SorvelButton*>("dashboard.openAllTasks.s");
    // The contents rectangle is in the button's own coordinates and leaves out its margins; moved
    // into the card's coordinates, it is the strip the label and background can use.
    const QRect across = all->contentsRect().translated(all->mapTo(&card, QPoint()));
    EXPECT_EQ(across.left(), 4);
    // QRect::right() is the last pixel inside, one less than left plus width: at a card width of
    // 400 the strip ends at 395.
    EXPECT_EQ(across.right(), card.width() - 1 - 4);
    EXPECT_EQ(all->look().padding.left() + all->contentsMargins().left(), 16);
    EXPECT_TRUE(all->look().fullWidth);

    // One task today leaves 1 - 1 = 0 to unfold, so the toggle goes. The card must remember that
    // it was unfolded, or the learner would have to open the queue again after each brief dip in
    // the count.
    subject.today.todoTaskCount = 1;
    card.setSubject(subject, std::nullopt);
    // Changes the test's copy only; the card still holds the count of 1 until the next
    // setSubject(), and that is the state the check below reads.
    subject.today.todoTaskCount = 3;
    EXPECT_FALSE(live("dashboard.queue.s")) << "nothing more to unfold";
    card.setSubject(subject, std::nullopt);
    EXPECT_TRUE(card.moreExpanded());
    EXPECT_TRUE(live("dashboard.task.B")) << "unfolded again when the toggle returns";
}

// The queue folds and unfolds in place: the toggle the keyboard is on stays the same control, and a
// new summary changes its text where it stands.
TEST(CompactSubjectCard, TheQueueFoldsInPlaceWithTheKeyboardOnItsToggle)
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    PlannerHomeSubjectSummary subject = subjectOf("s", 3);
    subject.nextTask = taskOf("A");
    subject.previewTasks = {taskOf("B")};
    // The layout hands the card to the window, which deletes it at the end of the test.
    auto* card = new CompactSubjectCard(subject, std::nullopt, {});
    layout->addWidget(card);
    window.show();
    // A widget takes the keyboard only in a window that is on screen, so the focus checks need a
    // real one.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    auto* toggle = card->findChild<SorvelButton*>("dashboard.queue.s");
    auto* text = card->findChild<ThemedText*>("dashboard.queue.text.s");
    ASSERT_NE(toggle, nullptr);
    toggle->setFocus(Qt::TabFocusReason);
    // The first click unfolds and the second folds again, back to 3 - 1 = 2 more. Comparing
    // pointers shows that the toggle was not rebuilt, since a new button of the same name would
    // have lost the focus.
    for (const char* shown : {"Show less", "+2 more"}) {
        QTest::mouseClick(toggle, Qt::LeftButton);
        EXPECT_EQ(card->findChild<SorvelButton*>("dashboard.queue.s"), toggle) << shown;
        EXPECT_EQ(text->text(), QString::fromUtf8(shown));
        EXPECT_EQ(QApplication::focusWidget(), toggle) << shown;
    }
    subject.today.todoTaskCount = 4;
    card->setSubject(subject, std::nullopt);
    EXPECT_EQ(text->text(), QStringLiteral("+3 more"));
    EXPECT_EQ(QApplication::focusWidget(), toggle);
    auto* first = card->findChild<SorvelButton*>("dashboard.task.A");
    // The id stays "A" while the title changes. The row is found again by its id, so it is filled
    // anew instead of replaced, and its accessible name has to follow the title.
    subject.nextTask->title = QStringLiteral("Renamed");
    card->setSubject(subject, std::nullopt);
    EXPECT_EQ(card->findChild<SorvelButton*>("dashboard.task.A"), first) << "the task's row, filled again";
    EXPECT_EQ(first->accessibleName(), QStringLiteral("Start: Renamed"));
}

// A task's row that goes while the keyboard is on it hands the keyboard, with its ring, to the row
// now in its place, else the one before, else the subject's own button; a row that stays keeps it.
TEST(CompactSubjectCard, ATaskRowThatGoesHandsTheKeyboardToTheRowInItsPlace)
{
    // The place is the row's index before the change. With A, B, C shown and B focused at index 1,
    // the new list A, C gives C. With C focused at index 2, the list A, B has no such index, so
    // the row before it, B, takes over.
    struct Case {
        const char* name;
        const char* focused;
        std::optional<QString> next; // the first task after the change
        QList<QString> preview;
        const char* expected; // null: the card's header
    };
    const QList<Case> cases{
        {"the first task done", "A", "B", {"C"}, "dashboard.task.B"},
        {"an unfolded task done", "B", "A", {"C"}, "dashboard.task.C"},
        {"the last unfolded task done", "C", "A", {"B"}, "dashboard.task.B"},
        {"an unfolded task moved up", "B", "A", {"C", "B"}, "dashboard.task.B"},
        {"the day's last task done", "A", std::nullopt, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        PlannerHomeSubjectSummary subject = subjectOf("s", 3);
        subject.nextTask = taskOf("A");
        subject.previewTasks = {taskOf("B"), taskOf("C")};
        auto* card = new CompactSubjectCard(subject, std::nullopt, {});
        layout->addWidget(card);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        // Unfolds the queue first: while it is folded only the first task is in view, and B and C
        // could not hold the keyboard.
        QTest::mouseClick(card->findChild<SorvelButton*>("dashboard.queue.s"), Qt::LeftButton);
        auto* focused = card->findChild<SorvelButton*>(QStringLiteral("dashboard.task.") + c.focused);
        ASSERT_NE(focused, nullptr);
        KeyboardConventions::giveKeyboardWithRing(focused);

        subject.nextTask = c.next ? std::optional(taskOf(*c.next)) : std::nullopt;
        subject.previewTasks.clear();
        for (const QString& id : c.preview)
            subject.previewTasks.append(taskOf(id));
        // Keeps the count in step with the list. With two or more tasks left there is still
        // something to unfold, so the toggle stays and the later rows remain in view.
        subject.today.todoTaskCount = c.next ? 1 + c.preview.size() : 0;
        card->setSubject(subject, std::nullopt);
        // Looked up only after the new summary is in, because that is when the row may be made,
        // refilled or moved.
        QWidget* expected = c.expected ? card->findChild<QWidget*>(c.expected) : card->findChild<QWidget*>("dashboard.openSubject.s");
        ASSERT_NE(expected, nullptr);
        QWidget* focus = QApplication::focusWidget();
        EXPECT_EQ(focus, expected) << (focus ? focus->objectName().toStdString() : "nothing");
        // Checked apart from the focus: a row that got the keyboard without its ring would leave a
        // keyboard user with no sign of where they are.
        EXPECT_TRUE(KeyboardConventions::hasRing(expected));
    }
}

// A card makes each part the first time it shows, not up front, and keeps it from then on: a summary
// that no longer shows it hides it, and the next that does shows the same part again.
struct LatePartCase {
    const char* name;
    const char* part;
    // Changes the plain summary just enough for the part to show. A plain function pointer is
    // enough because the lambdas capture nothing.
    void (*shows)(PlannerHomeSubjectSummary& subject);
    // Set for a part that needs the queue opened as well as the right summary.
    bool unfolds = false;
};

class CardParts : public ::testing::TestWithParam<LatePartCase> {};

TEST_P(CardParts, AreMadeWhenFirstShownAndKept)
{
    const LatePartCase& c = GetParam();
    // One task today, planned and on course: the header and the task's row only.
    PlannerHomeSubjectSummary plain = subjectOf("s", 1);
    // One task with its row in view leaves nothing to unfold, and the exam lies after the plan's
    // day, so none of the parts under test has a reason to be there yet.
    plain.nextTask = taskOf("A");
    plain.planDate = QStringLiteral("2025-05-10");
    plain.nextAssessmentDate = QStringLiteral("2025-06-01");
    PlannerHomeSubjectSummary showing = plain;
    c.shows(showing);
    const QString name = QString::fromLatin1(c.part);

    CompactSubjectCard card(plain, std::nullopt, {});
    // Searches by name whether or not a widget is visible, so null means the part does not exist,
    // not that it is hidden.
    EXPECT_EQ(card.findChild<QWidget*>(name), nullptr) << "not made while it does not show";
    card.setSubject(showing, std::nullopt);
    if (c.unfolds)
        QTest::mouseClick(card.findChild<SorvelButton*>("dashboard.queue.s"), Qt::LeftButton);
    QWidget* made = card.findChild<QWidget*>(name);
    ASSERT_NE(made, nullptr);
    EXPECT_TRUE(made->isVisibleTo(&card));
    card.setSubject(plain, std::nullopt);
    EXPECT_EQ(card.findChild<QWidget*>(name), made) << "kept";
    EXPECT_FALSE(made->isVisibleTo(&card));
    // No second click on the toggle, even for the part that needs it: the card has kept the queue
    // unfolded through the plain summary, and a click here would fold it.
    card.setSubject(showing, std::nullopt);
    EXPECT_EQ(card.findChild<QWidget*>(name), made) << "the same part shows again";
    EXPECT_TRUE(made->isVisibleTo(&card));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CardParts,
    ::testing::Values(
        LatePartCase{"exam date passed", "dashboard.examDatePassed.s",
                     [](PlannerHomeSubjectSummary& s) { s.nextAssessmentDate = QStringLiteral("2025-05-09"); }},
        LatePartCase{"needs attention", "dashboard.attention.s",
                     [](PlannerHomeSubjectSummary& s) { s.planStatus = SubjectPlanStatus::of(SubjectPlanStatusCase::blocked); }},
        LatePartCase{"today done", "dashboard.todayDone.s",
                     [](PlannerHomeSubjectSummary& s) {
                         // Both the task and the count have to go; the completed tasks alone then
                         // tell a finished day from one with nothing scheduled, which is the next
                         // case.
                         s.nextTask.reset();
                         s.today.todoTaskCount = 0;
                         s.today.completedTaskCount = 2;
                     }},
        LatePartCase{"nothing scheduled", "dashboard.emptyState.s",
                     [](PlannerHomeSubjectSummary& s) {
                         s.nextTask.reset();
                         s.today.todoTaskCount = 0;
                     }},
        LatePartCase{"more to unfold", "dashboard.queue.s", [](PlannerHomeSubjectSummary& s) { s.today.todoTaskCount = 3; }},
        LatePartCase{"unfolded", "dashboard.openAllTasks.s",
                     [](PlannerHomeSubjectSummary& s) {
                         // The queue lists A and B, two of today's four, so the link to the full
                         // list has a reason to show.
                         s.today.todoTaskCount = 4;
                         s.previewTasks = {taskOf("B")};
                     },
                     true}),
    CaseName{});

// ---- rename and delete ----

class SubjectCardFlows : public ::testing::Test {
protected:
    QWidget window;
    // Owned by the window, through its layout.
    CompactSubjectCard* card = nullptr;
    QStringList renamed;
    // Holds the completion of the latest rename until the test calls it: with an exception for a
    // refusal, with null for success. Until then the card is in its saving state, which lets a
    // test look at it there. A new attempt replaces the completion, so call the one that belongs
    // to the attempt under test.
    CompactSubjectCard::Completion pendingRename;
    int deletes = 0;
    CompactSubjectCard::Completion pendingDelete;
    // Read through a callback each time deletion is chosen, so a test can set or clear it after
    // the card is built.
    std::optional<QString> deleteRefusal;
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();

    void SetUp() override
    {
        // Installed before the card exists, so that whatever the card announces is recorded. The
        // announcer is shared by the whole process, and TearDown() takes it out again so that the
        // next test does not write to this one's.
        Announcer::setShared(announcer);
        window.resize(700, 700);
        auto* layout = new QVBoxLayout(&window);
        PlannerHomeSubjectSummary subject = subjectOf("s");
        subject.title = QStringLiteral("Biology");
        card = new CompactSubjectCard(subject, std::nullopt,
                                      {.onDelete =
                                           [this](CompactSubjectCard::Completion done) {
                                               ++deletes;
                                               pendingDelete = std::move(done);
                                           },
                                       .onRename =
                                           [this](const QString& name, CompactSubjectCard::Completion done) {
                                               renamed << name;
                                               pendingRename = std::move(done);
                                           },
                                       .deleteRefusal = [this] { return deleteRefusal; }});
        layout->addWidget(card);
        window.show();
    }
    void TearDown() override { Announcer::setShared(nullptr); }

    // Looked up in the window at each call instead of being kept, because the sheet comes and
    // goes; the result is null while there is no field.
    QLineEdit* field() const { return window.findChild<QLineEdit*>("dashboard.renameField.s"); }
    SorvelButton* save() const { return window.findChild<SorvelButton*>("dashboard.confirmRename.s"); }
    void type(const QString& text)
    {
        // The sheet opens with the current name in the field, so typing without clearing would add
        // to "Biology". Real key events follow, so that the checks made while typing run as they
        // would for a learner.
        field()->clear();
        QTest::keyClicks(field(), text);
    }
};

TEST_F(SubjectCardFlows, RenameChecksTheNameAsTypedAndSendsItOnce)
{
    card->openRename();
    ASSERT_NE(field(), nullptr);
    EXPECT_EQ(field()->text(), QStringLiteral("Biology"));

    type(QString(61, u'x'));
    EXPECT_FALSE(save()->isEnabled());
    // Return still answers while Save is disabled. It sends nothing but gives the reason, which a
    // greyed button alone does not.
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(card->renameError(), QStringLiteral("Keep the name to 60 characters or fewer."));
    // Three spaces are not empty as typed, so the check for a name has to look past white space.
    type(QStringLiteral("   "));
    QTest::keyClick(field(), Qt::Key_Return);
    EXPECT_EQ(card->renameError(), QStringLiteral("Enter a subject name."));
    EXPECT_TRUE(renamed.isEmpty());

    // One space and 59 letters make exactly 60, the longest name allowed. The leading space also
    // shows that the name is passed on untrimmed.
    type(QStringLiteral(" ") + QString(59, u'y'));
    EXPECT_TRUE(save()->isEnabled()) << "60 characters are fine";
    QTest::mouseClick(save(), Qt::LeftButton);
    // The first request is still open, so this click must not start another.
    QTest::mouseClick(save(), Qt::LeftButton);
    EXPECT_EQ(renamed, QStringList{QStringLiteral(" ") + QString(59, u'y')}) << "once, exactly as typed";
    EXPECT_EQ(save()->text(), QStringLiteral("Saving…"));
    EXPECT_FALSE(field()->isEnabled());

    // A failure gives the field back with the learner's text in it, so that trying again needs no
    // retyping.
    pendingRename(std::make_exception_ptr(SorvelError::network(QStringLiteral("offline"))));
    ASSERT_NE(card->renameSheet(), nullptr) << "a refusal keeps the sheet";
    EXPECT_TRUE(card->renameError().has_value());
    EXPECT_EQ(field()->text(), QStringLiteral(" ") + QString(59, u'y'));
    EXPECT_TRUE(field()->isEnabled());

    // The second attempt stores a fresh completion, and that is the one ended with success below;
    // only then may the sheet close.
    QTest::mouseClick(save(), Qt::LeftButton);
    pendingRename(nullptr);
    settleOrFail();
    EXPECT_EQ(card->renameSheet(), nullptr);
}

// The field stays where it is when the name's error comes and goes.
TEST_F(SubjectCardFlows, TheRenameFieldStaysPutWhenItsErrorShows)
{
    card->openRename();
    ASSERT_NE(field(), nullptr);
    // The first position is read only after the sheet has come to rest; otherwise its own movement
    // could pass for a shift caused by the error.
    settleOrFail();
    // Taken in the window's coordinates, so a move of the whole sheet is noticed as well as a move
    // of the field inside it.
    const QPoint before = field()->mapTo(&window, QPoint(0, 0));
    type(QStringLiteral("   "));
    QTest::keyClick(field(), Qt::Key_Return);
    ASSERT_TRUE(card->renameError().has_value());
    settleOrFail();
    EXPECT_EQ(field()->mapTo(&window, QPoint(0, 0)), before);
    auto* error = window.findChild<ThemedText*>("dashboard.renameError.s");
    ASSERT_NE(error, nullptr);
    EXPECT_TRUE(error->isVisible());
    EXPECT_EQ(error->text(), QStringLiteral("Enter a subject name."));
}

TEST_F(SubjectCardFlows, ADeleteCancelledSendsNothingAndAFailedOneSaysWhy)
{
    card->openDeleteConfirmation();
    ASSERT_NE(card->deleteConfirmation(), nullptr);
    QTest::mouseClick(window.findChild<SorvelButton*>("dashboard.cancelDelete.s"), Qt::LeftButton);
    EXPECT_EQ(deletes, 0);

    card->openDeleteConfirmation();
    QTest::mouseClick(window.findChild<SorvelButton*>("dashboard.confirmDelete.s"), Qt::LeftButton);
    EXPECT_EQ(deletes, 1);
    EXPECT_TRUE(card->isDeleting());
    EXPECT_FALSE(window.findChild<SorvelButton*>("dashboard.subjectMenu.s")->isEnabled());
    // Called directly because the disabled menu no longer leads here; the card has to guard
    // against a second deletion itself and not rely on its controls.
    card->startDelete();
    EXPECT_EQ(deletes, 1) << "one deletion at a time";

    pendingDelete(std::make_exception_ptr(SorvelError::network(QStringLiteral("offline"))));
    EXPECT_FALSE(card->isDeleting());
    ASSERT_TRUE(card->deletionError());
    // Exactly one announcement, in the same words as on the card: a screen reader user hears the
    // failure once and does not have to look for it.
    EXPECT_EQ(announcer->announcements, QStringList{*card->deletionError()});
    auto* sentence = card->findChild<ThemedText*>("dashboard.deletionError.s");
    ASSERT_NE(sentence, nullptr);
    EXPECT_TRUE(sentence->isVisibleTo(card)) << "on the card";
    EXPECT_EQ(sentence->text(), *card->deletionError());
    EXPECT_TRUE(window.findChild<SorvelButton*>("dashboard.subjectMenu.s")->isEnabled());
    card->openDeleteConfirmation();
    EXPECT_FALSE(card->deletionError()) << "choosing Delete again clears it";
}

// A subject that cannot be deleted says so at once, in place of the confirmation, and nothing is sent.
TEST_F(SubjectCardFlows, ADeleteRefusedIsToldBeforeAnyConfirmation)
{
    deleteRefusal = QStringLiteral("Not this one.");
    card->openDeleteConfirmation();
    EXPECT_EQ(window.findChild<QWidget*>("dashboard.deleteConfirmation.s"), nullptr);
    auto* ok = window.findChild<QAbstractButton*>("dashboard.deleteRefusal.s.ok");
    ASSERT_NE(ok, nullptr);
    auto* said = window.findChild<ThemedText*>("dashboard.deleteRefusal.s.title");
    ASSERT_NE(said, nullptr);
    EXPECT_EQ(said->text(), "Not this one.");
    // Choosing Delete again while the refusal is open must not stack a second one on top of it.
    card->openDeleteConfirmation();
    EXPECT_EQ(window.findChildren<QWidget*>("dashboard.deleteRefusal.s").size(), 1) << "told once";
    QTest::mouseClick(ok, Qt::LeftButton);
    settleOrFail();
    EXPECT_EQ(window.findChild<QWidget*>("dashboard.deleteRefusal.s"), nullptr);
    EXPECT_EQ(deletes, 0);
    EXPECT_FALSE(card->isDeleting());
    EXPECT_FALSE(card->deletionError());

    // The refusal is asked for anew at each attempt, so the same card goes on to the confirmation
    // as soon as there is no reason against it.
    deleteRefusal.reset();
    card->openDeleteConfirmation();
    EXPECT_NE(card->deleteConfirmation(), nullptr) << "once the subject can go";
}

// A refusal is said while the learner is on the dashboard; one who left and came back finds the card
// without it.
TEST_F(SubjectCardFlows, ARefusalIsGoneOnceTheLearnerLeftAndCameBack)
{
    card->openDeleteConfirmation();
    QTest::mouseClick(window.findChild<SorvelButton*>("dashboard.confirmDelete.s"), Qt::LeftButton);
    pendingDelete(std::make_exception_ptr(SorvelError::notConfigured(QStringLiteral("delete-flashcard-set"))));
    ASSERT_EQ(card->deletionError(), "This feature is not configured in this build.");
    // Hiding and showing the card plays the learner's leaving and coming back.
    card->hide();
    card->show();
    EXPECT_FALSE(card->deletionError());
    auto* sentence = card->findChild<ThemedText*>("dashboard.deletionError.s");
    // Accepts a line that was removed as well as one that is hidden, since both leave nothing on
    // screen.
    EXPECT_TRUE(!sentence || !sentence->isVisible());
}

// The refusal's line is made when the first refusal comes, where it belongs: below the card's task
// and above its queue; the next refusal shows the same line again.
TEST_F(SubjectCardFlows, TheRefusalsLineIsMadeWhenOneComesAndThenKept)
{
    PlannerHomeSubjectSummary subject = card->subject();
    subject.nextTask = taskOf("A");
    // Three tasks with one in view leave two to unfold. That gives the card a toggle, which the
    // order check below needs as its lower bound.
    subject.today.todoTaskCount = 3;
    card->setSubject(subject, std::nullopt);
    EXPECT_EQ(card->findChild<QWidget*>("dashboard.deletionError.s"), nullptr);
    // Goes through one whole failed deletion: open the confirmation, confirm, then end the request
    // with an error. The click has to come before the completion is called, as it is what stores
    // it.
    const auto refuse = [this] {
        card->openDeleteConfirmation();
        QTest::mouseClick(window.findChild<SorvelButton*>("dashboard.confirmDelete.s"), Qt::LeftButton);
        pendingDelete(std::make_exception_ptr(SorvelError::network(QStringLiteral("offline"))));
    };
    refuse();
    auto* sentence = card->findChild<ThemedText*>("dashboard.deletionError.s");
    ASSERT_NE(sentence, nullptr);
    EXPECT_TRUE(sentence->isVisible());
    const auto top = [this](const char* name) { return card->findChild<QWidget*>(name)->mapTo(card, QPoint()).y(); };
    const auto inOrder = [&] {
        return top("dashboard.task.A") < top("dashboard.deletionError.s") && top("dashboard.deletionError.s") < top("dashboard.queue.s");
    };
    // The new line gets its place when the layout next runs, not when it is made, so the order is
    // polled while events are handled. The 30 seconds are only a limit; the wait ends as soon as
    // the order is right.
    EXPECT_TRUE(processEventsUntil(inOrder, std::chrono::seconds(30))) << "laid out between the task and the queue";

    card->openDeleteConfirmation();
    EXPECT_FALSE(sentence->isVisible()) << "cleared by choosing Delete again";
    // Closes this confirmation, so that refuse() starts again with none open.
    QTest::mouseClick(window.findChild<SorvelButton*>("dashboard.cancelDelete.s"), Qt::LeftButton);
    refuse();
    EXPECT_EQ(card->findChild<ThemedText*>("dashboard.deletionError.s"), sentence);
    EXPECT_TRUE(sentence->isVisible());
}

TEST(CompactSubjectCards, FollowTheOrderGivenAndKeepEachCard)
{
    CompactSubjectCards cards({});
    // Shown in no scroll area: every card is made.
    cards.show();
    cards.setSubjects({subjectOf("a"), subjectOf("b"), subjectOf("c")}, std::nullopt);
    CompactSubjectCard* b = cards.card(QStringLiteral("b"));
    // Reverses the list and gives b a new count in one step: the cards must be matched by subject
    // id, not by position, or b's card would be handed another subject or be made anew.
    cards.setSubjects({subjectOf("c"), subjectOf("b", 4), subjectOf("a")}, std::nullopt);
    QStringList order;
    for (CompactSubjectCard* card : cards.cards())
        order << card->subject().subjectId;
    EXPECT_EQ(order, (QStringList{"c", "b", "a"}));
    EXPECT_EQ(cards.card(QStringLiteral("b")), b);
    EXPECT_EQ(b->subject().today.todoTaskCount, 4);
    cards.setSubjects({subjectOf("a")}, std::nullopt);
    // A subject that left the list has no card any more, and looking it up gives null; the pointer
    // kept in b must not be used from here on.
    EXPECT_EQ(cards.card(QStringLiteral("b")), nullptr);
}

// The same list handed again changes nothing; a copy changed since, or another task left to the
// bar, is shown.
TEST(CompactSubjectCards, ShowAListHandedAgainOnlyWhereItChanged)
{
    CompactSubjectCards cards({});
    cards.show();
    QList<PlannerHomeSubjectSummary> subjects{subjectOf("a", 2), subjectOf("b")};
    subjects[0].nextTask = taskOf(QStringLiteral("A"));
    subjects[0].previewTasks << taskOf(QStringLiteral("B"));
    cards.setSubjects(subjects, std::nullopt);
    CompactSubjectCard* a = cards.card(QStringLiteral("a"));
    ASSERT_NE(a, nullptr);
    // Handing over an equal list must keep the card.
    cards.setSubjects(subjects, std::nullopt);
    EXPECT_EQ(cards.card(QStringLiteral("a")), a);

    // Shares its data with subjects until the write below, which makes QList give subjects a copy
    // of its own; this list therefore keeps the count of 2.
    const QList<PlannerHomeSubjectSummary> before = subjects;
    subjects[0].today.todoTaskCount = 7; // the list's own copy now
    cards.setSubjects(subjects, std::nullopt);
    EXPECT_EQ(a->subject().today.todoTaskCount, 7);
    // Going back to the earlier list is a change as well. The comparison has to be with what was
    // shown last, the count of 7, or the card would stay on it.
    cards.setSubjects(before, std::nullopt);
    EXPECT_EQ(a->subject().today.todoTaskCount, before[0].today.todoTaskCount);

    const auto listsTask = [a] {
        const QWidget* row = a->findChild<QWidget*>(QStringLiteral("dashboard.task.A"));
        return row && row->isVisibleTo(a);
    };
    EXPECT_TRUE(listsTask());
    // The subjects are the same as last time and only the excluded task differs, so skipping work
    // on an unchanged list has to take both arguments into account.
    cards.setSubjects(before, QStringLiteral("A"));
    EXPECT_FALSE(listsTask()) << "the bar's task leaves the card";
    EXPECT_EQ(cards.card(QStringLiteral("a")), a);
}

} // namespace
