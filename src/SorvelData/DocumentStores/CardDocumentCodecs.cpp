/*
 * Reads stored card documents into domain values: the review state, the card's metadata and its
 * HTML sections. Metadata decoding is lenient and leaves out what it cannot read, while a review
 * card or log is decoded whole or not at all. The single-value readers for due date, first review
 * and repetitions work on the raw fields instead, so they can still answer for a document whose
 * review card does not decode. No function here writes to a document.
 */
#include "SorvelData/DocumentStores/CardDocumentCodecs.h"

#include "SorvelData/DocumentStores/DataSectionHTML.h"
#include "SorvelData/DocumentStores/DocumentFieldReaders.h"
#include "SorvelDomain/Flashcards/FlashcardBlankHTML.h"

namespace sorvel {

namespace {

const DocumentValue* field(const DocumentFields& fields, const char* key)
{
    // May return null for a field that is not there, so a caller that dereferences the result must
    // check it first.
    return documentField(fields, QString::fromLatin1(key));
}

// The "card" map of "reviewDetails", whatever the details' type.
const DocumentFields* reviewCard(const DocumentFields& fields)
{
    // Unlike CardMetaDecoder::decode, this does not ask for the type "fsrs", nor that the card be
    // complete.
    const DocumentFields* details = mapValue(field(fields, "reviewDetails"));
    return details ? mapValue(field(*details, "card")) : nullptr;
}

} // namespace

std::optional<FSRSCard> FSRSCardCodec::decodeCard(const DocumentFields& fields)
{
    const auto dueTs = firestoreDateValue(field(fields, "dueTs"));
    auto due = firestoreDateValue(field(fields, "due"));
    // `due` wins when both dates are readable and `dueTs` only fills in for it. `dueTs` is also
    // kept in its own member below, so the card still shows whether it was stored.
    if (!due)
        due = dueTs;
    const auto stability = firestoreDoubleValue(field(fields, "stability"));
    const auto difficulty = firestoreDoubleValue(field(fields, "difficulty"));
    const auto elapsedDays = firestoreIntValue(field(fields, "elapsed_days"));
    const auto scheduledDays = firestoreIntValue(field(fields, "scheduled_days"));
    const auto reps = firestoreIntValue(field(fields, "reps"));
    const auto lapses = firestoreIntValue(field(fields, "lapses"));
    const auto rawState = firestoreIntValue(field(fields, "state"));
    // A number that is no known state yields nothing, and the whole card is then rejected rather
    // than given a default state.
    const auto state = rawState ? fsrsStateFromRaw(*rawState) : std::nullopt;
    // These eight values are required. `last_review`, `first_review` and `dueTs` may be missing,
    // provided `due` itself was readable.
    if (!due || !stability || !difficulty || !elapsedDays || !scheduledDays || !reps || !lapses || !state)
        return std::nullopt;
    return FSRSCard{.due = *due,
                    .stability = *stability,
                    .difficulty = *difficulty,
                    .elapsedDays = *elapsedDays,
                    .scheduledDays = *scheduledDays,
                    .reps = *reps,
                    .lapses = *lapses,
                    .state = *state,
                    .lastReview = firestoreDateValue(field(fields, "last_review")),
                    .dueTs = dueTs,
                    .firstReview = firestoreDateValue(field(fields, "first_review"))};
}

std::optional<FSRSReviewLog> FSRSCardCodec::decodeReviewLog(const DocumentFields& fields)
{
    const auto rawRating = firestoreIntValue(field(fields, "rating"));
    // The number is checked against the known ratings, so an unknown one rejects the log.
    const auto rating = rawRating ? fsrsRatingFromRaw(*rawRating) : std::nullopt;
    const auto rawState = firestoreIntValue(field(fields, "state"));
    const auto state = rawState ? fsrsStateFromRaw(*rawState) : std::nullopt;
    const auto due = firestoreDateValue(field(fields, "due"));
    const auto stability = firestoreDoubleValue(field(fields, "stability"));
    const auto difficulty = firestoreDoubleValue(field(fields, "difficulty"));
    const auto elapsedDays = firestoreIntValue(field(fields, "elapsed_days"));
    const auto lastElapsedDays = firestoreIntValue(field(fields, "last_elapsed_days"));
    const auto scheduledDays = firestoreIntValue(field(fields, "scheduled_days"));
    const auto review = firestoreDateValue(field(fields, "review"));
    // All nine values are required, and `due` has no fallback here, unlike in decodeCard.
    if (!rating || !state || !due || !stability || !difficulty || !elapsedDays || !lastElapsedDays || !scheduledDays
        || !review)
        return std::nullopt;
    return FSRSReviewLog{.rating = *rating,
                         .state = *state,
                         .due = *due,
                         .stability = *stability,
                         .difficulty = *difficulty,
                         .elapsedDays = *elapsedDays,
                         .lastElapsedDays = *lastElapsedDays,
                         .scheduledDays = *scheduledDays,
                         .review = *review};
}

CardMeta CardMetaDecoder::decode(const DocumentFields& fields, const QString& documentId)
{
    CardMeta meta;
    // The document's own id stands in when the field gives no text, so the card still gets an id.
    meta.id = stringField(fields, QStringLiteral("id")).value_or(documentId);
    meta.nid = stringField(fields, QStringLiteral("nid"));
    // Tags only as a whole: one element that is not a text drops them all.
    const DocumentValue* tagsValue = field(fields, "tags");
    if (const DocumentValue::Array* tags = tagsValue ? tagsValue->asArray() : nullptr) {
        QList<QString> texts;
        texts.reserve(tags->size());
        for (const DocumentValue& tag : *tags) {
            if (const QString* text = tag.asString())
                texts.append(*text);
        }
        // Equal sizes mean that no element was passed over. With ["a", 5] one text is collected
        // from two elements, so `meta.tags` is left alone; an empty array passes and gives an
        // empty list.
        if (texts.size() == tags->size())
            meta.tags = std::move(texts);
    }
    // The condition asks whether a Boolean is there, not whether it is true, so a stored false is
    // assigned as well.
    if (const DocumentValue* buried = field(fields, "isBuried"); buried && buried->asBool())
        meta.isBuried = *buried->asBool();
    // Held within the range a stored date keeps (years 1 to 9999), as the review dates are when
    // they are written: a suspension "until year 10000" is one until the end of 9999, and the
    // record writes and reads back as it was read.
    const auto storable = [](const std::optional<QDateTime>& date) {
        return date ? std::optional(DocumentTimestamp::storable(*date)) : std::nullopt;
    };
    meta.suspendedUntil = storable(firestoreDateValue(field(fields, "suspendedUntil")));
    meta.createdAt = storable(firestoreDateValue(field(fields, "createdAt")));
    meta.fileHash = stringField(fields, QStringLiteral("fileHash"));
    meta.pageIndex = firestoreIntValue(field(fields, "pageIndex"));

    if (const DocumentFields* details = mapValue(field(fields, "reviewDetails"))) {
        const QString* type = stringValue(field(*details, "type"));
        const DocumentFields* card = mapValue(field(*details, "card"));
        // With another type, no card map or an incomplete card, `reviewDetails` stays unset and
        // the rest of the metadata is still returned.
        if (type && *type == QLatin1String("fsrs") && card) {
            if (auto decoded = FSRSCardCodec::decodeCard(*card)) {
                const DocumentFields* lastLog = mapValue(field(*details, "lastLog"));
                // An unreadable log costs only the log: the card is kept and passed on without
                // one.
                meta.reviewDetails = FSRSReviewDetails::make(
                    std::move(*decoded), lastLog ? FSRSCardCodec::decodeReviewLog(*lastLog) : std::nullopt);
            }
        }
    }
    return meta;
}

std::optional<QDateTime> CardMetaDecoder::dueDate(const DocumentFields& fields)
{
    // The nested card comes first, with `dueTs` before `due`, the reverse of decodeCard's order
    // for `due`. A card with neither date readable does not end the search; the top-level fields
    // are tried next.
    if (const DocumentFields* card = reviewCard(fields)) {
        for (const char* key : {"dueTs", "due"})
            if (auto date = firestoreDateValue(field(*card, key)))
                return date;
    }
    // The first readable date wins, in this order, and not the earliest: if `due` is no date but
    // `dueAt` and `nextReview` are, `dueAt` is returned.
    for (const char* key : {"due", "dueAt", "nextReview"})
        if (auto date = firestoreDateValue(field(fields, key)))
            return date;
    return std::nullopt;
}

std::optional<QDateTime> CardMetaDecoder::firstReviewDate(const DocumentFields& fields)
{
    // The card's date takes precedence; the top-level field is read only when the card is missing
    // or has no readable date.
    if (const DocumentFields* card = reviewCard(fields))
        if (auto date = firestoreDateValue(field(*card, "first_review")))
            return date;
    return firestoreDateValue(field(fields, "first_review"));
}

qint64 CardMetaDecoder::reps(const DocumentFields& fields)
{
    // A stored 0 in the card is an answer and is returned, even if the top-level field holds 7.
    // Only an unreadable count falls through, and 0 is also the result when neither place has one.
    if (const DocumentFields* card = reviewCard(fields))
        if (const auto count = firestoreIntValue(field(*card, "reps")))
            return *count;
    return firestoreIntValue(field(fields, "reps")).value_or(0);
}

std::optional<QDateTime> CardMetaDecoder::effectiveDueDate(const Flashcard& card)
{
    // Works on a decoded card, so there is no fallback to top-level dates: a document for which
    // dueDate finds only `nextReview` gives nothing here.
    if (!card.meta || !card.meta->reviewDetails)
        return std::nullopt;
    return card.meta->reviewDetails->card.effectiveDue();
}

std::optional<CardContentSections> CardContentDecoder::decode(const DocumentFields& fields)
{
    const QString* html = stringValue(field(fields, "docHtml"));
    // No text or an empty one means no content at all. HTML without a front section still yields
    // sections, with an empty front.
    if (!html || html->isEmpty())
        return std::nullopt;
    CardContentSections sections{.front = extractDataSectionHTML(*html, QStringLiteral("front")).value_or(QString()),
                                 .back = extractDataSectionHTML(*html, QStringLiteral("back")),
                                 .extras = extractDataSectionHTML(*html, QStringLiteral("extras"))};
    // For a front with blanks both sides are made from that front, and a back section found in the
    // HTML is discarded; `extras` stays as extracted.
    if (FlashcardBlankHTML::containsBlanks(sections.front)) {
        // The back must be made first, because the next line overwrites the front that both are
        // derived from.
        sections.back = FlashcardBlankHTML::backHTML(sections.front);
        sections.front = FlashcardBlankHTML::frontHTML(sections.front);
    }
    return sections;
}

} // namespace sorvel
