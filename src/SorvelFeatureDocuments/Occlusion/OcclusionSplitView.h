#pragma once

#include "SorvelDomain/Occlusion/OcclusionDetection.h"

#include <QList>
#include <QWidget>

class QBoxLayout;

namespace sorvel {

class OcclusionFigureMap;
class OcclusionFlowViewModel;
class SorvelButton;
class ThemedText;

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
    // Built once; the diagram lines are kept one per panel.
    QWidget* surface_ = nullptr;
    ThemedText* title_ = nullptr;
    ThemedText* page_ = nullptr;
    ThemedText* question_ = nullptr;
    ThemedText* explanation_ = nullptr;
    OcclusionFigureMap* map_ = nullptr;
    QBoxLayout* lines_ = nullptr;
    QList<ThemedText*> lineTexts_;
    SorvelButton* split_ = nullptr;
};

} // namespace sorvel
