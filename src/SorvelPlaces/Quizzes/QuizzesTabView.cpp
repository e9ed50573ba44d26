/*
 * Keeps a subject's quizzes on one QStackedWidget whose first page is the list; a quiz host or the
 * upload page is laid over it and taken off again on leaving. A launch comes from a row of the
 * list or from a payload; both ways build an AssessmentLaunchRequest and end in launch(), which
 * remembers it in activeRequest_. Closing a quiz takes two turns of the event loop: the host
 * leaves the stack at once, then a posted call delivers the pending tab selection, applies the
 * payload again and returns the keyboard. That second turn reads selectionAfterPop_, quizLeft_ and
 * pushedFrom_, so they have to be set before it runs.
 */
#include "SorvelPlaces/Quizzes/QuizzesTabView.h"

#include "SorvelPlaces/Assessment/AssessmentSessionHost.h"
#include "SorvelPlaces/Assessment/AssessmentSessionState.h"
#include "SorvelPlaces/Support/PushedScreenPage.h"
#include "SorvelPlaces/Assessment/QuizSupportSheets.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"
#include "SorvelFeatureGeneration/Upload/UploadView.h"
#include "SorvelFeatureGeneration/Upload/UploadViewModel.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListView.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListViewModel.h"
#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Foundation/Task.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QApplication>
#include <QCoreApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

// Launches nothing itself: the payload is read here for its generation and quiz id, and is applied
// at the first show event.
QuizzesTabView::QuizzesTabView(QuizzesTabInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("subject.place.quizzes"));
    const std::optional<SubjectTabPayload>& payload = inputs_.context.payload;
    if (payload)
        currentProgressResetGeneration_ = payload->observedProgressResetGeneration;
    // A payload for a plan task opens its quiz through the plan, not as the list's own.
    const std::optional<QString> initialQuizId =
        payload && !payload->planTaskId ? payload->quizId : std::optional<QString>();
    // A payload with quiz id "q1" and no plan task hands "q1" to the list; one that also names a
    // plan task hands it nothing.
    auto* model = new QuizListViewModel({
        .dependencies = inputs_.dependencies.quizDependencies,
        .setId = inputs_.context.setId,
        .initialQuizId = initialQuizId,
        .pendingStore = inputs_.pendingStore,
    });
    list_ = new QuizListView({
        .viewModel = model,
        .clock = inputs_.clock,
        .timeZone = inputs_.timeZone,
        .onOpenQuiz = [this](const Quiz& quiz) { open(quiz); },
        .onGenerateQuiz = [this](const std::optional<QuizGenerationRequest>& request) { openGeneration(request); },
        .onUploadPDF = [this] { showUploadFlow(); },
    });
    supportSheets_ = new QuizSupportSheets(
        {
            .chatDependencies = inputs_.dependencies.chatDependencies,
            .documentsDependencies = inputs_.dependencies.documentsDependencies,
            .setId = inputs_.context.setId,
            .onExcerptHandoff =
                [self = QPointer<QuizzesTabView>(this)](const SubjectTabPayload& payload) {
                    if (self && self->inputs_.context.onSelectTab)
                        self->inputs_.context.onSelectTab(SubjectTab::chat, payload);
                },
            .clock = inputs_.clock,
            .random = inputs_.random,
            .fetcher = inputs_.dependencies.urlFetcher,
            .preferences = inputs_.dependencies.planDependencies.preferences,
            .drafts = inputs_.context.chatDrafts,
        },
        this);
    // The list is the first page added to an empty stack, so it becomes the current one without a
    // call. The layout below makes this widget the stack's parent.
    stack_ = new QStackedWidget;
    stack_->addWidget(list_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
}

// While the upload page is pushed, it is the one returned.
QWidget* QuizzesTabView::currentScreen() const { return stack_->currentWidget(); }

// host_ is held as a plain widget, so the cast recovers its type; with no host pushed it gives
// null.
AssessmentSessionHost* QuizzesTabView::openQuiz() const { return qobject_cast<AssessmentSessionHost*>(host_.data()); }

QSize QuizzesTabView::sizeHint() const { return QSize(900, 800); }

