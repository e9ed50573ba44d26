#pragma once

#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelDomain/Occlusion/OcclusionLabel.h"
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureImage.h"

#include <QList>
#include <QWidget>
#include <optional>

namespace sorvel {

// The part of a figure the loupe shows, in fractions of the figure; it never runs past an edge.
struct OcclusionLoupeCrop {
    double x = 0;
    double y = 0;
    double w = 0;
    double h = 0;

    static constexpr double stripAspect = 2.6;

    // A strip 2.6 times as wide as high, in pixels, round the boxes: grown 2.2 times in height
    // and 1.25 times in width, at least 0.08 of the figure high, centred on them.
    static OcclusionLoupeCrop make(const QList<OcclusionBox>& boxes, double width, double height);
    bool operator==(const OcclusionLoupeCrop&) const = default;
};

// A magnified strip of a figure round one label and the labels it can be joined with; the
// partners' first pieces carry their keys ("J", then "K"). It draws the whole picture scaled and
// offset behind a clip, so moving from label to label cuts no new picture. Hidden from
// accessibility; a spinner stands in while the picture loads.
class OcclusionLoupe : public QWidget {
    Q_OBJECT
public:
    OcclusionLoupe(OcclusionFigure figure, std::optional<OcclusionFigureImage> image, OcclusionLabel label,
                   QList<OcclusionLabel> partners, bool plain, QWidget* parent = nullptr);

    // Another label (or figure, or the picture come) in the same strip.
    void set(OcclusionFigure figure, std::optional<OcclusionFigureImage> image, OcclusionLabel label,
             QList<OcclusionLabel> partners);
    OcclusionLoupeCrop crop() const { return crop_; }
    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    OcclusionFigure figure_;
    std::optional<OcclusionFigureImage> image_;
    OcclusionLabel label_;
    QList<OcclusionLabel> partners_;
    bool plain_;
    OcclusionLoupeCrop crop_;
    QWidget* spinner_ = nullptr;
};

} // namespace sorvel
