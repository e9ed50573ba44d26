#pragma once

#include "SorvelDomain/Occlusion/OcclusionDetection.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;

namespace sorvel {

class OcclusionFlowViewModel;

// Asks whether a figure that holds several diagrams becomes one figure per diagram or stays one:
// the figure with its panels outlined and listed. After the run's reading stopped it can only stay
// one. Shows nothing for a figure not waiting for that choice.
class OcclusionSplitView : public QWidget {
    Q_OBJECT
public:
    OcclusionSplitView(OcclusionFlowViewModel* viewModel, QString figureId, QWidget* parent = nullptr);

    // The panel's region in fractions of the detected figure's region (a side under one point
    // counts as one); not clamped.
    static OcclusionBox panelBox(const OcclusionRegionPt& figure, const OcclusionRegionPt& panel);
    // "1. Left", or "2. Diagram 2" for a panel without a title.
    static QString diagramLine(qsizetype index, const OcclusionPanel& panel);

private:
    void render();

    OcclusionFlowViewModel* viewModel_;
    QString figureId_;
    QBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
};

} // namespace sorvel
