/*
 * Drives the reading screen as a learner would and checks which bars, cards and callbacks result.
 * A test builds a session model with make() or makeMapRead(), keeps a raw pointer to it, and
 * passes the model itself into a PdfStudySessionView through open(). It then marks pages seen,
 * selects text or completes the task on the model or the view, and compares the widgets with the
 * expected state. The view reports back through the opener's callbacks, which fill counters and
 * lists in the fixture or the test. Repository calls are answered by gMock expectations, which
 * have to be set before the step that triggers them.
 */
#include "ReadingSessionFixture.h"

#include "SorvelData/Stores/PreferencesFile.h"
#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetHost.h"
#include <QKeyEvent>
#include <QLabel>
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystemCore/Theme/Appearance.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/PdfCache/PdfCache.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptActionBar.h"
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"
#include "SorvelFeaturePlan/Reading/ActiveStudyBubble.h"
#include "SorvelFeaturePlan/Reading/NarrationPanel.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionDocument.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionView.h"
#include "SorvelFeaturePlan/Reading/ReadingBars.h"
#include "SorvelFeaturePlan/Reading/ReadingCompletionSheet.h"
#include "SorvelFeaturePlan/Reading/ReadingContentPane.h"
#include "SorvelFeaturePlan/Reading/ReadingTransition.h"
#include "support/Settle.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>

using namespace sorvel;
using namespace sorvel::testing;
using namespace std::chrono_literals;
using ::testing::_;

namespace {

// Tasks built here serve as entries of plan snapshots and as the opener's next task. Effort points
// are a parameter because they decide whether the day's goal is reached, while the 10 recommended
// minutes stay fixed and no source file is attached.
SubjectPlanTask planTask(const QString& id, const QString& title, PlanTaskStatusCase status, qint64 effort)
{
    SubjectPlanTask task;
    task.id = id;
    task.title = title;
    task.status = PlanTaskStatus::of(status);
    task.effortPoints = effort;
    task.recommendedMinutes = 10;
    return task;
}

// A mouse event at a point of `widget`, with the global position the bubble measures drags by.
void sendMouse(QWidget* widget, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    // Qt gives a move event no triggering button, so the held button of a drag travels in
    // `buttons` alone; press and release name the left button. The global position is worked out
    // from where the widget stands now, which matters for a widget that moves between two events.
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}

// Presses the bubble at its centre, moves it by `delta` in steps and lets go.
void dragBubble(ActiveStudyBubble* bubble, QPoint delta)
{
    // The global start point is taken once, before the press, because the bubble follows the
    // pointer during the drag. Each later target is mapped back from global to the bubble's
    // current local coordinates, so sendMouse() maps it forward to the intended screen point even
    // after the bubble has moved.
    const QPoint centre = bubble->rect().center();
    const QPoint global = bubble->mapToGlobal(centre);
    sendMouse(bubble, QEvent::MouseButtonPress, centre, Qt::LeftButton);
    for (int step = 1; step <= 4; ++step) {
        // Multiplying before dividing makes the last step land exactly on the full delta. QPoint
        // division rounds, so a delta of (3, 4) gives (1, 1), (2, 2), (2, 3) and then (3, 4).
        const QPoint target = bubble->mapFromGlobal(global + delta * step / 4);
        sendMouse(bubble, QEvent::MouseMove, target, Qt::LeftButton);
    }
    // The release falls on the same global point as the last move, so it adds no distance of its
    // own. No button is held any more at that moment, hence the empty `buttons`.
    sendMouse(bubble, QEvent::MouseButtonRelease, bubble->mapFromGlobal(global + delta), Qt::NoButton);
}

} // namespace

// Adds the screen to the session fixture it derives from. The inherited members supply the model,
// the temporary directory, the clock, the preferences and the mock repositories, and this struct
// records what the screen tells its opener.
struct ReadingScreenTest : ReadingSessionTest {
    std::unique_ptr<PdfStudySessionView> open(PdfStudySessionView::Opener opener = {})
    {
        // These three callbacks are set over whatever the test passed, so a test can supply the
        // opener's other fields, such as onExcerptHandoff, currentSnapshot or nextTask, but not
        // these. They capture the fixture, so the view must not outlive it.
        opener.onDismiss = [this] { ++dismissals; };
        opener.onCompleted = [this](const std::optional<SubjectPlanSnapshot>& plan) { completedPlans.append(plan); };
        opener.onOpenNextTask = [this](const SubjectPlanTask& task) { opened.append(task.id); };
        // The model is moved into the view and the fixture's own pointer is null afterwards. A
        // test that wants to reach the session has to take model.get() before calling open(), and
        // again after each new make().
        auto view = std::make_unique<PdfStudySessionView>(std::move(model), std::move(opener));
        view->resize(480, 720);
        return view;
    }

    // The task's PDF, already in the session's cache.
    void cachePdf(int pages = 12)
    {
        // The hash "H" is the one the tests expect back as the file hash in handoffs and chat
        // requests. The file goes into the same pdf-cache directory that makeMapRead() passes, and
        // the tests call this before they build the model, so that the session finds the file
        // there.
        const QString pdf = writePdf(dir.filePath(QStringLiteral("book.pdf")), pages);
        PdfCache(dir.filePath(QStringLiteral("pdf-cache")), clock).storeMoving(pdf, QStringLiteral("H"), std::nullopt);
    }

    // Target and completed points are what the goal tests vary. The minutes are fixed at 30 of 40,
    // so the celebration reads "30 / 40 min today" whatever the points say.
    static SubjectPlanSnapshot planWith(qint64 target, qint64 completed, QList<SubjectPlanTask> tasks)
    {
        SubjectPlanSnapshot plan;
        plan.today.targetEffortPoints = target;
        plan.today.completedEffortPoints = completed;
        plan.today.targetMinutes = 40;
        plan.today.doneMinutes = 30;
        plan.tasks = std::move(tasks);
        return plan;
    }

    // The model of a read of Book map section "Mitosis" (pp. 10-12), which can be credited.
    void makeMapRead(std::function<void(const PlanActivityResult&)> onSaved)
    {
        // The section's pages count from 0, so 9 to 11 are the pages 10 to 12 that the tests pass
        // to markPagesSeen(), which counts from 1.
        const MapSectionRead section{.fileHash = "H", .unitId = "u7", .title = "Mitosis", .pageStart = 9, .pageEnd = 11,
                                     .estimatedMinutes = 12, .creditable = true};
        // `plan` is the fixture's mock repository here, not a snapshot. The callback is moved into
        // the model and may be empty, as in the test that never saves the read.
        model = PdfStudySessionView::makeSectionReadModel(
            QStringLiteral("s1"), section, {.userId = QStringLiteral("u1"), .subjectPlanRepository = plan, .preferences = preferences},
            {.uploadsRepository = uploads}, {.clock = clock, .pdfCacheDirectory = dir.filePath(QStringLiteral("pdf-cache"))},
            std::move(onSaved));
    }

    // Counts how often the screen asked to be closed. It is a member, so a test that opens several
    // screens in a loop has to set it back to 0 itself.
    int dismissals = 0;
    // One entry for each plan the screen reports. A completion the server answers with a plan adds
    // two, the optimistic plan and then the server's; a failed one also adds two, the second being
    // the opener's original plan; an answer without a plan leaves it at one.
    QList<std::optional<SubjectPlanSnapshot>> completedPlans;
    QStringList opened;
};

