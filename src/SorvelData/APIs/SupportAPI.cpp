#include "SorvelData/APIs/SupportAPI.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/JsonFields.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// Parses a date the record can't do without, or throws a validation error. The sentence arrives as
// a variable, which lupdate can't extract, so callers wrap the literal in QT_TRANSLATE_NOOP with
// the same "Rest" context used for the lookup here.
QDateTime requiredDate(const QString& text, const char* sentence)
{
    if (const auto date = parseISO8601Date(text))
        return *date;
    throw SorvelError::validation(QCoreApplication::translate("Rest", sentence));
}

constexpr auto threadDTOFields = json::fields(
    json::required("uid", &SupportAPI::ThreadDTO::uid),
    json::optional("userEmail", &SupportAPI::ThreadDTO::userEmail),
    json::optional("userDisplayName", &SupportAPI::ThreadDTO::userDisplayName),
    json::required("createdAt", &SupportAPI::ThreadDTO::createdAt),
    json::required("updatedAt", &SupportAPI::ThreadDTO::updatedAt),
    json::optional("lastMessageAt", &SupportAPI::ThreadDTO::lastMessageAt),
    json::required("lastMessagePreview", &SupportAPI::ThreadDTO::lastMessagePreview),
    json::optional("lastMessageSender", &SupportAPI::ThreadDTO::lastMessageSender),
    json::required("messageCount", &SupportAPI::ThreadDTO::messageCount),
    json::required("unreadForAdmin", &SupportAPI::ThreadDTO::unreadForAdmin),
    json::required("unreadForUser", &SupportAPI::ThreadDTO::unreadForUser),
    json::optional("adminLastReadAt", &SupportAPI::ThreadDTO::adminLastReadAt),
    json::optional("userLastReadAt", &SupportAPI::ThreadDTO::userLastReadAt),
    json::required("status", &SupportAPI::ThreadDTO::status));
} // namespace

SupportAPI::ThreadDTO SupportAPI::ThreadDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(threadDTOFields, value);
}

SupportThread SupportAPI::ThreadDTO::toDomain() const
{
    const char* invalid = QT_TRANSLATE_NOOP("Rest", "The support thread contains an invalid date.");
    // Both required times are parsed before the record is built, so a bad one throws with nothing
    // half filled.
    const QDateTime created = requiredDate(createdAt, invalid);
    const QDateTime updated = requiredDate(updatedAt, invalid);
    // Designated initializers must follow the order in which SupportThread declares its fields.
    // The optional dates skip requiredDate, so a bad lastMessageAt costs that one field and not
    // the whole thread.
    return {.uid = uid,
            .userEmail = userEmail,
            .userDisplayName = userDisplayName,
            .createdAt = created,
            .updatedAt = updated,
            .lastMessageAt = parseISO8601Date(lastMessageAt),
            .lastMessagePreview = lastMessagePreview,
            .lastMessageSender = lastMessageSender,
            .messageCount = messageCount,
            .unreadForAdmin = unreadForAdmin,
            .unreadForUser = unreadForUser,
            .adminLastReadAt = parseISO8601Date(adminLastReadAt),
            .userLastReadAt = parseISO8601Date(userLastReadAt),
            .status = status};
}

namespace {
constexpr auto messageDTOFields = json::fields(
    json::required("id", &SupportAPI::MessageDTO::id),
    json::required("role", &SupportAPI::MessageDTO::role),
    json::required("senderUid", &SupportAPI::MessageDTO::senderUid),
    json::required("text", &SupportAPI::MessageDTO::text),
    json::required("createdAt", &SupportAPI::MessageDTO::createdAt));
} // namespace

SupportAPI::MessageDTO SupportAPI::MessageDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(messageDTOFields, value);
}

SupportMessage SupportAPI::MessageDTO::toDomain() const
{
    // Initialized by position, so the order must match SupportMessage. id, senderUid and text are
    // all strings, and swapping them would still compile.
    return {id, role, senderUid, text,
            requiredDate(createdAt, QT_TRANSLATE_NOOP("Rest", "A support message contains an invalid date."))};
}

