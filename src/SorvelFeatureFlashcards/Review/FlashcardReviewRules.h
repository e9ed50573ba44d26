#pragma once

#include "SorvelDomain/Flashcards/Flashcard.h"
#include "SorvelDomain/Flashcards/FlashcardReviewRating.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

namespace sorvel {

// The pure rules of a flashcard review: the study day, the day's new-card allowance, the card's HTML
// for the side shown, and the wording of ratings and interval previews.
class FlashcardReviewRules {
public:
    enum class IntervalUnit { minutes, hours, days, months, years, underAMinute };
    struct SplitInterval {
        qint64 count = 0;
        IntervalUnit unit = IntervalUnit::underAMinute;
        bool operator==(const SplitInterval&) const = default;
    };

    static SplitInterval splitInterval(double seconds);
    static QString intervalPreviewText(double seconds);
    // 04:00 to 04:00 local time in `zone`.
    static QDateTime studyDayStart(const QDateTime& moment, const QTimeZone& zone);
    static qint64 remainingNewCardAllowance(const QList<Flashcard>& cards, const QDateTime& now, qint64 target,
                                            const QTimeZone& zone);
    // The card's HTML for the side shown, with the answer and extras sections on the answer side.
    static QString cardHTML(const Flashcard& card, bool answerSide);
    static QString reviewSectionHTML(const QString& label, const QString& content);
    static QString ratingLabel(FlashcardReviewRating rating);
};

} // namespace sorvel
