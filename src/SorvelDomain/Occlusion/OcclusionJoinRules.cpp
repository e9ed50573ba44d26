/*
 * Picks the labels that could be combined with a given one and builds the text of the combination.
 * partners and nearbyLabels work alike: they filter the list, give each remaining candidate a
 * number where smaller is better, and let firstRanked sort and cut. partners measures between
 * single pieces and drops what lies too far off, while nearbyLabels measures between whole
 * bounding boxes and has no cut-off. joinedText takes its row order from OcclusionQueueRules, so a
 * joined text reads in the same order as the label list.
 */
#include "SorvelDomain/Occlusion/OcclusionJoinRules.h"

#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"

#include <QSet>
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace sorvel::OcclusionJoinRules {

namespace {

// Includes the no-break spaces U+00A0 and U+202F and the byte order mark U+FEFF. Each of these
// fits in one UTF-16 unit, so callers can test unit by unit.
bool isCollapsedSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) ||
           c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF;
}

double centreX(const OcclusionBox& box)
{
    return box.x + box.w / 2;
}

double centreY(const OcclusionBox& box)
{
    return box.y + box.h / 2;
}

double right(const OcclusionBox& box)
{
    return box.x + box.w;
}

// A score or distance that is not a number (a box the server sent as nonsense) sorts last, so the
// sort keeps a strict weak order.
double sortable(double value)
{
    return std::isnan(value) ? std::numeric_limits<double>::infinity() : value;
}

// Lower is better; no value means the two boxes do not belong together. H, the taller height, is
// the unit for the tolerances. With c at x 0.10, w 0.10 and k at x 0.21 on the same line, both
// 0.02 high, the gap 0.01 is under 1.5 H = 0.03, and the score is 0 + 0.2 * 0.11 = 0.022. Two
// boxes of zero height never pass, because the comparisons are strict.
std::optional<double> pairScore(const OcclusionBox& c, const OcclusionBox& k)
{
    const double H = std::max(c.h, k.h);
    const double dy = std::abs(centreY(k) - centreY(c));
    const bool aligned = std::abs(k.x - c.x) < 1.2 * H || std::abs(centreX(k) - centreX(c)) < 1.2 * H ||
                         std::abs(right(k) - right(c)) < 1.2 * H;
    bool passes = false;
    // On the same line a small gap on either side is enough. Boxes that overlap sideways make both
    // gaps negative and then depend on alignment.
    if (dy < 0.6 * H) {
        const double after = k.x - right(c);
        const double before = c.x - right(k);
        passes = (0 <= after && after < 1.5 * H) || (0 <= before && before < 1.5 * H) || aligned;
    } else if (dy < 2 * H) {
        // A line above or below has no side gap to judge by, so one shared left edge, centre or
        // right edge has to link the two.
        passes = aligned;
    }
    if (!passes)
        return std::nullopt;
    // Vertical distance weighs five times as much as the offset of the left edges.
    return dy + 0.2 * std::abs(k.x - c.x);
}

struct Ranked {
    double key;
    qsizetype position;
};

// The positions must index the same `labels` list. Callers append them in ascending order, and the
// stable sort relies on that to leave ties with the earlier label.
QList<OcclusionLabel> firstRanked(QList<Ranked> ranked, const QList<OcclusionLabel>& labels, qsizetype limit)
{
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const Ranked& a, const Ranked& b) { return sortable(a.key) < sortable(b.key); });
    QList<OcclusionLabel> result;
    for (qsizetype i = 0; i < ranked.size() && i < limit; ++i)
        result.append(labels[ranked[i].position]);
    return result;
}

bool sharesPiece(const OcclusionLabel& candidate, const QSet<QString>& currentIds)
{
    const QList<QString> ids = candidate.pieceIds();
    return std::any_of(ids.begin(), ids.end(), [&](const QString& id) { return currentIds.contains(id); });
}

QSet<QString> pieceIdSet(const OcclusionLabel& label)
{
    const QList<QString> ids = label.pieceIds();
    return QSet<QString>(ids.begin(), ids.end());
}

} // namespace

// Goes by code point, so a letter stored as a surrogate pair is tested and kept whole. "Ca2+"
// gives "Ca".
QString letters(const QString& text)
{
    QString result;
    // A lone surrogate reads as U+FFFD.
    for (const char32_t c : text.toUcs4()) {
        if (QChar::isLetter(c))
            result += QString::fromUcs4(&c, 1);
    }
    return result;
}

// Testing UTF-16 units gives the same answer as testing scalars, since surrogates also lie outside
// A to Z.
bool hasNonCapital(const QString& text)
{
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < u'A' || c.unicode() > u'Z'; });
}

// Digits and signs do not count: "Ca2+" has two letters and "12" has none, so both stand alone.
// "Vein" has four letters but not all capitals, so only the prose flag can rule it out.
bool standsAlone(const OcclusionLabel& label)
{
    const QString own = letters(label.text);
    if (own.size() <= 2)
        return true;
    if (own.size() <= 4 && !hasNonCapital(own))
        return true;
    return label.prose;
}

