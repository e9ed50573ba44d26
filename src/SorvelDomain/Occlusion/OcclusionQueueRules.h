#pragma once

#include "SorvelDomain/Occlusion/OcclusionGeometry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <utility>

namespace sorvel {

struct OcclusionFigureCandidate;

// Reading order, run limits, figure notes and the figure picker's titles and search. Pure; any thread.
namespace OcclusionQueueRules {

// Most figures one reading run takes.
inline constexpr qint64 figuresPerRun = 10;
// Estimated reading time of one figure.
inline constexpr qint64 secondsPerFigure = 12;

// Where a box stands in reading order: its centre's row in fiftieths of the figure height (halves
// round up), then its left edge. Boxes come from the server, so a value that is not finite counts
// as 0 and a row beyond the 64-bit range saturates: the order stays total whatever arrives.
struct ReadingKey {
    qint64 row = 0;
    double x = 0;
    bool operator==(const ReadingKey&) const = default;
};
ReadingKey readingKey(const OcclusionBox& box);
bool readsBefore(const ReadingKey& a, const ReadingKey& b);

// The items by the reading key of their boxes; equal keys keep the input order.
template <class T, class BoxOf>
QList<T> readingOrder(QList<T> items, BoxOf boxOf)
{
    QList<std::pair<ReadingKey, qsizetype>> keys;
    keys.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        keys.append({readingKey(boxOf(std::as_const(items)[i])), i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto& a, const auto& b) { return readsBefore(a.first, b.first); });
    QList<T> ordered;
    ordered.reserve(items.size());
    for (const auto& key : std::as_const(keys))
        ordered.append(std::move(items[key.second]));
    return ordered;
}

// "about 36 s", "about 1 min 12 s", "about 2 min": n figures, at least one, at 12 s each.
QString durationText(qint64 figures);
// The run's timing note: first labels after one figure, all after n, and the run limit.
QString readingNote(qint64 figures);
// The note for a figure dropped because it had no labels; the page is one-based.
QString droppedFigureNote(qint64 pageNumber);

// Trimmed caption, else trimmed heading, else "Page" and the one-based page.
QString pageText(const OcclusionFigureCandidate& candidate);
// Lower-cased words: the text cut at every character that is not a letter, mark or number.
QStringList searchWords(const QString& text);
// Every query word starts some word of the candidate's title, heading and page ("page 12", "p12").
bool matchesSearch(const OcclusionFigureCandidate& candidate, const QString& query);

} // namespace OcclusionQueueRules

} // namespace sorvel
