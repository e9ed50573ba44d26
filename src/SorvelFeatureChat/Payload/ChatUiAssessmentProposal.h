#pragma once

#include "SorvelDomain/Core/AnyCodable.h"
#include "SorvelFeatureChat/Payload/ChatUiPlanSummary.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace sorvel {

// The tutor's preview of a practice set or mock exam: the card's dictionary as the server shaped
// it, with what the chat writes into it ("clientOperationId", "receipt", "superseded"). The preview
// itself stands under "proposal" (an empty object when that is no object); a value of another JSON
// type than expected counts as absent, and whole numbers are read as file-choice counts are.
struct ChatUiAssessmentProposal {
    struct PathwayOption {
        QString id;
        QString name;
        bool operator==(const PathwayOption&) const = default;
    };

    AnyCodable::Object raw;

    std::optional<QString> proposalText(const QString& key) const;
    std::optional<AnyCodable::Object> proposalObject(const QString& key) const;
    std::optional<QString> summary() const { return proposalText(QStringLiteral("summary")); }
    std::optional<QString> note() const { return proposalText(QStringLiteral("note")); }
    std::optional<QString> message() const { return proposalText(QStringLiteral("message")); }
    std::optional<QString> subjectId() const { return proposalText(QStringLiteral("subjectId")); }
    std::optional<QString> substrateDigest() const { return proposalText(QStringLiteral("substrateDigest")); }
    std::optional<AnyCodable::Object> substrate() const { return proposalObject(QStringLiteral("substrate")); }
    std::optional<AnyCodable::Object> blueprint() const { return proposalObject(QStringLiteral("blueprint")); }
    // "refused" when absent.
    QString status() const;
    // Each item's "statement", else its "loId"; items with neither are left out.
    QStringList items() const;
    // Ids trimmed; an option whose id comes out empty is left out.
    QList<PathwayOption> pathwayOptions() const;
    // A preview whose selection generates nothing: "generation" null and no exam session.
    bool resolvesToNothing() const;
    std::optional<AnyCodable::Object> receipt() const;
    bool isCommitted() const;
    std::optional<QString> receiptMessage() const;
    // The server had already accepted this confirmation.
    bool isDuplicateReceipt() const;
    std::optional<QString> clientOperationId() const;
    // The chips under the heading: kind, selected count, scope, pathway, item sets, timing.
    QList<ChatUiPlanSummaryToken> tokens() const;

    bool operator==(const ChatUiAssessmentProposal&) const = default;
};

} // namespace sorvel
