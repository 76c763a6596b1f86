#include "promo/AddCoins.h"

#include <charconv>
#include <cmath>

#include "promo/PromoSettings.h"
#include "promo/SendToWeb.h"

namespace {

// Whole numbers in plain decimal digits (7062, 18, 0), never with an exponent; anything else
// in the shortest form that reads back the same.
std::string decimal(double value) {
    char text[64];
    const bool whole =
        std::isfinite(value) && value == std::trunc(value) && std::fabs(value) < 1e21;
    const auto result =
        whole ? std::to_chars(text, text + sizeof text, value, std::chars_format::fixed)
              : std::to_chars(text, text + sizeof text, value);
    return std::string(text, result.ptr);
}

}  // namespace

std::string AddCoins::newURL;

std::string AddCoins::reportAddress(const std::string& portal, double level, double score,
                                    double gameId) {
    return portal + "/api/" + decimal(gameId) + "/?level=" + decimal(level) +
           "&score=" + decimal(score);
}

void AddCoins::sendMessagetoURL(double level, double score, double gameId) {
    newURL =
        reportAddress(PromoSettings::server("scorePortal", "score report"), level, score, gameId);
    SendToWeb::securityInfo();
}
