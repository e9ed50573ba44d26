#pragma once

#include "SorvelDomain/Occlusion/OcclusionReviewFigure.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardState.h"

#include <QList>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace sorvel {

class OcclusionFlowViewModel;
class SorvelKeyedLayer;

// One figure under review with an outlined mark over every piece of every label shown, the box
// being drawn, and in draw mode a surface that turns a drag into a box. The board form takes taps
// on its marks (later marks over earlier ones) and drags; the thumbnail form shows the covered
// labels only and takes no input. Boxes are fractions of the figure times its drawn size.
class OcclusionBoardFigure : public QWidget {
    Q_OBJECT
public:
    enum class Tone { cover, queued, visible, hidden };

    struct Mark {
        // The label's id, "#", the piece's index.
        QString id;
        QString labelId;
        OcclusionBox box;
        Tone tone = Tone::hidden;
        bool current = false;
        bool picked = false;
        bool peeked = false;
        // "J" or "K" on a join partner's first piece.
        std::optional<QString> key;
        QString name;
        qsizetype piece = 0;
        bool operator==(const Mark&) const = default;
    };

    // The smallest box a drag may leave as a drawn label.
    static constexpr double minimumDraftWidth = 0.008;
    static constexpr double minimumDraftHeight = 0.006;

    OcclusionBoardFigure(OcclusionFlowViewModel* viewModel, OcclusionReviewFigure figure, bool thumbnail,
                         QWidget* parent = nullptr);

    // The marks in drawing order. `partners` are the model's join partners.
    static QList<Mark> marks(const OcclusionReviewFigure& figure, const OcclusionBoardState& board,
                             const QList<OcclusionLabel>& partners, bool thumbnail);
    // The box between two points of a figure drawn `drawn` large, clamped to the figure.
    static OcclusionBox dragBox(const QPointF& start, const QPointF& end, const QSizeF& drawn);
    static bool keepsDraft(const OcclusionBox& box);

    // Where the figure is drawn in the widget, and a mark's rectangle there (at least 6 by 6).
    QRectF drawnRect() const;
    QRectF markRect(const OcclusionBox& box) const;
    const QList<Mark>& shownMarks() const { return marks_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void refresh();
    void placeHits();
    void dragged(const QPointF& start, const QPointF& at, bool finished);

    OcclusionFlowViewModel* viewModel_;
    OcclusionReviewFigure figure_;
    bool thumbnail_;
    QList<Mark> marks_;
    std::optional<OcclusionBox> lasso_;
    // The marks' tap targets, keyed by mark, so the one the keyboard is on outlives a change.
    SorvelKeyedLayer* markLayer_ = nullptr;
    QPointer<QWidget> drawSurface_;
};

} // namespace sorvel
