#pragma once

#include "SorvelDomain/Chat/ChatAttachment.h"
#include "SorvelFeatureChat/Payload/ChatUiFileChoice.h"

#include <QList>
#include <QUuid>
#include <optional>

class QWidget;

namespace sorvel {

class RandomSource;

// Material and a draft that another screen hands a chat's composer. Every request has its own id,
// so asking again for the same attachments counts as a new request.
struct ChatContextRequest {
    QUuid id;
    QList<ChatAttachment> attachments;
    // Nothing leaves the typed text alone.
    std::optional<QString> draft{};

    static ChatContextRequest make(QList<ChatAttachment> attachments, std::optional<QString> draft, RandomSource& random);
    bool operator==(const ChatContextRequest&) const = default;
};

// The id, the number of attachments and each, then the draft with its presence first.
size_t qHash(const ChatContextRequest& request, size_t seed = 0);

// A page viewer the chat shows as a sheet; each has a new id, so the same pages open afresh.
struct PdfPage {
    QUuid id;
    QWidget* viewer = nullptr;
};

// The file choice being changed from the strip above the composer.
struct FileChoiceChange {
    QString messageId;
    ChatUiFileChoice choice;

    // The choice's "choiceId", or the empty text.
    QString id() const { return choice.id(); }
    bool operator==(const FileChoiceChange&) const = default;
};

} // namespace sorvel
