/*
 * Computes SHA-256 over data fed in pieces, through libcrypto functions looked up at run time, or
 * through QCryptographicHash when these cannot be had. The function table is resolved once per
 * process and shared, while each stream owns its own context. A stream picks its engine when
 * constructed and keeps it, so pieces of one digest never mix engines. Taking the result also
 * readies the stream for the next digest.
 */
#include "SorvelStorage/ContentDigest.h"

#include "SorvelDomain/Foundation/Log.h"
#include "SorvelStorage/OpenSslSetUp.h"

#include <QCryptographicHash>

#include <dlfcn.h>
#include <openssl/evp.h>

#include <optional>

namespace sorvel {

namespace {

// The crypto library is opened at the first file hashed, not linked: the program starts without it
// (the transport loads it with libcurl later anyway).
struct CryptoLibrary {
    decltype(&EVP_MD_CTX_new) newContext = nullptr;
    decltype(&EVP_MD_CTX_free) freeContext = nullptr;
    decltype(&EVP_sha256) sha256 = nullptr;
    decltype(&EVP_DigestInit_ex) init = nullptr;
    decltype(&EVP_DigestUpdate) update = nullptr;
    decltype(&EVP_DigestFinal_ex) final = nullptr;

    static std::optional<CryptoLibrary> open(const char* fileName)
    {
        void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
        CryptoLibrary crypto;
        // Yields false when the library did not open, so the chain below stops at its first name
        // and both failures end in the same log entry.
        const auto resolve = [&](const char* name, auto& function) {
            function = library ? reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name))
                               : nullptr;
            return function != nullptr;
        };
        if (resolve("EVP_MD_CTX_new", crypto.newContext) && resolve("EVP_MD_CTX_free", crypto.freeContext) &&
            resolve("EVP_sha256", crypto.sha256) && resolve("EVP_DigestInit_ex", crypto.init) &&
            resolve("EVP_DigestUpdate", crypto.update) && resolve("EVP_DigestFinal_ex", crypto.final))
            return crypto;
        // Qt's own code gives the same digests, only slower.
        Log::error(QStringLiteral("storage.digest.library.unavailable"),
                     {{QStringLiteral("library"), QString::fromLatin1(fileName)},
                      {QStringLiteral("reason"), library ? QStringLiteral("a function is missing")
                                                          : QString::fromLocal8Bit(dlerror())}});
        if (library)
            dlclose(library);
        return std::nullopt;
    }

    static const CryptoLibrary* shared()
    {
        // The outcome is kept, failure included: a library that did not open is logged once and
        // not tried again. On success the handle is never closed, which keeps the function
        // pointers valid.
        static const std::optional<CryptoLibrary> library = [] {
            // Has to precede the first digest call, since OpenSSL initialises itself with its
            // defaults on first use.
            setUpOpenSslForTheProcess();
            return open("libcrypto.so.3");
        }();
        return library ? &*library : nullptr;
    }
};

} // namespace

struct Sha256Stream::Context {
    const CryptoLibrary* crypto = CryptoLibrary::shared();
    EVP_MD_CTX* digest = nullptr;
    std::optional<QCryptographicHash> fallback;

    Context()
    {
        if (crypto) {
            digest = crypto->newContext();
            if (digest && start())
                return;
            Log::error(QStringLiteral("storage.digest.start.failed"), {});
        }
        // Reached without the library, without a context or after a failed start. A filled
        // `fallback` is what the other methods test, so it takes precedence even if `digest` was
        // allocated.
        fallback.emplace(QCryptographicHash::Sha256);
    }
    ~Context()
    {
        if (digest)
            crypto->freeContext(digest);
    }
    bool start() { return crypto->init(digest, crypto->sha256(), nullptr) == 1; }
};

Sha256Stream::Sha256Stream() : context_(std::make_unique<Context>()) {}

Sha256Stream::~Sha256Stream() = default;

void Sha256Stream::addData(QByteArrayView bytes)
{
    if (context_->fallback) {
        context_->fallback->addData(bytes);
        return;
    }
    if (context_->crypto->update(context_->digest, bytes.data(), std::size_t(bytes.size())) != 1)
        throw std::bad_alloc(); // the library fails only when it cannot allocate
}

QByteArray Sha256Stream::result()
{
    if (context_->fallback) {
        const QByteArray out = context_->fallback->result();
        context_->fallback->reset();
        return out;
    }
    // Sized for the largest digest OpenSSL offers, then cut to the reported length: 64 bytes down
    // to 32 for SHA-256.
    QByteArray out(EVP_MAX_MD_SIZE, Qt::Uninitialized);
    unsigned int length = 0;
    // A finalised context takes no more data until it is initialised again, hence the new start
    // before returning.
    if (context_->crypto->final(context_->digest, reinterpret_cast<unsigned char*>(out.data()), &length) != 1 ||
        !context_->start())
        throw std::bad_alloc();
    out.truncate(qsizetype(length));
    return out;
}

} // namespace sorvel
