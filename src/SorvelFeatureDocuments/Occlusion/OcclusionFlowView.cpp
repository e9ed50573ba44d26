#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowView.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"

#include "SorvelDesignSystem/Lists/SorvelPeekSheet.h"
#include "SorvelDesignSystem/States/FormPieces.h"
#include "SorvelDesignSystem/Support/MotionTransitions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Surfaces/SorvelScrim.h"
#include "SorvelDesignSystem/Surfaces/SorvelSheetBar.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionDoneView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionPickView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionReviewView.h"
#include "SorvelDesignSystem/Surfaces/SorvelToastSlot.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionToastView.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <algorithm>

#include <QBoxLayout>
#include <QGuiApplication>
#include <QApplication>
#include <QKeyEvent>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;
using Stage = OcclusionFlowViewModel::Stage;

} // namespace

OcclusionFlowView::OcclusionFlowView(Inputs inputs, QWidget* parent)
    : QWidget(parent), inputs_(std::move(inputs)),
      model_(new OcclusionFlowViewModel(
          {.setId = inputs_.setId,
           .fileHash = inputs_.fileHash,
           .fileName = inputs_.fileName,
           .repository = inputs_.repository,
           .dependencies = inputs_.dependencies,
           .defaults = inputs_.preferences,
           .clock = inputs_.clock,
           .random = inputs_.random,
           .urlFetcher = inputs_.urlFetcher,
           .allowsLoopbackHttp = inputs_.allowsLoopbackHttp},
          this))
{
    setObjectName(QStringLiteral("occlusion.flow"));
    sorvelScreenStyle(this);
    setMinimumSize(480, 420);

    auto* top = new SorvelSheetBar({.title = text("Image occlusion"),
                                    .doneText = text("Close"),
                                    .doneName = QStringLiteral("occlusion.close"),
                                    .onDone = [this] { requestLeave({}); },
                                    .doneStyle = SorvelGhostButtonStyle{},
                                    .titleFont =
                                        [] {
                                            return Theme::Typography::font(TextStyle::headline, Theme::Typography::Design::default_,
                                                                           Weight::semibold);
                                        }});
    top->row()->setContentsMargins(24, 12, 16, 4);
    top->row()->setSpacing(8);
    top->title()->setObjectName(QStringLiteral("occlusion.title"));
    close_ = top->done();

    stageHolder_ = new QWidget;
    stages_ = new Pages;
    column(stageHolder_, 0)->addWidget(stages_);
    // The toast's own room at the bottom: coming and going it moves nothing of the stage above it
    // (the summary's buttons stay under the pointer) and covers none of it.
    toasts_ = new SorvelToastSlot;
    toasts_->setObjectName(QStringLiteral("occlusion.toasts"));
    toasts_->setMargins(QMargins(16, 0, 16, 6));

    auto* layout = column(this, 0);
    layout->addWidget(top);
    layout->addWidget(stageHolder_, 1);
    layout->addWidget(toasts_);

    onPartChanged(model_, this, [model = model_] { return model->stage(); }, [this] { renderStage(); });
    onPartChanged(model_, this, [model = model_] { return model->toast(); }, [this] { renderToast(); });
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) { scenePhaseChanged(state == Qt::ApplicationActive); });
    renderStage();
    renderToast();
}

OcclusionFlowView::~OcclusionFlowView() = default;

void OcclusionFlowView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    model_->loadIndex();
}

void OcclusionFlowView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // Whatever took the screen away (a guarded leave has stopped the work already).
    if (!event->spontaneous())
        model_->stopWork();
}

void OcclusionFlowView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        // Never a plain dismissal: covers and saves in flight are looked after first. While the
        // question is up, Escape is its Keep going; on the board it takes back one step first,
        // wherever the keyboard is.
        if (confirmingLeave_) {
            confirmingLeave_ = false;
            renderConfirmation();
        } else if (const bool stepBack = model_->stage() == Stage::review && review_ && review_->takeBackOneStep();
                   !stepBack && !leaving_) {
            requestLeave({});
        }
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void OcclusionFlowView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (confirmation_)
        confirmation_->setGeometry(rect());
}

void OcclusionFlowView::scenePhaseChanged(bool active)
{
    model_->setForeground(active);
    if (active)
        model_->resumeForegroundWaiters();
}

