#pragma once

#include "SorvelDomain/Occlusion/OcclusionLabel.h"

#include <QList>
#include <QString>

namespace sorvel {

// Which labels may be joined, which lie near a label, and how joined labels read. Pure; any thread.
// `labels` is a figure's label list in its stored (reading) order; ties go to the earlier label.
namespace OcclusionJoinRules {

// The text's letters (general category L*), in order.
QString letters(const QString& text);
// Some scalar lies outside ASCII "A" to "Z"; false for the empty text.
bool hasNonCapital(const QString& text);
// Never a join candidate: two letters or fewer, an all-capital three or four letters (DNA, ATP),
// or prose.
bool standsAlone(const OcclusionLabel& label);
// Partners are offered for fragments only.
bool offersPartners(const OcclusionLabel& label);
// The bounding box; four zeros for no boxes.
OcclusionBox unionBox(const QList<OcclusionBox>& boxes);
// Up to two uncovered join candidates just beside the label on its line or aligned above or
// below it, best first.
QList<OcclusionLabel> partners(const QList<OcclusionLabel>& labels, const OcclusionLabel& current);
// Up to `limit` join candidates, nearest first by the distance of their bounding boxes' centres in
// fractions of the figure's width.
QList<OcclusionLabel> nearbyLabels(const QList<OcclusionLabel>& labels, const OcclusionLabel& current, qsizetype limit,
                                   double width, double height);
// Both texts in reading order (tall labels side by side left to right, stacked top to bottom),
// one space between them, whitespace collapsed.
QString joinedText(const OcclusionLabel& a, const OcclusionLabel& b);
// Ends trimmed and inner runs of whitespace made one space; U+0085 is not whitespace here.
QString collapseSpaces(const QString& text);

} // namespace OcclusionJoinRules

} // namespace sorvel
