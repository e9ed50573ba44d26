#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardState.h"

#include <QPointer>
#include <QWidget>
#include <optional>

class QBoxLayout;
class QLineEdit;
class QScrollArea;

namespace sorvel {

class OcclusionFlowViewModel;

// Step 1 of checking a figure's labels: the cleanly read labels, kept in one go after unticking
// any that look wrong (those go to the check queue). Stateless: ticks and the selected row are the
// board's `asking` and `peek`.
class OcclusionCleanStep : public QWidget {
    Q_OBJECT
public:
    OcclusionCleanStep(OcclusionFlowViewModel* viewModel, OcclusionReviewFigure figure, OcclusionFigure raster,
                       QWidget* parent = nullptr);

    // "Keep all 5" with nothing unticked, else "Keep 3, check 2".
    static QString keepTitle(qsizetype cleanCount, qsizetype unticked);
};

// The panel beside (or under) the board's figure in which the learner checks one label at a
// time: the clean step, the current label's card (keys 1 cover, 2 fix, 3 leave visible, J and K
// join, Return its default, a horizontal swipe when `compact`), the picked-label editor, the fix
// and draw editors, or the note that nothing is left. Plain keys work while the panel (or a
// control in it) has the focus, and the keys of the card wherever on the board the keyboard is
// (`takeCardKey`); Escape cancels the open editor or block. The keyboard lands on the card's
// Cover, the clean step's Keep or an editor's field as each comes.
class OcclusionQueuePanel : public QWidget {
    Q_OBJECT
public:
    enum class Content { none, fixTarget, draw, clean, card, picked, nothingLeft };

    // A swipe past this many points decides the current label.
    static constexpr qreal swipeDistance = 90;

    OcclusionQueuePanel(OcclusionFlowViewModel* viewModel, OcclusionReviewFigure figure, bool compact,
                        QWidget* parent = nullptr);

    // What the panel shows for the figure and the board, first rule that applies.
    static Content contentFor(const OcclusionReviewFigure& figure, const OcclusionBoardState& board);
    Content content() const { return content_; }
    // Under the figure (a swipe decides) or beside it.
    void setCompact(bool compact);
    // The answer being typed in the open editor.
    const QString& answer() const { return text_; }
    // A plain key of the current label's card (1, 2, 3, J, K) pressed elsewhere on the board;
    // false when it is none or the card is not shown.
    bool takeCardKey(QKeyEvent* event);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void render();
    // What the panel shows, as far as the learner's place in it goes: the kind and its label.
    static QString shownKey(Content content, const OcclusionReviewFigure& figure, const OcclusionBoardState& board);
    QWidget* card(const OcclusionLabel& label);
    QWidget* pickedBlock(const OcclusionLabel& current, const OcclusionLabel& picked);
    QWidget* pickedEditor(const OcclusionLabel& picked);
    QWidget* fixTargetEditor(const OcclusionLabel& target);
    QWidget* drawEditor();
    QWidget* nothingLeft();
    QWidget* joinButton(const OcclusionLabel& current, const OcclusionLabel& partner, qsizetype index);
    // The line that names the card's keys 1, 2 and 3.
    QWidget* keysLegend();
    // The answer field of an editor: started from `start` whenever the editor `id` opens.
    QWidget* answerField(const QString& id, const QString& start);
    void submitAnswer();
    // Escape: the open editor's or block's cancel; false when there is none.
    bool cancel();
    QScrollArea* enclosingColumn() const;
    // Scrolls the column so the card's buttons stand where they stood at `anchor`.
    void keepActionsInPlace(std::optional<int> anchor);

    OcclusionFlowViewModel* viewModel_;
    OcclusionReviewFigure figure_;
    bool compact_;
    Content content_ = Content::none;
    QString text_;
    QString editorId_;
    QPointer<QLineEdit> field_;
    QBoxLayout* layout_ = nullptr;
    QPointer<QWidget> shown_;
    QString shownKey_;
    // The current card's Leave visible / Fix / Cover row.
    QPointer<QWidget> actions_;
    QWidget* slack_ = nullptr;
};

} // namespace sorvel
