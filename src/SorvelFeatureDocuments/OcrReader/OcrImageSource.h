#pragma once

#include <QImage>
#include <QUrl>
#include <memory>

namespace sorvel {

class UrlFetching;

// Where My copy's and the saved exhibits' images come from: signed URLs fetched through the app's
// transport, https only (plain http to this machine only in a development build).
struct OcrImageSource {
    std::shared_ptr<UrlFetching> fetcher{};
    bool allowsLoopbackHttp = false;

    bool accepts(const QUrl& url) const;
    // Fetches and decodes the image; a null image for a refused address, a reply other than 2xx or
    // bytes that are no image. Blocks: on the worker pool only.
    QImage fetch(const QUrl& url) const;
};

} // namespace sorvel
