/*
 * Exercises the section map's view model, its view and the sheet of one section with GoogleTest
 * and a live Qt event loop. The fixture holds repositories whose answers are closures, so a test
 * sets an answer, starts a load or an action, and pumps events until the result can be seen.
 * Coverage reads run off the test's thread, which is why an answer is replaced once the reads that
 * use it have ended. Quiz requests pass through a starter built on a stub generation and the
 * fixture's quiz outcome, and ids of opened quizzes gather in one list. Sheet actions take two
 * steps: a request keeps the action, and a later call performs it once the sheet is gone.
 */
#include "BookMapFixtures.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Quiz/Quiz.h"
#include "SorvelDomain/Repositories/GenerationRepository.h"
#include "SorvelDesignSystem/BookMap/SorvelBookMapBrowser.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelFeaturePlan/BookMap/SectionMapView.h"
#include "SorvelFeaturePlan/BookMap/SectionMapViewModel.h"
#include "support/Mocks/SetFilesRepositoryMock.h"
#include "support/Settle.h"
#include "support/TestSupport.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <future>

namespace sorvel {
namespace {

using namespace sorvel::testing;
using namespace std::chrono_literals;

// The override takes the place of the mocked method, so expectations set on that method would not
// see these calls. The closure is looked up at each call, which lets a test change the file list
// between two loads of the same model.
class ScriptedSetFiles : public ::testing::NiceMock<SetFilesRepositoryMock> {
public:
    // Answers with no files until a test replaces it, so tests about coverage alone need no file
    // setup.
    std::function<QList<SetFile>()> read = [] { return QList<SetFile>{}; };
    QList<SetFile> fetchSetFilesWithPlanConfig(const QString&) override { return read(); }
};

// Sets just the id, the name and the question bank flag; the other fields keep their defaults.
SetFile setFileOf(const QString& id, const QString& name, bool bank = false)
{
    SetFile file;
    file.id = id;
    file.fileName = name;
    file.isQuestionBank = bank;
    return file;
}

// GoogleTest builds a new fixture for each test, so no answer or opened id carries over. The
// models keep closures that capture the fixture, and therefore must not outlive it; as locals of
// the test body they are destroyed first.
class SectionMapViewModelTest : public ::testing::Test {
protected:
    std::shared_ptr<BookMapPlanRepository> repository = std::make_shared<BookMapPlanRepository>();
    std::shared_ptr<ScriptedSetFiles> setFiles = std::make_shared<ScriptedSetFiles>();
    // The starter and the view model are given this same clock, so both measure time alike.
    std::shared_ptr<ManualClock> clock = std::make_shared<ManualClock>();
    // Ids in the order the model asked for them to be opened, duplicates included, so its size
    // tells how many times a quiz was opened.
    QStringList opened;
    // Read again at each quiz read and not when the model is made, so a test can change it after
    // calling make().
    std::function<SectionQuizStarter::Outcome()> quizOutcome = [] { return SectionQuizStarter::Outcome::stillMaking(); };

    // The map's view in `window`, shown.
    static SectionMapView* shownIn(QWidget& window, SectionMapViewModel* model)
    {
        window.resize(900, 700);
        auto* layout = new QVBoxLayout(&window);
        auto* view = new SectionMapView(model, {});
        // The view is created without a parent; adding it to the window's layout makes the window
        // its owner. The model is not owned by the window, so tests declare the model first and it
        // is destroyed after the view that uses it.
        layout->addWidget(view);
        window.show();
        return view;
    }

