/*
 * Runs the quiz results screen and its parts as live widgets against a scripted repository and a
 * fetcher that records its requests. One sample attempt, built by `completion()`, feeds most
 * tests; they show it, then read it again or hand the widgets an altered copy. Replies have to be
 * scripted before a widget is built or told to reload, since that is when it asks for them.
 * Results arrive through the event loop, so tests wait on a condition before they check what is
 * shown. Whether a widget was kept or made again is judged by pointers that turn null when it is
 * destroyed.
 */
#include "QuizzesFakes.h"
#include "SorvelDesignSystem/Support/Keyboard/FocusRing.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizOptionNote.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsAnswers.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsSummary.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsObjectivesPanel.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsImages.h"
#include "SorvelFeatureQuizzes/QuizResults/QuizResultsViewModel.h"
#include "SorvelFeatureQuizzes/QuizResultsView.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "support/TestSupport.h"
#include "support/Settle.h"

#include <QAbstractButton>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QLayout>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

using namespace sorvel;
using namespace sorvel::testing;

namespace quiz_results_view_tests {

namespace {

const QuizCompletionReference reference{QStringLiteral("set-1"), QStringLiteral("event-1")};
// Lower case matters: the fake repository looks addresses up by the exact string, so a lookup with
// the upper-case form would find none.
const QString figureHash = QString(64, QLatin1Char('a'));

QByteArray png()
{
    // A new QImage has undefined pixels, so it is filled before it is saved. The buffer writes
    // straight into `bytes` and has to be open for writing first.
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// A single choice answered wrong with notes, and a photographed long answer with its grade.
QuizCompletionResults completion(const QString& photoUrl)
{
    QuizCompletionResults results;
    results.completionEventId = reference.completionEventId;
    results.completedAt = QStringLiteral("2026-09-10T12:00:00.250Z");
    results.quiz.id = QStringLiteral("quiz");
    results.quiz.name = QStringLiteral("Cell biology");
    QuizQuestion::MCQSingle choice;
    choice.id = QStringLiteral("q1");
    choice.question = QStringLiteral("Which organelle makes ATP?");
    // The order of the options is also the order in which the answers test expects their notes:
    // right, wrong, none.
    choice.options = {"Mitochondrion", "Ribosome", "Nucleus"};
    // The right answer is named by its text, so it has to match one of the option strings exactly.
    choice.correctAnswer = QStringLiteral("Mitochondrion");
    choice.optionReasons = QList<QuizOptionReason>{{"Mitochondrion", "It runs respiration."},
                                                   {"Ribosome", "It builds proteins."},
                                                   {"Nucleus", "   "}};
    // One hash under two image ids, differing only in case: the screen is expected to treat the
    // pair as a single figure.
    choice.figures = QList<QuizFigure>{{.imageId = "i1", .hash = figureHash.toUpper()}, {.imageId = "i2", .hash = figureHash}};
    QuizQuestion::LongAnswer essay;
    essay.id = QStringLiteral("q2");
    essay.question = QStringLiteral("Explain osmosis.");
    essay.modelAnswer = QStringLiteral("Water moves across a membrane.");
    // Both questions stay in the quiz even when a test removes an answer; that is how a question
    // comes to count as unanswered.
    results.quiz.questions = QList<QuizQuestion>{choice, essay};
    QuizAttemptImageAnswerSource photo;
    photo.imageUrl = photoUrl;
    photo.interpretedAnswer = QStringLiteral("water goes through");
    // The typed answer is empty because the answer came as a photo; what was read from it travels
    // in `answerSource`.
    QuizAttemptAnswerRecord written{.questionId = QStringLiteral("q2"), .userAnswer = QuizAttemptUserAnswer::text("")};
    written.answerSource = QuizAttemptAnswerSource::image(photo);
    // 7.5 of 10 gives the essay 0.75 of its question, the share the summary test builds its
    // percentage on.
    written.grading = LongAnswerGrade{.score = 7.5, .maxScore = 10, .scoreSource = QStringLiteral("ai"),
                                      .feedback = QStringLiteral("Mention the gradient.")};
    // The essay's record has to stay last: tests regrade it as `answers[1]` and drop it with
    // `removeLast()`.
    results.answers = {QuizAttemptAnswerRecord{.questionId = "q1", .userAnswer = QuizAttemptUserAnswer::options({"Ribosome"})},
                       written};
    return results;
}

// Widgets added to a shown layout show on the next turn of the event loop.
void settle() { settleOrFail(); }

// Gathers the text of each label that would be visible if `root` were, so labels on a hidden tab
// are left out. Tests call `contains` on the list, which matches a whole label and not a part of
// one: "1." is not found in "1.5".
QStringList texts(QWidget* root)
{
    settle();
    QStringList shown;
    for (const ThemedText* text : root->findChildren<ThemedText*>())
        if (text->isVisibleTo(root))
            shown << text->text();
    return shown;
}

// GoogleTest makes a new fixture object for each test, so scripts, recorded requests and the
// `backs` count start afresh.
class QuizResultsScreen : public ::testing::Test {
protected:
    // Scripts the replies, builds the view and returns once the objectives have arrived. The
    // fixture keeps ownership of the returned view. A timeout is reported with EXPECT because
    // ASSERT can't be used in a function that returns a value.
    QuizResultsView* show(const QString& photoUrl, bool allowLoopback = false)
    {
        // A queue with one reply repeats it, so each later reload reads the same completion until
        // a test replaces the script.
        repository->completions = {{QuizCompletionReadResult::available(completion(photoUrl))}};
        QuizCompletionObjectives objectives;
        objectives.status = QuizCompletionObjectives::Status::settled;
        objectives.assessed = {{.loId = "lo1", .text = "Describe respiration"}};
        repository->objectives = {{QuizCompletionObjectivesResult::available(objectives)}};
        // A plain http address on the loopback host: refused unless `allowLoopback` is set.
        // Nothing has to listen there, as the fetcher answers by itself.
        repository->figureUrls[figureHash] = QStringLiteral("http://127.0.0.1:9/figure.png");
        // The fetcher answers every address with this one body, so the photo and the figure both
        // decode to the same picture.
        fetcher->body = png();
        view = std::make_unique<QuizResultsView>(QuizResultsInputs{
            .repository = repository,
            .reference = reference,
            .onBackToTasks = [this] { ++backs; },
            .imageSource = {.fetcher = fetcher, .allowLoopbackHttp = allowLoopback},
        });
        view->resize(700, 900);
        view->show();
        EXPECT_TRUE(processEventsUntil([this] { return view->viewModel()->objectives().has_value(); }));
        return view.get();
    }

    // Shared with the view, so a test can change the script or read the recorded requests while
    // the view is using them.
    std::shared_ptr<ScriptedQuizzesRepository> repository = std::make_shared<ScriptedQuizzesRepository>();
    std::shared_ptr<RecordingUrlFetcher> fetcher = std::make_shared<RecordingUrlFetcher>();
    std::unique_ptr<QuizResultsView> view;
    int backs = 0;
};

} // namespace

// Follows the sample attempt to the summary tab, which is the one shown without a call to
// `setTab`.
TEST_F(QuizResultsScreen, SummaryShowsScoreCountsAndObjectives)
{
    QuizResultsView* screen = show(QStringLiteral("https://cdn.example/photo.png"));
    const QStringList shown = texts(screen);
    EXPECT_TRUE(shown.contains("Cell biology"));
    // The wrong choice scores 0, the essay 0.75 of 1: 37.5 percent.
    EXPECT_TRUE(shown.contains("38%")) << shown.join(" | ").toStdString();
    EXPECT_TRUE(shown.contains("Quiz complete"));
    EXPECT_TRUE(shown.contains("1 objective assessed"));
    EXPECT_NE(screen->findChild<QWidget*>("quiz.results.objective.lo1"), nullptr);
    // The click runs `onBackToTasks` before it returns, so the count can be checked without
    // waiting.
    screen->findChild<QAbstractButton*>("quizResults.backToTasks")->click();
    EXPECT_EQ(backs, 1);
}

// A question the attempt left unanswered is no wrong answer: the card counts only the one answered
// wrong, and a line under it says how many were left.
TEST_F(QuizResultsScreen, AQuestionLeftUnansweredIsToldApartFromTheWrongOnes)
{
    // The view is built here and not by `show()`, which would script the full attempt with both
    // answers.
    QuizCompletionResults skipped = completion(QStringLiteral("https://cdn.example/photo.png"));
    skipped.answers.removeLast();
    repository->completions = {{QuizCompletionReadResult::available(skipped)}};
    repository->objectives = {{QuizCompletionObjectivesResult::available(QuizCompletionObjectives{})}};
    view = std::make_unique<QuizResultsView>(QuizResultsInputs{.repository = repository, .reference = reference});
    view->resize(700, 900);
    view->show();
    // Waits for the result alone, as the labels checked below come from the completion and not
    // from the objectives.
    ASSERT_TRUE(processEventsUntil([this] { return view->viewModel()->result().has_value(); }));
    const QStringList shown = texts(view.get());
    EXPECT_TRUE(shown.contains("1 question left unanswered: the score counts it as 0.")) << shown.join(" | ").toStdString();
    // Two questions, one wrong answer and one missing: the count has to be 1, where counting every
    // question without marks would give 2.
    EXPECT_EQ(QuizResultsScore::of(skipped).wrong, 1) << "only the choice answered wrong";
}

// Checks one answers tab from its labels down to the requests it caused: marks and notes for the
// choice, then the figure, then the photo.
TEST_F(QuizResultsScreen, AnswersShowMarksNotesPhotoAndFeedback)
{
    QuizResultsView* screen = show(QStringLiteral("https://cdn.example/photo.png"));
    // The tab has to be switched before the labels are gathered, because `texts()` passes over
    // those that are hidden.
    screen->setTab(QuizCompletionTab::answers);
    const QStringList shown = texts(screen);
    for (const char* expected : {"1.", "2.", "Your answer", "Correct", "Incorrect", "Why this is right", "Why this is wrong",
                                 "Photo answer", "Interpreted from image", "Score: 7.5 / 10", "Source: ai", "Feedback",
                                 "Model answer"})
        EXPECT_TRUE(shown.contains(QString::fromUtf8(expected))) << expected;

    // One entry for each option, in the order of the widgets. An empty optional stands for an
    // option whose widget is there but has nothing to say.
    QList<std::optional<QuizOptionNote>> notes;
    for (const QuizOptionReasonNote* note : screen->findChildren<QuizOptionReasonNote*>())
        notes << note->note();
    using Note = QuizOptionNote;
    EXPECT_EQ(notes, (QList<std::optional<Note>>{
                         Note{Note::Verdict::right, Note::Tone::success, "It runs respiration."},
                         Note{Note::Verdict::wrong, Note::Tone::danger, "It builds proteins."},
                         std::nullopt, // a blank reason has no note
                     }));
    // The figure listed twice (once upper-case) shows once; its http address is refused.
    const auto figures = screen->findChildren<QuizResultsFigure*>();
    // Stops the test here on a wrong count, since `first()` must not be called on an empty list.
    ASSERT_EQ(figures.size(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return figures.first()->isUnavailable(); }));
    // The https photo is fetched and decoded.
    auto* photo = screen->findChild<QuizRemoteImage*>("quiz.results.photo");
    ASSERT_NE(photo, nullptr);
    EXPECT_TRUE(processEventsUntil([&] { return photo->hasImage(); }));
    // Exactly one request: the photo was asked for once, and the refused figure address never
    // reached the fetcher.
    EXPECT_EQ(fetcher->requestedUrls(), (QList<QUrl>{QUrl("https://cdn.example/photo.png")}));
}

// Checks the refusal from both ends: the widget counts no fetch and the fetcher records no
// request.
TEST_F(QuizResultsScreen, AnHttpPhotoIsNeverRequested)
{
    QuizResultsView* screen = show(QStringLiteral("http://cdn.example/photo.png"));
    screen->setTab(QuizCompletionTab::answers);
    auto* photo = screen->findChild<QuizRemoteImage*>("quiz.results.photo");
    ASSERT_NE(photo, nullptr);
    // Checked with no wait after the tab switch: the refusal has to show at once and not after a
    // failed load.
    EXPECT_EQ(photo->placeholderText(), "Photo preview unavailable");
    EXPECT_EQ(photo->fetchCount(), 0);
    // Gives a request or a decoded image that comes late the chance to turn up before the last two
    // checks.
    settle();
    EXPECT_FALSE(photo->hasImage());
    EXPECT_TRUE(fetcher->requestedUrls().isEmpty());
}

// Uses the same figure address that the answers test sees refused; only the `allowLoopback`
// argument differs.
TEST_F(QuizResultsScreen, LoopbackFiguresLoadOnlyWhenATestAllowsThem)
{
    QuizResultsView* screen = show(QStringLiteral("https://cdn.example/photo.png"), true);
    screen->setTab(QuizCompletionTab::answers);
    const auto figures = screen->findChildren<QuizResultsFigure*>();
    ASSERT_EQ(figures.size(), 1);
    ASSERT_TRUE(processEventsUntil([&] { return figures.first()->image()->hasImage(); }));
    EXPECT_EQ(figures.first()->url(), QUrl("http://127.0.0.1:9/figure.png"));
}

TEST_F(QuizResultsScreen, ActivationReloadsAndKeepsTheTab)
{
    QuizResultsView* screen = show(QStringLiteral("https://cdn.example/photo.png"));
    screen->setTab(QuizCompletionTab::answers);
    // The generation rises by one with a reload. Comparing it before and after proves that a new
    // read was begun, which the unchanged contents could not show.
    const qint64 before = screen->viewModel()->generation();
    screen->applicationBecameActive();
    EXPECT_EQ(screen->viewModel()->generation(), before + 1);
    ASSERT_TRUE(processEventsUntil([&] { return screen->viewModel()->objectives().has_value(); }));
    EXPECT_EQ(screen->tab(), QuizCompletionTab::answers);
    EXPECT_NE(screen->findChild<QWidget*>("quiz.results.answers"), nullptr);
}

// A read that brings the same result keeps every answer card, its figures and photo (nothing is
// fetched again); one that changes a grade makes that card alone again.
TEST_F(QuizResultsScreen, AReadAgainKeepsTheAnswerCardsThatShowTheSame)
{
    using namespace std::chrono_literals;
    QuizResultsView* screen = show(QStringLiteral("https://cdn.example/photo.png"));
    screen->setTab(QuizCompletionTab::answers);
    // A QPointer turns null when its widget is destroyed. Looking the name up again would not do,
    // as a card made again carries the same name.
    const QPointer<QuizRemoteImage> photo = screen->findChild<QuizRemoteImage*>("quiz.results.photo");
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return photo->hasImage(); }, 30s));
    const QPointer<QWidget> panel = screen->findChild<QWidget*>("quiz.results.answers");
    const QPointer<QWidget> choice = screen->findChild<QWidget*>("quiz.results.card.q1");
    const QPointer<QWidget> essay = screen->findChild<QWidget*>("quiz.results.card.q2");
    ASSERT_TRUE(panel && choice && essay);
    // Both counts are taken after the photo has loaded, so a later difference can only come from
    // reading again.
    const qsizetype widgets = panel->findChildren<QWidget*>().size();
    const qsizetype fetches = fetcher->requestedUrls().size();
    // Reads once more and waits until that read has ended. A failed ASSERT in here leaves only the
    // lambda, not the test.
    const auto readAgain = [&] {
        const qint64 before = screen->viewModel()->generation();
        screen->applicationBecameActive();
        ASSERT_TRUE(processEventsUntil(
            [&] { return screen->viewModel()->generation() > before && !screen->viewModel()->isLoading(); }, 30s));
        // Widgets dropped with `deleteLater()` live on until this event is delivered, and ordinary
        // event processing may not deliver it. Without this line a replaced card could still look
        // alive to its QPointer.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    };

    readAgain();
    EXPECT_EQ(screen->findChild<QWidget*>("quiz.results.answers"), panel.data());
    EXPECT_TRUE(choice && essay && photo) << "a card was made again";
    EXPECT_TRUE(photo && photo->hasImage());
    // A size is never negative, so -1 makes the check fail, not crash, when the panel is gone.
    EXPECT_EQ(panel ? panel->findChildren<QWidget*>().size() : -1, widgets);
    EXPECT_EQ(fetcher->requestedUrls().size(), fetches) << "the photo was fetched again";

    QuizCompletionResults regraded = completion(QStringLiteral("https://cdn.example/photo.png"));
    // Only the essay's grade differs, from 7.5 to 9, so the card of q1 has no reason to change.
    regraded.answers[1].grading->score = 9;
    // Replaces the script after the earlier read has ended; this assignment does not take the lock
    // the repository's reads take.
    repository->completions = {{QuizCompletionReadResult::available(regraded)}};
    readAgain();
    EXPECT_NE(choice, nullptr) << "the unchanged card was made again";
    EXPECT_EQ(essay, nullptr) << "the regraded card kept its old grade";
    EXPECT_TRUE(texts(screen).contains("Score: 9 / 10"));
    ASSERT_NE(panel, nullptr);
    // The cards shown, top to bottom.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    // The order of child widgets says nothing about where they stand: a card made again joins the
    // end of the list even when the layout puts it elsewhere. So the cards are sorted by their
    // height within the panel.
    QList<QWidget*> cards;
    for (QWidget* card : panel->findChildren<QWidget*>())
        if (card->objectName().startsWith("quiz.results.card.") && card->isVisibleTo(panel))
            cards << card;
    std::sort(cards.begin(), cards.end(),
              [&](QWidget* a, QWidget* b) { return a->mapTo(panel, QPoint()).y() < b->mapTo(panel, QPoint()).y(); });
    ASSERT_EQ(cards.size(), 2);
    EXPECT_EQ(cards.at(0)->objectName(), "quiz.results.card.q1");
    EXPECT_EQ(cards.at(1)->objectName(), "quiz.results.card.q2");
}

