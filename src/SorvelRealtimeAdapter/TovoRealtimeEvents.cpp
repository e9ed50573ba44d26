/*
 * Maps a Socket.IO event to a domain event by its name, reading only the first item as the
 * payload. `readTovoRealtimeEvent` picks the reader, and `messageEvent` and `threadEvent` decode
 * and turn failures into a log entry and an empty result. Nothing is kept between calls, so one
 * unreadable event does not affect the next.
 */
#include "SorvelRealtimeAdapter/TovoRealtimeEvents.h"

#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/JsonTree.h"
#include "SorvelDomain/Foundation/Log.h"

namespace sorvel {

namespace {

// The "tovo:message" payload: the thread it was posted to and the message.
struct MessageEvent {
    QString threadId;
    TovoMessageRecord message;

    static MessageEvent fromJson(const QJsonValue& value)
    {
        if (!value.isObject())
            throw DecodingError::typeMismatch(QStringLiteral("object"));
        const QJsonObject object = value.toObject();
        const QJsonValue threadId = object.value(QLatin1String("threadId"));
        // Missing and null are treated alike as an absent key, while a value of another type is a
        // mismatch that names the key.
        if (threadId.isUndefined() || threadId.isNull())
            throw DecodingError::keyNotFound(QStringLiteral("threadId"));
        if (!threadId.isString())
            throw DecodingError::typeMismatch(QStringLiteral("string")).prependKey(QStringLiteral("threadId"));
        const QJsonValue message = object.value(QLatin1String("message"));
        if (message.isUndefined() || message.isNull())
            throw DecodingError::keyNotFound(QStringLiteral("message"));
        try {
            return MessageEvent{threadId.toString(), TovoMessageRecord::fromJson(json::Value(message))};
        } catch (DecodingError& error) {
            // The nested decoder knows only paths inside the message; adding the key makes the
            // logged error point to the place in the whole payload.
            throw error.prependKey(QStringLiteral("message"));
        }
    }
};

// Decodes the payload, then compares its two thread ids. An event posted to thread "a" whose
// message names "b" is dropped, since delivering it would put the message in the wrong
// conversation.
std::optional<TovoRealtimeEvent> messageEvent(const QJsonValue& value)
{
    std::optional<MessageEvent> event;
    try {
        event = MessageEvent::fromJson(value);
    } catch (const Error& error) {
        Log::error(QStringLiteral("tovo.realtime.message.decodeFailed"), {{QStringLiteral("error"), error.description()}});
        return std::nullopt;
    }
    if (event->threadId != event->message.threadId) {
        Log::error(QStringLiteral("tovo.realtime.message.threadMismatch"));
        return std::nullopt;
    }
    return TovoRealtimeEvent{TovoRealtimeEvent::MessageReceived{event->threadId, event->message.makeChatMessage()}};
}

std::optional<TovoRealtimeEvent> threadEvent(const QJsonValue& value)
{
    try {
        return TovoRealtimeEvent{TovoRealtimeEvent::ThreadUpdated{TovoThread::fromJson(json::Value(value))}};
    } catch (const Error& error) {
        Log::error(QStringLiteral("tovo.realtime.thread.decodeFailed"), {{QStringLiteral("error"), error.description()}});
        return std::nullopt;
    }
}

} // namespace

std::optional<TovoRealtimeEvent> readTovoRealtimeEvent(const QString& name, const QJsonArray& items)
{
    if (items.isEmpty())
        return std::nullopt;
    const QJsonValue first = items.first();
    if (name == QLatin1String("tovo:message:delta")) {
        if (!first.isObject())
            return std::nullopt;
        try {
            return TovoRealtimeEvent{TovoRealtimeEvent::MessageDelta{AssistantDeltaEvent::fromJson(json::Value(first))}};
        } catch (const DecodingError&) {
            // A piece that cannot be read is left out; the reducer notices the gap.
            return std::nullopt;
        }
    }
    // An array is let through although it cannot decode: `MessageEvent::fromJson` rejects it and
    // the failure is logged. Strings, numbers and null are ignored without a log entry.
    if (name == QLatin1String("tovo:message"))
        return first.isObject() || first.isArray() ? messageEvent(first) : std::nullopt;
    if (name == QLatin1String("tovo:thread")) {
        // `toObject` gives an empty object for any other type, so a payload of the wrong shape
        // ends as a missing thread and is ignored silently. Only a thread object that fails to
        // decode is logged.
        const QJsonValue thread = first.toObject().value(QLatin1String("thread"));
        return thread.isObject() ? threadEvent(thread) : std::nullopt;
    }
    return std::nullopt;
}

} // namespace sorvel
