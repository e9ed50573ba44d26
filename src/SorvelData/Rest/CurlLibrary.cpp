/*
 * Loads libcurl at run time and hands out a table of its functions. Loading, looking up the
 * functions and the global set-up must all succeed, in that order, before a caller gets the table.
 * A failure in open is logged and returned as nothing, which shared turns into NetworkError.
 */
#include "SorvelData/Rest/CurlLibrary.h"

#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Foundation/Log.h"
#include "SorvelStorage/OpenSslSetUp.h"

#include <dlfcn.h>

namespace sorvel {

namespace {

void logUnavailable(const char* fileName, const QString& reason)
{
    Log::error(QStringLiteral("transport.library.unavailable"),
               {{QStringLiteral("library"), QString::fromLocal8Bit(fileName)}, {QStringLiteral("reason"), reason}});
}

template <typename Function>
bool resolve(void* library, const char* name, Function*& function)
{
    // The type comes from curl's header through the member; only the name is checked at run time.
    function = reinterpret_cast<Function*>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

std::optional<CurlLibrary> CurlLibrary::open(const char* fileName)
{
    // libcurl's global set-up sets OpenSSL up: the process's own set-up comes first.
    setUpOpenSslForTheProcess();
    // RTLD_NOW binds the library's functions here, so an unresolved one fails this call and not a
    // later transfer.
    void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        // dlerror forgets its message once read, so it is read once and before any other dl call.
        logUnavailable(fileName, QString::fromLocal8Bit(dlerror()));
        return std::nullopt;
    }
    CurlLibrary curl;
    decltype(&curl_global_init) global_init = nullptr;
    // Each member under libcurl's name for it.
#define SORVEL_CURL_RESOLVE(function) resolve(library, "curl_" #function, curl.function)
    // For easy_init the macro looks up "curl_easy_init" and fills curl.easy_init. The chain stops
    // at the first missing function, leaving the later members null.
    const bool complete = resolve(library, "curl_global_init", global_init) && SORVEL_CURL_RESOLVE(easy_init)
        && SORVEL_CURL_RESOLVE(easy_setopt) && SORVEL_CURL_RESOLVE(easy_getinfo) && SORVEL_CURL_RESOLVE(easy_strerror)
        && SORVEL_CURL_RESOLVE(easy_cleanup) && SORVEL_CURL_RESOLVE(multi_init) && SORVEL_CURL_RESOLVE(multi_add_handle)
        && SORVEL_CURL_RESOLVE(multi_remove_handle) && SORVEL_CURL_RESOLVE(multi_perform) && SORVEL_CURL_RESOLVE(multi_poll)
        && SORVEL_CURL_RESOLVE(multi_wakeup) && SORVEL_CURL_RESOLVE(multi_info_read) && SORVEL_CURL_RESOLVE(multi_cleanup)
        && SORVEL_CURL_RESOLVE(share_init) && SORVEL_CURL_RESOLVE(share_setopt) && SORVEL_CURL_RESOLVE(share_cleanup)
        && SORVEL_CURL_RESOLVE(slist_append) && SORVEL_CURL_RESOLVE(slist_free_all);
#undef SORVEL_CURL_RESOLVE
    if (!complete) {
        // The pointers found so far dangle from here on; they go away with the local table.
        dlclose(library);
        logUnavailable(fileName, QStringLiteral("a function is missing"));
        return std::nullopt;
    }
    // Before the first handle exists.
    if (global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        logUnavailable(fileName, QStringLiteral("global set-up failed"));
        return std::nullopt;
    }
    return curl;
}

const CurlLibrary& CurlLibrary::shared()
{
    // libcurl's ABI name since 7.16.
    static const std::optional<CurlLibrary> library = open("libcurl.so.4");
    // A failed open is kept like a successful one: later calls throw again without another attempt
    // to load.
    if (!library)
        throw NetworkError(NetworkError::Code::unknown, QStringLiteral("transport could not be initialised"));
    return *library;
}

} // namespace sorvel