void OcclusionFlowView::renderStage()
{
    QWidget* next = nullptr;
    const auto after = [this](std::function<void()> action) { requestLeave(std::move(action)); };
    switch (model_->stage()) {
    case Stage::pick:
        if (!pick_) {
            OcclusionPickView::Inputs pick{.viewModel = model_, .onReupload = {}, .pdfCacheDirectory = inputs_.pdfCacheDirectory, .clock = inputs_.clock};
            if (inputs_.onReupload)
                pick.onReupload = [after, reupload = inputs_.onReupload] { after(reupload); };
            pick_ = new OcclusionPickView(std::move(pick));
            stages_->add(pick_);
        }
        next = pick_;
        break;
    case Stage::review:
        if (!review_) {
            review_ = new OcclusionReviewView(model_);
            stages_->add(review_);
        }
        next = review_;
        break;
    case Stage::done:
        if (!done_) {
            OcclusionDoneView::Inputs done{.viewModel = model_, .onDone = [after] { after({}); }};
            if (const auto open = inputs_.onOpenFlashcards) {
                // The cards made by the time the learner asks: the study starts with them.
                const auto made = [model = model_] {
                    QSet<QString> ids;
                    for (const OcclusionReviewFigure& figure : model->session().shownFigures())
                        if (figure.made && !figure.made->quizId)
                            for (const QString& id : figure.made->cardIds)
                                ids.insert(id);
                    return ids;
                };
                done.onStudy = [after, open, made] { after([open, ids = made()] { open(true, ids); }); };
                done.onOpenFlashcards = [after, open, made] { after([open, ids = made()] { open(false, ids); }); };
            }
            if (const auto quiz = inputs_.onOpenQuiz)
                done.onOpenQuiz = [after, quiz](const std::optional<QString>& id) { after([quiz, id] { quiz(id); }); };
            done_ = new OcclusionDoneView(std::move(done));
            stages_->add(done_);
        }
        next = done_;
        break;
    }
    // The keyboard goes on into the next stage (the board after Start), not to the sheet's Close.
    stages_->showPage(next);
}

void OcclusionFlowView::renderToast()
{
    const auto& toast = model_->toast();
    const MotionTransition motion{.curve = MotionCurve::spring(0.5, 0.85), .edge = MotionEdge::bottom,
                                  .fromScale = 1, .fromOpacity = 0};
    if (toast_ && isVisible())
        drawLeaving(toast_, motion, this);
    delete toast_.data();
    if (toast) {
        toast_ = new OcclusionToastView(model_, *toast);
        toasts_->add(toast_);
        enterWithMotion(toast_, motion);
    }
}

void OcclusionFlowView::requestLeave(std::function<void()> afterLeave)
{
    if (leaving_)
        return;
    const OcclusionLeaveSummary summary = model_->leaveSummary();
    // Covers a quiz cannot be made from yet are lost by leaving too: asked about, never dropped.
    if (summary.losesCovers()) {
        prompt_ = summary;
        afterLeave_ = std::move(afterLeave);
        confirmingLeave_ = true;
        renderConfirmation();
        return;
    }
    leave(std::move(afterLeave), {});
}

// The question is modal: what lies under it takes no Tab meanwhile, and the control the learner
// was on takes the keyboard back when they keep going (else the stage's main control). Asked
// again while it is up, it stands as it is, the keyboard where the learner put it.
void OcclusionFlowView::renderConfirmation()
{
    if (confirmingLeave_ == (confirmation_ != nullptr))
        return;
    if (confirmingLeave_)
        askToLeave();
    else
        endLeaveQuestion();
}

void OcclusionFlowView::endLeaveQuestion()
{
    const KeyboardConventions::KeyboardBefore onQuestion(confirmation_);
    delete confirmation_;
    confirmation_ = nullptr;
    refreshEnabled();
    QWidget* before = keyboardBefore_.control();
    QWidget* back = before && before->isVisible() && before->isEnabled() ? before : nullptr;
    if (QWidget* stage = stages_->current(); !back && stage)
        back = KeyboardConventions::landingStopIn(stage);
    if (!leaving_)
        (keyboardBefore_.held() ? keyboardBefore_ : onQuestion).handTo(back);
    keyboardBefore_ = {};
}