    // Builds the model over the fixture's shared repositories. Without a starter the optional is
    // passed empty, which stands for an app that cannot generate quizzes.
    std::unique_ptr<SectionMapViewModel> make(bool withStarter = true)
    {
        std::optional<SectionQuizStarter> starter;
        if (withStarter) {
            // A starter whose generation answers at once and whose quiz reads follow `quizOutcome`.
            struct Generation : GenerationRepository {
                FlashcardsGenerationStart startFlashcardsGeneration(const FlashcardsGenerationRequest&) override { return {}; }
                QuizGenerationStart startQuizGeneration(const QuizGenerationRequest&) override
                {
                    // This id is what later reaches the opened list. The text given to a ready
                    // outcome, such as "x", is not used as an id.
                    return {QStringLiteral("quiz-9"), std::nullopt};
                }
                StudyGuideGenerationStart startStudyGuideGeneration(const StudyGuideGenerationRequest&) override { return {}; }
            };
            starter = SectionQuizStarter{std::make_shared<Generation>(),
                                         [this](const QString&, const QString&) -> Quiz {
                                             // Turns the scripted outcome into what a quiz read
                                             // would give: failed throws with the outcome's text,
                                             // ready returns a quiz with one default question, and
                                             // still making returns a quiz with no questions.
                                             // Readiness is thus told by whether the quiz has
                                             // questions.
                                             const auto outcome = quizOutcome();
                                             if (outcome.outcome == SectionQuizStarter::Outcome::Case::failed)
                                                 throw Error(outcome.text);
                                             Quiz quiz;
                                             if (outcome.outcome == SectionQuizStarter::Outcome::Case::ready)
                                                 quiz.questions = QList<QuizQuestion>(1);
                                             return quiz;
                                         },
                                         4s, clock, [](const QString&, const QString&, const QString&) {}};
        }
        return std::make_unique<SectionMapViewModel>(QStringLiteral("set"), repository, setFiles, starter,
                                                     [this](const QString& id) { opened.append(id); }, clock);
    }
    // Returns once the load's callback has run, whether the reads succeeded or threw. It is void
    // because a fatal GoogleTest assertion needs a void function; a timeout ends this helper but
    // not the calling test, so tests that depend on a loaded map assert the phase themselves.
    void loadAndWait(SectionMapViewModel& model)
    {
        bool done = false;
        model.load([&] { done = true; });
        ASSERT_TRUE(processEventsUntil([&] { return done; }));
    }
};

// Holds the first load's coverage read at a gate, lets a second load finish, then releases the
// first. Its late "old" answer must not replace the "new" one already published.
TEST_F(SectionMapViewModelTest, OnlyTheNewestLoadPublishes)
{
    auto model = make();
    std::promise<void> releaseFirst;
    std::shared_future<void> firstGate = releaseFirst.get_future().share();
    // Atomic because the reading threads raise it while the test's thread polls it.
    std::atomic<int> calls{0};
    repository->readCoverage = [&, firstGate] {
        // The count picks the answer: call 1 waits at the gate and returns file "old", and later
        // calls return "new" at once.
        if (++calls == 1) {
            firstGate.wait();
            return CoverageUnitsResponse{{fileOf("old", {unitOf("o", 0, 0)})}, std::nullopt};
        }
        return CoverageUnitsResponse{{fileOf("new", {unitOf("n", 0, 0)})}, std::nullopt};
    };
    // Both files share the id "new", but only the first is a question bank. The name map must
    // therefore hold "New.pdf", and the bank set must hold "new" although the twin's flag is
    // false.
    setFiles->read = [] { return QList<SetFile>{setFileOf("new", "New.pdf", true), setFileOf("new", "Twin.pdf")}; };
    bool firstDone = false;
    model->load([&] { firstDone = true; });
    // The second load may start only after the first read has taken call 1. Otherwise the second
    // could be the one held at the gate, and the wait for it would time out.
    ASSERT_TRUE(processEventsUntil([&] { return calls == 1; }));
    loadAndWait(*model);
    releaseFirst.set_value();
    // Gives the released answer time to arrive before the checks. The result is not asserted,
    // since what matters is the published map and not whether a superseded load still calls back.
    processEventsUntil([&] { return firstDone; }, 2s);
    ASSERT_TRUE(model->phase().isLoaded());
    EXPECT_EQ(model->phase().files.first().fileHash, "new");
    EXPECT_EQ(model->fileNames().value("new"), "New.pdf"); // the first of two files with one id
    EXPECT_EQ(model->questionBankFiles(), QSet<QString>{"new"});
}

// Three loads in a row: a failure with no map yet, a success, and a failure over a loaded map.
// Only the first failure may show the unavailable phase.
TEST_F(SectionMapViewModelTest, FailedReadsKeepALoadedMapAndOtherwiseShowUnavailable)
{
    auto model = make();
    repository->readCoverage = []() -> CoverageUnitsResponse { throw Error(QStringLiteral("offline")); };
    setFiles->read = [] { return QList<SetFile>{setFileOf("a", "A.pdf")}; };
    loadAndWait(*model);
    EXPECT_EQ(model->phase(), SectionMapViewModel::Phase::unavailable());
    EXPECT_EQ(model->listedFiles().size(), 1); // the file list still came

    repository->readCoverage = [] { return CoverageUnitsResponse{{fileOf("a", {unitOf("u", 0, 0)})}, std::nullopt}; };
    loadAndWait(*model);
    ASSERT_TRUE(model->phase().isLoaded());
    repository->readCoverage = []() -> CoverageUnitsResponse { throw Error(QStringLiteral("offline")); };
    // The file read succeeds here with two files, yet the list must stay at the one file from
    // before. When coverage fails over a loaded map, the new file list is dropped too, so map and
    // list keep belonging together.
    setFiles->read = [] { return QList<SetFile>{setFileOf("b", "B.pdf"), setFileOf("c", "C.pdf")}; };
    loadAndWait(*model);
    EXPECT_TRUE(model->phase().isLoaded());
    EXPECT_EQ(model->listedFiles().size(), 1);
}

// Counts builds to show that the last result is reused while the arguments stay equal. Two equal
// calls give 1, adding "u" to the second argument gives 2, and turning the flag off gives 3.
TEST_F(SectionMapViewModelTest, TheMapIsBuiltOncePerInput)
{
    auto model = make();
    repository->readCoverage = [] { return CoverageUnitsResponse{{fileOf("a", {unitOf("u", 0, 0)})}, std::nullopt}; };
    loadAndWait(*model);
    model->bookMap({}, {}, true);
    model->bookMap({}, {}, true);
    EXPECT_EQ(model->buildCount(), 1);
    model->bookMap({}, {"u"}, true);
    model->bookMap({}, {"u"}, false);
    EXPECT_EQ(model->buildCount(), 3);
}

TEST_F(SectionMapViewModelTest, ReadingASectionStartsItsTaskOrOpensItForReading)
{
    auto model = make();
    // The page range is reversed on purpose of the check: start 5 and end 2 must be read as pages
    // 5 to 5, because the end may not lie before the start. The 2.5 minutes set below must come
    // out as 3.
    CoverageUnit odd = unitOf("odd", 5, 2);
    odd.estimatedMinutes = 2.5;
    const SectionMapSelection selection{odd, QStringLiteral("h"), QStringLiteral("File")};
    QStringList started;
    const auto onStart = [&](const SubjectPlanTask& task) { started.append(task.id); };

    model->setSelection(selection);
    // The request only keeps the action and clears the selection; nothing is read or started until
    // performSheetAction is called.
    model->requestSheetAction(SectionMapViewModel::SheetAction::read(selection), {}, onStart);
    EXPECT_FALSE(model->selection()); // the sheet closes first
    EXPECT_FALSE(model->reading());
    model->performSheetAction({}, 7, onStart);
    ASSERT_TRUE(model->reading());
    // The last value, 7, is the number handed to performSheetAction, carried through unchanged.
    EXPECT_EQ(*model->reading(), (MapSectionRead{"h", "odd", "Section odd", 5, 5, 3, false, 7}));
    model->performSheetAction({}, 7, onStart); // a kept action runs once
    model->endReading();
    EXPECT_FALSE(model->reading());

    // A start page of -1 is raised to 0 while the end stays 3. This unit's map state is unknown,
    // and its reading counts as creditable.
    CoverageUnit negative = unitOf("neg", -1, 3, CoverageMapState::unknown);
    model->requestSheetAction(SectionMapViewModel::SheetAction::read({negative, "h", "File"}), {}, onStart);
    model->performSheetAction({}, std::nullopt, onStart);
    EXPECT_EQ(model->reading()->pageStart, 0);
    EXPECT_EQ(model->reading()->pageEnd, 3);
    EXPECT_TRUE(model->reading()->creditable);

    // Now the tasks include one that reads this unit, so the action starts that task through the
    // callback. The list holds just "read-odd", which also shows that the earlier requests, made
    // with no tasks, never called back.
    const QList<SubjectPlanTask> tasks{taskOf("read-odd", PlanTaskKindCase::read_section, {"odd"})};
    model->requestSheetAction(SectionMapViewModel::SheetAction::read(selection), tasks, onStart);
    model->performSheetAction(tasks, std::nullopt, onStart);
    EXPECT_EQ(started, QStringList{"read-odd"});
}

TEST_F(SectionMapViewModelTest, AQuizMadeFromASectionOpensWhenReadyOrWaitsOrSaysItIsStillMaking)
{
    auto model = make();
    const SectionMapSelection selection{unitOf("u", 0, 1), QStringLiteral("h"), QStringLiteral("File")};
    QStringList started;
    const auto onStart = [&](const SubjectPlanTask& task) { started.append(task.id); };

    // A quiz task of today's plan is started instead.
    const QList<SubjectPlanTask> tasks{taskOf("quiz-u", PlanTaskKindCase::quiz, {"u"}, PlanTaskStatusCase::todo, "generate_quiz")};
    // A matching task takes precedence over generation: the callback gets its id, and no unit is
    // marked as having a quiz in the making.
    model->startSectionQuiz(selection, tasks, onStart);
    EXPECT_EQ(started, QStringList{"quiz-u"});
    EXPECT_FALSE(model->quizUnitId());

    // Ready while the sheet is open: the sheet closes and the quiz opens after it.
    quizOutcome = [] { return SectionQuizStarter::Outcome::ready("x"); };
    model->setSelection(selection);
    // Unlike a reading request, a quiz request leaves the selection in place until the quiz is
    // ready, so the sheet can show that it is busy.
    model->requestSheetAction(SectionMapViewModel::SheetAction::quiz(selection), {}, onStart);
    EXPECT_EQ(model->quizUnitId(), "u"); // the sheet stays open, busy
    EXPECT_TRUE(model->selection());
    // The busy unit id is cleared when the generation ends, which makes it the signal to wait for.
    ASSERT_TRUE(processEventsUntil([&] { return !model->quizUnitId(); }));
    EXPECT_FALSE(model->selection());
    // The quiz is ready but must not open yet; it is held as a kept action until
    // performSheetAction runs.
    EXPECT_TRUE(opened.isEmpty());
    model->performSheetAction({}, std::nullopt, onStart);
    EXPECT_EQ(opened, QStringList{"quiz-9"});

    // Ready while the map is covered: kept for the owner to offer.
    model->setShowing(false);
    model->startSectionQuiz(selection, {}, onStart);
    ASSERT_TRUE(processEventsUntil([&] { return model->readyQuizId().has_value(); }));
    // Until this call the ready id is only stored. The owner decides when to open it, and the
    // opened list then grows to two.
    model->openReadyQuiz();
    EXPECT_EQ(opened, (QStringList{"quiz-9", "quiz-9"}));

    // Ready while the map shows: opened at once.
    model->setShowing(true);
    model->startSectionQuiz(selection, {}, onStart);
    // The third entry comes from this request; the first came through the sheet and the second
    // through openReadyQuiz.
    ASSERT_TRUE(processEventsUntil([&] { return opened.size() == 3; }));

    // Not ready within the wait.
    quizOutcome = [] { return SectionQuizStarter::Outcome::stillMaking(); };
    // With a wait of zero the request ends in the toast without the test having to advance the
    // clock.
    model->setQuizWait(0s);
    model->startSectionQuiz(selection, {}, onStart);
    ASSERT_TRUE(processEventsUntil([&] { return model->toast().has_value(); }));
    EXPECT_EQ(model->toast(), "Your quiz is still being made. It will be in Quizzes.");
}

TEST_F(SectionMapViewModelTest, WithoutAGenerationRepositoryAQuizRequestDoesNothing)
{
    // The model has no starter here. The request must return without marking a unit as busy or
    // telling the user that a quiz is on its way, and both are checked straight after the call.
    auto model = make(false);
    model->startSectionQuiz({unitOf("u", 0, 1), "h", "File"}, {}, {});
    EXPECT_FALSE(model->quizUnitId());
    EXPECT_FALSE(model->toast());
}

// ---- the view ----

TEST_F(SectionMapViewModelTest, TheViewShowsEachPhaseAndOpensSectionsIntoTheirSheet)
{
    auto model = make();
    repository->readCoverage = []() -> CoverageUnitsResponse { throw Error(QStringLiteral("offline")); };
    SectionMapView::Inputs inputs;
    inputs.plannerOn = true;
    // Counts how often the view asks for extra actions, so the test can tell that the factory was
    // not called at all, and not merely that its widget is absent.
    int actionsMade = 0;
    // Notes are keyed by unit id; "u" is the section opened below, so its sheet must show this
    // text.
    inputs.decor.sectionNotes.insert("u", "Finish by Mon, Mar 9");
    inputs.decor.actions = [&](const SectionMapSelection&) {
        ++actionsMade;
        auto* label = new QLabel("extra");
        label->setObjectName("extra.actions");
        return label;
    };
    SectionMapView view(model.get(), inputs);
    // Showing the view starts the first load; the test does not call load itself.
    view.show();
    ASSERT_TRUE(processEventsUntil([&] { return view.findChild<QWidget*>("bookMap.unavailable") != nullptr; }));

    CoverageUnitsFile file = fileOf("h", {unitOf("u", 4, 7)});
    // With no title in the coverage answer and no file from the file list, the selection must fall
    // back to "Document".
    file.fileTitle = QString();
    repository->readCoverage = [file] { return CoverageUnitsResponse{{file}, std::nullopt}; };
    view.findChild<QAbstractButton*>("bookMap.retry")->click();
    ASSERT_TRUE(processEventsUntil([&] { return view.findChild<SorvelBookMapBrowser*>() != nullptr; }));
    auto* browser = view.findChild<SorvelBookMapBrowser*>();
    browser->openRow("u");
    // The selection is set as the row opens, but the sheet appears only after events have run,
    // hence the separate wait for its host.
    ASSERT_TRUE(model->selection());
    EXPECT_EQ(model->selection()->fileTitle, "Document");
    ASSERT_TRUE(processEventsUntil([&] { return view.sheetHost() != nullptr; }));
    QWidget* sheet = view.sheetHost()->sheet();
    EXPECT_EQ(sheet->findChild<QLabel*>("map.sheet.state")->text(), "New");
    // Pages are stored from zero and shown from one, so the unit's 4 to 7 reads as 5 to 8.
    EXPECT_EQ(sheet->findChild<QLabel*>("map.sheet.pages")->text(), "pp. 5–8 · ~10 min");
    EXPECT_EQ(sheet->findChild<QLabel*>("map.sheet.note")->text(), "Finish by Mon, Mar 9");
    // The inputs carry no tasks, so nothing may mark the section as part of today.
    EXPECT_FALSE(sheet->findChild<QLabel*>("map.sheet.inToday"));
    EXPECT_TRUE(sheet->findChild<QWidget*>("extra.actions"));

    // Reading from the sheet closes it and opens the section for reading.
    sheet->findChild<QAbstractButton*>("map.action.read")->click();
    ASSERT_TRUE(processEventsUntil([&] { return model->reading().has_value(); }));
    EXPECT_FALSE(model->selection());

    // A file out of the plan gets no extra actions.
    view.setInputs([&] {
        SectionMapView::Inputs off = inputs;
        off.plannerOn = false;
        return off;
    }());
    // Taken after the inputs changed, so a factory call made by that change itself is not counted
    // against the new sheet.
    const int before = actionsMade;
    // Sets the selection on the model without going through the browser; the view must raise the
    // sheet for it all the same.
    model->setSelection(SectionMapSelection{file.units.first(), "h", "Document"});
    ASSERT_TRUE(processEventsUntil([&] { return view.sheetHost() != nullptr; }));
    EXPECT_EQ(actionsMade, before);
    EXPECT_FALSE(view.sheetHost()->sheet()->findChild<QWidget*>("extra.actions"));

    // The plan's state read late (the planner on after all) brings the actions into the sheet that is up.
    QWidget* up = view.sheetHost()->sheet();
    view.setInputs(inputs);
    ASSERT_TRUE(processEventsUntil([&] { return up->findChild<QWidget*>("extra.actions") != nullptr; }))
        << "the sheet up gets its actions";
    EXPECT_EQ(view.sheetHost()->sheet(), up) << "the same sheet";
}

// The section's sheet opens inside the window, keeps the keyboard from the start (Escape closes it
// with no click inside first), and a click beside it closes it and ends the selection; it never
// lies over the list's section names above it.
TEST_F(SectionMapViewModelTest, TheSectionSheetIsASheetOfTheWindowThatAClickBesideOrEscapeCloses)
{
    auto model = make();
    repository->readCoverage = [] {
        return CoverageUnitsResponse{{fileOf("h", {unitOf("u", 4, 7), unitOf("v", 8, 9)})}, std::nullopt};
    };
    QWidget window;
    SectionMapView* view = shownIn(window, model.get());
    // Key presses and clicks below go to the native window, which has to be exposed before it can
    // take them.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    ASSERT_TRUE(processEventsUntil([&] { return view->findChild<SorvelBookMapBrowser*>() != nullptr; }));
    // Used before each way of closing. It returns the wait's result so that each caller can assert
    // it, as a lambda returning a value cannot hold a fatal assertion.
    const auto open = [&] {
        view->findChild<SorvelBookMapBrowser*>()->openRow("u");
        return processEventsUntil([&] { return view->sheetHost() != nullptr; });
    };

    ASSERT_TRUE(open());
    SorvelSheetHost* host = view->sheetHost();
    EXPECT_EQ(host->window(), &window) << "inside the window, not a window of its own";
    EXPECT_TRUE(window.rect().contains(host->sheetGeometry()));
    // The window was sized 700 high, so the sheet has to stay below 350.
    EXPECT_LT(host->sheetGeometry().height(), window.height() / 2) << "as tall as its content";
    // The key is sent to the window and not to the sheet, so Qt delivers it to whatever has the
    // focus. It can close the sheet only if the sheet took the keyboard when it opened.
    QTest::keyClick(window.windowHandle(), Qt::Key_Escape);
    EXPECT_TRUE(processEventsUntil([&] { return !view->sheetHost() && !model->selection(); })) << "Escape closes it";

    ASSERT_TRUE(open());
    // A point near the window's top left corner, outside the sheet.
    QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_TRUE(processEventsUntil([&] { return !view->sheetHost() && !model->selection(); })) << "a click beside closes it";

    // The map read again after a hold: the open sheet tells the section's new state.
    ASSERT_TRUE(open());
    // Looks up the host and label afresh on each call and gives an empty text when there is none,
    // so it can be polled while the sheet is updated or rebuilt without holding a stale pointer.
    const auto state = [&] {
        auto* line = view->sheetHost() ? view->sheetHost()->sheet()->findChild<QLabel*>("map.sheet.state") : nullptr;
        return line ? line->text() : QString();
    };
    EXPECT_EQ(state(), "New");
    CoverageUnit suspended = unitOf("u", 4, 7);
    suspended.held = CoverageUnitHold{CoverageUnitHoldKind::suspended, std::nullopt};
    repository->readCoverage = [suspended] {
        return CoverageUnitsResponse{{fileOf("h", {suspended, unitOf("v", 8, 9)})}, std::nullopt};
    };
    // No callback is passed; the end of the load is noticed through the label changing from "New"
    // to "Suspended".
    model->load();
    EXPECT_TRUE(processEventsUntil([&] { return state() == "Suspended"; })) << state().toStdString();
}

// The keyboard in the map's content stays in it as the map is shown again: on Retry as a retry
// fails again, and on the map made anew for another time zone (its main control).
TEST_F(SectionMapViewModelTest, TheKeyboardStaysInTheMapAsItIsShownAgain)
{
    auto model = make();
    // Offline from the start: the repository is not answered otherwise while a read runs.
    repository->readCoverage = []() -> CoverageUnitsResponse { throw Error(QStringLiteral("offline")); };
    QWidget window;
    SectionMapView* view = shownIn(window, model.get());
    // The application has a focus widget only while one of its windows is active, so the focus
    // checks below depend on this activation.
    QApplication::setActiveWindow(&window);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    // The keyboard, ringed, on a control of the map's browser.
    const auto keyboardInTheMap = [&] {
        QWidget* focus = QApplication::focusWidget();
        for (QWidget* at = focus; at; at = at->parentWidget())
            if (qobject_cast<SorvelBookMapBrowser*>(at))
                return KeyboardConventions::hasRing(focus);
        return false;
    };

    model->load();
    QAbstractButton* retry = nullptr;
    // The assignment inside the condition keeps the button found by the last poll, so it is set
    // once the wait succeeds.
    ASSERT_TRUE(processEventsUntil([&] { return (retry = view->findChild<QAbstractButton*>("bookMap.retry")) && retry->isVisible(); }));
    // Every read of the load has ended (the files' too) before the files are answered otherwise.
    settleOrFail();
    // A QPointer turns null when its widget is destroyed, so it can tell a kept button from a new
    // one made in its place.
    const QPointer<QWidget> kept = retry;
    KeyboardConventions::giveKeyboardWithRing(retry);
    setFiles->read = [] { return QList<SetFile>{setFileOf("h", "Cells.pdf")}; };
    QTest::keyClick(retry, Qt::Key_Space);
    // The first load listed no files, so a list with an entry shows that the retry's file read has
    // arrived although coverage failed again.
    ASSERT_TRUE(processEventsUntil([&] { return !model->listedFiles().isEmpty(); }));
    settleOrFail();
    EXPECT_TRUE(kept) << "Retry is kept as the read fails again";
    EXPECT_EQ(QApplication::focusWidget(), kept.data());

    repository->readCoverage = [] { return CoverageUnitsResponse{{fileOf("h", {unitOf("u", 4, 7), unitOf("v", 8, 9)})}, std::nullopt}; };
    model->load();
    SorvelBookMapBrowser* browser = nullptr;
    ASSERT_TRUE(processEventsUntil([&] { return (browser = view->findChild<SorvelBookMapBrowser*>()) && browser->isVisible(); }));
    settleOrFail();
    // The map's main control stands for wherever the user's keyboard was before the map is made
    // anew.
    QWidget* control = KeyboardConventions::firstTabStop(browser);
    ASSERT_NE(control, nullptr);
    KeyboardConventions::giveKeyboardWithRing(control);
    SectionMapView::Inputs elsewhere;
    elsewhere.timeZone = QTimeZone("Asia/Tokyo");
    view->setInputs(elsewhere);
    settleOrFail();
    // Fatal, because the failure message of the next check reads the focused widget's name and
    // needs one to exist.
    ASSERT_NE(QApplication::focusWidget(), nullptr) << "the keyboard left the window";
    EXPECT_TRUE(keyboardInTheMap()) << "the keyboard is on " << QApplication::focusWidget()->objectName().toStdString();
}

TEST(SectionMapSheetTest, TheLeadingActionFollowsWhetherTheSectionWasRead)
{
    // No map state is given, so the completed status has to show that the section was read; the
    // hold added below must not hide that.
    CoverageUnit heldButRead = unitOf("u", 0, 0, std::nullopt, CoverageUnitStatus::completed);
    heldButRead.held = CoverageUnitHold{CoverageUnitHoldKind::suspended, std::nullopt};
    // The map state decides when it says something definite, as new does over a read status. When
    // it is unknown or absent, the status decides, and completed puts the quiz first.
    const struct {
        const char* name;
        CoverageUnit unit;
        bool quizLeads;
    } cases[] = {
        {"unknown map state, completed", unitOf("u", 0, 0, CoverageMapState::unknown, CoverageUnitStatus::completed), true},
        {"new map state wins over a read status", unitOf("u", 0, 0, CoverageMapState::new_, CoverageUnitStatus::read), false},
        {"a held section that was read", heldButRead, true},
    };
    for (const auto& c : cases) {
        SectionMapSheet sheet({c.unit, "h", "File"}, "state", false, false, std::nullopt, nullptr, [](const auto&) {});
        // The sheet must be shown so that its layout places the buttons; the comparison below
        // relies on their positions.
        sheet.show();
        auto* read = sheet.findChild<QAbstractButton*>("map.action.read");
        auto* quiz = sheet.findChild<QAbstractButton*>("map.action.quiz");
        // The leading action is the one further left. Comparing with the expected flag checks both
        // ways, so a row with false fails if the quiz comes first.
        EXPECT_EQ(quiz->x() < read->x(), c.quizLeads) << c.name;
    }
    // While its quiz is made the quiz button cannot be tapped; reading still can.
    SectionMapSheet busy({unitOf("u", 0, 0), "h", "File"}, "state", true, true, std::nullopt, nullptr, [](const auto&) {});
    EXPECT_FALSE(busy.findChild<QAbstractButton*>("map.action.quiz")->isEnabled());
    EXPECT_TRUE(busy.findChild<QAbstractButton*>("map.action.read")->isEnabled());
    EXPECT_EQ(busy.findChild<QAbstractButton*>("map.action.quiz")->text(), "Making your quiz…");
    EXPECT_TRUE(busy.findChild<QLabel*>("map.sheet.inToday"));
}

TEST_F(SectionMapViewModelTest, ALoadedMapWithoutFilesShowsTheProcessingNote)
{
    auto model = make();
    // The answer holds one file but no units in it. The load succeeds, yet there is no section to
    // list, so the note must appear in place of the browser.
    repository->readCoverage = [] { return CoverageUnitsResponse{{fileOf("h", {})}, std::nullopt}; };
    SectionMapView view(model.get(), {});
    view.show();
    EXPECT_TRUE(processEventsUntil([&] { return view.findChild<QLabel*>("bookMap.empty") != nullptr; }));
    EXPECT_FALSE(view.findChild<SorvelBookMapBrowser*>());
}

} // namespace
} // namespace sorvel
