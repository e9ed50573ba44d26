/*
 * Plays a learner at the quiz attempt screen: widgets are found by object name, mouse and key
 * events are sent to them, and the model, the widgets and the recording fakes are then checked.
 * The fixture's open() builds the screen over an in-memory repository, progress store and image
 * fetcher, and startIn() goes from the setup to the first question. Quiz time stands still until a
 * test advances the manual clock, so tests first wait until a timer sleeps on it. Replies can be
 * held behind a promise or a gate to look at the screen while a call is under way. Tests that open
 * several screens give each a new progress store, because a kept attempt would resume and skip the
 * setup.
 */
#include "QuizAttemptFakes.h"
#include "SorvelData/Repositories/DemoQuizzesRepository.h"
#include "SorvelData/Repositories/GenerationRepositories.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureContracts/Stores/PendingGenerationsStore.h"
#include "SorvelFeatureQuizzes/Attempt/NewQuizOnTopics.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptAnswers.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptClocks.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptCompletion.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptHelp.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptImport.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptPhotoAnswer.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptLoading.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptObjectives.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsObjectivesPanel.h"
#include "SorvelFeatureQuizzes/Attempt/QuizAttemptViewModel.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptCompletionView.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptFigureView.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptLooks.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizAttemptSetupView.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizFooterControls.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizHelpDraftSheet.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizNewQuizSheet.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizOptionRow.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizPhotoAnswerSheet.h"
#include "SorvelFeatureQuizzes/AttemptView/QuizQuestionScreen.h"
#include "SorvelFeatureQuizzes/QuizAttemptView.h"
#include "support/Mocks/SubjectPlanRepositoryMock.h"
#include "support/Gate.h"
#include "support/LogCapture.h"
#include "support/PicksThatAreNoFiles.h"
#include "support/QtFileDialogDriver.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QMimeData>
#include <QTest>
#include <QTimer>
#include <future>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using Phase = QuizAttemptPhase;
using State = QuizOptionVisualState;
namespace Looks = QuizAttemptLooks;
namespace Colors = Theme::Colors;
using namespace sorvel::testing::attemptSamples;

namespace {

const QString setId = QStringLiteral("set-1");
// NextStepsShowWhatCanBeDone spells this id out again in the reference "quiz-1:" plus the session
// id, so the two have to change together.
const QString quizId = QStringLiteral("quiz-1");
// Sixty-four hexadecimal digits, the form a figure's hash needs to be shown at all. A letter is
// used rather than a digit so that the hash has an upper case, which
// FiguresShowLoadingThenFailedOrTheirImage uses to check that the lookup is made in lower case.
const QString hashA = QString(64, QLatin1Char('a'));
const QString hashB = QString(64, QLatin1Char('b'));

// Encodes a small image in memory and returns the file's bytes, which the url fetcher fake then
// serves as a figure. It is one blue all over: ACoveredLabelShowsNothingOfWhatLiesUnderIt compares
// the painted colour with the mask's, and blue shining through would shift it.
QByteArray png()
{
    QImage image(8, 4, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Resolves a theme colour in the light scheme, so that two colours can be compared as plain values
// whatever appearance the computer running the tests has.
QColor light(const ThemeColor& color) { return color.resolve(Theme::ColorScheme::light); }

// ---- the screen's decisions ----

TEST(QuizAttemptLooks, PracticeCountsEndWithAllTheQuestions)
{
    // The fixed counts 10, 20 and 50 are offered while they are smaller than the quiz, and the
    // whole quiz comes last as "All n". A count equal to the total is left out rather than shown
    // twice: 20 questions give "10" and "All 20", not "20" and "All 20". Below eleven questions
    // nothing but "All" is left.
    const struct {
        qint64 questions;
        QStringList labels;
    } cases[] = {
        {7, {"All 7"}},
        {10, {"All 10"}},
        {15, {"10", "All 15"}},
        {20, {"10", "All 20"}},
        {35, {"10", "20", "All 35"}},
        {50, {"10", "20", "All 50"}},
        {120, {"10", "20", "50", "All 120"}},
    };
    for (const auto& c : cases) {
        QStringList labels;
        for (const auto& option : Looks::practiceCountOptions(c.questions))
            labels << option.label;
        EXPECT_EQ(labels, c.labels) << c.questions;
    }
}

TEST(QuizAttemptLooks, ClockTextsAndWordCounts)
{
    // Seconds are padded to two digits and minutes are not: 65 is one minute and five seconds,
    // "1:05". Minutes go on past an hour, so 3600 reads "60:00" and there is no hours part.
    const std::pair<qint64, const char*> clocks[]
        = {{0, "0:00"}, {9, "0:09"}, {65, "1:05"}, {600, "10:00"}, {3600, "60:00"}};
    for (const auto& [seconds, text] : clocks)
        EXPECT_EQ(Looks::clockText(seconds), QString::fromLatin1(text)) << seconds;
    // A run of white space parts words once, however long it is, and space at either end adds
    // none. The fifth text has no plain space at all: the Unicode line, paragraph and next-line
    // characters part its four words.
    const std::pair<QString, qint64> words[] = {
        {QString(), 0},
        {QStringLiteral("  \n \r\n  "), 0},
        {QStringLiteral("one  two\nthree"), 3},
        {QStringLiteral("  lead and trail  "), 3},
        {QStringLiteral("a\u2028b\u2029c\u0085d"), 4},
        {QStringLiteral("x"), 1},
    };
    for (const auto& [text, count] : words)
        EXPECT_EQ(Looks::wordCount(text), count) << text.toStdString();
}

TEST(QuizAttemptLooks, OutcomesAndOptionStatesHaveTheirColours)
{
    // The colours are held by reference because isSameObject() below asks about the palette's own
    // objects, not about equal values. Two outcomes borrow the look of an option state with
    // another name: Pending looks like an eliminated option and Partial like a missed one.
    const struct {
        QuizQuestionOutcome outcome;
        const char* label;
        const ThemeColor& text;
        const ThemeColor& capsule;
        State state;
    } outcomes[] = {
        {QuizQuestionOutcome::unanswered, "Unanswered", Colors::textSecondary(), Colors::textTertiary(), State::normal},
        {QuizQuestionOutcome::pending, "Pending", Colors::textSecondary(), Colors::textSecondary(), State::eliminated},
        {QuizQuestionOutcome::correct, "Correct", Colors::successText(), Colors::success(), State::correct},
        {QuizQuestionOutcome::partial, "Partial", Colors::warningText(), Colors::warning(), State::missed},
        {QuizQuestionOutcome::incorrect, "Wrong", Colors::dangerText(), Colors::destructive(), State::wrong},
    };
    for (const auto& c : outcomes) {
        const auto badge = Looks::outcomeBadge(c.outcome);
        EXPECT_EQ(badge.label, QString::fromLatin1(c.label));
        EXPECT_TRUE(badge.textColor.isSameObject(c.text)) << c.label;
        EXPECT_TRUE(badge.capsuleColor.isSameObject(c.capsule)) << c.label;
        EXPECT_EQ(Looks::outcomeState(c.outcome), c.state) << c.label;
    }
    // Here the colours are compared as resolved values, since opacity() makes a new colour out of
    // a palette one. The two marker columns differ for the normal and the selected state, where
    // the shape tells one choice from several; the four other states use one symbol for both kinds
    // of question.
    const struct {
        State state;
        QColor tint;
        QColor fill;
        const char* single;
        const char* multiple;
    } states[] = {
        {State::normal, light(Colors::surfaceMuted().opacity(0.78)), light(Colors::surface()), "circle", "square"},
        {State::selected, light(Colors::accent().opacity(0.85)), light(Colors::accentTint()), "largecircle.fill.circle",
         "checkmark.square.fill"},
        {State::eliminated, light(Colors::textSecondary().opacity(0.34)), light(Colors::surfaceMuted().opacity(0.65)),
         "minus.circle", "minus.circle"},
        {State::correct, light(Colors::success().opacity(0.72)), light(Colors::success().opacity(0.12)),
         "checkmark.circle.fill", "checkmark.circle.fill"},
        {State::missed, light(Colors::warning().opacity(0.68)), light(Colors::success().opacity(0.12)), "circle.dashed",
         "circle.dashed"},
        {State::wrong, light(Colors::destructive().opacity(0.68)), light(Colors::destructive().opacity(0.10)),
         "xmark.circle.fill", "xmark.circle.fill"},
    };
    for (const auto& c : states) {
        SCOPED_TRACE(int(c.state));
        EXPECT_EQ(light(Looks::optionStateTint(c.state)), c.tint);
        EXPECT_EQ(light(Looks::optionStateFill(c.state)), c.fill);
        EXPECT_EQ(Looks::optionMarker(c.state, false), QString::fromLatin1(c.single));
        EXPECT_EQ(Looks::optionMarker(c.state, true), QString::fromLatin1(c.multiple));
    }
    // The right answer not picked reads as right, in the colours of a right one picked, told from it
    // by its dashed ring; never in the accent of a pick.
    EXPECT_EQ(light(Looks::optionMarkerColor(State::missed)), light(Looks::optionMarkerColor(State::correct)));
    EXPECT_EQ(light(Looks::optionBorder(State::missed)), light(Looks::optionBorder(State::correct)));
    EXPECT_NE(light(Looks::optionMarkerColor(State::missed)), light(Colors::accent()));
    // The limits belong to the lower band: 60 seconds still read in the primary colour and 59 in
    // the warning colour, 10 in the warning colour and 9 in the destructive one. Checking both
    // sides of each limit catches a comparison that is off by one.
    const std::pair<qint64, const ThemeColor&> timers[] = {
        {60, Colors::textPrimary()}, {59, Colors::warning()}, {10, Colors::warning()}, {9, Colors::destructive()},
        {0, Colors::destructive()}};
    for (const auto& [seconds, color] : timers)
        EXPECT_TRUE(Looks::timerColor(seconds).isSameObject(color)) << seconds;
}

TEST(QuizAttemptLooks, MasksCoverAndOpenByMode)
{
    // The target is a text of mask ids parted by white space, here "m1" and "m3" with two spaces
    // between them. Splitting at each single space would yield an empty id in the middle, which is
    // why the third mask is checked below as well.
    QuizOcclusion occlusion;
    occlusion.target = QStringLiteral("m1  m3");
    for (const char* id : {"m1", "m2", "m3"})
        occlusion.masks.append({.id = QString::fromLatin1(id), .x = 0.1, .y = 0.2, .w = 0.3, .h = 0.1});
    // The revealed answer uncovers the mask asked about in both modes. The other masks follow the
    // mode alone: hiding all keeps them covered even after the answer, hiding one leaves them open
    // from the start.
    const struct {
        QuizOcclusion::Mode mode;
        bool revealed;
        // m1 (asked about) and m2 (not): covered, and the badge of m1.
        bool targetCovered;
        bool otherCovered;
        const char* badge;
    } cases[] = {
        {QuizOcclusion::Mode::hideAllGuessOne, false, true, true, "?"},
        {QuizOcclusion::Mode::hideAllGuessOne, true, false, true, "✓"},
        {QuizOcclusion::Mode::hideOneGuessOne, false, true, false, "?"},
        {QuizOcclusion::Mode::hideOneGuessOne, true, false, false, "✓"},
    };
    for (const auto& c : cases) {
        // The mode is an enum class, which streams as no text of its own, so it goes into the
        // trace as a number.
        SCOPED_TRACE(::testing::Message() << int(c.mode) << " revealed " << c.revealed);
        occlusion.mode = c.mode;
        const auto looks = Looks::maskLooks(occlusion, c.revealed);
        ASSERT_EQ(looks.size(), 3);
        EXPECT_TRUE(looks[0].target);
        EXPECT_FALSE(looks[1].target);
        EXPECT_TRUE(looks[2].target) << "two spaces still part two ids";
        EXPECT_EQ(looks[0].covered, c.targetCovered);
        EXPECT_EQ(looks[1].covered, c.otherCovered);
        EXPECT_EQ(looks[0].badge, QString::fromUtf8(c.badge));
        // A mask that is not asked about carries no badge in either mode, so the question mark and
        // the tick point at the target masks alone.
        EXPECT_FALSE(looks[1].badge);
    }
}

TEST(QuizAttemptLooks, SourceAnswersAndScreenNames)
{
    // Page indices count from 0 and pages from 1, and the list is not sorted: of 7, 3 and 5 the
    // lowest gives start page 4 and the highest end page 8. The page to open at is the start of
    // that range.
    const auto answer = Looks::sourceAnswer(QStringLiteral("file"), QList<qint64>{7, 3, 5}, QStringLiteral("q1"));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->page, 4);
    EXPECT_EQ(answer->request.startPage, 4);
    EXPECT_EQ(answer->request.endPage, 8);
    EXPECT_EQ(answer->request.targetPage, 4);
    EXPECT_EQ(answer->request.label, QStringLiteral("Source answer"));
    EXPECT_EQ(answer->request.questionId, QStringLiteral("q1"));
    // Index 0 is a real page, the first one, and must not be taken for a missing value. A single
    // index makes a range of one page, 1 to 1.
    const auto first = Looks::sourceAnswer(QStringLiteral("file"), QList<qint64>{0}, QStringLiteral("q1"));
    EXPECT_EQ(first->request.startPage, 1);
    EXPECT_EQ(first->request.endPage, 1);
    // Without a file hash there is no document to open, and without an index no page in it, so
    // either gap gives no answer instead of a request with made-up pages.
    EXPECT_FALSE(Looks::sourceAnswer(std::nullopt, QList<qint64>{1}, QStringLiteral("q1")));
    EXPECT_FALSE(Looks::sourceAnswer(QStringLiteral("file"), QList<qint64>{}, QStringLiteral("q1")));
    // No task, an empty id and an id of white space share the standalone name, so a blank id does
    // not produce a screen name that ends in a bare dot.
    for (const auto& [task, name] : std::initializer_list<std::pair<std::optional<QString>, const char*>>{
             {std::nullopt, "quiz.task.standalone"},
             {QString(), "quiz.task.standalone"},
             {QStringLiteral(" \n"), "quiz.task.standalone"},
             {QStringLiteral("task-9"), "quiz.task.task-9"}})
        EXPECT_EQ(Looks::screenName(task), QString::fromLatin1(name));
}

// ---- the screen over a scripted repository and the manual clock ----

class QuizAttemptScreen : public ::testing::Test {
protected:
    // Destroys the screen before the fixture's fakes go, then runs the events its going has
    // queued, so they are handled within this test and not during the next one.
    void TearDown() override
    {
        view.reset();
        // A photo sheet is a window of its own.
        QApplication::processEvents();
    }

    // Shows the screen over `quiz` (no saved progress, no server attempt) and waits for its setup.
    void open(const Quiz& quiz, QuizAttemptViewInputs inputs = {})
    {
        // The fields assigned here overwrite what the caller put into them; the others, such as
        // host callbacks, plan dependencies, the clipboard or the launch time, pass through. The
        // fakes are read from the fixture's members at each call, so a test that replaces
        // `progress` or `repository` before open() gets a screen over the new one.
        inputs.model.dependencies.quizzesRepository = repository;
        inputs.model.dependencies.studyActivityRepository = activity;
        inputs.model.dependencies.progressRepository = progress;
        inputs.model.setId = setId;
        inputs.model.quizId = quiz.id;
        inputs.model.clock = clock;
        inputs.model.random = random;
        inputs.model.preloadedQuiz = quiz;
        // An answered read that holds no attempt: the screen takes it as settled and goes to the
        // setup. Tests that want the screen to load through the repository build their inputs
        // themselves, because this value and the preloaded quiz would take that step away.
        inputs.model.preloadedAttempt = QuizAttemptReadResult{.attempt = std::nullopt, .answers = {},
                                                              .attemptResetEpoch = std::nullopt,
                                                              .migratedLegacyProgress = false};
        inputs.imageSource = {.fetcher = fetcher};
        // The new screen is built before the assignment destroys the one held so far. Tests that
        // open one screen after another therefore reset `view` first, or two screens would be
        // alive over the same fakes for a moment.
        view = std::make_unique<QuizAttemptView>(std::move(inputs));
        view->resize(900, 900);
        view->show();
        // A failed assertion returns from this helper alone and the test's body goes on, so the
        // first failure in the output is the one that matters and later ones may only follow from
        // it.
        ASSERT_TRUE(processEventsUntil([&] { return model().state().phase != Phase::loading; }));
    }
    // Belongs to the screen open at the moment of the call. A reference kept across view.reset()
    // would dangle, so tests and lambdas ask for it anew each time.
    QuizAttemptViewModel& model() { return *view->viewModel(); }
    template <class T = QWidget>
    T* find(const QString& name) const
    {
        // Widgets added to a shown screen show a few turns of the event loop later.
        T* found = nullptr;
        // Looks again with each turn of the event loop for up to 200 ms and then gives null. A
        // check that something is absent therefore costs the whole wait, while one for a shown
        // widget returns at once. Visibility is asked relative to the screen, so widgets on a
        // hidden page do not count, and the first visible match wins where a name occurs more than
        // once.
        processEventsUntil([&] {
            for (T* widget : view->findChildren<T*>(name))
                if (widget->isVisibleTo(view.get()))
                    return (found = widget) != nullptr;
            return false;
        }, 200ms);
        return found;
    }
    // Sends the click straight to the widget at its centre, with the event loop run before and
    // after: before, so that changes still queued have reached the widgets, and after, so that
    // what the click set off without a worker is done when this returns. A name that is not shown
    // fails the test here and nothing is clicked.
    void click(const QString& name)
    {
        QApplication::processEvents();
        auto* widget = find(name);
        ASSERT_NE(widget, nullptr) << name.toStdString();
        QTest::mouseClick(widget, Qt::LeftButton, {}, widget->rect().center());
        QApplication::processEvents();
    }
    // Goes from the setup to the first question through the buttons a learner uses. It needs the
    // setup to be showing: an attempt resumed from kept progress has left that phase and fails the
    // first assertion. The last one expects the start to take effect within the click's own
    // events.
    void startIn(QuizReviewMode mode)
    {
        ASSERT_EQ(model().state().phase, Phase::preparation);
        click(QStringLiteral("quiz.setup.mode.") + (mode == QuizReviewMode::test ? "test" : "quiz"));
        click(QStringLiteral("quiz.setup.start"));
        ASSERT_EQ(model().state().phase, Phase::reviewing);
    }
    // The limit is real time, not the manual clock's. It is long because a condition that comes
    // true ends the wait at once; the full 30 seconds are spent when it stays false.
    bool waitUntil(const std::function<bool()>& condition) { return processEventsUntil(condition, 30s); }

    std::shared_ptr<AttemptQuizzesRepository> repository = std::make_shared<AttemptQuizzesRepository>();
    // Keeps the attempt from one screen to the next. Tests that want a fresh attempt put a new
    // store here before they call open().
    std::shared_ptr<MemoryQuizProgress> progress = std::make_shared<MemoryQuizProgress>();
    std::shared_ptr<RecordingStudyActivity> activity = std::make_shared<RecordingStudyActivity>();
    // Stands still until a test advances it. Timers and polls of the screen sleep on it, and
    // sleeperCount() tells a test when one of them does.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // A fixed seed gives the same shuffles on each run. Tests still name options by their text or
    // take them in the order shown, and do not count on a particular shuffle.
    std::shared_ptr<SeededRandom> random = std::make_shared<SeededRandom>(5);
    std::shared_ptr<RecordingUrlFetcher> fetcher = std::make_shared<RecordingUrlFetcher>();
    FeatureLogEntries log;
    // Declared last and so destroyed first: should a test end without the TearDown reset, the
    // screen still goes before the fakes and the log.
    std::unique_ptr<QuizAttemptView> view;
};

// The three advances add up to the test's one minute: 1 s leaves 0:59, 50 s more leave 0:09, and
// the last 9 s bring it to 0. Jumps of many seconds show that the chip is worked out from the time
// gone by and not from the number of ticks.
TEST_F(QuizAttemptScreen, TheTimerChipCountsTheTestDownInColour)
{
    open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2"))}));
    click(QStringLiteral("quiz.setup.mode.test"));
    click(QStringLiteral("quiz.setup.timer.5"));
    // The button is checked through the model, then the model is set to one minute directly, which
    // keeps the sums below small.
    EXPECT_EQ(model().state().selectedTimerDurationMinutes, 5);
    model().setSelectedTimerDurationMinutes(1);
    click(QStringLiteral("quiz.setup.start"));
    auto* header = view->questionScreen()->header();
    EXPECT_EQ(header->timerText(), QStringLiteral("1:00"));
    const struct {
        std::chrono::seconds advance;
        const char* shown;
    } steps[] = {{1s, "0:59"}, {50s, "0:09"}};
    for (const auto& step : steps) {
        // The timer sleeps anew after each tick: time moved before it sleeps would never wake it.
        ASSERT_TRUE(waitUntil([&] { return clock->sleeperCount() > 0; }));
        clock->advance(step.advance);
        EXPECT_TRUE(waitUntil([&] { return header->timerText() == QString::fromLatin1(step.shown); }))
            << step.shown << " not shown; it reads " << header->timerText().toStdString();
    }
    // At 0 the attempt ends unanswered and the completion screen replaces the question.
    ASSERT_TRUE(waitUntil([&] { return clock->sleeperCount() > 0; }));
    // Exactly the rest of the minute: 60 - 1 - 50 = 9. The remaining time is checked to be 0 after
    // the end, so it has not run below it.
    clock->advance(9s);
    ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.completed.summary")) != nullptr; }));
    EXPECT_EQ(model().clocks().timerRemainingSeconds(), 0);
    // The score counts the two questions left as 0: the card says so in the test's words.
    auto* timeUp = find<ThemedText>(QStringLiteral("quiz.completed.timeUp"));
    ASSERT_NE(timeUp, nullptr);
    EXPECT_EQ(timeUp->text(), QStringLiteral("The timer ran out with 2 questions unanswered: the test score counts them as 0."));
    EXPECT_EQ(find(QStringLiteral("quiz.footerBar")), nullptr);
    EXPECT_NE(find(QStringLiteral("quiz.completed.home")), nullptr);
}

// A test left on another screen runs on and ends there: it took the time its clock ran, not the
// second the learner spent on it, and its card counts every question, those left unanswered too.
TEST_F(QuizAttemptScreen, ATestThatRunsOutOnAnotherScreenTookItsTimeAndCountsWhatWasLeft)
{
    // Option A is the right answer of these sample questions, so one correct answer is given
    // before the clock runs out and two questions stay open.
    open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2")), single(QStringLiteral("q3"))}));
    click(QStringLiteral("quiz.setup.mode.test"));
    model().setSelectedTimerDurationMinutes(1);
    click(QStringLiteral("quiz.setup.start"));
    click(QStringLiteral("quiz.option.q1.A"));
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return model().state().currentQuestionId == QStringLiteral("q2"); }));
    clock->advance(1s);
    view->hide();
    // Together with the second spent on the screen these 59 steps make the full minute. Each step
    // waits until the timer sleeps again, or until the attempt has ended: after the end no new
    // sleep comes, and waiting for one would run into the time limit. The phase in the loop's
    // condition stops the steps early for the same reason.
    for (int tick = 0; tick < 59 && model().state().phase != Phase::completed; ++tick) {
        ASSERT_TRUE(waitUntil([&] { return clock->sleeperCount() > 0 || model().state().phase == Phase::completed; }));
        clock->advance(1s);
    }
    ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }));
    view->show();
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.completed.summary")) != nullptr; }));
    // A missing widget gives a text of its own instead of null, so a failed comparison says which
    // line was not shown and the test does not crash on it.
    const auto text = [&](const char* name) {
        auto* shown = find<ThemedText>(QString::fromLatin1(name));
        return shown ? shown->text() : QStringLiteral("(not shown)");
    };
    EXPECT_EQ(text("quiz.results.duration"), QStringLiteral("Quiz complete · 1m 0s"));
    const QStringList counts{text("quiz.results.count.correct"), text("quiz.results.count.partial"), text("quiz.results.count.wrong"),
                             text("quiz.results.count.unanswered")};
    EXPECT_EQ(counts, (QStringList{"1", "0", "0", "2"}));
    // 1 s on the screen and 59 s away from it make 60,000 ms. A time measured by the screen being
    // visible would give 1,000.
    EXPECT_EQ(model().state().durationMs, 60'000) << "the time handed on with the completion is the one shown";
    view.reset();

    // Every question answered, the card shows no unanswered row.
    progress = std::make_shared<MemoryQuizProgress>();
    open(quizOf({single(QStringLiteral("q1"))}));
    startIn(QuizReviewMode::quiz);
    // B is the wrong option here, so the card has one wrong answer and none left open. The row of
    // unanswered questions goes away altogether rather than showing 0.
    click(QStringLiteral("quiz.option.q1.B"));
    click(QStringLiteral("quiz.footer.sure"));
    click(QStringLiteral("quiz.footer.finish"));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.completed.summary")) != nullptr; }));
    EXPECT_EQ(text("quiz.results.count.wrong"), QStringLiteral("1"));
    EXPECT_EQ(find(QStringLiteral("quiz.results.count.unanswered")), nullptr);
}

