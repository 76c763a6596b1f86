#pragma once
#include <memory>
#include <string>

#include "engine/display/EventDispatcher.h"

namespace engine {

class Stage;

// Events of the ad library, sent on the ad network object between frames.
namespace AdEvent {
inline const std::string INTERSTITIAL_RECEIVED = "interstitialReceived";
inline const std::string INTERSTITIAL_PRESENTED = "interstitialPresented";
inline const std::string INTERSTITIAL_DISMISSED = "interstitialDismissed";
// The player followed an interstitial out of the app.
inline const std::string LEAVE_APPLICATION = "leaveApplication";
}  // namespace AdEvent

// Adaptive: as wide as the screen allows; Standard: the classic 320 x 50 strip.
enum class BannerSize { Adaptive, Standard };
enum class BannerPosition { BottomCenter, TopCenter };

// The ad network's device-side library as the game sees it. Ask isSupported() before anything
// else: where it is false every other call does nothing and no event ever comes.
class AdNetwork : public EventDispatcher {
public:
    // What the library has done so far, for the headless state dump.
    struct Counts {
        int32_t interstitialFetches = 0;  // loads started
        int32_t interstitialShows = 0;    // interstitials put on screen
        int32_t bannerShows = 0;          // times the banner was put on screen
    };

    ~AdNetwork() override = default;

    virtual bool isSupported() const = 0;
    // The two ad-unit ids of the device type, in the order the library takes them: the banner's
    // first, the interstitials' second.
    virtual void setKeys(const std::string& bannerUnit, const std::string& interstitialUnit) = 0;
    // Shows the banner, or shows it again after hideBanner.
    virtual void showBanner(BannerSize size = BannerSize::Adaptive,
                            BannerPosition position = BannerPosition::BottomCenter) = 0;
    virtual void hideBanner() = 0;
    // Fetches an interstitial in the background; INTERSTITIAL_RECEIVED follows when it is in.
    virtual void loadInterstitial() = 0;
    virtual bool isInterstitialReady() const = 0;
    // Puts the waiting interstitial on screen: INTERSTITIAL_PRESENTED follows, and
    // INTERSTITIAL_DISMISSED when the player closes it. Nothing happens when none is ready.
    virtual void showInterstitial() = 0;
    // Lets go of everything; later calls do nothing.
    virtual void dispose() = 0;
    virtual bool bannerShown() const { return false; }
    const Counts& counts() const { return counts_; }

    // An ad-unit id has the network's publisher prefix, a 16-digit publisher number, a slash and
    // a 10-digit unit number.
    static bool isWellFormedUnitId(const std::string& id);

protected:
    Counts counts_;
};

// The ad library for a setting: "demo" gives the demo library drawing on `stage`; "none", ""
// or "unsupported" the unsupported one; anything else the unsupported one with a message.
std::unique_ptr<AdNetwork> makeAds(const std::string& setting, const std::shared_ptr<Stage>& stage);

}  // namespace engine
