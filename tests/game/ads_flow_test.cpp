// What the game asks of the ad library, and when: set-up, the banner, the interstitials at a
// run's end and after five wrecks, and the library's events.
#include <gtest/gtest.h>

#include <functional>

#include "engine/ads/AdNetwork.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"

namespace {

// An ad library that records every call; the test decides whether an interstitial is ready.
class RecordingAds : public engine::AdNetwork {
public:
    bool supported = true;
    bool ready = false;
    std::vector<std::string> calls;

    // The two questions, this one and isInterstitialReady, are not recorded, so an empty list
    // means that nothing was requested, not that nothing was asked.
    bool isSupported() const override { return supported; }
    void setKeys(const std::string& banner, const std::string& interstitial) override {
        calls.push_back("keys " + banner + " " + interstitial);
    }
    void showBanner(engine::BannerSize, engine::BannerPosition) override {
        calls.push_back("banner");
    }
    void hideBanner() override { calls.push_back("hide"); }
    void loadInterstitial() override { calls.push_back("fetch"); }
    bool isInterstitialReady() const override { return ready; }
    void showInterstitial() override {
        calls.push_back("show");
        // An interstitial can be shown once. The next question finds none ready, which is what
        // leads the game to fetch again.
        ready = false;
    }
    void dispose() override { calls.push_back("dispose"); }
    // Plays the library's part: the game's listeners run within this call, so a test can look at
    // the recorded calls right after it.
    void send(const std::string& event) {
        engine::Event e(event);
        dispatchEvent(e);
    }
    size_t count(const std::string& call) const {
        return size_t(std::count(calls.begin(), calls.end(), call));
    }
};

class AdsFlow : public ::testing::Test {
protected:
    void start(bool supported = true) {
        ads_.supported = supported;
        // Set before the title is reached, because the key, fetch and banner calls the tests
        // expect are made on the way there.
        game_.adNetwork() = &ads_;
        game_.toTitle();
        GameHarness::putPanelOnline();
    }
    void run(const std::function<void()>& work) { game_.app().run(work); }
    // A run that reaches the finish and ends after its end delay.
    void winARun() {
        run([&] { game_.root().playGame(1); });
        // The run has to be under way before its finish flag can be set; the 31 frames after that
        // outlast the end delay.
        game_.frames(2);
        game_.run()->levelPass = true;
        game_.frames(31);
    }
    // Declared before game_ and so destroyed after it: the game holds a plain pointer to this
    // object.
    RecordingAds ads_;
    GameHarness game_;
};

TEST_F(AdsFlow, AnUnsupportedDeviceIsAskedNothing) {
    start(false);
    // A win and the truck selection pass the places where a supported device is asked for ads.
    winARun();
    run([&] { game_.show(GameHarness::Screen::Select); });
    EXPECT_TRUE(ads_.calls.empty());
    EXPECT_FALSE(game_.adsExiste());
    EXPECT_FALSE(ads_.hasEventListener(engine::AdEvent::INTERSTITIAL_RECEIVED));
}

TEST_F(AdsFlow, SetUpGivesTheDevicesIdsListensAndFetchesThenOneBanner) {
    start();
    // Stops here if calls are missing, since the next checks index into the list.
    ASSERT_GE(ads_.calls.size(), 3u);
    // The order counts: the ids must be known to the library before the first fetch.
    EXPECT_EQ(ads_.calls[0],
              "keys app-pub-0000000000000000/1000000001 app-pub-0000000000000000/1000000002");
    EXPECT_EQ(ads_.calls[1], "fetch");
    EXPECT_EQ(ads_.calls[2], "banner");
    for (const auto& e :
         {engine::AdEvent::INTERSTITIAL_RECEIVED, engine::AdEvent::INTERSTITIAL_PRESENTED,
          engine::AdEvent::INTERSTITIAL_DISMISSED, engine::AdEvent::LEAVE_APPLICATION})
        EXPECT_TRUE(ads_.hasEventListener(e)) << e;
    // The truck selection, a run and the pause follow, and none of them may ask for another
    // banner.
    run([&] { game_.show(GameHarness::Screen::Select); });
    run([&] { game_.root().playGame(1); });
    run([&] { game_.root().doPause(); });
    EXPECT_EQ(ads_.count("banner"), 1u) << "asked for once, with the first title";
}

TEST_F(AdsFlow, ARunsEndAsksTwiceAndAFetchedOneShowsOnArrival) {
    start();
    // Drops the set-up calls, so the list compared below holds the run's end alone.
    ads_.calls.clear();
    ads_.ready = true;
    winARun();
    // showResults shows the ready one; the loop's request then finds none and marks one.
    EXPECT_EQ(ads_.calls, (std::vector<std::string>{"show", "fetch"}));
    EXPECT_TRUE(game_.showInterstitialAfterLoad());
    // The library now reports that the marked one has arrived: it is shown at once and the mark is
    // cleared, so a later arrival does not show by itself.
    ads_.ready = true;
    ads_.send(engine::AdEvent::INTERSTITIAL_RECEIVED);
    EXPECT_EQ(ads_.calls.back(), "show");
    EXPECT_FALSE(game_.showInterstitialAfterLoad());

    ads_.calls.clear();
    ads_.ready = false;
    winARun();
    // With none ready, both requests of the run's end turn into fetches and nothing is shown.
    EXPECT_EQ(ads_.calls, (std::vector<std::string>{"fetch", "fetch"}));
}

TEST_F(AdsFlow, TheFifthWreckRestartAsksForOneWithoutMarkingIt) {
    start();
    run([&] { game_.root().playGame(1); });
    game_.frames(2);
    for (int i = 0; i < 5; ++i) {
        // Cleared on each pass, so the list checked after the loop belongs to the fifth wreck.
        ads_.calls.clear();
        game_.run()->fall = true;
        game_.frames(31);
    }
    EXPECT_EQ(GameHarness::dieTime(), 0) << "counted up to five and started again";
    EXPECT_EQ(ads_.calls, std::vector<std::string>{"fetch"});
    // Unlike at a run's end, no mark is set, so this interstitial is fetched but not set to show
    // on arrival.
    EXPECT_FALSE(game_.showInterstitialAfterLoad());
}

TEST_F(AdsFlow, ClosingAnInterstitialBringsTheBannerBackAndLeavingDisposes) {
    start();
    run([&] { game_.root().playGame(1); });
    ads_.calls.clear();
    ads_.send(engine::AdEvent::INTERSTITIAL_PRESENTED);
    ads_.send(engine::AdEvent::INTERSTITIAL_DISMISSED);
    // Presenting hides the banner; dismissing brings it back and fetches the next interstitial, in
    // that order.
    EXPECT_EQ(ads_.calls, (std::vector<std::string>{"hide", "banner", "fetch"}));
    EXPECT_TRUE(game_.rootClip().hasListener(engine::EventType::ENTER_FRAME, "Update"))
        << "the run goes on";
    ads_.send(engine::AdEvent::LEAVE_APPLICATION);
    EXPECT_EQ(ads_.calls.back(), "dispose");
}

}  // namespace

