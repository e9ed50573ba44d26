/*
 * Shows one of two screens, the preparation view while a launch runs or has failed and the attempt
 * view once a quiz is open, as the session state dictates. The state's changed signal drives
 * render(), which compares the open quiz with the one on screen and swaps the widgets. The screens
 * answer through callbacks that change the state or leave. Leaving has two outlets, onLeave for
 * going back and onExit for the rest, and left_ is shared so that just one of them is told, once.
 */
#include "SorvelPlaces/Assessment/AssessmentSessionHost.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Repositories/SetFilesRepository.h"
#include "SorvelFeatureQuizzes/QuizAttemptView.h"
#include "SorvelPlaces/Assessment/AssessmentSessionState.h"
#include "SorvelPlaces/Assessment/PlannedQuizPreparationView.h"
#include "SorvelPlaces/Assessment/QuizSupportSheets.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

AssessmentSessionHost::AssessmentSessionHost(QuizFeatureDependencies dependencies, PlanFeatureDependencies planDependencies,
                                             ChatFeatureDependencies chatDependencies,
                                             DocumentsFeatureDependencies documentsDependencies, QString setId,
                                             AssessmentLaunchRequest request, Actions actions, Environment environment,
                                             QWidget* parent)
    : QWidget(parent), dependencies_(std::move(dependencies)), planDependencies_(std::move(planDependencies)),
      documentsDependencies_(std::move(documentsDependencies)), setId_(std::move(setId)), request_(std::move(request)),
      actions_(std::move(actions)), environment_(std::move(environment))
{
    setObjectName(QStringLiteral("assessment.host"));
    // The dependencies are copied from the members, not from the constructor's parameters, which
    // were moved from in the initialiser list.
    state_ = new AssessmentSessionState(
        {
            .setId = setId_,
            .request = request_,
            .quizzes = dependencies_.quizzesRepository,
            .plan = planDependencies_.subjectPlanRepository,
            .clock = environment_.clock,
            .random = environment_.random,
            .onProgressResetGeneration = actions_.onProgressResetGeneration,
        },
        this);
    // chatDependencies is moved because the host keeps no copy of it; the others are needed again
    // by showAttempt() or checkSourceFile().
    sheets_ = new QuizSupportSheets(
        {
            .chatDependencies = std::move(chatDependencies),
            .documentsDependencies = documentsDependencies_,
            .setId = setId_,
            .onExcerptHandoff = actions_.onExcerptHandoff,
            .clock = environment_.clock,
            .random = environment_.random,
            .fetcher = environment_.fetcher,
            .preferences = planDependencies_.preferences,
            .drafts = environment_.drafts,
        },
        this);

    bar_ = new QWidget;
    auto* bar = new QHBoxLayout(bar_);
    bar->setContentsMargins(8, 8, 8, 0);
    bar->addWidget(exitButton());
    bar->addStretch(1);
    body_ = new QWidget;
    auto* bodyLayout = new QVBoxLayout(body_);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(bar_);
    layout->addWidget(body_, 1);

    // The signal reports later changes only, so the direct call draws the state as it stands now.
    connect(state_, &AssessmentSessionState::changed, this, &AssessmentSessionHost::render);
    render();
}

AssessmentSessionHost::~AssessmentSessionHost() = default;

// Makes a new button on each call, since the bar and the attempt's toolbar both need one and a
// widget can have just one parent.
SorvelButton* AssessmentSessionHost::exitButton()
{
    // The desktop's way back: it abandons a launch in flight as "Back to Home" does.
    auto* exit = new SorvelButton(QCoreApplication::translate("Assessment", "Leave quiz"), SorvelGhostButtonStyle{});
    exit->setObjectName(QStringLiteral("assessment.exit"));
    connect(exit, &QAbstractButton::clicked, this, &AssessmentSessionHost::goBack);
    return exit;
}

