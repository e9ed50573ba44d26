/*
 * Turns a navigation payload into the one screen to open and into the PDF pages a chat starts
 * with. Both methods pass the ids they use through nonBlank first, so a blank id counts as
 * missing. Nothing is kept between calls.
 */
#include "SorvelPlaces/Documents/DocumentsPayloadRoute.h"

#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

std::optional<QString> nonBlank(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    QString kept = text::trimmed(*text);
    return kept.isEmpty() ? std::nullopt : std::optional(std::move(kept));
}

} // namespace

std::optional<DocumentsPayloadRoute> DocumentsPayloadRoute::of(const std::optional<SubjectTabPayload>& payload)
{
    if (!payload)
        return std::nullopt;
    const auto fileHash = nonBlank(payload->fileHash);
    const auto documentId = nonBlank(payload->documentId);
    if (payload->open == SubjectOpenTarget::studyGuides) {
        if (documentId)
            return DocumentsPayloadRoute{Kind::document, documentId};
        // The hash may be missing here; the route then has no id and stands for the guides of all
        // files.
        return DocumentsPayloadRoute{Kind::studyGuides, fileHash};
    }
    // A pdf target without a usable hash does not fail here but falls through to the conversation
    // and then the document.
    if (payload->open == SubjectOpenTarget::pdf && fileHash)
        return DocumentsPayloadRoute{Kind::pdf, fileHash, payload->page};
    if (const auto conversation = nonBlank(payload->conversationId))
        return DocumentsPayloadRoute{Kind::thread, conversation};
    // Reached when no conversation is usable, whatever the target: hash "ab" with page 4 gives the
    // PDF at page 4.
    if (fileHash)
        return DocumentsPayloadRoute{Kind::pdf, fileHash, payload->page};
    if (documentId)
        return DocumentsPayloadRoute{Kind::document, documentId};
    return std::nullopt;
}

QList<ChatAttachment> DocumentsPayloadRoute::pageAttachments(const std::optional<SubjectTabPayload>& payload)
{
    if (!payload || !payload->page)
        return {};
    const auto fileHash = nonBlank(payload->fileHash);
    if (!fileHash)
        return {};
    const qint64 start = *payload->page;
    // An end page that is missing or not after the start collapses to the start: page 5 with end 3
    // gives 5 to 5 and "Page 5", while end 8 gives "Pages 5-8".
    const qint64 end = payload->endPage && *payload->endPage > start ? *payload->endPage : start;
    QString label;
    if (payload->chatAttachmentLabel)
        label = *payload->chatAttachmentLabel;
    else if (start == end)
        label = QCoreApplication::translate("Documents", "Page %1").arg(QString::number(start));
    else
        label = QCoreApplication::translate("Documents", "Pages %1-%2").arg(QString::number(start), QString::number(end));
    return {ChatAttachment{ChatAttachment::PdfPages{.fileHash = *fileHash, .startPage = start, .endPage = end, .label = label}}};
}

qint64 DocumentsPayloadRoute::openPageIndex(qint64 page) { return page <= 1 ? 0 : page - 1; }

} // namespace sorvel
