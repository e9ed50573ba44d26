#include "SorvelDomain/Flashcards/CardMeta.h"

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
    const auto ms = [](const std::optional<QDateTime>& d) { return d ? d->toMSecsSinceEpoch() : -1; };
    seed = qHashMulti(seed, meta.id.has_value(), meta.id.value_or(QString()), meta.nid.has_value(),
                      meta.nid.value_or(QString()), meta.tags.has_value(), meta.tags.value_or(QList<QString>()));
    seed = qHashMulti(seed, meta.isBuried.has_value(), meta.isBuried.value_or(false), meta.suspendedUntil.has_value(),
                      ms(meta.suspendedUntil), meta.createdAt.has_value(), ms(meta.createdAt));
    seed = qHashMulti(seed, meta.reviewDetails.has_value(),
                      meta.reviewDetails ? qHash(*meta.reviewDetails) : size_t(0), meta.fileHash.has_value(),
                      meta.fileHash.value_or(QString()), meta.pageIndex.has_value(), meta.pageIndex.value_or(0));
    return seed;
}

} // namespace sorvel
