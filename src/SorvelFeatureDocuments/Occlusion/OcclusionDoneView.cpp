#include "SorvelFeatureDocuments/Occlusion/OcclusionDoneView.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QBoxLayout>

namespace sorvel {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;

OcclusionDoneView::OcclusionDoneView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("occlusion.doneStage"));
    layout_ = column(this, 0);
    onPartChanged(inputs_.viewModel, this, [model = inputs_.viewModel] { return model->session(); }, [this] { render(); });
    render();
}

void OcclusionDoneView::render()
{
    auto* content = new QWidget;
    auto* layout = column(content, 24);
    layout->setContentsMargins(24, 10, 24, 24);
    auto* title = label(text("%n cards made", int(inputs_.viewModel->madeCount())), TextStyle::largeTitle,
                        Theme::Colors::textPrimary());
    title->setObjectName(QStringLiteral("occlusion.done.title"));
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addWidget(button(text("Done"), SorvelGhostButtonStyle{}, QStringLiteral("occlusion.done"), inputs_.onDone));
    replace(layout_, content_, content);
}

} // namespace sorvel

#include "moc_OcclusionDoneView.cpp"