// Reads the texts inside each mode's card in the order the labels were made, which is the order
// findChildren() gives for children of one parent. The title has to come before the subtitle, and
// a further label in the card would fail the comparison too.
TEST_F(QuizAttemptScreen, TheModesSayWhatTheyDoInALearnersWords)
{
    open(quizOf({single(QStringLiteral("q1"))}));
    const struct {
        const char* mode;
        const char* title;
        const char* subtitle;
    } cases[] = {{"quiz", "Quiz Mode", "Instant feedback after each multiple-choice question."},
                 {"test", "Test Mode", "Hide correctness until the end."}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto* card = find(QStringLiteral("quiz.setup.mode.") + QString::fromLatin1(c.mode));
        ASSERT_NE(card, nullptr);
        QStringList texts;
        for (const ThemedText* text : card->findChildren<ThemedText*>())
            texts.append(text->text());
        EXPECT_EQ(texts, QStringList({QString::fromLatin1(c.title), QString::fromLatin1(c.subtitle)}));
    }
}

// Words typed into a long answer when the test's time runs out are the learner's answer: handed in,
// sent for grading and shown "Pending", not counted as unanswered.
TEST_F(QuizAttemptScreen, ALongAnswerTypedWhenTheTimerRunsOutIsHandedIn)
{
    open(quizOf({longAnswer(QStringLiteral("q1")), single(QStringLiteral("q2"))}));
    click(QStringLiteral("quiz.setup.mode.test"));
    model().setSelectedTimerDurationMinutes(1);
    click(QStringLiteral("quiz.setup.start"));
    ASSERT_EQ(model().state().currentQuestionId, QStringLiteral("q1"));
    auto* editor = view->questionScreen()->longAnswerEditor();
    ASSERT_NE(editor, nullptr);
    QTest::keyClicks(editor, QStringLiteral("Cells divide"));
    // The grade waits for this promise, so the answer stays ungraded while the results are looked
    // at. Without it the fake could reply at once and "Pending" might be gone before it is
    // checked.
    std::promise<void> grade;
    repository->grades = {{.outcome = LongAnswerGrade{.score = 1, .maxScore = 5}, .gate = grade.get_future().share()}};
    ASSERT_TRUE(waitUntil([&] { return clock->sleeperCount() > 0; }));
    // The whole minute passes in one step, with the words still in the editor and Sure never
    // clicked. What is handed in has to come from the typed draft.
    clock->advance(60s);
    ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.completed.summary")) != nullptr; }));
    // Flattens the batches into question ids, so the check does not depend on how answers are
    // grouped for sending. The second question was never reached and must not be sent as an empty
    // answer.
    QStringList saved;
    for (const auto& batch : repository->savedAnswers)
        for (const auto& submission : batch)
            saved.append(submission.question.id());
    EXPECT_EQ(saved, QStringList{QStringLiteral("q1")});
    EXPECT_TRUE(waitUntil([&] { return repository->gradedAnswers.contains(QStringLiteral("Cells divide")); }));
    auto* timeUp = find<ThemedText>(QStringLiteral("quiz.completed.timeUp"));
    ASSERT_NE(timeUp, nullptr);
    // One question is left, so the sentence takes the singular, "1 question" and "it".
    // TheTimerChipCountsTheTestDownInColour checks the plural with two.
    EXPECT_EQ(timeUp->text(), QStringLiteral("The timer ran out with 1 question unanswered: the test score counts it as 0."));
    model().completion().setCompletionTab(QuizCompletionTab::answers);
    auto* row = find(QStringLiteral("quiz.completed.answer.q1"));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->accessibleDescription(), QStringLiteral("Pending"));
    // The held grade is let go while the promise still exists. It is a local of this test, and a
    // call left waiting on it would outlive what it waits for.
    grade.set_value();
    view.reset();
}

// A long answer handed in, by its submit or as the time runs out, is saved to its end even when the
// screen goes while the save is under way: the learner's work does not depend on the screen.
TEST_F(QuizAttemptScreen, ALongAnswerHandedInIsSavedWhenTheScreenGoesMidSave)
{
    // The two ways of handing in are functions run in the same setting, so the checks after them
    // hold for both. An assertion inside one returns from that function alone; the wait for the
    // save that follows then fails by itself.
    struct Case {
        const char* name;
        std::function<void()> handIn;
    };
    const Case cases[] = {
        {"submitted", [&] { click(QStringLiteral("quiz.footer.sure")); }},
        {"handed in as the time runs out", [&] {
             ASSERT_TRUE(waitUntil([&] { return clock->sleeperCount() > 0; }));
             clock->advance(60s);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Counted anew for each case, because the repository fake is shared by both: without this
        // the second case would expect one save and find two.
        repository->savesMade = 0;
        // A fresh attempt each time, nothing kept of the one before.
        progress = std::make_shared<MemoryQuizProgress>();
        open(quizOf({longAnswer(QStringLiteral("q1")), single(QStringLiteral("q2"))}));
        click(QStringLiteral("quiz.setup.mode.test"));
        model().setSelectedTimerDurationMinutes(1);
        click(QStringLiteral("quiz.setup.start"));
        auto* editor = view->questionScreen()->longAnswerEditor();
        ASSERT_NE(editor, nullptr);
        QTest::keyClicks(editor, QStringLiteral("Cells divide"));
        // Shared between the test and the held reply, so the gate stays alive for the save that
        // waits at it after the screen is gone.
        const auto save = std::make_shared<Gate>();
        repository->recorded([&](auto& r) { r.saves = {HeldReply<bool>{.outcome = true, .held = save}}; });
        c.handIn();
        // An arrival at the gate means that the save has begun and not ended. Destroying the
        // screen before that would test another thing, a save that never started.
        ASSERT_TRUE(waitUntil([&] { return save->arrivals() > 0; }));
        view.reset();
        // The save can end only now, with the screen already destroyed. The count going to 1 shows
        // that the work was not cancelled with its view.
        save->open();
        EXPECT_TRUE(waitUntil([&] { return repository->savesMade.load() == 1; })) << "the save went with the screen";
        settleOrFail();
    }
}

TEST_F(QuizAttemptScreen, TheRingCountsAndColoursTheQuestion)
{
    open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2"), QStringLiteral("B")),
                 single(QStringLiteral("q3"))}));
    startIn(QuizReviewMode::quiz);
    // Works the ring out from whichever model is open when it is called, so the same function
    // serves all three screens of this test.
    const auto ring = [&] { return Looks::progressRing(model()); };
    // Checks the value behind the ring and the words a screen reader gets for it. The fraction is
    // the question's place, not the number answered: question 2 of 3 is 2/3 even while it is
    // unanswered.
    const auto expect = [&](qint64 number, State state) {
        EXPECT_EQ(ring(),
                  (Looks::Ring{.number = number, .count = 3, .fraction = double(number) / 3.0, .state = state}));
        EXPECT_EQ(view->questionScreen()->header()->ring()->accessibleDescription(),
                  QStringLiteral("Question %1 of 3").arg(number));
    };
    // An unanswered question has the colour of a selection. Once Sure has judged it, the ring
    // takes the state of the outcome, correct or wrong, and the next question starts over.
    expect(1, State::selected);
    click(QStringLiteral("quiz.option.q1.A"));
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return model().state().showingAnswer; }));
    expect(1, State::correct);
    click(QStringLiteral("quiz.footer.next"));
    expect(2, State::selected);
    click(QStringLiteral("quiz.option.q2.A"));
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return model().state().showingAnswer; }));
    expect(2, State::wrong);
    view.reset();

    // In a test an answered question is faded until the review; a quiz without questions is 1 of 1.
    progress = std::make_shared<MemoryQuizProgress>();
    open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2")), single(QStringLiteral("q3"))}));
    startIn(QuizReviewMode::test);
    click(QStringLiteral("quiz.option.q1.A"));
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return model().state().currentQuestionId == QStringLiteral("q2"); }));
    click(QStringLiteral("quiz.footer.previous"));
    // The answer has been given but not judged in front of the learner, so the ring fades and
    // gives nothing away about whether A was right.
    expect(1, State::eliminated);
    view.reset();
    progress = std::make_shared<MemoryQuizProgress>();
    // Division by a count of 0 has to be avoided here: the ring counts one question out of one and
    // is full. There is no question to show, so just the computed value is compared.
    open(quizOf({}));
    EXPECT_EQ(ring(), (Looks::Ring{.number = 1, .count = 1, .fraction = 1.0, .state = State::normal}));
}

// Covers three points where the screen meets its host: the check that a source file exists, the
// request to open on a photo answer, and the log entry for the first question seen after a launch.
// Each part checks the cases where the host must not be asked or told as well as the one where it
// is.
TEST_F(QuizAttemptScreen, TheFrameAsksOnlyWhatItNeedsOfItsHost)
{
    // The source check: only for an imported quiz with a file hash; its answer hides the source links.
    const struct {
        const char* name;
        bool imported;
        bool exists;
        int checks;
        bool sourceShown;
    } sources[] = {
        {"an imported quiz whose file is gone", true, false, 1, false},
        {"an imported quiz whose file is there", true, true, 1, true},
        {"a quiz that is not imported", false, false, 0, true},
    };
    for (const auto& c : sources) {
        SCOPED_TRACE(c.name);
        progress = std::make_shared<MemoryQuizProgress>();
        // The sample comes wrapped as a question of any kind. Its single-choice value is copied
        // out so that the source fields can be set, and quizOf() takes it back as a question.
        QuizQuestion::MCQSingle question = std::get<QuizQuestion::MCQSingle>(single(QStringLiteral("q1")).value);
        question.answerOrigin = QStringLiteral("source");
        // An evidence page and the origin "source" are what give this question a link to its
        // source; without them the check of the source answer would prove nothing about the file.
        question.answerEvidencePageIndices = QList<qint64>{4};
        question.sourcePageIndices = QList<qint64>{4};
        Quiz quiz = quizOf({question});
        quiz.fileHash = QStringLiteral("file-1");
        if (c.imported)
            quiz.settings.intent = QStringLiteral("import");
        int checks = 0;
        QuizAttemptViewInputs inputs{
            .onOpenPdfSource = [](const QuizPdfSourceRequest&) {},
            .sourceFileExists = [&](const QString& hash, std::function<void(bool)> answer) {
                // The answer is given during the call itself, so the count and the outcome are
                // settled by the time open() returns. An imported quiz is to be asked about once,
                // not once for each link that depends on it.
                ++checks;
                EXPECT_EQ(hash, QStringLiteral("file-1"));
                answer(c.exists);
            },
        };
        open(quiz, std::move(inputs));
        EXPECT_EQ(checks, c.checks);
        startIn(QuizReviewMode::quiz);
        // Both links follow the same answer: the one at the question and the one in the header. A
        // quiz that is not imported shows them without any check having run.
        EXPECT_EQ(find(QStringLiteral("quiz.question.sourceAnswer")) != nullptr, c.sourceShown);
        EXPECT_EQ(find(QStringLiteral("quiz.header.source")) != nullptr, c.sourceShown);
        view.reset();
    }

    // The photo hand-off: blank ids and questions that are not long answers open nothing.
    for (const char* id : {"  ", "q1"}) {
        SCOPED_TRACE(id);
        progress = std::make_shared<MemoryQuizProgress>();
        open(quizOf({single(QStringLiteral("q1")), longAnswer(QStringLiteral("q2"))}),
             {.photoAnswerQuestionId = QString::fromLatin1(id)});
        // Still on the setup: a request that cannot be met neither opens a sheet nor starts the
        // attempt. The second id exists but belongs to a single-choice question, which takes no
        // photo.
        EXPECT_EQ(view->photoAnswerSheet(), nullptr);
        EXPECT_EQ(model().state().phase, Phase::preparation);
        view.reset();
    }

    // The launch milestone: once, and only with a launch time.
    for (const bool timed : {false, true}) {
        SCOPED_TRACE(timed);
        progress = std::make_shared<MemoryQuizProgress>();
        // The fixture's log goes on through the whole test, so each round compares with the number
        // of entries before it and not with a fixed total.
        const qsizetype before = log.of(QStringLiteral("quiz.launch.question_visible")).size();
        QuizAttemptViewInputs inputs;
        // Set from the manual clock, the one the screen measures against. The round without it
        // must log nothing, even though the same questions are shown.
        if (timed)
            inputs.model.launchStartedAt = clock->now();
        open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2"))}), std::move(inputs));
        startIn(QuizReviewMode::quiz);
        click(QStringLiteral("quiz.option.q1.A"));
        click(QStringLiteral("quiz.footer.sure"));
        ASSERT_TRUE(waitUntil([&] { return model().state().showingAnswer; }));
        click(QStringLiteral("quiz.footer.next"));
        // Two questions have been shown by now. With a launch time there is one new entry and not
        // two, so the milestone belongs to the first question alone.
        EXPECT_EQ(log.of(QStringLiteral("quiz.launch.question_visible")).size(), before + (timed ? 1 : 0));
        view.reset();
    }
}

