// The readings step (plan shape, coverage preview requests) and what the learner is on now.
#include "OnboardingScreenFixture.h"

#include "SorvelData/Stores/UserDefaultsStore.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Coverage/CoverageCard.h"
#include "SorvelDesignSystem/Coverage/LeavePartsOutView.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDomain/Onboarding/OnboardingDraftGoals.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelFeatureOnboarding/Pickers/CurrentFocusPicker.h"
#include "SorvelFeatureOnboarding/Steps/ReadingsStepView.h"
#include "SorvelFeatureOnboarding/Support/OnboardingChoiceCard.h"
#include "support/Settle.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QDialog>
#include <QTemporaryDir>

using namespace sorvel;
using namespace sorvel::testing;

namespace {

// The preview's asks: the first one waits on the gate (a cancelled wait ends it), the rest answer.
class PreviewRepository : public ::testing::NiceMock<FakeOnboardingRepository> {
public:
    // Shut by default. A test opens it beforehand to get plain answers, or leaves it shut so that
    // the first ask can end only by being cancelled.
    Gate firstAsk;
    // Atomic because the asks run on worker threads while the test reads the counts.
    std::atomic<int> asks = 0;
    std::atomic<int> cancelled = 0;
    // What each answer holds besides its exam date and daily minutes; set before the view asks.
    OnboardingPlanPreview::Ready shape;

    OnboardingPlanPreview planPreview(const QString& setId, const QString& examDate, const QString&, std::optional<double> hours,
                                      std::optional<qint64>, const std::optional<QList<OnboardingPageRange>>& excluded,
                                      const std::optional<std::optional<QString>>&) override
    {
        // Logged before the gate, so an ask that is cancelled later still appears in the log.
        log.add(QStringLiteral("preview %1 %2 %3").arg(setId, examDate).arg(hours.value_or(0)));
        // Adds one and tests the old value in a single step, so exactly one ask sees 0 even if two
        // arrive together.
        if (asks++ == 0) {
            try {
                firstAsk.pass();
            } catch (const CancellationError&) {
                // Counted and then thrown on, so the caller still sees a cancellation and not an
                // answer.
                ++cancelled;
                throw;
            }
        }
        // Works on a copy, so parts left out in one answer are included again in the next unless
        // they are asked for again.
        OnboardingPlanPreview::Ready ready = shape;
        ready.examDate = examDate;
        // Hours become whole minutes: 1 gives 60, 2 gives 120, and no hours give 0.
        ready.minutesPerDay = qint64(hours.value_or(0) * 60);
        // As the server does, the parts asked to be left out come back left out.
        if (excluded)
            for (OnboardingPlanPreview::File& file : ready.files)
                for (OnboardingPlanPreview::Part& part : file.parts)
                    if (excluded->contains(OnboardingPageRange{file.fileHash, part.pageStart, part.pageEnd}))
                        part.included = false;
        return {.state = ready};
    }
};

class OnboardingReadings : public OnboardingScreenTest {
protected:
    // A learner with an uploaded subject and an exam, past the plan-shape question.
    OnboardingDraft readingsDraft(int examInDays = 20) const
    {
        OnboardingDraft result;
        result.setFirstUploadedSetId(QStringLiteral("set-1"));
        result.setUpcomingExams({{QStringLiteral("Exam"), dayKey(examInDays)}}, clock->now(), QTimeZone::utc());
        result.targetStudyHoursPerDay = 1;
        // Choosing a shape also answers the plan-shape question; tests that need it unanswered
        // clear readingScheduleConfirmed afterwards.
        result.choosePlanShape(OnboardingPlanShape::scheduledReadingsAndQuizzes);
        return result;
    }

    // The single file has hash "A", which is the "A" in the checkbox names and focus members
    // further down.
    static OnboardingPlanPreview::Ready previewOf(const QList<OnboardingPlanPreview::Part>& parts)
    {
        OnboardingPlanPreview::Ready ready;
        ready.files = {{.fileHash = QStringLiteral("A"), .fileName = QStringLiteral("Biology.pdf"), .parts = parts}};
        return ready;
    }

