/*
 * Starts one GET of AddCoins::newURL, which must be built before the call; permission is asked
 * first, even when no HTTP service is there.
 */
#include "promo/SendToWeb.h"

#include <iostream>

#include "engine/app/Services.h"
#include "engine/net/DomainPermission.h"
#include "engine/net/Http.h"
#include "promo/AddCoins.h"

void SendToWeb::securityInfo() {
    engine::DomainPermission::allowDomain(AddCoins::newURL);
    engine::Http* http = engine::Services::get().http;
    if (!http) {
        std::cerr << "score report: no HTTP service, the report is not sent\n";
        return;
    }
    http->getText(AddCoins::newURL, nullptr, nullptr);
}
