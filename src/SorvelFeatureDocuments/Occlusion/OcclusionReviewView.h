#pragma once

#include <QPointer>
#include <QWidget>

class QBoxLayout;

namespace sorvel {

class OcclusionFlowViewModel;

// The review stage of a run: the figure rail, notes on skipped figures, and where the review
// stands (waiting for a reading, a split choice or the figure's board), with the make bar under
// the board. It follows the session's position and never chooses a figure itself.
class OcclusionReviewView : public QWidget {
    Q_OBJECT
public:
    explicit OcclusionReviewView(OcclusionFlowViewModel* viewModel, QWidget* parent = nullptr);

private:
    void render();

    OcclusionFlowViewModel* viewModel_;
    QBoxLayout* layout_ = nullptr;
    QPointer<QWidget> content_;
};

} // namespace sorvel
