/*
 * Turns a chat attachment into the scope of a generation request and moves that scope to and from
 * JSON. normalized picks a branch by the attachment's kind; where a query can apply, searchOrWhole
 * decides between a search and the whole file. One field table serves both decoding and encoding,
 * so a key added there is read and written alike.
 */
#include "SorvelDomain/Chat/GenerationRequestScope.h"

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Overloaded.h"

namespace sorvel {

namespace {
constexpr auto generationRequestScopeFields = json::fields(
    json::optional("fileHash", &GenerationRequestScope::fileHash),
    json::optional("sourceSetDocumentId", &GenerationRequestScope::sourceSetDocumentId),
    json::optional("mode", &GenerationRequestScope::mode),
    json::optional("chapterId", &GenerationRequestScope::chapterId),
    json::optional("query", &GenerationRequestScope::query),
    json::optional("topK", &GenerationRequestScope::topK),
    json::optional("pageIndices", &GenerationRequestScope::pageIndices));

// Semantic over the trimmed query when there is one, else the whole file.
void searchOrWhole(GenerationRequestScope& scope, const std::optional<QString>& query)
{
    // Absent and blank queries end up the same: "  cells " searches for "cells", while "   " takes
    // the file whole and leaves query and topK absent.
    const QString trimmed = query ? query->trimmed() : QString();
    if (trimmed.isEmpty()) {
        scope.mode = GenerationScopeMode::whole;
        return;
    }
    scope.mode = GenerationScopeMode::semantic;
    scope.query = trimmed;
    scope.topK = 20;
}

GenerationRequestScope ofFile(const QString& fileHash, const std::optional<QString>& query)
{
    GenerationRequestScope scope{.fileHash = fileHash};
    searchOrWhole(scope, query);
    return scope;
}

} // namespace

GenerationRequestScope GenerationRequestScope::normalized(const ChatAttachment& attachment)
{
    // The typed lambdas win over the generic last one, so a newly added attachment kind compiles
    // without a branch here and gives an empty scope.
    return std::visit(
        Overloaded{
            [](const ChatAttachment::Pdf& a) { return ofFile(a.fileHash, a.query); },
            [](const ChatAttachment::StudyDoc& a) { return ofFile(a.fileHash, a.query); },
            [](const ChatAttachment::PdfPages& a) { return ofFile(a.fileHash, a.query); },
            [](const ChatAttachment::SetDocument& a) {
                GenerationRequestScope scope;
                // An empty hash stays absent, so its key is not written; the document id is set
                // either way.
                if (!a.fileHash.isEmpty())
                    scope.fileHash = a.fileHash;
                scope.sourceSetDocumentId = a.documentId;
                searchOrWhole(scope, a.query);
                return scope;
            },
            [](const ChatAttachment::PdfChapter& a) {
                return GenerationRequestScope{
                    .fileHash = a.fileHash, .mode = GenerationScopeMode::chapter, .chapterId = a.chapterId};
            },
            [](const auto&) { return GenerationRequestScope{}; },
        },
        attachment.value);
}

GenerationRequestScope GenerationRequestScope::fromJson(const QJsonValue& value)
{
    return json::decodeFields(generationRequestScopeFields, value);
}

QJsonValue GenerationRequestScope::toJson() const
{
    return json::encodeFields(generationRequestScopeFields, *this);
}

} // namespace sorvel
