#pragma once

#include <QHash>
#include <QString>
#include <QUrl>
#include <mutex>

namespace sorvel {

// The https addresses of media the back end signed for this app, remembered as they are handed
// out, so that pages showing card HTML fetch the app's own media and nothing else (no tracking
// pixel of imported or generated HTML). An address counts by host, port and path; its query (the
// signature) may be written in any form. Process-wide and safe from any thread; the addresses used
// least recently are forgotten beyond `capacity` (a signed address lives an hour, and a page is
// signed again when it shows).
class SignedMediaAddresses {
public:
    static constexpr qsizetype capacity = 20000;

    static SignedMediaAddresses& shared();

    // Addresses other than https are not remembered.
    void remember(const QUrl& url);
    bool contains(const QUrl& url) const;
    qsizetype size() const;

private:
    static QString key(const QUrl& url);

    mutable std::mutex mutex_;
    QHash<QString, quint64> lastUse_;
    quint64 uses_ = 0;
};

} // namespace sorvel