TEST_F(QuizAttemptScreen, OptionCardsFollowTheAnswerInEachMode)
{
    // In quiz mode the judgement replaces the learner's marks: A is the right one missed, B is
    // wrong, and the eliminated C is normal again. In a test the marks stay as they were put,
    // since a judged colour would tell the answer. The hint about eliminating shows in the round
    // whose answer can still be changed.
    const struct {
        QuizReviewMode mode;
        // After B (wrong) was chosen and C eliminated, then Sure.
        State a, b, c;
        bool hintShown;
        bool feedbackShown;
    } cases[] = {
        {QuizReviewMode::quiz, State::missed, State::wrong, State::normal, false, true},
        // In a test the answer moves on; going back shows the choice, still unjudged.
        {QuizReviewMode::test, State::normal, State::selected, State::eliminated, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.mode));
        // A quiz opened before starts by itself.
        progress = std::make_shared<MemoryQuizProgress>();
        open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2"))}));
        startIn(c.mode);
        auto* screen = view->questionScreen();
        auto* rowB = screen->optionRow(QStringLiteral("B"));
        ASSERT_NE(rowB, nullptr);
        EXPECT_EQ(rowB->objectName(), QStringLiteral("quiz.option.q1.B"));
        EXPECT_FALSE(view->footer()->button(Looks::FooterButton::Kind::sure)->isEnabled()) << "nothing chosen";
        click(QStringLiteral("quiz.option.q1.B"));
        EXPECT_EQ(rowB->state(), State::selected);
        EXPECT_EQ(rowB->accessibleDescription(), QStringLiteral("Selected"));
        // Eliminated through the model here; the way over the context menu is tested with the demo
        // quiz in IsTakenWithTheMouse. The row's state, its menu title and its spoken description
        // have to change together.
        model().answers().toggleOptionElimination(QStringLiteral("C"));
        EXPECT_EQ(screen->optionRow(QStringLiteral("C"))->state(), State::eliminated);
        EXPECT_EQ(screen->optionRow(QStringLiteral("C"))->eliminationActionTitle(), QStringLiteral("Restore option"));
        EXPECT_EQ(screen->optionRow(QStringLiteral("C"))->accessibleDescription(), QStringLiteral("Eliminated"));
        click(QStringLiteral("quiz.footer.sure"));
        // Sure saves through a worker, so the answer counts as given only once it is no longer in
        // flight. Going on earlier would look at the question before it is judged or left.
        ASSERT_TRUE(waitUntil([&] { return !model().state().isAnswerInFlight; }));
        if (c.mode == QuizReviewMode::test) {
            ASSERT_EQ(model().state().currentQuestionId, QStringLiteral("q2"));
            click(QStringLiteral("quiz.footer.previous"));
        }
        ASSERT_EQ(model().state().currentQuestionId, QStringLiteral("q1"));
        // Asked for again, as are the rows below: going to another question and back may have
        // built them anew, and the pointers from before would then be stale.
        screen = view->questionScreen();
        EXPECT_EQ(screen->optionRow(QStringLiteral("A"))->state(), c.a);
        EXPECT_EQ(screen->optionRow(QStringLiteral("B"))->state(), c.b);
        EXPECT_EQ(screen->optionRow(QStringLiteral("C"))->state(), c.c);
        EXPECT_EQ(find(QStringLiteral("quiz.option.eliminateHint")) != nullptr, c.hintShown);
        EXPECT_EQ(find(QStringLiteral("quiz.feedback")) != nullptr, c.feedbackShown);
        if (c.feedbackShown) {
            auto* outcome = find(QStringLiteral("quiz.feedback.outcome"));
            ASSERT_NE(outcome, nullptr);
            // The verdict is read through its accessible name, so this check covers what a screen
            // reader says as well.
            EXPECT_EQ(outcome->accessibleName(), QStringLiteral("Wrong"));
            EXPECT_NE(find(QStringLiteral("quiz.footer.next")), nullptr) << "the answer shows: Next follows";
            EXPECT_EQ(find(QStringLiteral("quiz.footer.sure")), nullptr);
        }
        view.reset();
    }
}

TEST_F(QuizAttemptScreen, FiguresShowLoadingThenFailedOrTheirImage)
{
    QuizQuestion::MCQSingle question = std::get<QuizQuestion::MCQSingle>(single(QStringLiteral("q1")).value);
    // One figure of each fate: f1 has an upper-case hash and a held reply, f2 is refused, and f3
    // has a hash of the wrong form. The third must not take up a place or be asked for, so two
    // views are expected.
    question.figures = QList<QuizFigure>{{.imageId = "f1", .hash = hashA.toUpper(), .width = 400, .height = 200},
                                         {.imageId = "f2", .hash = hashB},
                                         {.imageId = "f3", .hash = QStringLiteral("short")}};
    std::promise<void> release;
    // The replies are filed under the lower-case hash. The question carries the upper-case one, so
    // a lookup that passed it on unchanged would find no reply.
    repository->figures.insert(hashA, {.outcome = std::optional<QString>(QStringLiteral("https://assets.test/a.png")),
                                       .gate = release.get_future().share()});
    repository->figures.insert(hashB, {.outcome = std::make_exception_ptr(HttpFailure(404))});
    fetcher->body = png();
    open(quizOf({question}));
    startIn(QuizReviewMode::quiz);
    const auto figures = view->questionScreen()->figures();
    ASSERT_EQ(figures.size(), 2) << "a hash that is not 64 hexadecimal digits shows nothing";
    EXPECT_EQ(figures[0]->hash(), hashA) << "looked up in lower case";
    // Known from the question before any image arrives, 400 / 200 = 2, so room of the right shape
    // can be kept while the figure loads.
    EXPECT_EQ(figures[0]->aspectRatio(), 2.0);
    EXPECT_EQ(figures[0]->look(), QuizAttemptFigureView::Look::loading);
    ASSERT_TRUE(waitUntil([&] { return figures[1]->look() == QuizAttemptFigureView::Look::failed; }));
    // The first figure is still waiting at its promise. One figure that fails leaves the others as
    // they are.
    EXPECT_EQ(figures[0]->look(), QuizAttemptFigureView::Look::loading);
    release.set_value();
    ASSERT_TRUE(waitUntil([&] { return figures[0]->look() == QuizAttemptFigureView::Look::image; }));
    // One address fetched for two figures: the refused lookup gave no address, so there was
    // nothing to fetch for it. The lookup of the first is counted too and happens once, although
    // its view was looked at in several states.
    EXPECT_EQ(fetcher->requestedUrls(), QList<QUrl>{QUrl(QStringLiteral("https://assets.test/a.png"))});
    EXPECT_EQ(repository->recorded([](auto& r) { return r.figureCalls.count(hashA); }), 1);
}

// A covered label is hidden whole: the mask over a masked figure is opaque, so nothing of the
// label drawn under it shows through.
TEST_F(QuizAttemptScreen, ACoveredLabelShowsNothingOfWhatLiesUnderIt)
{
    QuizQuestion::MCQSingle question = std::get<QuizQuestion::MCQSingle>(single(QStringLiteral("q1")).value);
    QuizOcclusion occlusion;
    occlusion.figure = {.hash = hashA, .width = 400, .height = 200};
    // Places and sizes are fractions of the figure. The second mask reaches from 0.55 to 0.95
    // across and from 0.2 to 0.6 down, so its centre is at 0.75 and 0.4, the point sampled below.
    occlusion.masks = {{.id = QStringLiteral("m1"), .x = 0.1, .y = 0.2, .w = 0.4, .h = 0.4, .label = QStringLiteral("A")},
                       {.id = QStringLiteral("m2"), .x = 0.55, .y = 0.2, .w = 0.4, .h = 0.4, .label = QStringLiteral("B")}};
    occlusion.target = QStringLiteral("m1");
    question.occlusion = occlusion;
    repository->figures.insert(hashA, {.outcome = std::optional<QString>(QStringLiteral("https://assets.test/a.png"))});
    fetcher->body = png(); // blue all over, where the labels would be
    open(quizOf({question}));
    startIn(QuizReviewMode::quiz);
    auto* figure = view->findChild<QuizAttemptFigureView*>(QStringLiteral("quiz.maskedFigure.") + hashA);
    ASSERT_NE(figure, nullptr);
    ASSERT_TRUE(waitUntil([&] { return figure->look() == QuizAttemptFigureView::Look::image; }));
    // Taken in pixels of the grabbed image, and the point is a share of its width and height, so
    // the sample lands in the mask on a display with any scale factor.
    const QImage painted = figure->grab().toImage();
    // Inside the other label's mask, away from its outline.
    const QPoint inside(int(painted.width() * 0.75), int(painted.height() * 0.4));
    // The colour the mask would have with nothing showing through it: the palette's fill with its
    // transparency taken out.
    QColor solid = light(Theme::Annotations::maskFill());
    solid.setAlphaF(1.0);
    const QColor seen = painted.pixelColor(inside);
    // The figure beneath is pure blue, so a translucent mask would gain blue and lose red. Both
    // differences are added up, and 4 steps out of 255 are allowed for rounding in the painting.
    EXPECT_LE(std::abs(seen.blue() - solid.blue()) + std::abs(seen.red() - solid.red()), 4)
        << "the figure shows through: " << seen.name().toStdString() << " for " << solid.name().toStdString();
}

// Follows a photo from the clipboard to the repository. The hand-off names a question, so the
// screen skips the setup, starts the attempt on that question and opens the sheet over it. Sending
// saves the answer, closes the sheet and moves on to the next question.
TEST_F(QuizAttemptScreen, APastedPhotoIsSentAsOneJpegAndLeavesNoFile)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // The id has spaces around it and still finds the question, so it is trimmed. The sheet's
    // temporary files go into this folder, which lets the test see whether any are left.
    open(quizOf({longAnswer(QStringLiteral("q1")), single(QStringLiteral("q2"))}),
         {.photoAnswerQuestionId = QStringLiteral(" q1 "), .photoAnswerFolder = folder.path()});
    ASSERT_TRUE(waitUntil([&] { return view->photoAnswerSheet() != nullptr; }));
    EXPECT_EQ(model().state().phase, Phase::reviewing);
    EXPECT_EQ(model().state().currentQuestionId, QStringLiteral("q1"));
    auto* sheet = view->photoAnswerSheet()->findChild<QuizPhotoAnswerSheet*>();
    ASSERT_NE(sheet, nullptr);
    EXPECT_FALSE(sheet->sendButton()->isEnabled()) << "no image yet";
    QImage photo(64, 48, QImage::Format_ARGB32);
    // Half transparent on purpose: JPEG has no transparency, so the photo has to be turned into an
    // opaque picture before it is written.
    photo.fill(QColor(200, 30, 30, 128));
    QApplication::clipboard()->setImage(photo);
    ASSERT_TRUE(sheet->pasteImage());
    ASSERT_TRUE(waitUntil([&] { return sheet->sendButton()->isEnabled(); })) << "once it opened";
    QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->photoAnswerSheet() == nullptr; }));
    // The fake kept the bytes it was given during the call. Reading the file now would not do,
    // since it must be gone by this point.
    const auto [paths, bytes] = repository->recorded([](auto& r) { return std::pair(r.photoPaths, r.photoBytes); });
    ASSERT_EQ(paths.size(), 1);
    EXPECT_TRUE(paths[0].startsWith(folder.path()));
    // Checked before the element is read, so that an empty record fails with a size and not with a
    // comparison of nothing.
    ASSERT_GE(bytes[0].size(), 3);
    // The three bytes a JPEG file starts with. The file's name could end in anything, so the
    // content is what counts.
    EXPECT_EQ(bytes[0].left(3), QByteArray("\xFF\xD8\xFF")) << "a JPEG";
    EXPECT_FALSE(QFile::exists(paths[0]));
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(model().state().imageAnswerQuestionIds.contains(QStringLiteral("q1")));
    // The photo has been sent and not graded, so the question is pending. It must not count as
    // unanswered, although no text was typed for it.
    EXPECT_EQ(model().answers().questionOutcome(QStringLiteral("q1")), QuizQuestionOutcome::pending);
    EXPECT_EQ(model().state().currentQuestionId, QStringLiteral("q2")) << "the attempt moved on";
    // The answer has reached the progress kept on the device as well, so a later launch knows of
    // it.
    EXPECT_FALSE(progress->snapshots.isEmpty());
    // Back on the question, its answer is the photo, not a missing one.
    model().answers().goToPreviousQuestion();
    auto* submitted = find<ThemedText>(QStringLiteral("quiz.longAnswer.submitted"));
    ASSERT_NE(submitted, nullptr);
    EXPECT_EQ(submitted->text(), QStringLiteral("Answered with a photo."));
}

// Another program's copy comes as encoded bytes: the paste hands them to the worker pool to decode
// and the answer's JPEG is written there too, so neither holds the window.
TEST_F(QuizAttemptScreen, APastedImageOpensAndItsJpegIsWrittenOffTheWindowsThread)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    open(quizOf({longAnswer(QStringLiteral("q1"))}), {.photoAnswerQuestionId = QStringLiteral("q1"), .photoAnswerFolder = folder.path()});
    ASSERT_TRUE(waitUntil([&] { return view->photoAnswerSheet() != nullptr; }));
    auto* sheet = view->photoAnswerSheet()->findChild<QuizPhotoAnswerSheet*>();
    ASSERT_NE(sheet, nullptr);
    QImage drawn(900, 600, QImage::Format_RGB32);
    drawn.fill(Qt::darkCyan);
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && drawn.save(&buffer, "PNG"));
    // The clipboard takes ownership of this object when it is set, so the test must not delete it.
    auto* copied = new QMimeData;
    // Set as encoded bytes under their type, with no ready-made image beside them. The sheet has
    // to decode them, which is the slow step this test is about.
    copied->setData(QStringLiteral("image/png"), png);
    QApplication::clipboard()->setMimeData(copied);

    ASSERT_TRUE(sheet->pasteImage());
    // Nothing was decoded in the paste: the image arrives with a later turn of the event loop.
    EXPECT_TRUE(sheet->isReading());
    // Between the paste and the image the sheet says that it reads, has no image and cannot send.
    // Sending in that gap would hand on an answer without a picture.
    EXPECT_TRUE(sheet->image().isNull());
    EXPECT_FALSE(sheet->sendButton()->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return !sheet->image().isNull(); }));
    // The size shows that the whole picture arrived as it was drawn and not a reduced preview.
    EXPECT_EQ(sheet->image().size(), drawn.size());
    ASSERT_TRUE(sheet->sendButton()->isEnabled());

    QTest::mouseClick(sheet->sendButton(), Qt::LeftButton);
    // The JPEG is being written on the worker pool: the answer is handed on once it is.
    EXPECT_FALSE(model().photoAnswer().isSubmittingPhotoAnswer());
    // The button is held as soon as the send begins, while the JPEG is still being written. The
    // model does not know of a submission yet, so its own flag could not hold back a second click.
    EXPECT_FALSE(sheet->sendButton()->isEnabled()) << "one send at a time";
    ASSERT_TRUE(waitUntil([&] { return view->photoAnswerSheet() == nullptr; }));
    const auto bytes = repository->recorded([](auto& r) { return r.photoBytes; });
    ASSERT_EQ(bytes.size(), 1);
    EXPECT_EQ(bytes[0].left(3), QByteArray("\xFF\xD8\xFF")) << "a JPEG";
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty());
}

namespace {

// A photo of an answer, 20 x 10 pixels, saved as a PNG at `path`; the path, or empty when it could
// not be saved.
QString savedPhoto(const QString& path)
{
    // The sides differ so that a picture turned on its side would show in the size check. Callers
    // compare against 20 x 10.
    QImage drawn(20, 10, QImage::Format_RGB32);
    drawn.fill(Qt::darkGreen);
    return drawn.save(path, "PNG") ? path : QString();
}

} // namespace

TEST_F(QuizAttemptScreen, AnImageTakenInQtsOwnFileDialogBecomesTheAnswerAndAnotherFileIsRefused)
{
    QTemporaryDir folder;
    // The name has spaces, a dash and brackets in it, which the path from the dialog to the sheet
    // must carry through unchanged.
    const QString photo = savedPhoto(folder.filePath(QStringLiteral("answer - page (2).png")));
    ASSERT_FALSE(photo.isEmpty());
    // The name says PNG and the content does not. The sheet has to judge by what the file holds,
    // since the dialog lets it through by its name.
    const QString notAnImage = folder.filePath(QStringLiteral("notes.png"));
    QFile text(notAnImage);
    ASSERT_TRUE(text.open(QIODevice::WriteOnly) && text.write("not an image") > 0);
    // Closing writes out what is still buffered. The dialog and the sheet open the file by its
    // path and would otherwise find it empty.
    text.close();
    open(quizOf({longAnswer(QStringLiteral("q1"))}),
         {.photoAnswerQuestionId = QStringLiteral("q1"), .photoAnswerFolder = folder.path()});
    ASSERT_TRUE(waitUntil([&] { return view->photoAnswerSheet() != nullptr; }));
    auto* sheet = view->photoAnswerSheet()->findChild<QuizPhotoAnswerSheet*>();
    ASSERT_NE(sheet, nullptr);
    auto* choose = sheet->findChild<QAbstractButton*>(QStringLiteral("quiz.photoAnswer.choose"));
    ASSERT_NE(choose, nullptr);

    QTest::mouseClick(choose, Qt::LeftButton);
    // The dialog is Qt's own and is driven like any window: the helper fills in the path and
    // accepts. Its result is asserted because without a dialog there would be no pick to judge.
    ASSERT_TRUE(takeFilesInOpenDialog({notAnImage}));
    auto* error = sheet->findChild<ThemedText*>(QStringLiteral("quiz.photoAnswer.error"));
    // Visibility is asked relative to the sheet, and waited for, because the file is read away
    // from the window's thread and the verdict comes with a later event.
    ASSERT_TRUE(waitUntil([&] { return error->isVisibleTo(sheet); }));
    EXPECT_EQ(error->text(), QStringLiteral("This file is not an image this app can read."));
    EXPECT_TRUE(sheet->image().isNull());

    // The same sheet takes a good file straight after the refusal, so a failed pick does not leave
    // it stuck.
    QTest::mouseClick(choose, Qt::LeftButton);
    ASSERT_TRUE(takeFilesInOpenDialog({photo}));
    ASSERT_TRUE(waitUntil([&] { return !sheet->image().isNull(); }));
    EXPECT_EQ(sheet->image().size(), QSize(20, 10));
    EXPECT_TRUE(sheet->sendButton()->isEnabled());
}

