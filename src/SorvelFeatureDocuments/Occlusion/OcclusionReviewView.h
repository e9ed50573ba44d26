#pragma once

#include <QPointer>
#include <QWidget>
#include <optional>

class QBoxLayout;
class QScrollArea;

namespace sorvel {

class OcclusionFlowViewModel;
class OcclusionMakeBar;

// The review stage of a run: the figure rail over a scrolling column of notes on skipped figures
// and the view of where the review stands (waiting for a reading, a split choice, the figure's
// board, or a spinner until the summary), with the make bar under the board. It follows the
// session's position and never chooses a figure itself; a new figure scrolls back to the top.
class OcclusionReviewView : public QWidget {
    Q_OBJECT
public:
    explicit OcclusionReviewView(OcclusionFlowViewModel* viewModel, QWidget* parent = nullptr);

    OcclusionMakeBar* makeBar() const;
    bool scrolls() const;

protected:
    // The current label's plain keys and the board's undo work wherever on the board the keyboard
    // is (the figure, the rail, the make bar), not only in the queue's card.
    void keyPressEvent(QKeyEvent* event) override;

private:
    void renderPosition();
    void renderNotes();
    void renderMakeBar();
    QWidget* noteCard(const QString& figureId);

    OcclusionFlowViewModel* viewModel_;
    std::optional<QString> openNote_;
    // The figure the column was last scrolled for.
    QString positionFigureId_;
    QScrollArea* scroll_ = nullptr;
    QBoxLayout* notesLayout_ = nullptr;
    QPointer<QWidget> notes_;
    QBoxLayout* positionLayout_ = nullptr;
    QPointer<QWidget> position_;
    QWidget* barHolder_ = nullptr;
    QBoxLayout* barLayout_ = nullptr;
    QPointer<QWidget> bar_;
    QPointer<OcclusionMakeBar> makeBar_;
};

} // namespace sorvel
