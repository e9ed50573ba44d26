#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>

namespace sorvel {

class UrlFetching;

// Turns a figure picture's address into the picture: a "data:" address with standard Base64
// after its first comma is decoded in place; any other address is downloaded, over https only
// (plain http to this machine when allowed, for a development back end), from a 2xx reply of at
// most `maximumBytes`. Anything else gives no picture; a failed download is logged. Blocks.
class OcclusionFigureImageLoader {
public:
    static constexpr qint64 maximumBytes = 20 * 1024 * 1024;

    OcclusionFigureImageLoader(std::shared_ptr<UrlFetching> fetcher, bool allowsLoopbackHttp);

    std::optional<QImage> load(const QString& address) const;

    // The bytes of strict standard Base64: only the alphabet, "=" padding at the end, whole quads,
    // and no stray bits in the last character.
    static std::optional<QByteArray> strictBase64(const QByteArray& text);
    static std::optional<QImage> decode(const QByteArray& bytes);

private:
    std::shared_ptr<UrlFetching> fetcher_;
    bool allowsLoopbackHttp_;
};

} // namespace sorvel
