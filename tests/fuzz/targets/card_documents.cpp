// The card documents' readers over any stored card: the first byte chooses the reader ("0" the
// scheduling card, "1" a review log, "2" the card's metadata, "3" its content document, from "4"
// on the card HTML itself, modulo 8), the rest is the fields in the database's wire form or the
// HTML. Reading never fails; what the scheduling codecs read they write back to the same record,
// and the HTML readers only ever cut or mark up what they are given.
#include "FuzzSupport.h"

#include "SorvelData/DocumentStores/DataSectionHTML.h"
#include "SorvelData/DocumentDatabase/FirestoreWire.h"
#include "SorvelData/DocumentStores/CardDocumentCodecs.h"
#include "SorvelData/DocumentStores/FSRSDocumentFields.h"
#include "SorvelDomain/Flashcards/FlashcardBlankHTML.h"
#include "SorvelDomain/Foundation/Text.h"

using namespace sorvel;

namespace {

bool storable(const std::optional<QDateTime>& date)
{
    return !date || DocumentTimestamp::fromDateTime(*date).isValid();
}

// A date a stored timestamp cannot hold (before year 1, after 9999) is still read; the grader holds
// it at the database's bounds when it writes. Only a card inside them comes back as it was, from the
// database's fields or from JSON.
bool storable(const FSRSCard& card)
{
    return storable(card.due) && storable(card.lastReview) && storable(card.dueTs) && storable(card.firstReview);
}

void scheduling(const DocumentFields& fields)
{
    if (const auto card = FSRSCardCodec::decodeCard(fields)) {
        if (!storable(*card))
            return;
        FUZZ_CHECK(FSRSCardCodec::decodeCard(firestoreFields(*card)) == card);
        FUZZ_CHECK(fuzz::survivesJson(*card));
    }
}

void reviewLog(const DocumentFields& fields)
{
    if (const auto log = FSRSCardCodec::decodeReviewLog(fields)) {
        FUZZ_CHECK(FSRSCardCodec::decodeReviewLog(firestoreFields(*log)) == log);
        FUZZ_CHECK(fuzz::survivesJson(*log));
    }
}

void meta(const DocumentFields& fields)
{
    const CardMeta read = CardMetaDecoder::decode(fields, QStringLiteral("c1"));
    if (!read.reviewDetails || storable(read.reviewDetails->card))
        FUZZ_CHECK(fuzz::survivesJson(read));
    if (read.reviewDetails) {
        // Details of type "fsrs" whose card decodes: the due date comes from them.
        FUZZ_CHECK(CardMetaDecoder::dueDate(fields) == read.reviewDetails->card.effectiveDue());
        FUZZ_CHECK(CardMetaDecoder::reps(fields) == read.reviewDetails->card.reps);
    }
    (void)CardMetaDecoder::firstReviewDate(fields);
}

void content(const DocumentFields& fields)
{
    const auto sections = CardContentDecoder::decode(fields);
    if (!sections)
        return;
    if (FlashcardBlankHTML::containsBlanks(sections->front))
        FUZZ_CHECK(sections->back.has_value());
}

// A section is trimmed text cut out of the HTML; HTML without blanks stays as it is on both sides.
void html(const QString& html)
{
    for (const char* name : {"front", "back", "extras"}) {
        if (const auto section = extractDataSectionHTML(html, QString::fromLatin1(name))) {
            FUZZ_CHECK(*section == text::trimmed(*section));
            FUZZ_CHECK(html.contains(*section));
        }
    }
    const QString front = FlashcardBlankHTML::frontHTML(html);
    const QString back = FlashcardBlankHTML::backHTML(html);
    if (!FlashcardBlankHTML::containsBlanks(html))
        FUZZ_CHECK(front == html && back == html);
    if (const auto targets = FlashcardBlankHTML::occlusionTargets(html))
        for (const QString& target : targets->targets)
            FUZZ_CHECK(!target.isEmpty() && !target.contains(u' '));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzz::setUp();
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    const int reader = data[0] % 8;
    if (reader >= 4) {
        html(QString::fromUtf8(rest));
        return 0;
    }
    const std::optional<QJsonValue> json = json::parse(rest);
    if (!json)
        return 0;
    DocumentFields fields;
    try {
        fields = firestore::decodeFields(*json, firestore::DatabaseName(QStringLiteral("p"), QStringLiteral("(default)")));
    } catch (const DecodingError&) {
        return 0;
    }
    switch (reader) {
    case 0: scheduling(fields); break;
    case 1: reviewLog(fields); break;
    case 2: meta(fields); break;
    default: content(fields); break;
    }
    return 0;
}
