/*
 * Runs chat conversations over the Tovo API and keeps, in the user defaults, a list per user and
 * subject of the thread ids that belong to it. Creating a conversation files its id, and the calls
 * on an existing conversation check that list before they send anything, so an unfiled thread is
 * refused without a request; the general chat skips the check. Listing filters the API's threads
 * by the same list and drops ids that have disappeared. Replies are turned from API records into
 * domain types on the way out.
 */
#include "SorvelData/Repositories/LiveChatRepository.h"

#include "SorvelData/APIs/ChatImageAssetsAPI.h"
#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/Json.h"

#include <QJsonArray>
#include <QSet>
#include <QJsonDocument>
#include <QUuid>
#include <algorithm>

namespace sorvel {

namespace {

// Every read-change-write of a subject's thread list runs under it, so two changes never lose one
// another (two creations, or a creation during a listing).
std::mutex& subjectThreadsMutex()
{
    // Shared by the whole process, so repository instances over the same defaults exclude one
    // another too. It is not recursive: subjectThreads and storeSubjectThreads leave locking to
    // their callers, and taking it inside them would deadlock.
    static std::mutex mutex;
    return mutex;
}

bool isGeneral(const QString& setId)
{
    return setId == ChatThreadScope::allSubjects;
}

// The general chat has no subject of its own, so its requests carry no subject id rather than the
// allSubjects marker.
std::optional<QString> subjectIdField(const QString& setId)
{
    return isGeneral(setId) ? std::nullopt : std::optional<QString>(setId);
}

QList<ChatMessage> makeChatMessages(const QList<TovoMessageRecord>& records)
{
    QList<ChatMessage> messages;
    messages.reserve(records.size());
    for (const TovoMessageRecord& record : records)
        messages.append(record.makeChatMessage());
    return messages;
}

ChatSendResult makeSendResult(const TovoAPI::SendMessageResponse& reply)
{
    return {reply.user.makeChatMessage(), reply.assistant.makeChatMessage(), reply.quota.makeChatQuota()};
}

} // namespace

LiveChatRepository::LiveChatRepository(TovoAPI api_, UserDefaultsStore userDefaults_, QString uid_)
    : api(std::move(api_)), userDefaults(std::move(userDefaults_)), uid(std::move(uid_))
{
}

// User and subject are both part of the key, so accounts on one machine keep separate lists. With
// uid " u1 " and subject s1 the key is "chat.subjectThreads.u1.s1"; a blank uid gives
// "chat.subjectThreads.anonymous.s1". Changing this format would orphan the lists already stored.
PreferenceKey LiveChatRepository::subjectThreadsKey(const QString& setId) const
{
    const QString owner = uid.trimmed();
    return PreferenceKey{QStringLiteral("chat.subjectThreads.") + (owner.isEmpty() ? QStringLiteral("anonymous") : owner) +
                         QLatin1Char('.') + setId};
}

// Reads all or nothing: a missing value, one that is not a JSON array, or a single entry that is
// not a string gives an empty list. The subject's threads then count as unfiled, and the next
// rememberThread stores a list with just the new id.
QList<QString> LiveChatRepository::subjectThreads(const QString& setId) const
{
    const auto stored = userDefaults.data(subjectThreadsKey(setId));
    if (!stored)
        return {};
    const QJsonDocument document = json::parseDocument(*stored);
    if (!document.isArray())
        return {};
    QList<QString> ids;
    for (const QJsonValue& id : document.array()) {
        if (!id.isString())
            return {};
        ids.append(id.toString());
    }
    return ids;
}

void LiveChatRepository::storeSubjectThreads(const QString& setId, const QList<QString>& threadIds) const
{
    QJsonArray array;
    for (const QString& id : threadIds)
        array.append(id);
    userDefaults.setData(subjectThreadsKey(setId), QJsonDocument(array).toJson(QJsonDocument::Compact));
}

// The read and the write sit under one lock, so a thread filed at the same moment is not
// overwritten. An id already present is left where it is, which keeps the list free of duplicates.
void LiveChatRepository::rememberThread(const QString& threadId, const QString& setId) const
{
    std::lock_guard lock(subjectThreadsMutex());
    QList<QString> ids = subjectThreads(setId);
    if (ids.contains(threadId))
        return;
    ids.append(threadId);
    storeSubjectThreads(setId, ids);
}

void LiveChatRepository::forgetThread(const QString& setId, const QString& threadId) const
{
    std::lock_guard lock(subjectThreadsMutex());
    QList<QString> ids = subjectThreads(setId);
    ids.removeAll(threadId);
    storeSubjectThreads(setId, ids);
}

// A purely local check against the stored list. It throws instead of returning a result, so
// callers put it first and nothing after it runs for a thread the subject does not own.
void LiveChatRepository::requireSubjectThread(const QString& setId, const QString& threadId) const
{
    if (!isGeneral(setId) && !subjectThreads(setId).contains(threadId))
        throw SorvelError::unauthorized();
}

// Answers true or nothing, never false, so the field is either set or left out. The capabilities
// are asked for last, which spares turns without a subject attachment that lookup.
std::optional<bool> LiveChatRepository::fileChoiceFlag(const std::optional<QList<ChatAttachment>>& attachments) const
{
    if (!attachments)
        return std::nullopt;
    const bool hasSubjects = std::any_of(attachments->cbegin(), attachments->cend(), [](const ChatAttachment& a) {
        return std::holds_alternative<ChatAttachment::Subjects>(a.value);
    });
    if (!hasSubjects || !api.capabilities)
        return std::nullopt;
    return api.capabilities->value().fileChoice ? std::optional<bool>(true) : std::nullopt;
}

// Uses known(), which may have no answer, where fileChoiceFlag uses value(). While the
// capabilities are not known the flag is simply left out.
std::optional<bool> LiveChatRepository::chatActionsFlag() const
{
    const auto known = api.capabilities ? api.capabilities->known() : std::nullopt;
    return known && known->chatActions ? std::optional<bool>(true) : std::nullopt;
}

QList<ChatThread> LiveChatRepository::listConversations(const QString& setId)
{
    // Read without the lock, as a snapshot from before the request. A subject with nothing filed
    // returns here and sends no request; the general chat goes on, because it shows every thread
    // in the reply, filed or not.
    const QList<QString> filed = subjectThreads(setId);
    if (!isGeneral(setId) && filed.isEmpty())
        return {};
    const TovoAPI::ThreadsListResponse reply = api.listThreads();
    QList<ChatThread> threads;
    QSet<QString> kept;
    for (const TovoThread& thread : reply.threads) {
        if (!isGeneral(setId) && !filed.contains(thread.id))
            continue;
        kept.insert(thread.id);
        threads.append(thread.makeChatThread(setId));
    }
    // Only what this listing saw disappear is dropped: a thread filed meanwhile stays.
    QSet<QString> gone;
    // Applies to the general chat as well, since createConversation files its threads under
    // allSubjects too.
    for (const QString& id : filed) {
        if (!kept.contains(id))
            gone.insert(id);
    }
    if (!gone.isEmpty()) {
        // The list is read again under the lock because it may have changed during the request.
        // Say a and b were filed, the reply holds just a, and c was filed meanwhile: gone is b,
        // the current list is a, b, c, and a, c is stored. Writing back the first snapshot would
        // lose c. The lock is not held during the request, so a slow reply does not hold up other
        // changes.
        std::lock_guard lock(subjectThreadsMutex());
        QList<QString> current = subjectThreads(setId);
        if (current.removeIf([&](const QString& id) { return gone.contains(id); }) > 0)
            storeSubjectThreads(setId, current);
    }
    return threads;
}

// The id is filed before it is returned; without that, the first message to the new thread would
// be refused by requireSubjectThread. If the API call throws, nothing is filed.
QString LiveChatRepository::createConversation(const QString& setId, const std::optional<QString>& title)
{
    const TovoThread thread = api.createThread(title, QStringLiteral("study-topic"));
    rememberThread(thread.id, setId);
    return thread.id;
}

ChatThread LiveChatRepository::renameConversation(const QString& setId, const QString& conversationId,
                                                  const QString& title)
{
    requireSubjectThread(setId, conversationId);
    return api.renameThread(conversationId, title).makeRenamedChatThread(setId);
}

void LiveChatRepository::deleteConversation(const QString& setId, const QString& conversationId)
{
    requireSubjectThread(setId, conversationId);
    // The API goes first: if it throws, the id stays filed and the delete can be tried again. The
    // other way round, a failed delete would leave a thread that this subject can no longer reach.
    api.deleteThread(conversationId);
    forgetThread(setId, conversationId);
}

QList<ChatMessage> LiveChatRepository::listMessages(const QString& setId, const QString& conversationId)
{
    requireSubjectThread(setId, conversationId);
    return makeChatMessages(api.listMessages(conversationId));
}

ChatMessage LiveChatRepository::logMessage(const QString& setId, const QString& conversationId,
                                           const std::optional<ChatRole>& role, const QString& text,
                                           const std::optional<QList<ChatAttachment>>& attachments,
                                           const std::optional<ChatMessagePayload>& ui)
{
    requireSubjectThread(setId, conversationId);
    // Filled by position, so the order of the fields in LogMessageInput matters here. The role
    // stays empty unless the caller names one.
    TovoAPI::LogMessageInput input{text, std::nullopt, attachments, subjectIdField(setId), ui};
    if (role)
        input.role = toRaw(*role);
    return api.logMessage(conversationId, input).makeChatMessage();
}

// The one path behind the four sendMessage overloads, which differ in whether they supply a
// message id and a teaching style. The ownership check comes before the flags are worked out, so a
// refused call does not look up capabilities.
ChatSendResult LiveChatRepository::send(const QString& setId, const QString& conversationId, const QString& text,
                                        const QString& clientMessageId,
                                        const std::optional<QList<ChatAttachment>>& attachments,
                                        std::optional<bool> requestChatTitle,
                                        std::optional<ChatTeachingStyle> teachingStyle)
{
    requireSubjectThread(setId, conversationId);
    TovoAPI::SendMessageInput input;
    input.text = text;
    input.clientMessageId = clientMessageId;
    input.attachments = attachments;
    input.subjectId = subjectIdField(setId);
    input.requestChatTitle = requestChatTitle;
    input.teachingStyle = teachingStyle;
    input.fileChoice = fileChoiceFlag(attachments);
    input.chatActions = chatActionsFlag();
    return makeSendResult(api.sendMessage(conversationId, input));
}

namespace {
// A lower-case UUID without braces, 36 characters long, and new on every call. A caller that wants
// to send again under the same id has to use an overload that takes clientMessageId.
QString newClientMessageId()
{
    return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
}
} // namespace

ChatSendResult LiveChatRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                               const std::optional<QList<ChatAttachment>>& attachments,
                                               std::optional<bool> requestChatTitle)
{
    return send(setId, conversationId, text, newClientMessageId(), attachments, requestChatTitle,
                ChatTeachingStyle::direct);
}

