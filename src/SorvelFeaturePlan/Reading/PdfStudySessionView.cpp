/*
 * Builds the reading screen and keeps its widgets in step with the model. Changes in the model,
 * the answer session or the map read lead to refresh(), which decides what shows and then calls
 * layoutOverlays() to place it over the content. The buttons that end the reading pass through
 * leave(), so unsent typing is asked about before the opener is told. Completion shows its
 * expected result at once through the opener's snapshot, then replaces it with the server's or
 * puts the old one back.
 */
#include "SorvelFeaturePlan/Reading/PdfStudySessionView.h"

#include "SorvelDesignSystem/Buttons/SorvelButton.h"
#include "SorvelDesignSystem/Controls/SorvelSegmentedControl.h"
#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/UnsavedWork.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/ThemeEnvironment.h"
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"
#include "SorvelFeatureContracts/Reader/ReaderAnswerSession.h"
#include "SorvelFeatureDocuments/Reader/PdfExcerptActionBar.h"
#include "SorvelFeatureDocuments/Reader/PdfReaderView.h"
#include "SorvelFeaturePlan/Reading/ActiveStudyBubble.h"
#include "SorvelFeaturePlan/Reading/NarrationPanel.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionViewModel.h"
#include "SorvelFeaturePlan/Reading/ReadingBars.h"
#include "SorvelFeaturePlan/Reading/ReadingCompletionRules.h"
#include "SorvelFeaturePlan/Reading/ReadingCompletionSheet.h"
#include "SorvelFeaturePlan/Reading/ReadingContentPane.h"
#include "SorvelFeaturePlan/Reading/ReadingLooks.h"
#include "SorvelFeaturePlan/Reading/ReadingTransition.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionNarration.h"
#include "SorvelFeaturePlan/Reading/PdfStudySessionDocument.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QHideEvent>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace sorvel {

using namespace ReadingLooks;

namespace {

QString planText(const char* text) { return QCoreApplication::translate("Plan", text); }

constexpr int sidePadding = 16;

// Places an overlay, through its transition (of those made for the overlays) when it has one (it
// may be on its way in).
void place(const QList<ReadingTransition*>& transitions, QWidget* item, const QRect& rect)
{
    for (ReadingTransition* transition : transitions)
        if (transition->item() == item)
            return transition->place(rect);
    item->setGeometry(rect);
}

} // namespace

PdfStudySessionView::PdfStudySessionView(const QString& setId, const SubjectPlanTask& task,
                                         const PlanFeatureDependencies& planDependencies,
                                         const DocumentsFeatureDependencies& documentsDependencies, Opener opener,
                                         ReadingSessionServices services, QWidget* parent)
    : PdfStudySessionView(std::make_unique<PdfStudySessionViewModel>(setId, task, planDependencies, documentsDependencies,
                                                                     std::nullopt, std::move(services)),
                          std::move(opener), parent)
{
}

PdfStudySessionView::PdfStudySessionView(std::unique_ptr<PdfStudySessionViewModel> model, Opener opener, QWidget* parent)
    : QWidget(parent), model_(std::move(model)), opener_(std::move(opener)),
      answerSession_(std::make_shared<ReaderAnswerSession>())
{
    build();
}

// The model is a member and would be destroyed before QWidget deletes its children, yet the
// widgets under contentRoot_ hold references to it, so they are deleted here. Signals and the
// panel's event filter are cut first, as a late change or a hide event would otherwise reach
// overlays already gone. The transitions go before the widgets they move.
PdfStudySessionView::~PdfStudySessionView()
{
    // The widgets that watch the model go before it.
    model_->disconnect(this);
    answerSession_->disconnect(this);
    narrationPanel_->removeEventFilter(this);
    qDeleteAll(transitions_);
    transitions_.clear();
    delete contentRoot_;
    contentRoot_ = nullptr;
}

