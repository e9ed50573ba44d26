#pragma once

#include <QByteArray>
#include <QImage>
#include <QMetaType>

class QMimeData;

namespace sorvel {

// An image on the clipboard, taken as it was put there so that nothing is decoded on the GUI thread:
// the encoded bytes of the first image format offered (another program's copy), else the image
// itself when the clipboard holds one decoded already (a copy in this app). Cheap to copy.
struct PastedImage {
    QByteArray encoded{};
    QImage image{};

    bool isEmpty() const { return encoded.isEmpty() && image.isNull(); }
    // Whether `data` offers an image, by its formats alone.
    static bool isOfferedBy(const QMimeData* data);
    // What `data` holds of an image; empty when none. Reads the bytes, decodes nothing.
    static PastedImage from(const QMimeData* data);
    // The image, decoded from its bytes when it came encoded; null when they are no image. Blocks:
    // for the worker pool.
    QImage decoded() const;
};

} // namespace sorvel

Q_DECLARE_METATYPE(sorvel::PastedImage)
