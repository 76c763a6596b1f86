#pragma once
#include <curl/curl.h>

#include <string>

namespace engine {

// The functions of libcurl the game calls, found in the library when the first transfer starts
// rather than bound at launch: libcurl and the TLS, name and directory libraries under it are a
// quarter of what the dynamic loader binds, and the title needs none of them. The names are
// libcurl's own without the prefix, each typed after its declaration in curl.h.
struct CurlApi {
    decltype(&curl_global_init) global_init = nullptr;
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
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;

    // The table, libcurl opened and initialised at the first call (from any thread, once);
    // nullptr when the library or one of the functions is missing, which is said once on
    // stderr. `why`, when given, receives the reason then.
    static const CurlApi* get(std::string* why = nullptr);
};

}  // namespace engine
