#include "SorvelFeatureDocuments/OcrReader/OcrImageSource.h"


namespace sorvel {

bool OcrImageSource::accepts(const QUrl& url) const
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return true;
    const QString host = url.host().toLower();
    return scheme == u"http" && allowsLoopbackHttp && (host == u"localhost" || host == u"127.0.0.1" || host == u"::1");
}

} // namespace sorvel
