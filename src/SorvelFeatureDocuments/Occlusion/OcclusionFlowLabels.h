#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardState.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowPart.h"

#include <functional>

namespace sorvel {

// The label decisions on the board's figure: which labels to ask in the clean pass, covering,
// keeping, joining and fixing the current label, drawing a new one and the board's undo. Keeps the
// board's editing state (OcclusionBoardState).
class OcclusionFlowLabels : public OcclusionFlowPart {
    Q_OBJECT
public:
    explicit OcclusionFlowLabels(const OcclusionFlowContext& context);
    ~OcclusionFlowLabels() override;

    const OcclusionBoardState& board() const { return board_; }
    QList<OcclusionLabel> joinPartners() const;

    void changeBoard(const std::function<void(OcclusionBoardState&)>& change);
    // Another figure comes on the board; the caller's change follows.
    void reset();
    // The fix, the pick and the note close; the caller's change follows.
    void closeEditors();
    // The clean pass of `figure` ends with the labels chosen to ask; the caller's change follows.
    void keepCleanOf(const OcclusionReviewFigure& figure);

    void tapLabel(const QString& labelId);
    void toggleAsk(const QString& labelId);
    void keepClean();
    void acceptCurrent();
    void decideCurrent(OcclusionLabel::State state, const std::optional<QString>& answer);
    void joinCurrent(const QString& labelId);
    void fixPicked();
    void flipPicked();
    void coverPicked();
    void saveFixTarget(const QString& text);
    void toggleDrawing();
    void saveDrawn(const QString& text);
    // The current figure's last label edit taken back, its editors closed.
    void undoBoard();

private:
    OcclusionBoardState board_;
};

} // namespace sorvel
