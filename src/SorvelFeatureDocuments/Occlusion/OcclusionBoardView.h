#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"

#include <optional>
#include <QWidget>

class QAction;
class QGridLayout;

namespace sorvel {

class OcclusionFlowViewModel;
class OcclusionMakeBar;
class OcclusionQueuePanel;
class SorvelButton;
class ThemedText;

// The working surface of one figure in review: its title, page and made badge, Undo (also
// Ctrl+Z), the board actions (add a missed label, show other text), and the figure beside the
// queue panel from 900 pixels wide, or above it, shown small until enlarged. Everything it shows
// lives in the view model; the whole board is disabled while the figure saves.
class OcclusionBoardView : public QWidget {
    Q_OBJECT
public:
    // Side by side from this width on; stacked below it.
    static constexpr int regularWidth = 900;

    // `makeBar` is the review's, whose Make the board's panel hands the keyboard to once nothing is
    // left to check.
    OcclusionBoardView(OcclusionFlowViewModel* viewModel, QString figureId, OcclusionMakeBar* makeBar, QWidget* parent = nullptr);

    bool isStacked() const { return stacked_; }
    // The panel in which the learner checks the figure's labels.
    OcclusionQueuePanel* queuePanel() const { return panel_; }
    // Escape's step back: the panel's open editor or picked label, else the enlarged figure; false
    // when there is nothing left to take back.
    bool takeBackOneStep();
    // "4 questions made", "3 cards made" or "edited".
    static QString madeBadgeText(const OcclusionReviewFigure& figure);

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildHeader();
    void buildArea();
    void renderHeader();
    void renderArea();

    OcclusionFlowViewModel* viewModel_;
    QString figureId_;
    bool stacked_ = true;
    // Built once; a change of width moves the same parts between the two arrangements.
    QWidget* header_ = nullptr;
    ThemedText* title_ = nullptr;
    ThemedText* page_ = nullptr;
    SorvelButton* badge_ = nullptr;
    SorvelButton* undo_ = nullptr;
    QWidget* inlineActions_ = nullptr;
    SorvelButton* draw_ = nullptr;
    SorvelButton* other_ = nullptr;
    SorvelButton* more_ = nullptr;
    QAction* drawAction_ = nullptr;
    QAction* otherAction_ = nullptr;
    QWidget* area_ = nullptr;
    QGridLayout* grid_ = nullptr;
    QWidget* figure_ = nullptr;
    SorvelButton* collapse_ = nullptr;
    SorvelButton* enlarge_ = nullptr;
    OcclusionMakeBar* makeBar_;
    OcclusionQueuePanel* panel_ = nullptr;
    std::optional<bool> arrangedStacked_;
    // The figure was enlarged: its Collapse comes into view whole wherever the layout puts it, until
    // the figure closes.
    bool collapseToView_ = false;
};

} // namespace sorvel
