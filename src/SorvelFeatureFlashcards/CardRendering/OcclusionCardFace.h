#pragma once

#include "SorvelDomain/Occlusion/OcclusionCardHTML.h"

#include <QImage>
#include <QWidget>
#include <optional>

namespace sorvel {

// An image-occlusion card's figure where no web page can draw it: the picture at the width it is
// given, with its masks drawn as the card page draws them: a covered mask filled, the asked one
// outlined and marked "?", a tick and its answer's tag once its answer shows, a mask that shows
// left open. Without
// its picture the figure's frame stands in, so the masks keep their places.
class OcclusionCardFace : public QWidget {
public:
    explicit OcclusionCardFace(QWidget* parent = nullptr);

    void setFigure(OcclusionCardHTML::ReadFigure figure, QImage image);
    const OcclusionCardHTML::ReadFigure& figure() const { return figure_; }
    bool hasPicture() const { return !image_.isNull(); }
    // Where the figure is drawn, and where each mask is on it (in the face's coordinates).
    QRectF figureRect() const;
    QRectF maskRect(const OcclusionCardHTML::ReadFigure::Mask& mask) const;
    // Where an asked mask whose answer shows tells its answer (the label saved with the card, which
    // the picture may print otherwise): a tag under it, above it when no room is left below; none
    // for any other mask.
    std::optional<QRectF> answerTagRect(const OcclusionCardHTML::ReadFigure::Mask& mask) const;

    // The picture of a figure's address: a "data:" or local file address; none for others.
    static QImage pictureAt(const QString& address);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double aspect() const;
    QFont tagFont() const;

    OcclusionCardHTML::ReadFigure figure_;
    QImage image_;
};

} // namespace sorvel
