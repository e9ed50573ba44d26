/*
 * Resolves a figure address along two routes that meet in one decoder: the text of a data address
 * passes a strict Base64 check, while a web address passes a scheme check, a fetch and a check of
 * the reply. Failures handled here come back as an empty optional, so the caller cannot tell a
 * refused address from unreadable bytes. Cancellation is the exception and travels on to the
 * caller. Loading changes no member.
 */
#include "SorvelFeatureDocuments/Occlusion/OcclusionFigureImageLoader.h"

#include "SorvelDesignSystemCore/FeatureLog/FeatureLog.h"
#include "SorvelDomain/Core/UrlFetching.h"
#include "SorvelDomain/Foundation/Error.h"
#include "SorvelDomain/Foundation/LoopbackHost.h"

#include <QBuffer>
#include <QImageReader>
#include <QUrl>

namespace sorvel {

namespace {

const QString failedEvent = QStringLiteral("occlusion.figure-image.failed");

} // namespace

OcclusionFigureImageLoader::OcclusionFigureImageLoader(std::shared_ptr<UrlFetching> fetcher, bool allowsLoopbackHttp)
    : fetcher_(std::move(fetcher)), allowsLoopbackHttp_(allowsLoopbackHttp)
{
}

std::optional<QByteArray> OcclusionFigureImageLoader::strictBase64(const QByteArray& text)
{
    // Five characters fail here at once. Empty text passes this check and the later ones, and
    // gives empty bytes rather than no value.
    if (text.size() % 4 != 0)
        return std::nullopt;
    qsizetype padding = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '=') {
            ++padding;
            continue;
        }
        const bool alphabet = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' ||
                              c == '/';
        // After the first "=" a further letter is refused, so "ab=c" fails at "c" and padding can
        // stand only at the end.
        if (!alphabet || padding > 0)
            return std::nullopt;
    }
    // "a===" is a whole quad and passes the loop, but its three padding signs are more than Base64
    // ever needs.
    if (padding > 2)
        return std::nullopt;
    auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
    // Stray bits in the last character ("nYt=" for "nYs=") mean the text is no canonical encoding.
    if (!decoded || (*decoded).toBase64() != text)
        return std::nullopt;
    return *decoded;
}

std::optional<QImage> OcclusionFigureImageLoader::decode(const QByteArray& bytes)
{
    // Declared before the reader, which keeps a pointer to it, so the buffer is destroyed after
    // the reader.
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the picture's metadata. A photo stored sideways therefore
    // comes out upright, with width and height swapped.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        return std::nullopt;
    return image;
}

std::optional<QImage> OcclusionFigureImageLoader::load(const QString& address) const
{
    if (address.startsWith(QLatin1String("data:"))) {
        const qsizetype comma = address.indexOf(u',');
        // Without a comma there is no payload, and the address falls through to the URL checks,
        // which refuse it for its missing host or its scheme.
        if (comma >= 0) {
            // The media type before the comma is not read. A character outside Latin-1 becomes "?"
            // in toLatin1, which the alphabet check then refuses.
            const auto bytes = strictBase64(address.mid(comma + 1).toLatin1());
            return bytes ? decode(*bytes) : std::nullopt;
        }
    }
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    const QString scheme = url.scheme().toLower();
    const bool allowed = scheme == u"https" || (scheme == u"http" && allowsLoopbackHttp_ && isLoopbackHost(url.host()));
    if (!allowed) {
        FeatureLog::warn(failedEvent, {{QStringLiteral("error"), QStringLiteral("address not allowed")},
                                       {QStringLiteral("scheme"), scheme}});
        return std::nullopt;
    }
    if (!fetcher_)
        return std::nullopt;
    UrlFetching::Reply reply;
    try {
        reply = fetcher_->get(url);
    } catch (const CancellationError&) {
        // Caught ahead of the general handler so that a cancelled load is neither logged as a
        // failure nor taken for a missing picture.
        throw;
    } catch (const std::exception& error) {
        FeatureLog::warn(failedEvent, FeatureLog::errorFields(error));
        return std::nullopt;
    }
    // Both ends of the 2xx range count as success, and a body of exactly maximumBytes still
    // passes.
    if (reply.statusCode < 200 || reply.statusCode > 299 || reply.body.size() > maximumBytes) {
        FeatureLog::warn(failedEvent, {{QStringLiteral("httpStatus"), QString::number(reply.statusCode)},
                                       {QStringLiteral("bytes"), QString::number(reply.body.size())}});
        return std::nullopt;
    }
    return decode(reply.body);
}

} // namespace sorvel
