#pragma once

#include "SorvelData/Rest/RestService.h"
#include "SorvelDomain/Occlusion/OcclusionCards.h"
#include "SorvelDomain/Occlusion/OcclusionDetection.h"

#include <exception>
#include <memory>

namespace sorvel {

// Image occlusion on the figures of a subject's stored PDFs: the figure list, mask detection on one
// figure region, occlusion cards or quiz questions from a reviewed figure, and deleting such a
// quiz. Detection may take minutes, so it runs over a transport of its own with far longer
// time-outs; every other call uses the session's ordinary pipeline.
struct ImageOcclusionAPI {
    struct DetectionInput {
        QString fileHash;
        qint64 pageIndex = 0;
        OcclusionRegionPt regionPt;
        QJsonValue toJson() const;
    };

    RestService rest;
    // The same pipeline over the detection transport.
    RestService detectionRest;

    // Over the session's pipeline, with detection over `detectionSession()`.
    static ImageOcclusionAPI make(const RestService& rest);
    // The process-wide detection transport: 300 s without a byte moving, 330 s in all; made on
    // first use and never replaced. Cancellable like every transport.
    static std::shared_ptr<HttpTransport> detectionSession();
    static constexpr std::chrono::seconds detectionIdleTimeout{300};
    static constexpr std::chrono::seconds detectionTotalTimeout{330};

    // These four throw the pipeline's errors unmapped; callers map them with mapOcclusionError.
    OcclusionFigureIndex fetchFigures(const QString& flashcardSetId, const QString& fileHash) const;
    OcclusionDetection proposeFigure(const QString& flashcardSetId, const QString& fileHash, qint64 pageIndex,
                                     const OcclusionRegionPt& regionPt) const;
    OcclusionCardsResult createCards(const QString& flashcardSetId, const OcclusionCreateRequest& request) const;
    OcclusionQuizResult createQuiz(const QString& flashcardSetId, const OcclusionCreateRequest& request) const;
    // A quiz that is already gone (404) counts as deleted. Sent again only after readiness-gate
    // refusals; failures are mapped.
    void deleteQuiz(const QString& flashcardSetId, const QString& quizId) const;

    // The error the occlusion flow understands for a caught one: "OCCLUSION_NO_STORED_PDF" becomes
    // OcclusionNoStoredPdfError, a refusal with a message ServerRejectionError; an app-update
    // requirement and everything else pass unchanged.
    static std::exception_ptr mapOcclusionError(std::exception_ptr error);
};

} // namespace sorvel