    std::shared_ptr<PreviewRepository> previews = std::make_shared<PreviewRepository>();
};

// Each case changes one thing in a draft that does ask, so a refusal can come only from that
// change. The limit lies between today and tomorrow: an exam on day 0 asks for nothing, one on day
// 1 does.
TEST_F(OnboardingReadings, OnlyScheduledReadingsWithAnExamFromTomorrowAskForAPreview)
{
    // Builds a new draft for each call, so no case sees the change made by another.
    const auto requestFor = [&](const std::function<void(OnboardingDraft&)>& change) {
        OnboardingDraft d = readingsDraft();
        change(d);
        return ReadingsStepView::coverageRequest(d, clock->now(), QTimeZone::utc());
    };
    const struct {
        const char* name;
        std::function<void(OnboardingDraft&)> change;
        bool asks;
    } cases[] = {
        {"an exam ahead", [](OnboardingDraft&) {}, true},
        {"an exam tomorrow", [&](OnboardingDraft& d) { d.setUpcomingExams({{"Exam", dayKey(1)}}, clock->now(), QTimeZone::utc()); }, true},
        {"an exam today", [&](OnboardingDraft& d) { d.setUpcomingExams({{"Exam", dayKey(0)}}, clock->now(), QTimeZone::utc()); }, false},
        {"an exam past", [&](OnboardingDraft& d) { d.setUpcomingExams({{"Exam", dayKey(-3)}}, clock->now(), QTimeZone::utc()); }, false},
        {"no exam", [&](OnboardingDraft& d) { d.setUpcomingExams({}, clock->now(), QTimeZone::utc()); }, false},
        {"questions only", [](OnboardingDraft& d) { d.choosePlanShape(OnboardingPlanShape::quizzesOnly); }, false},
        {"no uploaded subject", [](OnboardingDraft& d) { d.setFirstUploadedSetId(std::nullopt); }, false},
        {"unanswered", [](OnboardingDraft& d) { d.readingScheduleConfirmed = false; }, false},
    };
    for (const auto& [name, change, asks] : cases)
        EXPECT_EQ(requestFor(change).has_value(), asks) << name;
    EXPECT_EQ(requestFor([](OnboardingDraft&) {})->examDate, dayKey(20));
}

// Showing the view is enough to write the answer; no card is clicked.
TEST_F(OnboardingReadings, ReachingTheStepUnansweredSchedulesReadings)
{
    draft = readingsDraft();
    // Both flags start at the opposite of what is expected, so the checks can pass only if the
    // step wrote them.
    draft.readingScheduleConfirmed = false;
    draft.aiStudyPlannerEnabled = false;
    show(new ReadingsStepView({.context = context(), .repository = previews}));
    EXPECT_TRUE(draft.readingScheduleConfirmed);
    EXPECT_TRUE(draft.aiStudyPlannerEnabled);
    EXPECT_FALSE(draft.pureLearningMode);
    EXPECT_TRUE(shown<OnboardingChoiceCard>(QStringLiteral("onboarding.readings.scheduled"))->isSelected());
}

// Choosing questions only changes more than the plan shape: the stored review start no longer
// applies and is cleared, and the focus picker and coverage card leave the screen.
TEST_F(OnboardingReadings, QuestionsOnlyHidesTheFocusAndClearsTheReviewStart)
{
    draft = readingsDraft();
    draft.reviewStartDate = dayKey(10);
    auto* view = show(new ReadingsStepView({.context = context(), .repository = previews}));
    // The sources are handed over directly, so the picker shows without waiting for a preview to
    // load.
    view->focusPicker()->setSources(previewOf({}), {});
    settle();
    EXPECT_TRUE(view->focusPicker()->isVisible());
    ASSERT_TRUE(click(QStringLiteral("onboarding.readings.questionsOnly")));
    view->refresh(); // as the host does after each write
    settle();
    EXPECT_TRUE(draft.pureLearningMode);
    EXPECT_EQ(draft.reviewStartDate, std::nullopt);
    EXPECT_FALSE(view->focusPicker()->isVisible());
    EXPECT_EQ(shown(QStringLiteral("onboarding.readings.coverage")), nullptr);
    EXPECT_FALSE(view->isLoadingPreview()) << "no preview is asked for questions only";
}

// The first ask, for 1 hour, is held at the gate. The change to 2 hours must cancel it and start a
// second ask, whose answer alone is shown.
TEST_F(OnboardingReadings, AChangeWhileThePreviewLoadsCancelsItAndOnlyTheNewestShows)
{
    draft = readingsDraft();
    auto* view = show(new ReadingsStepView({.context = context(), .repository = previews}));
    // Each load first lets 0.3 s of edits settle.
    const auto pastTheSettling = [&] {
        // The clock may move only once the load is asleep on it, otherwise the advance would come
        // before the wait it is meant to end.
        ASSERT_TRUE(clock->waitForSleepers(1));
        clock->advance(std::chrono::milliseconds(300));
    };
    pastTheSettling();
    // The ask must have reached the repository before the draft changes; during the settling time
    // the edit would just be taken into the first ask, and there would be nothing to cancel.
    ASSERT_TRUE(previews->firstAsk.waitForArrivals(1));
    EXPECT_TRUE(view->isLoadingPreview());
    draft.targetStudyHoursPerDay = 2;
    view->refresh();
    pastTheSettling();
    ASSERT_TRUE(processEventsUntil([&] { return view->preview().has_value(); }));
    // The older ask's worker counts its cancellation when it wakes, which may come after the newer reply.
    EXPECT_TRUE(processEventsUntil([&] { return previews->cancelled == 1; })) << "the older ask was cancelled, not left to finish";
    // 120 minutes is the answer to the 2-hour ask; the older one would have shown 60.
    EXPECT_EQ(view->preview()->ready.minutesPerDay, 120);
    EXPECT_EQ(view->preview()->request.hours, 2);
    EXPECT_EQ(previews->log.calls(), (QStringList{"preview set-1 " + dayKey(20) + " 1", "preview set-1 " + dayKey(20) + " 2"}));
    EXPECT_FALSE(view->isLoadingPreview());
}

// Follows a preview all the way round: it loads, its card is marked as seen both on the server
// side and in the preferences, and a part left out in its sheet goes into the draft, which starts
// a new request.
TEST_F(OnboardingReadings, ALoadedPreviewShowsItsCardMarkedSeenAndItsLeftOutPartsGoIntoTheDraft)
{
    QTemporaryDir folder;
    const auto preferences = std::make_shared<UserDefaultsStore>(folder.filePath(QStringLiteral("prefs.json")));
    previews->shape = previewOf({{.id = "p1", .title = "Cells", .pageStart = 3, .pageEnd = 8, .minutes = 40, .included = true},
                                 {.id = "p2", .title = "Membranes", .pageStart = 11, .pageEnd = 11, .minutes = 20, .included = true}});
    // Opened in advance, so the first ask is answered without waiting.
    previews->firstAsk.open();
    draft = readingsDraft();
    auto* view = show(new ReadingsStepView({.context = context(), .repository = previews, .preferences = preferences}));
    EXPECT_EQ(view->coverageCard(), nullptr) << "no card before a preview";
    ASSERT_TRUE(clock->waitForSleepers(1));
    clock->advance(std::chrono::milliseconds(300));
    ASSERT_TRUE(processEventsUntil([&] { return view->coverageCard() != nullptr; }));
    CoverageCard* card = view->coverageCard();
    EXPECT_TRUE(card->isVisibleTo(view));
    // The mark is sent on its own after the card shows, so the test waits for it instead of
    // checking at once.
    EXPECT_TRUE(processEventsUntil([&] { return previews->log.calls().contains("marks coverageCard:set-1"); }));
    EXPECT_TRUE(preferences->boolValue(PreferenceKey{CoverageCard::preferenceKey(QStringLiteral("set-1"))}));
    view->refresh();
    // Compares the pointer, so a rebuilt card with the same content would fail.
    EXPECT_EQ(view->coverageCard(), card) << "a redraw with the same preview keeps the card";

    // Leaving a part out writes the draft's parts, and the new request asks for a new preview.
    card->openSheet();
    ASSERT_NE(card->sheet(), nullptr);
    auto* parts = card->sheet()->findChild<LeavePartsOutView*>();
    ASSERT_NE(parts, nullptr);
    // The name is built from the file hash and the part id, here file A and part p1.
    parts->findChild<QCheckBox*>("coverage.part.toggle.A.p1")->click();
    settleOrFail();
    parts = card->sheet()->findChild<LeavePartsOutView*>(); // the page is drawn again after a toggle
    QTest::mouseClick(parts->doneButton(), Qt::LeftButton);
    ASSERT_EQ(draft.excludedParts.size(), 1);
    EXPECT_EQ(draft.excludedParts.first().fileHash, QStringLiteral("A"));
    // The new request counts as loading from the start, before its 0.3 s of settling have passed.
    EXPECT_TRUE(view->isLoadingPreview());
    EXPECT_EQ(previews->log.calls().count("marks coverageCard:set-1"), 1) << "marked once for the subject";
}

// The sheet is open with an unsaved tick when a preview for another daily time arrives. The card
// must take the new figures in place, because building it anew would close the sheet and lose the
// tick.
TEST_F(OnboardingReadings, ANewerPreviewKeepsTheCardAndTheSheetOpenOverItWithItsTicks)
{
    previews->shape = previewOf({{.id = "p1", .title = "Cells", .pageStart = 3, .pageEnd = 8, .minutes = 40, .included = true},
                                 {.id = "p2", .title = "Membranes", .pageStart = 11, .pageEnd = 11, .minutes = 20, .included = true}});
    previews->firstAsk.open();
    draft = readingsDraft();
    auto* view = show(new ReadingsStepView({.context = context(), .repository = previews}));
    // Whatever waits out its 0.3 s of edits (the step's ask, the sheet's own) is let through.
    const auto previewOfHours = [&](double hours) {
        return processEventsUntil(
            [&] {
                if (clock->sleeperCount() > 0)
                    clock->advance(std::chrono::milliseconds(300));
                return view->preview() && view->preview()->request.hours == hours;
            },
            std::chrono::seconds(30));
    };
    ASSERT_TRUE(previewOfHours(1));
    // QPointer turns null when its widget is destroyed, so the later checks can tell a kept card
    // or sheet from a deleted one.
    const QPointer<CoverageCard> card = view->coverageCard();
    ASSERT_NE(card, nullptr);
    card->openSheet();
    const QPointer<QWidget> sheet = card->sheet();
    ASSERT_NE(sheet, nullptr);
    // Looked up again on each use, because the page is drawn again after a toggle and an older
    // pointer might be gone.
    const auto toggle = [&] { return sheet->findChild<QCheckBox*>("coverage.part.toggle.A.p1"); };
    ASSERT_NE(toggle(), nullptr);
    toggle()->click();
    ASSERT_FALSE(toggle()->isChecked()) << "Cells is left out";

    // A new daily time, set before the sheet opened, has its preview come in while the sheet is up.
    draft.targetStudyHoursPerDay = 2;
    view->refresh();
    ASSERT_TRUE(previewOfHours(2));
    EXPECT_EQ(view->coverageCard(), card.data()) << "the card stays and takes the newer preview";
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->loaded().request.hours, 2);
    // The title on screen must match the card's current copy, so the card has to redraw its text
    // and not just store the new preview.
    EXPECT_EQ(card->findChild<ThemedText*>("coverage.card.title")->text(), card->copy().title);
    ASSERT_NE(sheet, nullptr) << "the sheet did not close by itself";
    EXPECT_EQ(card->sheet(), sheet.data());
    EXPECT_TRUE(sheet->isVisible());
    ASSERT_NE(toggle(), nullptr);
    EXPECT_FALSE(toggle()->isChecked()) << "the learner's tick stays";
    EXPECT_TRUE(draft.excludedParts.isEmpty()) << "nothing is saved before Done";
}