namespace {
constexpr auto presenceFields = json::fields(json::required("isOnline", &SupportAPI::PresenceDTO::isOnline),
                                             json::optional("lastSeenAt", &SupportAPI::PresenceDTO::lastSeenAt));
} // namespace

SupportAPI::PresenceDTO SupportAPI::PresenceDTO::fromJson(const QJsonValue& value)
{
    return json::decodeFields(presenceFields, value);
}

namespace {
// thread is optional so that a learner with no conversation yet can still get a reply that
// decodes; messages and adminPresence are required even then.
constexpr auto threadResponseFields = json::fields(
    json::required("ok", &SupportAPI::ThreadResponse::ok),
    json::optional("thread", &SupportAPI::ThreadResponse::thread),
    json::required("messages", &SupportAPI::ThreadResponse::messages),
    json::required("adminPresence", &SupportAPI::ThreadResponse::adminPresence));
} // namespace

SupportAPI::ThreadResponse SupportAPI::ThreadResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(threadResponseFields, value);
}

QJsonValue SupportAPI::SendInput::toJson() const
{
    // The text goes out as given: nothing here trims it or rejects an empty one.
    return json::Writer().set("text", text).value();
}

namespace {
constexpr auto sendResponseFields = json::fields(
    json::required("ok", &SupportAPI::SendResponse::ok),
    json::required("message", &SupportAPI::SendResponse::message),
    json::required("thread", &SupportAPI::SendResponse::thread));
} // namespace

SupportAPI::SendResponse SupportAPI::SendResponse::fromJson(const QJsonValue& value)
{
    return json::decodeFields(sendResponseFields, value);
}

SupportAPI::Acknowledgement SupportAPI::Acknowledgement::fromJson(const QJsonValue& value)
{
    return {json::Reader(value).required<bool>("ok")};
}

SupportSnapshot SupportAPI::fetchThread() const
{
    // One attempt: the screen polls again on its own.
    const auto reply = rest.get<ThreadResponse>(
        QStringLiteral("support/thread"), {},
        RestOverride().withTimeout(threadReadTimeout).withTransientRetryBackoff({}));
    // Checked before any conversion, so a refused read is reported as a network error and not as a
    // bad date.
    if (!reply.ok)
        throw SorvelError::network(QStringLiteral("Support thread read failed."));
    SupportSnapshot snapshot;
    if (reply.thread)
        snapshot.thread = reply.thread->toDomain();
    // Messages keep the order of the reply. One unreadable createdAt throws out of the loop, so
    // the caller gets no partial snapshot.
    for (const MessageDTO& message : reply.messages)
        snapshot.messages.append(message.toDomain());
    snapshot.adminPresence = {reply.adminPresence.isOnline, parseISO8601Date(reply.adminPresence.lastSeenAt)};
    return snapshot;
}

SupportSendResult SupportAPI::sendMessage(const QString& text) const
{
    // No RestOverride is passed, so unlike fetchThread this call runs with the pipeline's own
    // timeout and retry settings.
    const auto reply = rest.send<SendResponse>(QStringLiteral("support/thread/messages"), HTTPMethod::post,
                                               json::toCompactJson(SendInput{text}.toJson()));
    if (!reply.ok)
        throw SorvelError::network(QStringLiteral("Support message send failed."));
    SupportMessage message = reply.message.toDomain();
    // The reply carries the stored message and the updated thread, so the caller needs no second
    // read. An unreadable required date in either makes the call throw, even after an ok reply.
    return {std::move(message), reply.thread.toDomain()};
}

void SupportAPI::markRead() const
{
    // Sent without a body: the path alone says what to mark.
    const auto reply = rest.send<Acknowledgement>(QStringLiteral("support/thread/read"), HTTPMethod::post);
    if (!reply.ok)
        throw SorvelError::network(QStringLiteral("Support read update failed."));
}

} // namespace sorvel