// The answers handed a new read of the completion: a card that shows the same keeps its widget,
// the keyboard and its ring; a card whose answer changed is made again in its place and leaves
// the keyboard on the other where it was; the keyboard on a card that goes moves to the card before.
TEST_F(QuizResultsScreen, ANewReadKeepsTheCardHoldingTheKeyboardAndItsRing)
{
    using namespace std::chrono_literals;
    // The answers widget is built directly here, so the figure address and image body that
    // `show()` would set are set by hand.
    repository->figureUrls[figureHash] = QStringLiteral("http://127.0.0.1:9/figure.png");
    fetcher->body = png();
    const QuizCompletionResults first = completion(QStringLiteral("https://cdn.example/photo.png"));
    QuizResultsAnswers answers(first, repository, reference.setId, {.fetcher = fetcher});
    answers.resize(700, 900);
    answers.show();
    // Qt reports a focus widget only while a window of the application is active, so the window
    // has to be on screen and activated before the keyboard is given.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&answers));
    answers.activateWindow();
    auto* photo = answers.findChild<QuizRemoteImage*>("quiz.results.photo");
    ASSERT_NE(photo, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return photo->hasImage(); }, 30s));
    const QPointer<QWidget> choice = answers.findChild<QWidget*>("quiz.results.card.q1");
    const QPointer<QWidget> essay = answers.findChild<QWidget*>("quiz.results.card.q2");
    ASSERT_TRUE(choice && essay);
    // The cards hold no control of their own: the card itself takes the keyboard here, as a
    // control in it would.
    choice->setFocusPolicy(Qt::TabFocus);
    // Holds the address of the card that had the keyboard at the start, to compare with the focus
    // widget after each new read.
    QWidget* stop = choice;
    KeyboardConventions::giveKeyboardWithRing(stop);
    ASSERT_EQ(QApplication::focusWidget(), stop);
    ASSERT_TRUE(KeyboardConventions::hasRing(stop));

    // The first pass hands over the score already shown, so nothing should change; the second
    // raises it to 9, which concerns only the other card. The keyboard and ring have to survive
    // both.
    for (const double score : {7.5, 9.0}) {
        SCOPED_TRACE(score);
        QuizCompletionResults read = first;
        // Each pass starts from a fresh copy of the first completion, so the score is the only
        // difference.
        read.answers[1].grading->score = score;
        answers.setCompletion(read);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(choice) << "the card that shows the same was made again";
        EXPECT_EQ(QApplication::focusWidget(), stop);
        EXPECT_TRUE(KeyboardConventions::hasRing(stop));
    }
    // Null only after the second pass, the one in which the grade differed.
    EXPECT_EQ(essay, nullptr) << "the regraded card kept its old grade";

    // The keyboard on a card whose answer goes: it goes to the card before, ringed.
    auto* graded = answers.findChild<QWidget*>("quiz.results.card.q2");
    ASSERT_NE(graded, nullptr);
    // This card was made during the regrade, so it has not been given a focus policy yet.
    graded->setFocusPolicy(Qt::TabFocus);
    KeyboardConventions::giveKeyboardWithRing(graded);
    ASSERT_EQ(QApplication::focusWidget(), graded);
    // Taken from the first completion, so q1 is unchanged and its card is there to receive the
    // keyboard when the answer to q2 goes.
    QuizCompletionResults withdrawn = first;
    withdrawn.answers.removeLast();
    answers.setCompletion(withdrawn);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(QApplication::focusWidget(), choice.data());
    EXPECT_TRUE(choice && KeyboardConventions::hasRing(choice));
}

