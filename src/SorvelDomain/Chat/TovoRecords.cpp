/*
 * Codes the tutor back end's thread, message and allowance records as JSON and converts them into
 * the chat's own records. Data flows from fromJson, through a field table that toJson shares, into
 * one of the make methods. Those methods parse the timestamps, map the role and leave out the
 * fields that the chat records do not take.
 */
#include "SorvelDomain/Chat/TovoRecords.h"

#include "SorvelDomain/Chat/ChatSendRecords.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

namespace {

// An optional entry may be missing from the reply and its member is then empty; a new key that
// older replies lack therefore belongs among the optional ones, or reading them would fail.
constexpr auto tovoThreadFields = json::fields(
    json::required("id", &TovoThread::id),
    json::required("userId", &TovoThread::userId),
    json::required("agentId", &TovoThread::agentId),
    json::required("title", &TovoThread::title),
    json::required("kind", &TovoThread::kind),
    json::optional("channelAffinity", &TovoThread::channelAffinity),
    json::required("status", &TovoThread::status),
    json::required("runtime", &TovoThread::runtime),
    json::required("runtimeSessionId", &TovoThread::runtimeSessionId),
    json::required("createdAt", &TovoThread::createdAt),
    json::required("updatedAt", &TovoThread::updatedAt),
    json::optional("lastMessagePreview", &TovoThread::lastMessagePreview),
    json::optional("titleManuallySet", &TovoThread::titleManuallySet),
    json::optional("activeRunId", &TovoThread::activeRunId),
    json::optional("lastScope", &TovoThread::lastScope));

constexpr auto tovoMessageFields = json::fields(
    json::required("id", &TovoMessageRecord::id),
    json::required("threadId", &TovoMessageRecord::threadId),
    json::optional("runId", &TovoMessageRecord::runId),
    json::optional("clientMessageId", &TovoMessageRecord::clientMessageId),
    json::required("direction", &TovoMessageRecord::direction),
    json::required("role", &TovoMessageRecord::role),
    json::required("text", &TovoMessageRecord::text),
    json::optional("channel", &TovoMessageRecord::channel),
    json::optional("subjectId", &TovoMessageRecord::subjectId),
    json::optional("attachments", &TovoMessageRecord::attachments),
    json::optional("citations", &TovoMessageRecord::citations),
    json::optional("surfaceHints", &TovoMessageRecord::surfaceHints),
    json::optional("ui", &TovoMessageRecord::ui),
    json::optional("createdAt", &TovoMessageRecord::createdAt),
    json::optional("scope", &TovoMessageRecord::scope),
    json::optional("fileOffer", &TovoMessageRecord::fileOffer));

constexpr auto tovoQuotaFields = json::fields(
    json::required("plan", &TovoQuota::plan),
    json::required("limit", &TovoQuota::limit),
    json::required("used", &TovoQuota::used),
    json::required("remaining", &TovoQuota::remaining));

} // namespace

TovoThread TovoThread::fromJson(const json::Value& value)
{
    return json::decodeFields(tovoThreadFields, json::Reader(value));
}

QJsonValue TovoThread::toJson() const
{
    return json::encodeFields(tovoThreadFields, *this);
}

// The subject id comes from the caller because the tutor's record has none. Owner, agent, kind,
// status, runtime and active run are not passed on, so code that needs them must read the
// TovoThread itself.
ChatThread TovoThread::makeChatThread(const QString& setId) const
{
    return {.id = id,
            .setId = setId,
            .title = title,
            .createdAt = parseServerTimestamp(createdAt),
            .updatedAt = parseServerTimestamp(updatedAt),
            .lastMessagePreview = lastMessagePreview,
            .titleManuallySet = titleManuallySet,
            .lastScope = lastScope};
}

ChatThread TovoThread::makeRenamedChatThread(const QString& setId) const
{
    // Starts from the ordinary conversion and then overrides two fields whatever the record says:
    // a titleManuallySet of false or absent still ends up true, and a last scope that was sent is
    // dropped.
    ChatThread thread = makeChatThread(setId);
    thread.titleManuallySet = true;
    thread.lastScope.reset();
    return thread;
}

TovoMessageRecord TovoMessageRecord::fromJson(const json::Value& value)
{
    return json::decodeFields(tovoMessageFields, json::Reader(value));
}

QJsonValue TovoMessageRecord::toJson() const
{
    return json::encodeFields(tovoMessageFields, *this);
}

ChatRole TovoMessageRecord::chatRole(const QString& role)
{
    // The match is exact and case-sensitive: "tool" gives the system role, but "User" and an empty
    // text both fall through to the assistant.
    if (role == QLatin1String("user"))
        return ChatRole::user;
    if (role == QLatin1String("tool") || role == QLatin1String("system"))
        return ChatRole::system;
    return ChatRole::assistant;
}

ChatMessage TovoMessageRecord::makeChatMessage() const
{
    // The role text is replaced by its mapped role, so "tool" and "system" can no longer be told
    // apart afterwards. Thread id, direction, channel and subject id are not passed on.
    return {.id = id,
            .role = chatRole(role),
            .text = text,
            .createdAt = parseServerTimestamp(createdAt),
            .attachments = attachments,
            .citations = citations,
            .surfaceHints = surfaceHints,
            .ui = ui,
            .runId = runId,
            .clientMessageId = clientMessageId,
            .scope = scope,
            .fileOffer = fileOffer};
}

TovoQuota TovoQuota::fromJson(const json::Value& value)
{
    return json::decodeFields(tovoQuotaFields, json::Reader(value));
}

QJsonValue TovoQuota::toJson() const
{
    return json::encodeFields(tovoQuotaFields, *this);
}

ChatQuota TovoQuota::makeChatQuota() const
{
    // Filled by position, so the order must follow the member order of ChatQuota; the three qint64
    // values could trade places without a compile error.
    return {plan, limit, used, remaining};
}

} // namespace sorvel