std::unique_ptr<PdfStudySessionViewModel>
PdfStudySessionView::makeSectionReadModel(const QString& setId, const MapSectionRead& section,
                                          const PlanFeatureDependencies& planDependencies,
                                          const DocumentsFeatureDependencies& documentsDependencies,
                                          ReadingSessionServices services,
                                          std::function<void(const PlanActivityResult&)> onSaved)
{
    // Giving the model a section is what provides it with a map read, so mapRead() can be
    // dereferenced on the next line. The other constructor passes no section.
    auto model = std::make_unique<PdfStudySessionViewModel>(setId, section.readingTask(setId), planDependencies,
                                                            documentsDependencies, section, std::move(services));
    model->mapRead()->onSaved = std::move(onSaved);
    return model;
}

// Creates the widgets once, in an order that matters: refresh() and layoutOverlays() use the
// overlays without null checks, except for those that are optional, so the signals and event
// filters are connected after the widgets exist. The last step is a first refresh(), which sets
// the initial visibility.
void PdfStudySessionView::build()
{
    const SubjectPlanTask& task = model_->task();
    setObjectName(QStringLiteral("plan.reading.task.") + task.id);
    setAutoFillBackground(true);
    auto applyBackground = [this] {
        QPalette palette = this->palette();
        palette.setColor(QPalette::Window, Theme::Colors::background().current());
        setPalette(palette);
    };
    applyBackground();
    onThemeChange(this, applyBackground);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* toolbar = new QHBoxLayout();
    toolbar->setContentsMargins(12, 8, 12, 8);
    toolbar->setSpacing(12);
    back_ = new SorvelButton(QString(), SorvelGlassCircleButtonStyle{}, this);
    back_->setSymbol(QStringLiteral("chevron.left"));
    back_->setObjectName(QStringLiteral("reader.back"));
    KeyboardConventions::markNavigation(back_);
    back_->setAccessibleName(planText("Back to planner"));
    connect(back_, &SorvelButton::clicked, this, [this] { leave([this] { dismiss(); }); });
    toolbar->addWidget(back_);
    // Escape that nothing in the reading took is its Back, question and all.
    KeyboardConventions::escapeGoesBack(this, back_);
    title_ = text({}, TextStyle::headline, Weight::semibold, Theme::Colors::textPrimary(), this);
    title_->setWrap(false);
    title_->setMaximumLines(1);
    toolbar->addWidget(title_, 1);
    // Switching between the PDF and the copy needs a section reading with a file. Otherwise
    // modeControl_ stays null, and refresh() tests for that.
    if (task.kind.value == PlanTaskKindCase::read_section && task.primaryFileHash()) {
        modeControl_ = SorvelSegmentedControl::make<PlannedReadingContentMode>(
            {PlannedReadingContentMode::pdf, PlannedReadingContentMode::ocr},
            [](const PlannedReadingContentMode& mode) {
                return mode == PlannedReadingContentMode::pdf ? planText("PDF") : planText("My copy");
            },
            Binding<PlannedReadingContentMode>{[this] { return model_->document().contentMode(); },
                                               [this](const PlannedReadingContentMode& mode) {
                                                   // Choosing the mode already shown does nothing, so
                                                   // the document is not switched needlessly.
                                                   if (mode != model_->document().contentMode())
                                                       model_->document().switchContentMode(mode);
                                               }},
            false, this);
        modeControl_->setObjectName(QStringLiteral("reader.contentMode"));
        modeControl_->setFixedWidth(200);
        toolbar->addWidget(modeControl_);
    }
    const DocumentsFeatureDependencies& documents = model_->documentsDependencies();
    if (documents.askChat && task.primaryFileHash()) {
        ask_ = new SorvelButton(planText("Ask"), SorvelGlassButtonStyle{}, this);
        ask_->setSymbol(QStringLiteral("sparkles"));
        ask_->setObjectName(QStringLiteral("reader.tool.ask"));
        connect(ask_, &SorvelButton::clicked, this, &PdfStudySessionView::openAskSheet);
        toolbar->addWidget(ask_);
    }
    column->addLayout(toolbar);

    contentRoot_ = new QWidget(this);
    contentRoot_->setObjectName(QStringLiteral("reader.content"));
    auto* contentLayout = new QVBoxLayout(contentRoot_);
    contentLayout->setContentsMargins(0, 0, 0, 0);
    content_ = new ReadingContentPane(*model_, answerSession_, [this](PdfReaderScrollDirection direction) {
        const bool visible = direction == PdfReaderScrollDirection::up;
        // Scrolling reports its direction repeatedly, so the full refresh is kept for a change of
        // direction. The answers collapse on any report, whichever way the page moved.
        if (visible != topBarVisible_) {
            topBarVisible_ = visible;
            refresh();
        }
        answerSession_->collapse();
    }, contentRoot_);
    contentLayout->addWidget(content_);
    column->addWidget(contentRoot_, 1);

    rail_ = new NarrationProgressRail(model_->narrationClock(), contentRoot_);
    narrationPanel_ = new NarrationPanel(*model_, contentRoot_);
    KeyboardConventions::markCoveredBy(contentRoot_, narrationPanel_);
    finishBar_ = new ReaderFinishBar([this] { beginMarkDone(); }, contentRoot_);
    finishHint_ = new ReaderFinishHint(contentRoot_);
    // Without a map read mapBar_ stays null, and the loops over the overlays skip it. With one, it
    // takes the place of the finish bar, which refresh() then keeps hidden.
    if (MapReadSession* map = model_->mapRead()) {
        mapBar_ = new MapReadBar(*map, model_->clock(), [this] { leave([this] { dismiss(); }); }, contentRoot_);
        connect(map, &MapReadSession::changed, this, &PdfStudySessionView::refresh);
    }
    completeCard_ = new ReadingCompleteCard([this] { leave([this] { dismiss(); }); },
                                            [this] {
                                                leave([this] {
                                                    if (const auto next = shownNextTask(); next && opener_.onOpenNextTask)
                                                        opener_.onOpenNextTask(*next);
                                                });
                                            },
                                            contentRoot_);
    excerptBar_ = new PdfExcerptActionBar({}, [this] { model_->setPendingSelection(std::nullopt); },
                                          [this](PdfExcerptIntent intent) { handOffExcerpt(intent); }, contentRoot_);
    excerptBar_->hide();
    bubble_ = new ActiveStudyBubble(model_->planDependencies().preferences, [this] { model_->timer().toggleManualPause(); },
                                    contentRoot_);
    errorBanner_ = new ReadingErrorBanner([this] { model_->clearErrorMessage(); }, contentRoot_);
    // A child of the whole view and not of contentRoot_, so it can cover the toolbar as well.
    celebrationView_ = new DailyGoalCelebrationView(
        [this] {
            leave([this] {
                // The next task is copied out first, because clearing the celebration on the next
                // line discards the value that holds it.
                const auto next = dailyGoalCelebration_ ? dailyGoalCelebration_->nextTask : std::nullopt;
                setCelebration(std::nullopt);
                if (next && opener_.onOpenNextTask)
                    opener_.onOpenNextTask(*next);
            });
        },
        [this] {
            leave([this] {
                setCelebration(std::nullopt);
                dismiss();
            });
        },
        this);
    celebrationView_->hide();
    if (documents.answerCard) {
        answerCard_ = documents.answerCard(answerSession_, model_->setId());
        // The factory may give no card. The filter watches for changes of the card's occupied
        // area, which move the timer bubble.
        if (answerCard_) {
            answerCard_->setParent(contentRoot_);
            answerCard_->installEventFilter(this);
        }
    }
    using Motion = ReadingTransition::Motion;
    for (QWidget* item : {static_cast<QWidget*>(narrationPanel_), static_cast<QWidget*>(finishBar_),
                          static_cast<QWidget*>(finishHint_),
                          static_cast<QWidget*>(mapBar_), static_cast<QWidget*>(completeCard_),
                          static_cast<QWidget*>(errorBanner_)})
        if (item)
            transitions_.append(new ReadingTransition(item, Motion::slideFromBottom, Theme::Motion::present()));
    transitions_.append(new ReadingTransition(excerptBar_, Motion::slideFromBottom, Theme::Motion::standard()));
    transitions_.append(new ReadingTransition(rail_, Motion::fade, Theme::Motion::brief()));
    transitions_.append(new ReadingTransition(bubble_, Motion::fade, Theme::Motion::present()));
    transitions_.append(new ReadingTransition(celebrationView_, Motion::scaleFade, Theme::Motion::present()));
    // Both are watched for resizing: contentRoot_ sets the area of the overlays, while the
    // celebration is sized to the view itself.
    contentRoot_->installEventFilter(this);
    narrationPanel_->installEventFilter(this);
    installEventFilter(this);
    // The application leaving the foreground pauses the reading time; a sheet of its own does not.
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, &PdfStudySessionView::applicationStateChanged);

    connect(model_.get(), &PdfStudySessionViewModel::changed, this, &PdfStudySessionView::refresh);
    connect(answerSession_.get(), &ReaderAnswerSession::changed, this, [this] {
        const bool showing = answerSession_->isShowingAnswers();
        // Answers coming up pause a narration that plays; closing them does not resume it.
        if (showing && !answersWereShowing_ && model_->narration().isNarrationPlaying())
            model_->narration().toggleNarration();
        answersWereShowing_ = showing;
        refresh();
    });
    refresh();
}