// Follows one task from loading to leaving and checks at each stage which pieces of the screen
// show. The steps build on each other, so each temporary state, such as a selection or an open
// answer, is undone before the next begins.
TEST_F(ReadingScreenTest, OpensTheTaskPdfWithItsReadingChrome)
{
    cachePdf();
    make();
    PdfStudySessionViewModel* session = model.get();
    auto view = open();
    view->show();
    // A page count of 12 shows that the cached file has been loaded; the assertions on the reader
    // below depend on it.
    settle([&] { return session->document().pdfPageCount() == 12; });
    EXPECT_EQ(view->contentPane()->shown(), ReadingContentPane::Shown::pdfReader);
    // Index 9 is page 10, the first page of the task's range, so the reader opens at the reading
    // and not at the start of the file.
    EXPECT_EQ(view->contentPane()->pdfReader()->currentPageIndex(), 9);
    EXPECT_EQ(view->objectName(), QStringLiteral("plan.reading.task.t1"));
    EXPECT_EQ(view->title(), QStringLiteral("Chapter 2"));
    ASSERT_TRUE(view->contentModeControl()) << "a section read with a file offers My copy";
    EXPECT_TRUE(view->narrationPanel()->isVisibleTo(view.get())) << "narration can be started";
    EXPECT_TRUE(view->rail()->isVisibleTo(view.get()));
    EXPECT_TRUE(view->bubble()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->finishBar()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->mapBar());

    // The whole range read: the finish bar replaces the rail and the bubble.
    session->markPagesSeen({10, 11, 12});
    // Reaching the end is not enough to finish: the pages of the range must also have been seen.
    // The later map read with page 9 alone also reports a progress of 1.0 and still gets no finish
    // bar.
    session->updateReadingProgress(1.0);
    ASSERT_TRUE(session->isReadyToComplete());
    // isVisibleTo() tells whether the widget would show if the view did, so it reads the screen's
    // decision without waiting for anything to be painted. Some tests below rely on this and never
    // show the view.
    EXPECT_TRUE(view->finishBar()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->rail()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->bubble()->isVisibleTo(view.get()));
    EXPECT_EQ(view->narrationPanelBottomPadding(), 108) << "the panel moves above the finish bar";

    // A pending selection clears the bottom for the excerpt.
    session->setPendingSelection(PdfSelectionExcerpt{.selectedText = QStringLiteral("mitosis")});
    EXPECT_FALSE(view->finishBar()->isVisibleTo(view.get()));
    session->setPendingSelection(std::nullopt);

    // Answers over the reader hide the panel and the finish bar.
    view->answerSession()->setPresentation(ReaderAnswerSession::Presentation::compact);
    EXPECT_FALSE(view->narrationPanel()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->finishBar()->isVisibleTo(view.get()));
    view->answerSession()->setPresentation(ReaderAnswerSession::Presentation::hidden);

    view->backButton()->click();
    EXPECT_EQ(dismissals, 1);
}

// Over My copy's cards, which share its surface, the narration panel's top edge is drawn, in the
// dark as in the light.
TEST_F(ReadingScreenTest, TheNarrationPanelShowsItsEdgeOverAPageOfItsSurface)
{
    cachePdf();
    make();
    auto view = open();
    view->show();
    const Theme::Appearance previous = AppearanceSetting::shared().appearance();
    // The appearance is one setting shared by the whole process. The guard puts the earlier value
    // back however the test ends, so later tests don't inherit the dark theme.
    const auto restore = qScopeGuard([&] { AppearanceSetting::shared().setAppearance(previous); });
    for (const Theme::Appearance appearance : {Theme::Appearance::light, Theme::Appearance::dark}) {
        AppearanceSetting::shared().setAppearance(appearance);
        NarrationPanel* panel = view->narrationPanel();
        settle([&] { return panel->isVisible() && panel->width() > 0; });
        const QImage drawn = panel->grab().toImage();
        // The sample is taken from the middle of the topmost pixel row, where the edge has to be.
        // The width comes from the grabbed image and not from the widget, so the point stays in
        // the middle on a scaled display, where the image has more pixels than the widget has
        // units.
        const QColor top = drawn.pixelColor(drawn.width() / 2, 0);
        // The colour is resolved after the appearance has been set, so it belongs to the theme
        // that was just drawn.
        const QColor surface = Theme::Colors::surface().current();
        // The absolute difference lets the edge be darker than the surface in one theme and
        // lighter in the other. Lightness runs from 0 to 255, so the line has to differ by at
        // least 7 steps to count as drawn.
        EXPECT_GT(std::abs(top.lightness() - surface.lightness()), 6)
            << (appearance == Theme::Appearance::dark ? "dark " : "light ") << top.name().toStdString() << " on "
            << surface.name().toStdString();
    }
}

// No answer card is installed here, so all five intents leave through the opener's handoff, Ask
// and Teach included. The test with a card further down shows those two staying on the screen.
TEST_F(ReadingScreenTest, ASelectionRaisesTheExcerptActionsAndHandsThePickToTheOpener)
{
    make();
    PdfStudySessionViewModel* session = model.get();
    QList<PdfExcerptHandoff> handoffs;
    // The lambda holds a reference to the list, which is declared before the view and therefore
    // destroyed after it.
    auto view = open({.onExcerptHandoff = [&](const PdfExcerptHandoff& handoff) { handoffs.append(handoff); }});
    view->show();
    session->markPagesSeen({10, 11, 12});
    session->updateReadingProgress(1.0);
    PdfExcerptActionBar* bar = view->excerptBar();
    EXPECT_FALSE(bar->isVisibleTo(view.get()));

    const PdfSelectionExcerpt excerpt{.selectedText = QStringLiteral("mitosis"), .pageNumber = 10,
                                      .contextBefore = QStringLiteral("In "), .contextAfter = QStringLiteral(" cells")};
    session->setPendingSelection(excerpt);
    ASSERT_TRUE(bar->isVisibleTo(view.get()));
    EXPECT_EQ(bar->preview(), QStringLiteral("mitosis"));
    for (QWidget* hidden : {static_cast<QWidget*>(view->finishBar()), static_cast<QWidget*>(view->rail()),
                            static_cast<QWidget*>(view->bubble())})
        EXPECT_FALSE(hidden->isVisibleTo(view.get())) << hidden->objectName().toStdString();
    EXPECT_EQ(view->narrationPanelBottomPadding(), 108);
    // The answers are announced before the capsule is asked for. The capsule then adds 56 to the
    // padding of 108 that the excerpt bar already takes, which makes 164.
    view->answerSession()->setHasAnswers(true);
    view->answerSession()->setPresentation(ReaderAnswerSession::Presentation::capsule);
    EXPECT_EQ(view->narrationPanelBottomPadding(), 164) << "above the bar and the answers' capsule";
    EXPECT_TRUE(bar->isVisibleTo(view.get()));
    view->answerSession()->setPresentation(ReaderAnswerSession::Presentation::compact);
    EXPECT_TRUE(bar->isVisibleTo(view.get())) << "answers do not hide the excerpt actions";
    view->answerSession()->setPresentation(ReaderAnswerSession::Presentation::hidden);

    // Dismissing is the one way out of the bar that hands nothing on: the selection goes, the
    // finish bar returns because the range is still read, and the list of handoffs stays empty.
    bar->dismissButton()->click();
    EXPECT_FALSE(session->pendingSelection());
    EXPECT_FALSE(bar->isVisibleTo(view.get()));
    EXPECT_TRUE(view->finishBar()->isVisibleTo(view.get()));
    EXPECT_TRUE(handoffs.isEmpty());

    // Each chip clears the selection and hands its intent on with the task's file.
    for (const PdfExcerptIntent intent : {PdfExcerptIntent::askSorvel, PdfExcerptIntent::teach, PdfExcerptIntent::addToChat,
                                          PdfExcerptIntent::flashcards, PdfExcerptIntent::quiz}) {
        // A chip click clears the selection, so it has to be set again for the next intent.
        session->setPendingSelection(excerpt);
        bar->chip(intent)->click();
        EXPECT_FALSE(session->pendingSelection());
        EXPECT_FALSE(bar->isVisibleTo(view.get()));
        ASSERT_FALSE(handoffs.isEmpty());
        // The whole handoff is compared, with the seed text built by the same composeSeedText(),
        // so a change of its wording does not break this test. Taking the entry out leaves the
        // list empty, so the check in the next round speaks for the next chip.
        EXPECT_EQ(handoffs.takeLast(), (PdfExcerptHandoff{.intent = intent,
                                                          .excerpt = excerpt,
                                                          .fileHash = QStringLiteral("H"),
                                                          .seedText = PdfExcerptHandoff::composeSeedText(intent, excerpt)}));
    }
}

