/*
 * Reads and writes chat messages with their citations, surface hints and image uploads, and turns
 * back-end timestamps into instants. The record types each have a field table that serves both
 * directions, so key names and strictness are stated once. Surface hints are plain text and go
 * through an enum lookup that falls back to keeping the text. Nested values in a message, such as
 * hints and citations, are decoded as part of it, and a failure in one fails the whole message.
 */
#include "SorvelDomain/Chat/ChatMessage.h"

#include "SorvelDomain/Foundation/DateTime.h"
#include "SorvelDomain/Foundation/JsonFields.h"

namespace sorvel {

// The words of the known hints; found by argument lookup, so outside the unnamed namespace.
SORVEL_ENUM_STRINGS(ChatSurfaceHint::Case, {ChatSurfaceHint::Case::documents, "documents"},
                    {ChatSurfaceHint::Case::plan, "plan"}, {ChatSurfaceHint::Case::mastery, "mastery"},
                    {ChatSurfaceHint::Case::review, "review"})

namespace {

constexpr auto chatCitationFields = json::fields(
    json::required("fileHash", &ChatCitation::fileHash),
    json::required("pageStart", &ChatCitation::pageStart),
    json::required("pageEnd", &ChatCitation::pageEnd),
    json::optional("chunkId", &ChatCitation::chunkId),
    json::optional("headingPath", &ChatCitation::headingPath),
    json::optional("quote", &ChatCitation::quote),
    json::optional("subjectId", &ChatCitation::subjectId));

// Equality compares the members directly, not through this table: a member added to ChatMessage
// without a row here would count in comparisons yet be lost when written and read back.
constexpr auto chatMessageFields = json::fields(
    json::optional("streaming", &ChatMessage::streaming),
    json::optional("runId", &ChatMessage::runId),
    json::optional("clientMessageId", &ChatMessage::clientMessageId),
    json::required("id", &ChatMessage::id),
    json::required("role", &ChatMessage::role),
    json::required("text", &ChatMessage::text),
    json::optional("createdAt", &ChatMessage::createdAt),
    json::optional("attachments", &ChatMessage::attachments),
    json::optional("citations", &ChatMessage::citations),
    json::optional("surfaceHints", &ChatMessage::surfaceHints),
    json::optional("pending", &ChatMessage::pending),
    json::optional("transient", &ChatMessage::transient),
    json::optional("failed", &ChatMessage::failed),
    json::optional("ui", &ChatMessage::ui),
    json::optional("scope", &ChatMessage::scope),
    json::optional("fileOffer", &ChatMessage::fileOffer));

constexpr auto chatImageUploadFields = json::fields(
    json::required("hash", &ChatImageUpload::hash),
    json::required("storagePath", &ChatImageUpload::storagePath),
    json::required("downloadURL", &ChatImageUpload::downloadURL));

} // namespace

// The value may be backed by a parsed node or by a QJsonValue, so the text is decoded from
// whichever is there. The word "unknown" has no entry in the table of hints, so it too ends up as
// an unknown hint with its text kept.
ChatSurfaceHint ChatSurfaceHint::fromJson(const json::Value& value)
{
    const QString text = value.node() ? json::decodeNode<QString>(*value.node())
                                      : json::decode<QString>(value.toJsonValue());
    if (const auto known = fromRaw<Case>(text))
        return of(*known);
    return unknown(text);
}

QJsonValue ChatSurfaceHint::toJson() const
{
    // Case::unknown has no word in the table, so it must be caught before toRaw.
    return value == Case::unknown ? text : toRaw(value);
}

ChatCitation ChatCitation::fromJson(const json::Value& value)
{
    return json::decodeFields(chatCitationFields, json::Reader(value));
}

QJsonValue ChatCitation::toJson() const
{
    return json::encodeFields(chatCitationFields, *this);
}

bool ChatMessage::isAssistantPlaceholder() const
{
    if (role != ChatRole::assistant)
        return false;
    // Comparing the optional with true treats absent like false. The text must be exactly the
    // single character U+2026; three full stops do not match, nor does an ellipsis followed by
    // streamed text.
    return pending == true || (id.startsWith(QLatin1String("tmp_")) && text == QString(QChar(0x2026)));
}

ChatMessage ChatMessage::fromJson(const json::Value& value)
{
    return json::decodeFields(chatMessageFields, json::Reader(value));
}

QJsonValue ChatMessage::toJson() const
{
    return json::encodeFields(chatMessageFields, *this);
}

ChatImageUpload ChatImageUpload::fromJson(const json::Value& value)
{
    return json::decodeFields(chatImageUploadFields, json::Reader(value));
}

QJsonValue ChatImageUpload::toJson() const
{
    return json::encodeFields(chatImageUploadFields, *this);
}

std::optional<QDateTime> parseServerTimestamp(const std::optional<QString>& text)
{
    if (!text)
        return std::nullopt;
    // The back end writes offsets as "+hhmm"; the reader takes "+hh:mm".
    const qsizetype n = text->size();
    // In "2024-05-01T10:00:00+0200" n is 24, the sign stands at 19 and a digit at 21, so the colon
    // goes in at 22 and gives "+02:00". Text already ending in "+02:00" has a digit at n - 5 and
    // passes unchanged. The length test keeps the index from going negative.
    if (n > 5 && (text->at(n - 5) == u'+' || text->at(n - 5) == u'-') && text->at(n - 3).isDigit()) {
        QString withColon = *text;
        withColon.insert(n - 2, u':');
        return parseISO8601Date(withColon);
    }
    return parseISO8601Date(text);
}

} // namespace sorvel
