/*
 * Decides which images a chat message may carry and which addresses a chat image may be shown
 * from. detectMimeType() judges by the leading bytes alone, and validate() uses it to hold a
 * selection's declared type against its data. allowedChatImageURL() works apart from both.
 */
#include "SorvelFeatureChat/Images/ChatImageSelection.h"

#include "SorvelDomain/Core/SorvelError.h"

#include <QCoreApplication>

namespace sorvel {

namespace {

QString unsupportedTypeSentence()
{
    return QCoreApplication::translate("Chat", "Use a PNG, JPEG, WebP, or GIF image.");
}

bool isAcceptedType(const QString& type)
{
    return type == u"image/png" || type == u"image/jpeg" || type == u"image/webp" || type == u"image/gif";
}

} // namespace

std::optional<QString> ChatImageSelection::detectMimeType(const QByteArray& data)
{
    // Only the signature is read, so a damaged image with an intact start still gets its type.
    if (data.startsWith("\x89PNG"))
        return QStringLiteral("image/png");
    if (data.startsWith("\xFF\xD8\xFF"))
        return QStringLiteral("image/jpeg");
    if (data.startsWith("GIF87a") || data.startsWith("GIF89a"))
        return QStringLiteral("image/gif");
    // Other formats, such as WAV, start with RIFF too, so bytes 8 to 11 must say WEBP.
    if (data.size() >= 12 && data.startsWith("RIFF") && data.mid(8, 4) == "WEBP")
        return QStringLiteral("image/webp");
    return std::nullopt;
}

void ChatImageSelection::validate() const
{
    if (!isAcceptedType(contentType))
        throw SorvelError::validation(unsupportedTypeSentence());
    if (data.isEmpty())
        throw SorvelError::validation(QCoreApplication::translate("Chat", "The selected image is empty."));
    // Exactly 10,485,760 bytes still pass.
    if (data.size() > maximumBytes)
        throw SorvelError::validation(QCoreApplication::translate("Chat", "The selected image is larger than 10 MB."));
    if (detectMimeType(data) != contentType)
        throw SorvelError::validation(unsupportedTypeSentence());
}

std::optional<QUrl> allowedChatImageURL(const QString& text, bool allowsLoopbackHttp)
{
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return url;
    const QString host = url.host();
    // QUrl gives an IPv6 host without brackets, so ::1 is compared bare. Whole hosts are compared:
    // a longer name starting with localhost fails.
    const bool loopback = host.compare(u"localhost", Qt::CaseInsensitive) == 0 || host == u"127.0.0.1" || host == u"::1";
    if (scheme == u"http" && allowsLoopbackHttp && loopback)
        return url;
    return std::nullopt;
}

} // namespace sorvel
