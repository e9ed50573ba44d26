/*
 * Decodes, encodes and hashes a subject record through one shared field table, so the three
 * operations cover the same members under the same JSON keys. Each function only passes that table
 * to the json helpers.
 */
#include "SorvelDomain/Subjects/FlashcardSet.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QHash>

namespace sorvel {

namespace {
// A member added to the struct needs a row here too: the defaulted operator== would compare it at
// once, but without a row it is neither read, written nor hashed.
constexpr auto flashcardSetFields = json::fields(
    json::required("id", &FlashcardSet::id),
    json::required("name", &FlashcardSet::name),
    json::optional("createdAt", &FlashcardSet::createdAt),
    json::optional("updatedAt", &FlashcardSet::updatedAt),
    json::optional("cardCount", &FlashcardSet::cardCount),
    json::optional("path", &FlashcardSet::path),
    json::optional("learningPlanConfig", &FlashcardSet::learningPlanConfig),
    json::optional("libraryFolderId", &FlashcardSet::libraryFolderId),
    json::optional("libraryOrder", &FlashcardSet::libraryOrder),
    json::optional("isLibraryPreview", &FlashcardSet::isLibraryPreview),
    json::optional("libraryFiles", &FlashcardSet::libraryFiles),
    json::optional("reviewSummary", &FlashcardSet::reviewSummary));
} // namespace

FlashcardSet FlashcardSet::fromJson(const QJsonValue& value)
{
    return json::decodeFields(flashcardSetFields, value);
}

QJsonValue FlashcardSet::toJson() const
{
    return json::encodeFields(flashcardSetFields, *this);
}

size_t qHash(const FlashcardSet& s, size_t seed)
{
    return json::hashFields(flashcardSetFields, s, seed);
}

} // namespace sorvel