// The launch is cancelled first, so that it cannot open a quiz behind a host that is being left.
// Without an onLeave action the way out is onExit, through leave(), which does its own test of
// left_.
void AssessmentSessionHost::goBack()
{
    state_->cancel();
    if (!actions_.onLeave) {
        leave();
    } else if (!left_) {
        left_ = true;
        actions_.onLeave();
    }
}

// Null while the preparation view is on screen; the attempt stays owned by the widget tree.
QuizAttemptView* AssessmentSessionHost::attemptView() const { return attempt_.data(); }

void AssessmentSessionHost::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The launch dereferences the clock and the random source, so without both of them it is not
    // started. Qt sends a show event each time the widget appears, so start() may be called more
    // than once.
    if (environment_.clock && environment_.random)
        state_->start();
}

void AssessmentSessionHost::setApplicationActive(bool active)
{
    if (attempt_)
        attempt_->setApplicationActive(active);
}

// The request id depends on the continuation key alone: key "abc" gives "ios-quiz-next:abc"
// however often it is asked for, while the start time is that of the call.
SubjectTabPayload AssessmentSessionHost::continueStudyingPayload(const QString& continuationKey,
                                                                 std::optional<qint64> generation, const QDateTime& now)
{
    return SubjectTabPayload{
        .observedProgressResetGeneration = generation,
        .startNextTask = StartNextPlanTaskInput{
            .startedAt = std::nullopt,
            .clientStartedAt = now.toUTC().toString(Qt::ISODate),
            .clientSource = QStringLiteral("iosQuizCompletionNavigation"),
            .clientRequestId = QStringLiteral("ios-quiz-next:") + continuationKey,
        },
    };
}

// left_ is set before the callback runs, so a callback that comes back here does not leave twice.
void AssessmentSessionHost::leave()
{
    if (left_)
        return;
    left_ = true;
    if (actions_.onExit)
        actions_.onExit();
}

void AssessmentSessionHost::render()
{
    const auto& open = state_->values().openQuiz;
    if (open) {
        // The state also changes for other reasons while a quiz is open; the comparison keeps a
        // running attempt from being rebuilt, which would lose what the screen holds.
        if (!attempt_ || shownQuiz_ != *open)
            showAttempt(*open);
        return;
    }
    if (attempt_) {
        // The attempt screen may be running the click that closed it.
        attempt_->hide();
        attempt_->deleteLater();
        attempt_.clear();
        shownQuiz_.reset();
        // The way back sat in the attempt's toolbar and goes with it, so the host's own bar has to
        // return.
        bar_->show();
    }
    PlannedQuizPreparationView::Fields fields{
        .message = state_->message(),
        .recommendedMinutes = state_->recommendedMinutes(),
        .isFailure = state_->isFailure(),
        // A refusal of what this session does not do would only be met again.
        .onRetry = state_->canRetry() ? std::function<void()>([this] { state_->retry(); }) : std::function<void()>(),
        .onCancel =
            [this] {
                // Cancelled before leaving, as in goBack(), but this goes out through onExit even
                // when an onLeave action is set.
                state_->cancel();
                leave();
            },
    };
    if (preparation_) {
        // An existing view gets new fields and is not replaced, so a change of message does not
        // rebuild the screen.
        preparation_->setFields(std::move(fields));
        return;
    }
    preparation_ = new PlannedQuizPreparationView(std::move(fields));
    body_->layout()->addWidget(preparation_);
}

