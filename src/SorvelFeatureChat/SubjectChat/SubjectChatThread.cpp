/*
 * Hashes a thread by chaining one seed through its fields, so threads that compare equal hash
 * alike.
 */
#include "SorvelFeatureChat/SubjectChat/SubjectChatThread.h"

#include "SorvelDomain/Foundation/Hash.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace sorvel {

namespace {

size_t hashAttachments(const std::optional<QList<ChatAttachment>>& attachments, size_t seed)
{
    // An absent list mixes in false, an empty one true and size 0, because operator== tells the
    // two apart.
    if (!attachments)
        return qHashMulti(seed, false);
    seed = qHashMulti(seed, true, attachments->size());
    for (const ChatAttachment& attachment : *attachments)
        seed = qHashMulti(seed, QJsonDocument(attachment.toJson().toObject()).toJson(QJsonDocument::Compact));
    return seed;
}

} // namespace

size_t qHash(const SubjectChatThread& thread, size_t seed)
{
    seed = qHashMulti(seed, hashOptional(thread.id), thread.scope, hashOptional(thread.title), hashOptional(thread.draft));
    return qHashMulti(hashAttachments(thread.attachments, seed), thread.teaching, thread.focusesComposer);
}

} // namespace sorvel
