/*
 * Makes the hand-over requests for the composer and hashes them over the id, attachments and
 * draft, the same fields their defaulted equality compares.
 */
#include "SorvelFeatureChat/ChatView/ChatViewValues.h"

#include "SorvelDomain/Foundation/Clock.h"
#include "SorvelDomain/Foundation/Hash.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace sorvel {

ChatContextRequest ChatContextRequest::make(QList<ChatAttachment> attachments, std::optional<QString> draft,
                                            RandomSource& random)
{
    return {QUuid::fromString(randomUuidText(random)), std::move(attachments), std::move(draft)};
}

size_t qHash(const ChatContextRequest& request, size_t seed)
{
    size_t hash = qHashMulti(seed, request.id, request.attachments.size());
    // Each attachment goes in by its compact JSON text, chained onto the hash so far, so order
    // counts.
    for (const ChatAttachment& attachment : request.attachments)
        hash = qHashMulti(hash, QJsonDocument(attachment.toJson().toObject()).toJson(QJsonDocument::Compact));
    return qHashMulti(hash, hashOptional(request.draft));
}

} // namespace sorvel
