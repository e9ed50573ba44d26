#include "SorvelDomain/Subjects/FlashcardSet.h"

#include "SorvelDomain/Foundation/Json.h"

#include <QHash>

namespace sorvel {

FlashcardSet FlashcardSet::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .name = in.required<QString>("name"),
            .createdAt = in.optional<QDateTime>("createdAt"),
            .updatedAt = in.optional<QDateTime>("updatedAt"),
            .cardCount = in.optional<qint64>("cardCount"),
            .path = in.optional<QString>("path"),
            .learningPlanConfig = in.optional<LearningPlanConfig>("learningPlanConfig"),
            .libraryFolderId = in.optional<QString>("libraryFolderId"),
            .libraryOrder = in.optional<double>("libraryOrder"),
            .isLibraryPreview = in.optional<bool>("isLibraryPreview"),
            .libraryFiles = in.optional<QList<LibraryFileEntry>>("libraryFiles"),
            .reviewSummary = in.optional<LibraryReviewSummary>("reviewSummary")};
}

QJsonValue FlashcardSet::toJson() const
{
    return json::Writer()
        .set("id", id)
        .set("name", name)
        .setIfPresent("createdAt", createdAt)
        .setIfPresent("updatedAt", updatedAt)
        .setIfPresent("cardCount", cardCount)
        .setIfPresent("path", path)
        .setIfPresent("learningPlanConfig", learningPlanConfig)
        .setIfPresent("libraryFolderId", libraryFolderId)
        .setIfPresent("libraryOrder", libraryOrder)
        .setIfPresent("isLibraryPreview", isLibraryPreview)
        .setIfPresent("libraryFiles", libraryFiles)
        .setIfPresent("reviewSummary", reviewSummary)
        .value();
}

size_t qHash(const FlashcardSet& s, size_t seed)
{
    const QString none;
    seed = qHashMulti(seed, s.id, s.name, s.createdAt.has_value(), s.createdAt ? s.createdAt->toMSecsSinceEpoch() : 0,
                      s.updatedAt.has_value(), s.updatedAt ? s.updatedAt->toMSecsSinceEpoch() : 0,
                      s.cardCount.has_value(), s.cardCount.value_or(0), s.path.has_value(), s.path.value_or(none));
    seed = qHashMulti(seed, s.learningPlanConfig.has_value(), s.learningPlanConfig ? qHash(*s.learningPlanConfig) : 0,
                      s.libraryFolderId.has_value(), s.libraryFolderId.value_or(none), s.libraryOrder.has_value(),
                      s.libraryOrder.value_or(0) == 0 ? 0.0 : *s.libraryOrder, s.isLibraryPreview.has_value(),
                      s.isLibraryPreview.value_or(false));
    seed = qHashMulti(seed, s.libraryFiles.has_value(), s.reviewSummary.has_value(),
                      s.reviewSummary ? qHash(*s.reviewSummary) : 0);
    if (s.libraryFiles)
        for (const LibraryFileEntry& entry : *s.libraryFiles)
            seed = qHashMulti(seed, qHash(entry));
    return seed;
}

} // namespace sorvel