namespace {

// A PNG that says it is `width` x `height` pixels and holds next to nothing: an image too large to
// open, without the gigabytes it would take to draw one.
QByteArray pngOfSize(quint32 width, quint32 height)
{
    // The CRC-32 that PNG puts after each chunk, worked out bit by bit. A decoder may reject a
    // chunk whose sum is wrong, and the file would then count as no image instead of one that is
    // too large.
    const auto crc = [](const QByteArray& bytes) {
        quint32 value = 0xFFFFFFFFu;
        for (const char byte : bytes) {
            // The cast matters where char is signed: a byte from 0x80 up would otherwise be
            // widened with ones and disturb the upper 24 bits of the sum.
            value ^= quint8(byte);
            // Subtracting the lowest bit from 0 gives all ones when it is set and all zeros when
            // it is not, so the constant is applied in the first case and drops out in the second,
            // without a branch.
            for (int bit = 0; bit < 8; ++bit)
                value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
        }
        return ~value;
    };
    // PNG stores its numbers with the highest byte first, whatever the computer does. The width
    // 20000 is 0x4E20 and becomes the bytes 00 00 4E 20.
    const auto bigEndian = [](quint32 value) {
        const char bytes[] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
        return QByteArray(bytes, 4);
    };
    // Length, type, data, sum. The length counts the data alone, while the sum covers the type and
    // the data, which is why those two are joined first.
    const auto chunk = [&](const char* type, const QByteArray& data) {
        const QByteArray typed = QByteArray(type) + data;
        return bigEndian(quint32(data.size())) + typed + bigEndian(crc(typed));
    };
    // The length 5 is given because the text contains zero bytes; without it the array would end
    // at the first of them and the header would be too short.
    const QByteArray header = bigEndian(width) + bigEndian(height) + QByteArray("\x08\x06\x00\x00\x00", 5);
    // qCompress() puts four bytes with the unpacked size in front of its zlib stream. PNG wants
    // the bare stream, so they are cut off. The 64 bytes packed here are far less than one row of
    // the image announced, which is enough because the size in the header has to be refused before
    // any row is unpacked.
    return QByteArray("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) + chunk("IDAT", qCompress(QByteArray(64, 0)).mid(4)) +
           chunk("IEND", {});
}

} // namespace

// A pick the sheet does not take says what is wrong with it in kind (no file to read, no image, an
// image too large to open) while the window goes on (the file opens off the GUI thread: a named
// pipe never answers); the image taken before stays, and a good image taken after clears the
// sentence. The sheet still closes after.
TEST_F(QuizAttemptScreen, APickNotTakenSaysWhyInKindAndAGoodImageTakenAfterClearsIt)
{
    QTemporaryDir folder;
    const QString photo = savedPhoto(folder.filePath(QStringLiteral("answer.png")));
    ASSERT_FALSE(photo.isEmpty());
    // Returns the full path of the file it wrote. The file is closed as the lambda ends, so its
    // bytes are on disk before anyone picks it.
    const auto write = [&](const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size());
        return file.fileName();
    };
    const QString notes = write(QStringLiteral("notes.png"), "not an image");
    // At four bytes a pixel, 20000 x 20000 would take 1,600,000,000 bytes once opened, while the
    // file itself is tiny. A limit on the file's size would not catch it.
    const QString huge = write(QStringLiteral("scan 20000x20000.png"), pngOfSize(20000, 20000));
    const PicksThatAreNoFiles none(folder.path(), QStringLiteral("fifo.png"), QStringLiteral("broken.png"), QStringLiteral("zero.png"));
    ASSERT_TRUE(none.made());
    const QString unreadable = QStringLiteral("This file can't be read. Choose an image saved on this computer.");
    const struct {
        QString path;
        QString sentence;
    } cases[] = {
        {none.pipe.path(), unreadable},
        {huge, QStringLiteral("This image is too large to open. Choose a smaller one.")},
        {notes, QStringLiteral("This file is not an image this app can read.")},
        {none.device, unreadable},
    };
    // Qt's own dialog names a link to nothing missing itself; another dialog may hand it over.
    EXPECT_EQ(QuizPhotoAnswerSheet::readImage(none.dangling).fault, unreadable);
    open(quizOf({longAnswer(QStringLiteral("q1"))}),
         {.photoAnswerQuestionId = QStringLiteral("q1"), .photoAnswerFolder = folder.path()});
    ASSERT_TRUE(processEventsUntil([&] { return view->photoAnswerSheet() != nullptr; }, 30s));
    auto* sheet = view->photoAnswerSheet()->findChild<QuizPhotoAnswerSheet*>();
    ASSERT_NE(sheet, nullptr);
    auto* choose = sheet->findChild<QAbstractButton*>(QStringLiteral("quiz.photoAnswer.choose"));
    auto* error = sheet->findChild<ThemedText*>(QStringLiteral("quiz.photoAnswer.error"));
    ASSERT_TRUE(choose && error);
    // Starts a pick as the learner does and completes the dialog. It returns whether the dialog
    // was completed, not whether the sheet took the file.
    const auto pick = [&](const QString& path) {
        QTest::mouseClick(choose, Qt::LeftButton);
        return takeFilesInOpenDialog({path});
    };
    // False until the first good photo. The first refusal therefore has to leave the sheet empty,
    // and each later one has to leave the photo of the round before in place.
    bool taken = false;
    for (const auto& refused : cases) {
        SCOPED_TRACE(QFileInfo(refused.path).fileName().toStdString());
        ASSERT_TRUE(pick(refused.path));
        // The helper lets the pipe go by itself if something hangs on it for too long. Had that
        // happened, the window's thread was the one waiting.
        EXPECT_FALSE(none.pipe.hadToRelease()) << "the window waited on the pipe";
        // The end of reading is part of the condition, because a sentence left from an earlier
        // pick could be on show while this one is still being read.
        ASSERT_TRUE(processEventsUntil([&] { return !sheet->isReading() && error->isVisibleTo(sheet); }, 30s));
        EXPECT_EQ(error->text(), refused.sentence);
        EXPECT_EQ(sheet->image().isNull(), !taken) << "the image taken before stays";
        ASSERT_TRUE(pick(photo));
        // From the second round on the image is there already, so it is the end of reading that
        // tells this pick apart from the one before.
        ASSERT_TRUE(processEventsUntil([&] { return !sheet->isReading() && !sheet->image().isNull(); }, 30s));
        taken = true;
        EXPECT_EQ(sheet->image().size(), QSize(20, 10));
        EXPECT_FALSE(error->isVisibleTo(sheet)) << "the refusal of the pick before stays";
        EXPECT_TRUE(sheet->sendButton()->isEnabled());
    }
    // The last pick is the pipe, cancelled while its read may still be waiting. Closing the sheet
    // must not wait for that read to end, which the check after it confirms.
    ASSERT_TRUE(pick(none.pipe.path()));
    QTest::mouseClick(sheet->findChild<QAbstractButton*>(QStringLiteral("quiz.photoAnswer.cancel")), Qt::LeftButton);
    EXPECT_TRUE(processEventsUntil([&] { return view->photoAnswerSheet() == nullptr; }, 30s)) << "the sheet closes";
    EXPECT_FALSE(none.pipe.hadToRelease());
}

// The server refuses the photo. The sheet stays open with a sentence, so the learner still has the
// picture and can send it again, while the temporary file is deleted in this case too. The
// question does not count as answered by a photo.
TEST_F(QuizAttemptScreen, AFailedPhotoKeepsTheSheetWithItsSentence)
{
    QTemporaryDir folder;
    repository->photoSaves = {{.outcome = std::make_exception_ptr(HttpFailure(503))}};
    open(quizOf({longAnswer(QStringLiteral("q1"))}),
         {.photoAnswerQuestionId = QStringLiteral("q1"), .photoAnswerFolder = folder.path()});
    ASSERT_TRUE(waitUntil([&] { return view->photoAnswerSheet() != nullptr; }));
    auto* sheet = view->photoAnswerSheet()->findChild<QuizPhotoAnswerSheet*>();
    QImage photo(10, 10, QImage::Format_RGB32);
    photo.fill(Qt::green);
    // Set and sent through the sheet's own calls. Clipboard, dialog and button have tests of their
    // own, and this one is about what follows the failure.
    sheet->setImage(photo);
    sheet->send();
    ASSERT_TRUE(waitUntil([&] { return model().photoAnswer().photoAnswerError().has_value(); }));
    EXPECT_NE(view->photoAnswerSheet(), nullptr);
    // Looked up in the sheet that is open now. The wording is left free; the learner must be told
    // something.
    auto* error = view->photoAnswerSheet()->findChild<ThemedText*>(QStringLiteral("quiz.photoAnswer.error"));
    ASSERT_NE(error, nullptr);
    EXPECT_FALSE(error->text().isEmpty());
    EXPECT_TRUE(QDir(folder.path()).entryList(QDir::Files).isEmpty()) << "the file went with the failed call";
    EXPECT_FALSE(model().state().imageAnswerQuestionIds.contains(QStringLiteral("q1")));
}

// Three clicks land on Sure while the first save is held: two from the double click and one more.
// One answer is to be saved, and the attempt is to move by one question.
TEST_F(QuizAttemptScreen, ADoubleClickOnSureSavesOnceAndMovesOnce)
{
    std::promise<void> release;
    repository->saves = {{.outcome = true, .gate = release.get_future().share()}};
    // Three questions, so that a second move would be seen: it would end on q3 instead of
    // completing or stopping at q2.
    open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2")), single(QStringLiteral("q3"))}));
    startIn(QuizReviewMode::test);
    click(QStringLiteral("quiz.option.q1.A"));
    auto* sure = find<SorvelButton>(QStringLiteral("quiz.footer.sure"));
    ASSERT_NE(sure, nullptr);
    QTest::mouseDClick(sure, Qt::LeftButton);
    QTest::mouseClick(sure, Qt::LeftButton);
    QApplication::processEvents();
    // Looked up again because the footer may have made its buttons anew while the clicks were
    // handled.
    EXPECT_FALSE(find<SorvelButton>(QStringLiteral("quiz.footer.sure"))->isEnabled()) << "held while it saves";
    release.set_value();
    ASSERT_TRUE(waitUntil([&] { return !model().state().isAnswerInFlight; }));
    EXPECT_EQ(repository->recorded([](auto& r) { return r.savedAnswers.size(); }), 1);
    EXPECT_EQ(model().state().currentQuestionId, QStringLiteral("q2"));
    EXPECT_EQ(model().state().answeredIds, QList<QString>{QStringLiteral("q1")});
}

// Loading again can help when questions were announced and have not arrived. It cannot when the
// generation has failed for good or when no questions were ever announced; the panel then offers
// the way back alone.
TEST_F(QuizAttemptScreen, TheErrorPanelOffersTryAgainOnlyWhenLoadingAgainMayHelp)
{
    const struct {
        const char* name;
        std::function<void(Quiz&)> change;
        bool retry;
    } cases[] = {
        {"questions announced but none arrived", [](Quiz& quiz) { quiz.questionCount = 3; }, true},
        {"a generation error", [](Quiz& quiz) {
             quiz.questionCount = 3;
             quiz.generationError = QStringLiteral("failed");
         }, false},
        {"no question count", [](Quiz&) {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Quiz quiz = quizOf({});
        // An empty list and a count of 0 in the settings leave the count set by the case as the
        // one sign that questions should exist.
        quiz.questions = QList<QuizQuestion>{};
        quiz.settings.questionCount = 0;
        c.change(quiz);
        // Empty quizzes are waited for: every wait of the load is passed on the manual clock.
        repository->quizzes = {{quiz}};
        // Filled in by hand and not through open(), which preloads the quiz and would skip the
        // loading that is tested here.
        QuizAttemptViewInputs inputs;
        inputs.model.dependencies.quizzesRepository = repository;
        inputs.model.dependencies.progressRepository = progress;
        inputs.model.setId = setId;
        inputs.model.quizId = quizId;
        inputs.model.clock = clock;
        inputs.model.random = random;
        repository->attempts = {{QuizAttemptReadResult{}}};
        view = std::make_unique<QuizAttemptView>(std::move(inputs));
        view->show();
        // The condition also moves the clock: each time the load sleeps between two reads it is
        // pushed 5 s on, until it gives up and shows the error. It checks for a sleeper first,
        // since time moved with nobody asleep would wake no one.
        ASSERT_TRUE(waitUntil([&] {
            if (clock->sleeperCount() > 0)
                clock->advance(5s);
            return model().state().phase == Phase::error;
        }));
        ASSERT_NE(find(QStringLiteral("quiz.error")), nullptr);
        EXPECT_EQ(find(QStringLiteral("quiz.error.retry")) != nullptr, c.retry);
        EXPECT_NE(find(QStringLiteral("quiz.error.back")), nullptr);
        view.reset();
    }
}

// Answers every question with A in quiz mode and moves on, up to the completion screen.
class QuizAttemptCompletionScreen : public QuizAttemptScreen {
protected:
    // Loops over the phase and not over a number of questions, so it fits a quiz of any length
    // whose questions have an option A. A question is answered in one round and left in the next,
    // once its answer shows. The last one has Finish in the place of Next, and finding Next absent
    // costs find()'s full wait.
    void finishAll()
    {
        while (model().state().phase == Phase::reviewing) {
            if (model().state().showingAnswer) {
                click(find(QStringLiteral("quiz.footer.next")) ? QStringLiteral("quiz.footer.next")
                                                               : QStringLiteral("quiz.footer.finish"));
                continue;
            }
            click(QStringLiteral("quiz.option.") + *model().state().currentQuestionId + QStringLiteral(".A"));
            click(QStringLiteral("quiz.footer.sure"));
            // Without this wait the next round could see the question neither judged nor left and
            // click its option again.
            ASSERT_TRUE(waitUntil([&] { return !model().state().isAnswerInFlight; }));
        }
        ASSERT_EQ(model().state().phase, Phase::completed);
    }
    // Empty when no banner is shown, so a test can wait for a title and for the lack of one with
    // the same comparison.
    QString syncTitle()
    {
        auto* title = find<ThemedText>(QStringLiteral("quiz.completed.sync.title"));
        return title ? title->text() : QString();
    }
};

TEST_F(QuizAttemptCompletionScreen, APendingCompletionSaysSoAndIsRetriedEveryFiveSecondsAndOnActivation)
{
    // The read-back is offline twice, then confirms.
    repository->attempts = {{.outcome = std::make_exception_ptr(HttpFailure(503))}};
    open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2"), QStringLiteral("B"))}));
    startIn(QuizReviewMode::quiz);
    finishAll();
    // The results show before the completion has been recorded. Recording ends here without the
    // server's word, which leaves the completion pending.
    ASSERT_TRUE(waitUntil([&] { return !model().completion().isRecordingCompletion(); }));
    ASSERT_TRUE(model().state().completionPendingSync);
    ASSERT_TRUE(waitUntil([&] { return syncTitle() == QStringLiteral("Finished — syncing"); }));
    // The number of reads made so far is taken as the base, because the recording itself has read
    // the attempt already.
    const int reads = repository->attemptReads.load();

    // Every 5 s on the clock while the screen shows.
    ASSERT_TRUE(waitUntil([&] { return clock->sleeperCount() > 0; }));
    // Four seconds are too few and the fifth brings the read, which ties the interval to 5 s from
    // both sides. The short real wait gives an early read the chance to show up.
    clock->advance(4s);
    EXPECT_FALSE(processEventsUntil([&] { return repository->attemptReads.load() > reads; }, 100ms));
    clock->advance(1s);
    ASSERT_TRUE(waitUntil([&] { return repository->attemptReads.load() == reads + 1; }));
    // The retry has to be over before the application is left and entered again, so that the next
    // read can be told apart from it.
    ASSERT_TRUE(waitUntil([&] { return !model().completion().isRecordingCompletion(); }));

    // Coming back to the application tries at once.
    view->setApplicationActive(false);
    // The clock does not move between these lines, so a further read can come from the activation
    // alone. It needs the change from inactive to active, which is why the first call is made.
    view->setApplicationActive(true);
    ASSERT_TRUE(waitUntil([&] { return repository->attemptReads.load() == reads + 2; }));
    // The attempt was read several times to learn whether the completion had arrived, but the
    // completion itself was sent once.
    EXPECT_EQ(repository->recorded([](auto& r) { return r.completionCommands.size(); }), 1) << "recorded once";
}

TEST_F(QuizAttemptCompletionScreen, TheBannerFollowsTheRecording)
{
    // The held save keeps the recording under way, so its own title can be seen. In the other two
    // rounds the save replies at once and the server's confirmation is what is missing. A warm-up
    // quiz, known by the start of its id, shows no banner in the same situation.
    const struct {
        const char* name;
        QString quizId;
        bool held;
        const char* title;
    } cases[] = {
        {"recording", quizId, true, "Saving completion..."},
        {"recorded, waiting for the server", quizId, false, "Finished — syncing"},
        {"a warm-up quiz", QStringLiteral("warmup:cells"), false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress = std::make_shared<MemoryQuizProgress>();
        repository = std::make_shared<AttemptQuizzesRepository>();
        std::promise<void> release;
        if (c.held)
            repository->completionSaves = {{.outcome = true, .gate = release.get_future().share()}};
        repository->attempts = {{.outcome = std::make_exception_ptr(HttpFailure(503))}};
        Quiz quiz = quizOf({single(QStringLiteral("q1"))});
        quiz.id = c.quizId;
        open(quiz);
        startIn(QuizReviewMode::quiz);
        finishAll();
        // Skipped in the held round, where recording cannot end before the promise is kept and the
        // wait would run into its limit.
        if (!c.held) {
            ASSERT_TRUE(waitUntil([&] { return !model().completion().isRecordingCompletion(); }));
        }
        // For the warm-up quiz the expected title is empty, which syncTitle() gives when there is
        // no banner.
        EXPECT_TRUE(waitUntil([&] { return syncTitle() == QString::fromUtf8(c.title); }))
            << "shows " << syncTitle().toStdString();
        // Kept before the screen goes, so that no save is left waiting on a promise that ends with
        // this round.
        if (c.held)
            release.set_value();
        view.reset();
    }
}

TEST_F(QuizAttemptCompletionScreen, TheAnswersListOutcomesAndOpenTheReviewKeepingTheTab)
{
    // The right answer of the second question is B, so answering A to both gives one correct and
    // one wrong row. The long answer supplies the pending one.
    open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2"), QStringLiteral("B")),
                 longAnswer(QStringLiteral("q3"))}));
    startIn(QuizReviewMode::quiz);
    click(QStringLiteral("quiz.option.q1.A"));
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return model().state().showingAnswer; }));
    click(QStringLiteral("quiz.footer.next"));
    click(QStringLiteral("quiz.option.q2.A"));
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return model().state().showingAnswer; }));
    click(QStringLiteral("quiz.footer.next"));
    // The long answer is left empty: skipping is not possible on the last question, so it is typed.
    std::promise<void> grade;
    repository->grades = {{.outcome = LongAnswerGrade{.score = 0, .maxScore = 5}, .gate = grade.get_future().share()}};
    // The text is set in the model, the same draft the editor writes to. Sure on the last question
    // then ends the quiz without a feedback step, although the grade is still held.
    model().setLongAnswerText(QStringLiteral("Something"));
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }));
    model().completion().setCompletionTab(QuizCompletionTab::answers);
    const struct {
        const char* id;
        const char* badge;
    } rows[] = {{"q1", "Correct"}, {"q2", "Wrong"}, {"q3", "Pending"}};
    for (const auto& row : rows) {
        auto* button = find(QStringLiteral("quiz.completed.answer.") + QString::fromLatin1(row.id));
        ASSERT_NE(button, nullptr) << row.id;
        EXPECT_EQ(button->accessibleDescription(), QString::fromLatin1(row.badge)) << row.id;
    }
    grade.set_value();
    // The button is looked up in each turn and checked for null, since the list may replace its
    // rows when the grade comes. A score of 0 out of 5 turns Pending into Wrong.
    ASSERT_TRUE(waitUntil([&] {
        auto* button = find(QStringLiteral("quiz.completed.answer.q3"));
        return button && button->accessibleDescription() == QStringLiteral("Wrong");
    })) << "the grade replaces Pending in place";

    // A row opens the review at its own question and not at the first one. Done goes back to the
    // results, on the tab the learner came from.
    click(QStringLiteral("quiz.completed.answer.q2"));
    ASSERT_EQ(model().state().phase, Phase::reviewingAnswers);
    EXPECT_EQ(model().state().currentQuestionId, QStringLiteral("q2"));
    EXPECT_NE(find(QStringLiteral("quiz.feedback")), nullptr);
    click(QStringLiteral("quiz.footer.done"));
    ASSERT_EQ(model().state().phase, Phase::completed);
    EXPECT_EQ(model().completion().completionTab(), QuizCompletionTab::answers);
    EXPECT_NE(find(QStringLiteral("quiz.completed.answers")), nullptr) << "the Answers tab is kept";
}

// A quiz read again without a question the results list: the keyboard on its row goes to the row
// now in its place, else the one before, ringed as it was.
TEST_F(QuizAttemptCompletionScreen, AnAnswersRowThatGoesHandsTheKeyboardToTheRowInItsPlace)
{
    const struct {
        const char* what;
        const char* gone;
        const char* expected;
    } cases[] = {
        {"a middle question", "q2", "quiz.completed.answer.q3"},
        {"the last question", "q4", "quiz.completed.answer.q3"},
    };
    for (const auto& step : cases)
        for (const bool ringed : {true, false}) {
            SCOPED_TRACE(std::string(step.what) + (ringed ? ", ringed" : ", clicked into"));
            progress = std::make_shared<MemoryQuizProgress>();
            repository = std::make_shared<AttemptQuizzesRepository>();
            QList<QuizQuestion> questions;
            for (const char* id : {"q1", "q2", "q3", "q4"})
                questions << single(QString::fromLatin1(id));
            const Quiz quiz = quizOf(questions);
            open(quiz);
            startIn(QuizReviewMode::quiz);
            finishAll();
            model().completion().setCompletionTab(QuizCompletionTab::answers);
            // Qt gives no focus widget while none of the application's windows is active, so the
            // checks of the keyboard need this first.
            QApplication::setActiveWindow(view.get());
            const QString going = QStringLiteral("quiz.completed.answer.") + QLatin1String(step.gone);
            QWidget* row = find(going);
            ASSERT_NE(row, nullptr);
            // The two ways differ in the ring alone. The row that takes over must show a ring if
            // the lost one did, and none if the learner had clicked there.
            if (ringed)
                KeyboardConventions::giveKeyboardWithRing(row);
            else
                // As a click into it gives it: without a ring.
                row->setFocus(Qt::MouseFocusReason);
            ASSERT_EQ(QApplication::focusWidget(), row);
            // Removing q2 moves q3 up into its place. Removing q4 leaves nothing after it, so the
            // row before, again q3, gets the keyboard.
            Quiz shorter = quiz;
            shorter.questions->removeIf([&](const QuizQuestion& question) { return question.id() == QLatin1String(step.gone); });
            model().setQuiz(shorter);
            // Emitted by the test so that the view reads the shorter quiz at once, as it does
            // after any change of the model.
            emit model().changed();
            ASSERT_TRUE(waitUntil([&] { return find(going) == nullptr; }));
            QWidget* focus = QApplication::focusWidget();
            EXPECT_EQ(focus ? focus->objectName() : QStringLiteral("nothing"), QString::fromLatin1(step.expected));
            EXPECT_EQ(KeyboardConventions::hasRing(focus), ringed);
            view.reset();
        }
}

