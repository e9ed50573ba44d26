/*
 * Computes a review's day boundaries, new-card allowance, card markup and short labels from the
 * arguments of each call, keeping no state in between. The allowance compares study-day markers,
 * so it depends on the same 04:00 boundary as the day calculation. Interval texts are made in two
 * steps: seconds become a count with a unit, then that pair becomes localized text.
 */
#include "SorvelFeatureFlashcards/Review/FlashcardReviewRules.h"

#include "SorvelDomain/Flashcards/FlashcardBlankHTML.h"
#include "SorvelDomain/Foundation/HtmlText.h"
#include "SorvelDomain/Foundation/LocaleText.h"
#include "SorvelFeatureFlashcards/Support/FlashcardsText.h"

#include <algorithm>
#include <cmath>

namespace sorvel {

namespace {

// Whitespace counts as blank, but markup does not: "<br>" is text here and still gets its section.
bool isBlankText(const std::optional<QString>& text)
{
    return !text || text->trimmed().isEmpty();
}

qint64 roundHalfAway(double value)
{
    return qint64(std::round(value));
}

} // namespace

// Returns a marker for the study day, not the moment it began: 03:30 on the 10th gives the start
// of the 9th, and 04:00 on the 10th gives the start of the 10th. Compare markers with each other,
// not with the clock.
QDateTime FlashcardReviewRules::studyDayStart(const QDateTime& moment, const QTimeZone& zone)
{
    QDateTime local = moment.toTimeZone(zone);
    if (local.time().hour() < 4) {
        const QDateTime dayBefore = local.addDays(-1);
        // If stepping back gives no valid local time, the unshifted date is used.
        if (dayBefore.isValid())
            local = dayBefore;
    }
    return local.date().startOfDay(zone);
}

qint64 FlashcardReviewRules::remainingNewCardAllowance(const QList<Flashcard>& cards, const QDateTime& now,
                                                       qint64 target, const QTimeZone& zone)
{
    if (target < 1)
        return 0;
    const QDateTime today = studyDayStart(now, zone);
    qint64 learned = 0;
    for (const Flashcard& card : cards) {
        if (!card.meta || !card.meta->reviewDetails)
            continue;
        const FSRSCard& state = card.meta->reviewDetails->card;
        // A recorded first review decides alone. Without one, a card with a single repetition was
        // first studied at its last review, so that date stands in.
        if (state.firstReview) {
            if (studyDayStart(*state.firstReview, zone) == today)
                ++learned;
        } else if (state.reps == 1 && state.lastReview && studyDayStart(*state.lastReview, zone) == today) {
            ++learned;
        }
    }
    // With a target of 20, 3 cards learned today leave 17, while 25 leave 0 rather than -5.
    return std::max<qint64>(0, target - learned);
}

QString FlashcardReviewRules::reviewSectionHTML(const QString& label, const QString& content)
{
    const QString escaped = text::escapedHtml(label);
    // The two-argument arg() fills both places in one pass, so a "%1" inside the content stays as
    // it is.
    return QStringLiteral("<section class=\"fc-review-section\" aria-label=\"%1\">\n"
                          "  <div class=\"fc-review-section__label\">%1</div>\n"
                          "  <div class=\"fc-review-section__content\">%2</div>\n"
                          "</section>")
        .arg(escaped, content);
}

QString FlashcardReviewRules::cardHTML(const Flashcard& card, bool answerSide)
{
    QString html = card.questionHTML.value_or(QString());
    if (!answerSide)
        return html;
    // A card with blanks carries its answer in the question, so the filled-in back replaces the
    // question and answerHTML is not shown.
    if (FlashcardBlankHTML::containsBlanks(html))
        html = FlashcardBlankHTML::backHTML(html);
    else if (!isBlankText(card.answerHTML))
        html += reviewSectionHTML(flashcardsText("Answer"), *card.answerHTML);
    if (!isBlankText(card.extrasHTML))
        html += reviewSectionHTML(flashcardsText("Extras"), *card.extrasHTML);
    return html;
}

FlashcardReviewRules::SplitInterval FlashcardReviewRules::splitInterval(double seconds)
{
    // NaN fails every comparison and would otherwise fall through to years. Negative intervals end
    // here too.
    if (std::isnan(seconds) || seconds < 60)
        return {0, IntervalUnit::underAMinute};
    // The unit is picked before rounding: 90 seconds give 1.5, rounded to 2 minutes, and 3,599
    // seconds give 60 minutes, not 1 hour.
    if (seconds < 3'600)
        return {roundHalfAway(seconds / 60), IntervalUnit::minutes};
    if (seconds < 86'400)
        return {roundHalfAway(seconds / 3'600), IntervalUnit::hours};
    if (seconds < 2'592'000)
        return {roundHalfAway(seconds / 86'400), IntervalUnit::days};
    if (seconds < 31'536'000)
        return {roundHalfAway(seconds / 2'592'000), IntervalUnit::months};
    return {roundHalfAway(seconds / 31'536'000), IntervalUnit::years};
}

QString FlashcardReviewRules::intervalPreviewText(double seconds)
{
    const SplitInterval split = splitInterval(seconds);
    const QString count = LocaleText::count(split.count);
    switch (split.unit) {
    case IntervalUnit::underAMinute: return flashcardsText("<1m");
    case IntervalUnit::minutes: return flashcardsText("%1m").arg(count);
    case IntervalUnit::hours: return flashcardsText("%1h").arg(count);
    case IntervalUnit::days: return flashcardsText("%1d").arg(count);
    case IntervalUnit::months: return flashcardsText("%1mo").arg(count);
    case IntervalUnit::years: return flashcardsText("%1y").arg(count);
    }
    return {};
}

QString FlashcardReviewRules::ratingLabel(FlashcardReviewRating rating)
{
    switch (rating) {
    case FlashcardReviewRating::again: return flashcardsText("Again");
    case FlashcardReviewRating::hard: return flashcardsText("Hard");
    case FlashcardReviewRating::good: return flashcardsText("Good");
    case FlashcardReviewRating::easy: return flashcardsText("Easy");
    }
    return {};
}

} // namespace sorvel
