#pragma once

#include <curl/curl.h>

#include <optional>

namespace sorvel {

// The libcurl functions the transport calls, looked up in the library when the first exchange
// needs it: the program does not link libcurl, so start-up pays neither for it nor for the TLS,
// Kerberos and LDAP libraries it pulls in, nor for its global set-up.
struct CurlLibrary {
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_share_init) share_init = nullptr;
    decltype(&curl_share_setopt) share_setopt = nullptr;
    decltype(&curl_share_cleanup) share_cleanup = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;

    // The functions of the library of that file name, once globally set up; nothing (logged) when
    // it cannot be loaded, lacks one of them or does not set up. The library stays loaded.
    static std::optional<CurlLibrary> open(const char* fileName);

    // The system's libcurl, opened by the first caller; throws NetworkError when it is unusable.
    static const CurlLibrary& shared();
};

} // namespace sorvel
