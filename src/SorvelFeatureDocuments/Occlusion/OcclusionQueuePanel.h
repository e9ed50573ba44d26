#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardState.h"

#include <QList>
#include <QPointer>
#include <memory>
#include <QWidget>
#include <optional>

class QBoxLayout;
class QLineEdit;
class QScrollArea;

namespace sorvel {

class OcclusionFlowViewModel;
class OcclusionLoupe;
class OcclusionMakeBar;
class SorvelButton;
class SorvelKeyedBox;
class ThemedText;

// Step 1 of checking a figure's labels: the cleanly read labels, kept in one go after unticking
// any that look wrong (those go to the check queue). Stateless: ticks and the selected row are the
// board's `asking` and `peek`. Built once, one row per clean label, updated in place.
class OcclusionCleanStep : public QWidget {
    Q_OBJECT
public:
    OcclusionCleanStep(OcclusionFlowViewModel* viewModel, OcclusionReviewFigure figure, OcclusionFigure raster,
                       QWidget* parent = nullptr);

    // "Keep all 5" with nothing unticked, else "Keep 3, check 2".
    static QString keepTitle(qsizetype cleanCount, qsizetype unticked);
    // The figure's labels and the board as they are now.
    void refresh(const OcclusionReviewFigure& figure);

private:
    OcclusionFlowViewModel* viewModel_;
    ThemedText* count_ = nullptr;
    OcclusionLoupe* loupe_ = nullptr;
    // One row per clean label, by its id.
    SorvelKeyedBox* rows_ = nullptr;
    SorvelButton* keep_ = nullptr;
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

    // `makeBar` is the review's, whose Make takes the keyboard once nothing is left to check.
    OcclusionQueuePanel(OcclusionFlowViewModel* viewModel, OcclusionReviewFigure figure, bool compact, OcclusionMakeBar* makeBar,
                        QWidget* parent = nullptr);
    ~OcclusionQueuePanel() override;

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
    // Escape's step back: the open editor's or block's cancel; false when there is none.
    bool cancel();
    // Scrolls the column it lies in to show the step shown (as a new step does).
    void bringStepIntoView();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    struct Parts;
    struct Join;

    void render();
    // What the panel shows, as far as the learner's place in it goes: the kind and its label.
    static QString shownKey(Content content, const OcclusionReviewFigure& figure, const OcclusionBoardState& board);
    // Each page is made the first time it shows and kept; showing it brings it up to date.
    QWidget* cardPage(const OcclusionLabel& label, bool sameLabel);
    QWidget* pickedPage(const OcclusionLabel& picked);
    QWidget* fixTargetPage(const OcclusionLabel& target);
    QWidget* drawPage();
    QWidget* nothingLeftPage();
    void buildCard();
    Join joinButton(qsizetype index);
    void setJoin(const Join& join, const OcclusionLabel& current, const std::optional<OcclusionLabel>& partner);
    // The line that names the card's keys 1, 2 and 3.
    QWidget* keysLegend();
    // An editor's answer field; `save` is on while the answer is not blank.
    QLineEdit* answerField(SorvelButton* save);
    // Opens `field` for the editor `id`: started from `start` whenever that editor opens.
    void openField(QLineEdit* field, const QString& id, const QString& start);
    void submitAnswer();
    // Scrolls the column so the card's buttons stand where they stood at `anchor`.
    void keepActionsInPlace(std::optional<int> anchor);
    // A step that comes (the clean step, the first card, an editor) comes into view whole; longer
    // than the column, the others to their end, where their buttons and hints are, and the clean
    // step from its heading, or from as high as leaves the keyboard shown on its Keep in view.
    // After the keyboard's landing, which brings in only its control.
    void bringStepIntoViewLater();

    OcclusionFlowViewModel* viewModel_;
    QPointer<OcclusionMakeBar> makeBar_;
    OcclusionReviewFigure figure_;
    bool compact_;
    Content content_ = Content::none;
    QString text_;
    QString editorId_;
    QPointer<QLineEdit> field_;
    QBoxLayout* layout_ = nullptr;
    QString shownKey_;
    std::unique_ptr<Parts> parts_;
    // The current card's Leave visible / Fix / Cover row.
    QPointer<QWidget> actions_;
    QWidget* slack_ = nullptr;
};

} // namespace sorvel
