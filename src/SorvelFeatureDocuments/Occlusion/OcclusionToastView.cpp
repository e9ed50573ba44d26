/*
 * Builds the bar that shows one toast of the occlusion flow and reports back to the view model.
 * The constructor lays out the message and buttons once from the toast it is given, and the toast
 * is not kept: only its id is, for the call made when the bar shows. Clicks and keyboard holds go
 * straight to the model, and nothing here hides or deletes the bar.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionToastView.h"

#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QApplication>
#include <QBoxLayout>
#include <QPointer>

namespace sorvel {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;

OcclusionToastView::OcclusionToastView(OcclusionFlowViewModel* viewModel, const OcclusionToast& toast, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), id_(toast.id)
{
    setObjectName(QStringLiteral("occlusion.toastBar"));
    auto* content = new QWidget;
    auto* layout = row(content, 8);
    layout->setContentsMargins(16, 0, 0, 0);
    auto* message = label(toast.text, TextStyle::footnote, Theme::Colors::textPrimary());
    message->setObjectName(QStringLiteral("occlusion.toast"));
    message->setMaximumLines(2);
    layout->addWidget(message, 1, Qt::AlignVCenter);
    layout->addSpacing(6);
    // The receipt decides whether there is an action at all. `failed` only changes its title,
    // since Retry and Undo both run `undoMake`.
    if (toast.receipt)
        layout->addWidget(button(toast.failed ? text("Retry") : text("Undo"), SorvelGhostButtonStyle{},
                                 QStringLiteral("occlusion.undoMake"), [viewModel] { viewModel->undoMake(); }));
    layout->addWidget(symbolButton(QStringLiteral("xmark"), text("Dismiss"), QStringLiteral("occlusion.dismissToast"),
                                   [viewModel] { viewModel->dismissToast(); }));
    auto* glass = sorvelGlassSurface(content, SorvelShape::capsuleShape(), Theme::Colors::surfaceGlass(), false,
                                     SorvelGlassFallback::color(Theme::Colors::surface()), SorvelGlassVariant::clear);
    // A learner who brought the keyboard to Undo gets to press it: the toast waits for them.
    KeyboardConventions::holdWhileReached(this, [model = QPointer(viewModel)](bool held) {
        // The model is held weakly here, so a hold that changes after the model is gone does
        // nothing.
        if (model)
            model->holdToast(held);
    });
    // The flow's toast strip keeps the room around it.
    auto* outer = column(this, 0);
    outer->addWidget(glass);
}

// Qt sends a show event each time the widget is shown, not just the first, so `toastShown` can be
// called again with the same id.
void OcclusionToastView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (viewModel_)
        viewModel_->toastShown(id_);
}

} // namespace sorvel

#include "moc_OcclusionToastView.cpp"
