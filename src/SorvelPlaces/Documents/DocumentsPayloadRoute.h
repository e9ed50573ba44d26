#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelFeatureContracts/Navigation/SubjectTabPayload.h"

#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// The one screen of the documents place that a navigation payload names: a PDF at a page, a
// conversation, a set document or the study guides (of one file, or all). Pure; the app shell
// reads it too, to open a subject link's PDF. Texts count only when something is left once
// trimmed, and the trimmed text is what is used.
struct DocumentsPayloadRoute {
    enum class Kind { pdf, thread, document, studyGuides };
    Kind kind = Kind::pdf;
    // The file hash (pdf, studyGuides), the conversation id or the document id.
    std::optional<QString> id{};
    // 1-based; pdf only.
    std::optional<qint64> page{};

    // Study guides first (a document there wins over a file), then a PDF asked for by name, then a
    // conversation, then a file, then a document; none for no payload or nothing usable.
    static std::optional<DocumentsPayloadRoute> of(const std::optional<SubjectTabPayload>& payload);
    // The page attachment a chat opened with this payload carries: none without a usable file
    // hash or a page; the end page counts only after the first.
    static QList<ChatAttachment> pageAttachments(const std::optional<SubjectTabPayload>& payload);
    // The 0-based page a reader opens at for a 1-based page: page 1 and anything below it give 0.
    static qint64 openPageIndex(qint64 page);

    bool operator==(const DocumentsPayloadRoute&) const = default;
};

} // namespace sorvel
