#pragma once

#include "SorvelDomain/Occlusion/OcclusionCards.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The markup of one image-occlusion card. The flashcard HTML rewriting reads it on real cards
// (`data-occlusion`, `data-mode`, `data-occlusion-target`, `data-blank`, `data-reveal`,
// `data-occlusion-mask`), so it is a format: attribute order and number form are fixed. Pure.
namespace OcclusionCardHTML {

// The figure with one absolutely placed mask span per mask, in list order. `data-reveal="true"`
// means the label shows: on a hide-one front every mask but the target, on a back the target too.
// Box values are percentages with three decimals and a point in every locale, clamped to 0..100.
QString render(const OcclusionFigure& figure, const std::optional<QString>& imageSource,
               const QList<OcclusionSavedMask>& masks, const QString& targetMaskId, OcclusionMode mode,
               bool answerShown);
// The text safe in HTML text and quoted attributes (&, <, >, ", ').
QString escape(const QString& text);

} // namespace OcclusionCardHTML

} // namespace sorvel
