/*
 * Reads, writes and hashes a flashcard's metadata, all three driven by one field table.
 */
#include "SorvelDomain/Flashcards/CardMeta.h"

#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {
// The defaulted equality in the header does not use this table. It picks up a new member by
// itself, while reading, writing and hashing ignore the member until it is listed here.
constexpr auto cardMetaFields = json::fields(
    json::optional("id", &CardMeta::id),
    json::optional("nid", &CardMeta::nid),
    json::optional("tags", &CardMeta::tags),
    json::optional("isBuried", &CardMeta::isBuried),
    json::optional("suspendedUntil", &CardMeta::suspendedUntil),
    json::optional("createdAt", &CardMeta::createdAt),
    json::optional("reviewDetails", &CardMeta::reviewDetails),
    json::optional("fileHash", &CardMeta::fileHash),
    json::optional("pageIndex", &CardMeta::pageIndex));
} // namespace

CardMeta CardMeta::fromJson(const QJsonValue& value)
{
    return json::decodeFields(cardMetaFields, value);
}

QJsonValue CardMeta::toJson() const
{
    return json::encodeFields(cardMetaFields, *this);
}

size_t qHash(const CardMeta& meta, size_t seed)
{
    return json::hashFields(cardMetaFields, meta, seed);
}

} // namespace sorvel
