/*
 * Draws a figure with its label marks and turns clicks and drags on it into calls on the view
 * model. refresh() copies the figure from the session, works out the marks from it, the board and
 * the join partners, then places the click targets and asks for a repaint. Painting and click
 * targets share that one mark list and the same fitted rectangle, so a mark is clicked where it is
 * seen. A finished drag becomes the board's draft, and the board's change comes back through the
 * watcher set in the constructor, which runs refresh() again.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionBoardFigure.h"

#include "SorvelDesignSystem/Lists/SorvelKeyedLayer.h"
#include "SorvelDesignSystem/Support/KeyboardConventions.h"
#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/PartChange.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureMap.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFlowViewModel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionKeyBadge.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionViews.h"

#include <QAbstractButton>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

using Tone = OcclusionBoardFigure::Tone;
using State = OcclusionLabel::State;

// A mark's tap target: the whole rectangle, nothing drawn (the figure draws the mark).
class MarkHit final : public QAbstractButton {
public:
    using QAbstractButton::QAbstractButton;

protected:
    // QAbstractButton leaves paintEvent pure virtual, so the empty override is needed to create a
    // target at all.
    void paintEvent(QPaintEvent*) override {}
};

// The layer that turns a drag into a box while drawing.
class DrawSurface final : public QWidget {
public:
    using Dragged = std::function<void(const QPointF& start, const QPointF& at, bool finished)>;
    explicit DrawSurface(Dragged dragged, QWidget* parent) : QWidget(parent), dragged_(std::move(dragged))
    {
        setObjectName(QStringLiteral("occlusion.drawSurface"));
        setAccessibleName(OcclusionViews::text("Drag over the label to cover it"));
        setCursor(Qt::CrossCursor);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        start_ = event->position();
        moving_ = false;
    }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (!start_)
            return;
        // Four pixels of travel separate a drag from a click: going from (10, 10) to (12, 12) is
        // about 2.8 and is ignored. Once moving_ is set the test is skipped, so dragging back
        // close to the start still updates the box.
        if (!moving_ && QLineF(*start_, event->position()).length() < 4)
            return;
        moving_ = true;
        dragged_(*start_, event->position(), false);
    }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        // A press that never passed the threshold reports nothing, so a plain click leaves no box
        // behind.
        if (start_ && moving_)
            dragged_(*start_, event->position(), true);
        start_.reset();
        moving_ = false;
    }

private:
    Dragged dragged_;
    std::optional<QPointF> start_;
    bool moving_ = false;
};

QPen strokePen(const QColor& colour, qreal width, bool dashed)
{
    QPen pen(colour, width);
    // Qt's default square cap would lengthen each dash by half the pen width at both ends and
    // narrow the gaps.
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::MiterJoin);
    pen.setMiterLimit(10);
    // Qt counts dash lengths in pen widths, so dividing by the width keeps dashes 4 and gaps 3
    // long at any width: for 2.5 the pattern is 1.6 and 1.2.
    if (dashed)
        pen.setDashPattern({4 / width, 3 / width});
    return pen;
}

} // namespace

OcclusionBoardFigure::OcclusionBoardFigure(OcclusionFlowViewModel* viewModel, OcclusionReviewFigure figure,
                                           bool thumbnail, QWidget* parent)
    : QWidget(parent), viewModel_(viewModel), figure_(std::move(figure)), thumbnail_(thumbnail)
{
    setObjectName(thumbnail_ ? QStringLiteral("occlusion.figureThumbnail") : QStringLiteral("occlusion.figure"));
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    // A thumbnail gets no mark layer: markLayer_ stays null, and placeHits() returns before using
    // it.
    if (thumbnail_) {
        setAttribute(Qt::WA_TransparentForMouseEvents);
    } else {
        // The marks are one Tab stop, an arrow going to the nearest mark that way on the figure,
        // Space and Return taking one as a click.
        markLayer_ = new SorvelKeyedLayer(this);
        markLayer_->setObjectName(QStringLiteral("occlusion.marks"));
        KeyboardConventions::makePlacesOneTabStop(markLayer_);
    }
    // The figure's labels as they stand now: a decision changes them and nothing of the board.
    onPartChanged(viewModel_, this,
                  [model = viewModel_, id = figure_.id] {
                      // The picture enters as a plain yes or no, so its arrival counts as a change
                      // without images being compared.
                      const auto figure = model->session().figure(id);
                      return std::tuple(figure, model->board(), model->joinPartners(),
                                        figure ? model->figureImage(*figure).has_value() : false);
                  },
                  [this] { refresh(); });
    refresh();
}

// Keeps the labels' order, so a later label's marks paint over an earlier one's. A label "a" with
// two boxes gives the marks "a#0" and "a#1", both with the label's tone and flags.
QList<OcclusionBoardFigure::Mark> OcclusionBoardFigure::marks(const OcclusionReviewFigure& figure,
                                                              const OcclusionBoardState& board,
                                                              const QList<OcclusionLabel>& partners, bool thumbnail)
{
    std::optional<OcclusionLabel> current;
    QList<QString> partnerIds;
    // A current label needs the full board, a finished clean step and no drawing; join partners
    // also need that nothing is picked. With a pick partnerIds stays empty, so a partner outside
    // the queue loses its key and, unless showHidden is on or it is the pick itself, its mark too.
    if (!thumbnail && figure.cleanDone && !board.drawing) {
        current = figure.currentLabel();
        if (!board.pick)
            for (const OcclusionLabel& partner : partners)
                partnerIds.append(partner.id);
    }
    QList<Mark> marks;
    for (const OcclusionLabel& label : figure.labels) {
        Tone tone;
        QString name;
        if (label.state == State::cover) {
            tone = Tone::cover;
            name = OcclusionViews::text("Covered: %1").arg(label.text);
        } else if (thumbnail) {
            continue;
        } else if (label.state == State::visible) {
            tone = Tone::visible;
            name = OcclusionViews::text("Visible: %1").arg(label.text);
        } else if (label.inQueue()) {
            tone = Tone::queued;
            name = label.read;
        } else {
            tone = Tone::hidden;
            name = label.read;
            if (!board.showHidden && !partnerIds.contains(label.id) && board.pick != label.id)
                continue;
        }
        const QList<OcclusionBox> boxes = label.boxes();
        const qsizetype partner = partnerIds.indexOf(label.id);
        for (qsizetype i = 0; i < boxes.size(); ++i) {
            // current needs cleanDone and peeked needs it unset, so a mark never has both.
            Mark mark{.id = label.id + u'#' + QString::number(i),
                      .labelId = label.id,
                      .box = boxes[i],
                      .tone = tone,
                      .current = current && current->id == label.id,
                      .picked = board.pick == label.id,
                      .peeked = !thumbnail && !figure.cleanDone && board.peek == label.id,
                      .key = std::nullopt,
                      .name = name,
                      .piece = i};
            // indexOf gives -1 for a label that is no partner. Limiting the key to piece 0 gives a
            // label of several boxes a single badge.
            if (i == 0 && partner >= 0)
                mark.key = partner == 0 ? QStringLiteral("J") : QStringLiteral("K");
            marks.append(mark);
        }
    }
    return marks;
}

OcclusionBox OcclusionBoardFigure::dragBox(const QPointF& start, const QPointF& end, const QSizeF& drawn)
{
    // A side under one pixel counts as one, which keeps the divisions below finite before the
    // figure has a size.
    const double width = drawn.width() < 1 ? 1 : drawn.width();
    const double height = drawn.height() < 1 ? 1 : drawn.height();
    // Both ends are clamped before the box is formed, so a drag past the edge stops there and its
    // direction does not matter. On a 200 by 100 figure, (150, 80) to (-20, 30) gives x 0.75 and
    // 0, y 0.8 and 0.3, so the box starts at (0, 0.3) and is 0.75 by 0.5.
    const double x0 = std::clamp(start.x() / width, 0.0, 1.0), x1 = std::clamp(end.x() / width, 0.0, 1.0);
    const double y0 = std::clamp(start.y() / height, 0.0, 1.0), y1 = std::clamp(end.y() / height, 0.0, 1.0);
    return {std::min(x0, x1), std::min(y0, y1), std::abs(x1 - x0), std::abs(y1 - y0)};
}

bool OcclusionBoardFigure::keepsDraft(const OcclusionBox& box)
{
    // Both sides must be strictly larger than their minimum: on a figure drawn 500 by 500, wider
    // than 4 pixels and taller than 3.
    return box.w > minimumDraftWidth && box.h > minimumDraftHeight;
}

QRectF OcclusionBoardFigure::drawnRect() const
{
    if (!figure_.proposal)
        return {};
    return OcclusionFigureMap::fitted(figure_.proposal->figure, QRectF(rect()));
}

QRectF OcclusionBoardFigure::markRect(const OcclusionBox& box) const
{
    return OcclusionFigureMap::outline(box, drawnRect());
}

int OcclusionBoardFigure::heightForWidth(int width) const
{
    if (!figure_.proposal)
        return 0;
    const OcclusionFigure& detected = figure_.proposal->figure;
    // The divisor is at least 1, and an aspect of 0 falls back to a square. A 1200 by 800 figure
    // has aspect 1.5, so a width of 480 asks for a height of 320, or 150 as a thumbnail.
    const double aspect = double(detected.width) / std::max<double>(double(detected.height), 1);
    const int height = int(std::ceil(width / (std::isfinite(aspect) && aspect > 0 ? aspect : 1)));
    return thumbnail_ ? std::min(height, 150) : height;
}

QSize OcclusionBoardFigure::sizeHint() const
{
    return {480, heightForWidth(480)};
}

void OcclusionBoardFigure::refresh()
{
    // When the session no longer has the figure, the last copy stays and goes on being drawn.
    const auto figure = viewModel_->session().figure(figure_.id);
    if (figure)
        figure_ = *figure;
    marks_ = marks(figure_, viewModel_->board(), viewModel_->joinPartners(), thumbnail_);
    setAccessibleName(thumbnail_ ? OcclusionViews::counted("%1, %Ln label covered", "%1, %Ln labels covered",
                                                           figure_.coveredLabels().size())
                                       .arg(figure_.title)
                                 : figure_.title);
    // Reads marks_, so it has to come after the list is rebuilt.
    placeHits();
    update();
}

void OcclusionBoardFigure::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The boxes are fractions, so a new size moves the targets but leaves the mark list as it is.
    placeHits();
}

void OcclusionBoardFigure::placeHits()
{
    if (thumbnail_ || !figure_.proposal)
        return;
    const OcclusionBoardState& board = viewModel_->board();
    markLayer_->setGeometry(rect());
    const auto place = [this, &board](QWidget& hit, const Mark& mark) {
        // Later pieces stay unnamed, so a label of several boxes is not announced once for each of
        // them.
        hit.setAccessibleName(mark.piece == 0 ? mark.name : QString());
        hit.setGeometry(markRect(mark.box).toAlignedRect());
        // The current label's targets let clicks through to a mark beneath them. While drawing, no
        // mark takes the mouse, even after the draft has removed the draw surface.
        hit.setAttribute(Qt::WA_TransparentForMouseEvents, mark.current || board.drawing);
    };
    markLayer_->setRows(
        marks_, [](const Mark& mark) { return mark.id; },
        [this, &place](const Mark& mark) {
            auto* hit = new MarkHit(markLayer_);
            hit->setObjectName(QStringLiteral("occlusion.mark.") + mark.labelId);
            // A label's first piece stands for the label: the arrows walk labels, not pieces.
            hit->setFocusPolicy(mark.piece == 0 ? Qt::StrongFocus : Qt::NoFocus);
            // The click carries the label's id, so each piece acts for the whole label.
            connect(hit, &QAbstractButton::clicked, viewModel_, [model = viewModel_, id = mark.labelId] { model->tapLabel(id); });
            place(*hit, mark);
            return hit;
        },
        [&place](MarkHit& hit, const Mark& mark) { place(hit, mark); });
    // The surface lives while a box is wanted. Setting the draft removes it; clearing the draft
    // with drawing still on creates it again.
    if (board.drawing && !board.draft) {
        if (!drawSurface_)
            drawSurface_ = new DrawSurface([this](const QPointF& start, const QPointF& at, bool finished) {
                dragged(start, at, finished);
            }, this);
        // Covers the drawn figure rather than the widget, so mouse positions count from the
        // figure's corner, as dragBox() expects.
        drawSurface_->setGeometry(drawnRect().toAlignedRect());
        drawSurface_->show();
        drawSurface_->raise();
    } else if (drawSurface_) {
        drawSurface_->hide();
        // This can be reached from the surface's own release handler, which still resets its
        // fields afterwards; deleting it at once would pull the object away under that handler.
        drawSurface_->deleteLater();
        drawSurface_ = nullptr;
    }
}

void OcclusionBoardFigure::dragged(const QPointF& start, const QPointF& at, bool finished)
{
    const QSizeF drawn = drawnRect().size();
    const OcclusionBox box = dragBox(start, at, drawn);
    // Until the release the box lives in lasso_ alone, so a mouse move repaints this widget
    // without changing the board.
    if (!finished) {
        lasso_ = box;
        update();
        return;
    }
    lasso_.reset();
    update();
    // A box that is too small is dropped with the board untouched, so drawing stays on for another
    // try.
    if (keepsDraft(box))
        viewModel_->changeBoard([box](OcclusionBoardState& board) { board.draft = box; });
}

void OcclusionBoardFigure::paintEvent(QPaintEvent*)
{
    if (!figure_.proposal)
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF drawn = drawnRect();
    // The clip applies to all painting below, marks included, not just to the picture.
    painter.setClipPath(continuousRoundedRect(drawn, 10));
    painter.fillRect(drawn, Theme::Colors::surfaceMuted().current());
    if (const auto image = viewModel_->figureImage(figure_))
        painter.drawImage(drawn, image->image);

    const QColor marker = Theme::Annotations::marker().current();
    for (const Mark& mark : std::as_const(marks_)) {
        const QRectF area = markRect(mark.box);
        QColor fill = Qt::transparent;
        if (mark.tone == Tone::queued) {
            fill = marker;
            fill.setAlphaF(mark.current ? 0.16 : 0.08);
        } else if (mark.tone == Tone::cover) {
            fill = Theme::Annotations::maskFill().current();
            // Scales the theme's own alpha, so on the board the covered text shimmers through,
            // while the thumbnail keeps the mask at full theme strength.
            fill.setAlphaF(fill.alphaF() * (thumbnail_ ? 1.0 : 0.62));
        }
        painter.fillRect(area, fill);
        QColor stroke;
        // The order settles overlapping roles: a picked mark that is also current gets the tint,
        // not the marker colour.
        if (mark.picked)
            stroke = Theme::Colors::tint().current();
        else if (mark.current || mark.peeked || mark.tone == Tone::queued)
            stroke = marker;
        else if (mark.tone == Tone::hidden)
            stroke = Theme::Annotations::maskStroke().opacity(0.8).current();
        else
            stroke = Theme::Annotations::maskStroke().current();
        const qreal width = mark.current || mark.picked || mark.peeked ? 2.5 : mark.tone == Tone::visible ? 1.5 : 1.0;
        painter.setBrush(Qt::NoBrush);
        painter.setPen(strokePen(stroke, width, mark.tone == Tone::queued || mark.tone == Tone::hidden));
        painter.drawRect(area);
        if (mark.key)
            OcclusionKeyBadge::paint(painter, area.topLeft() - QPointF(8, 10), *mark.key);
    }
    const OcclusionBoardState& board = viewModel_->board();
    if (!thumbnail_ && board.drawing) {
        // A waiting draft goes before a running drag. Either is scaled here and not through
        // markRect(), so no minimum size is applied: x 0.25 in a figure drawn from 10 with width
        // 400 lands at 110.
        if (const auto box = board.draft ? board.draft : lasso_) {
            const QRectF area(drawn.left() + box->x * drawn.width(), drawn.top() + box->y * drawn.height(),
                              box->w * drawn.width(), box->h * drawn.height());
            painter.fillRect(area, Theme::Annotations::maskFill().current());
            QPen pen = strokePen(marker, 2, false);
            pen.setDashPattern({5 / 2.0, 3 / 2.0});
            painter.setPen(pen);
            painter.drawRect(area);
        }
    }
}

} // namespace sorvel

#include "moc_OcclusionBoardFigure.cpp"