// A follow-up typed in the answers over the reading and not sent goes with the reading, so each of the
// learner's ways out of it asks "Discard changes?" first: Keep Editing stays with the typing (and the
// selection an excerpt way would send), Discard goes the way. With nothing typed each way goes at once.
TEST_F(ReadingScreenTest, EveryWayOutOfTheReadingAsksBeforeItDropsAFollowUpTyped)
{
    // One way of leaving: the name goes into the trace, and `take` performs it. Both the view and
    // the field are passed because a way acts on one or the other.
    struct Way {
        const char* name;
        std::function<void(PdfStudySessionView&, QLineEdit& followUp)> take;
    };
    const Way ways[] = {
        {"Back", [](PdfStudySessionView& view, QLineEdit&) { view.backButton()->click(); }},
        {"Escape in the follow-up", [](PdfStudySessionView&, QLineEdit& followUp) { QTest::keyClick(&followUp, Qt::Key_Escape); }},
        {"an excerpt sent to the chat",
         [](PdfStudySessionView& view, QLineEdit&) {
             // The selection is set inside the way itself, so the excerpt bar is there again when
             // the way is taken a second time after Keep Editing.
             view.model().setPendingSelection(PdfSelectionExcerpt{.selectedText = QStringLiteral("mitosis"), .pageNumber = 10});
             view.excerptBar()->chip(PdfExcerptIntent::addToChat)->click();
         }},
    };
    QWidget window;
    window.resize(480, 760);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    // Finds a button of the question by its object name and returns null when it doesn't exist or
    // is hidden. A null "cancel" therefore also means that the question is not on the screen.
    const auto button = [&](const char* answer) {
        auto* found = window.findChild<QAbstractButton*>(QStringLiteral("app.leaveUnsaved.") + QLatin1String(answer));
        return found && found->isVisible() ? found : nullptr;
    };
    for (const bool typed : {true, false}) {
        for (const Way& way : ways) {
            SCOPED_TRACE(std::string(way.name) + (typed ? " with a follow-up typed" : " with nothing typed"));
            cachePdf();
            // The field belongs to a card that is destroyed with the reading. QPointer turns null
            // at that moment, so the checks after a way out can ask whether the field is still
            // there.
            QPointer<QLineEdit> followUp;
            // The answer panel's composer, which says what it holds as the panel does.
            answerCard = [&](const std::shared_ptr<ReaderAnswerSession>&, const QString&) -> QWidget* {
                auto* card = new QWidget;
                followUp = new QLineEdit(card);
                followUp->setGeometry(10, 10, 200, 30);
                // The predicate holds its own copy of the guarded pointer and tests it first, as
                // it may be asked while the card is going away. The text is trimmed, so a
                // follow-up of blanks counts as nothing typed.
                new UnsavedWork(card, [field = followUp] { return field && !field->text().trimmed().isEmpty(); });
                return card;
            };
            make();
            PdfStudySessionViewModel* session = model.get();
            dismissals = 0;
            int handoffs = 0;
            int sheetsClosed = 0;
            std::unique_ptr<PdfStudySessionView> opened = open({.onExcerptHandoff = [&](const PdfExcerptHandoff&) { ++handoffs; }});
            // Ownership passes to the sheet with release() below, so the test keeps just a guarded
            // pointer. It becomes null when the sheet takes the view down with it.
            const QPointer<PdfStudySessionView> view = opened.get();
            // Over the plan as the plan shows it: in a sheet of the window.
            const QPointer<SorvelSheetHost> host = SorvelSheetHost::present(&window, opened.release(), [&] { ++sheetsClosed; });
            settle([&] { return session->document().pdfPageCount() == 12 && followUp && followUp->isVisible(); });
            followUp->setFocus();
            if (typed)
                QTest::keyClicks(followUp, QStringLiteral("and in plants?"));
            // The ways report through different callbacks, so the three counters are added up. A
            // sum of 1 means that the learner left exactly once; 0 means the screen stayed, and 2
            // that one way was taken twice or reported through two callbacks.
            const auto left = [&] { return dismissals + handoffs + sheetsClosed; };

            way.take(*view, *followUp);
            settleOrFail();
            // ADD_FAILURE records the failure without leaving the function, so the round still
            // reaches its clean-up and the remaining ways are tried.
            if (typed && !button("cancel")) {
                ADD_FAILURE() << "the follow-up went without a word";
            } else if (typed) {
                EXPECT_EQ(left(), 0);
                QTest::mouseClick(button("cancel"), Qt::LeftButton);
                settleOrFail();
                ASSERT_TRUE(view && followUp && followUp->isVisible()) << "Keep Editing left the reading";
                EXPECT_EQ(followUp->text(), QStringLiteral("and in plants?"));
                EXPECT_EQ(left(), 0) << "Keep Editing went the way";
                // The way is taken again from the start, this time to answer with Discard. The
                // focus is put back first because the click on Keep Editing may have moved it off
                // the field.
                followUp->setFocus();
                way.take(*view, *followUp);
                settleOrFail();
                ASSERT_NE(button("confirm"), nullptr);
                QTest::mouseClick(button("confirm"), Qt::LeftButton);
                settleOrFail();
                EXPECT_EQ(left(), 1) << "the way was not taken once";
            } else {
                EXPECT_EQ(button("cancel"), nullptr) << "asked with nothing typed";
                EXPECT_EQ(left(), 1) << "the way was not taken once";
            }
            // The host is already gone when the way closed the sheet. Otherwise it is closed here,
            // so that the next round starts on a window without an old reading in it.
            if (host)
                host->dismiss();
            settleOrFail();
        }
    }
}