// Two replies in a row: the first read throws, and the second, begun by the retry button, says
// that the results are unavailable.
TEST_F(QuizResultsScreen, FailureOffersTryAgainAndUnavailableDoesNot)
{
    // The first reply is used up by the first read; the second is then the last in the queue and
    // would repeat.
    repository->completions = {{std::make_exception_ptr(std::runtime_error("offline"))},
                               {QuizCompletionReadResult::unavailable()}};
    view = std::make_unique<QuizResultsView>(QuizResultsInputs{.repository = repository, .reference = reference});
    view->show();
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->errorMessage().has_value(); }));
    EXPECT_TRUE(texts(view.get()).contains("Results could not be loaded."));
    auto* retry = view->findChild<QAbstractButton*>("quiz.results.retry");
    ASSERT_NE(retry, nullptr);
    retry->click();
    ASSERT_TRUE(processEventsUntil([&] { return view->viewModel()->isUnavailable(); }));
    EXPECT_TRUE(texts(view.get()).contains("These results are unavailable"));
    // The same button that was just pressed has to be hidden now, as another try is offered only
    // after a failure.
    EXPECT_FALSE(retry->isVisibleTo(view.get()));
}

// Text that can't be read as a time comes back unchanged, so a result that differs from its input
// shows that it was parsed. The exact wording is not compared here because it depends on locale
// and time zone.
TEST(QuizResultsTime, CompletionTimesReadWithOrWithoutFractions)
{
    EXPECT_NE(QuizResultsView::completionTimeText("2026-09-10T12:00:00.250Z"), "2026-09-10T12:00:00.250Z");
    EXPECT_NE(QuizResultsView::completionTimeText("2026-09-10T12:00:00+02:00"), "2026-09-10T12:00:00+02:00");
    EXPECT_EQ(QuizResultsView::completionTimeText("yesterday"), "yesterday");
    // In the one form the app writes a date and time in (a medium date, a short time, no seconds).
    EXPECT_EQ(QuizResultsView::completionTimeText("2026-12-31T01:38:16Z"),
              LocaleText::dateAndTime(QDateTime(QDate(2026, 12, 31), QTime(1, 38, 16), QTimeZone::utc()),
                                      QTimeZone::systemTimeZone(), QLocale()));
}

