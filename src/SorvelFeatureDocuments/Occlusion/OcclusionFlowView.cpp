#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowView.h"

#include "SorvelDesignSystem/States/SorvelEmptyState.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

OcclusionFlowView::OcclusionFlowView(Inputs inputs, QWidget* parent) : QWidget(parent), inputs_(std::move(inputs))
{
    setObjectName(QStringLiteral("occlusion.flow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SorvelEmptyState(QCoreApplication::translate("Occlusion", "Image occlusion cards"),
                                           inputs_.fileName, QStringLiteral("rectangle.dashed"), {}));
    setMinimumSize(480, 360);
}

} // namespace sorvel

#include "moc_OcclusionFlowView.cpp"