// With the bundle's answer card, Explain and Teach are asked over the reader with the task's file;
// "Ask" opens the chat about that file, which keeps its conversation and moves the reader.
TEST_F(ReadingScreenTest, TheAnswerCardTakesExplainAndTeachAndAskOpensTheFilesChat)
{
    cachePdf();
    // Keeps the session the card was built with, to show that the card and the view work on the
    // same object. An ask queued by the view would not reach a card that held another.
    std::shared_ptr<ReaderAnswerSession> cardSession;
    answerCard = [&](const std::shared_ptr<ReaderAnswerSession>& session, const QString& setId) -> QWidget* {
        cardSession = session;
        auto* card = new QWidget;
        card->setObjectName(QStringLiteral("answers.") + setId);
        return card;
    };
    QList<ReaderAskRequest> requests;
    askChat = [&](const ReaderAskRequest& request) -> QWidget* {
        requests.append(request);
        return new QWidget;
    };
    make();
    PdfStudySessionViewModel* session = model.get();
    QList<PdfExcerptHandoff> handoffs;
    auto view = open({.onExcerptHandoff = [&](const PdfExcerptHandoff& handoff) { handoffs.append(handoff); }});
    view->show();
    settle([&] { return session->document().pdfPageCount() == 12; });
    ASSERT_NE(view->answerCard(), nullptr);
    EXPECT_EQ(view->answerCard()->objectName(), QStringLiteral("answers.s1"));
    EXPECT_EQ(cardSession, view->answerSession());

    const PdfSelectionExcerpt excerpt{.selectedText = QStringLiteral("mitosis"), .pageNumber = 10};
    // The attachment an ask is expected to carry: the file by its hash, shown under the screen's
    // title.
    const ChatAttachment file{ChatAttachment::Pdf{QStringLiteral("H"), view->title()}};
    // With a card in place the intents divide: the first two become asks in the answer session,
    // with `teach` telling them apart, and the other three still go to the opener.
    const struct {
        PdfExcerptIntent intent;
        bool answeredHere;
        bool teach;
    } intents[] = {{PdfExcerptIntent::askSorvel, true, false},
                   {PdfExcerptIntent::teach, true, true},
                   {PdfExcerptIntent::addToChat, false, false},
                   {PdfExcerptIntent::flashcards, false, false},
                   {PdfExcerptIntent::quiz, false, false}};
    for (const auto& c : intents) {
        session->setPendingSelection(excerpt);
        view->excerptBar()->chip(c.intent)->click();
        EXPECT_FALSE(session->pendingSelection());
        const QString seed = PdfExcerptHandoff::composeSeedText(c.intent, excerpt);
        if (c.answeredHere) {
            EXPECT_TRUE(handoffs.isEmpty()) << seed.toStdString();
            // Taking the ask removes it from the queue. The later rounds depend on that when they
            // check that an intent handed to the opener left no ask behind.
            const std::optional<ReaderAnswerSession::Ask> ask = view->answerSession()->takeNextAsk();
            ASSERT_TRUE(ask);
            EXPECT_EQ(ask->prompt, seed);
            EXPECT_EQ(ask->attachment, std::optional(file));
            EXPECT_EQ(ask->teach, c.teach);
        } else {
            ASSERT_EQ(handoffs.size(), 1) << seed.toStdString();
            EXPECT_EQ(handoffs.takeFirst().intent, c.intent);
            EXPECT_TRUE(view->answerSession()->asks().isEmpty());
        }
    }

    // The chat about the file: one sheet at a time, its conversation kept by the screen.
    ASSERT_NE(view->askButton(), nullptr);
    view->askButton()->click();
    ASSERT_EQ(requests.size(), 1);
    view->openAskSheet();
    EXPECT_EQ(requests.size(), 1) << "an open sheet is not opened twice";
    // A reference into the list, good until the next request is appended, since growing the list
    // may move its elements. It is last used for the jump, before the second click on Ask.
    const ReaderAskRequest& request = requests[0];
    EXPECT_EQ(request.setId, QStringLiteral("s1"));
    EXPECT_EQ(request.fileHash, QStringLiteral("H"));
    EXPECT_EQ(request.fileName, view->title());
    EXPECT_EQ(request.conversationId.get(), std::nullopt);
    // The id is written through the first request and read back from the second one below. The
    // screen holds the value between the two sheets, so the chat goes on with the same
    // conversation.
    request.conversationId.set(QStringLiteral("c9"));
    ASSERT_TRUE(request.onJumpToPage);
    request.onJumpToPage(3);
    EXPECT_EQ(view->contentPane()->pdfReader()->currentPageIndex(), 2) << "pages count from 1";
    settleOrFail();
    EXPECT_EQ(view->contentPane()->pdfReader()->currentPageIndex(), 2) << "the reader stays on the cited page";
    EXPECT_TRUE(!view->askSheet() || !view->askSheet()->isVisible()) << "a jump closes the sheet";
    // Widgets passed to deleteLater() go when a deferred delete event is delivered. Sending those
    // events now makes sure that a closed sheet is really gone before Ask is clicked again, and
    // the second click has to build a new one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    view->askButton()->click();
    ASSERT_EQ(requests.size(), 2);
    EXPECT_EQ(requests[1].conversationId.get(), QStringLiteral("c9"));
}

// Separates what the screen decides from how it gets there: visibility has to change at once,
// while positions are compared after the motion has ended.
TEST_F(ReadingScreenTest, BarsThatMoveInAndOutComeToRestWhereTheScreenPutsThem)
{
    make();
    PdfStudySessionViewModel* session = model.get();
    auto view = open();
    view->show();
    session->markPagesSeen({10, 11, 12});
    session->updateReadingProgress(1.0);
    QWidget* area = view->finishBar()->parentWidget();
    const auto moving = [&] {
        for (auto* transition : area->findChildren<ReadingTransition*>())
            if (transition->isRunning())
                return true;
        return !area->findChildren<QWidget*>(QStringLiteral("motion.leaving")).isEmpty();
    };
    // The finish bar's own entrance has to be over first, or the motion seen after the selection
    // could be left from it.
    settle([&] { return !moving(); });

    // The finish bar leaves and the excerpt bar comes in; what shows is decided at once.
    session->setPendingSelection(PdfSelectionExcerpt{
        .selectedText = QStringLiteral("During mitosis the chromosomes line up along the middle of the cell, and then "
                                       "the spindle pulls them apart.")});
    EXPECT_TRUE(view->excerptBar()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->finishBar()->isVisibleTo(view.get()));
    EXPECT_TRUE(moving());
    settle([&] { return !moving(); });
    const QRect bar = view->excerptBar()->geometry();
    // QRect::bottom() is top + height - 1, so 1 is added to get the real lower edge. In an area
    // 720 high the bar ends at 704, which leaves the margin of 16.
    EXPECT_EQ(bar.bottom() + 1, area->height() - 16);
    EXPECT_EQ(bar.left(), 16);
    EXPECT_FALSE(view->excerptBar()->graphicsEffect()) << "no fade left behind";
    EXPECT_LT(view->narrationPanel()->geometry().bottom(), bar.top()) << "a two-line excerpt is not covered";

    session->setPendingSelection(std::nullopt);
    EXPECT_FALSE(view->excerptBar()->isVisibleTo(view.get()));
    settle([&] { return !moving(); });
    EXPECT_EQ(view->finishBar()->geometry().bottom() + 1, area->height() - 16);
    const QRect panel = view->narrationPanel()->geometry();
    // The padding is a lower limit for the panel's distance from the bottom, so the panel may sit
    // higher but not lower. The next check proves that it also clears the bar as it was actually
    // laid out.
    EXPECT_LE(panel.bottom() + 1, area->height() - view->narrationPanelBottomPadding());
    EXPECT_LT(panel.bottom(), view->finishBar()->geometry().top());
}

// Three separate screens one after the other. Assigning the new view destroys the earlier one
// together with its model, which is why the session pointer is taken afresh from each make().
TEST_F(ReadingScreenTest, WhatATaskWithoutAFileACompletedTaskAndTheModePickerShow)
{
    // No section read with a file: no My copy, no idle narration panel, and the failure stays in
    // the reader content rather than a banner.
    SubjectPlanTask bare = readingTask();
    // The task loses both marks of a section read with a file: its kind becomes a quiz and its
    // source references are emptied.
    bare.kind = PlanTaskKind::of(PlanTaskKindCase::quiz);
    bare.sourceRefs.clear();
    make(bare);
    PdfStudySessionViewModel* session = model.get();
    auto view = open();
    view->show();
    EXPECT_FALSE(view->contentModeControl());
    EXPECT_FALSE(view->narrationPanel()->isVisibleTo(view.get()));
    EXPECT_EQ(session->errorMessage(), QStringLiteral("This task has no associated PDF."));
    EXPECT_EQ(view->contentPane()->shown(), ReadingContentPane::Shown::pdfFailed);
    EXPECT_FALSE(view->errorBanner()->isVisibleTo(view.get()));

    // Picking the mode on show starts nothing; the other one switches.
    make();
    session = model.get();
    view = open();
    SorvelSegmentedControl* modes = view->contentModeControl();
    // Segment 0 is the PDF and segment 1 the OCR copy, as the modes checked after the clicks show.
    modes->segments()[0]->click();
    EXPECT_EQ(session->document().contentMode(), PlannedReadingContentMode::pdf);
    EXPECT_FALSE(session->document().isOcrLoading());
    modes->segments()[1]->click();
    EXPECT_EQ(session->document().contentMode(), PlannedReadingContentMode::ocr);
    settle([&] { return session->document().ocrBundle().has_value(); });
    // Set after the first load has ended. gMock tries the newest expectation first, so a fetch
    // from here on fails the test, and settling after the click gives a wrongly started one time
    // to show up.
    EXPECT_CALL(*uploads, fetchOcrBundle(_, _)).Times(0);
    modes->segments()[1]->click();
    settleOrFail();

    // Completed: the card, and neither rail nor bubble.
    make();
    session = model.get();
    view = open();
    view->show();
    EXPECT_CALL(*plan, completeTaskWithReceipt(_, _, _)).WillOnce([](auto&, auto&, auto&) {
        return std::optional(PlanTaskCompletionResult{});
    });
    // Completes directly, without the question about the time. The choice is the automatic one,
    // and the server answers without a plan.
    view->runCompletion(ReadingCompletionChoice::automatic(), false);
    settle([&] { return !session->isCompleting(); });
    ASSERT_TRUE(session->isCompleted());
    EXPECT_TRUE(view->completeCard()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->rail()->isVisibleTo(view.get()));
    EXPECT_FALSE(view->bubble()->isVisibleTo(view.get()));
}

