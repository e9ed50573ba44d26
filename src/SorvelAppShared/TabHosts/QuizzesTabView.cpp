/*
 * Runs a subject's quizzes place as a stack with the quiz list at the bottom and at most one
 * assessment host above it. Opening a quiz from the list pushes a host, and the host's exit or
 * continue action pops it again. Generation runs in a separate sheet over the place, while uploads
 * and follow-up study are handed to other tabs through the context's onSelectTab, which may be
 * empty.
 */
#include "SorvelAppShared/TabHosts/QuizzesTabView.h"

#include "SorvelAppShared/Assessment/AssessmentSessionHost.h"
#include "SorvelData/Rest/TransportUrlFetcher.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheet.h"
#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListView.h"
#include "SorvelFeatureQuizzes/QuizList/QuizListViewModel.h"

#include <QDialog>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

QuizzesTabView::QuizzesTabView(QuizzesTabInputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("subject.place.quizzes"));
    const std::optional<SubjectTabPayload>& payload = inputs_.context.payload;
    // A payload for a plan task opens its quiz through the plan, not as the list's own.
    const std::optional<QString> initialQuizId =
        payload && !payload->planTaskId ? payload->quizId : std::optional<QString>();
    // A payload with quizId "q7" and no plan task gives the list "q7" as its initial quiz; the
    // same payload with a planTaskId gives it none.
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
        // The documents place's upload screen takes the PDF.
        .onUploadPDF = [onSelectTab = inputs_.context.onSelectTab] {
            if (onSelectTab)
                onSelectTab(SubjectTab::documents, SubjectTabPayload{});
        },
    });
    stack_ = new QStackedWidget;
    stack_->addWidget(list_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
}

QWidget* QuizzesTabView::currentScreen() const { return stack_->currentWidget(); }

// Null while only the list is shown, since host_ is then empty and the cast of a null pointer
// gives null.
AssessmentSessionHost* QuizzesTabView::openQuiz() const { return qobject_cast<AssessmentSessionHost*>(host_.data()); }

QSize QuizzesTabView::sizeHint() const { return QSize(900, 800); }

void QuizzesTabView::open(const Quiz& quiz)
{
    // A second open while a host is up is ignored, so a repeated click cannot stack two sessions.
    if (host_)
        return;
    // Without a clock the launch carries an invalid QDateTime as its tap time.
    const QDateTime now = inputs_.clock ? inputs_.clock->now() : QDateTime();
    const SubjectWorkspaceDependencies& dependencies = inputs_.dependencies;
    const QPointer<QuizzesTabView> self(this);
    // The actions hold the place by QPointer, so one that runs after the place is destroyed does
    // nothing.
    AssessmentSessionHost::Actions actions{
        .onExit = [self] {
            if (self)
                self->closeQuiz();
        },
        .onContinueStudying = [self](const SubjectTabPayload& payload) {
            if (!self)
                return;
            // Pops the quiz before changing tabs, so the place is back on its list when the home
            // tab is asked for. The host is only scheduled for deletion here, so it still exists
            // while the rest of this action runs.
            self->closeQuiz();
            if (self->inputs_.context.onSelectTab)
                self->inputs_.context.onSelectTab(SubjectTab::home, payload);
        },
        .onExcerptHandoff = [self](const SubjectTabPayload& payload) {
            // Unlike the continue action, this leaves the host on the stack: the quiz is still
            // open when the user returns from the chat to this place.
            if (self && self->inputs_.context.onSelectTab)
                self->inputs_.context.onSelectTab(SubjectTab::chat, payload);
        },
        .onProgressResetGeneration = {},
    };
    host_ = new AssessmentSessionHost(dependencies.quizDependencies, dependencies.planDependencies,
                                      dependencies.chatDependencies, dependencies.documentsDependencies,
                                      inputs_.context.setId,
                                      AssessmentLaunchRequest{.target = AssessmentLaunchRequest::QuizTarget{.quizId = quiz.id},
                                                              .tappedAt = now},
                                      std::move(actions),
                                      {.clock = inputs_.clock, .random = inputs_.random,
                                       .fetcher = std::make_shared<TransportUrlFetcher>()});
    // The host has to be in the stack before it can be made current. Adding it also makes the
    // stack its parent.
    stack_->addWidget(host_);
    stack_->setCurrentWidget(host_);
}

void QuizzesTabView::openGeneration(const std::optional<QuizGenerationRequest>& request)
{
    // generation_ is a QPointer, so it clears itself once the sheet is deleted, and a new one can
    // be opened from then on.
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
    // Set only when there is a tab callback to run; otherwise the option keeps its default. It
    // captures a copy of the callback, not the place.
    if (inputs_.context.onSelectTab)
        options.onOpenDocuments = [onSelectTab = inputs_.context.onSelectTab] { onSelectTab(SubjectTab::documents, std::nullopt); };
    auto* view = new GenerationFlowView(model, std::move(options));
    QDialog* sheet = makeSorvelSheet(this, QStringLiteral("quizzes.generationSheet"), view->actionTitle(), view);
    generation_ = sheet;
    sheet->open();
}

void QuizzesTabView::closeQuiz()
{
    if (!host_)
        return;
    QWidget* host = host_;
    // Cleared first, so a second close arriving during the steps below returns early and open can
    // start another quiz. The local pointer keeps the old host reachable for the cleanup.
    host_ = nullptr;
    // The list is made current before the host is taken out, so the stack does not pick the next
    // screen itself. removeWidget does not delete the host or change its parent, which is why it
    // is hidden and deleted separately.
    stack_->setCurrentWidget(list_);
    stack_->removeWidget(host);
    host->hide();
    // The host may be running the click that closes it.
    host->deleteLater();
}

} // namespace sorvel

#include "moc_QuizzesTabView.cpp"
