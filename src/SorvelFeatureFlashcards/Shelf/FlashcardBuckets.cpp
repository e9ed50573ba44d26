/*
 * Sorts cards into buckets, maps a bucket to its title, symbol, colours and counter, and draws the
 * counts as a row of numbers and as a bar. The mapping functions are the one source both widgets
 * draw on, so a change there reaches the row, its spoken label and the bar together. Both widgets
 * take a whole QuickStats through setStats and show three of the five buckets, in the order of one
 * shared list.
 */
#include "SorvelFeatureFlashcards/Shelf/FlashcardBuckets.h"

#include "SorvelDesignSystem/Support/Painting.h"
#include "SorvelDesignSystem/Theme/Colors.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPainter>

namespace sorvel {

namespace C = Theme::Colors;
using Theme::Typography::TextStyle;
using Theme::Typography::Weight;

const QList<FlashcardBucketStyle>& allFlashcardBucketStyles()
{
    // Built on the first call and kept from then on, so callers may hold the returned reference.
    static const QList<FlashcardBucketStyle> all{FlashcardBucketStyle::new_, FlashcardBucketStyle::due,
                                                 FlashcardBucketStyle::done, FlashcardBucketStyle::buried,
                                                 FlashcardBucketStyle::suspended};
    return all;
}

// The order of the tests is the rule, as the first match wins. A card with no repetitions is new
// even if its due time has passed, and one due exactly at `now` is due, not done.
FlashcardBucketStyle flashcardBucket(const QuickStatsCardSnapshot& snapshot, const QDateTime& now)
{
    if (snapshot.isSuspended)
        return FlashcardBucketStyle::suspended;
    if (snapshot.isBuried)
        return FlashcardBucketStyle::buried;
    if (snapshot.reps == 0)
        return FlashcardBucketStyle::new_;
    if (!snapshot.due || *snapshot.due <= now)
        return FlashcardBucketStyle::due;
    return FlashcardBucketStyle::done;
}

QString flashcardBucketTitle(FlashcardBucketStyle style)
{
    switch (style) {
    case FlashcardBucketStyle::new_:
        return QCoreApplication::translate("Flashcards", "New", "Flashcard bucket: cards not studied yet");
    case FlashcardBucketStyle::due:
        return QCoreApplication::translate("Flashcards", "Due");
    case FlashcardBucketStyle::done:
        return QCoreApplication::translate("Flashcards", "Done", "Flashcard bucket: reviewed cards not due yet");
    case FlashcardBucketStyle::buried:
        return QCoreApplication::translate("Flashcards", "Suspended");
    case FlashcardBucketStyle::suspended:
        return QCoreApplication::translate("Flashcards", "Buried");
    }
    return {};
}

QString symbolName(FlashcardBucketStyle style)
{
    switch (style) {
    case FlashcardBucketStyle::new_:
        return QStringLiteral("square.dashed");
    case FlashcardBucketStyle::due:
        return QStringLiteral("square.and.pencil");
    case FlashcardBucketStyle::done:
        return QStringLiteral("checkmark.square");
    case FlashcardBucketStyle::buried:
        return QStringLiteral("pause.circle");
    case FlashcardBucketStyle::suspended:
        return QStringLiteral("archivebox");
    }
    return {};
}

// Buried and suspended share the secondary text colour through the default branch, so a new
// enumerator would silently get it as well.
const ThemeColor& fillColor(FlashcardBucketStyle style)
{
    switch (style) {
    case FlashcardBucketStyle::new_:
        return C::info();
    case FlashcardBucketStyle::due:
        return C::highlight();
    case FlashcardBucketStyle::done:
        return C::success();
    default:
        return C::textSecondary();
    }
}

// Due takes the warning text colour here although its area is filled with the highlight colour, so
// the two functions can't stand in for each other.
const ThemeColor& inkColor(FlashcardBucketStyle style)
{
    switch (style) {
    case FlashcardBucketStyle::new_:
        return C::infoText();
    case FlashcardBucketStyle::due:
        return C::warningText();
    case FlashcardBucketStyle::done:
        return C::successText();
    default:
        return C::textSecondary();
    }
}

const ThemeColor& listStatusColor(FlashcardBucketStyle style)
{
    return style == FlashcardBucketStyle::new_ || style == FlashcardBucketStyle::due ? inkColor(style) : C::textSecondary();
}

// The counter names differ from the bucket names: new cards are counted in `inQueue` and done
// cards in `good`.
qint64 bucketCount(FlashcardBucketStyle style, const QuickStats& stats)
{
    switch (style) {
    case FlashcardBucketStyle::new_:
        return stats.inQueue;
    case FlashcardBucketStyle::due:
        return stats.due;
    case FlashcardBucketStyle::done:
        return stats.good;
    case FlashcardBucketStyle::buried:
        return stats.buried;
    case FlashcardBucketStyle::suspended:
        return stats.suspended;
    }
    return 0;
}

namespace {
// The number row, its accessible label and the bar segments all loop over this array, which keeps
// their order the same.
const FlashcardBucketStyle shownBuckets[] = {FlashcardBucketStyle::new_, FlashcardBucketStyle::due,
                                             FlashcardBucketStyle::done};
} // namespace

// Creates one symbol and number pair per shown bucket with no text yet. The pointers kept in
// items_ belong to the widget tree, and setStats at the end fills them, so it must come after the
// loop.
FlashcardBucketCounts::FlashcardBucketCounts(const QuickStats& stats, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("flashcards.bucketCounts"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    const auto font = flashcardsFont(TextStyle::footnote, Weight::semibold);
    for (const FlashcardBucketStyle bucket : shownBuckets) {
        auto* item = new QHBoxLayout;
        item->setSpacing(4);
        auto* symbol = new SymbolView(symbolName(bucket), font, C::placeholder());
        item->addWidget(symbol, 0, Qt::AlignVCenter);
        auto* number = new ThemedText(QString(), font, C::placeholder());
        number->setWrap(false);
        number->setObjectName(QStringLiteral("flashcards.bucketCount.") + symbolName(bucket));
        item->addWidget(number, 0, Qt::AlignVCenter);
        row->addLayout(item);
        items_.append({bucket, symbol, number});
    }
    row->addStretch(1);
    setStats(stats);
}

void FlashcardBucketCounts::setStats(const QuickStats& stats)
{
    for (const Item& item : std::as_const(items_)) {
        const qint64 count = bucketCount(item.bucket, stats);
        // The colour is chosen anew on every update, so a bucket that falls to zero fades and one
        // that fills again regains its ink.
        const ThemeColor& color = count != 0 ? inkColor(item.bucket) : C::placeholder();
        item.symbol->setColor(color);
        item.number->setColor(color);
        item.number->setText(LocaleText::count(count));
    }
    setAccessibleName(accessibilityLabel(stats));
}

// Zero counts are spoken too: 3 new, 5 due and no done cards read "New 3, Due 5, Done 0" in
// English.
QString FlashcardBucketCounts::accessibilityLabel(const QuickStats& stats)
{
    QStringList items;
    for (const FlashcardBucketStyle bucket : shownBuckets)
        items << QCoreApplication::translate("Flashcards", "%1 %2", "VoiceOver list item: bucket name, then its card count")
                     .arg(flashcardBucketTitle(bucket))
                     .arg(bucketCount(bucket, stats));
    // The narrow "and" list: plain commas in English.
    return items.join(QStringLiteral(", "));
}

FlashcardBucketBar::FlashcardBucketBar(const QuickStats& stats, QWidget* parent) : QWidget(parent), stats_(stats)
{
    setObjectName(QStringLiteral("flashcards.bucketBar"));
    setFixedHeight(int(height));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void FlashcardBucketBar::setStats(const QuickStats& stats)
{
    // Equal stats cause no repaint.
    if (stats == stats_)
        return;
    stats_ = stats;
    update();
}

QList<FlashcardBucketBar::Segment> FlashcardBucketBar::segments(const QuickStats& stats, qreal width)
{
    QList<FlashcardBucketStyle> present;
    qint64 sum = 0;
    for (const FlashcardBucketStyle bucket : shownBuckets) {
        // Empty buckets are left out before the gaps are counted, so they take neither a segment
        // nor a gap.
        if (bucketCount(bucket, stats) > 0) {
            present << bucket;
            sum += bucketCount(bucket, stats);
        }
    }
    if (sum < 1)
        sum = 1;
    // Counts of 10, 30 and 60 in a width of 104 leave 100 after two gaps, giving widths of 10, 30
    // and 60. The inner max keeps an empty list from counting as minus one gap.
    const qreal available = std::max<qreal>(0, width - gap * std::max<qsizetype>(0, present.size() - 1));
    QList<Segment> out;
    // The minimum is applied after the shares are worked out and the others don't shrink for it.
    // Counts of 1 and 99 in a width of 102 become 4 and 99, which with the gap need 105.
    for (const FlashcardBucketStyle bucket : present)
        out.append({bucket, std::max(minimumSegment, available * qreal(bucketCount(bucket, stats)) / qreal(sum))});
    return out;
}

QSize FlashcardBucketBar::sizeHint() const { return {120, int(height)}; }

// Fills the track first, so it shows through the gaps and alone when there are no cards. The clip
// set afterwards gives the outer segments their round ends.
void FlashcardBucketBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPainterPath clip = capsule(QRectF(rect()));
    painter.fillPath(clip, C::surfaceMuted().current());
    painter.setClipPath(clip);
    qreal x = 0;
    for (const Segment& segment : segments(stats_, width())) {
        // `height` is the class constant, which hides QWidget::height() in this class.
        painter.fillRect(QRectF(x, 0, segment.width, height), fillColor(segment.bucket).current());
        x += segment.width + gap;
    }
}

} // namespace sorvel

#include "moc_FlashcardBuckets.cpp"