// Covers where the bubble rests, what separates a click from a drag, and what outlives the screen.
// The dock is the stored place; the displayed centre can differ from it when something else lies
// there.
TEST_F(ReadingScreenTest, TheBubbleTogglesOnAClickAndKeepsItsDockAcrossScreens)
{
    make();
    PdfStudySessionViewModel* session = model.get();
    auto view = open();
    view->show();
    ActiveStudyBubble* bubble = view->bubble();
    const QSize area = bubble->parentWidget()->size();
    // The centre sits 36 from the right edge and 88% down, but no nearer than 36 to the bottom. In
    // an area 720 high, 633.6 is less than 684, so the percentage decides; below a height of 300
    // the limit takes over.
    const QPointF docked(area.width() - 36, std::min(area.height() * 0.88, area.height() - 36.0));
    EXPECT_EQ(bubble->dock().centre(QSizeF(area)), docked) << "by default on the right, 88% down";
    // The narration panel lies there: the bubble rests right above it, off the panel's controls.
    QWidget* panel = view->findChild<QWidget*>(QStringLiteral("reader.narration"));
    ASSERT_TRUE(panel && panel->isVisible());
    // The horizontal place is that of the dock, so making room for the panel moves the bubble
    // upwards and not sideways.
    EXPECT_EQ(bubble->displayedCentre().x(), docked.x());
    EXPECT_FALSE(bubble->geometry().intersects(panel->geometry()));
    EXPECT_LE(panel->geometry().top() - bubble->geometry().bottom(), 16) << "right above the panel";

    const bool pausedBefore = session->timer().isPaused();
    dragBubble(bubble, QPoint(3, 4)); // five points: still a click
    EXPECT_NE(session->timer().isPaused(), pausedBefore);
    EXPECT_EQ(bubble->isPaused(), session->timer().isPaused());
    EXPECT_FALSE(preferences->string(PreferenceKey{QLatin1String(ActiveStudyBubble::dockSideKey)})) << "a click stores no dock";

    const bool pausedAfterClick = session->timer().isPaused();
    // Starting 36 from the right edge, the pointer ends 24 from the left one whatever the width:
    // (w - 36) + (60 - w) = 24. The bubble then settles with its centre at 36, so it snaps to the
    // side and doesn't stay where it was dropped.
    dragBubble(bubble, QPoint(-area.width() + 60, -300));
    EXPECT_EQ(session->timer().isPaused(), pausedAfterClick) << "a drag never toggles";
    EXPECT_EQ(preferences->string(PreferenceKey{QLatin1String(ActiveStudyBubble::dockSideKey)}), QStringLiteral("left"));
    EXPECT_TRUE(bubble->dock().left);
    EXPECT_EQ(bubble->displayedCentre().x(), 36);
    // Read from the preferences and not from the bubble, so the comparison on the next screen
    // proves that the height was stored as well as the side.
    const double fraction = *preferences->number(PreferenceKey{QLatin1String(ActiveStudyBubble::dockTopPercentKey)});
    QTest::keyClick(bubble, Qt::Key_Space);
    EXPECT_NE(session->timer().isPaused(), pausedAfterClick) << "Space toggles as a click does";

    // A new screen (a new reading) finds the bubble where it was left.
    view.reset();
    make();
    auto again = open();
    again->show();
    EXPECT_TRUE(again->bubble()->dock().left);
    EXPECT_DOUBLE_EQ(again->bubble()->dock().topPercent, fraction);
    EXPECT_EQ(again->bubble()->displayedCentre().x(), 36);

    // A place stored by an earlier release under its old name is moved once and then read.
    again.reset();
    auto defaults = PreferencesFile::open(dir.filePath(QStringLiteral("legacy.json")));
    defaults->set(QStringLiteral("pelorn.activeStudyBubble.dockSide"), PreferenceValue::string(QStringLiteral("left")));
    // Constructing the store performs the move: the old key is already gone on the next line,
    // before a screen has been opened. The fixture's preferences are replaced before make(), so
    // the new session reads from this store.
    preferences = std::make_shared<UserDefaultsStore>(defaults);
    EXPECT_FALSE(defaults->object(QStringLiteral("pelorn.activeStudyBubble.dockSide")));
    make();
    auto migrated = open();
    EXPECT_TRUE(migrated->bubble()->dock().left);
}

// The timer rests above the answer card, as the card grows and shrinks, and goes back when it goes.
TEST_F(ReadingScreenTest, TheBubbleRestsAboveTheAnswerCard)
{
    cachePdf();
    answerCard = [&](const std::shared_ptr<ReaderAnswerSession>&, const QString&) -> QWidget* { return new QWidget; };
    make();
    auto view = open();
    view->resize(640, 700);
    view->show();
    ActiveStudyBubble* bubble = view->bubble();
    QWidget* card = view->answerCard();
    ASSERT_NE(card, nullptr);
    // Taken from where the bubble is displayed, not from its dock, as this is the place it must
    // return to once the card is gone.
    const QPointF docked = bubble->displayedCentre();
    const QSize area = bubble->parentWidget()->size();
    for (const int height : {200, 420, 120}) {
        // The card keeps 10 from the sides and the bottom. In an area 700 high, a card of 200
        // starts at 490 and the bubble's centre belongs at 490 - 12 - 24 = 454.
        const QRect occupied(10, area.height() - 10 - height, area.width() - 20, height);
        // The card tells the screen what it covers through a dynamic property. The bubble has to
        // follow within this call, since no events are processed before the check. The heights go
        // up and then down to cover both directions.
        card->setProperty(answerCardOccupiedRectProperty, occupied);
        EXPECT_EQ(bubble->displayedCentre(), QPointF(docked.x(), occupied.top() - 12 - 24)) << height;
        EXPECT_FALSE(bubble->geometry().intersects(occupied)) << height;
    }
    // An empty rectangle means that the card covers nothing, so the bubble returns to its starting
    // place.
    card->setProperty(answerCardOccupiedRectProperty, QRect());
    EXPECT_EQ(bubble->displayedCentre(), docked);
}

