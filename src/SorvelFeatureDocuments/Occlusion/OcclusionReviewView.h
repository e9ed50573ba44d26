#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QScrollArea;

namespace sorvel {

namespace OcclusionViews {
class Pages;
}
class OcclusionBoardView;
class OcclusionFlowViewModel;
class OcclusionMakeBar;
class OcclusionQueuePanel;
class SorvelKeyedBox;

// The review stage of a run: the figure rail over a scrolling column of notes on skipped figures
// and the view of where the review stands (waiting for a reading, a split choice, the figure's
// board, or a spinner until the summary), with the make bar under the board. It follows the
// session's position and never chooses a figure itself; a new figure scrolls back to the top.
class OcclusionReviewView : public QWidget {
    Q_OBJECT
public:
    explicit OcclusionReviewView(OcclusionFlowViewModel* viewModel, QWidget* parent = nullptr);

    // Escape's step back on the board shown; false when there is nothing left to take back.
    bool takeBackOneStep();
    bool scrolls() const;

protected:
    // The current label's plain keys and the board's undo work wherever on the board the keyboard
    // is (the figure, the rail, the make bar), not only in the queue's card.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void renderPosition();
    void renderNotes();
    void renderMakeBar();
    // The page of where the review stands, made the first time it is needed.
    QWidget* positionPage(const OcclusionReviewSession::Position& position);
    // The label panels of the boards it made that show.
    QList<OcclusionQueuePanel*> shownPanels() const;

    OcclusionFlowViewModel* viewModel_;
    std::optional<QString> openNote_;
    // The figure the column was last scrolled for.
    QString positionFigureId_;
    QScrollArea* scroll_ = nullptr;
    // The notes on skipped figures, by figure.
    SorvelKeyedBox* notes_ = nullptr;
    // Where the review stands, a page kept per kind and figure.
    OcclusionViews::Pages* position_ = nullptr;
    QWidget* barHolder_ = nullptr;
    OcclusionMakeBar* makeBar_ = nullptr;
    // The figures' boards made, while they are kept.
    QList<QPointer<OcclusionBoardView>> boards_;
};

} // namespace sorvel
