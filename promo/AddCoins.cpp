/*
 * Joins the portal setting and the run's numbers into a report address, then hands it to the
 * sender through a shared static.
 */
#include "promo/AddCoins.h"

#include "promo/PromoSettings.h"
#include "promo/SendToWeb.h"
#include "root/NumberText.h"

std::string AddCoins::newURL;

std::string AddCoins::reportAddress(const std::string& portal, double level, double score,
                                    double gameId) {
    // The slash is added here, so a portal ending in one yields "//api/".
    return portal + "/api/" + NumberText::of(gameId) + "/?level=" + NumberText::of(level) +
           "&score=" + NumberText::of(score);
}

void AddCoins::sendMessagetoURL(double level, double score, double gameId) {
    newURL =
        reportAddress(PromoSettings::server("scorePortal", "score report"), level, score, gameId);
    // Takes no address, so newURL must already be set.
    SendToWeb::securityInfo();
}
