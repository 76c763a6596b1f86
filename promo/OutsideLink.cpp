/*
 * Hands an address to the platform's opener for a new window, or reports that there is no opener.
 */
#include "promo/OutsideLink.h"

#include <iostream>

#include "engine/app/Services.h"
#include "engine/net/UrlOpener.h"

void OutsideLink::open(const std::string& url, const std::string& owner) {
    engine::UrlOpener* urls = engine::Services::get().urls;
    if (!urls) {
        std::cerr << owner << ": no way to open \"" << url << "\"\n";
        return;
    }
    urls->open(url, "_blank");
}