TEST_F(QuizAttemptCompletionScreen, TheContinueRowNeedsATargetAndAHost)
{
    // Without plan dependencies there is no next task, so no target: restart only.
    std::optional<QString> continued;
    open(quizOf({single(QStringLiteral("q1"))}),
         {.onContinueStudying = [&](const QString& reference, std::optional<qint64>) { continued = reference; }});
    // The host could continue, but there is no next task to go to, so the row is left out. A quiz
    // without plan dependencies still offers Restart.
    startIn(QuizReviewMode::quiz);
    finishAll();
    EXPECT_EQ(find(QStringLiteral("quiz.completed.continue")), nullptr);
    EXPECT_NE(find(QStringLiteral("quiz.completed.restart")), nullptr);
    click(QStringLiteral("quiz.completed.restart"));
    ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::preparation; }));
    // Restarting goes back to the setup and also resets the results to their first tab, so the
    // next completion opens on its summary.
    EXPECT_EQ(model().completion().completionTab(), QuizCompletionTab::summary);
    EXPECT_FALSE(continued);
}

// The bar covers the last three seconds: with s seconds left it is filled to (3 - s) / 3, so 2
// gives 1/3 and 1 gives 2/3. Values outside that range are held at 0 and 1, as 4 and -1 show.
TEST(QuizAttemptLooks, TheCountdownFillsAsTheSecondsGo)
{
    const std::pair<qint64, double> cases[] = {{4, 0.0}, {3, 0.0}, {2, 1.0 / 3.0}, {1, 2.0 / 3.0}, {0, 1.0}, {-1, 1.0}};
    for (const auto& [seconds, fraction] : cases)
        EXPECT_DOUBLE_EQ(Looks::autoStartFraction(seconds), fraction) << seconds;
}

// A plan whose read has one open task of another quiz.
class PlanWithANextTask : public SubjectPlanRepositoryMock {
public:
    // Answers at once, whatever plan is asked for. The task is open, so it can be the next step,
    // and the generation 7 is what NextStepsShowWhatCanBeDone expects to see handed to the host.
    PlanSnapshotReadResult fetchPlanWithBarrier(const QString&, bool) override
    {
        SubjectPlanSnapshot snapshot;
        SubjectPlanTask task;
        task.id = QStringLiteral("task-next");
        task.status = PlanTaskStatus::of(PlanTaskStatusCase::todo);
        snapshot.tasks = {task};
        return PlanSnapshotReadResult{.snapshot = snapshot, .progressResetGeneration = 7};
    }
};

TEST_F(QuizAttemptCompletionScreen, NextStepsShowWhatCanBeDone)
{
    // Each row of the next steps has its own conditions. Continue needs a next task and a host
    // that can go there; the retest needs a file hash that is more than white space. Restart is
    // there in each case.
    const struct {
        const char* name;
        bool plan;
        bool host;
        std::optional<QString> fileHash;
        bool continueRow;
        bool retestRow;
    } cases[] = {
        {"a next plan task and a host", true, true, QStringLiteral("file-1"), true, true},
        {"no host to continue with", true, false, QStringLiteral("file-1"), false, true},
        {"no plan to read", false, true, QStringLiteral("file-1"), false, true},
        {"a file hash of white space", true, true, QStringLiteral(" \n"), true, false},
        {"no file hash", true, true, std::nullopt, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress = std::make_shared<MemoryQuizProgress>();
        repository = std::make_shared<AttemptQuizzesRepository>();
        QuizAttemptReadResult read;
        // A reset epoch of 0 matches an attempt that was never reset, so the read after the
        // completion can confirm it. Without this reply the completion would not count as
        // recorded.
        read.attemptResetEpoch = 0;
        repository->attempts = {{read}};
        std::optional<std::pair<QString, std::optional<qint64>>> continued;
        // Plan and host are filled in by the case alone, so a missing one is truly absent and not
        // merely inactive.
        QuizAttemptViewInputs inputs;
        if (c.plan)
            inputs.model.planDependencies
                = PlanFeatureDependencies{.subjectPlanRepository = std::make_shared<PlanWithANextTask>()};
        if (c.host)
            inputs.onContinueStudying = [&](const QString& reference, std::optional<qint64> generation) {
                continued = std::pair(reference, generation);
            };
        Quiz quiz = quizOf({single(QStringLiteral("q1"))});
        quiz.fileHash = c.fileHash;
        open(quiz, std::move(inputs));
        startIn(QuizReviewMode::quiz);
        finishAll();
        ASSERT_TRUE(waitUntil([&] { return !model().completion().isRecordingCompletion(); }));
        ASSERT_TRUE(model().state().didPersistCompletion);
        // The next task is read after the completion, so the row may come late and is waited for.
        // In the rounds that expect no row the wait runs its full length before it says so.
        EXPECT_EQ(waitUntil([&] { return find(QStringLiteral("quiz.completed.continue")) != nullptr; }), c.continueRow);
        EXPECT_EQ(find(QStringLiteral("quiz.forkPractice")) != nullptr, c.retestRow);
        EXPECT_NE(find(QStringLiteral("quiz.completed.restart")), nullptr);
        if (c.continueRow) {
            click(QStringLiteral("quiz.completed.continue"));
            ASSERT_TRUE(continued);
            // With no receipt from a plan the host gets a reference made of the quiz id and the
            // session id, and with it the generation that the plan's read brought.
            EXPECT_EQ(continued->first, QStringLiteral("quiz-1:") + model().state().sessionId);
            EXPECT_EQ(continued->second, 7);
        }
        view.reset();
    }
}

// A notice that comes in late above or beside the next steps could push them away just as the
// learner clicks. The test notes where Continue and Restart are, lets the objectives stay pending
// until the notice shows, and compares the places.
TEST_F(QuizAttemptCompletionScreen, TheMasteryNoticeComesWithoutMovingTheNextSteps)
{
    QuizCompletionObjectives pending;
    pending.status = QuizCompletionObjectives::Status::pending;
    repository->objectives = {{pending}};
    QuizAttemptViewInputs inputs;
    inputs.model.planDependencies = PlanFeatureDependencies{.subjectPlanRepository = std::make_shared<PlanWithANextTask>()};
    inputs.onContinueStudying = [](const QString&, std::optional<qint64>) {};
    open(quizOf({single(QStringLiteral("q1"))}), std::move(inputs));
    startIn(QuizReviewMode::quiz);
    finishAll();
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.completed.continue")) != nullptr; }));
    // The place is measured within the whole screen, so scrolling counts as a move as well as a
    // change in the layout.
    const auto placeOf = [&](const QString& name) {
        QWidget* widget = find(name);
        return widget ? QRect(widget->mapTo(view.get(), QPoint(0, 0)), widget->size()) : QRect();
    };
    // Giving the keyboard to the next step may scroll the page. Noting the places before that
    // would blame the notice for a move it did not make.
    ASSERT_TRUE(waitUntil([&] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("quiz.completed.continue");
    }));
    // The completion recorded (its banner says so in its final words) and the keyboard landed on the
    // next step (the page scrolled to it): only the notice is still to come.
    ASSERT_TRUE(waitUntil([&] { return !model().completion().isRecordingCompletion(); }));
    // Works off the layout changes that are still queued, so the places read next are the final
    // ones and not those of an unfinished layout.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    const QRect continueAt = placeOf(QStringLiteral("quiz.completed.continue"));
    const QRect restartAt = placeOf(QStringLiteral("quiz.completed.restart"));
    // The objectives stay pending: after 35 s the panel says that mastery comes later.
    ASSERT_TRUE(processEventsUntil([&] {
        if (clock->sleeperCount() > 0)
            clock->advance(1s);
        auto* note = view->findChild<QWidget*>(QStringLiteral("quiz.results.learningObjectives.note"));
        return note && note->isVisibleTo(view.get());
    }, 10s));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    EXPECT_EQ(placeOf(QStringLiteral("quiz.completed.continue")), continueAt) << "Continue studying stays under the pointer";
    EXPECT_EQ(placeOf(QStringLiteral("quiz.completed.restart")), restartAt);
}

// Results in a window too short for them (a notice above the screen takes its room): they open at
// their top, the score in view, with the keyboard on Continue studying below the fold; the
// learner's first Tab shows where the keyboard is.
TEST_F(QuizAttemptCompletionScreen, ResultsTooTallForTheWindowOpenAtTheirTopWithTheKeyboardOnTheNextStep)
{
    QuizAttemptViewInputs inputs;
    inputs.model.planDependencies = PlanFeatureDependencies{.subjectPlanRepository = std::make_shared<PlanWithANextTask>()};
    inputs.onContinueStudying = [](const QString&, std::optional<qint64>) {};
    open(quizOf({single(QStringLiteral("q1"))}), std::move(inputs));
    // Made short before the quiz is started, so the results are laid out in the small window from
    // their first moment.
    view->resize(900, 420);
    startIn(QuizReviewMode::quiz);
    finishAll();
    auto* scroll = find<QScrollArea>(QStringLiteral("quiz.completedScroll"));
    ASSERT_NE(scroll, nullptr);
    ASSERT_TRUE(waitUntil([&] {
        return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("quiz.completed.continue");
    }));
    ASSERT_TRUE(waitUntil([&] { return !model().completion().isRecordingCompletion(); }));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
    QWidget* continueRow = find(QStringLiteral("quiz.completed.continue"));
    // The row's place on the whole page, not in the visible part: with the page at its top, a
    // bottom edge beyond the viewport's height lies below the fold. This is what makes the test
    // meaningful, so it is asserted first.
    const QRect continueOnPage(continueRow->mapTo(scroll->widget(), QPoint(0, 0)), continueRow->size());
    ASSERT_GT(continueOnPage.bottom(), scroll->viewport()->height()) << "the window is tall enough for the results";
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0) << "the results opened scrolled past the score";
    // The learner's first Tab shows where the keyboard is, and only that.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCoreApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), continueRow);
    // Measured against the viewport this time, and the row has to be inside it as a whole.
    const QRect shownAfterAKey(continueRow->mapTo(scroll->viewport(), QPoint(0, 0)), continueRow->size());
    EXPECT_TRUE(scroll->viewport()->rect().contains(shownAfterAKey)) << "a key shows where the keyboard is";
}

// The plan's read waits at a gate: the next task comes while the learner is on the results.
class HeldPlanWithANextTask : public PlanWithANextTask {
public:
    PlanSnapshotReadResult fetchPlanWithBarrier(const QString& id, bool barrier) override
    {
        // Holds the calling thread until the test opens the gate, then gives the same plan as the
        // parent class. The read must therefore run away from the window's thread, or the screen
        // would stand still with it.
        gate.pass();
        return PlanWithANextTask::fetchPlanWithBarrier(id, barrier);
    }
    // Open to the tests: they wait for an arrival to know that the plan has been asked for, and
    // open it to let the answer through.
    Gate gate;
};

TEST_F(QuizAttemptCompletionScreen, TheNextTaskComingLateLeavesTheKeyboardAndTheRowsWhereTheyWere)
{
    // The restart row stands among the next steps, where Continue comes in, so its place may
    // change and the widget may be made anew. The other two lie outside that group and must be the
    // same widget in the same place.
    const struct {
        const char* name;
        QuizCompletionTab tab;
        const char* control;
        bool byKeyboard;
        bool staysPut; // nothing above it changes as the task comes
    } cases[] = {
        {"a next step reached by the keyboard", QuizCompletionTab::summary, "quiz.completed.restart", true, false},
        {"an answer reached by the keyboard", QuizCompletionTab::answers, "quiz.completed.answer.q2", true, true},
        {"a tab of the results clicked", QuizCompletionTab::summary, "quiz.completed.tabs.0", false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        progress = std::make_shared<MemoryQuizProgress>();
        repository = std::make_shared<AttemptQuizzesRepository>();
        QuizAttemptReadResult read;
        read.attemptResetEpoch = 0;
        repository->attempts = {{read}};
        auto plan = std::make_shared<HeldPlanWithANextTask>();
        QuizAttemptViewInputs inputs;
        inputs.model.planDependencies = PlanFeatureDependencies{.subjectPlanRepository = plan};
        inputs.onContinueStudying = [](const QString&, std::optional<qint64>) {};
        open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2"))}), std::move(inputs));
        startIn(QuizReviewMode::quiz);
        finishAll();
        // The read is under way and held, so what the learner does next surely comes before the
        // task.
        ASSERT_TRUE(waitUntil([&] { return plan->gate.arrivals() > 0; })) << "the next task is asked for";
        model().completion().setCompletionTab(c.tab);
        view->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == view.get(); }));
        QWidget* control = find(QString::fromLatin1(c.control));
        ASSERT_NE(control, nullptr);
        if (c.byKeyboard) {
            // Tabbed there by the learner: from the control before it.
            KeyboardConventions::giveKeyboardWithRing(control);
            // Going back one control and forward again makes the arrival a real Tab. The results
            // treat a keyboard that the learner moved differently from one that they placed there
            // themselves.
            QTest::keyClick(control, Qt::Key_Backtab);
            ASSERT_NE(QApplication::focusWidget(), control);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        } else
            QTest::mouseClick(control, Qt::LeftButton, {}, control->rect().center());
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == control; }));
        ASSERT_EQ(KeyboardConventions::hasRing(control), c.byKeyboard);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        // Taken with the layout settled and before the gate opens, so a difference later on is due
        // to the task alone.
        const QRect place(control->mapTo(view.get(), QPoint()), control->size());

        plan->gate.open();
        ASSERT_TRUE(waitUntil([&] { return view->completionView()->nextTask().has_value(); }));
        // The task has reached the view, but the changes it causes may still be queued; the checks
        // below have to see them done.
        settleOrFail();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Compared by name, since a row rebuilt with the same name counts as the learner's
        // control. Where nothing may change, the pointer is compared as well.
        EXPECT_EQ(focus->objectName(), QString::fromLatin1(c.control)) << "the keyboard stays on the learner's control";
        EXPECT_EQ(KeyboardConventions::hasRing(focus), c.byKeyboard) << "its ring as it was";
        if (c.staysPut) {
            EXPECT_EQ(focus, control) << "nothing the learner sees changed: the control is not made again";
            EXPECT_EQ(QRect(focus->mapTo(view.get(), QPoint()), focus->size()), place) << "it stays under the pointer";
        }
        if (c.tab == QuizCompletionTab::summary)
            EXPECT_NE(find(QStringLiteral("quiz.completed.continue")), nullptr);
        view.reset();
    }
}

// A plan that confirms every finalize with a receipt of generation 4.
class ReceiptPlan : public SubjectPlanRepositoryMock {
public:
    // The arguments are not looked at: each finalize is confirmed with the same receipt. Its id
    // and generation are made to differ from what PlanWithANextTask gives, so the test can tell
    // which of the two was handed on.
    std::optional<PlanTaskCompletionResult> finalizeTaskAttemptWithReceipt(const QString&, const QString&,
                                                                           const QString&,
                                                                           const FinalizePlanTaskAttemptInput&) override
    {
        PlannerCompletionReceipt receipt;
        receipt.id = QStringLiteral("receipt-9");
        receipt.progressResetGeneration = 4;
        return PlanTaskCompletionResult{.completionReceipt = receipt};
    }
};

TEST_F(QuizAttemptCompletionScreen, APlannedCompletionContinuesWithItsReceipt)
{
    const PlannedQuizContext context = plannedContext(QStringLiteral("plan-session"), 1);
    std::optional<std::pair<QString, std::optional<qint64>>> continued;
    QuizAttemptViewInputs inputs{.onContinueStudying = [&](const QString& reference, std::optional<qint64> generation) {
        continued = std::pair(reference, generation);
    }};
    inputs.model.planDependencies = PlanFeatureDependencies{.subjectPlanRepository = std::make_shared<ReceiptPlan>()};
    inputs.model.planTaskId = QStringLiteral("task-1");
    inputs.model.plannedQuizContext = context;
    // The planned context still goes through the setup, as the phase check after this shows, and
    // the quiz is then taken like any other.
    open(quizOf({single(QStringLiteral("q1"))}), std::move(inputs));
    ASSERT_EQ(model().state().phase, Phase::preparation);
    startIn(QuizReviewMode::quiz);
    finishAll();
    // Continue is clicked once the receipt is there. Its id then takes the place of the reference
    // built from quiz and session, and its generation goes along with it.
    ASSERT_TRUE(waitUntil([&] { return model().completion().confirmedCompletionReceipt().has_value(); }));
    click(QStringLiteral("quiz.completed.continue"));
    ASSERT_TRUE(continued);
    EXPECT_EQ(continued->first, QStringLiteral("receipt-9"));
    EXPECT_EQ(continued->second, 4);
}

// Creating a retest closes two things, the sheet and then the screen under it. The order matters
// because the sheet stands over the screen, so the dismiss callback notes whether the sheet is
// still there when it is called.
TEST_F(QuizAttemptCompletionScreen, ARetestIsCreatedAndTheSheetClosesBeforeTheScreen)
{
    PendingGenerationsStore pending{nullptr, clock};
    std::vector<std::string> closed;
    // Each call adds an entry, so the list shows the order and also a second dismissal.
    QuizAttemptViewInputs inputs{.dismiss = [&] {
                                     closed.push_back(view->completionView()->retestSheet() ? "screen, sheet still open"
                                                                                             : "screen");
                                 },
                                 .pendingStore = &pending};
    inputs.model.dependencies.generationRepository = std::make_shared<DemoGenerationRepository>();
    QuizAttemptReadResult read;
    read.attemptResetEpoch = 0;
    repository->attempts = {{read}};
    Quiz quiz = quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2"))});
    // Gives the retest its row among the next steps; without a file hash there is none to click.
    quiz.fileHash = QStringLiteral("file-1");
    open(quiz, std::move(inputs));
    startIn(QuizReviewMode::quiz);
    finishAll();
    click(QStringLiteral("quiz.forkPractice"));
    QWidget* dialog = view->completionView()->retestSheet();
    ASSERT_NE(dialog, nullptr);
    auto* sheet = dialog->findChild<QuizNewQuizSheet*>();
    ASSERT_NE(sheet, nullptr);
    ASSERT_TRUE(waitUntil([&] { return sheet->createButton()->isEnabled(); })) << "once the last attempt was read";
    // The field starts with the number of questions of the quiz just taken, which is 2 here.
    EXPECT_EQ(sheet->countField()->text(), QStringLiteral("2"));
    QTest::mouseClick(sheet->createButton(), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !closed.empty(); }));
    EXPECT_EQ(closed, std::vector<std::string>{"screen"}) << "the sheet went first, and once";
    settleOrFail();
    // Checked again once all queued work is done, since a second dismissal could come late. The
    // new generation is recorded in the store, where the rest of the app can show it as pending.
    EXPECT_EQ(closed.size(), 1u);
    EXPECT_EQ(pending.records(setId, PendingGenerationKind::quiz).size(), 1);
}

