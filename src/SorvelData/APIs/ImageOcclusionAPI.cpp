/*
 * Sends the occlusion requests for one flashcard set and settles whether a quiz deletion counts as
 * done, retried or failed. The calls fill named placeholders in a path, and those that send data
 * encode it as compact JSON; figure detection goes through `detectionRest`, the rest through
 * `rest`. Both services come from one session service and differ only in their client, whose
 * detection transport is shared by the whole process.
 */
#include "SorvelData/APIs/ImageOcclusionAPI.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/SubjectBuild/ServerRejection.h"

namespace sorvel {

namespace {
// The wire keys of a detection request; toJson walks this table, so a new member of DetectionInput
// is not sent until it has an entry here.
constexpr auto detectionInputFields = json::fields(
    json::required("fileHash", &ImageOcclusionAPI::DetectionInput::fileHash),
    json::required("pageIndex", &ImageOcclusionAPI::DetectionInput::pageIndex),
    json::required("regionPt", &ImageOcclusionAPI::DetectionInput::regionPt));
} // namespace

QJsonValue ImageOcclusionAPI::DetectionInput::toJson() const
{
    return json::encodeFields(detectionInputFields, *this);
}

std::shared_ptr<HttpTransport> ImageOcclusionAPI::detectionSession()
{
    // Never torn down, like the shared transport: a detection may still run while the process exits.
    static const std::shared_ptr<HttpTransport> transport(
        new HttpTransport(HttpTransportSettings{detectionIdleTimeout, detectionTotalTimeout}), [](HttpTransport*) {});
    return transport;
}

ImageOcclusionAPI ImageOcclusionAPI::make(const RestService& rest)
{
    // Changing a copy leaves the session's own client alone, while everything else the service
    // holds, such as its clock and token provider, stays as in the session.
    RestService detection = rest;
    detection.client = APIClient(detectionSession());
    // Positional: the ordinary service must come first, as `rest` is declared before
    // `detectionRest`.
    return {rest, std::move(detection)};
}

OcclusionFigureIndex ImageOcclusionAPI::fetchFigures(const QString& flashcardSetId, const QString& fileHash) const
{
    return rest.get<OcclusionFigureIndex>(
        QStringLiteral("flashcard-sets/${flashcardSetId}/occlusion/figures?fileHash=${fileHash}"),
        {{QStringLiteral("flashcardSetId"), flashcardSetId}, {QStringLiteral("fileHash"), fileHash}});
}

OcclusionDetection ImageOcclusionAPI::proposeFigure(const QString& flashcardSetId, const QString& fileHash,
                                                    qint64 pageIndex, const OcclusionRegionPt& regionPt) const
{
    const QByteArray body = json::toCompactJson(DetectionInput{fileHash, pageIndex, regionPt}.toJson());
    // The request's own time-out is set to the transport's idle limit of 300 s, so that the
    // request allows a detection as long a silence as the transport does.
    return detectionRest.send<OcclusionDetection>(
        QStringLiteral("flashcard-sets/${flashcardSetId}/occlusion/propose-figure"), HTTPMethod::post, body,
        {{QStringLiteral("flashcardSetId"), flashcardSetId}}, RestOverride().withTimeout(detectionIdleTimeout));
}

OcclusionCardsResult ImageOcclusionAPI::createCards(const QString& flashcardSetId,
                                                    const OcclusionCreateRequest& request) const
{
    return rest.send<OcclusionCardsResult>(QStringLiteral("flashcard-sets/${flashcardSetId}/occlusion/cards"),
                                           HTTPMethod::post, json::toCompactJson(request.toJson()),
                                           {{QStringLiteral("flashcardSetId"), flashcardSetId}});
}

// Takes the same request type as createCards; only the path and the reply type tell the two apart.
OcclusionQuizResult ImageOcclusionAPI::createQuiz(const QString& flashcardSetId, const OcclusionCreateRequest& request) const
{
    return rest.send<OcclusionQuizResult>(QStringLiteral("flashcard-sets/${flashcardSetId}/occlusion/quiz"),
                                          HTTPMethod::post, json::toCompactJson(request.toJson()),
                                          {{QStringLiteral("flashcardSetId"), flashcardSetId}});
}

// Both ids travel in the body of the DELETE, as the path has no placeholders.
void ImageOcclusionAPI::deleteQuiz(const QString& flashcardSetId, const QString& quizId) const
{
    const QByteArray body = json::toCompactJson(json::Writer()
                                                    .set(QStringLiteral("flashcardSetId"), flashcardSetId)
                                                    .set(QStringLiteral("quizId"), quizId)
                                                    .value());
    // Kept outside the loop because the last error is examined and mapped after its catch block
    // has ended.
    std::exception_ptr failure;
    // One send more than there are backoff entries: with two entries, attempts 0 and 1 may wait
    // and repeat, and a failure of attempt 2 ends the loop.
    for (qsizetype attempt = 0;; ++attempt) {
        try {
            rest.performRequest(QStringLiteral("quiz/delete"), HTTPMethod::delete_, body, {}, {});
            return;
        } catch (const std::exception& error) {
            failure = std::current_exception();
            if (!RestService::isReadinessGateFailure(error) || attempt >= rest.readinessGateBackoffNanoseconds.size())
                break;
        }
        try {
            rest.clock->sleep(rest.jitteredDelay(rest.readinessGateBackoffNanoseconds.at(attempt)));
        } catch (const CancellationError&) {
            // A cancelled wait ends the retries, and the readiness-gate refusal that led to the
            // wait is what gets reported, not the cancellation.
            break;
        }
    }
    // An exception_ptr can only be inspected by rethrowing it. An error that is no HTTPError, or
    // one with another status, counts as a real failure.
    const bool alreadyGone = [&] {
        try {
            std::rethrow_exception(failure);
        } catch (const HTTPError& error) {
            return error.statusCode == 404;
        } catch (...) {
            return false;
        }
    }();
    if (alreadyGone)
        return;
    std::rethrow_exception(mapOcclusionError(failure));
}

// Needs a non-null pointer, since rethrowing a null exception_ptr is undefined behaviour.
std::exception_ptr ImageOcclusionAPI::mapOcclusionError(std::exception_ptr error)
{
    try {
        std::rethrow_exception(error);
    } catch (const HTTPError& http) {
        // The two code checks come before the message check: either error may also carry a server
        // message, and would then turn into a plain ServerRejectionError.
        if (http.code == HTTPError::plannerProtocolRetiredCode)
            return error;
        if (http.code == QLatin1String("OCCLUSION_NO_STORED_PDF"))
            return std::make_exception_ptr(OcclusionNoStoredPdfError());
        if (const auto refusal = http.serverMessage())
            return std::make_exception_ptr(ServerRejectionError(refusal->first, refusal->second));
        return error;
    } catch (...) {
        return error;
    }
}

} // namespace sorvel