// Takes the whole path of Mark done with the learner's own minutes: the question, the checks on
// the field, the request, the optimistic plan, the server's plan and the step to the next task.
TEST_F(ReadingScreenTest, TheTimeQuestionSendsTheLearnersMinutesAndTheScreenSettlesOnTheServersPlan)
{
    SubjectPlanTask current = readingTask();
    current.effortPoints = 10;
    const SubjectPlanTask next = planTask("t2", "Chapter 3", PlanTaskStatusCase::todo, 10);
    make(current);
    PdfStudySessionViewModel* session = model.get();
    // The opener's plan stands at 15 of 20 points and the task is worth 10, so finishing it gives
    // 25 and reaches the goal before the server has answered.
    auto view = open({.currentSnapshot = planWith(20, 15, {current, next}), .nextTask = next});
    view->show();
    session->markPagesSeen({10, 11, 12});
    session->updateReadingProgress(1.0);

    // Never confirmed before: the question comes up, starting from the measured card.
    view->finishBar()->button()->click();
    ASSERT_TRUE(view->completionDialog());
    EXPECT_TRUE(view->completionDialog()->isVisible());
    ReadingCompletionSheet* sheet = view->completionSheet();
    EXPECT_EQ(sheet->selectedChoice(), ReadingCompletionChoice::automatic());
    sheet->cards()[2]->click();
    EXPECT_EQ(sheet->customText(), QStringLiteral("20")) << "the custom card starts from the planned minutes";
    EXPECT_EQ(sheet->selectedChoice(), ReadingCompletionChoice::timed(20));
    // The offered 20 is selected when the card is chosen, so typing replaces it. Without the
    // selection the field would hold both figures.
    QTest::keyClicks(sheet->customField(), QStringLiteral("12"));
    EXPECT_EQ(sheet->customText(), QStringLiteral("12")) << "what the learner types takes the offered figure's place";
    EXPECT_EQ(sheet->selectedChoice(), ReadingCompletionChoice::timed(12));
    // The question is asked once, as the sheet's title.
    qsizetype asked = 0;
    // A bool adds 0 or 1 to the count. Both kinds of text widget are searched, so a second copy of
    // the question drawn by the other kind would bring the sum to 2.
    for (const ThemedText* line : view->completionDialog()->findChildren<ThemedText*>())
        asked += line->isVisible() && line->text() == QStringLiteral("How long did this take?");
    for (const QLabel* line : view->completionDialog()->findChildren<QLabel*>())
        asked += line->isVisible() && line->text() == QStringLiteral("How long did this take?");
    EXPECT_EQ(asked, 1);
    sheet->customField()->clear();
    QTest::keyClicks(sheet->customField(), QStringLiteral("x"));
    EXPECT_FALSE(sheet->confirmButton()->isEnabled());
    EXPECT_EQ(sheet->customHint(), QStringLiteral("1–600 min"));
    sheet->customField()->clear();
    // Blanks around the number are accepted; the 45 checked in the request below comes from this
    // text.
    QTest::keyClicks(sheet->customField(), QStringLiteral(" 45 "));
    EXPECT_TRUE(sheet->confirmButton()->isEnabled());

    std::optional<CompletePlanTaskInput> sent;
    PlanTaskCompletionResult answer;
    SubjectPlanTask done = current;
    done.status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    answer.snapshot = planWith(20, 25, {done, next});
    // The expectation fixes the set and the task, leaves the input open and copies it, so that its
    // parts can be checked after the completion has settled.
    EXPECT_CALL(*plan, completeTaskWithReceipt(QStringLiteral("s1"), QStringLiteral("t1"), _))
        .WillOnce([&](auto&, auto&, auto& input) {
            sent = input;
            return std::optional(answer);
        });
    // Return in the field is Mark done, and goes no further (to a Mark done under the sheet).
    struct ReturnsSeen : QObject {
        int seen = 0;
        // A key event that a child leaves unaccepted is passed on to its parent, so a filter on
        // the sheet sees the Return that the field lets through. Returning false keeps the filter
        // a mere observer.
        bool eventFilter(QObject*, QEvent* event) override
        {
            seen += event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return;
            return false;
        }
    } around;
    sheet->installEventFilter(&around);
    QTest::keyClick(sheet->customField(), Qt::Key_Return);
    EXPECT_EQ(around.seen, 0) << "Return passed on past the field";
    settle([&] { return completedPlans.size() == 2; });
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->actualMinutes, 45);
    EXPECT_EQ(sent->evidence->timerSource, QStringLiteral("user_entered"));
    // Confirming the question is remembered in the preferences, under the key that marks the time
    // as confirmed once.
    EXPECT_TRUE(preferences->boolValue(PreferenceKey{readingCompletionTimeConfirmedKey()}));

    // First the plan with the task done at once, then the server's.
    EXPECT_EQ(completedPlans[0]->today.completedEffortPoints, 25);
    EXPECT_EQ(completedPlans[0]->tasks[0].status.value, PlanTaskStatusCase::done);
    EXPECT_EQ(completedPlans[1], answer.snapshot);
    ASSERT_TRUE(view->dailyGoalCelebration()) << "20 of 20 points: today's goal is reached";
    EXPECT_EQ(view->dailyGoalCelebration()->nextTask->id, QStringLiteral("t2"));
    EXPECT_EQ(view->celebrationView()->progressText(), QStringLiteral("30 / 40 min today"));
    EXPECT_TRUE(view->completeCard()->isVisibleTo(view.get()));
    EXPECT_EQ(view->completeCard()->detailText(), QStringLiteral("Up next: Chapter 3"));

    view->celebrationView()->keepGoingButton()->click();
    // Keep going does two things: it hands the next task to the opener and takes the celebration
    // away, so the screen isn't left under it.
    EXPECT_EQ(opened, QStringList{QStringLiteral("t2")});
    EXPECT_FALSE(view->dailyGoalCelebration());
    EXPECT_FALSE(view->celebrationView()->isVisible());
}

