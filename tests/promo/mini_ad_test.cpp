// The mini-ad tile against a real panel and a real feed server on loopback, on the virtual
// clock: what a tile shows at its first frame and at each tick, later feeds, clicks through
// the real hit test, and its clean-up when it leaves the stage.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "code/GameClasses.h"
#include "engine/display/Stage.h"
#include "engine/input/InputSystem.h"
#include "engine/library/Library.h"
#include "harness/GameHarness.h"
#include "promo/_mobileSmallAd_43.h"
#include "root/SharedState.h"
#include "support/PromoFeeds.h"
#include "support/PromoFixture.h"

namespace {

using Panel = BigAdContainerHolder_133;
using Tile = _mobileSmallAd_43;
using TilePtr = std::shared_ptr<Tile>;

// What a tile shows: an entry's index, or one of these.
constexpr int kHidden = -1;
constexpr int kEmpty = -2;  // its frame around a holder with an empty view

// Entry i of the first list is served as a picture 10 + i wide, of a later list 20 + i.
constexpr int kFirstList = 10;
constexpr int kLaterList = 20;

// Points of the tile's art: on its picture, and on its frame beside the picture.
const engine::Point kOnPicture{5, 5};
const engine::Point kOnFrame{Tile::kPictureWidth + 8, Tile::kPictureHeight / 2};

class MiniAdTest : public PromoFixture {
protected:
    void SetUp() override {
        PromoFixture::SetUp();
        auto bigAd = named("mobileBigAd", std::make_shared<engine::MovieClip>());
        panel_ = named("container", std::make_shared<Panel>());
        bigAd->addChild(panel_);
        SharedState::bigAdContainer = bigAd;
        screen_ = std::make_shared<engine::Container>();
        stage_->addChild(screen_);
        stage_->addChild(bigAd);
    }

    // Serves n mini-ad pictures at /PREFIX/i.png, `width + i` wide; the list's entries.
    std::vector<Entry> serveList(const std::string& prefix, int n, int width) {
        auto list = entries(prefix, n);
        for (int i = 0; i < n; ++i) server_.picture(list[size_t(i)].path, width + i, 5);
        return list;
    }
    std::vector<GatePtr> hold(const std::vector<Entry>& list) {
        std::vector<GatePtr> gates;
        for (auto& e : list) gates.push_back(server_.hold(e.path));
        return gates;
    }
    // The panel's first frame, and the feed read; its pictures may still be on their way.
    void loadFeed(const std::string& xml) {
        server_.feeds({feedAnswer(xml)});
        engine::MovieClip::drainScripts();
        ASSERT_TRUE(waitFor([this] { return panel_->isOnline; }));
    }
    void refetch(const std::string& xml) {
        server_.feeds({feedAnswer(xml)});
        panel_->initAD();
        ASSERT_TRUE(waitFor([this] { return panel_->isOnline; }));
    }
    void waitUntilReady() {
        ASSERT_TRUE(waitFor([this] { return panel_->mMiniAdsReady; }));
    }

    // The game's symbol library, read once for all the tests.
    static engine::Library& library() {
        static engine::Library* shared = [] {
            auto* lib = new engine::Library();
            lib->loadFolder(std::string(VM_ASSET_DIR) + "/library");
            GameClasses::registerAll(*lib);
            return lib;
        }();
        return *shared;
    }

    // A tile made from the art, on the screen; its first frame runs now.
    TilePtr makeTile(double x = 0) {
        auto tile = library().createAs<Tile>("_mobileSmallAd_43");
        EXPECT_TRUE(tile);
        tile->x = x;
        screen_->addChild(tile);
        engine::MovieClip::drainScripts();
        return tile;
    }

