#include "code/GameSettings.h"

#include "engine/app/Settings.h"

void GameSettings::addDefaults(engine::Settings& s) {
    s.setDefault("feedServer", "https://promo.vellamunt.example");
    s.setDefault("scorePortal", "https://scores.vellamunt.example");
    s.setDefault("socialPage", "https://social.vellamunt.example/vellamunt");
    s.setDefault("publisherName", "VellamuntGames");
    s.setDefault("appStoreHost", "apps.vellamunt.example");
    s.setDefault("developerName", "vellamunt-games");
    // The platform the build stands for: its ad units, store links and promotion entries.
    s.setDefault("deviceType", "android");
    s.setChoices("deviceType", {"android", "ios"});
    s.setDefault("ads", "none");
    s.setChoices("ads", {"none", "demo"});
    // Ad-unit identifiers: the network's publisher prefix, a 16-digit publisher number, a slash
    // and a 10-digit unit number. These are placeholders until the ad account exists.
    s.setDefault("adUnitAndroidBanner", "app-pub-0000000000000000/1000000001");
    s.setDefault("adUnitAndroidInterstitial", "app-pub-0000000000000000/1000000002");
    s.setDefault("adUnitIosBanner", "app-pub-0000000000000000/1000000003");
    s.setDefault("adUnitIosInterstitial", "app-pub-0000000000000000/1000000004");
    s.setDefault("font", "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf");
    s.setDefault("fontBold", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf");
}