QString PdfStudySessionView::title() const { return title_->text(); }

std::optional<SubjectPlanTask> PdfStudySessionView::shownNextTask() const
{
    // Until the model is completed the opener's suggestion stands. After that runCompletion()'s
    // own choice is used even when it is empty, so an outdated suggestion does not come back.
    return model_->isCompleted() ? completedNextTask_ : opener_.nextTask;
}

int PdfStudySessionView::narrationPanelBottomPadding() const
{
    // The capsule takes 56 pixels in either case: 16 becomes 72 with nothing else at the bottom,
    // and 108 becomes 164 above a bottom item.
    const bool capsule = answerSession_->isCapsuleWithAnswers();
    const bool bottomItemUp = model_->pendingSelection() || model_->isReadyToComplete() || model_->isCompleted();
    if (bottomItemUp)
        return capsule ? 164 : 108;
    return capsule ? 72 : 16;
}

// Derives the visibility and contents of the overlays from the model and the answer session, so it
// can be called after any change and in any number. A pending selection takes precedence over the
// finish bar, the hint, the map bar, the complete card, the rail and the bubble, leaving its
// actions alone at the bottom edge.
void PdfStudySessionView::refresh()
{
    if (!contentRoot_)
        return;
    const SubjectPlanTask& task = model_->task();
    if (model_->planConflictDismissalRequested()) {
        // Acknowledged before leaving, so a further refresh does not find the same request and
        // dismiss again. This way out skips leave() and its question, and nothing else is updated
        // once the screen is on its way out.
        model_->acknowledgePlanConflictDismissal();
        dismiss();
        return;
    }
    const auto& info = model_->document().pdfInfo();
    title_->setText(info && info->fileName && !info->fileName->isEmpty() ? *info->fileName : task.title);
    if (modeControl_)
        modeControl_->refresh();

    const bool selection = model_->pendingSelection().has_value();
    const bool answers = answerSession_->isShowingAnswers();
    const bool canFinish = model_->isReadyToComplete();
    const bool completed = model_->isCompleted();
    const auto kind = model_->narration().narrationState().kind;

    rail_->setVisible(task.pageRange() && !canFinish && !completed && !selection);
    rail_->setFlags(model_->timer().isPaused(), completed);

    // A narration under way keeps its panel whatever the task is. An idle one is offered just for
    // a section reading with a file that is not a map read. Open answers hide the panel in both
    // cases.
    const bool panelRule = kind != ReadingNarrationState::Kind::idle ||
                           (task.kind.value == PlanTaskKindCase::read_section && task.primaryFileHash() &&
                            !model_->mapRead());
    narrationPanel_->setVisible(panelRule && !answers);

    finishBar_->setVisible(!model_->mapRead() && canFinish && !selection && !answers);
    finishBar_->setSaving(model_->isCompleting());
    const QList<qint64> unseen = model_->unseenPagesAtTheEnd();
    finishHint_->setUnseenPages(unseen);
    // The hint and the finish bar exclude each other through canFinish: the hint names pages not
    // yet seen at the end, and the bar appears once the reading is ready to complete.
    finishHint_->setVisible(!unseen.isEmpty() && !canFinish && !completed && !selection && !answers);
    if (mapBar_) {
        mapBar_->setAtFinishLine(canFinish);
        mapBar_->setVisible(mapBar_->shown() != MapReadBar::Shown::nothing && !selection && !answers);
    }
    if (completed && !selection && !answers)
        completeCard_->present(model_->creditedMinutes(), shownNextTask() ? std::optional(shownNextTask()->title) : std::nullopt);
    else
        completeCard_->hide();

    if (selection)
        excerptBar_->setSelection(*model_->pendingSelection());
    excerptBar_->setVisible(selection);

    bubble_->setVisible(!canFinish && !completed && !selection);
    bubble_->setPaused(model_->timer().isPaused());

    const auto& error = model_->errorMessage();
    // The banner needs a PDF path as well as an error, so a failure before there is a path is not
    // shown here.
    errorBanner_->setVisible(model_->document().pdfPath().has_value() && error.has_value());
    if (error)
        errorBanner_->setMessage(*error);

    // sheet_ is set only while the completion sheet is open; its closing callback clears it.
    if (sheet_)
        sheet_->setCompleting(model_->isCompleting());
    // Comes last because the layout skips hidden items, so it needs the visibility decided above.
    layoutOverlays();
}