// Forces the awkward order: the figure changes while the lookup of its first hash is held, and
// that lookup is released only after the second has answered.
TEST(QuizResultsFigures, ALateAnswerForAnOldFigureIsDropped)
{
    auto repository = std::make_shared<ScriptedQuizzesRepository>();
    const QString oldHash(64, QLatin1Char('b'));
    const QString newHash(64, QLatin1Char('c'));
    std::promise<void> releaseOld;
    // The fake waits on this gate after letting go of its lock, so the lookup for the new hash can
    // finish while the old one is held.
    repository->figureGates[oldHash] = releaseOld.get_future().share();
    repository->figureUrls[oldHash] = QStringLiteral("https://cdn.example/old.png");
    repository->figureUrls[newHash] = QStringLiteral("https://cdn.example/new.png");
    QuizResultsFigure figure({.imageId = "old", .hash = oldHash}, repository, "set-1", {});
    // Still waiting: there is no address yet, and that must not be taken for a failure.
    EXPECT_FALSE(figure.url());
    EXPECT_FALSE(figure.isUnavailable());
    figure.setFigure({.imageId = "new", .hash = newHash});
    ASSERT_TRUE(processEventsUntil([&] { return figure.url().has_value(); }));
    // Released only now that the new address is in place; any earlier and the old reply would not
    // be late.
    releaseOld.set_value();
    // Lets the old reply be delivered, since without this the check below could pass before it
    // arrived.
    settleOrFail();
    EXPECT_EQ(figure.url(), QUrl("https://cdn.example/new.png"));

    // With no hash there is nothing to look up, so the figure is unavailable from the start and no
    // wait is needed.
    QuizResultsFigure withoutHash({.imageId = "plain"}, repository, "set-1", {});
    EXPECT_TRUE(withoutHash.isUnavailable());
}

