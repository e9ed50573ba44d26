#pragma once

#include <QJsonValue>
#include <QString>
#include <optional>

namespace sorvel {

namespace json {
class Value;
}

// One streamed piece of an assistant reply being generated.
struct AssistantDeltaEvent {
    QString threadId;
    // The server's run; sequence numbers count within it.
    QString runId;
    // The user message the reply answers.
    std::optional<QString> userMessageId{};
    // Position of the piece within its run, from 1.
    qint64 seq = 0;
    QString text;
    // The run's text starts over.
    bool reset = false;

    // Strict: every key but "userMessageId" is required.
    static AssistantDeltaEvent fromJson(const json::Value& value);
    QJsonValue toJson() const;
    bool operator==(const AssistantDeltaEvent&) const = default;
};

} // namespace sorvel
