#pragma once

#include "SorvelDomain/Materials/OcrPageNumbering.h"

#include <QList>
#include <QMap>
#include <optional>
#include <utility>

namespace sorvel {

// A page row's top and bottom edge in the reader's scroll space, where 0 is the top of the visible
// area and the viewport's height its bottom.
struct OcrPageViewportFrame {
    double minY = 0;
    double maxY = 0;
    bool operator==(const OcrPageViewportFrame&) const = default;
};

using OcrPageFrames = QMap<qint64, OcrPageViewportFrame>;
using OcrPageRange = std::pair<qint64, qint64>;

// Where My copy stands: which pages show, which are tracked, which is current, how far the
// tracked range is read and where a jump lands. Page numbers are the numbering's. Pure.
namespace OcrReadingPositions {

// The page positions shown: all of them, or those whose number lies in the range under a
// trustworthy numbering (all when none does).
QList<qsizetype> shownPageIndexes(qsizetype pageCount, const OcrPageNumbering& numbering,
                                  const std::optional<OcrPageRange>& visibleRange);
// The numbers of the shown pages inside the tracked range; none under an untrustworthy numbering.
QList<qint64> trackedPageNumbers(const QList<qsizetype>& shown, const OcrPageNumbering& numbering,
                                 const std::optional<OcrPageRange>& trackedRange);
// The page with the most visible height; ties go to the one whose middle is nearer the viewport's
// middle, then to the smaller number.
std::optional<qint64> currentPageNumber(const OcrPageFrames& frames, double viewportHeight);
// From the first tracked page's top entering at the bottom (0) to the last one's bottom reaching
// the bottom edge (1); without both ends, the share of tracked pages up to the current one.
double trackedRangeProgress(const OcrPageFrames& frames, const QList<qint64>& tracked, double viewportHeight);
// The shown page to scroll to for a requested number: itself, else the next one after it, else
// the nearest (the smaller of two as near).
std::optional<qint64> resolvedScrollTarget(qint64 requested, const QList<qsizetype>& shown,
                                           const OcrPageNumbering& numbering);
// Where to scroll, within 0...maxScroll, for `page` to count as the current page, given the rows'
// frames in the column (0 at its top): its top at the view's top when it counts there (a page as
// tall as the view), else the nearest lower place where it does (a short page among short ones, a
// little above the middle). None when no place does: a short page at either end of the column.
std::optional<int> scrollCountingAsCurrent(const OcrPageFrames& column, qint64 page, double viewportHeight,
                                           int maxScroll);

} // namespace OcrReadingPositions

} // namespace sorvel
