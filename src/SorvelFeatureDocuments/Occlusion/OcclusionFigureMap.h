#pragma once

#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureImage.h"

#include <QList>
#include <QWidget>
#include <optional>

namespace sorvel {

// A whole figure scaled to fit its frame at its own aspect, with outlined boxes on it (the split
// choice's panels; none for the summary's thumbnails).
class OcclusionFigureMap : public QWidget {
    Q_OBJECT
public:
    struct Mark {
        QString id;
        OcclusionBox box;
        bool operator==(const Mark&) const = default;
    };

    OcclusionFigureMap(OcclusionFigure figure, std::optional<OcclusionFigureImage> image, QList<Mark> marks,
                       QWidget* parent = nullptr);

    // Another figure, picture or marks in the same frame.
    void set(OcclusionFigure figure, std::optional<OcclusionFigureImage> image, QList<Mark> marks);

    // Width over height, a height below 2 counting as 1.
    static double aspect(const OcclusionFigure& figure);
    // Where the figure is drawn inside `frame`: its aspect, centred.
    static QRectF fitted(const OcclusionFigure& figure, const QRectF& frame);
    // A mark's outline in the drawn figure; never smaller than 6 by 6.
    static QRectF outline(const OcclusionBox& box, const QRectF& drawn);

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    OcclusionFigure figure_;
    std::optional<OcclusionFigureImage> image_;
    QList<Mark> marks_;
};

} // namespace sorvel
