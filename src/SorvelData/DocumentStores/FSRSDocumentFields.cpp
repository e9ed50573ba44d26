/*
 * Converts scheduling records into field maps ready for writing. Both overloads name their keys
 * explicitly, so renaming a C++ member leaves the stored format unchanged.
 */
#include "SorvelData/DocumentStores/FSRSDocumentFields.h"

namespace sorvel {

DocumentFields firestoreFields(const FSRSCard& card)
{
    // These eight fields are present for every card. The key spellings are the stored format and
    // mix two styles, as in last_review and dueTs; under a merge, a changed spelling would add a
    // second field beside the old one.
    DocumentFields fields{
        {QStringLiteral("due"), DocumentValue::timestamp(card.due)},
        {QStringLiteral("stability"), DocumentValue::number(card.stability)},
        {QStringLiteral("difficulty"), DocumentValue::number(card.difficulty)},
        {QStringLiteral("elapsed_days"), DocumentValue::integer(card.elapsedDays)},
        {QStringLiteral("scheduled_days"), DocumentValue::integer(card.scheduledDays)},
        {QStringLiteral("reps"), DocumentValue::integer(card.reps)},
        {QStringLiteral("lapses"), DocumentValue::integer(card.lapses)},
        {QStringLiteral("state"), DocumentValue::integer(rawValue(card.state))},
    };
    // Each optional date is tested before it is dereferenced. A card with only lastReview set
    // yields nine fields: the eight above and last_review.
    if (card.lastReview)
        fields.insert(QStringLiteral("last_review"), DocumentValue::timestamp(*card.lastReview));
    if (card.dueTs)
        fields.insert(QStringLiteral("dueTs"), DocumentValue::timestamp(*card.dueTs));
    if (card.firstReview)
        fields.insert(QStringLiteral("first_review"), DocumentValue::timestamp(*card.firstReview));
    return fields;
}

DocumentFields firestoreFields(const FSRSReviewLog& log)
{
    // Nothing is conditional here, so every log has the same keys.
    return {
        {QStringLiteral("rating"), DocumentValue::integer(rawValue(log.rating))},
        {QStringLiteral("state"), DocumentValue::integer(rawValue(log.state))},
        {QStringLiteral("due"), DocumentValue::timestamp(log.due)},
        {QStringLiteral("stability"), DocumentValue::number(log.stability)},
        {QStringLiteral("difficulty"), DocumentValue::number(log.difficulty)},
        {QStringLiteral("elapsed_days"), DocumentValue::integer(log.elapsedDays)},
        {QStringLiteral("last_elapsed_days"), DocumentValue::integer(log.lastElapsedDays)},
        {QStringLiteral("scheduled_days"), DocumentValue::integer(log.scheduledDays)},
        {QStringLiteral("review"), DocumentValue::timestamp(log.review)},
    };
}

} // namespace sorvel