// Places the overlays from the bottom edge upwards and then fixes their stacking order by the
// sequence of raise() calls: answer card above the panel, a selection's actions above the card,
// then the bubble, the error banner and the celebration on top. Moving a raise() changes what
// covers what.
void PdfStudySessionView::layoutOverlays()
{
    if (!contentRoot_)
        return;
    const QRect area = contentRoot_->rect();
    const int width = std::max(0, area.width() - 2 * sidePadding);
    rail_->setGeometry(0, 0, area.width(), 3);
    rail_->raise();
    const int bottomPadding = answerSession_->isCapsuleWithAnswers() ? 72 : 16;
    int bottom = area.height();
    int itemsTop = area.height();
    // The bottom items stack from the bottom edge: at most one of them shows at a time.
    for (QWidget* item : {static_cast<QWidget*>(finishBar_), static_cast<QWidget*>(finishHint_), static_cast<QWidget*>(mapBar_),
                          static_cast<QWidget*>(completeCard_), static_cast<QWidget*>(excerptBar_),
                          static_cast<QWidget*>(errorBanner_)}) {
        // isHidden() reports the widget's own hidden state, so the items are laid out properly
        // even before the window itself is on screen.
        if (!item || item->isHidden())
            continue;
        // A widget whose height does not depend on its width reports -1 here, and its size hint is
        // used instead.
        const int height = item->heightForWidth(width) > 0 ? item->heightForWidth(width) : item->sizeHint().height();
        const int padding = item == errorBanner_ || item == excerptBar_ ? 16 : bottomPadding;
        place(transitions_, item, QRect(sidePadding, bottom - padding - height, width, height));
        item->raise();
        // The error banner sits above the item but does not push the narration panel up, so it
        // leaves itemsTop alone.
        if (item == errorBanner_)
            continue;
        itemsTop = std::min(itemsTop, bottom - padding - height);
        // In an area 800 high, a finish bar 60 high with padding 16 has its top at 724, and bottom
        // becomes 740. The error banner then takes off its own 16 and ends at 724, right on the
        // bar's top edge. The 16 added here cancels that padding.
        bottom = bottom - padding - height + 16;
    }
    if (!narrationPanel_->isHidden()) {
        const int height = narrationPanel_->heightForWidth(width) > 0 ? narrationPanel_->heightForWidth(width)
                                                                      : narrationPanel_->sizeHint().height();
        // A bottom item taller than the padding allows for (a two-line excerpt) still shows whole.
        const int panelBottom = std::min(area.height() - narrationPanelBottomPadding(), itemsTop - 8);
        place(transitions_, narrationPanel_, QRect(sidePadding, panelBottom - height, width, height));
        narrationPanel_->raise();
    }
    reportNarrationPanelTop();
    if (answerCard_) {
        // It takes pointer events only where its card or capsule is.
        answerCard_->setGeometry(area);
        answerCard_->raise();
        answerCard_->show();
        // A selection's actions stay within reach over the answers.
        if (!excerptBar_->isHidden())
            excerptBar_->raise();
    }
    keepTheBubbleClearOfTheAnswers();
    bubble_->raise();
    errorBanner_->raise();
    celebrationView_->setGeometry(rect());
    celebrationView_->raise();
}