namespace {

// Every clickable object on the root's screens, by its bounds on the stage.
void collectButtons(const engine::DisplayObject& obj,
                    std::vector<const engine::DisplayObject*>& out) {
    // A hidden object ends the walk, so buttons inside a hidden parent are left out even if they
    // are visible themselves.
    if (!obj.visible) return;
    if (obj.buttonMode) out.push_back(&obj);
    if (auto* c = dynamic_cast<const engine::Container*>(&obj))
        for (auto& child : c->children()) collectButtons(*child, out);
}

// Touching edges do not count: a box from 0 to 10 and one starting at 10 fail the test 10 < 10.
bool overlaps(const engine::Rect& a, const engine::Rect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

TEST(DemoBanner, CoversNoButtonOrPedalOnAnyScreenShape) {
    // From nearly square, 5:4, to very wide, 20:9.
    const std::pair<int32_t, int32_t> screens[] = {
        {1280, 1024}, {1024, 768}, {1280, 720}, {1600, 720}};
    for (auto [w, h] : screens) {
        GameHarness::Config c;
        c.screenWidth = w;
        c.screenHeight = h;
        c.settings = {"ads=demo"};
        GameHarness game(c);
        game.toTitle();
        GameHarness::putPanelOnline();
        // Taken in this order within one game: the first entry stays on the title, the second
        // starts a run from there.
        const std::function<void()> screensToCheck[] = {
            [] {},
            [&] { game.root().playGame(1); },
        };
        for (auto& open : screensToCheck) {
            game.app().run(open);
            game.frames(2);
            auto banner = game.app().stage().getChildByName("demoAdBanner");
            ASSERT_TRUE(banner) << w << "x" << h;
            // The banner and the buttons are both measured with nullptr, which puts the rectangles
            // in the same coordinates.
            const engine::Rect b = banner->getBounds(nullptr);
            std::vector<const engine::DisplayObject*> buttons;
            collectButtons(game.rootClip(), buttons);
            // The pedals are added by name, whether or not they are marked as buttons. On the
            // title find() gives null for a pedal and it is skipped.
            for (auto* pedal : {"accPedal", "backPedal", "upPedal", "downPedal"})
                if (auto* p = game.find(std::string("root.ScreenControl.") + pedal))
                    buttons.push_back(p);
            // Without this, an empty list would let the loop below pass without checking anything.
            ASSERT_FALSE(buttons.empty());
            for (auto* button : buttons)
                EXPECT_FALSE(overlaps(b, button->getBounds(nullptr)))
                    << button->name << " lies under the banner at " << w << "x" << h;
        }
    }
}

}  // namespace
