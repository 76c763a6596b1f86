/*
 * Checks the form of ad-unit ids and picks the ad library for a setting. The check covers digits
 * and lengths and leaves the prefix text open; the choice falls back to the library that does
 * nothing, so the caller gets an object for every setting.
 */
#include "engine/ads/AdNetwork.h"

#include <cctype>
#include <iostream>

#include "engine/ads/DemoAds.h"
#include "engine/ads/UnsupportedAds.h"

namespace engine {

namespace {
bool allDigits(const std::string& s, size_t from, size_t count) {
    if (from + count > s.size()) return false;
    for (size_t i = from; i < from + count; ++i)
        if (!std::isdigit(static_cast<unsigned char>(s[i]))) return false;
    return true;
}
}  // namespace

bool AdNetwork::isWellFormedUnitId(const std::string& id) {
    constexpr size_t kPublisher = 16, kUnit = 10;
    size_t slash = id.find('/');
    // At least one prefix character must stand before the 16 digits, so 17 is the lowest slash
    // index that passes. This also keeps publisher - 1 from wrapping below zero.
    if (slash == std::string::npos || slash < kPublisher + 1) return false;
    size_t publisher = slash - kPublisher;
    return allDigits(id, publisher, kPublisher) &&
           !std::isdigit(static_cast<unsigned char>(id[publisher - 1])) &&
           id.size() == slash + 1 + kUnit && allDigits(id, slash + 1, kUnit);
}

std::unique_ptr<AdNetwork> makeAds(const std::string& setting,
                                   const std::shared_ptr<Stage>& stage) {
    if (setting == "demo") return std::make_unique<DemoAds>(stage);
    if (!setting.empty() && setting != "none" && setting != "unsupported")
        std::cerr << "vellamunt: unknown ads setting '" << setting
                  << "' (use demo or none): no ads\n";
    return std::make_unique<UnsupportedAds>();
}

}  // namespace engine
