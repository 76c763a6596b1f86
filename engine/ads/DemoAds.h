#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/display/Container.h"
#include "engine/time/Timer.h"

namespace engine {

// A stand-in ad library for trying the ad flow without a network: the banner is a strip drawn
// over the game, an interstitial "loads" in a second and shows as a panel over the whole screen
// with a close button (and a visit button that counts as leaving the app). Its events come on
// the next frame, as a real library's do. Every call and event goes to log().
//
// Like a native ad view, the banner and the panel sit above everything the game shows and take
// the touches that land on them; only touch and mouse releases pass on, so that nothing under
// them stays held by a finger that lifted over an ad.
class DemoAds : public AdNetwork {
public:
    static constexpr double kLoadMs = 1000;

    explicit DemoAds(std::weak_ptr<Stage> stage);
    ~DemoAds() override;

    bool isSupported() const override { return true; }
    void setKeys(const std::string& bannerUnit, const std::string& interstitialUnit) override;
    void showBanner(BannerSize size = BannerSize::Adaptive,
                    BannerPosition position = BannerPosition::BottomCenter) override;
    void hideBanner() override;
    void loadInterstitial() override;
    bool isInterstitialReady() const override { return ready_; }
    void showInterstitial() override;
    void dispose() override;

    const std::vector<std::string>& log() const { return log_; }
    bool bannerShown() const override;
    bool interstitialShown() const;
    bool disposed() const { return disposed_; }
    const std::shared_ptr<Container>& banner() const { return banner_; }
    const std::shared_ptr<Container>& interstitial() const { return panel_; }
    DisplayObjectPtr closeButton() const { return panel_->getChildByName("adClose"); }
    DisplayObjectPtr visitButton() const { return panel_->getChildByName("adVisit"); }

private:
    bool ignoredWhenDisposed(const std::string& call);
    void layoutBanner(const Rect& area);
    void layoutPanel(const Rect& area);
    void putOnTop(Container& stage, DisplayObject& obj);
    void refresh(bool relayout);  // lays out (when needed) and keeps the views on top
    void onLoaded();
    void closeInterstitial();
    void leaveApp();
    void post(const std::string& type);
    void deliver();

    std::weak_ptr<Stage> stage_;
    std::shared_ptr<Container> banner_;
    std::shared_ptr<Container> panel_;
    DisplayObjectPtr frameHook_;  // hears enter-frame; never on the display list
    TimerPtr loadTimer_;
    TimerPtr deliverTimer_;
    std::vector<std::string> pending_;
    std::vector<std::string> log_;
    BannerSize bannerSize_ = BannerSize::Adaptive;
    BannerPosition bannerPosition_ = BannerPosition::BottomCenter;
    Rect laidOutFor_;
    bool loading_ = false;
    bool ready_ = false;
    bool disposed_ = false;
};

}  // namespace engine
