#pragma once
#include <curl/curl.h>

#include <string>

namespace engine {

// The functions of libcurl the game calls, found in the library when the first transfer starts
// rather than bound at launch: libcurl and the TLS, name and directory libraries under it are a
// quarter of what the dynamic loader binds, and the title needs none of them. The names are
// libcurl's own without the prefix, and each behaves as the libcurl function of its name.
struct CurlApi {
    CURLcode (*global_init)(long flags) = nullptr;
    CURL* (*easy_init)() = nullptr;
    CURLcode (*easy_setopt)(CURL* easy, CURLoption option, ...) = nullptr;
    CURLcode (*easy_getinfo)(CURL* easy, CURLINFO info, ...) = nullptr;
    const char* (*easy_strerror)(CURLcode code) = nullptr;
    void (*easy_cleanup)(CURL* easy) = nullptr;
    CURLM* (*multi_init)() = nullptr;
    CURLMcode (*multi_add_handle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multi_remove_handle)(CURLM* multi, CURL* easy) = nullptr;
    CURLMcode (*multi_perform)(CURLM* multi, int* running) = nullptr;
    CURLMcode (*multi_poll)(CURLM* multi, struct curl_waitfd extra[], unsigned int extraCount,
                            int timeoutMs, int* ready) = nullptr;
    CURLMsg* (*multi_info_read)(CURLM* multi, int* left) = nullptr;
    CURLMcode (*multi_cleanup)(CURLM* multi) = nullptr;

    // The table, libcurl opened and initialised at the first call (from any thread, once);
    // nullptr when the library or one of the functions is missing, which is said once on
    // stderr. `why`, when given, receives the reason then.
    static const CurlApi* get(std::string* why = nullptr);
};

}  // namespace engine
