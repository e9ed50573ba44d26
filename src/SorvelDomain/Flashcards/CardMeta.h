#pragma once

#include "SorvelDomain/Flashcards/FSRSRecords.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Scheduling and source metadata of one flashcard. Every field is optional: the document reader,
// the card editor and the demo data each fill a different subset, and readers give each absent
// field its own meaning (no tags, not buried, not suspended, a new card, no known source).
struct CardMeta {
    std::optional<QString> id;
    std::optional<QString> nid;
    std::optional<QList<QString>> tags;
    std::optional<bool> isBuried;
    std::optional<QDateTime> suspendedUntil;
    std::optional<QDateTime> createdAt;
    std::optional<FSRSReviewDetails> reviewDetails;
    std::optional<QString> fileHash;
    std::optional<qint64> pageIndex;

    // Only the value true buries.
    bool buried() const { return isBuried.value_or(false); }
    // Suspended while the suspension end lies strictly after `now`.
    bool isSuspended(const QDateTime& now) const { return suspendedUntil && *suspendedUntil > now; }
    // The stored tags, or none.
    QList<QString> tagList() const { return tags.value_or(QList<QString>()); }

    static CardMeta fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const CardMeta&) const = default;
};

size_t qHash(const CardMeta& meta, size_t seed = 0);

} // namespace sorvel
