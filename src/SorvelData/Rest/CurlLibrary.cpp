#include "SorvelData/Rest/CurlLibrary.h"

#include "SorvelData/Rest/NetworkError.h"
#include "SorvelDomain/Foundation/Log.h"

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
    function = reinterpret_cast<Function*>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

std::optional<CurlLibrary> CurlLibrary::open(const char* fileName)
{
    void* library = dlopen(fileName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        logUnavailable(fileName, QString::fromLocal8Bit(dlerror()));
        return std::nullopt;
    }
    CurlLibrary curl;
    decltype(&curl_global_init) globalInit = nullptr;
    const bool complete = resolve(library, "curl_global_init", globalInit)
        && resolve(library, "curl_easy_init", curl.easy_init) && resolve(library, "curl_easy_setopt", curl.easy_setopt)
        && resolve(library, "curl_easy_getinfo", curl.easy_getinfo)
        && resolve(library, "curl_easy_strerror", curl.easy_strerror)
        && resolve(library, "curl_easy_cleanup", curl.easy_cleanup) && resolve(library, "curl_multi_init", curl.multi_init)
        && resolve(library, "curl_multi_add_handle", curl.multi_add_handle)
        && resolve(library, "curl_multi_remove_handle", curl.multi_remove_handle)
        && resolve(library, "curl_multi_perform", curl.multi_perform) && resolve(library, "curl_multi_poll", curl.multi_poll)
        && resolve(library, "curl_multi_wakeup", curl.multi_wakeup)
        && resolve(library, "curl_multi_info_read", curl.multi_info_read)
        && resolve(library, "curl_multi_cleanup", curl.multi_cleanup) && resolve(library, "curl_share_init", curl.share_init)
        && resolve(library, "curl_share_setopt", curl.share_setopt)
        && resolve(library, "curl_share_cleanup", curl.share_cleanup)
        && resolve(library, "curl_slist_append", curl.slist_append)
        && resolve(library, "curl_slist_free_all", curl.slist_free_all);
    if (!complete) {
        dlclose(library);
        logUnavailable(fileName, QStringLiteral("a function is missing"));
        return std::nullopt;
    }
    // Set up once, before the first handle exists, whichever thread gets here first.
    if (globalInit(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        logUnavailable(fileName, QStringLiteral("global set-up failed"));
        return std::nullopt;
    }
    return curl;
}

const CurlLibrary& CurlLibrary::shared()
{
    // libcurl's ABI name since 7.16.
    static const std::optional<CurlLibrary> library = open("libcurl.so.4");
    if (!library)
        throw NetworkError(NetworkError::Code::unknown, QStringLiteral("transport could not be initialised"));
    return *library;
}

} // namespace sorvel
