#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <memory>

namespace sorvel {

// SHA-256 over bytes fed in pieces, for whole files (uploads, the staging copy, the PDF cache).
// It runs on the system's crypto library, whose processor paths hash about ten times faster than
// Qt's portable code: a 64 MiB textbook spent most of its upload being hashed. Short texts keep
// QCryptographicHash. One hasher per thread; not copyable.
class Sha256Stream {
public:
    Sha256Stream();
    ~Sha256Stream();
    Sha256Stream(const Sha256Stream&) = delete;
    Sha256Stream& operator=(const Sha256Stream&) = delete;

    void addData(QByteArrayView bytes);
    // The 32-byte digest of everything added; the hasher starts over afterwards.
    QByteArray result();

private:
    struct Context;
    std::unique_ptr<Context> context_;
};

} // namespace sorvel
