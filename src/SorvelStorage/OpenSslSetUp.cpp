#include "SorvelStorage/OpenSslSetUp.h"

#include <dlfcn.h>
#include <openssl/crypto.h>

namespace sorvel {

void setUpOpenSslForTheProcess()
{
    static const bool setUp = [] {
        // The library libcurl and the digest open under the same name; it stays loaded.
        void* library = dlopen("libcrypto.so.3", RTLD_NOW | RTLD_LOCAL);
        const auto initialise = library ? reinterpret_cast<decltype(&OPENSSL_init_crypto)>(dlsym(library, "OPENSSL_init_crypto"))
                                        : nullptr;
        return initialise && initialise(OPENSSL_INIT_NO_ATEXIT, nullptr) == 1;
    }();
    (void)setUp;
}

} // namespace sorvel