// An image carried in its own data address is decoded without a fetch; a data address that carries
// no image, or bytes that are not one, fails as a fetched one would.
TEST(QuizRemoteImages, AnImageCarriedInItsAddressShowsWithoutAFetch)
{
    // Eight by four, so that the size hint checked at the end can be told to come from this
    // picture.
    QImage drawn(8, 4, QImage::Format_RGB32);
    drawn.fill(Qt::red);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    drawn.save(&buffer, "PNG");
    // The first three addresses carry the same PNG bytes, so only the part before the comma
    // decides: the type has to be an image and the data marked as base64. The last has a good
    // header, and its bytes decide.
    struct Case {
        const char* name;
        QString url;
        bool shows;
    } cases[] = {
        {"a PNG", QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64()), true},
        {"text", QStringLiteral("data:text/plain;base64,") + QString::fromLatin1(png.toBase64()), false},
        {"not base64", QStringLiteral("data:image/png,") + QString::fromLatin1(png.toBase64()), false},
        {"no image in it", QStringLiteral("data:image/png;base64,bm90IGFuIGltYWdl"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QuizRemoteImage image(QuizImageSource{}, QStringLiteral("Figure"));
        bool ended = false;
        // Connected before the address is set, so an end signalled from within `setUrl` is not
        // missed.
        QObject::connect(&image, &QuizRemoteImage::loadEnded, [&] { ended = true; });
        image.setUrl(QUrl(c.url));
        ASSERT_TRUE(processEventsUntil([&] { return ended; }));
        EXPECT_EQ(image.hasImage(), c.shows);
        // A load that has ended either shows an image or has failed, never both and never neither.
        EXPECT_EQ(image.hasFailed(), !c.shows);
        EXPECT_EQ(image.fetchCount(), 0);
        if (c.shows)
            EXPECT_EQ(image.sizeHint(), QSize(8, 4));
    }
}

// Guards the layout of the header: it has to fill the panel and leave its summary room to be read.
TEST(QuizResultsObjectivesPanelView, TheHeaderShowsItsTitleAndSummaryAcrossThePanel)
{
    // No objectives are given, only the loading flag, and that is what the summary text below
    // reflects.
    QuizResultsObjectivesPanel panel({.loading = true});
    panel.resize(500, 200);
    panel.show();
    auto* header = panel.findChild<QAbstractButton*>("quiz.results.learningObjectives");
    auto* summary = panel.findChild<ThemedText*>("quiz.results.learningObjectives.summary");
    ASSERT_NE(header, nullptr);
    ASSERT_NE(summary, nullptr);
    ASSERT_TRUE(processEventsUntil([&] { return header->width() > 0; }));
    EXPECT_EQ(summary->text(), "Updating mastery");
    // The panel is 500 wide, so a header of more than 400 has been stretched across it and not
    // shrunk to its text.
    EXPECT_GT(header->width(), 400);
    EXPECT_GE(summary->width(), summary->sizeHint().width());
    // The visible region is empty for a label that is hidden or clipped away, which its width
    // alone would not reveal.
    EXPECT_GT(summary->visibleRegion().boundingRect().height(), 0);
}

}  // namespace quiz_results_view_tests
