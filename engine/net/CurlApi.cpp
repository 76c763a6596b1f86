#include "engine/net/CurlApi.h"

#include "engine/io/SharedLibrary.h"

namespace engine {

const CurlApi* CurlApi::get(std::string* why) {
    return SharedLibrary::table<CurlApi>(
        "libcurl.so.4",  // the libcurl whose interface curl.h declares
        [](SharedLibrary& lib, CurlApi& a) {
            return lib.find("curl_global_init", a.global_init) &&
                   lib.find("curl_easy_init", a.easy_init) &&
                   lib.find("curl_easy_setopt", a.easy_setopt) &&
                   lib.find("curl_easy_getinfo", a.easy_getinfo) &&
                   lib.find("curl_easy_strerror", a.easy_strerror) &&
                   lib.find("curl_easy_cleanup", a.easy_cleanup) &&
                   lib.find("curl_multi_init", a.multi_init) &&
                   lib.find("curl_multi_add_handle", a.multi_add_handle) &&
                   lib.find("curl_multi_remove_handle", a.multi_remove_handle) &&
                   lib.find("curl_multi_perform", a.multi_perform) &&
                   lib.find("curl_multi_poll", a.multi_poll) &&
                   lib.find("curl_multi_info_read", a.multi_info_read) &&
                   lib.find("curl_multi_cleanup", a.multi_cleanup) &&
                   a.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        },
        "http: no transfers", why);
}

}  // namespace engine
