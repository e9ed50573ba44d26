#pragma once

#include "SorvelDomain/Flashcards/Flashcard.h"
#include "SorvelDomain/Occlusion/OcclusionCards.h"

#include <QHash>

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
// `targetMaskIds` names the asked masks, separated by single spaces: a joined label is asked and
// shown over all its pieces.
QString render(const OcclusionFigure& figure, const std::optional<QString>& imageSource,
               const QList<OcclusionSavedMask>& masks, const QString& targetMaskIds, OcclusionMode mode,
               bool answerShown);
// The text safe in HTML text and quoted attributes (&, <, >, ", ').
QString escape(const QString& text);

// A card's figure read back from its markup, to draw it where no web page can: the picture's
// address and size, and the masks in order, each with its box (fractions of the figure), its
// answer, whether it is the asked one and whether it shows.
struct ReadFigure {
    struct Mask {
        QString id;
        QString label;
        OcclusionBox box;
        bool target = false;
        bool revealed = false;
        bool operator==(const Mask&) const = default;
    };
    QString imageSource;
    QString caption;
    int width = 0;
    int height = 0;
    QList<Mask> masks;
    // The markup around the figure (what the card says besides it).
    QString rest;
    bool operator==(const ReadFigure&) const = default;
};
// The first figure of `html`, when it holds one in the form `render` writes.
std::optional<ReadFigure> read(const QString& html);

// The figure cards among `cards` made from the file with that hash, counted by their page.
QHash<qint64, qint64> countByPage(const QList<Flashcard>& cards, const QString& fileHash);

} // namespace OcclusionCardHTML

} // namespace sorvel