void AssessmentSessionHost::showAttempt(const OpenQuiz& quiz)
{
    // Reached when another quiz opens while one is on screen. The old widget is hidden at once,
    // but deleted later, as it may be the one whose callback led here.
    if (attempt_) {
        attempt_->hide();
        attempt_->deleteLater();
    }
    if (preparation_) {
        preparation_->hide();
        preparation_->deleteLater();
        preparation_ = nullptr;
    }
    shownQuiz_ = quiz;
    // The callbacks are handed to a widget that may be deleted late and to answers that arrive
    // late, so they test this pointer before touching the host.
    const QPointer<AssessmentSessionHost> self(this);
    const auto leaveQuiz = [self] {
        if (!self)
            return;
        // Clearing the open quiz lets render() take the attempt down; leaving then goes through
        // onExit, whereas dismiss below uses goBack().
        self->state_->setOpenQuiz(std::nullopt);
        self->leave();
    };
    // An attempt starts by itself if it has a plan task id or an id that begins with "warmup:". So
    // "warmup:12" starts on load, while "q12" opened from a link without a task does not.
    QuizAttemptViewInputs inputs{
        .model = {.dependencies = dependencies_,
                  .setId = setId_,
                  .quizId = quiz.quizId,
                  .planDependencies = planDependencies_,
                  .planTaskId = quiz.planTaskId,
                  .plannedQuizContext = quiz.plannedContext,
                  .sessionProgressResetGeneration = quiz.observedProgressResetGeneration,
                  .autoStartOnLoad = quiz.planTaskId.has_value() || quiz.quizId.startsWith(QLatin1String("warmup:")),
                  .preloadedQuiz = quiz.preloadedQuiz,
                  .preloadedAttempt = quiz.preloadedAttempt,
                  .launchStartedAt = quiz.launchStartedAt,
                  .clock = environment_.clock,
                  .random = environment_.random},
        .photoAnswerQuestionId = quiz.photoAnswerQuestionId,
        .onAskAI = [self](const QuizQuestionHelpRequest& request) {
            if (self)
                self->sheets_->setActiveHelpRequest(request);
        },
        .onOpenPdfSource = [self](const QuizPdfSourceRequest& request) {
            if (self)
                self->sheets_->setActivePdfSourceRequest(request);
        },
        .sourceFileExists = [self](const QString& fileHash, std::function<void(bool)> answer) {
            if (self)
                self->checkSourceFile(fileHash, std::move(answer));
        },
        .onContinueStudying = [self](const QString& reference, std::optional<qint64> generation) {
            if (self && self->actions_.onContinueStudying)
                self->actions_.onContinueStudying(
                    continueStudyingPayload(reference, generation, self->environment_.clock->now()));
        },
        .onBackHome = leaveQuiz,
        // The screen closing itself (its exit, "Back to quizzes", a retest made) goes back where the
        // quiz was opened from, as "Leave quiz" does; only Home goes on.
        .dismiss = [self] {
            if (self)
                self->goBack();
        },
        .imageSource = {.fetcher = environment_.fetcher},
        .toolbarLeading = exitButton(),
    };
    // The attempt's toolbar row holds the way back: one row of chrome, not two.
    bar_->hide();
    attempt_ = new QuizAttemptView(std::move(inputs));
    // The view was made without a parent; adding it to the layout hands it to body_, which then
    // owns it.
    body_->layout()->addWidget(attempt_);
}

void AssessmentSessionHost::checkSourceFile(const QString& fileHash, std::function<void(bool)> answer)
{
    const std::shared_ptr<SetFilesRepository> files = documentsDependencies_.setFilesRepository;
    if (!files) {
        // With no repository to ask, the file is taken to exist, and the answer comes before this
        // method returns.
        answer(true);
        return;
    }
    // The work captures copies of what it needs and not the host, since it runs apart from it. A
    // file counts as missing only if the list was fetched and holds no entry with this id; a
    // failed fetch answers true, so a lost connection does not make a source look deleted.
    tasks_.add(runTask(
        this,
        [files, setId = setId_, fileHash] {
            const QList<SetFile> found = files->fetchSetFilesWithPlanConfig(setId);
            return std::any_of(found.cbegin(), found.cend(), [&](const SetFile& file) { return file.id == fileHash; });
        },
        [answer](bool exists) { answer(exists); }, [answer](const std::exception_ptr&) { answer(true); }));
}

} // namespace sorvel
