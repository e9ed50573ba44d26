#include "SorvelData/APIs/SupportAPI.h"

#include "SorvelDomain/Core/SorvelError.h"
#include "SorvelDomain/Foundation/DateTime.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QDateTime requiredDate(const QString& text, const char* sentence)
{
    if (const auto date = parseISO8601Date(text))
        return *date;
    throw SorvelError::validation(QCoreApplication::translate("Rest", sentence));
}

} // namespace

SupportAPI::ThreadDTO SupportAPI::ThreadDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.uid = in.required<QString>("uid"),
            .userEmail = in.optional<QString>("userEmail"),
            .userDisplayName = in.optional<QString>("userDisplayName"),
            .createdAt = in.required<QString>("createdAt"),
            .updatedAt = in.required<QString>("updatedAt"),
            .lastMessageAt = in.optional<QString>("lastMessageAt"),
            .lastMessagePreview = in.required<QString>("lastMessagePreview"),
            .lastMessageSender = in.optional<SupportRole>("lastMessageSender"),
            .messageCount = in.required<qint64>("messageCount"),
            .unreadForAdmin = in.required<qint64>("unreadForAdmin"),
            .unreadForUser = in.required<qint64>("unreadForUser"),
            .adminLastReadAt = in.optional<QString>("adminLastReadAt"),
            .userLastReadAt = in.optional<QString>("userLastReadAt"),
            .status = in.required<SupportThreadStatus>("status")};
}

SupportThread SupportAPI::ThreadDTO::toDomain() const
{
    const char* invalid = QT_TRANSLATE_NOOP("Rest", "The support thread contains an invalid date.");
    const QDateTime created = requiredDate(createdAt, invalid);
    const QDateTime updated = requiredDate(updatedAt, invalid);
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

SupportAPI::MessageDTO SupportAPI::MessageDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.id = in.required<QString>("id"),
            .role = in.required<SupportRole>("role"),
            .senderUid = in.required<QString>("senderUid"),
            .text = in.required<QString>("text"),
            .createdAt = in.required<QString>("createdAt")};
}

SupportMessage SupportAPI::MessageDTO::toDomain() const
{
    return {id, role, senderUid, text,
            requiredDate(createdAt, QT_TRANSLATE_NOOP("Rest", "A support message contains an invalid date."))};
}

SupportAPI::PresenceDTO SupportAPI::PresenceDTO::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.isOnline = in.required<bool>("isOnline"), .lastSeenAt = in.optional<QString>("lastSeenAt")};
}

SupportAPI::ThreadResponse SupportAPI::ThreadResponse::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.ok = in.required<bool>("ok"),
            .thread = in.optional<ThreadDTO>("thread"),
            .messages = in.required<QList<MessageDTO>>("messages"),
            .adminPresence = in.required<PresenceDTO>("adminPresence")};
}

QJsonValue SupportAPI::SendInput::toJson() const
{
    return json::Writer().set("text", text).value();
}

SupportAPI::SendResponse SupportAPI::SendResponse::fromJson(const QJsonValue& value)
{
    const json::Reader in(value);
    return {.ok = in.required<bool>("ok"),
            .message = in.required<MessageDTO>("message"),
            .thread = in.required<ThreadDTO>("thread")};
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
    if (!reply.ok)
        throw SorvelError::network(QStringLiteral("Support thread read failed."));
    SupportSnapshot snapshot;
    if (reply.thread)
        snapshot.thread = reply.thread->toDomain();
    for (const MessageDTO& message : reply.messages)
        snapshot.messages.append(message.toDomain());
    snapshot.adminPresence = {reply.adminPresence.isOnline, parseISO8601Date(reply.adminPresence.lastSeenAt)};
    return snapshot;
}

SupportSendResult SupportAPI::sendMessage(const QString& text) const
{
    const auto reply = rest.send<SendResponse>(QStringLiteral("support/thread/messages"), HTTPMethod::post,
                                               json::toCompactJson(SendInput{text}.toJson()));
    if (!reply.ok)
        throw SorvelError::network(QStringLiteral("Support message send failed."));
    SupportMessage message = reply.message.toDomain();
    return {std::move(message), reply.thread.toDomain()};
}

void SupportAPI::markRead() const
{
    const auto reply = rest.send<Acknowledgement>(QStringLiteral("support/thread/read"), HTTPMethod::post);
    if (!reply.ok)
        throw SorvelError::network(QStringLiteral("Support read update failed."));
}

} // namespace sorvel
