/*
 * Reads and changes the subject library over REST and sorts each HTTP failure into an answer or an
 * error. Folder writes share one wrapper that turns refusals into LibraryError. Moves go in steps:
 * previewMove obtains a proposal, fetchMove reads it again by its id, and decideMove sends the
 * learner's decision on it. The body structs only shape JSON, and the API keeps no state besides
 * its REST service. What counts as a refusal of a preview or a decision is set in one place,
 * moveRefusalStatusCodes.
 */
#include "SorvelData/APIs/LibraryAPI.h"

#include <QJsonArray>

namespace sorvel {

namespace {

// Shared by rename and delete, which differ only in the HTTP method and body.
const QString folderEndpoint = QStringLiteral("library/folders/${folderId}");
const QString decisionEndpoint = QStringLiteral("library/moves/${proposalId}/action");

// An error without a status, such as a lost connection, matches no set, so the callers rethrow it
// and never take it for a refusal.
bool hasStatus(const HTTPError& error, const QSet<qint64>& statuses)
{
    return error.statusCode && statuses.contains(*error.statusCode);
}

// A folder write, with the server's refusals of the change turned into LibraryError.
template <class Call>
LibraryWriteReply mappingFolderWriteError(Call&& call)
{
    // The request runs inside this try because `call` is a lambda invoked here; sending it before
    // entering the wrapper would let its refusals through unmapped.
    try {
        return call().reply;
    } catch (const HTTPError& error) {
        static const QSet<qint64> statuses{400, 404, 409};
        // Other failures keep their type and details: a 503 leaves here as the same HTTPError.
        if (!hasStatus(error, statuses))
            throw;
        // Only the code survives the mapping. A 409 with a code that fromRaw knows gives that
        // code; a 409 without one, or with an unknown one, gives `unavailable`.
        throw LibraryError(error.code ? fromRaw<LibraryErrorCode>(*error.code).value_or(LibraryErrorCode::unavailable)
                                      : LibraryErrorCode::unavailable);
    }
}

// A decision result from the reply's status and a body read as MoveDecisionDTO (all absent when
// there is no body or it is not JSON).
ChatActionDecisionResult decisionResult(qint64 status, const MoveDecisionDTO& dto)
{
    // Filled by position, so the order must follow the members of ChatActionDecisionResult.
    return {status, dto.outcome, dto.error, dto.card, std::nullopt};
}

} // namespace

QJsonValue LibraryAPI::FolderBody::toJson() const
{
    return json::Writer().set(QStringLiteral("name"), name).setOrNull(QStringLiteral("parentId"), parentId).value();
}

QJsonValue LibraryAPI::RenameBody::toJson() const
{
    return json::Writer().set(QStringLiteral("name"), name).value();
}

QJsonValue LibraryAPI::PlacementBody::toJson() const
{
    // An index of 0 is a real position and is sent; only an absent index drops the key.
    return json::Writer()
        .set(QStringLiteral("kind"), placement.kind)
        .set(QStringLiteral("id"), placement.id)
        .setOrNull(QStringLiteral("parentId"), placement.parentId)
        .setIfPresent(QStringLiteral("index"), placement.index)
        .value();
}

QJsonValue LibraryAPI::SelectorBody::toJson() const
{
    json::Writer out;
    // The last branch takes whatever alternative is left, so a new kind of selector needs a branch
    // of its own before it, or it would be sent as "noSourceFile".
    if (const auto* cardIds = std::get_if<SubjectMoveSelector::CardIds>(&selector.value))
        out.set(QStringLiteral("cardIds"), cardIds->ids);
    else if (const auto* fileHash = std::get_if<SubjectMoveSelector::FileHash>(&selector.value))
        out.set(QStringLiteral("fileHash"), fileHash->hash);
    else
        out.set(QStringLiteral("noSourceFile"), true);
    return out.value();
}

QJsonValue LibraryAPI::MovePreviewBody::toJson() const
{
    json::Writer out;
    out.set(QStringLiteral("sourceSetId"), request.sourceSetId).set(QStringLiteral("targetSetId"), targetSetId);
    if (const auto* file = std::get_if<SubjectMoveRequest::Kind::File>(&request.kind.value)) {
        out.set(QStringLiteral("kind"), QStringLiteral("file")).set(QStringLiteral("fileHash"), file->fileHash);
    } else {
        // std::get throws when the request is neither a file nor a card move, so a third kind
        // cannot pass silently as cards. The selector is already encoded, hence setRaw.
        const auto& cards = std::get<SubjectMoveRequest::Kind::Cards>(request.kind.value);
        out.set(QStringLiteral("kind"), QStringLiteral("cards"))
            .setRaw(QStringLiteral("selector"), SelectorBody{cards.selector}.toJson());
    }
    return out.value();
}

QJsonValue LibraryAPI::MoveDecisionBody::toJson() const
{
    // The operation id is part of the body, where decideMove has the idempotency check look for
    // it.
    return json::Writer()
        .set(QStringLiteral("decision"), decision.decision)
        .setIfPresent(QStringLiteral("choice"), decision.choice)
        .set(QStringLiteral("revision"), decision.revision)
        .set(QStringLiteral("clientOperationId"), decision.clientOperationId)
        .value();
}

const QSet<qint64>& LibraryAPI::moveRefusalStatusCodes()
{
    // Holds 429 and 500 as well, so these too become answers for previews and decisions; a status
    // outside the set, such as 503, is thrown.
    static const QSet<qint64> statuses{400, 402, 403, 404, 409, 410, 429, 500};
    return statuses;
}

LibraryState LibraryAPI::fetchLibrary() const
{
    try {
        return rest.get<LibraryDTO>(QStringLiteral("library")).state;
    } catch (const HTTPError& error) {
        // False when the error has no status, so being offline is reported as a failure and not
        // shown as an empty library.
        if (error.statusCode == 404)
            return LibraryState::empty();
        throw;
    }
}

LibraryWriteReply LibraryAPI::createFolder(const QString& name, const std::optional<QString>& parentId) const
{
    return mappingFolderWriteError([&] {
        return rest.send<WriteDTO>(QStringLiteral("library/folders"), HTTPMethod::post,
                                   json::toCompactJson(FolderBody{name, parentId}.toJson()));
    });
}

LibraryWriteReply LibraryAPI::renameFolder(const QString& folderId, const QString& name) const
{
    return mappingFolderWriteError([&] {
        return rest.send<WriteDTO>(folderEndpoint, HTTPMethod::patch, json::toCompactJson(RenameBody{name}.toJson()),
                                   {{QStringLiteral("folderId"), folderId}});
    });
}

LibraryWriteReply LibraryAPI::placeItem(const LibraryPlacementRequest& placement) const
{
    return mappingFolderWriteError([&] {
        return rest.send<WriteDTO>(QStringLiteral("library/placement"), HTTPMethod::put,
                                   json::toCompactJson(PlacementBody{placement}.toJson()));
    });
}

LibraryWriteReply LibraryAPI::deleteFolder(const QString& folderId) const
{
    return mappingFolderWriteError(
        [&] { return rest.delete_<WriteDTO>(folderEndpoint, {{QStringLiteral("folderId"), folderId}}); });
}

SubjectMovePreview LibraryAPI::previewMove(const SubjectMoveRequest& request, const QString& targetSetId) const
{
    try {
        const auto reply = rest.send<MoveCardDTO>(QStringLiteral("library/moves"), HTTPMethod::post,
                                                  json::toCompactJson(MovePreviewBody{request, targetSetId}.toJson()));
        // A successful status alone is not enough: without a card there is no proposal to confirm.
        if (reply.card)
            return SubjectMovePreview::card(*reply.card);
        return SubjectMovePreview::refused(QStringLiteral("invalid_reply"), std::nullopt);
    } catch (const HTTPError& error) {
        if (!hasStatus(error, moveRefusalStatusCodes()))
            throw;
        // Stays empty when the refusal has no body or one that cannot be decoded; the decoding
        // error is swallowed because the status already settles that the move was refused.
        std::optional<MoveRefusalDTO> refusal;
        if (error.body) {
            try {
                refusal = json::decodeBytes<MoveRefusalDTO>(*error.body);
            } catch (const DecodingError&) {
            }
        }
        if (!refusal)
            return SubjectMovePreview::refused(QStringLiteral("unavailable"), std::nullopt);
        // The two members fall back separately: a 409 whose body has only a "message" gives
        // "unavailable" together with that message.
        return SubjectMovePreview::refused(refusal->error.value_or(QStringLiteral("unavailable")), refusal->message);
    }
}

// An empty result has two sources: a 404, and a successful reply that holds no card.
std::optional<ChatActionProposal> LibraryAPI::fetchMove(const QString& proposalId) const
{
    try {
        return rest.get<MoveCardDTO>(QStringLiteral("library/moves/${proposalId}"),
                                     {{QStringLiteral("proposalId"), proposalId}})
            .card;
    } catch (const HTTPError& error) {
        if (error.statusCode == 404)
            return std::nullopt;
        throw;
    }
}

QList<UndoableSubjectMove> LibraryAPI::fetchUndoableMoves() const
{
    try {
        return rest.get<UndoableMovesDTO>(QStringLiteral("library/moves?undoable=1")).moves;
    } catch (const HTTPError& error) {
        if (error.statusCode == 404)
            return {};
        throw;
    }
}

ChatActionDecisionResult LibraryAPI::decideMove(const ChatActionDecision& decision) const
{
    // Encoded once, before the loop, so each attempt sends the same bytes and with them the same
    // operation id.
    const QByteArray body = json::toCompactJson(MoveDecisionBody{decision}.toJson());
    const RestService::Params params{{QStringLiteral("proposalId"), decision.proposalId}};
    const RestOverride override = RestOverride().withTimeout(std::chrono::seconds(60));
    // Only a decision that carries an idempotency key may be sent again, and only after a
    // readiness-gate refusal; a transient failure is never retried, as the decision may have
    // been applied.
    const bool idempotent = RestService::isIdempotentRequest(body, override.headers);

    // With n backoff entries a decision is sent at most n + 1 times; an entry is used up by each
    // wait.
    for (qsizetype attempt = 0;; ++attempt) {
        try {
            const HttpReply reply = rest.performRequest(decisionEndpoint, HTTPMethod::post, body, params, override);
            std::optional<MoveDecisionDTO> dto;
            if (!reply.body.isEmpty()) {
                try {
                    dto = json::decodeBytes<MoveDecisionDTO>(reply.body);
                } catch (const DecodingError&) {
                }
            }
            // Thrown inside the outer try, so the handler below sees it first. With a status of
            // 200 it matches no refusal status and goes on to the caller, since a success that
            // cannot be read does not tell what was decided.
            if (!dto)
                throw HTTPError(QStringLiteral("Unreadable body for POST ") + decisionEndpoint, reply.statusCode, reply.body);
            return decisionResult(reply.statusCode, *dto);
        } catch (const HTTPError& error) {
            // Tested before the refusal statuses, which would otherwise end the loop with an
            // answer. Without an idempotency key, or with the backoffs used up, the same error
            // falls through to that test.
            if (idempotent && RestService::isReadinessGateFailure(error)
                && attempt < rest.readinessGateBackoffNanoseconds.size()) {
                // A cancelled wait throws out of decideMove, unlike in
                // ImageOcclusionAPI::deleteQuiz, where the last refusal is reported.
                rest.clock->sleep(rest.jitteredDelay(rest.readinessGateBackoffNanoseconds.at(attempt)));
                continue;
            }
            if (!hasStatus(error, moveRefusalStatusCodes()))
                throw;
            // Its members stay absent when the body is missing or unreadable, so the result then
            // carries the status alone.
            MoveDecisionDTO dto;
            if (error.body) {
                try {
                    dto = json::decodeBytes<MoveDecisionDTO>(*error.body);
                } catch (const DecodingError&) {
                }
            }
            // hasStatus has already established that the error has a status, which the dereference
            // relies on.
            return decisionResult(*error.statusCode, dto);
        }
    }
}

} // namespace sorvel
