#include "SorvelDomain/Flashcards/CardMeta.h"

#include "SorvelDomain/Foundation/Hash.h"

namespace sorvel {

CardMeta CardMeta::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.optional<QString>("id"),
            .nid = in.optional<QString>("nid"),
            .tags = in.optional<QList<QString>>("tags"),
            .isBuried = in.optional<bool>("isBuried"),
            .suspendedUntil = in.optional<QDateTime>("suspendedUntil"),
            .createdAt = in.optional<QDateTime>("createdAt"),
            .reviewDetails = in.optional<FSRSReviewDetails>("reviewDetails"),
            .fileHash = in.optional<QString>("fileHash"),
            .pageIndex = in.optional<qint64>("pageIndex")};
}

QJsonValue CardMeta::toJson() const
{
    return json::Writer()
        .setIfPresent("id", id)
        .setIfPresent("nid", nid)
        .setIfPresent("tags", tags)
        .setIfPresent("isBuried", isBuried)
        .setIfPresent("suspendedUntil", suspendedUntil)
        .setIfPresent("createdAt", createdAt)
        .setIfPresent("reviewDetails", reviewDetails)
        .setIfPresent("fileHash", fileHash)
        .setIfPresent("pageIndex", pageIndex)
        .value();
}

size_t qHash(const CardMeta& meta, size_t seed)
{
    seed = qHashMulti(seed, hashOptional(meta.id), hashOptional(meta.nid), hashOptional(meta.tags));
    seed = qHashMulti(seed, hashOptional(meta.isBuried), hashOptional(meta.suspendedUntil),
                      hashOptional(meta.createdAt));
    return qHashMulti(seed, hashOptional(meta.reviewDetails), hashOptional(meta.fileHash),
                      hashOptional(meta.pageIndex));
}

} // namespace sorvel
