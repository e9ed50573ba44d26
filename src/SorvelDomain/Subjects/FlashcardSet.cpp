#include "SorvelDomain/Subjects/FlashcardSet.h"

#include "SorvelDomain/Foundation/Hash.h"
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
    seed = qHashMulti(seed, s.id, s.name, hashOptional(s.createdAt), hashOptional(s.updatedAt),
                      hashOptional(s.cardCount), hashOptional(s.path));
    return qHashMulti(seed, hashOptional(s.learningPlanConfig), hashOptional(s.libraryFolderId),
                      hashOptional(s.libraryOrder), hashOptional(s.isLibraryPreview), hashOptional(s.libraryFiles),
                      hashOptional(s.reviewSummary));
}

} // namespace sorvel