// A quiz id wins over a plan task id. With quizId " q7 " and planTaskId "t1" the target is quiz
// "q7", trimmed, carrying "t1" as the requested plan task just as the payload wrote it.
std::optional<AssessmentLaunchRequest> QuizzesTabView::launchRequest(const std::optional<SubjectTabPayload>& payload,
                                                                     const QDateTime& now)
{
    if (!payload)
        return std::nullopt;
    if (const QString quizId = text::trimmed(payload->quizId.value_or(QString())); !quizId.isEmpty()) {
        // The question id is used for a photo answer alone; with another answer mode it is dropped
        // from the request.
        std::optional<QString> photo;
        if (payload->answerMode == QStringLiteral("photo"))
            photo = payload->questionId;
        return AssessmentLaunchRequest{
            .target = AssessmentLaunchRequest::QuizTarget{.quizId = quizId,
                                                          .requestedPlanTaskId = payload->planTaskId,
                                                          .observedProgressResetGeneration =
                                                              payload->observedProgressResetGeneration},
            .tappedAt = now,
            .photoAnswerQuestionId = photo,
        };
    }
    // Reached when the quiz id is absent or blank, for instance "  ".
    if (const QString taskId = text::trimmed(payload->planTaskId.value_or(QString())); !taskId.isEmpty()) {
        const std::optional<PlanQuizLaunchRequest>& launch = payload->planLaunch;
        // A task offered for some other id is left out, and the launch then goes by the task id
        // alone.
        std::optional<SubjectPlanTask> offered;
        if (launch && launch->offeredTask && launch->offeredTask->matchesTaskId(taskId))
            offered = launch->offeredTask;
        // The time of the tap in the plan, when the payload carries it, is kept over the time at
        // which the payload happens to be applied.
        return AssessmentLaunchRequest{
            .target = AssessmentLaunchRequest::PlanTaskTarget{.taskId = taskId,
                                                              .observedProgressResetGeneration =
                                                                  payload->observedProgressResetGeneration,
                                                              .offeredTask = offered},
            .tappedAt = launch ? launch->tappedAt.value_or(now) : now,
        };
    }
    return std::nullopt;
}

QMap<QString, QString> QuizzesTabView::payloadLogFields(const QString& setId, const std::optional<SubjectTabPayload>& payload)
{
    // Absent and blank both read "nil", so the same keys appear in the log whatever the payload
    // holds.
    const auto present = [](const std::optional<QString>& value) {
        const QString trimmed = text::trimmed(value.value_or(QString()));
        return trimmed.isEmpty() ? QStringLiteral("nil") : trimmed;
    };
    QMap<QString,
    QString> fields{{QStringLiteral("setId"), setId},
                    {QStringLiteral("hasPayload"), payload ? QStringLiteral("true") : QStringLiteral("false")}};
    fields.insert(QStringLiteral("quizId"), present(payload ? payload->quizId : std::nullopt));
    fields.insert(QStringLiteral("planTaskId"), present(payload ? payload->planTaskId : std::nullopt));
    fields.insert(QStringLiteral("questionId"), present(payload ? payload->questionId : std::nullopt));
    fields.insert(QStringLiteral("answerMode"), present(payload ? payload->answerMode : std::nullopt));
    fields.insert(QStringLiteral("fileHash"), present(payload ? payload->fileHash : std::nullopt));
    fields.insert(QStringLiteral("page"), payload && payload->page ? QString::number(*payload->page) : QStringLiteral("nil"));
    return fields;
}

// Qt sends a show event each time the widget is shown, for example on a tab switch, but only the
// first one counts here. Later returns to the list come from the calls posted by closeQuiz() and
// closeUploadFlow().
void QuizzesTabView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (appeared_)
        return;
    // Set before the call so that a show event raised from inside rootAppeared() does not run it a
    // second time.
    appeared_ = true;
    rootAppeared();
}

// The comparison has to come before the context is replaced. Until the first show a new payload
// just waits in inputs_, and showEvent() applies it. A payload that goes away is a change too:
// applyPayload() logs it as empty and stops.
void QuizzesTabView::apply(const SubjectQuizzesTabContext& context)
{
    const bool payloadChanged = context.payload != inputs_.context.payload;
    inputs_.context = context;
    if (payloadChanged && appeared_)
        applyPayload();
}

