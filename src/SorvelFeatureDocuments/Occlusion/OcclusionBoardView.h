#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"

#include <QPointer>
#include <QWidget>

class QBoxLayout;

namespace sorvel {

class OcclusionFlowViewModel;

// The working surface of one figure in review: its title, page and made badge, Undo (also
// Ctrl+Z), the board actions (add a missed label, show other text), and the figure beside the
// queue panel from 900 pixels wide, or above it, shown small until enlarged. Everything it shows
// lives in the view model; the whole board is disabled while the figure saves.
class OcclusionBoardView : public QWidget {
    Q_OBJECT
public:
    // Side by side from this width on; stacked below it.
    static constexpr int regularWidth = 900;

    OcclusionBoardView(OcclusionFlowViewModel* viewModel, QString figureId, QWidget* parent = nullptr);

    bool isStacked() const { return stacked_; }
    // "4 questions made", "3 cards made" or "edited".
    static QString madeBadgeText(const OcclusionReviewFigure& figure);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void renderHeader();
    void renderArea();
    QWidget* boardActions();

    OcclusionFlowViewModel* viewModel_;
    QString figureId_;
    bool stacked_ = true;
    QBoxLayout* layout_ = nullptr;
    QPointer<QWidget> header_;
    QPointer<QWidget> area_;
};

} // namespace sorvel