// The timer rests above the answer card, or else the narration panel, rather than over its edge,
// where the card's or the panel's own controls are.
void PdfStudySessionView::keepTheBubbleClearOfTheAnswers()
{
    // The card spans the whole content area, so its geometry says nothing about what it covers. It
    // publishes the covered part as a property in its own coordinates, which are shifted to those
    // of contentRoot_ before the bubble uses them. An empty rectangle means that the narration
    // panel decides.
    const QRect occupied = answerCard_ && !answerCard_->isHidden()
                               ? answerCard_->property(answerCardOccupiedRectProperty).toRect()
                               : QRect();
    if (!occupied.isEmpty())
        bubble_->setKeptClearOf(occupied.translated(answerCard_->pos()));
    else
        bubble_->setKeptClearOf(narrationPanel_->isHidden() ? QRect() : narrationPanel_->geometry());
}

// Observes without consuming: the event goes on to the base class in each case. The narration
// panel is followed by its own move, resize, show and hide events, because a transition can move
// it without a new layout, and both the content and the bubble depend on where it is.
bool PdfStudySessionView::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == contentRoot_ || watched == this) && event->type() == QEvent::Resize)
        layoutOverlays();
    if (watched == answerCard_ && event->type() == QEvent::DynamicPropertyChange &&
        static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == answerCardOccupiedRectProperty)
        keepTheBubbleClearOfTheAnswers();
    if (watched == narrationPanel_) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
        case QEvent::Show:
        case QEvent::Hide:
            reportNarrationPanelTop();
            keepTheBubbleClearOfTheAnswers();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void PdfStudySessionView::reportNarrationPanelTop()
{
    if (!content_)
        return;
    // The position is given in window coordinates, and an empty value stands for a hidden panel.
    content_->setNarrationPanelTopY(narrationPanel_->isHidden()
                                        ? std::nullopt
                                        : std::optional<double>(narrationPanel_->mapTo(window(), QPoint(0, 0)).y()));
}

