#include "SorvelFeatureDocuments/Occlusion/OcclusionReviewView.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QBoxLayout>

namespace sorvel {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;

OcclusionReviewView::OcclusionReviewView(OcclusionFlowViewModel* viewModel, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel)
{
    setObjectName(QStringLiteral("occlusion.review"));
    layout_ = column(this, 0);
    onPartChanged(viewModel_, this, [model = viewModel_] { return model->session(); }, [this] { render(); });
    render();
}

void OcclusionReviewView::render()
{
    auto* content = new QWidget;
    auto* layout = column(content, 8);
    layout->setContentsMargins(24, 10, 24, 24);
    for (const OcclusionReviewFigure& figure : viewModel_->session().shownFigures()) {
        auto* line = label(figure.title + QStringLiteral(" · ") + pageText(figure.pageIndex), TextStyle::subheadline,
                           Theme::Colors::textPrimary());
        line->setObjectName(QStringLiteral("occlusion.review.figure.") + figure.id);
        layout->addWidget(line);
    }
    layout->addStretch(1);
    replace(layout_, content_, content);
}

} // namespace sorvel

#include "moc_OcclusionReviewView.cpp"