void OcclusionFlowView::askToLeave()
{
    keyboardBefore_ = KeyboardConventions::KeyboardBefore(this);
    refreshEnabled();
    const OcclusionProduct product = model_->product();
    // Only covers no quiz can be made from yet: nothing to make, the question is whether to lose them.
    const bool makes = prompt_ && prompt_->hasUnmade();
    auto* card = new QWidget;
    auto* layout = column(card, 12);
    auto* title = label(makes ? prompt_->prompt(product) : text("Leave without making a quiz?"), TextStyle::headline,
                        Theme::Colors::textPrimary(), Weight::semibold);
    title->setObjectName(QStringLiteral("occlusion.leave.title"));
    layout->addWidget(title);
    layout->addWidget(label(!makes ? text("A quiz needs two different labels covered. Leaving now loses these covers.")
                                   : prompt_->message(product),
                            TextStyle::footnote, Theme::Colors::textSecondary()));
    SorvelButton* make = nullptr;
    if (makes) {
        make = button(text(prompt_->updatesOnly() ? "Update and leave" : "Make and leave"), SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.leave.make"), [this] {
            const auto prompt = prompt_;
            confirmingLeave_ = false;
            renderConfirmation();
            if (prompt)
                makeAndTell(prompt->unmadeFigureIds);
            leave(afterLeave_, {});
        });
        make->setDefault(true);
        layout->addWidget(make);
    }
    auto* discard = button(text("Leave without making"), SorvelDestructiveButtonStyle{},
                           QStringLiteral("occlusion.leave.discard"), [this] {
                               const QSet<QString> accepted = prompt_ ? prompt_->failedFigureIds : QSet<QString>{};
                               confirmingLeave_ = false;
                               renderConfirmation();
                               leave(afterLeave_, accepted);
                           });
    discard->setRole(SorvelButton::Role::destructive);
    layout->addWidget(discard);
    auto* keepGoing = button(text("Keep going"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.leave.keepGoing"),
                             [this] {
                                 confirmingLeave_ = false;
                                 renderConfirmation();
                             });
    keepGoing->setRole(SorvelButton::Role::cancel);
    layout->addWidget(keepGoing);

    confirmation_ = new SorvelScrim(this);
    confirmation_->setObjectName(QStringLiteral("occlusion.leave"));
    auto* centre = new QVBoxLayout(confirmation_);
    centre->addStretch(1);
    auto* panel = sorvelSurface(card, 20);
    // As wide as it may be, so its wrapped lines get the height they need at that width.
    auto* across = new QHBoxLayout;
    addCentredColumn(across, panel, 420);
    centre->addLayout(across);
    centre->addStretch(1);
    confirmation_->setGeometry(rect());
    confirmation_->show();
    confirmation_->raise();
    // Without a make, the way back to the covers is the safe place for a Return.
    if (!make)
        keepGoing->setDefault(true);
    (make ? make : keepGoing)->setFocus(Qt::OtherFocusReason);
}

namespace {

// The makes of one "Make and leave", counted as each ends: the last one tells the host what they
// made, in the order they were started, whichever ends first. It lives as long as a make it counts,
// not as long as the screen.
struct MadeAndLeft {
    qsizetype pending = 0;
    QList<OcclusionFlowMaking::MakeEnd> ends;
    QPointer<OcclusionFlowView> flow;
    std::function<void(const QString&)> tell;
};

} // namespace

void OcclusionFlowView::makeAndTell(const QList<QString>& figureIds)
{
    auto makes = std::make_shared<MadeAndLeft>();
    makes->pending = figureIds.size();
    makes->ends.resize(figureIds.size());
    makes->flow = this;
    makes->tell = inputs_.onMadeAndLeft;
    for (qsizetype index = 0; index < figureIds.size(); ++index)
        model_->make(figureIds[index], false, [makes, index](const OcclusionFlowMaking::MakeEnd& end) {
            makes->ends[index] = end;
            if (--makes->pending > 0 || !makes->tell)
                return;
            const bool anyFailed = std::any_of(makes->ends.cbegin(), makes->ends.cend(),
                                               [](const OcclusionFlowMaking::MakeEnd& one) { return one.failed; });
            // A screen still open shows its failed makes on its summary, where they can be made again.
            if (anyFailed && makes->flow)
                return;
            QStringList words;
            for (const OcclusionFlowMaking::MakeEnd& one : std::as_const(makes->ends)) {
                if (one.made)
                    words.append(*one.made);
                else if (one.failed)
                    words.append(text("%1 could not be made.").arg(one.title));
            }
            if (!words.isEmpty())
                makes->tell(words.join(QStringLiteral(" · ")));
        });
}

void OcclusionFlowView::leave(std::function<void()> afterLeave, QSet<QString> acceptedFailures)
{
    if (leaving_)
        return;
    leaving_ = true;
    refreshEnabled();
    model_->stopWork();
    const QPointer<OcclusionFlowView> self(this);
    model_->finishSaving(acceptedFailures, [self, afterLeave = std::move(afterLeave)](bool closes) {
        if (!self)
            return;
        self->leaving_ = false;
        self->refreshEnabled();
        if (!closes)
            return;
        self->dismissScreen();
        if (afterLeave)
            afterLeave();
    });
}

void OcclusionFlowView::refreshEnabled()
{
    stageHolder_->setEnabled(!leaving_ && !confirmingLeave_);
    close_->setEnabled(!leaving_ && !confirmingLeave_);
    toasts_->setEnabled(!confirmingLeave_);
}

void OcclusionFlowView::dismissScreen()
{
    if (inputs_.dismiss) {
        inputs_.dismiss();
        return;
    }
    if (SorvelSheetHost* host = SorvelSheetHost::containing(this))
        host->dismiss();
    else
        hide();
}

} // namespace sorvel

#include "moc_OcclusionFlowView.cpp"
