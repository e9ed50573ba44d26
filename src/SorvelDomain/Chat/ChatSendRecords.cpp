/*
 * Holds the JSON mappings for the records around sending a chat message: threads, feature flags,
 * file references, quota, send results and payload updates. Each pair of fromJson and toJson works
 * from one table, so a key is changed in one place for both directions. Message and payload
 * members bring their own decoding, so the rules of those types apply inside these records as
 * well.
 */
#include "SorvelDomain/Chat/ChatSendRecords.h"

#include "SorvelDomain/Foundation/JsonFields.h"
#include "SorvelDomain/Foundation/Text.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

// A thread needs its id and subject to be read at all; the rest may be missing, which lets a new
// thread without title or messages decode.
constexpr auto chatThreadFields = json::fields(
    json::required("id", &ChatThread::id),
    json::required("setId", &ChatThread::setId),
    json::optional("title", &ChatThread::title),
    json::optional("createdAt", &ChatThread::createdAt),
    json::optional("updatedAt", &ChatThread::updatedAt),
    json::optional("lastMessagePreview", &ChatThread::lastMessagePreview),
    json::optional("titleManuallySet", &ChatThread::titleManuallySet),
    json::optional("lastScope", &ChatThread::lastScope));

// These rows use json::value rather than json::required, so a back end that does not send a flag
// reads as lacking the feature instead of failing the decode.
constexpr auto chatScopeCapabilitiesFields = json::fields(
    json::value("subjectsScope", &ChatScopeCapabilities::subjectsScope),
    json::value("threadScope", &ChatScopeCapabilities::threadScope),
    json::value("fileChoice", &ChatScopeCapabilities::fileChoice),
    json::value("chatActions", &ChatScopeCapabilities::chatActions));

constexpr auto chatFileRefFields = json::fields(
    json::required("subjectId", &ChatFileRef::subjectId),
    json::required("fileHash", &ChatFileRef::fileHash));

constexpr auto chatQuotaFields = json::fields(
    json::required("plan", &ChatQuota::plan),
    json::required("limit", &ChatQuota::limit),
    json::required("used", &ChatQuota::used),
    json::required("remaining", &ChatQuota::remaining));

// All parts are required: a reply without its quota fails as a whole, even when both messages are
// readable.
constexpr auto chatSendResultFields = json::fields(
    json::required("user", &ChatSendResult::user),
    json::required("assistant", &ChatSendResult::assistant),
    json::required("quota", &ChatSendResult::quota));

// An absent payload is a valid answer here and leaves `ui` empty, while a missing id fails, since
// the update could not be matched to a message.
constexpr auto chatMessageUiUpdateFields = json::fields(
    json::required("id", &ChatMessageUiUpdate::id),
    json::optional("ui", &ChatMessageUiUpdate::ui));

} // namespace

QString ChatThread::displayTitle() const
{
    // An absent title becomes empty text first, so absent, empty and blank titles all take the
    // same path: "  Algebra " shows as "Algebra", "   " as the fallback.
    const QString trimmed = text::trimmed(title.value_or(QString()));
    // Translated on each call, so the fallback follows the translators installed at that moment;
    // the stored title is left untouched.
    return trimmed.isEmpty() ? QCoreApplication::translate("Chat", "Conversation") : trimmed;
}

ChatThread ChatThread::fromJson(const json::Value& value)
{
    return json::decodeFields(chatThreadFields, json::Reader(value));
}

QJsonValue ChatThread::toJson() const
{
    return json::encodeFields(chatThreadFields, *this);
}

ChatScopeCapabilities ChatScopeCapabilities::fromJson(const json::Value& value)
{
    return json::decodeFields(chatScopeCapabilitiesFields, json::Reader(value));
}

QJsonValue ChatScopeCapabilities::toJson() const
{
    return json::encodeFields(chatScopeCapabilitiesFields, *this);
}

ChatFileRef ChatFileRef::fromJson(const json::Value& value)
{
    return json::decodeFields(chatFileRefFields, json::Reader(value));
}

QJsonValue ChatFileRef::toJson() const
{
    return json::encodeFields(chatFileRefFields, *this);
}

ChatQuota ChatQuota::fromJson(const json::Value& value)
{
    return json::decodeFields(chatQuotaFields, json::Reader(value));
}

QJsonValue ChatQuota::toJson() const
{
    return json::encodeFields(chatQuotaFields, *this);
}

ChatSendResult ChatSendResult::fromJson(const json::Value& value)
{
    return json::decodeFields(chatSendResultFields, json::Reader(value));
}

QJsonValue ChatSendResult::toJson() const
{
    return json::encodeFields(chatSendResultFields, *this);
}

ChatMessageUiUpdate ChatMessageUiUpdate::fromJson(const json::Value& value)
{
    return json::decodeFields(chatMessageUiUpdateFields, json::Reader(value));
}

QJsonValue ChatMessageUiUpdate::toJson() const
{
    return json::encodeFields(chatMessageUiUpdateFields, *this);
}

} // namespace sorvel
