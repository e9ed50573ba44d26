#pragma once

#include <QImage>

namespace sorvel {

// A loaded figure picture, kept by the flow's view model per detected figure hash.
struct OcclusionFigureImage {
    QImage image;
    bool operator==(const OcclusionFigureImage&) const = default;
};

} // namespace sorvel
