#pragma once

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
};

} // namespace sorvel