ChatSendResult LiveChatRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                               const QString& clientMessageId,
                                               const std::optional<QList<ChatAttachment>>& attachments,
                                               std::optional<bool> requestChatTitle)
{
    return send(setId, conversationId, text, clientMessageId, attachments, requestChatTitle,
                ChatTeachingStyle::direct);
}

ChatSendResult LiveChatRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                               const std::optional<QList<ChatAttachment>>& attachments,
                                               std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle)
{
    return send(setId, conversationId, text, newClientMessageId(), attachments, requestChatTitle, teachingStyle);
}

ChatSendResult LiveChatRepository::sendMessage(const QString& setId, const QString& conversationId, const QString& text,
                                               const QString& clientMessageId,
                                               const std::optional<QList<ChatAttachment>>& attachments,
                                               std::optional<bool> requestChatTitle, ChatTeachingStyle teachingStyle)
{
    return send(setId, conversationId, text, clientMessageId, attachments, requestChatTitle, teachingStyle);
}

// Sends the same subject id and flags as a new message, but no client message id, title request or
// teaching style. The reply has the shape of a send: user message, assistant message and quota.
ChatSendResult LiveChatRepository::editMessage(const QString& setId, const QString& conversationId,
                                               const QString& messageId, const QString& text,
                                               const std::optional<QList<ChatAttachment>>& attachments)
{
    requireSubjectThread(setId, conversationId);
    const TovoAPI::EditMessageInput input{text, attachments, subjectIdField(setId), fileChoiceFlag(attachments),
                                          chatActionsFlag()};
    return makeSendResult(api.editMessage(conversationId, messageId, input));
}

