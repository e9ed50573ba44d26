/*
 * Shows a subject's learning objectives as one of four stacked pages: blank, loading, overview or
 * error. The view model's changed signal drives rebuild, which reads the model afresh and picks
 * the page, while showing and hiding the widget start and stop the model's following. The overview
 * page is kept once made and only its body is replaced, so the scroll area survives each reload.
 */
#include "SorvelFeaturePlan/StatusCards/SubjectMasteryView.h"

#include "SorvelDesignSystem/Plan/PlanWidgets.h"
#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/PageLayout.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCard.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardViews.h"

#include <QFrame>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Typography = Theme::Typography;
using StatusCardTexts::text;

} // namespace

// The view model is a child of this widget and so lives no longer than it. The pages must be built
// before the first rebuild, which finds nothing loaded and shows the blank page.
SubjectMasteryView::SubjectMasteryView(PlanFeatureDependencies dependencies, QString setId,
                                       std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent),
      viewModel_(new SubjectMasteryViewModel(std::move(dependencies), std::move(setId), std::move(clock), this))
{
    setWindowTitle(text("Learning Objectives"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    build();
    connect(viewModel_, &SubjectMasteryViewModel::changed, this, &SubjectMasteryView::rebuild);
    rebuild();
}

void SubjectMasteryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Following begins with a load, so each showing of the screen also refreshes it.
    viewModel_->startFollowing();
}

void SubjectMasteryView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    // The model keeps what it has loaded, so the next showing starts from the last overview while
    // the new load runs.
    viewModel_->stopFollowing();
}

void SubjectMasteryView::build()
{
    // Only the pages that need no data are made here; the overview and error pages are added by
    // rebuild when first needed.
    pages_ = new QStackedWidget(this);
    layout_->addWidget(pages_);
    blank_ = new QWidget;
    pages_->addWidget(blank_);
    loading_ = new SorvelLoadState(SorvelLoadState::Phase::loading(text("Loading objectives…")),
                                   QStringLiteral("exclamationmark.triangle"));
    pages_->addWidget(loading_);
}

void SubjectMasteryView::makeOverviewPage()
{
    overview_ = new QScrollArea;
    overview_->setWidgetResizable(true);
    overview_->setFrameShape(QFrame::NoFrame);
    auto* content = new QFrame;
    content->setObjectName(QStringLiteral("plan.objectives.card"));
    overviewColumn_ = new QVBoxLayout(content);
    overviewColumn_->setContentsMargins(16, 16, 16, 16);
    // The scroll area takes ownership of the content. rebuild later puts its body into
    // overviewColumn_, which belongs to that content.
    overview_->setWidget(content);
    pages_->addWidget(overview_);
}

void SubjectMasteryView::rebuild()
{
    // One page per phase, each made once; the overview's scroll place stays while it is polled.
    const auto& model = *viewModel_;
    // The order of the cases matters. The loading page shows only while there is no overview, so a
    // reload leaves the overview on screen. An overview also goes before an error, so a failed
    // reload does not replace it.
    if (model.isLoading() && !model.overview()) {
        KeyboardConventions::showPage(pages_, loading_);
    } else if (model.overview()) {
        // Made the first time there is an overview to show, then kept.
        if (!overview_)
            makeOverviewPage();
        const LearningObjectivesCardModel card = model.cardModel();
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(8);
        auto* headline = StatusCardViews::label(card.summary.headline(), Typography::TextStyle::footnote,
                                                Colors::textSecondary(), Typography::Weight::semibold);
        headline->setObjectName(QStringLiteral("plan.objectives.status"));
        column->addWidget(headline);
        // Without progress figures the bar is left out instead of being drawn empty.
        if (const auto progress = card.summary.progress()) {
            auto* bar = new SectionProgressBar(progress->first, progress->second);
            bar->setObjectName(QStringLiteral("plan.objectives.progress"));
            column->addWidget(bar);
        }
        if (const auto detail = card.summary.detail()) {
            auto* sentence = StatusCardViews::label(*detail, Typography::TextStyle::caption, Colors::textSecondary());
            sentence->setObjectName(QStringLiteral("plan.objectives.detail"));
            column->addWidget(sentence);
        }
        bool first = true;
        for (const SubjectLoOverview::Module& module : card.modules) {
            // Dividers go between modules only: three modules get two.
            if (!first) {
                auto* divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                column->addWidget(divider);
            }
            first = false;
            column->addWidget(new ModuleLedgerRow(module, false));
        }
        // What the overview tells holds no control: it is drawn anew in its page.
        if (overviewBody_) {
            discardWidget(overviewBody_);
        } else {
            // Added once, with the first body. Every body goes in at index 0, above this stretch,
            // which keeps the content at the top of the page.
            overviewColumn_->addStretch(1);
        }
        // Remembered so that the next rebuild can remove this body before its successor goes in.
        overviewBody_ = body;
        overviewColumn_->insertWidget(0, body);
        KeyboardConventions::showPage(pages_, overview_);
    } else if (model.errorMessage()) {
        // The same message again reuses the page already made; a different one needs a new page,
        // as the text is given at construction.
        if (!error_ || errorShown_ != *model.errorMessage()) {
            // Retry starts a single load and does not restart following.
            auto* error = new SorvelLoadState(SorvelLoadState::Phase::failed(*model.errorMessage()),
                                              QStringLiteral("exclamationmark.triangle"), [this] { viewModel_->load(); });
            pages_->addWidget(error);
            // Shown before the old one goes, so the keyboard on its retry goes to the new retry.
            KeyboardConventions::showPage(pages_, error);
            if (error_)
                discardWidget(error_);
            error_ = error;
            errorShown_ = *model.errorMessage();
        }
        KeyboardConventions::showPage(pages_, error_);
    } else {
        // Nothing has been requested yet: no load is running and there is neither an overview nor
        // an error.
        KeyboardConventions::showPage(pages_, blank_);
    }
}

} // namespace sorvel

#include "moc_SubjectMasteryView.cpp"
