#include "SorvelFeatureGeneration/GenerationFlow/GenerationFlowView.h"

#include "SorvelDesignSystem/States/SorvelEmptyState.h"

#include <QCoreApplication>
#include <QVBoxLayout>

namespace sorvel {

GenerationFlowViewModel::GenerationFlowViewModel(Inputs inputs, QObject* parent) : QObject(parent), inputs_(std::move(inputs))
{
}

GenerationFlowView::GenerationFlowView(GenerationFlowViewModel* viewModel, Options options, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), options_(std::move(options))
{
    viewModel_->setParent(this);
    setObjectName(QStringLiteral("generation.flow"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new SorvelEmptyState(QCoreApplication::translate("Generation", "Choose pages to generate"),
                                           options_.headerNote, QStringLiteral("sparkles"), {}));
    setMinimumSize(480, 360);
}

} // namespace sorvel

#include "moc_GenerationFlowView.cpp"
