#pragma once

#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelDomain/Foundation/Enum.h"
#include "SorvelDomain/Generation/GenerationOptions.h"

#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

// Who wrote a chat message.
enum class ChatRole { user, assistant, system };
SORVEL_ENUM_STRINGS(ChatRole, {ChatRole::user, "user"}, {ChatRole::assistant, "assistant"},
                    {ChatRole::system, "system"})

// The free-form interface payload of a chat message (cards such as proposals and choices).
struct ChatMessagePayload {
    AnyCodable::Object raw;

    bool operator==(const ChatMessagePayload&) const = default;
};

// One message of a chat thread. Kept in its JSON form until the message fields are modelled; it
// is passed through unchanged.
struct ChatMessage {
    QJsonObject json;

    bool operator==(const ChatMessage&) const = default;
};

// A photo stored for the chat of a subject.
struct ChatImageUpload {
    QString hash;
    QString storagePath;
    QString downloadURL;

    bool operator==(const ChatImageUpload&) const = default;
};

// The part of a subject's material that a generation request works on. Every field is optional;
// each key is written only when present.
struct GenerationRequestScope {
    std::optional<QString> fileHash;
    std::optional<QString> sourceSetDocumentId;
    std::optional<GenerationScopeMode> mode;
    std::optional<QString> chapterId;
    std::optional<QString> query;
    std::optional<qint64> topK;
    std::optional<QList<qint64>> pageIndices;

    // Strict: a present value of the wrong type, or an unknown mode, fails.
    static GenerationRequestScope fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const GenerationRequestScope&) const = default;
};

} // namespace sorvel
