/*
 * Shows a pulsing indicator, a status line and a fixed note for one figure. The view stores only
 * the figure's id and looks the figure up again at each change of the view model, so the status
 * follows its phase. Only the status text changes after construction.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionWaitView.h"

#include "SorvelDesignSystem/States/SorvelLoadState.h"
#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QBoxLayout>

namespace sorvel {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

OcclusionWaitView::OcclusionWaitView(OcclusionFlowViewModel* viewModel, QString figureId, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), figureId_(std::move(figureId))
{
    setObjectName(QStringLiteral("occlusion.wait"));
    auto* content = new QWidget;
    auto* layout = column(content, 16);
    layout->setContentsMargins(0, 32, 0, 32);
    layout->addWidget(new PulsingRingsIndicator, 0, Qt::AlignHCenter);
    status_ = label({}, TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold);
    status_->setAlignment(Qt::AlignHCenter);
    status_->setObjectName(QStringLiteral("occlusion.wait.status"));
    layout->addWidget(status_);
    auto* note = label(text("Labels land here as soon as the figure is read. Each figure takes about %1 s.")
                           .arg(OcclusionQueueRules::secondsPerFigure),
                       TextStyle::footnote, Theme::Colors::textSecondary());
    note->setAlignment(Qt::AlignHCenter);
    layout->addWidget(note);
    auto* outer = column(this, 0);
    outer->addWidget(sorvelSurface(content, 16));
    connect(viewModel_, &OcclusionFlowViewModel::changed, this, [this] { refresh(); });
    // The signal reports later changes only, so the first text has to be set here.
    refresh();
}

// Any phase other than reading gives the waiting text. Milliseconds are cut to whole seconds, so
// 12,900 ms reads as 12 s. A `now` earlier than the start of the reading would give a negative
// number and is raised to 0.
QString OcclusionWaitView::statusLine(const OcclusionReviewFigure& figure, const QDateTime& now)
{
    if (figure.phase.kind != OcclusionReviewFigure::Phase::Kind::reading)
        return text("Waiting to read %1 · %2").arg(figure.title, pageText(figure.pageIndex));
    const qint64 seconds = std::max<qint64>(figure.phase.since.msecsTo(now) / 1000, 0);
    return text("Reading %1 · %2 · %3 s").arg(figure.title, pageText(figure.pageIndex)).arg(seconds);
}

// If the session no longer has the figure, the line is emptied rather than left showing the last
// status.
void OcclusionWaitView::refresh()
{
    const auto figure = viewModel_->session().figure(figureId_);
    status_->setText(figure ? statusLine(*figure, viewModel_->now()) : QString());
}

} // namespace sorvel

#include "moc_OcclusionWaitView.cpp"
