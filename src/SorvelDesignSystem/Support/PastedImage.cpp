#include "SorvelDesignSystem/Support/PastedImage.h"

#include <QImageReader>
#include <QMimeData>

namespace sorvel {

namespace {

const QString decodedFormat = QStringLiteral("application/x-qt-image");

// The image formats `data` offers that an image reader takes, in its order.
QStringList encodedFormats(const QMimeData& data)
{
    const QList<QByteArray> readable = QImageReader::supportedMimeTypes();
    QStringList formats;
    for (const QString& format : data.formats())
        if (format.startsWith(QLatin1String("image/")) && readable.contains(format.toLatin1()))
            formats << format;
    return formats;
}

} // namespace

bool PastedImage::isOfferedBy(const QMimeData* data)
{
    return data && (data->formats().contains(decodedFormat) || !encodedFormats(*data).isEmpty());
}

PastedImage PastedImage::from(const QMimeData* data)
{
    if (!data)
        return {};
    for (const QString& format : encodedFormats(*data))
        if (QByteArray bytes = data->data(format); !bytes.isEmpty())
            return {.encoded = std::move(bytes)};
    // Only an image put on the clipboard in this process comes decoded; asking a platform's
    // clipboard for one would decode it here.
    if (data->formats().contains(decodedFormat))
        return {.image = qvariant_cast<QImage>(data->imageData())};
    return {};
}

QImage PastedImage::decoded() const
{
    if (!image.isNull() || encoded.isEmpty())
        return image;
    return QImage::fromData(encoded);
}

} // namespace sorvel