ChatMessageUiUpdate LiveChatRepository::updateMessageUi(const QString& setId, const QString& conversationId,
                                                        const QString& messageId,
                                                        const std::optional<ChatMessagePayload>& ui)
{
    requireSubjectThread(setId, conversationId);
    // The result is taken from the record the API returns, not from the `ui` passed in, so the
    // caller sees what that record holds.
    const TovoMessageRecord message = api.updateMessageUi(conversationId, messageId, ui);
    return {message.id, message.ui};
}

namespace {
// No result, or one that is not an object, becomes an empty object, so callers cannot tell these
// from a result that is really empty. The object is copied because the pointer leads into
// `result`, which for the callers below is a temporary.
AnyCodable::Object resultObject(const std::optional<AnyCodable>& result)
{
    const AnyCodable::Object* object = result ? result->asObject() : nullptr;
    return object ? *object : AnyCodable::Object{};
}
} // namespace

AnyCodable::Object LiveChatRepository::proposeAssessment(const QString& setId, const QString& conversationId,
                                                         const AnyCodable::Object& command)
{
    requireSubjectThread(setId, conversationId);
    return resultObject(api.postAssessment(TovoAPI::proposeAssessmentPath, conversationId, command));
}

AnyCodable::Object LiveChatRepository::commitAssessment(const QString& setId, const QString& conversationId,
                                                        const AnyCodable::Object& command)
{
    requireSubjectThread(setId, conversationId);
    return resultObject(api.postAssessment(TovoAPI::commitAssessmentPath, conversationId, command));
}

