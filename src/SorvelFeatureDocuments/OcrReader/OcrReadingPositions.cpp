/*
 * Works out page positions from plain numbers: row frames, page numbers and a viewport height go
 * in, and a page, a fraction or a scroll offset comes out, with no state kept between calls. The
 * shown indexes that shownPageIndexes returns are the form in which trackedPageNumbers and
 * resolvedScrollTarget take them. currentPageNumber is both the fallback of the progress and the
 * test that scrollCountingAsCurrent runs at each offset it tries, so a change to how the current
 * page is chosen also moves where a jump lands.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrReadingPositions.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace sorvel::OcrReadingPositions {

QList<qsizetype> shownPageIndexes(qsizetype pageCount, const OcrPageNumbering& numbering,
                                  const std::optional<OcrPageRange>& visibleRange)
{
    QList<qsizetype> base;
    // A position without a page number is left out, which keeps the lookup below within the list:
    // 10 pages with 8 numbers give positions 0 to 7.
    const qsizetype count = std::min(std::max<qsizetype>(pageCount, 0), numbering.pageNumbers.size());
    for (qsizetype k = 0; k < count; ++k)
        base.append(k);
    if (!visibleRange || !numbering.isTrustworthy)
        return base;
    QList<qsizetype> inRange;
    for (const qsizetype k : base) {
        const qint64 number = numbering.pageNumbers[k];
        if (number >= visibleRange->first && number <= visibleRange->second)
            inRange.append(k);
    }
    return inRange.isEmpty() ? base : inRange;
}

QList<qint64> trackedPageNumbers(const QList<qsizetype>& shown, const OcrPageNumbering& numbering,
                                 const std::optional<OcrPageRange>& trackedRange)
{
    QList<qint64> tracked;
    if (!trackedRange || !numbering.isTrustworthy)
        return tracked;
    for (const qsizetype k : shown) {
        const qint64 number = numbering.pageNumbers.value(k);
        if (number >= trackedRange->first && number <= trackedRange->second)
            tracked.append(number);
    }
    return tracked;
}

std::optional<qint64> currentPageNumber(const OcrPageFrames& frames, double viewportHeight)
{
    if (viewportHeight <= 0 || frames.isEmpty())
        return std::nullopt;
    std::optional<qint64> best;
    // Starts below zero so that a row with no visible height can still be chosen: when every row
    // is out of view, the distance between the middles decides.
    double bestVisible = -1;
    double bestDistance = std::numeric_limits<double>::max();
    // QMap walks the numbers upwards, so a strict comparison keeps the smaller on a tie.
    for (auto it = frames.cbegin(); it != frames.cend(); ++it) {
        // In a viewport of 800, a row from -300 to 500 shows 500 and one from 500 to 1200 shows
        // 300, so the first is current. The outer max turns the negative overlap of a row out of
        // view into 0.
        const double visible = std::max(0.0, std::min(it->maxY, viewportHeight) - std::max(it->minY, 0.0));
        const double distance = std::abs((it->minY + it->maxY) / 2 - viewportHeight / 2);
        if (visible > bestVisible || (visible == bestVisible && distance < bestDistance)) {
            best = it.key();
            bestVisible = visible;
            bestDistance = distance;
        }
    }
    return best;
}

double trackedRangeProgress(const OcrPageFrames& frames, const QList<qint64>& tracked, double viewportHeight)
{
    if (viewportHeight <= 0 || tracked.isEmpty())
        return 0;
    const auto first = frames.constFind(tracked.front());
    const auto last = frames.constFind(tracked.back());
    // With a viewport of 800, a first top at 200 and a last bottom at 1400, this gives (800 - 200)
    // / 1200 = 0.5. The comparison of the two edges keeps the divisor above zero.
    if (first != frames.cend() && last != frames.cend() && first->minY < last->maxY)
        return std::clamp((viewportHeight - first->minY) / (last->maxY - first->minY), 0.0, 1.0);
    const auto current = currentPageNumber(frames, viewportHeight);
    if (!current)
        return 0;
    // Compares numbers, so the current page need not be tracked itself: with 4, 5, 6 and 7 tracked
    // and page 5 current, two of four give 0.5.
    const auto reached = std::count_if(tracked.begin(), tracked.end(), [&](qint64 page) { return page <= *current; });
    return std::min(1.0, double(reached) / double(tracked.size()));
}

std::optional<qint64> resolvedScrollTarget(qint64 requested, const QList<qsizetype>& shown,
                                           const OcrPageNumbering& numbering)
{
    QList<qint64> numbers;
    for (const qsizetype k : shown)
        numbers.append(numbering.pageNumbers.value(k));
    if (numbers.isEmpty())
        return std::nullopt;
    if (numbers.contains(requested))
        return requested;
    std::optional<qint64> after;
    // Takes the smallest number above the request whatever the order of the list: with 3, 7 and 9
    // shown, 5 goes to 7, while 12 finds none and falls through to the nearest, 9.
    for (const qint64 number : numbers) {
        if (number > requested && (!after || number < *after))
            after = number;
    }
    if (after)
        return after;
    qint64 nearest = numbers.front();
    for (const qint64 number : numbers) {
        const qint64 distance = std::abs(number - requested);
        const qint64 best = std::abs(nearest - requested);
        if (distance < best || (distance == best && number < nearest))
            nearest = number;
    }
    return nearest;
}

std::optional<int> scrollCountingAsCurrent(const OcrPageFrames& column, qint64 page, double viewportHeight,
                                           int maxScroll)
{
    const auto target = column.constFind(page);
    if (target == column.cend() || viewportHeight <= 0)
        return std::nullopt;
    const int top = int(std::floor(target->minY));
    const int highest = std::clamp(top, 0, std::max(maxScroll, 0));
    // At this offset the page's top has just reached the bottom edge of the view. A page starting
    // at 1000 in a viewport of 600 is tried from 1000 up to 400, if maxScroll allows 1000.
    const int lowest = std::max(0, top - int(std::ceil(viewportHeight)));
    // The page itself is in view at every place tried, so a row out of view there never wins: only
    // the rows that reach into one of those views take part.
    OcrPageFrames near;
    for (auto it = column.cbegin(); it != column.cend(); ++it) {
        if (it->maxY > lowest && it->minY < highest + viewportHeight)
            near.insert(it.key(), *it);
    }
    OcrPageFrames shifted = near;
    // Goes from the highest offset down, so the first hit leaves the page as near the top of the
    // view as it can be. Each round writes every shifted frame afresh from `near`, so nothing
    // carries over between offsets.
    for (int scroll = highest; scroll >= lowest; --scroll) {
        for (auto it = near.cbegin(); it != near.cend(); ++it)
            shifted[it.key()] = {it->minY - scroll, it->maxY - scroll};
        if (currentPageNumber(shifted, viewportHeight) == page)
            return scroll;
    }
    return std::nullopt;
}

} // namespace sorvel::OcrReadingPositions
