#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewSession.h"

#include <QHash>
#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

class QBoxLayout;
class QScrollArea;

namespace sorvel {

namespace OcclusionViews {
class Pages;
}
class OcclusionFlowViewModel;
class SorvelButton;
class ThemedText;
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
    struct Note {
        QWidget* card = nullptr;
        ThemedText* text = nullptr;
        SorvelButton* why = nullptr;
        QWidget* dismiss = nullptr;
        ThemedText* explanation = nullptr;
    };

    void renderPosition();
    void renderNotes();
    void renderMakeBar();
    Note noteCard(const QString& figureId);
    void refreshNote(const QString& figureId, const Note& note);
    // The page of where the review stands, made the first time it is needed.
    QWidget* positionPage(const OcclusionReviewSession::Position& position);

    OcclusionFlowViewModel* viewModel_;
    std::optional<QString> openNote_;
    // The figure the column was last scrolled for.
    QString positionFigureId_;
    QScrollArea* scroll_ = nullptr;
    QBoxLayout* notesLayout_ = nullptr;
    QWidget* notesHolder_ = nullptr;
    QList<QString> noteOrder_;
    QHash<QString, Note> notes_;
    // What takes the keyboard from a note that goes.
    QPointer<QWidget> noteSuccessor_;
    OcclusionViews::Pages* position_ = nullptr;
    QHash<QString, QWidget*> positionPages_;
    QWidget* barHolder_ = nullptr;
    OcclusionMakeBar* makeBar_ = nullptr;
};

} // namespace sorvel