ChatFileChoiceResult LiveChatRepository::confirmFileChoice(const QString& setId, const QString& conversationId,
                                                           const QString& messageId, const QString& choiceId,
                                                           const ChatFileChoicePick& pick, bool dontAskAgain)
{
    requireSubjectThread(setId, conversationId);
    TovoAPI::FileChoiceInput input;
    input.choiceId = choiceId;
    // Exactly one of files, none and all is set. An empty file list still counts as Files and is
    // not turned into none; any pick that is neither Files nor WithoutFiles is sent as all, so a
    // new kind of pick would need its own branch.
    if (const auto* files = std::get_if<ChatFileChoicePick::Files>(&pick.value))
        input.files = files->files;
    else if (std::holds_alternative<ChatFileChoicePick::WithoutFiles>(pick.value))
        input.none = true;
    else
        input.all = true;
    // Set just when true; otherwise the field keeps its default instead of being written as false.
    if (dontAskAgain)
        input.dontAskAgain = true;
    const TovoAPI::FileChoiceResponse reply = api.answerFileChoice(conversationId, messageId, input);
    // The card and the quota may be absent from the reply and then stay unset in the result, while
    // the assistant message is copied unconditionally.
    ChatFileChoiceResult result;
    if (reply.card)
        result.card = reply.card->makeChatMessage();
    result.assistant = reply.assistant.makeChatMessage();
    if (reply.quota)
        result.quota = reply.quota->makeChatQuota();
    return result;
}

ChatActionDecisionResult LiveChatRepository::decideAction(const QString& setId, const QString& conversationId,
                                                          const QString& messageId, const ChatActionDecision& decision)
{
    requireSubjectThread(setId, conversationId);
    const TovoAPI::ActionDecisionInput input{decision.proposalId, decision.decision, decision.choice,
                                             decision.revision, decision.clientOperationId};
    // The status is handed on beside the outcome and the error, so the caller can judge a decision
    // by all three. Card and message are passed on as the response has them.
    const auto [status, response] = api.decideAction(conversationId, messageId, input);
    ChatActionDecisionResult result;
    result.status = status;
    result.outcome = response.outcome;
    result.error = response.error;
    result.card = response.card;
    if (response.message)
        result.message = response.message->makeChatMessage();
    return result;
}

// Images belong to a subject, not to a conversation, so there is no thread check here or in
// imageURL. Both build a short-lived ChatImageAssetsAPI on the chat API's own REST client.
ChatImageUpload LiveChatRepository::uploadImage(const QString& setId, const QByteArray& data, const QString& fileName,
                                                const QString& contentType)
{
    return ChatImageAssetsAPI{api.rest}.uploadImage(setId, data, fileName, contentType);
}

QString LiveChatRepository::imageURL(const QString& setId, const QString& fileHash)
{
    return ChatImageAssetsAPI{api.rest}.resolveImageURL(setId, fileHash);
}

ChatScopeCapabilities LiveChatRepository::fetchCapabilities()
{
    // Without a capabilities source the default-constructed set is returned, so callers get a
    // value either way.
    return api.capabilities ? api.capabilities->value() : ChatScopeCapabilities{};
}

} // namespace sorvel