    static engine::DisplayObjectPtr holderOf(const TilePtr& tile) {
        return tile->getChildByName("adHolder");
    }
    static int shown(const TilePtr& tile, int listWidth = kFirstList) {
        const bool holderShown = holderOf(tile)->visible;
        EXPECT_EQ(tile->getChildByName("frame")->visible, holderShown);
        if (!holderShown) return kHidden;
        const auto& pixels = tile->newAD ? tile->newAD->bitmapData() : nullptr;
        return pixels ? pixels->width - listWidth : kEmpty;
    }
    // One period of the tile's timer on the clock (at least a frame).
    void nextPeriod(int64_t periodMs) { stepTo(nowMs_ + std::max<int64_t>(periodMs, 33)); }

    // A real click (press and release) at a point of the tile.
    void clickAt(const TilePtr& tile, engine::Point local) {
        const engine::Point p = tile->localToGlobal(local);
        input_.pointerDown(0, p, true);
        input_.pointerUp(0, p, true);
    }

    std::shared_ptr<engine::Stage> stage_ = std::make_shared<engine::Stage>();
    engine::InputSystem input_{*stage_};
    std::shared_ptr<engine::Container> screen_;
    std::shared_ptr<Panel> panel_;
};

// ---------------------------------------------------------------- what a tile shows

struct TileCase {
    std::string name;
    int entries;
    std::string delay;
    enum Readiness { InactiveAtFirstFrame, ReadyAtFirstFrame, ReadyAfterOneAndAHalf, Never } ready;
    int32_t drawn;           // the first entry drawn, when ready at the first frame
    std::vector<int> shown;  // at the first frame, then after each period
    bool timer;
};

TEST_F(MiniAdTest, WhatATileShowsPeriodByPeriod) {
    using R = TileCase;
    const std::vector<TileCase> cases = {
        {"inactive at the first frame stays hidden after the feed loads",
         3,
         "4",
         R::InactiveAtFirstFrame,
         0,
         {kHidden, kHidden, kHidden},
         false},
        {"ready with four entries: a random first, then in order",
         4,
         "4",
         R::ReadyAtFirstFrame,
         2,
         {2, 3, 0, 1, 2},
         true},
        {"ready with one entry: the same for the tile's life",
         1,
         "4",
         R::ReadyAtFirstFrame,
         0,
         {0, 0, 0},
         true},
        {"ready one and a half periods late: entry 1 first",
         3,
         "4",
         R::ReadyAfterOneAndAHalf,
         0,
         {kHidden, kHidden, 1, 2, 0, 1},
         true},
        {"ready late with one entry: hidden for good",
         1,
         "4",
         R::ReadyAfterOneAndAHalf,
         0,
         {kHidden, kHidden, kHidden, kHidden},
         true},
        {"never ready, a picture failed: hidden while the timer ticks",
         3,
         "4",
         R::Never,
         0,
         {kHidden, kHidden, kHidden},
         true},
        {"a negative delay: no timer, the first picture stays",
         3,
         "-2",
         R::ReadyAtFirstFrame,
         1,
         {1, 1, 1},
         false},
        {"a delay of 0: a timer that ticks every frame",
         3,
         "",
         R::ReadyAtFirstFrame,
         0,
         {0, 1, 2, 0},
         true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        auto list = serveList("mini", c.entries, kFirstList);
        std::vector<GatePtr> gates;
        if (c.ready == R::ReadyAfterOneAndAHalf) gates = hold(list);
        if (c.ready == R::Never) server_.put(list[0].path, Answer{404, "", "text/plain", {}});
        const std::string xml = feedXml(server_.address(), {}, list, c.delay);

        TilePtr tile;
        if (c.ready == R::InactiveAtFirstFrame) {
            Answer held = feedAnswer(xml);
            GatePtr feed = server_.holdFeed(held);
            server_.feeds({held});
            engine::MovieClip::drainScripts();  // the panel starts fetching
            tile = makeTile();
            feed->open();
            ASSERT_TRUE(waitFor([this] { return panel_->mMiniAdsReady; }));
        } else {
            loadFeed(xml);
            if (c.ready == R::ReadyAtFirstFrame) waitUntilReady();
            rigDraw(*panel_, c.drawn, c.entries);
            tile = makeTile();
        }
        EXPECT_EQ(bool(tile->_timer), c.timer);
        const int64_t period = std::max<int64_t>(int64_t(panel_->_delayMiniAds) * 1000, 33);
        const int64_t t0 = nowMs_;
        std::vector<int> seen = {shown(tile)};
        for (size_t step = 1; step < c.shown.size(); ++step) {
            if (c.ready == R::ReadyAfterOneAndAHalf && step == 2) {
                stepTo(t0 + period * 3 / 2);
                for (auto& gate : gates) gate->open();
                waitUntilReady();
            }
            stepTo(t0 + int64_t(step) * period);
            seen.push_back(shown(tile));
        }
        EXPECT_EQ(seen, c.shown);
        EXPECT_EQ(tile->_timer && tile->_timer->running(), c.timer);
        stage_->removeChildren();
        ASSERT_TRUE(settle());
    }
}

TEST_F(MiniAdTest, EachChangePutsUpANewViewStretchedToTheTile) {
    auto list = entries("mini", 2);
    server_.picture(list[0].path, 100, 100);
    server_.picture(list[1].path, 30, 60);
    list[1].link = "";  // an entry without LINK
    std::string xml = feedXml(server_.address(), {}, list);
    const std::string noLink = " LINK=\"\"";
    xml.erase(xml.find(noLink), noLink.size());
    loadFeed(xml);
    waitUntilReady();
    rigDraw(*panel_, 0, 2);
    auto tile = makeTile();
    auto holder = std::dynamic_pointer_cast<engine::Container>(holderOf(tile));

    EXPECT_EQ(tile->newAD->bitmapData(), panel_->_loadersMiniAd[0]);
    EXPECT_EQ(tile->_textMiniAd, list[0].link);
    EXPECT_DOUBLE_EQ(holder->width(), Tile::kPictureWidth);
    EXPECT_DOUBLE_EQ(holder->height(), Tile::kPictureHeight);
    EXPECT_TRUE(holder->buttonMode);

    const auto first = tile->newAD;
    nextPeriod(4000);
    EXPECT_NE(tile->newAD, first);
    EXPECT_EQ(tile->lastAD, first);
    ASSERT_EQ(holder->numChildren(), 1);
    EXPECT_EQ(holder->getChildAt(0), tile->newAD);
    EXPECT_EQ(tile->newAD->bitmapData(), panel_->_loadersMiniAd[1]);
    EXPECT_EQ(tile->_textMiniAd, "");
    EXPECT_DOUBLE_EQ(holder->width(), Tile::kPictureWidth);
    EXPECT_DOUBLE_EQ(holder->height(), Tile::kPictureHeight);
    EXPECT_EQ(holder->listenerCount(engine::EventType::CLICK), 1u);
}

TEST_F(MiniAdTest, LaterFeedsReachARunningTileAtItsNextTick) {
    loadFeed(feedXml(server_.address(), {}, serveList("mini", 5, kFirstList), "4"));
    waitUntilReady();
    rigDraw(*panel_, 4, 5);
    auto tile = makeTile();
    ASSERT_EQ(shown(tile), 4);

    // Three entries whose pictures are still on their way, and a longer delay that the running
    // tile does not take up.
    auto later = serveList("later", 3, kLaterList);
    auto gates = hold(later);
    refetch(feedXml(server_.address(), {}, later, "9"));
    nextPeriod(4000);
    EXPECT_EQ(tile->_next, 0);
    EXPECT_EQ(shown(tile, kLaterList), kEmpty);
    EXPECT_EQ(tile->_textMiniAd, later[0].link);
    for (auto& gate : gates) gate->open();
    waitUntilReady();
    ASSERT_TRUE(waitFor([this] { return panel_->_counterMiniAd == 3; }));
    nextPeriod(4000);
    EXPECT_EQ(shown(tile, kLaterList), 1);

    // A list of one entry stops the changes: the last picture and link stay.
    refetch(feedXml(server_.address(), {}, serveList("single", 1, kFirstList)));
    ASSERT_TRUE(waitFor([this] { return panel_->_counterMiniAd == 1; }));
    for (int i = 0; i < 3; ++i) nextPeriod(4000);
    EXPECT_EQ(shown(tile, kLaterList), 1);
    EXPECT_EQ(tile->_textMiniAd, later[1].link);

    // Ready with no entry at all: a new tile stays hidden while its timer runs.
    refetch(
        "<f><miniads><ad TYPE=\"android\" ACTIVE=\"true\" DELAY=\"2\"><cat NAME=\"car-bike\">"
        "<image ID=\"183\" URL=\"" +
        server_.url("/own.png") + "\"/></cat></ad></miniads></f>");
    ASSERT_TRUE(panel_->mMiniAdsReady);
    ASSERT_EQ(panel_->_totalMiniAd, 0);
    auto waiting = makeTile(400);
    for (int i = 0; i < 3; ++i) nextPeriod(2000);
    EXPECT_EQ(shown(waiting), kHidden);
    ASSERT_TRUE(waiting->_timer);
    EXPECT_EQ(waiting->_timer->currentCount(), 3);
}

TEST_F(MiniAdTest, TwoTilesRunOnTheirOwn) {
    loadFeed(feedXml(server_.address(), {}, serveList("mini", 4, kFirstList), "3"));
    waitUntilReady();
    rigDraw(*panel_, 1, 4);
    auto left = makeTile();
    nextPeriod(1000);
    rigDraw(*panel_, 3, 4);
    auto right = makeTile(400);
    EXPECT_EQ(shown(left), 1);
    EXPECT_EQ(shown(right), 3);
    EXPECT_NE(left->_timer, right->_timer);
    stepTo(nowMs_ + 2000);  // the left tile's period is up, not yet the right one's
    EXPECT_EQ(shown(left), 2);
    EXPECT_EQ(shown(right), 3);
    stepTo(nowMs_ + 1000);
    EXPECT_EQ(shown(right), 0);
}

// ---------------------------------------------------------------- clicks and clean-up

TEST_F(MiniAdTest, OnlyAShownPictureTakesClicks) {
    auto list = serveList("mini", 2, kFirstList);
    auto gates = hold(list);
    loadFeed(feedXml(server_.address(), {}, list, "4"));
    auto tile = makeTile();  // active, not ready: hidden
    clickAt(tile, kOnPicture);
    clickAt(tile, kOnFrame);
    EXPECT_TRUE(urls_.opened().empty());

    for (auto& gate : gates) gate->open();
    waitUntilReady();
    nextPeriod(4000);
    ASSERT_EQ(shown(tile), 1);
    clickAt(tile, kOnPicture);
    clickAt(tile, kOnFrame);
    EXPECT_EQ(urls_.opened(), std::vector<std::string>{list[1].link});

    // A new list whose pictures have not come: the frame around an empty holder, nothing to
    // click.
    auto later = serveList("later", 2, kLaterList);
    hold(later);
    refetch(feedXml(server_.address(), {}, later, "4"));
    nextPeriod(4000);
    ASSERT_EQ(shown(tile, kLaterList), kEmpty);
    clickAt(tile, kOnPicture);
    EXPECT_EQ(urls_.opened().size(), 1u);
}

TEST_F(MiniAdTest, LinksOfOtherSchemesOpenNothingAndTheTileGoesOn) {
    auto list = serveList("mini", 3, kFirstList);
    list[0].link = "javascript:alert(1)";
    list[1].link = "file:///etc/passwd";
    list[2].link = "market://details?id=example.truck";
    loadFeed(feedXml(server_.address(), {}, list, "4"));
    waitUntilReady();
    rigDraw(*panel_, 0, 3);
    auto tile = makeTile();
    for (int i = 0; i < 3; ++i) {
        clickAt(tile, kOnPicture);
        nextPeriod(4000);
    }
    EXPECT_EQ(urls_.opened(), std::vector<std::string>{list[2].link});
    EXPECT_EQ(shown(tile), 0);
}

TEST_F(MiniAdTest, LeavingTheStageStopsTheTimerAndTakesTheHandlersOff) {
    auto list = serveList("mini", 3, kFirstList);
    auto gates = hold(list);
    loadFeed(feedXml(server_.address(), {}, list, "4"));
    auto waiting = makeTile(400);  // one that never shows a picture
    for (auto& gate : gates) gate->open();
    waitUntilReady();
    auto showing = makeTile();
    ASSERT_NE(shown(showing), kHidden);
    ASSERT_EQ(shown(waiting), kHidden);
    const auto picture = showing->newAD;

    // The screen leaves the stage with both tiles on it.
    stage_->removeChild(screen_.get());
    for (auto& tile : {showing, waiting}) {
        EXPECT_FALSE(tile->_timer->running());
        EXPECT_FALSE(tile->_timer->hasEventListener(engine::EventType::TIMER));
        EXPECT_FALSE(holderOf(tile)->hasEventListener(engine::EventType::CLICK));
        EXPECT_FALSE(tile->hasEventListener(engine::EventType::REMOVED_FROM_STAGE));
    }
    for (int i = 0; i < 3; ++i) nextPeriod(4000);
    EXPECT_EQ(showing->newAD, picture);
    EXPECT_EQ(shown(waiting), kHidden);
}

TEST_F(MiniAdTest, ATileBeforeThePanelExistsStaysEmpty) {
    SharedState::bigAdContainer.reset();
    auto tile = makeTile();
    EXPECT_EQ(shown(tile), kHidden);
    EXPECT_FALSE(tile->_timer);
    nextPeriod(4000);
    EXPECT_EQ(shown(tile), kHidden);
}

// ---------------------------------------------------------------- in the game

TEST(MiniAdInTheGame, TheInstructionsTileShowsTheFeedsMiniAds) {
    PromoServer server;
    auto list = entries("mini", 2);
    for (int i = 0; i < 2; ++i) server.picture(list[size_t(i)].path, 100 + i, 50);
    server.feeds({feedAnswer(feedXml(server.address(), {}, list, "3"))});
    GameHarness::Config config;
    config.settings = {"feedServer=" + server.address()};
    GameHarness game(config);
    game.toTitle();
    auto panel = SharedState::bigAdContainer->child<Panel>("container");
    ASSERT_TRUE(game.until([&] { return panel->mMiniAdsReady; }));

    game.app().run([&] {
        game.clearScreens();
        game.show(GameHarness::Screen::Instructions);
    });
    game.frames(1);
    auto* tile = dynamic_cast<Tile*>(game.find("root.Instructions.miniAd"));
    ASSERT_TRUE(tile);
    auto holder = tile->getChildByName("adHolder");
    ASSERT_TRUE(holder->visible);
    EXPECT_DOUBLE_EQ(holder->width(), Tile::kPictureWidth);
    EXPECT_DOUBLE_EQ(holder->height(), Tile::kPictureHeight);
    const int32_t first = tile->_next;
    EXPECT_EQ(tile->newAD->bitmapData()->width, 100 + first);
    ASSERT_TRUE(game.app().clickCentreOf(*holder));
    EXPECT_EQ(game.app().urls().opened(), std::vector<std::string>{list[size_t(first)].link});

    game.frames(3 * 30);  // one period of the feed's DELAY
    EXPECT_EQ(tile->_next, 1 - first);
}

}  // namespace