void PdfStudySessionView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Placed before the transitions are armed, so the overlays take their first positions without
    // moving there.
    layoutOverlays();
    // What is up when the screen appears is simply there; later changes move.
    for (ReadingTransition* transition : transitions_)
        transition->setArmed(true);
    // Loading and starting happen on the first showing. Later ones, such as a return from a
    // minimised window, just lay out and arm the transitions again.
    if (appeared_)
        return;
    appeared_ = true;
    model_->document().loadPdf();
    model_->startTask();
}

void PdfStudySessionView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    for (ReadingTransition* transition : transitions_)
        transition->setArmed(false);
    // A minimised window is a lifecycle pause, not the screen leaving.
    if (!event->spontaneous())
        model_->narration().teardownNarration();
}

void PdfStudySessionView::applicationStateChanged(Qt::ApplicationState state)
{
    // Before the first showing the task has not been started, so there is no reading to pause or
    // resume.
    if (!appeared_ || !contentRoot_)
        return;
    const bool active = state == Qt::ApplicationActive;
    content_->setSceneActive(active);
    active ? model_->timer().resumeFromLifecycle() : model_->timer().pauseForLifecycle();
}

void PdfStudySessionView::handOffExcerpt(PdfExcerptIntent intent)
{
    // A copy, because clearing the pending selection below would otherwise take the excerpt away
    // before its text is composed.
    const std::optional<PdfSelectionExcerpt> excerpt = model_->pendingSelection();
    if (!excerpt)
        return;
    const std::optional<QString> fileHash = model_->task().primaryFileHash();
    // Explaining and teaching are answered over the reader; the other intents go to their places.
    if (answerCard_ && (intent == PdfExcerptIntent::askSorvel || intent == PdfExcerptIntent::teach)) {
        model_->setPendingSelection(std::nullopt);
        std::optional<ChatAttachment> file;
        if (fileHash)
            file = ChatAttachment{ChatAttachment::Pdf{*fileHash, title()}};
        answerSession_->ask(PdfExcerptHandoff::composeSeedText(intent, *excerpt), file, intent == PdfExcerptIntent::teach);
        return;
    }
    // The reading ends for the place the excerpt goes to; kept typing keeps the selection too.
    leave([this, intent, excerpt = *excerpt] {
        model_->setPendingSelection(std::nullopt);
        if (opener_.onExcerptHandoff)
            opener_.onExcerptHandoff({.intent = intent,
                                      .excerpt = excerpt,
                                      .fileHash = model_->task().primaryFileHash(),
                                      .seedText = PdfExcerptHandoff::composeSeedText(intent, excerpt)});
    });
}