// Minutes typed into the Custom field count whichever way the keyboard came into it: Tab and
// Backtab choose the custom card as a click on it does (the offered figure chosen whole, so what is
// typed takes its place), and Mark done sends what was typed, not the tracked time.
TEST_F(ReadingScreenTest, MinutesTypedIntoTheCustomFieldCountHoweverTheKeyboardCameThere)
{
    // The planned 20 minutes differ from the 12 typed below, so a figure sent from the wrong card
    // would be noticed.
    SubjectPlanTask task = readingTask();
    task.recommendedMinutes = 20;
    const struct {
        const char* name;
        Qt::Key key;
        const char* from;
    } ways[] = {
        {"Tab from the planned card", Qt::Key_Tab, "reader.completion.planned"},
        {"Backtab from Cancel", Qt::Key_Backtab, "reader.markDone.cancel"},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        std::optional<ReadingCompletionChoice> sent;
        // The sheet is tested by itself, without a reading screen, and the confirmed choice is
        // caught directly from its callback.
        ReadingCompletionSheet sheet(task, {.onConfirm = [&](ReadingCompletionChoice choice) { sent = choice; }});
        sheet.reset(2);
        sheet.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
        sheet.activateWindow();
        auto* from = sheet.findChild<QWidget*>(QString::fromLatin1(way.from));
        ASSERT_NE(from, nullptr);
        from->setFocus(Qt::OtherFocusReason);
        // Each press goes to whatever has the focus at that time, so the real tab order is walked.
        // The limit of 8 turns an order that never reaches the field into a failure instead of an
        // endless loop.
        for (int presses = 0; presses < 8 && QApplication::focusWidget() != sheet.customField(); ++presses)
            QTest::keyClick(QApplication::focusWidget(), way.key, way.key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
        ASSERT_EQ(QApplication::focusWidget(), sheet.customField()) << "the keyboard never reached the field";
        EXPECT_TRUE(sheet.isCustomCardActive()) << "the field reached, its card is not the chosen one";
        QTest::keyClicks(sheet.customField(), QStringLiteral("12"));
        EXPECT_EQ(sheet.customText(), QStringLiteral("12"));
        // Return in the field confirms, so the choice is sent without the focus leaving the field.
        QTest::keyClick(sheet.customField(), Qt::Key_Return);
        ASSERT_TRUE(sent);
        EXPECT_EQ(*sent, ReadingCompletionChoice::timed(12)) << "the tracked time counted instead of the typed minutes";
    }
}

// The finished card and the day's goal tell the minutes the completion sent, which the plan is
// credited with: the learner's own or the planned ones, as chosen, not the task's planned minutes
// whatever was chosen.
TEST_F(ReadingScreenTest, TheFinishedReadingTellsTheMinutesTheLearnerChose)
{
    const struct {
        const char* name;
        int card;
        const char* typed;
        qint64 minutes;
    } cases[] = {{"their own 45 minutes", 2, "45", 45}, {"their own minute", 2, "1", 1}, {"the planned time", 1, nullptr, 20}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The wait below looks for two reported plans, so those of the previous case must go first
        // or it would end at once.
        completedPlans.clear();
        SubjectPlanTask current = readingTask();
        current.effortPoints = 10;
        make(current);
        PdfStudySessionViewModel* session = model.get();
        auto view = open({.currentSnapshot = planWith(20, 15, {current})});
        view->show();
        session->markPagesSeen({10, 11, 12});
        session->updateReadingProgress(1.0);
        view->finishBar()->button()->click();
        ReadingCompletionSheet* sheet = view->completionSheet();
        ASSERT_TRUE(sheet);
        sheet->cards()[c.card]->click();
        if (c.typed) {
            sheet->customField()->clear();
            QTest::keyClicks(sheet->customField(), QString::fromLatin1(c.typed));
        }
        std::optional<CompletePlanTaskInput> sent;
        SubjectPlanTask done = current;
        done.status = PlanTaskStatus::of(PlanTaskStatusCase::done);
        PlanTaskCompletionResult answer;
        answer.snapshot = planWith(20, 25, {done});
        // Answers a single call. The expectation is verified and cleared at the end of each case,
        // so the next case begins with one of its own.
        EXPECT_CALL(*plan, completeTaskWithReceipt(QStringLiteral("s1"), QStringLiteral("t1"), _))
            .WillOnce([&](auto&, auto&, auto& input) {
                sent = input;
                return std::optional(answer);
            });
        sheet->confirmButton()->click();
        settle([&] { return completedPlans.size() == 2; });
        ASSERT_TRUE(sent);
        // Minutes the learner entered travel in actualMinutes; with another card that is empty and
        // the figure is taken from the evidence. The fallback of -1 matches no case, so a request
        // without minutes fails.
        const qint64 told = sent->actualMinutes ? *sent->actualMinutes : sent->evidence->minutesSpent.value_or(-1);
        EXPECT_EQ(told, c.minutes) << "what was sent";
        const QString toward = QStringLiteral("+%1 min toward today's plan").arg(c.minutes);
        EXPECT_EQ(view->completeCard()->minutesText(), toward);
        ASSERT_TRUE(view->dailyGoalCelebration());
        EXPECT_EQ(view->celebrationView()->towardText(), toward);
        ::testing::Mock::VerifyAndClearExpectations(plan.get());
    }
}

// In each case the optimistic plan reaches the goal, 15 + 10 = 25 of 20 points, and the
// celebration appears at once. The server's answer then decides whether it stays.
TEST_F(ReadingScreenTest, TheServersAnswerConfirmsWithdrawsOrKeepsTheOptimisticResult)
{
    SubjectPlanTask current = readingTask();
    current.effortPoints = 10;
    const SubjectPlanTask next = planTask("t2", "Chapter 3", PlanTaskStatusCase::todo, 10);
    SubjectPlanTask done = current;
    done.status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    struct Case {
        const char* name;
        std::optional<SubjectPlanSnapshot> server;
        bool celebrates;
        QString detail;
    };
    // A target of 40 withdraws the celebration, since 25 falls short of it. The next task is
    // looked for after the finished one, so the order {next, done} leaves nothing to go on to.
    // Without a plan in the answer the celebration stays, but the card ends on "Reading complete"
    // although the opener named a next task.
    const Case cases[] = {
        {"goal met", planWith(20, 25, {done, next}), true, "Up next: Chapter 3"},
        {"goal unmet on the server", planWith(40, 25, {done, next}), false, "Up next: Chapter 3"},
        {"no plan in the answer", std::nullopt, true, "Reading complete"},
        {"nothing left after this task", planWith(20, 25, {next, done}), true, "Reading complete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        completedPlans.clear();
        make(current);
        PdfStudySessionViewModel* session = model.get();
        auto view = open({.currentSnapshot = planWith(20, 15, {current, next}), .nextTask = next});
        PlanTaskCompletionResult answer;
        answer.snapshot = c.server;
        EXPECT_CALL(*plan, completeTaskWithReceipt(_, _, _)).WillOnce([&](auto&, auto&, auto&) {
            return std::optional(answer);
        });
        view->runCompletion(ReadingCompletionChoice::automatic(), false);
        // No events have been processed since runCompletion(), so the celebration and the
        // completed state must already be set when that call returns.
        EXPECT_TRUE(view->dailyGoalCelebration()) << "shown at once on the optimistic plan";
        EXPECT_TRUE(session->isCompleted());
        settle([&] { return !session->isCompleting(); });
        EXPECT_EQ(view->dailyGoalCelebration().has_value(), c.celebrates);
        // The optimistic plan is reported in each case, and a second report follows only when the
        // answer holds a plan.
        EXPECT_EQ(completedPlans.size(), c.server ? 2 : 1);
        EXPECT_EQ(view->completeCard()->detailText(), c.detail);
        // The card shows Done just when there is no next task to offer.
        EXPECT_EQ(view->completeCard()->doneButton()->isVisibleTo(view->completeCard()),
                  c.detail == QStringLiteral("Reading complete"));
        if (c.celebrates) {
            EXPECT_EQ(view->dailyGoalCelebration()->nextTask, view->completedNextTask())
                << "the celebration offers the card's next task";
        }
    }
}

// Mark done: the keyboard goes to what the learner does next, ringed, whichever answer comes
// last: the day's goal when it is met (and stays met on the server), else the finished card's
// next task or Done; never left behind under the goal's scrim or on the reader's Back.
TEST_F(ReadingScreenTest, AFinishedReadingGivesTheKeyboardToItsNextStep)
{
    SubjectPlanTask current = readingTask();
    current.effortPoints = 10;
    const SubjectPlanTask next = planTask("t2", "Chapter 3", PlanTaskStatusCase::todo, 10);
    SubjectPlanTask done = current;
    done.status = PlanTaskStatus::of(PlanTaskStatusCase::done);
    struct Case {
        const char* name;
        qint64 target;
        QList<SubjectPlanTask> after;
        const char* takes;
    };
    // The points after completion are 25 in each case, so a target of 20 is met and one of 60 is
    // not. The order of the tasks decides whether one follows. The last column is the object name
    // of the button that should end up with the focus.
    const Case cases[] = {
        {"the goal met, a task next", 20, {done, next}, "reader.dailyGoal.keepGoing"},
        {"the goal met, nothing next", 20, {next, done}, "reader.dailyGoal.backHome"},
        {"the goal short, a task next", 60, {done, next}, "reader.complete.next"},
        {"the goal short, nothing next", 60, {next, done}, "reader.complete.done"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        make(current);
        PdfStudySessionViewModel* session = model.get();
        auto view = open({.currentSnapshot = planWith(c.target, 15, {current, next}), .nextTask = next});
        view->show();
        view->activateWindow();
        // QApplication::focusWidget() is null while no window of the application is active, so the
        // test waits for this before it looks at the focus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
        auto* back = view->findChild<QWidget*>(QStringLiteral("reader.back"));
        ASSERT_NE(back, nullptr);
        // The focus starts on the reader's Back, as after a click there, so finding it on the next
        // step proves that the screen moved it.
        back->setFocus(Qt::MouseFocusReason);
        PlanTaskCompletionResult answer;
        answer.snapshot = planWith(c.target, 25, c.after);
        EXPECT_CALL(*plan, completeTaskWithReceipt(_, _, _)).WillOnce([&](auto&, auto&, auto&) { return std::optional(answer); });
        view->runCompletion(ReadingCompletionChoice::automatic(), false);
        settle([&] { return !session->isCompleting(); });
        const QWidget* focus = QApplication::focusWidget();
        // The lambda writes each widget it looks at into `focus`, so the failure message and the
        // ring check below refer to the last one seen.
        EXPECT_TRUE(processEventsUntil([&] { return (focus = QApplication::focusWidget()) && focus->objectName() == c.takes; }))
            << "on " << (focus ? focus->objectName().toStdString() : "nothing");
        EXPECT_TRUE(focus && KeyboardConventions::hasRing(focus));
    }
}

TEST_F(ReadingScreenTest, AFailedCompletionRestoresTheOpenersPlanAndShowsTheError)
{
    cachePdf();
    SubjectPlanTask current = readingTask();
    current.effortPoints = 10;
    const SubjectPlanTask next = planTask("t2", "Chapter 3", PlanTaskStatusCase::todo, 10);
    const SubjectPlanSnapshot original = planWith(20, 15, {current, next});
    make(current);
    PdfStudySessionViewModel* session = model.get();
    auto view = open({.currentSnapshot = original, .nextTask = next});
    view->show();
    // Waits for the file, so that the reader has something to show and the failure of the
    // completion goes to the banner. For a task without a file the message stays in the content
    // pane.
    settle([&] { return session->document().pdfPath().has_value(); });
    // The return type has to be written out: a lambda that just throws would otherwise be deduced
    // to return void and would not fit the mocked method.
    EXPECT_CALL(*plan, completeTaskWithReceipt(_, _, _)).WillOnce([](auto&, auto&, auto&) -> std::optional<PlanTaskCompletionResult> {
        throw Error(QStringLiteral("offline"));
    });
    view->runCompletion(ReadingCompletionChoice::automatic(), false);
    EXPECT_TRUE(view->completeCard()->isVisibleTo(view.get())) << "the card shows while saving";
    settle([&] { return completedPlans.size() == 2; });
    // The rollback reports the opener's whole plan again, not a plan with the task's points taken
    // off, so nothing of the optimistic change can stay behind.
    EXPECT_EQ(completedPlans[1], original);
    EXPECT_FALSE(view->dailyGoalCelebration());
    EXPECT_FALSE(view->completedNextTask());
    EXPECT_FALSE(view->completeCard()->isVisibleTo(view.get()));
    ASSERT_TRUE(view->errorBanner()->isVisibleTo(view.get()));
    EXPECT_EQ(view->errorBanner()->message(), QStringLiteral("Couldn't save completion. Try again."));
    QTest::mouseClick(view->errorBanner(), Qt::LeftButton);
    EXPECT_FALSE(session->errorMessage());
    EXPECT_FALSE(view->errorBanner()->isVisibleTo(view.get()));

    // Never confirmed before: marking done again asks, and cancelling sends nothing.
    session->markPagesSeen({10, 11, 12});
    session->updateReadingProgress(1.0);
    EXPECT_CALL(*plan, completeTaskWithReceipt(_, _, _)).Times(0);
    // runCompletion() above went round the question, so no time has been confirmed yet and this
    // path has to ask.
    view->beginMarkDone();
    ASSERT_TRUE(view->completionSheet());
    view->completionSheet()->cancelButton()->click();
    settleOrFail();
    EXPECT_FALSE(session->isCompleted());
}

// A map read is saved as a plan activity and not as a completed task. Its own bar takes the finish
// bar's place and changes from Mark done to the saved card once the server has answered.
TEST_F(ReadingScreenTest, ABookMapReadShowsTheMapBarInsteadOfTheFinishBar)
{
    std::optional<PlanActivityResult> heard;
    makeMapRead([&](const PlanActivityResult& result) { heard = result; });
    PdfStudySessionViewModel* session = model.get();
    EXPECT_FALSE(session->timerStorageKey()) << "a map read keeps no timer";
    auto view = open();
    ASSERT_TRUE(view->mapBar());
    EXPECT_FALSE(view->narrationPanel()->isVisibleTo(view.get())) << "no narration panel while idle";
    session->markPagesSeen({10, 11, 12});
    session->updateReadingProgress(1.0);
    EXPECT_FALSE(view->finishBar()->isVisibleTo(view.get()));
    EXPECT_EQ(view->mapBar()->shown(), MapReadBar::Shown::finishBar);
    EXPECT_CALL(*plan, recordPlanActivity(QStringLiteral("s1"), _)).WillOnce([](auto&, auto&) { return PlanActivityResult{}; });
    view->mapBar()->findChild<SorvelButton*>(QStringLiteral("reader.markDone"))->click();
    // The result handed to onSaved shows that the save has gone through; the saved card is
    // expected from then on.
    settle([&] { return heard.has_value(); });
    EXPECT_EQ(view->mapBar()->shown(), MapReadBar::Shown::savedCard);
    view->mapBar()->findChild<SorvelButton*>(QStringLiteral("reader.mapRead.back"))->click();
    EXPECT_EQ(dismissals, 1);
}

// A section read from the Book map with pages jumped past says, as a plan reading does, why Mark
// done has not come and which pages are still to see.
TEST_F(ReadingScreenTest, ABookMapReadSaysWhyMarkDoneHasNotCome)
{
    // An empty callback is enough, as this read is never marked done.
    makeMapRead({});
    PdfStudySessionViewModel* session = model.get();
    auto view = open();
    view->show();
    // Page 9 lies just before the section's pages 10 to 12, so no page of the range has been seen
    // although the progress says that the end is reached. That gap is what the hint explains.
    session->markPagesSeen({9});
    session->updateReadingProgress(1.0);
    auto* hint = view->findChild<QWidget*>(QStringLiteral("reader.finishHint"));
    ASSERT_NE(hint, nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return hint->isVisible(); })) << "the hint shows at the end of a map read";
    auto* text = view->findChild<ThemedText*>(QStringLiteral("reader.finishHint.text"));
    ASSERT_NE(text, nullptr);
    EXPECT_TRUE(text->text().startsWith(QStringLiteral("Mark done comes once every page of this reading has been on screen.")))
        << text->text().toStdString();
    EXPECT_EQ(view->mapBar()->shown(), MapReadBar::Shown::nothing);
}

// Mark done of a map read pressed by the keyboard: the saved card's way back to the map takes the
// keyboard from the finish bar that went, its ring round it.
TEST_F(ReadingScreenTest, AMapReadMarkedDoneByTheKeyboardLeavesItOnTheWayBack)
{
    std::optional<PlanActivityResult> heard;
    makeMapRead([&](const PlanActivityResult& result) { heard = result; });
    PdfStudySessionViewModel* session = model.get();
    auto view = open();
    view->show();
    view->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(view.get()));
    session->markPagesSeen({10, 11, 12});
    session->updateReadingProgress(1.0);
    auto* markDone = view->mapBar()->findChild<SorvelButton*>(QStringLiteral("reader.markDone"));
    // The bar comes in with the finished reading, so the button must be on the screen before it
    // can be given the focus.
    ASSERT_TRUE(processEventsUntil([&] { return markDone->isVisible(); }));
    markDone->setFocus(Qt::TabFocusReason);
    ASSERT_TRUE(markDone->hasFocus());
    EXPECT_CALL(*plan, recordPlanActivity(QStringLiteral("s1"), _)).WillOnce([](auto&, auto&) { return PlanActivityResult{}; });
    QTest::keyClick(markDone, Qt::Key_Space);
    settle([&] { return heard.has_value(); });
    ASSERT_EQ(view->mapBar()->shown(), MapReadBar::Shown::savedCard);
    auto* back = view->mapBar()->findChild<SorvelButton*>(QStringLiteral("reader.mapRead.back"));
    // The finish bar disappears with the button that had the focus. The focus may be moved after
    // the result has arrived, so events are processed until it lands on the way back.
    EXPECT_TRUE(processEventsUntil([&] { return back->hasFocus(); }))
        << "on " << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "nothing");
    EXPECT_TRUE(KeyboardConventions::hasRing(back));
}
