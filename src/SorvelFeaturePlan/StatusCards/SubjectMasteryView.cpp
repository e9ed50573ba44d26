#include "SorvelFeaturePlan/StatusCards/SubjectMasteryView.h"

#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDesignSystem/Theme/Typography.h"
#include "SorvelFeaturePlan/StatusCards/LearningObjectivesCard.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardTexts.h"
#include "SorvelFeaturePlan/StatusCards/StatusCardViews.h"

#include <QFrame>
#include <QScrollArea>
#include <QVBoxLayout>

namespace sorvel {

namespace {

namespace Colors = Theme::Colors;
namespace Typography = Theme::Typography;
using StatusCardTexts::text;

} // namespace

SubjectMasteryView::SubjectMasteryView(PlanFeatureDependencies dependencies, QString setId,
                                       std::shared_ptr<Clock> clock, QWidget* parent)
    : QWidget(parent),
      viewModel_(new SubjectMasteryViewModel(std::move(dependencies), std::move(setId), std::move(clock), this))
{
    setWindowTitle(text("Learning Objectives"));
    layout_ = new QVBoxLayout(this);
    layout_->setContentsMargins(0, 0, 0, 0);
    connect(viewModel_, &SubjectMasteryViewModel::changed, this, &SubjectMasteryView::rebuild);
    rebuild();
}

void SubjectMasteryView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    viewModel_->startFollowing();
}

void SubjectMasteryView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    viewModel_->stopFollowing();
}

void SubjectMasteryView::rebuild()
{
    StatusCardViews::retire(body_);
    const auto& model = *viewModel_;
    if (model.isLoading() && !model.overview()) {
        body_ = new SorvelLoadState(SorvelLoadState::Phase::loading(text("Loading objectives…")),
                                    QStringLiteral("exclamationmark.triangle"));
    } else if (model.overview()) {
        const LearningObjectivesCardModel card = model.cardModel();
        auto* scroll = new QScrollArea;
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* content = new QFrame;
        content->setObjectName(QStringLiteral("plan.objectives.card"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(8);
        auto* headline = StatusCardViews::label(card.summary.headline(), Typography::TextStyle::footnote,
                                                Colors::textSecondary(), Typography::Weight::semibold);
        headline->setObjectName(QStringLiteral("plan.objectives.status"));
        column->addWidget(headline);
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
            if (!first) {
                auto* divider = new QFrame;
                divider->setFrameShape(QFrame::HLine);
                column->addWidget(divider);
            }
            first = false;
            column->addWidget(new ModuleLedgerRow(module, false));
        }
        column->addStretch(1);
        scroll->setWidget(content);
        body_ = scroll;
    } else if (model.errorMessage()) {
        body_ = new SorvelLoadState(SorvelLoadState::Phase::failed(*model.errorMessage()),
                                    QStringLiteral("exclamationmark.triangle"), [this] { viewModel_->load(); });
    }
    if (body_)
        layout_->addWidget(body_);
}

} // namespace sorvel

#include "moc_SubjectMasteryView.cpp"
