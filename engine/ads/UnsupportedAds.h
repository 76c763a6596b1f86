#pragma once
#include "engine/ads/AdNetwork.h"

namespace engine {

// The ad library on a device it does not support (the desktop): no ads, no events.
class UnsupportedAds : public AdNetwork {
public:
    bool isSupported() const override { return false; }
    void setKeys(const std::string&, const std::string&) override {}
    void showBanner(BannerSize = BannerSize::Adaptive,
                    BannerPosition = BannerPosition::BottomCenter) override {}
    void hideBanner() override {}
    void loadInterstitial() override {}
    bool isInterstitialReady() const override { return false; }
    void showInterstitial() override {}
    void dispose() override {}
};

}  // namespace engine
