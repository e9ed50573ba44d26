/*
 * Turns boxes into sortable keys and produces the timing notes, page titles and search matches for
 * figures. readingKey cleans the numbers first, which lets readsBefore compare with plain
 * operators. matchesSearch builds on pageText and searchWords, so a query is cut into words by the
 * same rules as the title it is matched against. Results depend only on the arguments and the
 * active translation.
 */
#include "SorvelDomain/Occlusion/OcclusionQueueRules.h"

#include "SorvelDomain/Occlusion/OcclusionDetection.h"

#include <QCoreApplication>
#include <cmath>
#include <limits>

namespace sorvel::OcclusionQueueRules {

namespace {

double finiteOrZero(double value)
{
    return std::isfinite(value) ? value : 0.0;
}

// Converting a double outside the 64-bit range is undefined, so the range is checked first. -2^63
// itself fits, hence the strict lower test. The value must not be NaN, which would pass both
// checks; readingKey ensures that by zeroing non-finite parts.
qint64 saturatedFloor(double value)
{
    // 2^63 is exactly representable; anything at or beyond it does not fit.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<qint64>::max();
    if (value < -limit)
        return std::numeric_limits<qint64>::min();
    return qint64(std::floor(value));
}

bool isWordCharacter(char32_t c)
{
    return QChar::isLetter(c) || QChar::isMark(c) || QChar::isNumber(c);
}

// The one-based page of a zero-based index the server sent, without overflowing at the top.
qint64 pageNumber(qint64 pageIndex)
{
    return pageIndex < std::numeric_limits<qint64>::max() ? pageIndex + 1 : pageIndex;
}

} // namespace

// Rounding to rows lets boxes at slightly different heights share a line: centres at 0.32 and
// 0.325 give 16 and 16.25, both row 16, and x then decides. A centre at 0.25 gives 12.5 and rounds
// up to 13.
ReadingKey readingKey(const OcclusionBox& box)
{
    const double y = finiteOrZero(box.y);
    const double h = finiteOrZero(box.h);
    // Two huge finite values can still sum past the largest double; the row then saturates.
    return {saturatedFloor((y + h / 2) * 50 + 0.5), finiteOrZero(box.x)};
}

bool readsBefore(const ReadingKey& a, const ReadingKey& b)
{
    if (a.row != b.row)
        return a.row < b.row;
    return a.x < b.x;
}

QString durationText(qint64 figures)
{
    // Zero or negative counts are timed as one figure, and the upper bound keeps the product from
    // overflowing.
    const qint64 seconds = secondsPerFigure * std::clamp<qint64>(figures, 1, std::numeric_limits<qint64>::max() / secondsPerFigure);
    if (seconds < 60)
        return QCoreApplication::translate("Occlusion", "about %1 s").arg(seconds);
    if (seconds % 60 != 0)
        return QCoreApplication::translate("Occlusion", "about %1 min %2 s").arg(seconds / 60).arg(seconds % 60);
    return QCoreApplication::translate("Occlusion", "about %1 min").arg(seconds / 60);
}

// Ten figures read as "about 12 s" and "about 2 min". The count is not capped at the run limit
// here.
QString readingNote(qint64 figures)
{
    return QCoreApplication::translate("Occlusion", "First labels in %1, all read in %2. Up to %3 per run.")
        .arg(durationText(1), durationText(figures), QString::number(figuresPerRun));
}

QString droppedFigureNote(qint64 pageNumber)
{
    return QCoreApplication::translate("Occlusion", "p. %1 had no labels, so it was dropped.").arg(pageNumber);
}

// A caption or heading of nothing but whitespace counts as absent and falls through to the next
// choice.
QString pageText(const OcclusionFigureCandidate& candidate)
{
    if (candidate.caption) {
        const QString caption = candidate.caption->trimmed();
        if (!caption.isEmpty())
            return caption;
    }
    if (candidate.heading) {
        const QString heading = candidate.heading->trimmed();
        if (!heading.isEmpty())
            return heading;
    }
    return QCoreApplication::translate("Occlusion", "Page %1").arg(pageNumber(candidate.pageIndex));
}

// "Fig. 3-A" gives "fig", "3" and "a". Keeping marks means a letter followed by a combining accent
// does not split its word.
QStringList searchWords(const QString& text)
{
    QStringList words;
    QString word;
    const QString lowered = text.toLower();
    // A lone surrogate reads as U+FFFD.
    for (const char32_t c : lowered.toUcs4()) {
        if (isWordCharacter(c)) {
            word += QString::fromUcs4(&c, 1);
        } else if (!word.isEmpty()) {
            words.append(word);
            word.clear();
        }
    }
    if (!word.isEmpty())
        words.append(word);
    return words;
}

bool matchesSearch(const OcclusionFigureCandidate& candidate, const QString& query)
{
    const QStringList wanted = searchWords(query);
    // A query of only spaces or punctuation has no words and matches every candidate.
    if (wanted.isEmpty())
        return true;
    const QString page = QString::number(pageNumber(candidate.pageIndex));
    // The heading is added separately because pageText leaves it out when there is a caption. Page
    // 12 adds the words "page", "12" and "p12"; as matching is by prefix, "p1" finds it too.
    const QStringList words = searchWords(pageText(candidate) + u' ' + candidate.heading.value_or(QString()) +
                                          QStringLiteral(" page ") + page + QStringLiteral(" p") + page);
    return std::all_of(wanted.begin(), wanted.end(), [&](const QString& w) {
        return std::any_of(words.begin(), words.end(), [&](const QString& word) { return word.startsWith(w); });
    });
}

} // namespace sorvel::OcclusionQueueRules
