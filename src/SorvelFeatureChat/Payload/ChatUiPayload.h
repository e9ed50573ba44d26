#pragma once

#include "SorvelDomain/Chat/ChatActionProposal.h"
#include "SorvelDomain/Chat/ChatMessagePayload.h"
#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelFeatureChat/Payload/ChatUiAssessmentProposal.h"
#include "SorvelFeatureChat/Payload/ChatUiChoice.h"
#include "SorvelFeatureChat/Payload/ChatUiFileChoice.h"
#include "SorvelFeatureChat/Payload/ChatUiPlanSummary.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <variant>

namespace sorvel {

// What a message carries besides its text, typed by its "kind": choices, a plan summary, an
// assessment proposal, a file choice, a suggested change or its outcome; any other kind (or none)
// is kept whole as unknown. The envelope is lenient (a malformed option list or token list is
// empty, a missing button label reads "Continue") except where a plan summary's "attachments" or
// "ctaDescription" has the wrong type, which fails the decoding.
struct ChatUiPayload {
    struct Choices {
        QList<ChatUiChoiceOption> options;
        bool operator==(const Choices&) const = default;
    };
    struct ActionOutcome {
        AnyCodable::Object raw;
        bool operator==(const ActionOutcome&) const = default;
    };
    struct Unknown {
        // Empty when "kind" is missing or not text.
        QString rawKind;
        // Nothing when the value could not be read as a dictionary.
        std::optional<AnyCodable::Object> raw{};
        bool operator==(const Unknown&) const = default;
    };
    std::variant<Choices, ChatUiPlanSummary, ChatUiAssessmentProposal, ChatUiFileChoice, ChatActionProposal,
                 ActionOutcome, Unknown>
        value;

    // Throws DecodingError when the value is no object or a plan summary's strict members fail.
    static ChatUiPayload fromJson(const QJsonValue& value);
    QJsonValue toJson() const;

    // Nothing exactly when the message has no payload. A payload that does not decode is unknown
    // under its kind; unknown kinds and failures are logged once per process.
    static std::optional<ChatUiPayload> fromMessage(const std::optional<ChatMessagePayload>& ui);
    // The dictionary to store as a message's payload; {"kind":"unknown"} if encoding fails.
    AnyCodable::Object rawDictionary() const;

    static void logUnknownKind(const QString& kind, const std::optional<AnyCodable::Object>& raw);
    static void logDecodeFailure(const QString& kind, const AnyCodable::Object& raw);
    // "<none>", or the first eight sorted keys joined by "," and ",+N" for the rest.
    static QString keySummary(QStringList keys);

    bool operator==(const ChatUiPayload&) const = default;
};

} // namespace sorvel
