#pragma once

#include "SorvelDomain/Generation/GenerationOptions.h"

#include <QJsonValue>
#include <QList>
#include <QString>
#include <optional>

namespace sorvel {

struct ChatAttachment;

// The part of a subject's material that a generation request works on. Every field is optional;
// each key is written only when present.
struct GenerationRequestScope {
    std::optional<QString> fileHash{};
    std::optional<QString> sourceSetDocumentId{};
    std::optional<GenerationScopeMode> mode{};
    // For a chapter scope.
    std::optional<QString> chapterId{};
    // Search text and passage count of a semantic scope.
    std::optional<QString> query{};
    std::optional<qint64> topK{};
    std::optional<QList<qint64>> pageIndices{};

    // Strict: a present value of the wrong type, or an unknown mode, fails.
    static GenerationRequestScope fromJson(const QJsonValue& value);
    // The scope of a generation started from a chat attachment: a file with a non-blank query
    // searches it (20 passages), a file without one is taken whole, a chapter is that chapter;
    // a photo, a corpus or a scope of subjects gives no scope at all.
    static GenerationRequestScope normalized(const ChatAttachment& attachment);
    QJsonValue toJson() const;
    bool operator==(const GenerationRequestScope&) const = default;
};

} // namespace sorvel