// ---- what the learner is on now ----

TEST_F(OnboardingReadings, PartsReplaceTheirFileAndTheWholeBookDropsTheFinishDate)
{
    draft = readingsDraft();
    auto* picker = show(new CurrentFocusPicker(context()));
    // Two parts make three rows: row 0 is the whole file, rows 1 and 2 are its parts.
    picker->setSources(previewOf({{.id = "p1", .title = "Cells", .pageStart = 3, .pageEnd = 8},
                                  {.id = "p2", .title = "Membranes", .pageStart = 11, .pageEnd = 11}}),
                       {});
    settle();
    ASSERT_EQ(picker->rows().size(), 3);
    // Asks the picker for its rows on each tap and settles afterwards, so the next step sees the
    // result of this one.
    const auto tapRow = [&](int index) {
        QTest::mouseClick(picker->rows().at(index), Qt::LeftButton, {}, picker->rows().at(index)->rect().center());
        settle();
    };
    // Writes a part as its hash and pages, such as "A3-8", and a whole file as "A", since a whole
    // file has no start. An unanswered or skipped focus gives an empty list.
    const auto members = [&] {
        QStringList result;
        if (draft.currentFocus && draft.currentFocus->focus())
            for (const auto& m : draft.currentFocus->focus()->members)
                result << (m.start ? QStringLiteral("%1%2-%3").arg(m.fileHash).arg(*m.start).arg(*m.end) : m.fileHash);
        return result;
    };
    // Parts add up, but a file and its own parts exclude each other: rows 1 and 2 give two
    // members, row 0 leaves just "A", and row 1 turns that back into just "A3-8".
    tapRow(1);
    tapRow(2);
    EXPECT_EQ(members(), (QStringList{"A3-8", "A11-11"}));
    tapRow(0);
    EXPECT_EQ(members(), QStringList{"A"}) << "the whole file replaces its parts";
    tapRow(1);
    EXPECT_EQ(members(), QStringList{"A3-8"}) << "a part replaces its whole file";

    // The sheet's Cancel writes nothing; Done keeps the range's first day.
    ASSERT_TRUE(click(QStringLiteral("onboarding.currentFocus.finishBy")));
    ASSERT_NE(picker->sheet(), nullptr);
    // Counting writes shows that Cancel leaves the draft alone, which comparing values could miss
    // if the same value were written again.
    const int before = writes;
    ASSERT_TRUE(click(QStringLiteral("onboarding.currentFocus.cancel")));
    EXPECT_EQ(writes, before);
    ASSERT_TRUE(click(QStringLiteral("onboarding.currentFocus.finishBy")));
    ASSERT_TRUE(click(QStringLiteral("onboarding.currentFocus.done")));
    // No day was picked in the sheet, so Done takes the first day it offers, which is today at the
    // fixture's time.
    EXPECT_EQ(draft.currentFocus->focus()->finishBy, dayKey(0));
    settle();
    EXPECT_NE(shown(QStringLiteral("onboarding.currentFocus.finishByDate")), nullptr);

    ASSERT_TRUE(click(QStringLiteral("onboarding.currentFocus.skip")));
    // A skip is stored as an answer of its own, so it can be told from a question not answered
    // yet, where the focus is unset.
    ASSERT_TRUE(draft.currentFocus.has_value());
    EXPECT_TRUE(draft.currentFocus->isSkip());
    settle();
    EXPECT_EQ(shown(QStringLiteral("onboarding.currentFocus.finishBy")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("onboarding.currentFocus.finishByDate")), nullptr);
}

