/*
 * Asks whether a figure that looks like several diagrams should be split or kept as one, with the
 * proposed panels marked on its image and listed below. The constructor builds the widgets empty,
 * and render() fills them from the session and decides whether the surface shows at all. The
 * buttons only call the view model; the view changes when the watched values do.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionSplitView.h"
#include "SorvelDomain/Foundation/LocaleText.h"

#include "SorvelDesignSystem/Support/ThemedText.h"
#include "SorvelDesignSystem/Surfaces/GlassSurface.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureMap.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QCoreApplication>
#include <QBoxLayout>
#include <algorithm>

namespace sorvel {

namespace {

using namespace OcclusionViews;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

} // namespace

OcclusionSplitView::OcclusionSplitView(OcclusionFlowViewModel* viewModel, QString figureId, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), figureId_(std::move(figureId))
{
    setObjectName(QStringLiteral("occlusion.split"));
    auto* content = new QWidget;
    auto* layout = column(content, 16);
    auto* heading = new QWidget;
    auto* headingRow = row(heading, 8);
    title_ = label({}, TextStyle::subheadline, Theme::Colors::textPrimary(), Weight::semibold);
    title_->setMaximumLines(2);
    headingRow->addWidget(title_, 1);
    page_ = label({}, TextStyle::caption, Theme::Colors::textSecondary());
    headingRow->addWidget(page_);
    layout->addWidget(heading);
    question_ = label({}, TextStyle::headline, Theme::Colors::textPrimary(), Weight::semibold);
    question_->setObjectName(QStringLiteral("occlusion.split.question"));
    layout->addWidget(question_);
    explanation_ = label({}, TextStyle::footnote, Theme::Colors::textSecondary());
    explanation_->setObjectName(QStringLiteral("occlusion.split.explanation"));
    layout->addWidget(explanation_);
    // Empty for now; render() supplies the figure, its image and the marks.
    map_ = new OcclusionFigureMap({}, std::nullopt, {});
    layout->addWidget(map_);
    auto* lines = new QWidget;
    lines_ = column(lines, 16);
    layout->addWidget(lines);
    auto* buttons = new QWidget;
    auto* buttonRow = row(buttons, 8);
    buttonRow->addWidget(button(text("Keep as one"), SorvelSecondaryButtonStyle{}, QStringLiteral("occlusion.keepAsOne"),
                                [model = viewModel_] { model->keepAsOne(); }));
    split_ = button({}, SorvelPrimaryButtonStyle{}, QStringLiteral("occlusion.splitFigure"), [model = viewModel_] { model->splitFigure(); });
    buttonRow->addWidget(split_);
    buttonRow->addStretch(1);
    layout->addWidget(buttons);
    surface_ = sorvelSurface(content, 16);
    // Stays hidden until render() finds a split to choose, since it may return early and leave the
    // texts empty.
    surface_->hide();
    column(this, 0)->addWidget(surface_);
    onPartChanged(viewModel_, this,
                  [model = viewModel_, id = figureId_] {
                      const auto figure = model->session().figure(id);
                      // For the image only its presence is compared, which is enough to render
                      // again when it arrives and spares comparing pictures.
                      return std::tuple(figure, model->stopNotice(), figure ? model->figureImage(*figure).has_value() : false);
                  },
                  [this] { render(); });
    render();
}

// Turns a panel's page region into fractions of the figure's region. For a figure from (100, 200)
// to (500, 400) and a panel from (300, 200) to (500, 400), the sides are 400 and 200 and the box
// is x 0.5, y 0, width 0.5, height 1. Nothing is clamped, so a panel reaching outside the figure
// gives values outside 0 to 1.
OcclusionBox OcclusionSplitView::panelBox(const OcclusionRegionPt& figure, const OcclusionRegionPt& panel)
{
    // At least 1, so a region without width or height does not divide by zero.
    const double fw = std::max(figure.x1 - figure.x0, 1.0);
    const double fh = std::max(figure.y1 - figure.y0, 1.0);
    return {(panel.x0 - figure.x0) / fw, (panel.y0 - figure.y0) / fh, (panel.x1 - panel.x0) / fw,
            (panel.y1 - panel.y0) / fh};
}

QString OcclusionSplitView::diagramLine(qsizetype index, const OcclusionPanel& panel)
{
    const qsizetype number = index + 1;
    // Index 1 without a title gives "2. Diagram 2". The title is inserted last, so a percent
    // marker inside it is not replaced.
    return QStringLiteral("%1. %2").arg(number).arg(panel.title.isEmpty() ? text("Diagram %1").arg(number) : panel.title);
}

void OcclusionSplitView::render()
{
    const auto figure = viewModel_->session().figure(figureId_);
    // The view can outlive the choice, for instance once the figure has been decided, so it hides
    // rather than show stale panels. The checks also guard the reads of the proposal below.
    if (!figure || figure->phase.kind != OcclusionReviewFigure::Phase::Kind::splitChoice || !figure->proposal) {
        surface_->hide();
        return;
    }
    // Refers into the local copy of the figure, so it holds until this method returns.
    const QList<OcclusionPanel>& panels = figure->phase.detection.layout.panels;
    const OcclusionFigure& detected = figure->proposal->figure;
    // After a stop, splitting is no longer offered; keeping the figure as one still is.
    const bool stopped = viewModel_->stopNotice().has_value();
    title_->setText(figure->title);
    page_->setText(pageText(figure->pageIndex));
    question_->setText(QCoreApplication::translate("Occlusion", "This looks like %Ln diagrams.", nullptr, pluralCount(panels.size())));
    explanation_->setText(stopped ? text("Reading stopped for this run, so it stays one figure.")
                                  : text("One figure per diagram asks cleaner questions. Split it, or keep it as one figure."));
    QList<OcclusionFigureMap::Mark> marks;
    // Marks follow the order of the panels, the same order as the numbered lines.
    for (qsizetype i = 0; i < panels.size(); ++i)
        marks.append({QStringLiteral("panel-%1").arg(i), panelBox(detected.source.regionPt, panels[i].regionPt)});
    map_->set(detected, viewModel_->figureImage(*figure), marks);
    // Labels are reused between renders: going from 4 panels to 2 deletes the last two, and
    // deleting a widget also takes it out of its layout.
    while (lineTexts_.size() > panels.size())
        delete lineTexts_.takeLast();
    while (lineTexts_.size() < panels.size()) {
        lineTexts_.append(label({}, TextStyle::footnote, Theme::Colors::textPrimary()));
        lines_->addWidget(lineTexts_.last());
    }
    // Labels and panels are equal in number after the two loops, so the index fits both.
    for (qsizetype i = 0; i < panels.size(); ++i)
        lineTexts_[i]->setText(diagramLine(i, panels[i]));
    split_->setText(QCoreApplication::translate("Occlusion", "Split into %Ln", nullptr, pluralCount(panels.size())));
    if (stopped)
        split_->hide();
    else
        split_->show();
    // Shown last, when every text is in place.
    surface_->show();
}

} // namespace sorvel

#include "moc_OcclusionSplitView.cpp"
