/*
 * Converts the flashcard value types to and from JSON and sorts out card tags. Each type has one
 * constexpr table pairing JSON names with members, and its fromJson and toJson both go through
 * that table, so the two directions cannot drift apart in their field names. The card's table also
 * feeds qHash. The tag functions are independent of the JSON part and keep no state: mergedTags
 * builds on visibleTags, and both rest on isHiddenTag.
 */
#include "SorvelDomain/Flashcards/Flashcard.h"

#include "SorvelDomain/Foundation/JsonFields.h"

#include <QSet>

#include <algorithm>

namespace sorvel {

namespace {
// A member added to Flashcard needs an entry here too: the defaulted operator== would compare it
// at once, while fromJson, toJson and qHash work from this table alone.
constexpr auto flashcardFields = json::fields(
    json::required("id", &Flashcard::id),
    json::required("setId", &Flashcard::setId),
    json::optional("docJSON", &Flashcard::docJSON),
    json::optional("questionHTML", &Flashcard::questionHTML),
    json::optional("answerHTML", &Flashcard::answerHTML),
    json::optional("extrasHTML", &Flashcard::extrasHTML),
    json::optional("meta", &Flashcard::meta));
} // namespace

Flashcard Flashcard::fromJson(const QJsonValue& value)
{
    return json::decodeFields(flashcardFields, value);
}

QJsonValue Flashcard::toJson() const
{
    return json::encodeFields(flashcardFields, *this);
}

namespace {
constexpr auto flashcardSaveResultFields = json::fields(
    json::required("ok", &FlashcardSaveResult::ok),
    json::required("created", &FlashcardSaveResult::created),
    json::required("warnings", &FlashcardSaveResult::warnings));
} // namespace

FlashcardSaveResult FlashcardSaveResult::fromJson(const QJsonValue& value)
{
    return json::decodeFields(flashcardSaveResultFields, value);
}

QJsonValue FlashcardSaveResult::toJson() const
{
    return json::encodeFields(flashcardSaveResultFields, *this);
}

namespace {
constexpr auto flashcardDeckShareFields = json::fields(
    json::required("slug", &FlashcardDeckShare::slug),
    json::required("url", &FlashcardDeckShare::url),
    json::required("cardCount", &FlashcardDeckShare::cardCount),
    json::required("createdAt", &FlashcardDeckShare::createdAt),
    json::required("updatedAt", &FlashcardDeckShare::updatedAt),
    json::required("existing", &FlashcardDeckShare::existing));
} // namespace

FlashcardDeckShare FlashcardDeckShare::fromJson(const QJsonValue& value)
{
    return json::decodeFields(flashcardDeckShareFields, value);
}

QJsonValue FlashcardDeckShare::toJson() const
{
    return json::encodeFields(flashcardDeckShareFields, *this);
}

namespace {
constexpr auto flashcardApkgExportFields = json::fields(
    json::required("url", &FlashcardApkgExport::url),
    json::required("fileName", &FlashcardApkgExport::fileName),
    json::optional("cardCount", &FlashcardApkgExport::cardCount),
    json::optional("skippedMediaCount", &FlashcardApkgExport::skippedMediaCount));
} // namespace

FlashcardApkgExport FlashcardApkgExport::fromJson(const QJsonValue& value)
{
    return json::decodeFields(flashcardApkgExportFields, value);
}

QJsonValue FlashcardApkgExport::toJson() const
{
    return json::encodeFields(flashcardApkgExportFields, *this);
}

namespace FlashcardTags {

// The text before the first "::" is "KC" exactly when the tag begins with "KC::".
bool isHiddenTag(const QString& tag) { return tag.startsWith(QLatin1String("KC::")); }

// The prefix test is case-sensitive, so "kc::x" and a bare "KC" both stay visible.
QList<QString> visibleTags(const QList<QString>& tags)
{
    // Most cards hide nothing: their list is shared rather than copied.
    if (std::none_of(tags.cbegin(), tags.cend(), isHiddenTag))
        return tags;
    QList<QString> out;
    for (const QString& tag : tags)
        if (!isHiddenTag(tag))
            out.append(tag);
    return out;
}

// Hidden tags come from the stored list alone and visible tags from the edited list alone, so a
// visible tag the learner removed does not return. Edited [a, KC::x, b] with stored [c, KC::y]
// gives [a, b, KC::y].
QList<QString> mergedTags(const QList<QString>& editedTags, const QList<QString>& storedTags)
{
    QList<QString> candidates = visibleTags(editedTags);
    for (const QString& tag : storedTags)
        if (isHiddenTag(tag))
            candidates.append(tag);
    // Repeats are found by canonical equivalence (a precomposed letter equals its decomposed
    // form); the first spelling is kept.
    QList<QString> out;
    QSet<QString> seen;
    for (const QString& tag : candidates) {
        // The composed form is just the lookup key; the tag itself goes out in the spelling it
        // came with. An e followed by U+0301 and the single letter U+00E9 share one key.
        const QString key = tag.normalized(QString::NormalizationForm_C);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(tag);
    }
    return out;
}

} // namespace FlashcardTags

// Equal cards hash alike because the table names members that operator== compares as well.
size_t qHash(const Flashcard& card, size_t seed)
{
    return json::hashFields(flashcardFields, card, seed);
}

} // namespace sorvel
