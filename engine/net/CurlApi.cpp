/*
 * Opens libcurl at run time and keeps a table of its functions, which callers reach through
 * CurlApi::get(). The first call looks up each function, then initialises libcurl through the
 * table itself. The outcome, good or bad, is kept, so later calls only read it.
 */
#include "engine/net/CurlApi.h"

#include <iostream>

#include "engine/net/SharedLibrary.h"

namespace engine {
namespace {

// The libcurl whose interface curl.h declares.
constexpr const char* kSoname = "libcurl.so.4";

struct Loaded {
    CurlApi api;
    std::string error;  // "" when the table is whole
};

Loaded open() {
    Loaded out;
    SharedLibrary lib(kSoname);
    CurlApi& a = out.api;
    // The chain stops at the first lookup that fails, so lib.error() is read right after that
    // failure.
    const bool whole = lib.loaded() && lib.find("curl_global_init", a.global_init) &&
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
                       lib.find("curl_multi_cleanup", a.multi_cleanup);
    if (!whole) {
        out.error = lib.error();
    } else if (a.global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        out.error = std::string(kSoname) + " would not initialise";
    }
    return out;
}

}  // namespace

const CurlApi* CurlApi::get(std::string* why) {
    // Initialised once even when several threads arrive together. A failure is kept as well: it is
    // never retried.
    static const Loaded loaded = [] {
        Loaded l = open();
        if (!l.error.empty()) std::cerr << "http: no transfers: " << l.error << "\n";
        return l;
    }();
    // Assigned on success too, where it becomes empty.
    if (why != nullptr) *why = loaded.error;
    return loaded.error.empty() ? &loaded.api : nullptr;
}

}  // namespace engine