TEST_F(QuizAttemptCompletionScreen, TheRetestCountFieldTakesOneToFifty)
{
    Quiz quiz = quizOf({single(QStringLiteral("q1"))});
    quiz.fileHash = QStringLiteral("file-1");
    QuizAttemptReadResult read;
    read.attemptResetEpoch = 0;
    repository->attempts = {{read}};
    PendingGenerationsStore pending{nullptr, clock};
    // A model of the sheet's own, which hides the fixture's model() within this test. It is
    // declared before the sheet and so outlives it, and the store outlives both.
    NewQuizOnTopicsViewModel model({.quizzesRepository = repository}, setId, quiz, std::nullopt,
                                   QuizAttemptAuthorityContext(0, std::nullopt), &pending);
    QuizNewQuizSheet sheet({.model = &model});
    sheet.show();
    // While the last attempt is being read the button is disabled for that reason. Waiting it out
    // leaves the typed count as what decides.
    ASSERT_TRUE(waitUntil([&] { return model.emphasis().kind != NewQuizOnTopicsViewModel::Emphasis::Kind::loading; }));
    // Whole numbers from 1 to 50, with white space around them and leading zeros allowed: " 12 "
    // is 12 and "050" is 50. A plus sign, a fraction or a letter makes the entry invalid even
    // where the digits alone would be in range.
    const std::pair<const char*, bool> cases[] = {
        {"", false}, {"0", false}, {"51", false}, {"-3", false}, {"+5", false}, {"1.5", false}, {"12a", false},
        {" 12 ", true}, {"050", true}, {"1", true}, {"50", true}};
    for (const auto& [typed, valid] : cases) {
        SCOPED_TRACE(typed);
        // Cleared and typed through the keyboard, so the field's handling of each change runs as
        // it does for a learner. The first case types nothing and checks the emptied field.
        sheet.countField()->selectAll();
        QTest::keyClick(sheet.countField(), Qt::Key_Backspace);
        QTest::keyClicks(sheet.countField(), QString::fromLatin1(typed));
        EXPECT_EQ(sheet.showsInvalidCount(), !valid);
        EXPECT_EQ(sheet.createButton()->isEnabled(), valid);
    }
}

TEST_F(QuizAttemptScreen, RetryingFailedPagesPostsOnceAndReadsTheStatusEveryTwoSeconds)
{
    // An imported quiz whose import left gaps. Two figure names are given as lost, and the
    // sentence checked below counts them.
    Quiz quiz = quizOf({single(QStringLiteral("q1"))});
    quiz.settings.intent = QStringLiteral("import");
    quiz.importSummary
        = QuizImportSummary(4, {2, 3}, 0, std::nullopt, QList<QString>{QStringLiteral("f1"), QStringLiteral("f2")});
    std::promise<void> accepted;
    // The reply to the post is held, so the clicks that follow meet a retry that is still being
    // sent.
    repository->importReplies = {{.outcome = QStringLiteral("request-1"), .gate = accepted.get_future().share()}};
    QuizImportRequestStatus running;
    // A status that is not final keeps the polling going; a finished one would end it after the
    // first read.
    running.status = QStringLiteral("running");
    repository->importStatuses = {{running}};
    open(quiz);
    ASSERT_NE(find(QStringLiteral("quiz.import.summary")), nullptr);
    EXPECT_EQ(find<ThemedText>(QStringLiteral("quiz.import.figures"))->text(),
              QStringLiteral("2 source images could not be recovered. Check the source PDF."));
    auto* retry = find<SorvelButton>(QStringLiteral("quiz.import.retry"));
    ASSERT_NE(retry, nullptr);
    QTest::mouseClick(retry, Qt::LeftButton);
    QTest::mouseClick(retry, Qt::LeftButton);
    // Both lookups are made anew, because the panel may rebuild its button between two turns of
    // the event loop and the pointer from before may be gone.
    ASSERT_TRUE(waitUntil([&] { return find<SorvelButton>(QStringLiteral("quiz.import.retry")) &&
                                       !find<SorvelButton>(QStringLiteral("quiz.import.retry"))->isEnabled(); }));
    // The third click meets a disabled button. Together with the two before it makes three clicks
    // for the one post counted below.
    QTest::mouseClick(find<SorvelButton>(QStringLiteral("quiz.import.retry")), Qt::LeftButton);
    EXPECT_FALSE(view->setupView()->startButton()->isEnabled()) << "no practice while the retry runs";
    accepted.set_value();
    ASSERT_TRUE(waitUntil([&] { return !model().imports().importRetryPosting(); }));
    EXPECT_EQ(repository->recorded([](auto& r) { return r.importPosts.size(); }), 1);
    EXPECT_NE(find(QStringLiteral("quiz.import.checkStatus")), nullptr);
    // The screen reads the status at once, then every 2 s on the clock.
    ASSERT_TRUE(waitUntil([&] { return repository->recorded([](auto& r) { return r.statusChecks.size(); }) == 1; }));
    // The first read came without any time passing. Each further one needs exactly one step of 2
    // s, so the count of reads also proves the interval.
    for (int reads = 2; reads <= 3; ++reads) {
        // The next sleep starts once the GUI thread took the last answer: wait with events.
        ASSERT_TRUE(waitUntil([&] { return clock->sleeperCount() > 0; }));
        clock->advance(2s);
        ASSERT_TRUE(
            waitUntil([&] { return repository->recorded([](auto& r) { return r.statusChecks.size(); }) == reads; }));
    }
    // The status is asked for under the id that the post was answered with, not under one made on
    // the device.
    EXPECT_EQ(repository->recorded([](auto& r) { return r.statusChecks.last(); }), QStringLiteral("request-1"));
}

TEST_F(QuizAttemptScreen, GeneratingASuggestedAnswerHoldsEveryButtonUntilItReturns)
{
    // Three questions whose answer the import did not find, and one with an answer so that the
    // quiz can still be taken. The missing ones are listed apart as ungraded.
    QList<QuizQuestion> questions;
    for (const char* id : {"u1", "u2", "u3"}) {
        QuizQuestion::MCQSingle question = std::get<QuizQuestion::MCQSingle>(single(QString::fromLatin1(id)).value);
        question.answerOrigin = QStringLiteral("missing");
        questions.append(question);
    }
    questions.append(single(QStringLiteral("q1")));
    Quiz quiz = quizOf(questions);
    quiz.settings.intent = QStringLiteral("import");
    // The reply is the whole quiz again with one suggested answer added, for u2. The other two
    // stay without one.
    Quiz answered = quiz;
    answered.suggestedAnswers = QMap<QString, QString>{{QStringLiteral("u2"), QStringLiteral("It is A.")}};
    std::promise<void> release;
    repository->remadeQuizzes = {{.outcome = answered, .gate = release.get_future().share()}};
    open(quiz);
    click(QStringLiteral("quiz.ungraded.toggle"));
    ASSERT_NE(find(QStringLiteral("quiz.ungraded.list")), nullptr);
    click(QStringLiteral("quiz.ungraded.generate.u2"));
    // One request holds the buttons of all three questions, not just the one clicked, and each
    // says that an answer is being made.
    for (const char* id : {"u1", "u2", "u3"}) {
        auto* button = find<SorvelButton>(QStringLiteral("quiz.ungraded.generate.") + QString::fromLatin1(id));
        ASSERT_NE(button, nullptr) << id;
        EXPECT_FALSE(button->isEnabled()) << id;
        EXPECT_EQ(button->text(), QStringLiteral("Generating suggested answer…"));
    }
    release.set_value();
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.ungraded.answer.u2")) != nullptr; }));
    // The two questions still without an answer can be clicked again. The third has its answer in
    // the place of its button.
    EXPECT_TRUE(find<SorvelButton>(QStringLiteral("quiz.ungraded.generate.u1"))->isEnabled());
    EXPECT_TRUE(find<SorvelButton>(QStringLiteral("quiz.ungraded.generate.u3"))->isEnabled());
    EXPECT_EQ(find(QStringLiteral("quiz.ungraded.generate.u2")), nullptr);
    EXPECT_NE(find(QStringLiteral("quiz.ungraded.list")), nullptr) << "the group stays open";
}

// The help request has two ways out. Without a host that takes it, a sheet shows the draft and
// offers to copy it; with one, the request is handed over and no sheet opens.
TEST_F(QuizAttemptScreen, CopyPutsTheDraftOnTheClipboardAndLeavesTheSheetOpen)
{
    QStringList copied;
    QuizAttemptViewInputs inputs;
    // Stands in for the system's clipboard and notes each text, so two copies of the same words
    // can be told from one.
    inputs.model.dependencies.clipboard = ClipboardClient{.copyString = [&](const QString& text) {
        copied << text;
        return true;
    }};
    open(quizOf({single(QStringLiteral("q1"))}), std::move(inputs));
    startIn(QuizReviewMode::quiz);
    click(QStringLiteral("quiz.header.askAI"));
    ASSERT_NE(view->helpDraftSheet(), nullptr);
    auto* sheet = view->helpDraftSheet()->findChild<QuizHelpDraftSheet*>();
    ASSERT_NE(sheet, nullptr);
    const QString prompt = sheet->request().prompt;
    // The sheet shows the prompt that the help builder gives for the current question, so the
    // learner copies exactly what a tutor would have received.
    EXPECT_EQ(prompt, QuizAttemptHelp::request(model())->prompt);
    auto* copy = sheet->findChild<SorvelButton*>(QStringLiteral("quiz.helpDraft.copy"));
    QTest::mouseClick(copy, Qt::LeftButton);
    QTest::mouseClick(copy, Qt::LeftButton);
    EXPECT_EQ(copied, (QStringList{prompt, prompt}));
    EXPECT_NE(view->helpDraftSheet(), nullptr) << "the sheet stays";
    QTest::mouseClick(sheet->findChild<SorvelButton*>(QStringLiteral("quiz.helpDraft.close")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->helpDraftSheet() == nullptr; }));
    // With a tutor to take it, no sheet opens.
    view.reset();
    std::optional<QuizQuestionHelpRequest> handed;
    progress = std::make_shared<MemoryQuizProgress>();
    open(quizOf({single(QStringLiteral("q1"))}),
         {.onAskAI = [&](const QuizQuestionHelpRequest& request) { handed = request; }});
    startIn(QuizReviewMode::quiz);
    // With a host the button sits under another name, in the toolbar; the header's button is the
    // one used above without a host.
    click(QStringLiteral("quiz.toolbar.askAI"));
    EXPECT_TRUE(handed);
    EXPECT_EQ(view->helpDraftSheet(), nullptr);
}

// What the screen shows of itself: the texts of its shown widgets, their names and tips.
QStringList shownTexts(const QWidget* root)
{
    QStringList texts;
    for (const QWidget* widget : root->findChildren<QWidget*>()) {
        // Hidden widgets may well hold the answer already, for instance feedback prepared ahead.
        // What counts is what the learner can see.
        if (!widget->isVisibleTo(root))
            continue;
        // The kinds are asked one after another and not as alternatives, because one widget may be
        // of several. A text listed twice does no harm to a search.
        if (const auto* label = qobject_cast<const QLabel*>(widget))
            texts << label->text();
        if (const auto* themed = qobject_cast<const ThemedText*>(widget))
            texts << themed->text();
        if (const auto* button = qobject_cast<const QAbstractButton*>(widget))
            texts << button->text();
        if (const auto* edit = qobject_cast<const QPlainTextEdit*>(widget))
            texts << edit->toPlainText();
        // Names, descriptions and tips are included because a screen reader or a resting pointer
        // would give an answer away just as a label does.
        texts << widget->accessibleName() << widget->accessibleDescription() << widget->toolTip();
    }
    texts.removeAll(QString());
    return texts;
}

TEST_F(QuizAttemptScreen, InATestNothingTellsTheAnswerOfAQuestionNotAnsweredYet)
{
    // Every kind of question, each with what tells its answer: nothing on the screen or in the
    // tutor's draft may say it before the learner answered, while the test hides correctness.
    QuizQuestion first = single(QStringLiteral("q1"));
    std::get<QuizQuestion::MCQSingle>(first.value).reason = QStringLiteral("Only A holds the DNA.");
    QuizQuestion::MCQMultiple both{};
    both.id = QStringLiteral("m1");
    both.question = QStringLiteral("Which two divide?");
    both.options = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    both.correctAnswers = {QStringLiteral("A"), QStringLiteral("C")};
    both.reason = QStringLiteral("A and C both divide.");
    QuizQuestion essay = longAnswer(QStringLiteral("e1"));
    std::get<QuizQuestion::LongAnswer>(essay.value).modelAnswer = QStringLiteral("Inertia resists change.");
    // The explanations and the model answer are unique sentences, so finding one means a leak. The
    // last entry is the heading under which a right answer would be given.
    const QStringList secrets{QStringLiteral("Only A holds the DNA."), QStringLiteral("A and C both divide."),
                              QStringLiteral("Inertia resists change."), QStringLiteral("Correct answer")};
    QuizAttemptViewInputs inputs;
    inputs.model.dependencies.clipboard = ClipboardClient{.copyString = [](const QString&) { return true; }};
    open(quizOf({first, both, essay}), std::move(inputs));
    // Keeps the options in their written order, so the steps below always meet the same screen.
    model().setShuffleAnswers(false);
    startIn(QuizReviewMode::test);
    // Returns the secrets that occur in the given texts, so a failure names what leaked and not
    // just that something did.
    const auto told = [&](const QStringList& texts) {
        QStringList found;
        for (const QString& secret : secrets)
            for (const QString& text : texts)
                if (text.contains(secret))
                    found << secret;
        found.removeDuplicates();
        return found;
    };
    // The options chosen are the right ones, which makes a leak through praise or colour names
    // possible as well. The essay is left without an answer, and the last check depends on that.
    const struct {
        const char* question;
        QList<const char*> choose;
    } steps[] = {{"q1", {"quiz.option.q1.A"}}, {"m1", {"quiz.option.m1.A", "quiz.option.m1.C"}}, {"e1", {}}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.question);
        ASSERT_TRUE(waitUntil([&] { return model().state().currentQuestionId == QString::fromLatin1(step.question); }));
        EXPECT_EQ(told(shownTexts(view.get())), QStringList()) << "on the screen";
        click(QStringLiteral("quiz.header.askAI"));
        ASSERT_NE(view->helpDraftSheet(), nullptr);
        auto* sheet = view->helpDraftSheet()->findChild<QuizHelpDraftSheet*>();
        ASSERT_NE(sheet, nullptr);
        // The draft is checked as data and then the sheet as it is shown, since either could carry
        // the answer without the other.
        EXPECT_EQ(told({sheet->request().prompt}), QStringList()) << "in the tutor's draft";
        EXPECT_EQ(told(shownTexts(view.get())), QStringList()) << "on the draft's sheet";
        QTest::mouseClick(sheet->findChild<SorvelButton*>(QStringLiteral("quiz.helpDraft.close")), Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return view->helpDraftSheet() == nullptr; }));
        for (const char* option : step.choose)
            click(QString::fromLatin1(option));
        if (!step.choose.isEmpty())
            click(QStringLiteral("quiz.footer.sure"));
    }
    // Answered, a question's draft may take its answer and explanation to the tutor again.
    EXPECT_TRUE(QuizAttemptHelp::askAIPrompt(model(), first).contains(QStringLiteral("Correct answer: A")));
    EXPECT_TRUE(QuizAttemptHelp::askAIPrompt(model(), both).contains(QStringLiteral("Existing explanation: A and C both divide.")));
    EXPECT_FALSE(QuizAttemptHelp::askAIPrompt(model(), essay).contains(QStringLiteral("Model answer:")));
}

// ---- the demo quiz, taken by a learner ----

class DemoQuizAttempt : public QuizAttemptScreen {
protected:
    // Opens the demo quiz through its own repository, with nothing preloaded. The demo is made
    // once and kept for later calls in the same test, so a second openDemo() finds the attempt the
    // first one left. The caller says which phase that should lead to.
    void openDemo(Phase expected = Phase::preparation)
    {
        if (!demo)
            demo = std::make_shared<DemoQuizzesRepository>(clock);
        QuizAttemptViewInputs inputs;
        inputs.model.dependencies.quizzesRepository = demo;
        inputs.model.dependencies.studyActivityRepository = activity;
        inputs.model.dependencies.progressRepository = progress;
        inputs.model.setId = setId;
        inputs.model.quizId = QStringLiteral("demo-quiz-1");
        inputs.model.clock = clock;
        inputs.model.random = random;
        inputs.dismiss = [this] { ++dismissed; };
        view = std::make_unique<QuizAttemptView>(std::move(inputs));
        view->resize(900, 900);
        view->show();
        // Key events and focus depend on a window that is shown and active, so both are seen to
        // before the load is waited for.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
        view->activateWindow();
        ASSERT_TRUE(waitUntil([&] { return model().state().phase == expected; }));
    }
    // Tab until the focus is on `name`; false when it never gets there.
    bool tabTo(const QString& name)
    {
        // The limit ends the walk if the name is never reached, as when Tab goes round in a
        // circle. With no focus yet the key goes to the screen itself, which starts the walk.
        for (int i = 0; i < 40; ++i) {
            QWidget* focused = QApplication::focusWidget();
            if (focused && focused->objectName() == name)
                return true;
            QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), Qt::Key_Tab);
            QApplication::processEvents();
        }
        return false;
    }
    void space()
    {
        // Needs a focus widget, so callers go there with tabTo() or check the focus first.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QApplication::processEvents();
    }
    // Opens the option's context menu and picks its one item.
    void pickFromContextMenu(QuizOptionRow* row)
    {
        QString title;
        // Queued before the menu is asked for, because a menu may run an event loop of its own and
        // not return until it is closed. The timer then fires inside that loop, notes the title,
        // triggers the item and closes the menu, which lets sendEvent() come back.
        QTimer::singleShot(0, [&title] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            title = menu->actions().value(0)->text();
            menu->actions().value(0)->trigger();
            menu->close();
        });
        QContextMenuEvent event(QContextMenuEvent::Mouse, row->rect().center(), row->mapToGlobal(row->rect().center()));
        QApplication::sendEvent(row, &event);
        QApplication::processEvents();
        // Kept for the test to compare: the title says whether the item would have eliminated or
        // restored the option. It stays empty when no menu came up.
        lastMenuTitle = title;
    }

    // Both questions of the demo quiz answered with the mouse, from its setup; the last Sure clicked.
    void answerBothQuestions()
    {
        // An assertion that fails in here ends this helper and not the test, so the callers ask
        // HasFatalFailure() before they go on.
        click(QStringLiteral("quiz.setup.start"));
        click(QStringLiteral("quiz.option.q1.Nucleus"));
        click(QStringLiteral("quiz.footer.sure"));
        ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.feedback")) != nullptr; }));
        click(QStringLiteral("quiz.footer.next"));
        auto* editor = view->questionScreen()->longAnswerEditor();
        ASSERT_NE(editor, nullptr);
        // A text edit takes its mouse events on the viewport, not on the frame around it, so the
        // click that gives it the keyboard goes there.
        QTest::mouseClick(editor->viewport(), Qt::LeftButton);
        QTest::keyClicks(editor, QStringLiteral("Two cells, then four."));
        click(QStringLiteral("quiz.footer.sure"));
    }

    // Counts how often the screen asked its host to close it.
    int dismissed = 0;
    QString lastMenuTitle;
    // Outlives each screen of a test, and with it the attempts it was sent.
    std::shared_ptr<DemoQuizzesRepository> demo;
};