// A choice made by the keyboard, or the same files read again, keeps the rows and the keyboard
// where they were; a part that went is the only row that goes.
TEST_F(OnboardingReadings, TheRowsAreKeptAcrossChoicesAndAFreshRead)
{
    draft = readingsDraft();
    auto* picker = show(new CurrentFocusPicker(context()));
    const auto twoParts = previewOf({{.id = "p1", .title = "Cells", .pageStart = 3, .pageEnd = 8},
                                     {.id = "p2", .title = "Membranes", .pageStart = 11, .pageEnd = 11}});
    picker->setSources(twoParts, {});
    settle();
    // Keeps the widget pointers, so the comparisons below check that the rows are the same objects
    // and not just alike.
    const QList<OnboardingChoiceCard*> rows = picker->rows();
    ASSERT_EQ(rows.size(), 3);
    rows.at(1)->setFocus();
    QTest::keyClick(rows.at(1), Qt::Key_Space);
    settle();
    EXPECT_TRUE(rows.at(1)->isSelected());
    EXPECT_EQ(picker->rows(), rows);
    EXPECT_EQ(QApplication::focusWidget(), rows.at(1));
    picker->setSources(twoParts, {});
    settle();
    EXPECT_EQ(picker->rows(), rows) << "the same files read again";
    EXPECT_EQ(QApplication::focusWidget(), rows.at(1));
    picker->setSources(previewOf({{.id = "p1", .title = "Cells", .pageStart = 3, .pageEnd = 8}}), {});
    settle();
    // The first two of the old rows, the whole file and Cells, must be the very same widgets; only
    // the row for Membranes is gone.
    EXPECT_EQ(picker->rows(), rows.mid(0, 2));
    EXPECT_EQ(QApplication::focusWidget(), rows.at(1));
}

