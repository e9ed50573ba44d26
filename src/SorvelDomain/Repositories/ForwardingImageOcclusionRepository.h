#pragma once

#include "SorvelDomain/Repositories/ImageOcclusionRepository.h"

#include <memory>
#include <type_traits>

namespace sorvel {

// Hands every call to `base` unchanged, the operations with a default body included (the inner
// repository's own answer is kept). A decorator derives from it and overrides only the calls it
// changes, so an operation added to the port is forwarded here, where a pure one does not compile
// until it is, rather than in every decorator.
class ForwardingImageOcclusionRepository : public ImageOcclusionRepository {
public:
    explicit ForwardingImageOcclusionRepository(std::shared_ptr<ImageOcclusionRepository> base)
        : base(std::move(base))
    {
    }

    const std::shared_ptr<ImageOcclusionRepository> base;

    OcclusionFigureIndex fetchFigureIndex(const QString& setId, const QString& fileHash) override;
    OcclusionDetection proposeFigure(const QString& setId, const QString& fileHash, qint64 pageIndex,
                                     const OcclusionRegionPt& region) override;
    OcclusionCardsResult createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request) override;
    OcclusionQuizResult createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request) override;
    QList<QString> deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds) override;
    void deleteOcclusionQuiz(const QString& setId, const QString& quizId) override;
    std::optional<QUrl> fetchFigureImageURL(const QString& setId, const QString& storagePath) override;
    QHash<qint64, qint64> fetchMadeCardCounts(const QString& setId, const QString& fileHash) override;
    QHash<qint64, qint64> fetchMadeQuizCounts(const QString& setId, const QString& fileHash) override;
    void noteFigureWithoutLabels(const QString& setId, const QString& fileHash, const QString& figureKey) override;
    QSet<QString> fetchFiguresWithoutLabels(const QString& setId, const QString& fileHash) override;
};

// An operation of the port that is not forwarded leaves the class abstract.
static_assert(!std::is_abstract_v<ForwardingImageOcclusionRepository>,
              "ForwardingImageOcclusionRepository forwards every operation of ImageOcclusionRepository");

} // namespace sorvel