bool offersPartners(const OcclusionLabel& label)
{
    return label.fragment;
}

// Tracks edges, because widths and heights cannot be merged directly. {0.1, 0.2, 0.2, 0.1} and
// {0.25, 0.15, 0.15, 0.05} reach right to 0.4 and down to 0.3, which gives {0.1, 0.15, 0.3, 0.15}.
OcclusionBox unionBox(const QList<OcclusionBox>& boxes)
{
    if (boxes.isEmpty())
        return {};
    double left = boxes.first().x;
    double top = boxes.first().y;
    double rightEdge = right(boxes.first());
    double bottom = boxes.first().y + boxes.first().h;
    for (const OcclusionBox& box : boxes) {
        left = std::min(left, box.x);
        top = std::min(top, box.y);
        rightEdge = std::max(rightEdge, right(box));
        bottom = std::max(bottom, box.y + box.h);
    }
    return {left, top, rightEdge - left, bottom - top};
}

QList<OcclusionLabel> partners(const QList<OcclusionLabel>& labels, const OcclusionLabel& current)
{
    const QSet<QString> currentIds = pieceIdSet(current);
    QList<Ranked> ranked;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const OcclusionLabel& candidate = labels[i];
        // The shared-piece test keeps out a label that already contains part of the current one.
        // Only the candidate is tested for standing alone; whether the current label should get
        // partners at all is for offersPartners to answer.
        if (candidate.id == current.id || candidate.state == OcclusionLabel::State::cover ||
            sharesPiece(candidate, currentIds) || standsAlone(candidate))
            continue;
        // A label of several pieces is judged by its closest pair. If no pair passes, the
        // candidate is left out, not ranked last.
        std::optional<double> best;
        for (const OcclusionPiece& c : current.pieces)
            for (const OcclusionPiece& k : candidate.pieces)
                if (const std::optional<double> score = pairScore(c.box, k.box))
                    if (!best || sortable(*score) < sortable(*best))
                        best = score;
        if (best)
            ranked.append({*best, i});
    }
    return firstRanked(std::move(ranked), labels, 2);
}

// Unlike partners, this keeps covered labels.
QList<OcclusionLabel> nearbyLabels(const QList<OcclusionLabel>& labels, const OcclusionLabel& current, qsizetype limit,
                                   double width, double height)
{
    const QSet<QString> currentIds = pieceIdSet(current);
    const OcclusionBox here = unionBox(current.boxes());
    QList<Ranked> ranked;
    for (qsizetype i = 0; i < labels.size(); ++i) {
        const OcclusionLabel& candidate = labels[i];
        if (candidate.id == current.id || sharesPiece(candidate, currentIds) || standsAlone(candidate))
            continue;
        const OcclusionBox there = unionBox(candidate.boxes());
        // Vertical fractions are rescaled to the width: on a figure 800 wide and 400 high, a
        // vertical offset of 0.2 counts as 0.1. With a zero width the distances all sort as
        // infinite and the list order stands.
        ranked.append({std::hypot(centreX(there) - centreX(here), (centreY(there) - centreY(here)) * height / width), i});
    }
    return firstRanked(std::move(ranked), labels, std::max<qsizetype>(limit, 0));
}

QString joinedText(const OcclusionLabel& a, const OcclusionLabel& b)
{
    const OcclusionBox A = unionBox(a.boxes());
    const OcclusionBox B = unionBox(b.boxes());
    bool bFirst = false;
    // Both boxes must be clearly taller than wide, as with vertical text; one tall box alone falls
    // back to the reading key.
    if (A.h > 1.6 * A.w && B.h > 1.6 * B.w) {
        const bool overlap = std::min(right(A), right(B)) > std::max(A.x, B.x);
        // Stacked in one column they read top to bottom, side by side left to right.
        bFirst = overlap ? A.y > B.y : B.x < A.x;
    } else {
        const OcclusionQueueRules::ReadingKey keyA = OcclusionQueueRules::readingKey(A);
        const OcclusionQueueRules::ReadingKey keyB = OcclusionQueueRules::readingKey(B);
        // Swaps only if b reads strictly before a, so equal keys leave a first.
        bFirst = keyA.row > keyB.row || (keyA.row == keyB.row && keyB.x < keyA.x);
    }
    const OcclusionLabel& first = bFirst ? b : a;
    const OcclusionLabel& second = bFirst ? a : b;
    return collapseSpaces(first.text + u' ' + second.text);
}

// A space is held back until the next visible character, and only once something has been written.
// In " a  b " the leading space is never held and the trailing one never written, which leaves "a
// b".
QString collapseSpaces(const QString& text)
{
    QString result;
    result.reserve(text.size());
    bool pendingSpace = false;
    for (const QChar c : text) {
        if (isCollapsedSpace(c.unicode())) {
            pendingSpace = !result.isEmpty();
            continue;
        }
        if (pendingSpace)
            result += u' ';
        pendingSpace = false;
        result += c;
    }
    return result;
}

} // namespace sorvel::OcclusionJoinRules
