/*
 * Answers from one call of the provider, so the result holds for that moment only; an empty
 * provider, which would throw if called, counts as not reading.
 */
#include "SorvelFeatureContracts/Bundles/FeatureDependencies.h"

namespace sorvel {

bool isReadingFile(const ProcessingGenerationsProvider& provider, const QString& setId, const QString& fileHash)
{
    if (!provider)
        return false;
    const QList<ProcessingGeneration> generations = provider();
    for (const ProcessingGeneration& generation : generations) {
        if (generation.flashcardSetId != setId || generation.fileHash != fileHash)
            continue;
        if (generation.generationType.toLower() == QLatin1String("ocr"))
            return true;
    }
    return false;
}

} // namespace sorvel
