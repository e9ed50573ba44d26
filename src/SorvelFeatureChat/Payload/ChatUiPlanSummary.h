#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelDomain/Generation/GenerationOptions.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>
#include <variant>

namespace sorvel {

// One chip of a summary card: a label and a style name ("accent", "default", "muted").
struct ChatUiPlanSummaryToken {
    QString label;
    std::optional<QString> variant{};

    static ChatUiPlanSummaryToken fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const ChatUiPlanSummaryToken&) const = default;
};

struct ChatUiBuildQuizOptions {
    std::optional<bool> copyVerbatim{};
    bool operator==(const ChatUiBuildQuizOptions&) const = default;
};

// A complete generation plan: the tool and its options. Strict: both keys are required.
struct ChatUiGenerationPlanPayload {
    GenerationTool tool;
    IntentPlanOptions options;

    static ChatUiGenerationPlanPayload fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const ChatUiGenerationPlanPayload&) const = default;
};

// What a summary card's button runs: a whole plan ("source" "intent") or a tool with free-form
// instructions ("build"). Reading forgives a malformed plan or quiz options record (defaults
// stand in) but not an unknown source, text instructions of another type or quiz options that are
// not an object; a decoded "build" always holds quiz options.
struct ChatUiPlanSummaryAction {
    struct Intent {
        ChatUiGenerationPlanPayload plan;
        bool operator==(const Intent&) const = default;
    };
    struct Build {
        GenerationTool tool;
        std::optional<QString> instructions{};
        std::optional<ChatUiBuildQuizOptions> quizOptions{};
        bool operator==(const Build&) const = default;
    };
    std::variant<Intent, Build> value;

    static ChatUiPlanSummaryAction fromJson(const QJsonValue& value);
    QJsonValue toJson() const;
    bool operator==(const ChatUiPlanSummaryAction&) const = default;
};

// A summary card that closes a generation plan. Its fields sit flat beside the payload's "kind".
// Decoded on its own it is strict ("tokens" and "ctaLabel" required, any malformed member fails);
// the payload envelope reads the same keys leniently.
struct ChatUiPlanSummary {
    std::optional<QList<ChatAttachment>> attachments{};
    QList<ChatUiPlanSummaryToken> tokens{};
    QString ctaLabel{};
    std::optional<QString> ctaDescription{};
    std::optional<ChatUiPlanSummaryAction> action{};

    static ChatUiPlanSummary fromJson(const QJsonValue& value);
    // Without "kind".
    QJsonValue toJson() const;
    bool operator==(const ChatUiPlanSummary&) const = default;
};

} // namespace sorvel
