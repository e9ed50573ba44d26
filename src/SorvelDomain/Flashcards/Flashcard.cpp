#include "SorvelDomain/Flashcards/Flashcard.h"

#include "SorvelDomain/Foundation/Hash.h"

#include <QSet>

namespace sorvel {

Flashcard Flashcard::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .setId = in.required<QString>("setId"),
            .docJSON = in.optional<QString>("docJSON"),
            .questionHTML = in.optional<QString>("questionHTML"),
            .answerHTML = in.optional<QString>("answerHTML"),
            .extrasHTML = in.optional<QString>("extrasHTML"),
            .meta = in.optional<CardMeta>("meta")};
}

QJsonValue Flashcard::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("setId", setId)
        .setIfPresent("docJSON", docJSON)
        .setIfPresent("questionHTML", questionHTML)
        .setIfPresent("answerHTML", answerHTML)
        .setIfPresent("extrasHTML", extrasHTML)
        .setIfPresent("meta", meta)
        .value();
}

FlashcardSaveResult FlashcardSaveResult::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.ok = in.required<bool>("ok"),
            .created = in.required<bool>("created"),
            .warnings = in.required<QList<QString>>("warnings")};
}

QJsonValue FlashcardSaveResult::toJson() const
{
    return json::Writer().set("ok", ok).set("created", created).set("warnings", warnings).value();
}

FlashcardDeckShare FlashcardDeckShare::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.slug = in.required<QString>("slug"),
            .url = in.required<QString>("url"),
            .cardCount = in.required<qint64>("cardCount"),
            .createdAt = in.required<QDateTime>("createdAt"),
            .updatedAt = in.required<QDateTime>("updatedAt"),
            .existing = in.required<bool>("existing")};
}

QJsonValue FlashcardDeckShare::toJson() const
{
    return json::Writer()
        .set("slug", slug)
        .set("url", url)
        .set("cardCount", cardCount)
        .set("createdAt", createdAt)
        .set("updatedAt", updatedAt)
        .set("existing", existing)
        .value();
}

FlashcardApkgExport FlashcardApkgExport::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.url = in.required<QString>("url"),
            .fileName = in.required<QString>("fileName"),
            .cardCount = in.optional<qint64>("cardCount"),
            .skippedMediaCount = in.optional<qint64>("skippedMediaCount")};
}

QJsonValue FlashcardApkgExport::toJson() const
{
    return json::Writer()
        .set("url", url)
        .set("fileName", fileName)
        .setIfPresent("cardCount", cardCount)
        .setIfPresent("skippedMediaCount", skippedMediaCount)
        .value();
}

namespace FlashcardTags {

bool isHiddenTag(const QString& tag)
{
    const qsizetype separator = tag.indexOf(QStringLiteral("::"));
    return separator >= 0 && QStringView(tag).left(separator) == QLatin1String("KC");
}

QList<QString> visibleTags(const QList<QString>& tags)
{
    QList<QString> out;
    for (const QString& tag : tags)
        if (!isHiddenTag(tag))
            out.append(tag);
    return out;
}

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
        const QString key = tag.normalized(QString::NormalizationForm_C);
        if (seen.contains(key))
            continue;
        seen.insert(key);
        out.append(tag);
    }
    return out;
}

} // namespace FlashcardTags

size_t qHash(const Flashcard& card, size_t seed)
{
    return qHashMulti(seed, card.id, card.setId, hashOptional(card.docJSON), hashOptional(card.questionHTML),
                      hashOptional(card.answerHTML), hashOptional(card.extrasHTML), hashOptional(card.meta));
}

} // namespace sorvel