// The tab asked for on leaving goes out before the payload is looked at. A payload has to be
// cleared by its holder once onConsumePayload is called: closeQuiz() has reset activeRequest_ by
// now, so one still in the context would open its quiz again.
void QuizzesTabView::rootAppeared()
{
    applySelectionAfterPop();
    applyPayload();
}

// Does nothing when an upload page is already up or when there is no shared upload model to show.
void QuizzesTabView::showUploadFlow()
{
    if (upload_ || !inputs_.uploadViewModel)
        return;
    // Read before the stack switches pages, because hiding the list takes the focus away from its
    // control.
    pushedFrom_ = openerInTheList();
    auto* screen = new UploadView(inputs_.uploadViewModel, UploadSourceKind::pdf);
    upload_ = pushedScreenPage(screen, QStringLiteral("quizzes.back"), QCoreApplication::translate("Quizzes", "Quiz"), [self = QPointer<QuizzesTabView>(this)] {
        if (self)
            self->closeUploadFlow();
    });
    stack_->addWidget(upload_);
    stack_->setCurrentWidget(upload_);
}

// Also reached through returnToFirstScreen(), which may be called with no upload page up, hence
// the early return.
void QuizzesTabView::closeUploadFlow()
{
    if (!upload_)
        return;
    QWidget* page = upload_;
    // Cleared before the stack changes, so a call that comes back in meanwhile finds nothing to
    // close and showingUploadFlow() already says no.
    upload_ = nullptr;
    // A quiz host launched while the upload page was up stays in front; otherwise the list
    // returns.
    stack_->setCurrentWidget(host_ ? host_.data() : list_);
    stack_->removeWidget(page);
    page->hide();
    // The back button's click is still running.
    page->deleteLater();
    // With a host in front the list is not on screen, so applying the payload and returning the
    // keyboard wait for closeQuiz().
    if (!host_)
        postCall(this, [self = QPointer<QuizzesTabView>(this)] {
            if (self) {
                self->rootAppeared();
                self->keyboardBackToTheList();
            }
        });
}

// The application's focus may be in the quiz host, a sheet or another window. It counts here when
// it is a control inside the list; the list widget itself does not.
QWidget* QuizzesTabView::openerInTheList() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && list_->isAncestorOf(focus) ? focus : nullptr;
}

void QuizzesTabView::keyboardBackToTheList()
{
    // The stack hands the keyboard to the list as a whole: it goes to the control that opened the
    // screen that went (the list's rows stay while a screen covers them), else to the row of the
    // quiz left, whatever control of the list the window gave it to meanwhile, else where the list
    // lands.
    const QPointer<QWidget> opener = std::exchange(pushedFrom_, nullptr);
    // Both memories are emptied before the visibility check, so a return that finds the list
    // hidden, say after a tab switch, leaves no old opener or quiz behind for a later one.
    const std::optional<QString> left = std::exchange(quizLeft_, std::nullopt);
    if (!list_->isVisible())
        return;
    // A hidden or disabled control cannot take the keyboard, so such an opener gives way to the
    // row of the quiz that was left.
    QWidget* back = opener && opener->isVisible() && opener->isEnabled() ? opener.data() : nullptr;
    if (!back && left)
        back = list_->controlOf(*left);
    // The window's own focus widget is known even while the window is inactive, unlike the
    // application-wide one used in openerInTheList().
    const QWidget* focus = window()->focusWidget();
    if (back) {
        if (focus != back)
            KeyboardConventions::returnKeyboardToOpener(back, KeyboardConventions::lastInputWasAClick());
        return;
    }
    // With neither an opener nor a row to go to, a visible control of the list that already has
    // the keyboard keeps it. Focus on the list as a whole does not count, and the list is then
    // asked to land it.
    if (!(focus && focus != list_ && focus->isVisible() && list_->isAncestorOf(focus)))
        KeyboardConventions::landIn(list_);
}

