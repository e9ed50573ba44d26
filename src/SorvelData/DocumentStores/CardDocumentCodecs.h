#pragma once

#include "SorvelData/DocumentDatabase/DocumentValue.h"
#include "SorvelDomain/Flashcards/Flashcard.h"

#include <QDateTime>
#include <QString>
#include <optional>

// Readers of a subject's card documents ("cards") and card-content documents ("cardContent").
// Reading is lenient: a value may arrive in several forms (DocumentFieldReaders.h), an unreadable
// field is absent and never fails the document. Pure functions; they never throw.
namespace sorvel {

// The scheduling records inside a card document's "reviewDetails".
struct FSRSCardCodec {
    // The "card" map. "due" is required, "dueTs" standing in when it is unreadable (then both hold
    // that moment); the numbers are required and "state" must be 0 to 3.
    static std::optional<FSRSCard> decodeCard(const DocumentFields& fields);
    // The "lastLog" map: every field required, "rating" 0 to 4 (0 is a manual entry), "state" 0 to 3.
    static std::optional<FSRSReviewLog> decodeReviewLog(const DocumentFields& fields);
};

struct CardMetaDecoder {
    // The card's metadata. `id` is the document's "id" text, else `documentId`. Review details are
    // present only for a "reviewDetails" map of type exactly "fsrs" whose "card" decodes; an
    // unreadable "lastLog" costs only the last log.
    static CardMeta decode(const DocumentFields& fields, const QString& documentId);

    // The first readable of "reviewDetails.card.dueTs", "reviewDetails.card.due", then the top-level
    // "due", "dueAt" and "nextReview" (the details' type plays no part).
    static std::optional<QDateTime> dueDate(const DocumentFields& fields);
    // "reviewDetails.card.first_review", else the top-level "first_review".
    static std::optional<QDateTime> firstReviewDate(const DocumentFields& fields);
    // "reviewDetails.card.reps", else the top-level "reps", else 0.
    static qint64 reps(const DocumentFields& fields);
    // The instant a card is due by its review details ("dueTs" before "due"); nothing without them.
    static std::optional<QDateTime> effectiveDueDate(const Flashcard& card);
};

// The HTML of one card, cut from its content document.
struct CardContentSections {
    QString front;
    std::optional<QString> back;
    std::optional<QString> extras;

    bool operator==(const CardContentSections&) const = default;
};

struct CardContentDecoder {
    // The "front", "back" and "extras" sections of a non-empty "docHtml" text (a missing front is
    // the empty text). A front holding blanks is a fill-in-the-blank card: its question is the front
    // with the blanks hidden, its answer the same front with them shown, and the stored back is
    // not used. Nothing without a usable "docHtml".
    static std::optional<CardContentSections> decode(const DocumentFields& fields);
};

} // namespace sorvel