// A row that goes while the keyboard is on it hands the keyboard, with its ring, to the row now in
// its place, else the one before.
TEST_F(OnboardingReadings, ARowThatGoesHandsTheKeyboardToTheRowInItsPlace)
{
    const OnboardingPlanPreview::Part cells{.id = "p1", .title = "Cells", .pageStart = 3, .pageEnd = 8};
    const OnboardingPlanPreview::Part membranes{.id = "p2", .title = "Membranes", .pageStart = 11, .pageEnd = 11};
    const OnboardingPlanPreview::Part tissues{.id = "p3", .title = "Tissues", .pageStart = 12, .pageEnd = 14};
    // Both indexes count in the list of four before the change: 0 is the whole file, 1 Cells, 2
    // Membranes, 3 Tissues.
    struct Case {
        const char* name;
        int focused;
        QList<OnboardingPlanPreview::Part> after;
        int expected; // among the rows before
    };
    // When Membranes (2) goes, Tissues moves up into its place, so old row 3 gets the keyboard.
    // When Tissues (3) goes, nothing follows it, so the row before it, old row 2, does.
    const QList<Case> cases{
        {"a middle part", 2, {cells, tissues}, 3},
        {"the last part", 3, {cells, membranes}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        draft = readingsDraft();
        auto* picker = show(new CurrentFocusPicker(context()));
        picker->setSources(previewOf({cells, membranes, tissues}), {});
        ASSERT_TRUE(processEventsUntil([&] { return picker->rows().size() == 4; }, std::chrono::seconds(30)));
        // Taken before the change, because the expected index refers to these widgets and not to
        // the shortened list.
        const QList<OnboardingChoiceCard*> rows = picker->rows();
        // The focus is given with its ring, so the ring on the next row can be checked as handed
        // on.
        KeyboardConventions::giveKeyboardWithRing(rows.at(c.focused));
        picker->setSources(previewOf(c.after), {});
        ASSERT_TRUE(processEventsUntil([&] { return picker->rows().size() == 3; }, std::chrono::seconds(30)));
        EXPECT_EQ(QApplication::focusWidget(), rows.at(c.expected));
        EXPECT_TRUE(KeyboardConventions::hasRing(rows.at(c.expected)));
    }
}

// Pages are stored from zero with the end included, so 3 to 8 reads as 4–9. When start and end are
// equal, 11 gives the single number 12, still with "pp" in front.
TEST_F(OnboardingReadings, PagesShowOneBasedAndAOnePagePartAsOnePage)
{
    EXPECT_EQ(CurrentFocusPicker::pageRangeText({.pageStart = 3, .pageEnd = 8}), QStringLiteral("pp 4\u20139"));
    EXPECT_EQ(CurrentFocusPicker::pageRangeText({.pageStart = 11, .pageEnd = 11}), QStringLiteral("pp 12"));
}

// The study day begins between the 02:00 and 04:00 cases: 02:00 still counts as yesterday, 04:00
// as today. The end is the nearest exam ahead, so with exams in 30, 5 and -2 days it is day 5, and
// without an exam there is no end.
TEST_F(OnboardingReadings, TheFinishRangeRunsFromTodaysStudyDayToTheEarliestExamAhead)
{
    // Read once before the loop, since each case sets the clock to another time on this same date.
    const QDate today = clock->now().toUTC().date();
    const struct {
        const char* name;
        QTime at;
        QStringList examsIn;
        QDate lower;
        std::optional<QDate> upper;
    } cases[] = {
        {"noon", QTime(12, 0), {"20"}, today, today.addDays(20)},
        {"02:00 belongs to the day before", QTime(2, 0), {"20"}, today.addDays(-1), today.addDays(20)},
        {"04:00 starts the day", QTime(4, 0), {"20"}, today, today.addDays(20)},
        {"spaced exams: the earliest ahead", QTime(12, 0), {"30", "5", "-2"}, today, today.addDays(5)},
        {"no exam: no end", QTime(12, 0), {}, today, std::nullopt},
    };
    for (const auto& [name, at, examsIn, lower, upper] : cases) {
        SCOPED_TRACE(name);
        clock->setNow(QDateTime(today, at, QTimeZone::utc()));
        OnboardingDraft d;
        QList<OnboardingExam> exams;
        for (const QString& days : examsIn)
            exams.append({QStringLiteral("Exam"), formatDateKey(QDateTime(today, QTime(12, 0), QTimeZone::utc()).addDays(days.toInt()),
                                                                QTimeZone::utc())});
        // The exams are entered as of five days earlier, when the one from two days ago still lay
        // ahead, so it is left to the range to pass over it.
        d.setUpcomingExams(exams, QDateTime(today.addDays(-5), QTime(12, 0), QTimeZone::utc()), QTimeZone::utc());
        const auto [from, to] = CurrentFocusPicker::finishByRange(d, clock->now(), QTimeZone::utc());
        EXPECT_EQ(from, lower);
        EXPECT_EQ(to, upper);
    }
}

// The exam is in 10 days and the stored finish in 15, so the date lies past the end of the range.
// It then counts as no date, and the button asks for one instead of showing it.
TEST_F(OnboardingReadings, AStoredFinishDateOutsideTheRangeShowsChooseADate)
{
    draft = readingsDraft(10);
    OnboardingCurrentFocus focus;
    // Without a start and an end, the member stands for the whole file.
    focus.members = {{.fileHash = QStringLiteral("A"), .start = std::nullopt, .end = std::nullopt}};
    focus.finishBy = dayKey(15); // after the exam
    draft.currentFocus = OnboardingCurrentFocusAnswer{focus};
    EXPECT_EQ(CurrentFocusPicker::finishByDate(draft, clock->now(), QTimeZone::utc()), std::nullopt);
    auto* picker = show(new CurrentFocusPicker(context()));
    picker->setSources(previewOf({}), {});
    settle();
    EXPECT_EQ(shown<QAbstractButton>(QStringLiteral("onboarding.currentFocus.finishBy"))->text(), QStringLiteral("Choose a date"));
}

// Fills the focus to its limit and then clicks a part that is not in it. The click must neither
// add the part nor push another member out.
TEST_F(OnboardingReadings, AFullFocusTakesNoTwoHundredAndFirstMember)
{
    draft = readingsDraft();
    OnboardingCurrentFocus focus;
    // One-page parts with a gap between them: 100, 102, 104 and so on. None equals another or
    // touches pages 3 to 8, so the clicked part would be a truly new member.
    for (int i = 0; i < int(OnboardingCurrentFocus::maxMembers); ++i)
        focus.members.append({.fileHash = QStringLiteral("A"), .start = i * 2 + 100, .end = i * 2 + 100});
    draft.currentFocus = OnboardingCurrentFocusAnswer{focus};
    auto* picker = show(new CurrentFocusPicker(context()));
    picker->setSources(previewOf({{.id = "p1", .title = "Cells", .pageStart = 3, .pageEnd = 8}}), {});
    settle();
    ASSERT_EQ(picker->rows().size(), 2);
    QTest::mouseClick(picker->rows().at(1), Qt::LeftButton, {}, picker->rows().at(1)->rect().center());
    settle();
    // The size alone would not show a swap of one member for another, so the next check looks for
    // the clicked part itself.
    EXPECT_EQ(draft.currentFocus->focus()->members.size(), OnboardingCurrentFocus::maxMembers);
    EXPECT_FALSE(draft.currentFocus->focus()->containsMember({.fileHash = QStringLiteral("A"), .start = 3, .end = 8}));
}

} // namespace