// Opens the chat over the reader, one sheet at a time. The callbacks hold a guarded pointer, so a
// chat that outlives the view does nothing to it. The conversation's id is kept in the view and
// not in the sheet, which lets a sheet opened again go on with the same conversation.
void PdfStudySessionView::openAskSheet()
{
    const DocumentsFeatureDependencies& documents = model_->documentsDependencies();
    const std::optional<QString> fileHash = model_->task().primaryFileHash();
    if (askSheet_ || !documents.askChat || !fileHash)
        return;
    const QPointer<PdfStudySessionView> self(this);
    QWidget* chat = documents.askChat(ReaderAskRequest{
        .setId = model_->setId(),
        .fileHash = *fileHash,
        .fileName = title(),
        .conversationId = {[self] { return self ? self->askConversationId_ : std::nullopt; },
                           [self](const std::optional<QString>& id) {
                               if (self)
                                   self->askConversationId_ = id;
                           }},
        .onJumpToPage =
            [self](qint64 page) {
                if (!self)
                    return;
                self->askSheet_.dismiss();
                // The chat counts pages from 1 and the reader from 0, so page 5 becomes index 4,
                // and 0 or less becomes the first page. There may be no PDF reader, and then just
                // the sheet closes.
                if (PdfReaderView* reader = self->content_->pdfReader())
                    reader->showPage(std::max<qint64>(page - 1, 0));
            },
    });
    if (!chat)
        return;
    chat->setMinimumHeight(480);
    askSheet_ = SorvelSheetHost::present(this, chat);
}

void PdfStudySessionView::leave(std::function<void()> way)
{
    // A follow-up typed in the answers and not sent goes with the reading: asked about first.
    LeaveQuestion::of(this)->askBeforeLeaving(
        [self = QPointer(this), way = std::move(way)] {
            if (self)
                way();
        },
        LeaveReach::screens, this);
}

void PdfStudySessionView::dismiss()
{
    if (opener_.onDismiss)
        opener_.onDismiss();
}

// MARK: completion

void PdfStudySessionView::beginMarkDone()
{
    // With no confirmation needed the reading completes at once, with the automatic choice.
    // Otherwise the sheet asks for the time, and its answer reaches runCompletion() as a confirmed
    // choice.
    if (!model_->needsCompletionTimeConfirmation()) {
        closeSheet();
        runCompletion(ReadingCompletionChoice::automatic(), false);
        return;
    }
    if (!dialog_) {
        sheet_ = new ReadingCompletionSheet(
            model_->task(),
            {.onConfirm =
                 [this](ReadingCompletionChoice choice) {
                     closeSheet();
                     // Its own turn of the event loop, after the sheet has gone.
                     QMetaObject::invokeMethod(this, [this, choice] { runCompletion(choice, true); },
                                               Qt::QueuedConnection);
                 },
             .onCancel = [this] { closeSheet(); }});
        // Closing the sheet by Escape or its close button sends nothing either.
        dialog_ = presentTitledSheet(this, QStringLiteral("reader.completionDialog"), planText("How long did this take?"), sheet_,
                                     [this] { sheet_ = nullptr; });
    }
    // Runs for a sheet already open too, so asking again starts from the minutes tracked by now.
    sheet_->reset(model_->trackedMinutes());
    sheet_->setCompleting(model_->isCompleting());
}

void PdfStudySessionView::closeSheet()
{
    dialog_.dismiss();
}

void PdfStudySessionView::setCelebration(std::optional<DailyGoalCelebration> celebration)
{
    dailyGoalCelebration_ = std::move(celebration);
    if (dailyGoalCelebration_) {
        celebrationView_->present(*dailyGoalCelebration_, model_->creditedMinutes());
        celebrationView_->setGeometry(rect());
    } else {
        // Read before hiding, since Qt takes the focus away from a widget that is hidden. If the
        // keyboard was in the celebration it moves to the complete card; focus held elsewhere is
        // left where it is.
        const bool held = celebrationView_->isAncestorOf(QApplication::focusWidget());
        celebrationView_->hide();
        if (held)
            landOnTheCompleteCard();
    }
}