TEST_F(DemoQuizAttempt, IsTakenWithTheMouse)
{
    // Hides the fixture's log within this test. It is made before the screen opens, so entries
    // from the load on are in it.
    LogCapture log;
    openDemo();
    EXPECT_EQ(find<ThemedText>(QStringLiteral("quiz.setup.title"))->text(), QStringLiteral("Demo Quiz"));
    click(QStringLiteral("quiz.setup.start"));
    ASSERT_NE(find(QStringLiteral("quiz.question.q1")), nullptr);
    auto* golgi = view->questionScreen()->optionRow(QStringLiteral("Golgi apparatus"));
    pickFromContextMenu(golgi);
    EXPECT_EQ(lastMenuTitle, QStringLiteral("Eliminate option"));
    EXPECT_EQ(view->questionScreen()->optionRow(QStringLiteral("Golgi apparatus"))->state(), State::eliminated);
    // The row is looked up anew for the second menu and for each check, since eliminating an
    // option may replace its widget.
    pickFromContextMenu(view->questionScreen()->optionRow(QStringLiteral("Golgi apparatus")));
    EXPECT_EQ(lastMenuTitle, QStringLiteral("Restore option"));
    EXPECT_EQ(view->questionScreen()->optionRow(QStringLiteral("Golgi apparatus"))->state(), State::normal);

    // With one right answer a second choice replaces the first: Ribosome goes back to normal once
    // Nucleus is chosen.
    click(QStringLiteral("quiz.option.q1.Ribosome"));
    click(QStringLiteral("quiz.option.q1.Nucleus"));
    EXPECT_EQ(view->questionScreen()->optionRow(QStringLiteral("Ribosome"))->state(), State::normal) << "one choice";
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.feedback")) != nullptr; }));
    EXPECT_EQ(view->questionScreen()->optionRow(QStringLiteral("Nucleus"))->state(), State::correct);
    click(QStringLiteral("quiz.footer.next"));
    ASSERT_NE(find(QStringLiteral("quiz.question.q2")), nullptr);
    // Back to the answered question, which shows its answer, and forward again.
    click(QStringLiteral("quiz.footer.previous"));
    ASSERT_NE(find(QStringLiteral("quiz.question.q1")), nullptr);
    EXPECT_NE(find(QStringLiteral("quiz.feedback")), nullptr);
    click(QStringLiteral("quiz.footer.next"));
    auto* editor = view->questionScreen()->longAnswerEditor();
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(find<SorvelButton>(QStringLiteral("quiz.footer.sure"))->isEnabled());
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    // Two spaces and a line break are typed to check two things at once: the words are counted as
    // 3, and the text reaches the model as typed, with neither the spaces nor the break tidied
    // away.
    QTest::keyClicks(editor, QStringLiteral("Mitosis  copies"));
    QTest::keyClick(editor, Qt::Key_Return);
    QTest::keyClicks(editor, QStringLiteral("cells"));
    EXPECT_EQ(view->questionScreen()->wordCountLabel()->text(), QStringLiteral("3 words"));
    EXPECT_EQ(model().state().longAnswerText, QStringLiteral("Mitosis  copies\ncells"));
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.completed.summary")) != nullptr; }));
    // Every position written on the way was taken, and so was the completion.
    EXPECT_EQ(log.everything().filter(QStringLiteral("quiz.attempt.cursor.sync.failed")), QStringList{});
    // The results show before the recording is done, so the flags that follow are read once it has
    // ended.
    ASSERT_TRUE(waitUntil([&] { return !model().completion().isRecordingCompletion(); }));
    EXPECT_TRUE(model().state().didPersistCompletion);
    EXPECT_FALSE(model().state().planCompletionError);
    click(QStringLiteral("quiz.completed.home"));
    EXPECT_EQ(dismissed, 1);
}

// The keyboard lands where the learner acts next, and Tab goes from the answer to its buttons: the
// demo quiz takes a handful of key presses a question, never a trip through the rest of the window.
TEST_F(DemoQuizAttempt, TheKeyboardLandsWhereTheLearnerActsNext)
{
    openDemo();
    const auto focusedName = [] {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    };
    const auto landsOn = [&](const std::function<bool(const QString&)>& wanted) {
        return waitUntil([&] { return wanted(focusedName()); });
    };
    // Counts the key presses that steer the screen. The words of the long answer are typed past
    // this counter, since their number says nothing about the way through the screen.
    int presses = 0;
    const auto key = [&](Qt::Key pressed) {
        ++presses;
        QTest::keyClick(QApplication::focusWidget(), pressed);
        QApplication::processEvents();
    };
    ASSERT_TRUE(landsOn([](const QString& name) { return name == "quiz.setup.start"; })) << focusedName().toStdString();
    key(Qt::Key_Space);
    ASSERT_TRUE(landsOn([](const QString& name) { return name.startsWith("quiz.option.q1."); })) << focusedName().toStdString();

    // Down the options to Nucleus (one Tab stop), then on to Sure: only Unsure on the way.
    while (focusedName() != "quiz.option.q1.Nucleus" && presses < 8)
        key(Qt::Key_Down);
    key(Qt::Key_Space);
    QStringList passed;
    while (focusedName() != "quiz.footer.sure" && presses < 14) {
        key(Qt::Key_Tab);
        passed << focusedName();
    }
    ASSERT_EQ(focusedName(), "quiz.footer.sure") << passed.join(", ").toStdString();
    // Lists what Tab went through on its way, so a detour over the header or the toolbar fails by
    // name.
    for (const QString& name : passed)
        EXPECT_TRUE(name.startsWith("quiz.option.q1.") || name == "quiz.footer.unsure" || name == "quiz.footer.sure")
            << name.toStdString();
    key(Qt::Key_Space);
    ASSERT_TRUE(landsOn([](const QString& name) { return name == "quiz.footer.next"; })) << focusedName().toStdString();
    key(Qt::Key_Space);
    ASSERT_TRUE(landsOn([](const QString& name) { return name == "quiz.longAnswer.editor"; })) << focusedName().toStdString();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Two cells, then four."));
    // The footer as it reads, from its start.
    key(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "quiz.footer.previous");
    key(Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "quiz.footer.unsure");
    key(Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "quiz.footer.sure");
    key(Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }));
    EXPECT_TRUE(landsOn([](const QString& name) { return name.startsWith("quiz.completed."); })) << focusedName().toStdString();
    // Eight presses are fixed: four times Space before the long answer, then three Tabs and one
    // more Space. That leaves nine for the Downs and Tabs on the way to Nucleus and Sure.
    EXPECT_LE(presses, 17);
}

// A finished attempt read again (its link followed, the quiz loaded anew) shows the results it
// showed: the keyboard stays where the learner took it there rather than land again.
TEST_F(DemoQuizAttempt, AFinishedAttemptReadAgainLeavesTheKeyboardWhereTheLearnerTookIt)
{
    openDemo();
    answerBothQuestions();
    // The helper's assertions do not stop this test, and what follows makes no sense without a
    // finished quiz.
    if (HasFatalFailure())
        return;
    // Landed: Qt may first hand the keyboard to another of the results' controls as the question goes.
    ASSERT_TRUE(waitUntil([&] {
        QWidget* focused = QApplication::focusWidget();
        return model().state().phase == Phase::completed && focused
               && (focused->objectName() == QStringLiteral("quiz.completed.restart")
                   || focused->objectName() == QStringLiteral("quiz.completed.continue"));
    })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("none"));
    auto* home = find(QStringLiteral("quiz.completed.home"));
    ASSERT_NE(home, nullptr);
    // Moved by hand to a control on which the results do not land by themselves, so that a second
    // landing would show.
    home->setFocus(Qt::TabFocusReason);
    bool loadedAgain = false;
    model().loading().load([&] { loadedAgain = true; });
    // Both are needed: the load has to have reported its end, and the phase has to be back at the
    // results.
    ASSERT_TRUE(waitUntil([&] { return loadedAgain && model().state().phase == Phase::completed; }));
    // A landing may be put off to a later turn of the event loop. Running it twice gives such a
    // move the time to happen before the focus is looked at.
    QApplication::processEvents();
    QApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    ASSERT_NE(focused, nullptr);
    EXPECT_EQ(focused->objectName(), QStringLiteral("quiz.completed.home"));
}

// A finished quiz opened again, with nothing of it left on this device, shows the time it showed at
// its end: the time the learner spent in it, which the demo keeps as it was sent.
TEST_F(DemoQuizAttempt, AFinishedQuizOpenedAgainShowsTheTimeItFinishedWith)
{
    openDemo();
    click(QStringLiteral("quiz.setup.start"));
    click(QStringLiteral("quiz.option.q1.Nucleus"));
    // The three advances are the quiz's whole duration: 12 s on the first question, 3 minutes at
    // its feedback and 18 s on the second make 210 s, shown as 3m 30s. The time spent reading
    // feedback counts.
    clock->advance(12s);
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.feedback")) != nullptr; }));
    clock->advance(3min);
    click(QStringLiteral("quiz.footer.next"));
    auto* editor = view->questionScreen()->longAnswerEditor();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    QTest::keyClicks(editor, QStringLiteral("Two cells, then four."));
    clock->advance(18s);
    click(QStringLiteral("quiz.footer.sure"));
    const auto duration = [&] {
        auto* shown = find<ThemedText>(QStringLiteral("quiz.results.duration"));
        return shown ? shown->text() : QStringLiteral("none");
    };
    // The duration is compared once the completion is recorded and no longer pending, so the demo
    // surely holds it before the screen goes.
    ASSERT_TRUE(waitUntil([&] {
        return model().state().phase == Phase::completed && model().state().didPersistCompletion
               && !model().state().completionPendingSync && duration() != QStringLiteral("none");
    })) << duration().toStdString();
    EXPECT_EQ(duration(), QStringLiteral("Quiz complete · 3m 30s"));
    view.reset();
    QApplication::processEvents();

    // With an empty store on the device the time can come from the demo's repository alone.
    progress = std::make_shared<MemoryQuizProgress>();
    openDemo(Phase::completed);
    ASSERT_TRUE(waitUntil([&] { return duration() != QStringLiteral("none"); }));
    EXPECT_EQ(duration(), QStringLiteral("Quiz complete · 3m 30s"));
}

// An attempt left after its first answer and opened again from the list answers as it did: the
// second question is taken and the quiz ends, with no position write refused on the way.
TEST_F(DemoQuizAttempt, AResumedAttemptTakesItsNextAnswer)
{
    LogCapture log;
    openDemo();
    click(QStringLiteral("quiz.setup.start"));
    click(QStringLiteral("quiz.option.q1.Nucleus"));
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.feedback")) != nullptr; }));
    click(QStringLiteral("quiz.footer.next"));
    ASSERT_NE(find(QStringLiteral("quiz.question.q2")), nullptr);
    // The position is written away from the window, so the test waits until the demo holds q2
    // before it leaves. Leaving earlier could bring the attempt back on the first question.
    ASSERT_TRUE(waitUntil([&] {
        const auto read = demo->readAttempt(setId, QStringLiteral("demo-quiz-1"), QuizAttemptAuthorityContext(0, std::nullopt));
        return read.attempt && read.attempt->cursor.currentQuestionId == QStringLiteral("q2");
    }));
    view.reset();
    QApplication::processEvents();

    // The progress kept on this device is not what brings it back: the demo's attempt is.
    progress = std::make_shared<MemoryQuizProgress>();
    // Opens in the middle of the attempt, with no setup in between.
    openDemo(Phase::reviewing);
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.question.q2")) != nullptr; }));
    auto* editor = view->questionScreen()->longAnswerEditor();
    ASSERT_NE(editor, nullptr);
    QTest::mouseClick(editor->viewport(), Qt::LeftButton);
    QTest::keyClicks(editor, QStringLiteral("Two cells, then four."));
    click(QStringLiteral("quiz.footer.sure"));
    EXPECT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }))
        << log.everything().join(QLatin1Char('\n')).toStdString();
    // A position the repository refused would be logged under this name. None may be there after
    // the resumed attempt has gone on and ended.
    EXPECT_EQ(log.everything().filter(QStringLiteral("quiz.attempt.cursor.sync.failed")), QStringList{});
}

// In test mode Sure moves straight on: the keyboard lands on the next question's answer.
TEST_F(DemoQuizAttempt, InATestSureHandsTheKeyboardToTheNextQuestion)
{
    openDemo();
    click(QStringLiteral("quiz.setup.mode.test"));
    click(QStringLiteral("quiz.setup.start"));
    ASSERT_EQ(model().state().phase, Phase::reviewing);
    const auto focusedName = [] {
        QWidget* focused = QApplication::focusWidget();
        return focused ? focused->objectName() : QString();
    };
    ASSERT_TRUE(waitUntil([&] { return focusedName().startsWith("quiz.option.q1."); })) << focusedName().toStdString();
    for (int tabs = 0; focusedName() != "quiz.option.q1.Nucleus" && tabs < 4; ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    // Walks from the option to Sure by Tab with a small limit, so a long detour fails the
    // assertion that follows.
    for (int tabs = 0; focusedName() != "quiz.footer.sure" && tabs < 6; ++tabs)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "quiz.footer.sure");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(waitUntil([&] { return model().state().currentQuestionId == QStringLiteral("q2"); }));
    EXPECT_TRUE(waitUntil([&] { return focusedName() == "quiz.longAnswer.editor"; })) << focusedName().toStdString();
}

// Takes the demo quiz from setup to results with key events alone. No click and no call sets the
// focus, so each control needed has to be reachable by Tab or the arrows and to work with Space.
TEST_F(DemoQuizAttempt, IsTakenWithTheKeyboardAlone)
{
    openDemo();
    ASSERT_TRUE(tabTo(QStringLiteral("quiz.setup.start")));
    space();
    ASSERT_EQ(model().state().phase, Phase::reviewing);
    // The options are one Tab stop; the arrows walk them.
    for (int i = 0; i < 40 && !(QApplication::focusWidget() && QApplication::focusWidget()->objectName().startsWith("quiz.option.q1.")); ++i)
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.get(), Qt::Key_Tab);
    // Stops at the limit or when the focus is lost; the assertions after it then say which control
    // had the keyboard instead.
    for (int i = 0; i < 8 && QApplication::focusWidget() && QApplication::focusWidget()->objectName() != "quiz.option.q1.Nucleus"; ++i)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    ASSERT_EQ(QApplication::focusWidget()->objectName(), "quiz.option.q1.Nucleus");
    space();
    // Walking the options chose none of them, since the set holds just the one on which Space was
    // pressed.
    EXPECT_EQ(model().state().selectedOptions, QSet<QString>{QStringLiteral("Nucleus")});
    ASSERT_TRUE(tabTo(QStringLiteral("quiz.footer.sure")));
    space();
    ASSERT_TRUE(waitUntil([&] { return model().state().showingAnswer; }));
    // The row changed under the focus: it moves to the row's main button.
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Sure has gone from the footer at this point. The keyboard must not go with it, or the
    // learner would have to start again from the top of the window.
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("quiz.footer.next"));
    space();
    ASSERT_EQ(model().state().currentQuestionId, QStringLiteral("q2"));
    ASSERT_TRUE(tabTo(QStringLiteral("quiz.longAnswer.editor")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Two cells, then four."));
    ASSERT_TRUE(tabTo(QStringLiteral("quiz.footer.sure")));
    space();
    ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }));
    EXPECT_EQ(model().state().answeredIds, (QList<QString>{QStringLiteral("q1"), QStringLiteral("q2")}));
}

} // namespace

namespace {

// The rows of the next steps fill their group to the edge, so without clipping their square
// corners would cover its rounded outline. Two pixels are compared: one in the corner, which must
// show the page behind, and one in the middle of the lower edge, which must show the row.
TEST_F(QuizAttemptCompletionScreen, TheNextStepsAreClippedToTheirRoundedOutline)
{
    open(quizOf({single(QStringLiteral("q1"))}));
    startIn(QuizReviewMode::quiz);
    finishAll();
    QWidget* restart = find(QStringLiteral("quiz.completed.restart"));
    ASSERT_NE(restart, nullptr);
    QWidget* group = restart->parentWidget();
    // The group has to have its real height first: a grab before the layout is done would put the
    // sample points anywhere.
    ASSERT_TRUE(waitUntil([&] { return group->height() > 40; }));
    const QImage picture = group->grab().toImage();
    // One pixel in from the left and one up from the bottom row, far enough into the corner to lie
    // outside a rounded outline.
    const QColor corner = picture.pixelColor(1, picture.height() - 2);
    const QColor middle = picture.pixelColor(picture.width() / 2, picture.height() - 3);
    EXPECT_EQ(corner.rgb(), Colors::background().current().rgb()) << "the corner is outside the outline";
    EXPECT_EQ(middle.rgb(), Colors::surface().current().rgb()) << "the row fills inside it";
}

} // namespace

namespace {

TEST_F(QuizAttemptScreen, AClosedSheetGivesTheKeyboardBackToTheScreen)
{
    open(quizOf({single(QStringLiteral("q1"))}));
    startIn(QuizReviewMode::quiz);
    view->activateWindow();
    QWidget* ask = find(QStringLiteral("quiz.header.askAI"));
    ASSERT_NE(ask, nullptr);
    // The sheet is opened from this button with the keyboard, so there is one definite control to
    // which the keyboard has to return.
    ask->setFocus();
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == ask; }));
    QTest::keyClick(ask, Qt::Key_Space);
    ASSERT_NE(view->helpDraftSheet(), nullptr);
    auto* sheet = view->helpDraftSheet();
    // While the sheet is up the keyboard may be on a control inside it or on the host that holds
    // it. Both keep it away from the screen beneath.
    ASSERT_TRUE(waitUntil([&] { return sheet->isAncestorOf(QApplication::focusWidget()) || SorvelSheetHost::containing(sheet)->hasFocus(); }))
        << "the sheet has the keyboard while up";
    QTest::mouseClick(sheet->findChild<SorvelButton*>(QStringLiteral("quiz.helpDraft.close")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return view->helpDraftSheet() == nullptr; }));
    // The window has to be active again before a focus widget can be reported at all, so this is
    // waited for first.
    EXPECT_TRUE(waitUntil([&] { return QApplication::activeWindow() == view.get(); }));
    EXPECT_EQ(QApplication::focusWidget(), ask) << "the control that opened it";
}

} // namespace

namespace {

// The long-answer box made in the light appearance takes the dark one when the appearance switches
// while it is on screen, as the rest of the screen does.
TEST_F(QuizAttemptScreen, TheLongAnswerBoxFollowsASwitchOfAppearance)
{
    // One environment shared by the whole process. The scheme found here is put back at the end,
    // as later tests would otherwise run in the dark one.
    auto& environment = ThemeEnvironment::shared();
    const Theme::ColorScheme before = environment.systemColorScheme();
    environment.setSystemColorScheme(Theme::ColorScheme::light);
    open(quizOf({longAnswer(QStringLiteral("q1"))}));
    startIn(QuizReviewMode::quiz);
    QPlainTextEdit* editor = view->questionScreen()->longAnswerEditor();
    ASSERT_NE(editor, nullptr);
    // Samples the box 20 pixels in from its lower right corner, away from the border and from
    // text, which starts at the upper left.
    const auto fill = [editor] {
        const QImage image = editor->grab().toImage();
        return image.pixelColor(image.width() - 20, image.height() - 20).rgb();
    };
    // The box's fill: the surface while it has the keyboard, the background otherwise.
    const auto expected = [editor](Theme::ColorScheme scheme) {
        return (editor->hasFocus() ? Colors::surface() : Colors::background()).resolve(scheme).rgb();
    };
    // At this size the point 20 pixels in from the corner lies within the fill.
    ASSERT_TRUE(waitUntil([&] { return editor->width() > 60 && editor->height() > 60; }));
    EXPECT_EQ(fill(), expected(Theme::ColorScheme::light));
    environment.setSystemColorScheme(Theme::ColorScheme::dark);
    QApplication::processEvents();
    EXPECT_EQ(fill(), expected(Theme::ColorScheme::dark)) << "the box left in the light";
    environment.setSystemColorScheme(before);
}

} // namespace

namespace quiz_attempt_keyboard_tests {

using namespace std::chrono_literals;

// A load that ends after the learner put the keyboard elsewhere leaves it there: the screen lands
// once, as it opens, and only while the keyboard has not moved since.
TEST_F(QuizAttemptScreen, ALoadEndingLateLeavesTheKeyboardWhereTheLearnerPutIt)
{
    // The quiz is held back, so the screen stays in its loading phase while the keyboard is moved.
    // open() could not do this, since it hands the quiz over at once and waits for the load to
    // end.
    std::promise<void> release;
    repository->quizzes = {{.outcome = quizOf({single(QStringLiteral("q1"))}), .gate = release.get_future().share()}};
    repository->attempts = {{QuizAttemptReadResult{}}};
    auto* back = new SorvelButton(QStringLiteral("Back"), SorvelSecondaryButtonStyle{});
    back->setObjectName(QStringLiteral("host.back"));
    QuizAttemptViewInputs inputs;
    inputs.model.dependencies.quizzesRepository = repository;
    inputs.model.dependencies.progressRepository = progress;
    inputs.model.setId = setId;
    inputs.model.quizId = quizId;
    inputs.model.clock = clock;
    inputs.model.random = random;
    inputs.model.dependencies.studyActivityRepository = activity;
    // Stands for a control of the host that is there while the screen loads. It is the one place
    // for the keyboard before the setup exists.
    inputs.toolbarLeading = back;
    view = std::make_unique<QuizAttemptView>(std::move(inputs));
    view->resize(900, 900);
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    view->activateWindow();
    ASSERT_TRUE(waitUntil([&] { return QApplication::activeWindow() == view.get(); }));
    ASSERT_EQ(model().state().phase, Phase::loading);
    KeyboardConventions::giveKeyboardWithRing(back);
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == back; }));
    release.set_value();
    // Start is where the keyboard lands when nobody has moved it. The button is on the screen
    // before the check, and queued work is done, so a landing would have happened by now.
    ASSERT_TRUE(waitUntil([&] { return find(QStringLiteral("quiz.setup.start")) != nullptr; }));
    settleOrFail();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget(), back) << QApplication::focusWidget()->objectName().toStdString();
}