void QuizzesTabView::applyPayload()
{
    // These two refer into inputs_.context, which apply() replaces. The consume callback may lead
    // there, so it is called last and nothing reads them after it.
    const std::optional<SubjectTabPayload>& payload = inputs_.context.payload;
    const QString& setId = inputs_.context.setId;
    FeatureLog::Fields fields = payloadLogFields(setId, payload);
    FeatureLog::info(QStringLiteral("quiz.tab.payload.apply"), fields);
    if (!payload) {
        FeatureLog::info(QStringLiteral("quiz.tab.payload.empty"), {{QStringLiteral("setId"), setId}});
        return;
    }
    // A payload without a generation leaves the last known one in place.
    if (payload->observedProgressResetGeneration)
        currentProgressResetGeneration_ = payload->observedProgressResetGeneration;
    const std::optional<AssessmentLaunchRequest> request = launchRequest(payload, inputs_.clock->now());
    // Returns before onConsumePayload, so a payload that names no quiz and no task is not reported
    // as consumed.
    if (!request) {
        FeatureLog::info(QStringLiteral("quiz.tab.payload.no_quiz_target"), fields);
        return;
    }
    // Used for logging: the plan task's id when the target has one, else the quiz's.
    const QString targetId = request->target.planTaskId().value_or(request->target.quizId().value_or(QString()));
    // The host on show is kept as it is, with the learner's place in the quiz, instead of being
    // replaced by a new one for the same target. The payload is still consumed below.
    if (activeRequest_ && activeRequest_->target.isSameTarget(request->target)) {
        FeatureLog::info(QStringLiteral("quiz.plan.deeplink.duplicate_ignored"),
                         {{QStringLiteral("setId"), setId}, {QStringLiteral("taskId"), targetId}});
    } else {
        if (request->target.planTask()) {
            fields.insert(QStringLiteral("taskId"), targetId);
            FeatureLog::info(QStringLiteral("quiz.plan.deeplink.received"), fields);
        }
        launch(*request);
    }
    if (inputs_.context.onConsumePayload)
        inputs_.context.onConsumePayload();
}

// Carries the newest generation known here, which may come from a payload or from a host that
// reported a reset. Without a clock the tap time is an invalid QDateTime.
void QuizzesTabView::open(const Quiz& quiz)
{
    launch(AssessmentLaunchRequest{
        .target = AssessmentLaunchRequest::QuizTarget{.quizId = quiz.id,
                                                      .requestedPlanTaskId = quiz.planTaskId,
                                                      .observedProgressResetGeneration = currentProgressResetGeneration_},
        .tappedAt = inputs_.clock ? inputs_.clock->now() : QDateTime(),
    });
}

void QuizzesTabView::launch(const AssessmentLaunchRequest& request)
{
    if (host_) {
        // Another target replaces the host shown with a fresh one.
        QWidget* old = host_;
        host_ = nullptr;
        stack_->removeWidget(old);
        old->hide();
        old->deleteLater();
    }
    // Remembered so that applyPayload() can tell a repeat of this launch from a new target.
    activeRequest_ = request;
    // Overwritten only when the focus is on a control of the list; a launch made from elsewhere
    // keeps the opener remembered earlier.
    if (QWidget* opener = openerInTheList())
        pushedFrom_ = opener;
    const SubjectWorkspaceDependencies& dependencies = inputs_.dependencies;
    // The actions test this pointer, so one that fires after the place is destroyed does nothing.
    const QPointer<QuizzesTabView> self(this);
    // Exit and continue both lead home, the second with a payload; an excerpt leads to the chat;
    // leaving pops the quiz without a tab switch. A new generation is just noted, and the quiz
    // stays open.
    AssessmentSessionHost::Actions actions{
        .onExit = [self] {
            if (self)
                self->closeQuiz(Selection{SubjectTab::home, std::nullopt});
        },
        .onContinueStudying = [self](const SubjectTabPayload& payload) {
            if (self)
                self->closeQuiz(Selection{SubjectTab::home, payload});
        },
        .onExcerptHandoff = [self](const SubjectTabPayload& payload) {
            if (self)
                self->closeQuiz(Selection{SubjectTab::chat, payload});
        },
        .onProgressResetGeneration = [self](qint64 generation) {
            if (self)
                self->currentProgressResetGeneration_ = generation;
        },
        .onLeave = [self] {
            if (self)
                self->closeQuiz(std::nullopt);
        },
    };
    host_ = new AssessmentSessionHost(dependencies.quizDependencies, dependencies.planDependencies,
                                      dependencies.chatDependencies, dependencies.documentsDependencies,
                                      inputs_.context.setId, request, std::move(actions),
                                      {.clock = inputs_.clock, .random = inputs_.random,
                                       .fetcher = dependencies.urlFetcher, .drafts = inputs_.context.chatDrafts});
    stack_->addWidget(host_);
    stack_->setCurrentWidget(host_);
}

