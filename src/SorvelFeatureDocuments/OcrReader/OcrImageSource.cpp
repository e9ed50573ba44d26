/*
 * Decides which addresses may be fetched and decodes the reply into an image. fetch asks accepts
 * before it uses the transport, so a refused address causes no request.
 */
#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"

#include "SorvelDomain/Core/UrlFetching.h"

#include <QBuffer>
#include <QImageReader>


namespace sorvel {

bool OcrImageSource::accepts(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    const QString host = url.host().toLower();
    // QUrl::host gives an IPv6 address without its brackets, hence the bare "::1".
    return scheme == u"http" && allowsLoopbackHttp && (host == u"localhost" || host == u"127.0.0.1" || host == u"::1");
}

QImage OcrImageSource::fetch(const QUrl& url) const
{
    if (!fetcher || !accepts(url))
        return {};
    const UrlFetching::Reply reply = fetcher->get(url);
    if (reply.statusCode < 200 || reply.statusCode > 299)
        return {};
    QBuffer buffer;
    buffer.setData(reply.body);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // Applies the orientation stored in the image's metadata, so a photo taken sideways comes out
    // upright.
    reader.setAutoTransform(true);
    return reader.read();
}

} // namespace sorvel
