#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>
#include <optional>

namespace sorvel {

// One photo the learner picked for a chat message.
struct ChatImageSelection {
    static constexpr qsizetype maximumImagesPerMessage = 6;
    static constexpr qsizetype maximumBytes = 10 * 1024 * 1024;

    QByteArray data;
    // Shown as the attachment's label.
    QString fileName;
    // The MIME type the picker determined for the bytes.
    QString contentType;

    // The image type the first bytes announce (PNG, JPEG, GIF, WebP); nothing for anything else.
    static std::optional<QString> detectMimeType(const QByteArray& data);
    // Throws SorvelError::validation with the sentence to show: a type we do not take, no bytes,
    // more than 10 MB, or bytes of another type than declared.
    void validate() const;

    bool operator==(const ChatImageSelection&) const = default;
};

// The display URL of a chat photo, when we may load it: https, or plain http to this machine when
// `allowsLoopbackHttp` (a development build, whose back end runs here). Nothing otherwise.
std::optional<QUrl> allowedChatImageURL(const QString& text, bool allowsLoopbackHttp);

} // namespace sorvel
