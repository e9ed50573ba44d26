#pragma once

#include "SorvelDomain/Occlusion/OcclusionCards.h"
#include "SorvelDomain/Occlusion/OcclusionDetection.h"
#include "SorvelDomain/Occlusion/OcclusionGeometry.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QUrl>
#include <optional>

namespace sorvel {

// Image-occlusion work on the figures of a subject's PDF files. Every operation may block and
// throws the implementation's error, except deleteOcclusionCards; never call it on the GUI thread.
class ImageOcclusionRepository {
public:
    virtual ~ImageOcclusionRepository() = default;

    // Throws OcclusionNoStoredPdfError when the server has no stored PDF for the file.
    virtual OcclusionFigureIndex fetchFigureIndex(const QString& setId, const QString& fileHash) = 0;
    // Proposed masks and the layout for a region of a page, in PDF points.
    virtual OcclusionDetection proposeFigure(const QString& setId, const QString& fileHash, qint64 pageIndex,
                                             const OcclusionRegionPt& region) = 0;
    virtual OcclusionCardsResult createOcclusionCards(const QString& setId, const OcclusionCreateRequest& request) = 0;
    virtual OcclusionQuizResult createOcclusionQuiz(const QString& setId, const OcclusionCreateRequest& request) = 0;
    // Deletes card by card and answers the ids whose deletion failed. Never fails.
    virtual QList<QString> deleteOcclusionCards(const QString& setId, const QList<QString>& cardIds) = 0;
    virtual void deleteOcclusionQuiz(const QString& setId, const QString& quizId) = 0;
    // A signed URL for a figure image, or nothing when none could be had.
    virtual std::optional<QUrl> fetchFigureImageURL(const QString& setId, const QString& storagePath) = 0;
    // The subject's figure cards made from the file so far, counted by the page of their figure:
    // what a figure picked again already has.
    virtual QHash<qint64, qint64> fetchMadeCardCounts(const QString& setId, const QString& fileHash) = 0;
    // The subject's quizzes made from the file's figures, counted by the page of their figure.
    virtual QHash<qint64, qint64> fetchMadeQuizCounts(const QString& setId, const QString& fileHash) = 0;
    // A figure of the file (named by the caller's key) was read and had no labels: kept for the
    // session, so a later run can say so before the learner picks it again.
    virtual void noteFigureWithoutLabels(const QString& setId, const QString& fileHash, const QString& figureKey) = 0;
    virtual QSet<QString> fetchFiguresWithoutLabels(const QString& setId, const QString& fileHash) = 0;
};

} // namespace sorvel