void PdfStudySessionView::landOnTheCompleteCard()
{
    QWidget* focus = QApplication::focusWidget();
    // The present focus is passed on only if it is visible and inside this view; otherwise null is
    // given.
    KeyboardConventions::landIn(completeCard_, focus && isAncestorOf(focus) && focus->isVisible() ? focus : nullptr);
}

// Completes in two steps. If the opener has a snapshot, the completion is applied to a copy and
// announced at once, with the next task and perhaps a celebration. The server's answer then
// confirms, corrects or undoes that. Without a snapshot there is nothing to show early or to put
// back, and the view waits for the answer.
void PdfStudySessionView::runCompletion(ReadingCompletionChoice choice, bool confirmed)
{
    const std::optional<SubjectPlanSnapshot> opened = opener_.currentSnapshot;
    // The points before the completion are the baseline for both goal checks. Taking them later
    // would include this task, and the crossing could not be seen.
    const qint64 completedBefore = opened ? opened->today.completedEffortPoints : 0;
    const SubjectPlanTask task = model_->task();
    if (opened) {
        const SubjectPlanSnapshot optimistic = opened->applyingLocalCompletion(task.id, model_->clock()->now());
        completedNextTask_ = ReadingCompletionRules::nextOpenTask(task, optimistic);
        if (opener_.onCompleted)
            opener_.onCompleted(optimistic);
        if (ReadingCompletionRules::crossesDailyGoal(optimistic, completedBefore))
            setCelebration(DailyGoalCelebration::of(optimistic, completedNextTask_));
        refresh();
    }
    // The learner acts next on the finished card (the day's goal takes it as it comes).
    if (!dailyGoalCelebration_)
        landOnTheCompleteCard();
    QPointer<PdfStudySessionView> self(this);
    model_->completeReading(choice, confirmed, [self, opened, completedBefore, task](std::optional<PlanTaskStartResult> result) {
        // The answer comes later, when the reader may already have left the screen.
        if (!self)
            return;
        PdfStudySessionView& view = *self;
        if (view.model_->isCompleted()) {
            // The server's snapshot replaces the expected one entirely: the next task is worked
            // out again, and a celebration shown early is withdrawn if the server's figures do not
            // cross the goal.
            if (result && result->snapshot) {
                const SubjectPlanSnapshot& server = *result->snapshot;
                view.completedNextTask_ = ReadingCompletionRules::nextOpenTask(task, server);
                if (view.opener_.onCompleted)
                    view.opener_.onCompleted(server);
                if (ReadingCompletionRules::crossesDailyGoal(server, completedBefore)) {
                    auto opens = ReadingCompletionRules::successorOf(task, *result);
                    view.setCelebration(DailyGoalCelebration::of(server, opens ? opens : view.completedNextTask_));
                } else {
                    view.setCelebration(std::nullopt);
                }
            } else {
                // Without a server snapshot the early guess at the next task is dropped, while an
                // early celebration stays up.
                view.completedNextTask_.reset();
            }
            if (result) {
                // A successor named by the result wins over the next open task found in the
                // snapshot, so this comes after both branches above.
                if (auto opens = ReadingCompletionRules::successorOf(task, *result))
                    view.completedNextTask_ = std::move(opens);
            }
            // The celebration holds its own copy of the next task, which is brought into line
            // here. Otherwise its button could open a different task from the one on the complete
            // card.
            if (view.dailyGoalCelebration_) {
                DailyGoalCelebration celebration = *view.dailyGoalCelebration_;
                celebration.nextTask = view.completedNextTask_;
                view.setCelebration(celebration);
            }
        } else if (opened) {
            view.completedNextTask_.reset();
            if (view.opener_.onCompleted)
                view.opener_.onCompleted(opened);
            view.setCelebration(std::nullopt);
        }
        view.refresh();
    });
}

} // namespace sorvel

#include "moc_PdfStudySessionView.cpp"
