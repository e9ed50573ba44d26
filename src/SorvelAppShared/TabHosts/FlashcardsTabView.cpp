/*
 * Shows a root page with two buttons and puts a reviewer or a card editor over it in a stacked
 * widget, one at a time. The first show applies the payload, which may open a reviewer straight
 * away. Closing a screen clears its pointer first and then hands the widget to popScreen(). A tab
 * choice goes to the workspace at once or is parked in selectionAfterPop_ until the reviewer is
 * gone and this widget is visible.
 */
#include "SorvelAppShared/TabHosts/FlashcardsTabView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/States/SorvelEmptyState.h"
#include "SorvelDomain/Plan/PlanTask.h"
#include "SorvelFeatureFlashcards/CardEditor/FlashcardDetailView.h"
#include "SorvelFeatureFlashcards/FlashcardReviewerView/FlashcardReviewerView.h"

#include <QCoreApplication>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

namespace {
QString localized(const char* text, const char* comment = nullptr)
{
    // `comment` is Qt's disambiguation, so "Review" on the button and "Review" as a screen title
    // can be translated differently.
    return QCoreApplication::translate("Flashcards", text, comment);
}
} // namespace

FlashcardsTabView::FlashcardsTabView(SubjectFlashcardsTabContext context, FlashcardsFeatureDependencies dependencies,
                                     std::optional<PlanFeatureDependencies> planDependencies,
                                     FlashcardReviewerEnvironment reviewerEnvironment, QWidget* parent)
    : QWidget(parent), context_(std::move(context)), dependencies_(std::move(dependencies)),
      planDependencies_(std::move(planDependencies)), reviewerEnvironment_(std::move(reviewerEnvironment))
{
    setObjectName(QStringLiteral("subject.place.flashcards"));
    auto* review = new SorvelButton(localized("Review"), SorvelPrimaryButtonStyle{});
    review->setObjectName(QStringLiteral("flashcards.review"));
    review->setSymbol(QStringLiteral("play.fill"));
    connect(review, &QAbstractButton::clicked, this, [this] { openReviewer(Opening::subjectWide); });
    auto* create = new SorvelButton(localized("Create Card"), SorvelSecondaryButtonStyle{});
    create->setObjectName(QStringLiteral("flashcards.list.createCard"));
    create->setSymbol(QStringLiteral("plus"));
    connect(create, &QAbstractButton::clicked, this, [this] { openNewCard(); });
    root_ = new SorvelEmptyState(localized("Flashcards"), std::nullopt, QStringLiteral("rectangle.stack"), {review, create});
    root_->setObjectName(QStringLiteral("flashcards.root"));
    stack_ = new QStackedWidget;
    stack_->addWidget(root_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(stack_);
}

FlashcardReviewerView* FlashcardsTabView::reviewer() const { return reviewer_.data(); }

FlashcardDetailView* FlashcardsTabView::editor() const { return editor_.data(); }

void FlashcardsTabView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!payloadApplied_) {
        // Set before the payload is applied, so neither a show during that call nor a later return
        // to this tab opens the reviewer from it again.
        payloadApplied_ = true;
        applyPayload(context_.payload);
    }
    if (!reviewer_)
        deliverSelectionAfterPop();
}

void FlashcardsTabView::applyPayload(const std::optional<SubjectTabPayload>& payload)
{
    if (!payload)
        return;
    // A review request wins over a task id: a payload with both opens the reviewer without the
    // task.
    if (payload->review.value_or(false)) {
        reviewFromLink_ = true;
    } else {
        // An id of blanks trims to empty and counts as none; the root stays and the payload is not
        // reported as consumed.
        const QString taskId = payload->planTaskId.value_or(QString()).trimmed();
        if (taskId.isEmpty())
            return;
        openReviewerPlanTaskId_ = taskId;
        openReviewerObservedGeneration_ = payload->observedProgressResetGeneration;
    }
    if (context_.onConsumePayload)
        context_.onConsumePayload();
    openReviewer(Opening::planTaskOrLink);
}

void FlashcardsTabView::openReviewer(Opening opening)
{
    if (reviewer_)
        return;
    // The editor leaves first, so the stack holds one pushed screen at a time.
    popEditor();
    const QPointer<FlashcardsTabView> self(this);
    FlashcardReviewerInputs inputs{dependencies_, context_.setId, planDependencies_, std::nullopt, std::nullopt,
                                   std::nullopt, std::nullopt};
    FlashcardReviewerView::Options options;
    options.title = localized("Review", "Flashcard review screen title (noun)");
    options.environment = reviewerEnvironment_;
    options.dismiss = [self] {
        if (self)
            self->popReviewer();
    };
    if (opening == Opening::planTaskOrLink) {
        inputs.planTaskId = openReviewerPlanTaskId_;
        inputs.observedProgressResetGeneration = openReviewerObservedGeneration_;
        // Starts by itself just for a plan task; a review link leaves the id empty and gives
        // false.
        options.autoStartFromPlan = openReviewerPlanTaskId_.has_value();
        options.onOpenNextTask = [self](const SubjectPlanTask& task) {
            if (!self)
                return;
            self->openReviewerPlanTaskId_.reset();
            self->reviewFromLink_ = false;
            self->openNextTask(task);
        };
        // Here the reviewer is popped before home is selected, whereas the subject-wide branch
        // below selects home at once and leaves the reviewer in the stack.
        options.onBackHome = [self] {
            if (self)
                self->selectTabAfterPop(SubjectTab::home, std::nullopt);
        };
    } else {
        options.onOpenNextTask = [self](const SubjectPlanTask& task) {
            if (self)
                self->openNextTask(task);
        };
        options.onBackHome = [self] {
            if (self)
                self->selectTab(SubjectTab::home, std::nullopt);
        };
    }
    reviewer_ = new FlashcardReviewerView(std::move(inputs), std::move(options));
    stack_->addWidget(reviewer_);
    stack_->setCurrentWidget(reviewer_);
}

