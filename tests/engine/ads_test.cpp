/*
 * Runs the ad library on a stage under a virtual clock, with no real ads or waiting. A test
 * registers listeners, calls the library, then steps frames; timers and the enter-frame broadcast
 * carry a load or a presentation forward, and the events heard, the stage's children and the
 * library's log show the result. Taps go in through the input system, so they test what covers
 * what as well as what a button does. The clock, the timers and the frame broadcast are static, so
 * the fixture sets up virtual time before a test and puts real time back after it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ads/AdNetwork.h"
#include "engine/ads/DemoAds.h"
#include "engine/ads/UnsupportedAds.h"
#include "engine/display/EnterFrame.h"
#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "engine/time/Clock.h"
#include "engine/time/Timer.h"

using namespace engine;

namespace {

// The types that listen() records. An empty heard therefore means that none of these four was
// sent, and a comparison of heard with a full list also checks their order.
const std::vector<std::string> kAdEvents = {
    AdEvent::INTERSTITIAL_RECEIVED, AdEvent::INTERSTITIAL_PRESENTED,
    AdEvent::INTERSTITIAL_DISMISSED, AdEvent::LEAVE_APPLICATION};

class AdsTest : public ::testing::Test {
protected:
    // Virtual time starts at 0 for each test, the same as the fixture's now, so the first frame()
    // is a step of 33 ms and not a jump.
    void SetUp() override {
        Clock::useVirtual(true);
        Clock::setVirtualTime(0);
        stage->setScreenSize(1280, 720);  // wider than the design area: 16:9
    }
    // Timers and the clock mode outlive the fixture. A timer left running could otherwise fire in
    // a later test, after the objects it was meant for are gone.
    void TearDown() override {
        Timer::stopAll();
        Clock::useVirtual(false);
    }
    // One frame of the app loop as far as the ads see it.
    void frame() {
        // The clock moves first, so code called from a timer or a frame listener already reads the
        // new time. Timers tick before the broadcast, so a frame listener sees what the timers did
        // in the same frame.
        now += 33;
        Clock::setVirtualTime(now);
        Timer::tickAll(now);
        EnterFrame::broadcast();
    }
    void frames(int32_t n) {
        for (int32_t i = 0; i < n; ++i) frame();
    }
    // Handlers are keyed by type and name, and the name here is "test". A test can add its own
    // handler for the same type under another name and still have the event recorded.
    void listen(AdNetwork& ads) {
        for (auto& type : kAdEvents)
            ads.addEventListener(type, "test", [this](Event& e) { heard.push_back(e.type); });
    }
    // Presses and releases at the centre of the object's bounds. The object is not called
    // directly: the tap goes to whatever lies on top at that point, so a covered button would not
    // react.
    void tapOn(const DisplayObject& obj) {
        Rect r = obj.getBounds(nullptr);
        Point c{r.x + r.width / 2, r.y + r.height / 2};
        input.pointerDown(1, c, false);
        input.pointerUp(1, c, false);
    }

    // The order of these members matters: input is built from *stage, so stage must be declared
    // before it, and is then also destroyed after it.
    std::shared_ptr<Stage> stage = std::make_shared<Stage>();
    InputSystem input{*stage};
    std::vector<std::string> heard;
    int64_t now = 0;
};

// The fallback must accept the full set of calls, before and after dispose(), without sending an
// event or adding to the stage. The 60 frames give a load about 2 seconds (60 * 33 = 1980 ms) in
// which it could have reported something.
TEST_F(AdsTest, UnsupportedDoesNothing) {
    UnsupportedAds ads;
    listen(ads);
    EXPECT_FALSE(ads.isSupported());
    ads.setKeys("a", "b");
    ads.showBanner();
    ads.loadInterstitial();
    frames(60);
    EXPECT_FALSE(ads.isInterstitialReady());
    ads.showInterstitial();
    ads.hideBanner();
    ads.dispose();
    frames(3);
    EXPECT_TRUE(heard.empty());
    EXPECT_EQ(stage->numChildren(), 0);
}

TEST_F(AdsTest, SettingPicksTheLibrary) {
    EXPECT_NE(dynamic_cast<DemoAds*>(makeAds("demo", stage).get()), nullptr);
    // The match is exact and case-sensitive: "Demo" is not "demo". An empty or unknown setting
    // still yields an object, one that reports itself unsupported, so the caller gets no null.
    for (const char* other : {"", "none", "unsupported", "Demo", "bogus"})
        EXPECT_FALSE(makeAds(other, stage)->isSupported()) << other;
}

TEST_F(AdsTest, UnitIdForm) {
    // The accepted form is a prefix, 16 digits, a slash and 10 digits. The prefix need not be
    // "app-pub-", as "x" passes, but it must be there. The 17-digit case shows that the prefix
    // cannot borrow a digit: "app-pub-1" followed by 16 digits is refused.
    const std::pair<const char*, bool> cases[] = {
        {"app-pub-1234567890123456/1234567890", true},
        {"x1234567890123456/1234567890", true},
        {"1234567890123456/1234567890", false},           // no prefix
        {"app-pub-12345678901234567/1234567890", false},  // 17-digit publisher
        {"app-pub-123456789012345/1234567890", false},    // 15-digit publisher
        {"app-pub-1234567890123456/123456789", false},
        {"app-pub-1234567890123456/12345678901", false},
        {"app-pub-1234567890123456-1234567890", false},
        {"app-pub-1234567890123456/12345678x0", false},
        {"", false},
    };
    for (auto& [id, ok] : cases) EXPECT_EQ(AdNetwork::isWellFormedUnitId(id), ok) << id;
}

TEST_F(AdsTest, DemoBannerSitsOnTopAtTheBottomCentreOfTheScreen) {
    DemoAds ads(stage);
    auto game = std::make_shared<Container>();
    stage->addChild(game);
    ads.showBanner(BannerSize::Adaptive, BannerPosition::BottomCenter);
    ASSERT_TRUE(ads.bannerShown());
    EXPECT_EQ(stage->getChildAt(stage->numChildren() - 1), ads.banner());

    // The screen shows more than the design area across; the banner centres on the screen and
    // stands on its bottom edge.
    Rect r = ads.banner()->getBounds(nullptr);
    // The two screen corners in stage units. Their midpoint is where the banner must centre, and
    // right.y is the edge it must stand on, whatever scale the stage chose for this screen.
    Point left = stage->screenToStage({0, 0}), right = stage->screenToStage({1280, 720});
    EXPECT_NEAR(r.x + r.width / 2, (left.x + right.x) / 2, 2);
    EXPECT_NEAR(r.bottom(), right.y, 2);
    EXPECT_LT(r.width, right.x - left.x);

    // Something the game adds later goes under the banner by the next frame.
    auto popup = std::make_shared<Container>();
    stage->addChild(popup);
    frame();
    EXPECT_EQ(stage->getChildAt(stage->numChildren() - 1), ads.banner());

    // Taps on the banner stay on it.
    int32_t gameTouches = 0;
    stage->addEventListener(EventType::TOUCH_BEGIN, "pedals", [&](Event&) { ++gameTouches; });
    tapOn(*ads.banner());
    EXPECT_EQ(gameTouches, 0);

    ads.hideBanner();
    EXPECT_FALSE(ads.bannerShown());
    // The game and the popup are what remains: hiding takes the banner off the stage and does not
    // just make it invisible.
    EXPECT_EQ(stage->numChildren(), 2);
    ads.showBanner();
    EXPECT_TRUE(ads.bannerShown());
}

TEST_F(AdsTest, DemoInterstitialIsReceivedShownAndDismissed) {
    DemoAds ads(stage);
    listen(ads);
    ads.setKeys("app-pub-0000000000000000/1000000001", "app-pub-0000000000000000/1000000002");
    ads.showInterstitial();  // none ready: nothing
    frames(2);
    EXPECT_FALSE(ads.interstitialShown());

    ads.loadInterstitial();
    EXPECT_FALSE(ads.isInterstitialReady());
    // 60 frames are 1980 ms of virtual time, enough for the load to finish. Just after the call
    // the ad was not ready, so readiness comes with time and not from the call itself.
    frames(60);
    ASSERT_EQ(heard, (std::vector<std::string>{AdEvent::INTERSTITIAL_RECEIVED}));
    EXPECT_TRUE(ads.isInterstitialReady());

    ads.showBanner();
    ads.showInterstitial();
    // Showing uses up the loaded ad at once, before the presented event, so a second show would
    // need a new load.
    EXPECT_FALSE(ads.isInterstitialReady());
    ASSERT_TRUE(ads.interstitialShown());
    EXPECT_EQ(stage->getChildAt(stage->numChildren() - 1), ads.interstitial());
    EXPECT_EQ(heard.size(), 1u) << "presented comes between frames, not inside the call";
    frame();
    EXPECT_EQ(heard.back(), AdEvent::INTERSTITIAL_PRESENTED);

    // A tap on the ad body does nothing to the game under it; the close button closes it.
    int32_t gameClicks = 0;
    stage->addEventListener(EventType::CLICK, "game", [&](Event&) { ++gameClicks; });
    tapOn(*ads.interstitial()->getChildByName("card"));
    tapOn(*ads.closeButton());
    EXPECT_EQ(gameClicks, 0);
    EXPECT_FALSE(ads.interstitialShown());
    frame();
    EXPECT_EQ(heard, (std::vector<std::string>{AdEvent::INTERSTITIAL_RECEIVED,
                                               AdEvent::INTERSTITIAL_PRESENTED,
                                               AdEvent::INTERSTITIAL_DISMISSED}));
    // The log keeps calls and events in one sequence, including the show that was refused because
    // nothing was ready. Dismissal appears once, though both the card and the close button were
    // tapped.
    EXPECT_EQ(ads.log(), (std::vector<std::string>{
                             "setKeys app-pub-0000000000000000/1000000001 "
                             "app-pub-0000000000000000/1000000002",
                             "showInterstitial: none ready", "loadInterstitial",
                             AdEvent::INTERSTITIAL_RECEIVED, "showBanner", "showInterstitial",
                             AdEvent::INTERSTITIAL_PRESENTED, AdEvent::INTERSTITIAL_DISMISSED}));
}

// Showing the ad from inside its own received event must work, as must hiding the banner from
// inside the presented event. The second load adds no second received event, and 40 frames (1320
// ms) cover both the load and the presentation.
TEST_F(AdsTest, ReceivedHandlerCanShowAtOnceAsTheGameDoes) {
    DemoAds ads(stage);
    listen(ads);
    ads.addEventListener(AdEvent::INTERSTITIAL_RECEIVED, "onAdReceived",
                         [&](Event&) { ads.showInterstitial(); });
    ads.addEventListener(AdEvent::INTERSTITIAL_PRESENTED, "onInterstitialOnScreen",
                         [&](Event&) { ads.hideBanner(); });
    ads.showBanner();
    ads.loadInterstitial();
    ads.loadInterstitial();  // asked twice: one load
    frames(40);
    EXPECT_TRUE(ads.interstitialShown());
    EXPECT_FALSE(ads.bannerShown());
    EXPECT_EQ(heard, (std::vector<std::string>{AdEvent::INTERSTITIAL_RECEIVED,
                                               AdEvent::INTERSTITIAL_PRESENTED}));
}

// Here dispose() is called from a listener while the library is still sending the leave event.
// Both views must be gone afterwards, and later calls must do nothing but add a line each to the
// log.
TEST_F(AdsTest, LeavingTheAppAndDisposal) {
    DemoAds ads(stage);
    listen(ads);
    ads.addEventListener(AdEvent::LEAVE_APPLICATION, "onLeave", [&](Event&) { ads.dispose(); });
    ads.showBanner();
    ads.loadInterstitial();
    frames(40);
    ads.showInterstitial();
    frame();
    tapOn(*ads.visitButton());
    frame();
    EXPECT_TRUE(ads.disposed());
    EXPECT_FALSE(ads.bannerShown());
    EXPECT_FALSE(ads.interstitialShown());
    EXPECT_EQ(heard.back(), AdEvent::LEAVE_APPLICATION);

    size_t logged = ads.log().size();
    ads.showBanner();
    ads.loadInterstitial();
    frames(60);
    EXPECT_FALSE(ads.bannerShown());
    EXPECT_FALSE(ads.isInterstitialReady());
    EXPECT_EQ(heard.back(), AdEvent::LEAVE_APPLICATION);
    EXPECT_EQ(ads.log().size(), logged + 2);
    EXPECT_EQ(ads.log().back(), "loadInterstitial ignored: disposed");
}

TEST_F(AdsTest, DemoViewsLeaveTheStageWithTheLibrary) {
    {
        // The inner scope destroys the library with its banner still showing. The destructor has
        // to take the banner off, because the stage lives on and would otherwise keep it.
        DemoAds ads(stage);
        ads.showBanner();
        EXPECT_EQ(stage->numChildren(), 1);
    }
    EXPECT_EQ(stage->numChildren(), 0);
    frames(2);  // its frame hook is gone too
}

}  // namespace
