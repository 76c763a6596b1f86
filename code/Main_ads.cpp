// The ad network: its set-up at start, the banner, and the interstitials at the end of a run.
#include "code/Main.h"
#include "engine/ads/AdNetwork.h"
#include "engine/app/Services.h"
#include "engine/app/Settings.h"

namespace {
// Runs the ads through flags and events. adBlock sets the keys, registers the listeners and asks
// for a first interstitial; showInterstitial then shows a loaded one, or leaves a flag that makes
// onAdReceived show it on arrival. adsExiste remembers that a banner is up, so it can be hidden
// and restored around an interstitial.
bool supported(engine::AdNetwork* ads) { return ads && ads->isSupported(); }
}  // namespace

void Main::adBlock() {
    if (!supported(adNetwork)) return;
    auto* settings = engine::Services::get().settings;
    // Without a settings service each key is an empty string, and setKeys is still called.
    auto unit = [&](const char* key) { return settings ? settings->get(key) : std::string(); };
    if (TYPE_DEVICE == ANDROID_DEVICE)
        adNetwork->setKeys(unit("adUnitAndroidBanner"), unit("adUnitAndroidInterstitial"));
    else
        adNetwork->setKeys(unit("adUnitIosBanner"), unit("adUnitIosInterstitial"));
    using engine::AdEvent::INTERSTITIAL_DISMISSED;
    using engine::AdEvent::INTERSTITIAL_PRESENTED;
    using engine::AdEvent::INTERSTITIAL_RECEIVED;
    using engine::AdEvent::LEAVE_APPLICATION;
    adNetwork->addEventListener(INTERSTITIAL_RECEIVED, "onAdReceived",
                                [this](engine::Event&) { onAdReceived(); });
    adNetwork->addEventListener(LEAVE_APPLICATION, "onLeave",
                                [this](engine::Event&) { onLeave(); });
    adNetwork->addEventListener(INTERSTITIAL_PRESENTED, "onInterstitialOnScreen",
                                [this](engine::Event&) { onInterstitialOnScreen(); });
    adNetwork->addEventListener(INTERSTITIAL_DISMISSED, "onInterstitialClosed",
                                [this](engine::Event&) { onInterstitialClosed(); });
    // The request follows the listeners, so its received event cannot come before there is a
    // handler.
    adNetwork->loadInterstitial();
}

void Main::addAds() {
    // showSelect and openPause both call this each time they run; only the first successful call
    // puts up the banner.
    if (!supported(adNetwork) || adsExiste) return;
    adsExiste = true;
    adNetwork->showBanner(engine::BannerSize::Adaptive, engine::BannerPosition::BottomCenter);
}

void Main::showInterstitial() {
    if (!canShowInterstitial || !supported(adNetwork)) return;
    // Spent before showing: further calls do nothing until the flag is set again.
    canShowInterstitial = false;
    if (adNetwork->isInterstitialReady()) {
        adNetwork->showInterstitial();
    } else {
        // Set before the request, in case the ad arrives during the call.
        showInterstitialAfterLoad = true;
        adNetwork->loadInterstitial();
    }
}

void Main::onAdReceived() {
    // Preloads from adBlock and onInterstitialClosed arrive with the flag down and are just kept
    // ready.
    if (!showInterstitialAfterLoad) return;
    showInterstitialAfterLoad = false;
    adNetwork->showInterstitial();
}

void Main::onInterstitialOnScreen() {
    if (adsExiste) adNetwork->hideBanner();
}

void Main::onInterstitialClosed() {
    if (adsExiste)
        adNetwork->showBanner(engine::BannerSize::Adaptive, engine::BannerPosition::BottomCenter);
    adNetwork->loadInterstitial();
}

void Main::onLeave() { adNetwork->dispose(); }