void FlashcardsTabView::popReviewer()
{
    openReviewerPlanTaskId_.reset();
    reviewFromLink_ = false;
    if (!reviewer_)
        return;
    FlashcardReviewerView* reviewer = reviewer_;
    // Cleared before the widget goes, so a second dismiss finds no reviewer and returns early.
    reviewer_ = nullptr;
    popScreen(reviewer);
    // Comes last, when the root is current again, so a parked tab choice is sent on after the
    // reviewer has left the stack.
    deliverSelectionAfterPop();
}

void FlashcardsTabView::openNewCard()
{
    if (reviewer_ || editor_)
        return;
    const QPointer<FlashcardsTabView> self(this);
    FlashcardDetailInputs inputs{dependencies_, context_.setId, std::nullopt, {}};
    FlashcardDetailEnvironment environment{reviewerEnvironment_.clock, reviewerEnvironment_.random};
    editor_ = new FlashcardDetailView(std::move(inputs), std::move(environment), {.dismiss = [self] {
                                          if (self)
                                              self->popEditor();
                                      }});
    stack_->addWidget(editor_);
    stack_->setCurrentWidget(editor_);
}

void FlashcardsTabView::popEditor()
{
    if (!editor_)
        return;
    FlashcardDetailView* editor = editor_;
    editor_ = nullptr;
    popScreen(editor);
}

void FlashcardsTabView::popScreen(QWidget* screen)
{
    // The screen may be the caller: it goes once the current event is done.
    stack_->setCurrentWidget(root_);
    // removeWidget() leaves the screen a child of the stack and does not delete it, so its
    // deletion is requested separately.
    stack_->removeWidget(screen);
    screen->hide();
    screen->deleteLater();
}

// Picks the tab by the launcher's kind and the task's own kind; the order of the tests decides
// when the two disagree. A task launched by "chat" whose kind is quiz goes to quizzes, because
// that test comes first.
std::pair<SubjectTab, std::optional<SubjectTabPayload>> FlashcardsTabView::nextTaskSelection(const SubjectPlanTask& task)
{
    // A task without a launcher gets an empty intent that matches none of the names below, so its
    // kind alone decides.
    const QString intent = task.launcher ? task.launcher->kind : QString();
    const std::optional<qint64> startPage = task.startPage();
    SubjectTabPayload planned;
    planned.planTaskId = task.id;
    planned.observedProgressResetGeneration = task.observedProgressResetGeneration;
    planned.fileHash = task.primaryFileHash();
    // The start page is raised by one and kept at 1 or more: 0 gives 1, 4 gives 5 and -3 gives 1.
    if (startPage)
        planned.page = std::max<qint64>(1, *startPage + 1);
    const PlanTaskKindCase kind = task.kind.value;
    // Tested before the launcher, so a reading task goes home with its payload even when its
    // intent is "open_document".
    if (kind == PlanTaskKindCase::read_section)
        return {SubjectTab::home, planned};
    if (intent == QLatin1String("open_document")) {
        // A fresh payload with just the file, page and target: the task id and reset generation
        // are not passed to the documents tab.
        SubjectTabPayload document;
        document.fileHash = planned.fileHash;
        document.page = planned.page;
        document.open = SubjectOpenTarget::pdf;
        return {SubjectTab::documents, document};
    }
    if (intent == QLatin1String("generate_quiz") || kind == PlanTaskKindCase::quiz
        || kind == PlanTaskKindCase::understanding_check || kind == PlanTaskKindCase::thinking_check)
        return {SubjectTab::quizzes, planned};
    if (intent == QLatin1String("open_review_queue") || kind == PlanTaskKindCase::review_flashcards)
        return {SubjectTab::flashcards, planned};
    if (intent == QLatin1String("chat") || intent == QLatin1String("open_pelorn_prompt")
        || kind == PlanTaskKindCase::chat_reflection)
        return {SubjectTab::chat, planned};
    // A task that matches nothing above opens home without a payload, so its id is not passed on.
    return {SubjectTab::home, std::nullopt};
}

void FlashcardsTabView::openNextTask(const SubjectPlanTask& task)
{
    const auto [tab, payload] = nextTaskSelection(task);
    selectTab(tab, payload);
}

void FlashcardsTabView::selectTab(SubjectTab tab, const std::optional<SubjectTabPayload>& payload)
{
    if (context_.onSelectTab)
        context_.onSelectTab(tab, payload);
}

void FlashcardsTabView::selectTabAfterPop(SubjectTab tab, const std::optional<SubjectTabPayload>& payload)
{
    // Parked before the pop because popReviewer() delivers it as its last step. With no reviewer
    // open, that call returns early and the choice waits for the next show.
    selectionAfterPop_ = std::pair{tab, payload};
    popReviewer();
}

void FlashcardsTabView::deliverSelectionAfterPop()
{
    // While hidden, the choice stays parked and showEvent() delivers it.
    if (!isVisible())
        return;
    // Emptied before the workspace is called, so a show event raised by the tab change cannot
    // deliver the same choice twice.
    const auto selection = std::exchange(selectionAfterPop_, std::nullopt);
    if (selection)
        selectTab(selection->first, selection->second);
}

} // namespace sorvel
