/*
 * Relays figure lookups, card and quiz creation, deletions and counts to the inner repository, one
 * virtual call per operation. Nothing is stored between calls, so a figure noted or a card created
 * is seen by a later read only through base. base must be non-null, and what it throws reaches the
 * caller.
 */
#include "SorvelDomain/Repositories/ForwardingImageOcclusionRepository.h"

namespace sorvel {

OcclusionFigureIndex ForwardingImageOcclusionRepository::fetchFigureIndex(const QString& setId, const QString& fileHash)
{
    return base->fetchFigureIndex(setId, fileHash);
}

OcclusionDetection
ForwardingImageOcclusionRepository::proposeFigure(const QString& setId, const QString& fileHash, qint64 pageIndex,
                                                  const OcclusionRegionPt& region)
{
    return base->proposeFigure(setId, fileHash, pageIndex, region);
}

OcclusionCardsResult
ForwardingImageOcclusionRepository::createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request)
{
    return base->createOcclusionCards(setId, request);
}

OcclusionQuizResult
ForwardingImageOcclusionRepository::createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request)
{
    return base->createOcclusionQuiz(setId, request);
}

// The returned list is the answer of base, not an echo of cardIds: if three ids go in and base
// returns two, the caller gets two.
QList<QString>
ForwardingImageOcclusionRepository::deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds)
{
    return base->deleteOcclusionCards(setId, cardIds);
}

void ForwardingImageOcclusionRepository::deleteOcclusionQuiz(const QString& setId, const QString& quizId)
{
    base->deleteOcclusionQuiz(setId, quizId);
}

std::optional<QUrl>
ForwardingImageOcclusionRepository::fetchFigureImageURL(const QString& setId, const QString& storagePath)
{
    return base->fetchFigureImageURL(setId, storagePath);
}

// Has the same signature as fetchMadeQuizCounts, so crossing the two calls would still compile. A
// key missing from the map stays missing; no zero is filled in.
QHash<qint64, qint64> ForwardingImageOcclusionRepository::fetchMadeCardCounts(const QString& setId, const QString& fileHash)
{
    return base->fetchMadeCardCounts(setId, fileHash);
}

QHash<qint64, qint64> ForwardingImageOcclusionRepository::fetchMadeQuizCounts(const QString& setId, const QString& fileHash)
{
    return base->fetchMadeQuizCounts(setId, fileHash);
}

// Pairs with fetchFiguresWithoutLabels: a decorator that keeps these notes itself has to override
// both.
void ForwardingImageOcclusionRepository::noteFigureWithoutLabels(const QString& setId, const QString& fileHash,
                                                                 const QString& figureKey)
{
    base->noteFigureWithoutLabels(setId, fileHash, figureKey);
}

QSet<QString> ForwardingImageOcclusionRepository::fetchFiguresWithoutLabels(const QString& setId, const QString& fileHash)
{
    return base->fetchFiguresWithoutLabels(setId, fileHash);
}

} // namespace sorvel
