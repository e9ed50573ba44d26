#pragma once

#include "SorvelDesignSystem/Theme/ThemeColor.h"
#include "SorvelDomain/Flashcards/QuickStats.h"

#include <QList>
#include <QString>
#include <QWidget>

namespace sorvel {

// The five buckets a card falls into by its scheduling state, in display order. The last two cross
// over on screen: `buried` (the stored buried flag) reads "Suspended", `suspended` (set aside until a
// date) reads "Buried", the words the learner's "Bury until" action uses.
enum class FlashcardBucketStyle { new_, due, done, buried, suspended };

inline size_t qHash(FlashcardBucketStyle style, size_t seed = 0) { return ::qHash(int(style), seed); }

const QList<FlashcardBucketStyle>& allFlashcardBucketStyles();
// The bucket of a card judged at `now`: a suspension still running wins over the buried flag, the
// flag over newness (never reviewed), and a reviewed card is done only while its due time is later
// than `now`; a reviewed card without a due time is due.
FlashcardBucketStyle flashcardBucket(const QuickStatsCardSnapshot& snapshot, const QDateTime& now);
// Looked up again on every call, so a changed language shows at once.
QString flashcardBucketTitle(FlashcardBucketStyle style);
QString symbolName(FlashcardBucketStyle style);
// Paints areas: bar segments, the tinted square behind a symbol.
const ThemeColor& fillColor(FlashcardBucketStyle style);
// Paints symbols and numbers.
const ThemeColor& inkColor(FlashcardBucketStyle style);
// A card's status in the card list: the ink of new and due cards, the secondary text colour of the rest.
const ThemeColor& listStatusColor(FlashcardBucketStyle style);
// The counter of `stats` that holds the bucket's cards.
qint64 bucketCount(FlashcardBucketStyle style, const QuickStats& stats);

class SymbolView;
class ThemedText;

// New, due and done with their counts; zero counts in the placeholder colour. One accessible element.
class FlashcardBucketCounts : public QWidget {
    Q_OBJECT
public:
    explicit FlashcardBucketCounts(const QuickStats& stats, QWidget* parent = nullptr);
    // New counts on the same widgets.
    void setStats(const QuickStats& stats);
    static QString accessibilityLabel(const QuickStats& stats);

private:
    struct Item {
        FlashcardBucketStyle bucket;
        SymbolView* symbol;
        ThemedText* number;
    };
    QList<Item> items_;
};

// The proportional bar of new, due and done cards over a muted track, clipped to a capsule.
class FlashcardBucketBar : public QWidget {
    Q_OBJECT
public:
    struct Segment {
        FlashcardBucketStyle bucket;
        qreal width;
        bool operator==(const Segment&) const = default;
    };

    explicit FlashcardBucketBar(const QuickStats& stats, QWidget* parent = nullptr);
    void setStats(const QuickStats& stats);

    // Segments 2 points apart share the width left by the gaps in proportion to their counts, each
    // at least 4 points wide; what overflows is clipped at the trailing end.
    static QList<Segment> segments(const QuickStats& stats, qreal width);
    static constexpr qreal height = 8;
    static constexpr qreal gap = 2;
    static constexpr qreal minimumSegment = 4;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QuickStats stats_;
};

} // namespace sorvel