// A draft shown again in its box (the question come back to, the attempt resumed) goes on where it
// ended: what the learner types next comes after it.
TEST_F(QuizAttemptScreen, ADraftTakenUpAgainGoesOnWhereItEnded)
{
    open(quizOf({longAnswer(QStringLiteral("q1"))}));
    startIn(QuizReviewMode::quiz);
    auto* editor = view->questionScreen()->longAnswerEditor();
    ASSERT_NE(editor, nullptr);
    // The draft comes from the model and not from keys, as when an attempt is resumed. Text set
    // from outside would leave a cursor at its start unless it is moved.
    model().setLongAnswerText(QStringLiteral("Two cells"));
    ASSERT_TRUE(waitUntil([&] { return editor->toPlainText() == QStringLiteral("Two cells"); }));
    // The end of "Two cells", which has nine characters. At 0 the words typed next would come
    // before the draft.
    EXPECT_EQ(editor->textCursor().position(), 9);
    editor->setFocus();
    QTest::keyClicks(editor, QStringLiteral(", then four."));
    EXPECT_EQ(model().state().longAnswerText, QStringLiteral("Two cells, then four."));
}

// Done in the answer review goes back to the results with the keyboard in them, never to the top
// of the window, where Return or Space would leave the screen; Escape goes back the same way, as it
// leaves every screen opened over another.
TEST_F(DemoQuizAttempt, DoneOrEscapeInTheAnswerReviewHandsTheKeyboardBackToTheResults)
{
    openDemo();
    answerBothQuestions();
    if (HasFatalFailure())
        return;
    ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }));
    model().completion().setCompletionTab(QuizCompletionTab::answers);
    // Space works the Done button and Escape goes back without it. Each round begins again on the
    // same row of the results, opened by the keyboard.
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_Escape}) {
        SCOPED_TRACE(QKeySequence(key).toString().toStdString());
        QWidget* row = find(QStringLiteral("quiz.completed.answer.q1"));
        ASSERT_NE(row, nullptr);
        KeyboardConventions::giveKeyboardWithRing(row);
        space();
        ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::reviewingAnswers; }));
        // The review lands on Done by itself, which both keys rely on: they are sent to whatever
        // has the keyboard.
        ASSERT_TRUE(waitUntil([&] {
            return QApplication::focusWidget() && QApplication::focusWidget()->objectName() == QStringLiteral("quiz.footer.done");
        })) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string("none"));
        QTest::keyClick(QApplication::focusWidget(), key);
        ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }));
        settleOrFail();
        QWidget* focus = QApplication::focusWidget();
        ASSERT_NE(focus, nullptr);
        // Anywhere within the results will do, but not in the toolbar or on the screen's frame.
        // The ring is asked for because the learner came back by a key and has to see where the
        // keyboard is.
        EXPECT_TRUE(view->completionView()->isAncestorOf(focus)) << focus->objectName().toStdString();
        EXPECT_TRUE(KeyboardConventions::hasRing(focus)) << "by the keyboard, ringed";
    }
}

} // namespace quiz_attempt_keyboard_tests

// Objectives that cannot be read: the polling gives up, and the panel's spinner ends with it.
TEST_F(QuizAttemptCompletionScreen, ObjectivesThatCannotBeReadEndTheSpinnerWhenThePollingGivesUp)
{
    repository->objectives = {{.outcome = std::make_exception_ptr(HttpFailure(500))}};
    open(quizOf({single(QStringLiteral("q1"))}));
    startIn(QuizReviewMode::quiz);
    finishAll();
    auto* completion = view->findChild<QuizAttemptCompletionView*>();
    ASSERT_NE(completion, nullptr);
    // Pushes the clock on while the polling sleeps between its tries. The end is known by three
    // things together: a state exists for this completion, it is marked as stopped, and the view
    // polls no more.
    ASSERT_TRUE(waitUntil([&] {
        if (clock->sleeperCount() > 0)
            clock->advance(1s);
        return model().objectives().currentCompletionObjectivesState()
               && model().objectives().currentCompletionObjectivesState()->stopped && !completion->isPollingObjectives();
    }));
    QCoreApplication::processEvents();
    auto* panel = completion->objectivesPanel();
    ASSERT_NE(panel, nullptr);
    // A panel that has removed its spinner passes as well as one that hides it; none may be
    // visible.
    const auto spinners = panel->findChildren<ActivityIndicator*>();
    for (auto* spinner : spinners)
        EXPECT_FALSE(spinner->isVisibleTo(panel)) << "the spinner ends with the polling";
    // A bound and not an exact number: it says that the polling ended, without fixing how many
    // tries it takes.
    EXPECT_LE(repository->objectiveReads.load(), 10) << "a scope given up is not polled again";
}

// The demo has no objectives to wait for, and its first read says so. The panel then states it at
// once, without a spinner and without the promise that mastery comes later.
TEST_F(DemoQuizAttempt, TheObjectivesSayAtOnceThatTheDemoMovesNoMastery)
{
    LogCapture log;
    openDemo();
    answerBothQuestions();
    ASSERT_TRUE(waitUntil([&] { return model().state().phase == Phase::completed; }));
    auto* completion = view->findChild<QuizAttemptCompletionView*>();
    ASSERT_NE(completion, nullptr);
    ASSERT_TRUE(waitUntil([&] { return !completion->isPollingObjectives() && !model().completion().isRecordingCompletion(); }));
    QCoreApplication::processEvents();
    auto* panel = completion->objectivesPanel();
    EXPECT_EQ(panel->summary(), QStringLiteral("No objectives mapped to this quiz"));
    for (auto* spinner : panel->findChildren<ActivityIndicator*>())
        EXPECT_FALSE(spinner->isVisibleTo(panel)) << "the spinner ends with the first read";
    // Nothing says mastery is still coming, however long the learner stays.
    clock->advance(60s);
    EXPECT_FALSE(model().objectives().completionObjectivesNotice(clock->now().toMSecsSinceEpoch()));
    EXPECT_EQ(log.everything().filter(QStringLiteral("quiz.completion.objectives.read_failed")), QStringList{});
}

// A question made from a figure, in a window as short as a small laptop's: it opens with its prompt,
// the figure with the box it asks about and its first answer in view together, so the keyboard on
// that answer scrolls none of them away; a taller window draws the figure at its own size.
TEST_F(QuizAttemptScreen, AFigureQuestionOpensWithItsPromptFigureAndFirstAnswerInView)
{
    // The sample is a temporary, and the pointer into it is good until the end of this statement.
    // The star copies the question out before that.
    QuizQuestion::MCQSingle asked = *single(QStringLiteral("q1")).mcqSingle();
    QuizOcclusion occlusion;
    // A square of 800 would be taller than the smaller window by itself, so the figure has to give
    // way for the prompt and the first answer to fit.
    occlusion.figure = {.hash = QString(64, QLatin1Char('b')), .width = 800, .height = 800};
    occlusion.target = QStringLiteral("m1");
    occlusion.masks = {{.id = QStringLiteral("m1"), .x = 0.4, .y = 0.1, .w = 0.2, .h = 0.1}};
    asked.occlusion = occlusion;
    // 700: the attempt's part of a 1080 by 720 window.
    for (const int height : {700, 1100}) {
        SCOPED_TRACE(height);
        // The screen of the round before goes first, and the new store keeps its attempt from
        // being resumed.
        view.reset();
        progress = std::make_shared<MemoryQuizProgress>();
        repository->figures.insert(occlusion.figure.hash, {.outcome = std::optional<QString>(QStringLiteral("https://assets.test/b.png"))});
        fetcher->body = png();
        open(quizOf({QuizQuestion(asked)}));
        view->resize(820, height);
        startIn(QuizReviewMode::quiz);
        QuizQuestionScreen* screen = view->questionScreen();
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->figures().size(), 1);
        // The figure drawn, as it is once its image came.
        ASSERT_TRUE(waitUntil([&] { return screen->figures().first()->look() == QuizAttemptFigureView::Look::image; }));
        // The keyboard's landing may scroll the page, so the places are measured after it.
        ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == screen->answerControl(); }));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        QScrollArea* scroll = screen->scrollArea();
        // Looks at top and bottom alone, since the page scrolls up and down.
        const auto inView = [&](const QWidget* part) {
            const QRect place(part->mapTo(scroll->viewport(), QPoint(0, 0)), part->size());
            // The footer's bar stands below the page.
            return place.top() >= 0 && place.bottom() <= scroll->viewport()->height();
        };
        ASSERT_EQ(screen->figures().size(), 1);
        EXPECT_TRUE(inView(screen->findChild<QWidget*>(QStringLiteral("quiz.question.prompt")))) << "the prompt";
        EXPECT_TRUE(inView(screen->figures().first())) << "the figure and its box";
        EXPECT_TRUE(inView(screen->answerControl())) << "the first answer";
        // With room enough the figure has a fixed height of 420; in the short window it may
        // shrink, but not below 160, where its box would be hard to make out.
        if (height > 1000)
            EXPECT_EQ(screen->figures().first()->height(), 420) << "a tall window draws the figure at its own size";
        else
            EXPECT_GE(screen->figures().first()->height(), 160);
    }
}

// A question made from a figure with four answers, in the attempt's part of a 1360 by 860 window:
// every answer stands in view above the footer's bar with the figure, and once Sure shows the
// answer, the verdict on it is in view too, whatever the page's jump to its top.
TEST_F(QuizAttemptScreen, AFigureQuestionShowsEveryAnswerAndTheVerdictOnTheOneGiven)
{
    // Four options in the place of the usual three, so that the answers need more height than in
    // the test above.
    QuizQuestion::MCQSingle asked =
        *single(QStringLiteral("q1"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"), QStringLiteral("D")}).mcqSingle();
    QuizOcclusion occlusion;
    occlusion.figure = {.hash = QString(64, QLatin1Char('b')), .width = 800, .height = 800};
    occlusion.target = QStringLiteral("m1");
    occlusion.masks = {{.id = QStringLiteral("m1"), .x = 0.4, .y = 0.1, .w = 0.2, .h = 0.1}};
    asked.occlusion = occlusion;
    repository->figures.insert(occlusion.figure.hash, {.outcome = std::optional<QString>(QStringLiteral("https://assets.test/b.png"))});
    fetcher->body = png();
    open(quizOf({QuizQuestion(asked)}));
    // 730: the attempt's part of a 1360 by 860 window, under the workspace's bars.
    view->resize(820, 730);
    startIn(QuizReviewMode::quiz);
    QuizQuestionScreen* screen = view->questionScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_TRUE(waitUntil([&] { return screen->figures().first()->look() == QuizAttemptFigureView::Look::image; }));
    QScrollArea* scroll = screen->scrollArea();
    QWidget* bar = view->findChild<QWidget*>(QStringLiteral("quiz.footerBar"));
    ASSERT_NE(bar, nullptr);
    // Asks for two things: the part lies within the visible page, and it ends above the footer's
    // bar. Both are measured in the screen's coordinates, since page and bar are separate widgets.
    const auto clear = [&](const QWidget* part) {
        const QRect place(part->mapTo(view.get(), QPoint(0, 0)), part->size());
        const QRect shown(scroll->viewport()->mapTo(view.get(), QPoint(0, 0)), scroll->viewport()->size());
        return shown.contains(place) && place.bottom() < bar->mapTo(view.get(), QPoint(0, 0)).y();
    };
    // Works off the queued layout and the events it leads to, so places are read when nothing is
    // moving any more.
    const auto settled = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        settleOrFail();
    };
    settled();
    const QList<QuizOptionRow*> rows = screen->optionRows();
    ASSERT_EQ(rows.size(), 4);
    for (const QuizOptionRow* row : rows)
        EXPECT_TRUE(waitUntil([&] { return clear(row); })) << row->option().toStdString() << " under the footer's bar";
    EXPECT_TRUE(clear(screen->figures().first())) << "the figure";
    EXPECT_GE(screen->figures().first()->height(), 160);
    // The last answer given, Sure: the verdict on it shows without a scroll of the learner's.
    QTest::mouseClick(rows.last(), Qt::LeftButton);
    click(QStringLiteral("quiz.footer.sure"));
    ASSERT_TRUE(waitUntil([&] { return model().state().showingAnswer; }));
    QWidget* verdict = screen->findChild<QWidget*>(QStringLiteral("quiz.feedback.outcome"));
    ASSERT_NE(verdict, nullptr);
    // Settles in each turn, because the page may jump to its top and scroll again before it rests.
    // The verdict and the row it is about have to be in view together.
    EXPECT_TRUE(waitUntil([&] {
        settled();
        return verdict->isVisible() && clear(verdict) && clear(rows.last());
    })) << "the verdict on the answer given is out of sight";
}

namespace sorvel {
namespace {

// A question's options are one Tab stop, walked by the arrows: with one answer they choose as a
// radio group's do (an arrow from the chosen one chooses the one it reaches, Tab comes back to the
// chosen one); with several, an arrow only moves and Space ticks, as over check boxes.
TEST_F(QuizAttemptScreen, AQuestionsOptionsAreOneTabStopThatTheArrowsWalk)
{
    // The same three letters as in the sample with one answer, but with two right ones, which
    // makes the rows work as check boxes.
    QuizQuestion::MCQMultiple several{};
    several.id = QStringLiteral("q1");
    several.question = QStringLiteral("Question q1");
    several.options = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    several.correctAnswers = {QStringLiteral("A"), QStringLiteral("C")};
    const struct {
        const char* what;
        QuizQuestion question;
        // Chosen after Space on the first, Down, Space, Down, by the index of the options as shown.
        QList<int> chosenAfterSpaceDown, chosenAfterSpaceDownSpaceDown;
    } cases[] = {
        {"one answer", single(QStringLiteral("q1")), {1}, {2}},
        {"several answers", QuizQuestion(several), {0}, {0, 1}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        progress = std::make_shared<MemoryQuizProgress>();
        open(quizOf({c.question}));
        startIn(QuizReviewMode::quiz);
        QApplication::setActiveWindow(view.get());
        const QList<QuizOptionRow*> rows = view->questionScreen()->optionRows();
        ASSERT_EQ(rows.size(), 3);
        // Gives the places of the chosen options in the order shown. The options may be shuffled,
        // so the expected values are places and not letters.
        const auto chosen = [&] {
            QList<int> at;
            for (qsizetype i = 0; i < rows.size(); ++i)
                if (model().state().selectedOptions.contains(rows[i]->option()))
                    at << int(i);
            return at;
        };
        const auto key = [](Qt::Key pressed, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
            QTest::keyClick(QApplication::focusWidget(), pressed, modifiers);
            QApplication::processEvents();
        };
        // Begins on the first option with none chosen. Tab has to leave the options altogether,
        // and Backtab has to come back to the same one.
        rows[0]->setFocus(Qt::TabFocusReason);
        key(Qt::Key_Tab);
        EXPECT_FALSE(rows.contains(qobject_cast<QuizOptionRow*>(QApplication::focusWidget()))) << "Tab stops on a second option";
        key(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), rows[0]);
        key(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), rows[1]);
        // No option is chosen yet, so an arrow just moves, also where there is one right answer.
        // Choosing by arrow begins once there is a choice to move.
        EXPECT_EQ(chosen(), QList<int>{}) << "an arrow from an option not chosen chose one";
        key(Qt::Key_Up);
        key(Qt::Key_Space);
        EXPECT_EQ(chosen(), QList<int>{0});
        // From here the two kinds part. With one answer the choice goes along from 0 to 1; with
        // several it stays on 0 and the keyboard alone moves.
        key(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), rows[1]);
        EXPECT_EQ(chosen(), c.chosenAfterSpaceDown);
        // Left out for one answer, where the arrow has chosen the second option already. For
        // several it ticks the second beside the first, which gives 0 and 1.
        if (c.question.mcqMultiple())
            key(Qt::Key_Space);
        key(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), rows[2]);
        EXPECT_EQ(chosen(), c.chosenAfterSpaceDownSpaceDown);
        // Down on the last option neither leaves the options nor starts over at the first.
        key(Qt::Key_Down);
        EXPECT_EQ(QApplication::focusWidget(), rows[2]) << "the arrows keep to the options";
        // Away and back by Tab: on the one the learner was on.
        key(Qt::Key_Tab);
        key(Qt::Key_Backtab);
        EXPECT_EQ(QApplication::focusWidget(), rows[2]);
        view.reset();
    }
}

} // namespace
} // namespace sorvel

namespace sorvel {
namespace {

// The setup's choices of one (the mode, the test's timer) are one Tab stop each, whose arrows move
// the choice, as the options of a question are.
TEST_F(QuizAttemptScreen, TheSetupsChoicesAreOneTabStopEachWhoseArrowsMoveTheChoice)
{
    open(quizOf({single(QStringLiteral("q1")), single(QStringLiteral("q2"))}));
    QApplication::setActiveWindow(view.get());
    const auto key = [](Qt::Key pressed) {
        QTest::keyClick(QApplication::focusWidget(), pressed);
        QApplication::processEvents();
    };
    const auto focusedName = [] { return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString(); };
    // The order of the cases matters: the first one moves the mode to the test, and the timer of
    // the second is shown in a test alone. The timer's names are left empty, so that it is checked
    // for a change and not for a fixed number of minutes.
    const struct {
        const char* run;
        QString first;
        std::function<QString()> chosenAfterRight;
        QString expected;
    } cases[] = {
        {"quiz.setup.mode.", QStringLiteral("quiz.setup.mode.quiz"),
         [&] { return QString::fromLatin1(model().state().selectedMode == QuizReviewMode::test ? "test" : "quiz"); }, QStringLiteral("test")},
        // Shown in a test, which the row above chose.
        {"quiz.setup.timer.", QString(), [&] { return QString::number(model().state().selectedTimerDurationMinutes); }, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.run);
        QWidget* start = nullptr;
        // Goes through all the buttons of the run to find the one that Tab can reach. A second one
        // would mean that Tab stops more than once within the same choice.
        for (auto* button : view->findChildren<QAbstractButton*>())
            if (button->objectName().startsWith(QLatin1String(c.run)) && button->isVisible() && (button->focusPolicy() & Qt::TabFocus)) {
                EXPECT_EQ(start, nullptr) << "a second Tab stop: " << button->objectName().toStdString();
                start = button;
            }
        ASSERT_NE(start, nullptr);
        if (!c.first.isEmpty())
            EXPECT_EQ(start->objectName(), c.first) << "Tab comes in on the chosen one";
        start->setFocus(Qt::TabFocusReason);
        // Read before the key is pressed, so that the change can be told without knowing which
        // choice was the preset one.
        const QString was = c.chosenAfterRight();
        key(Qt::Key_Right);
        EXPECT_NE(focusedName(), start->objectName()) << "Right moved nothing";
        EXPECT_NE(c.chosenAfterRight(), was) << "Right from the chosen one did not choose";
        if (!c.expected.isEmpty())
            EXPECT_EQ(c.chosenAfterRight(), c.expected);
        // The keyboard and the choice have moved together: the focused button's name is the run's
        // prefix followed by the value now chosen, such as "quiz.setup.mode.test".
        EXPECT_EQ(focusedName(), QLatin1String(c.run) + c.chosenAfterRight());
    }
}

} // namespace
} // namespace sorvel