void QuizzesTabView::closeQuiz(const std::optional<Selection>& selection)
{
    // Kept for the next turn, not delivered now. Closing without a selection also wipes one that
    // is still waiting, so the latest close decides.
    selectionAfterPop_ = selection;
    // A launch by plan task may name no quiz, so the quiz the host really has open, when there is
    // one, replaces the request's below. The host has to be asked before host_ is cleared.
    if (activeRequest_)
        quizLeft_ = activeRequest_->target.quizId();
    if (auto* host = qobject_cast<AssessmentSessionHost*>(host_.data()))
        if (const auto& open = host->state()->values().openQuiz; open && !open->quizId.isEmpty())
            quizLeft_ = open->quizId;
    // Without this the same quiz could not be opened again by a payload, as it would be taken for
    // a repeat.
    activeRequest_.reset();
    if (host_) {
        QWidget* host = host_;
        host_ = nullptr;
        stack_->setCurrentWidget(list_);
        stack_->removeWidget(host);
        host->hide();
        // The host may be running the click that closes it.
        host->deleteLater();
    }
    // The list shows again on the next turn, once the host has gone.
    postCall(this, [self = QPointer<QuizzesTabView>(this)] {
        // The selection and payload go first because either may cover the list again;
        // keyboardBackToTheList() then sees it hidden and leaves the keyboard where it is.
        if (self) {
            self->rootAppeared();
            self->keyboardBackToTheList();
        }
    });
}

void QuizzesTabView::applySelectionAfterPop()
{
    if (!selectionAfterPop_)
        return;
    // Copied and cleared before the callback, so a tab switch that leads back here does not
    // deliver it twice.
    const Selection selection = *selectionAfterPop_;
    selectionAfterPop_.reset();
    if (inputs_.context.onSelectTab)
        inputs_.context.onSelectTab(selection.first, selection.second);
}

// A second request while a sheet is held is ignored; the sheet already up is not refilled with it.
void QuizzesTabView::openGeneration(const std::optional<QuizGenerationRequest>& request)
{
    if (generation_)
        return;
    auto* model = new GenerationFlowViewModel({
        .dependencies = inputs_.dependencies.generationDependencies,
        .setId = inputs_.context.setId,
        .preselectedFileHash = std::nullopt,
        .importQuestions = false,
        .prefilledRequest = request,
        .pendingStore = inputs_.pendingStore,
    });
    GenerationFlowView::Options options{.tool = GenerationFlowView::Tool::quiz};
    // Copies the callback and not `this`, so the link to the documents does not depend on this
    // view. It is left unset when the context offers no tab switch.
    if (inputs_.context.onSelectTab)
        options.onOpenDocuments = [onSelectTab = inputs_.context.onSelectTab] { onSelectTab(SubjectTab::documents, std::nullopt); };
    auto* view = new GenerationFlowView(model, std::move(options));
    auto* sheet = new SorvelPeekSheet(view->sheetTitle(), std::nullopt, view);
    // The sheet wraps the view as its content and the view is told of its sheet, so the view has
    // to be built first and linked afterwards.
    view->setPeekSheet(sheet);
    sheet->setObjectName(QStringLiteral("quizzes.generationSheet"));
    sheet->requestDetent(SorvelPeekSheet::Detent::large);
    generation_ = SorvelSheetHost::present(this, sheet);
}

} // namespace sorvel

#include "moc_QuizzesTabView.cpp"
