// The promotion panel against a real feed server on loopback: what a feed puts in the lists,
// the online flag, the picture batches, and the panel's set-up, slides and clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <regex>
#include <set>

#include "engine/display/Bitmap.h"
#include "engine/tween/Tween.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/RandomSource.h"
#include "root/SharedState.h"
#include "support/ClosedPort.h"
#include "support/PromoFeeds.h"
#include "support/PromoFixture.h"
#include "support/SilentServer.h"

namespace {

using Panel = BigAdContainerHolder_133;
using PanelPtr = std::shared_ptr<Panel>;

// ---------------------------------------------------------------- the fixture

// What the art gives the panel, made by hand so the tests do not depend on the drawings.
struct Art {
    // The fixture keeps these pointers beside the panel's own child links, so a test can click a
    // part or read its position without looking it up. makePanel() replaces all five, so they
    // belong to the panel made last.
    engine::DisplayObjectPtr bg;
    engine::MovieClipPtr openBtn;
    engine::MovieClipPtr closeBtn;
    std::shared_ptr<engine::Container> frame;
    std::shared_ptr<engine::Container> ad;
};

// The panel starts at 37, which is neither of its resting places (0 open, -700 closed at the
// default stage width). A test that still reads 37 therefore knows that no set-up has placed the
// panel.
constexpr double kArtPanelX = 37;
constexpr double kArtBgX = 0;
constexpr double kArtOpenX = 700;
constexpr double kArtCloseX = 690;
constexpr double kArtFrameX = 125;

// The helpers build on each other: makePanel() joins the parts, startPanel() runs the first frame,
// loadFeed() waits until the feed is read, and setUpPanel() waits until the pictures are in. A
// test picks the last stage it needs and takes over from there. Answers and pictures have to be on
// the server before the stage that asks for them.
class PanelTest : public PromoFixture {
protected:
    // A panel with its art, shown: its first frame runs at the next frame.
    PanelPtr makePanel() {
        auto panel = std::make_shared<Panel>();
        panel->x = kArtPanelX;
        art_.bg = named("bg", std::make_shared<engine::DisplayObject>());
        art_.bg->x = kArtBgX;
        art_.openBtn = named("openBtn", std::make_shared<engine::MovieClip>());
        art_.openBtn->x = kArtOpenX;
        // Two frames, and left playing on the second by the gotoAndPlay below, so that the
        // set-up's return to a stopped frame 1 can be seen. On a one-frame clip that check would
        // pass without the set-up doing anything.
        art_.closeBtn = named("closeBtn", std::make_shared<engine::MovieClip>(2));
        art_.closeBtn->x = kArtCloseX;
        art_.closeBtn->gotoAndPlay(2);
        art_.frame = named("container", std::make_shared<engine::Container>());
        art_.frame->x = kArtFrameX;
        art_.frame->y = 90;
        art_.ad = named("ad", std::make_shared<engine::Container>());
        // The ad holder sits inside the frame and not directly in the panel, so it is missing from
        // the loop below. Adding it there as well would take it out of the frame.
        art_.frame->addChild(art_.ad);
        for (engine::DisplayObjectPtr part :
             {art_.bg, engine::DisplayObjectPtr(art_.openBtn),
              engine::DisplayObjectPtr(art_.closeBtn), engine::DisplayObjectPtr(art_.frame)}) {
            panel->addChild(part);
        }
        return panel;
    }

    // Replaces the panel of an earlier round, which lets a test call this once per table row. The
    // feed request is already out on return: OnlineFlagFollowsTheFeedAnswer reads a non-zero
    // _loader straight afterwards.
    PanelPtr startPanel() {
        panel_ = makePanel();
        frame();
        return panel_;
    }
    // Makes the next randomNumber(0, total - 1) give `index`.
    void rigDraw(int32_t index, int32_t total) { PromoFixture::rigDraw(*panel_, index, total); }
    // A panel whose first feed answer has been read; nothing of its pictures has arrived yet.
    PanelPtr loadFeed(const std::string& xml) {
        // The answer has to be queued first, because startPanel() runs the frame that sends the
        // request.
        server_.feeds({feedAnswer(xml)});
        startPanel();
        // The flag says that an answer with a good status came, not that it could be parsed;
        // broken markup sets it too. A test that depends on the lists has to check them itself.
        EXPECT_TRUE(runUntil([this] { return panel_->isOnline; }));
        return panel_;
    }
    // A set-up panel with n big ads served as pictures n+1 units wide; the set-up draws `drawn`.
    PanelPtr setUpPanel(int n, int32_t drawn = 0, const std::string& prefix = "big") {
        // Needs n of at least 1, since an empty big-ad list completes no batch and the wait for
        // isInit would run out. Widths identify the pictures: with n = 3 the slots hold pictures
        // 1, 2 and 3 units wide, each 2 high.
        auto list = entries(prefix, n);
        for (int i = 0; i < n; ++i) server_.picture(list[size_t(i)].path, i + 1, 2);
        loadFeed(feedXml(server_.address(), list));
        // Rigged after the feed is loaded because the feed's query number comes from the same
        // random source and would use up the prepared draw. It also has to come before the wait
        // below, in which the last picture arrives and the set-up draws its index.
        rigDraw(drawn, n);
        EXPECT_TRUE(runUntil([this] { return panel_->isInit; }));
        return panel_;
    }
    // A later fetch, as a network change starts one; runs until its answer has been read.
    void refetch(const std::string& xml) {
        // initAD() drops the online flag at once, which the check below confirms. Without that,
        // the final wait would be satisfied by the previous answer and the caller would go on with
        // the old lists.
        server_.feeds({feedAnswer(xml)});
        panel_->initAD();
        EXPECT_FALSE(panel_->isOnline);
        EXPECT_TRUE(runUntil([this] { return panel_->isOnline; }));
    }

    // Gives the topmost child of the ad holder, or null if that is not a bitmap. An empty holder
    // has no last index to ask for, so call this after a set-up or after checking numChildren().
    std::shared_ptr<engine::Bitmap> shownView() const {
        return std::dynamic_pointer_cast<engine::Bitmap>(
            art_.ad->getChildAt(art_.ad->numChildren() - 1));
    }
    Art art_;
    PanelPtr panel_;
};

// ---------------------------------------------------------------- numbers

TEST(PanelRandomNumber, StaysInItsRangeAndReachesBothEnds) {
    // No art and no frame are needed: the number helper works on a bare panel.
    auto panel = std::make_shared<Panel>();
    RandomSource::seed(7);
    // Here low and high are values the draws must actually reach, not just limits they must stay
    // within.
    struct Range {
        std::string name;
        std::function<double()> draw;
        double low, high;
    };
    // Both ends are inclusive, and a call without arguments draws from 1 to 21. The range 0..-1 is
    // what "0 to total - 1" becomes for a total of 0; it has to give 0 and not a negative index.
    const std::vector<Range> ranges = {
        {"default", [&] { return panel->randomNumber(); }, 1, 21},
        {"0..2", [&] { return panel->randomNumber(0, 2); }, 0, 2},
        {"the feed query", [&] { return panel->randomNumber(1000, 9999); }, 1000, 9999},
        {"0..0", [&] { return panel->randomNumber(0, 0); }, 0, 0},
        {"0..-1", [&] { return panel->randomNumber(0, -1); }, 0, 0},
    };
    for (auto& r : ranges) {
        // Both start outside every range in the table, so the first draw replaces them.
        double low = 1e9, high = -1e9;
        // The count is set by the widest range. Among the 9000 query values, one given end is
        // missed by 100000 draws with a chance of about e^-11, or 1 in 67000. The fixed seed makes
        // the outcome the same in every run.
        for (int i = 0; i < 100000; ++i) {
            const double v = r.draw();
            // The draws are doubles, so a fractional value would otherwise slip through between
            // the two ends.
            ASSERT_EQ(v, std::floor(v)) << r.name;
            low = std::min(low, v);
            high = std::max(high, v);
        }
        EXPECT_EQ(low, r.low) << r.name;
        EXPECT_EQ(high, r.high) << r.name;
    }
}

// The root and the panel draw from one source: one seed gives both the same sequence.
TEST(PanelRandomNumber, DrawsFromTheRootsSource) {
    auto panel = std::make_shared<Panel>();
    RandomSource::seed(11);
    std::vector<double> fromPanel;
    for (int i = 0; i < 20; ++i) fromPanel.push_back(panel->randomNumber(0, 99));
    // Seeding again restarts the sequence, so the root's twenty draws must repeat the panel's. If
    // either side kept a generator of its own, or used up a different number of values per draw,
    // the two lists would drift apart.
    RandomSource::seed(11);
    std::vector<double> fromRoot;
    for (int i = 0; i < 20; ++i) fromRoot.push_back(GameHarness::randomNumber(0, 99));
    EXPECT_EQ(fromRoot, fromPanel);
}

// ---------------------------------------------------------------- the feed

struct FeedCase {
    // One feed and the state expected right after it has been read. The two string lists hold the
    // IDs in the order in which they must stand in the panel's lists.
    std::string name;
    std::string xml;
    std::vector<std::string> big;
    std::vector<std::string> mini;
    // Counts the requests for both lists together, including those of a category that a later one
    // replaced, so it can be larger than big and mini combined.
    size_t pictureRequests;
    bool miniActive;
    int32_t delay;
};

// Each ID gets a path of its own, so each entry causes a separate request. No test server stands
// behind that port, which keeps the batches unfinished and isInit false while the lists are being
// checked.
std::string img(const std::string& id) {
    return "<image ID=\"" + id + "\" URL=\"http://127.0.0.1:9/p" + id + "\"/>";
}

TEST_F(PanelTest, FeedMatchingRules) {
    const std::string android = "<ad TYPE=\"android\" ACTIVE=\"true\">";
    // Entries match on TYPE "android", ACTIVE "true" and NAME "car-bike", compared exactly, and ID
    // 183 is the game itself. Take the row with two matching categories: the first asks for
    // pictures 1, 2 and 3, the second starts the list again with 4 and 5. That leaves two entries
    // but five requests. For mini ads, DELAY 5 is overwritten by 8 from the next active entry,
    // while the inactive one with 11 is passed over.
    const std::vector<FeedCase> cases = {
        {"the game's own id is left out, other categories ignored",
         "<f><ads>" + android + "<cat NAME=\"strategy\">" + img("1") + img("2") +
             "</cat><cat NAME=\"car-bike\">" + img("12") + img("183") + img("40") +
             "</cat></ad></ads></f>",
         {"12", "40"},
         {},
         2,
         false,
         0},
        {"ACTIVE must be exactly true",
         "<f><ads><ad TYPE=\"android\" ACTIVE=\"True\"><cat NAME=\"car-bike\">" + img("1") +
             "</cat></ad><ad TYPE=\"android\" ACTIVE=\"TRUE\"><cat NAME=\"car-bike\">" + img("2") +
             "</cat></ad><ad TYPE=\"android\" ACTIVE=\"1\"><cat NAME=\"car-bike\">" + img("3") +
             "</cat></ad><ad TYPE=\"android\" ACTIVE=\"true \"><cat NAME=\"car-bike\">" + img("4") +
             "</cat></ad></ads></f>",
         {},
         {},
         0,
         false,
         0},
        {"missing or other TYPE and NAME never match",
         "<f><ads><ad ACTIVE=\"true\"><cat NAME=\"car-bike\">" + img("1") + "</cat></ad>" +
             "<ad TYPE=\"ios\" ACTIVE=\"true\"><cat NAME=\"car-bike\">" + img("2") + "</cat></ad>" +
             "<ad TYPE=\"Android\" ACTIVE=\"true\"><cat NAME=\"car-bike\">" + img("3") +
             "</cat></ad>" + android + "<cat>" + img("4") + "</cat><cat NAME=\"Car-bike\">" +
             img("5") + "</cat></ad></ads></f>",
         {},
         {},
         0,
         false,
         0},
        {"only the exact own id is left out; an image without ID goes in",
         "<f><ads>" + android + "<cat NAME=\"car-bike\">" + img("183 ") + img("0183") + img("183") +
             "<image URL=\"x\"/></cat></ad></ads></f>",
         {"183 ", "0183", ""},
         {},
         3,
         false,
         0},
        {"a second matching category starts over",
         "<f><ads>" + android + "<cat NAME=\"car-bike\">" + img("1") + img("2") + img("3") +
             "</cat><cat NAME=\"car-bike\">" + img("4") + img("5") + "</cat></ad></ads></f>",
         {"4", "5"},
         {},
         5,
         false,
         0},
        {"ad elements of several ads sections are read in turn",
         "<f><ads>" + android + "<cat NAME=\"car-bike\">" + img("1") + "</cat></ad></ads><ads>" +
             android + "<cat NAME=\"car-bike\">" + img("2") + img("3") + "</cat></ad></ads></f>",
         {"2", "3"},
         {},
         3,
         false,
         0},
        {"only direct children count, and no namespace",
         "<f><wrap><ads>" + android + "<cat NAME=\"car-bike\">" + img("1") +
             "</cat></ad></ads></wrap>" + "<ads xmlns=\"urn:other\">" + android +
             "<cat NAME=\"car-bike\">" + img("2") +
             "</cat></ad></ads><p:ads xmlns:p=\"urn:other\">" + android +
             "<cat NAME=\"car-bike\">" + img("3") + "</cat></ad></p:ads><ads>" + android +
             "<cat NAME=\"car-bike\"><x>" + img("4") + "</x></cat></ad></ads></f>",
         {},
         {},
         0,
         false,
         0},
        {"a mini-ad entry without the category still switches mini ads on",
         "<f><miniads><ad TYPE=\"android\" ACTIVE=\"true\" DELAY=\"5\"><cat NAME=\"strategy\">" +
             img("1") + "</cat></ad></miniads></f>",
         {},
         {},
         0,
         true,
         5},
        {"the last active mini-ad entry's DELAY stands",
         "<f><miniads><ad TYPE=\"android\" ACTIVE=\"true\" DELAY=\"5\"><cat NAME=\"car-bike\">" +
             img("8") + img("9") +
             "</cat></ad><ad TYPE=\"android\" ACTIVE=\"true\" DELAY=\"8\"></ad>" +
             "<ad TYPE=\"android\" ACTIVE=\"false\" DELAY=\"11\"></ad></miniads></f>",
         {},
         {"8", "9"},
         2,
         true,
         8},
        {"a category holding only the game itself gives an empty list",
         "<f><ads>" + android + "<cat NAME=\"car-bike\">" + img("183") + "</cat></ad></ads></f>",
         {},
         {},
         0,
         false,
         0},
        {"missing DELAY gives 0; big ads load before mini ads",
         "<f><miniads><ad TYPE=\"android\" ACTIVE=\"true\"><cat NAME=\"car-bike\">" + img("6") +
             "</cat></ad></miniads><ads>" + android + "<cat NAME=\"car-bike\">" + img("5") +
             "</cat></ad></ads></f>",
         {"5"},
         {"6"},
         2,
         true,
         0},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The request log runs on through all rows, so each row is measured from its own starting
        // count.
        const size_t before = imageRequests();
        loadFeed(c.xml);
        EXPECT_EQ(idsOf(panel_->_images), c.big);
        EXPECT_EQ(panel_->_total, int32_t(c.big.size()));
        EXPECT_EQ(idsOf(panel_->_imagesMiniAd), c.mini);
        EXPECT_EQ(panel_->_totalMiniAd, int32_t(c.mini.size()));
        // No wait is needed: the picture requests are already out when the flag turns on, whether
        // or not a picture ever comes.
        EXPECT_EQ(imageRequests() - before, c.pictureRequests);
        // The slots are made together with the list, one per entry, and stay empty until their
        // pictures arrive.
        EXPECT_EQ(panel_->_loaders.size(), c.big.size());
        EXPECT_EQ(panel_->mMiniAdsActive, c.miniActive);
        EXPECT_EQ(panel_->_delayMiniAds, c.delay);
        // Zero means that the feed request was let go after a complete reading.
        EXPECT_EQ(panel_->_loader, 0u);
        // This also covers the rows with an empty list. There 0 pictures of 0 have arrived, and
        // that must not count as a completed batch.
        EXPECT_FALSE(panel_->isInit);
        EXPECT_FALSE(panel_->mMiniAdsReady);
    }
    // The last feed's big-ad picture was asked for before its mini-ad picture.
    auto& all = http_.requested();
    // These two checks depend on the last row of the table being the one with pictures 5 and 6,
    // whose feed names the mini ads first. A new row has to go in above it.
    EXPECT_NE(all[all.size() - 2].find("p5"), std::string::npos);
    EXPECT_NE(all.back().find("p6"), std::string::npos);
}

TEST_F(PanelTest, EntryTextsAreTakenWholeAndMissingOnesAreEmpty) {
    loadFeed(
        "<f><ads><ad TYPE=\"android\" ACTIVE=\"true\"><cat NAME=\"car-bike\"><image ID=\"9\" "
        "URL=\"a b\" "
        "LINK=\" https://x.example/?a=1&amp;b=2 \">text<!-- c --></image><image "
        "ID=\"10\"/></cat></ad></ads></f>");
    // Stops here on a wrong size, since the lines below index both entries.
    ASSERT_EQ(panel_->_images.size(), 2u);
    EXPECT_EQ(panel_->_images[0].URL, "a b");
    // The entity is decoded to a plain ampersand, while the spaces around the link stay. The text
    // and the comment inside the element have no effect.
    EXPECT_EQ(panel_->_images[0].LINK, " https://x.example/?a=1&b=2 ");
    EXPECT_EQ(panel_->_images[1].URL, "");
    EXPECT_EQ(panel_->_images[1].LINK, "");
    // Both addresses are asked for as they stand; neither can be fetched, so the batch never
    // completes.
    ASSERT_TRUE(settle());
    // Index 0 is the feed's own request, so the two pictures follow at 1 and 2.
    EXPECT_EQ(http_.requested()[1], "a b");
    EXPECT_EQ(http_.requested()[2], "");
    EXPECT_EQ(panel_->_counter, 0);
    EXPECT_FALSE(panel_->isInit);
}

TEST_F(PanelTest, EveryFetchAsksForTheFeedWithAFourDigitQuery) {
    // One queued answer has to serve every fetch of this test. It names no pictures, so the
    // request log holds feed requests and nothing else, which the comparison with its last entry
    // relies on.
    server_.feeds({feedAnswer("<f/>")});
    startPanel();
    // Twelve rounds start thirteen fetches: one by the first frame and one at the end of each
    // round. The thirteenth may not have reached the server when the targets are read, so the
    // count below is checked as at least 12.
    for (int i = 0; i < 12; ++i) {
        ASSERT_TRUE(runUntil([this] { return panel_->isOnline; }));
        panel_->initAD();
    }
    // The first digit excludes zero, so exactly the numbers 1000 to 9999 match.
    const std::regex query(R"(\?[1-9][0-9]{3})");
    const auto targets = server_.feedTargets();
    ASSERT_GE(targets.size(), 12u);
    for (auto& target : targets) {
        // rfind with position 0 tests for a prefix. It has to hold before substr cuts the path
        // off, or the query would be taken from the wrong place.
        ASSERT_EQ(target.rfind(kFeedPath, 0), 0u) << target;
        EXPECT_TRUE(std::regex_match(target.substr(kFeedPath.size()), query)) << target;
    }
    EXPECT_EQ(panel_->XML_URL, http_.requested().back());
    EXPECT_TRUE(std::regex_match(
        panel_->XML_URL,
        std::regex(server_.address() + R"(/reclm/mobilegames\.xml\?[1-9][0-9]{3})")));
}

// ---------------------------------------------------------------- the online flag

TEST_F(PanelTest, OnlineFlagFollowsTheFeedAnswer) {
    // The last two fields are separate because they can differ: broken markup turns the flag on
    // and still leaves the request in _loader.
    struct Case {
        std::string name;
        Answer answer;
        bool online;
        bool requestKept;  // the finished request is still held in _loader
    };
    const std::string good =
        feedXml("http://127.0.0.1:9", entries("big", 1), entries("mini", 1), "5");
    // The status decides about the flag and the content does not: an empty body or plain words
    // with a good status count as online. The 404 row carries a perfectly good feed, so it shows
    // that the body of a failed answer is not read.
    const std::vector<Case> cases = {
        {"a feed", feedAnswer(good), true, false},
        {"an empty answer", feedAnswer(""), true, false},
        {"white space", feedAnswer(" \n\t "), true, false},
        {"words without markup", feedAnswer("down for maintenance"), true, false},
        {"a root without sections", feedAnswer("<html><body>hi</body></html>"), true, false},
        {"broken markup", feedAnswer("<feed><ads><ad TYPE=\"android\" ACTIVE=\"true\"></ads>"),
         true, true},
        {"an error status", Answer{404, good, "text/xml", {}}, false, true},
        {"a server error", Answer{500, "oops", "text/plain", {}}, false, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        server_.feeds({c.answer});
        startPanel();
        EXPECT_FALSE(panel_->isOnline);
        // Noted before the answer comes, because a good answer resets the field to 0 and a failed
        // one must leave exactly this number behind.
        const uint64_t request = panel_->_loader;
        EXPECT_NE(request, 0u);
        ASSERT_TRUE(settle());
        EXPECT_EQ(panel_->isOnline, c.online);
        EXPECT_EQ(panel_->_loader, c.requestKept ? request : 0u);
        // True for the first row alone. The 404 row has the same body but is not online, and the
        // other bodies differ from the good feed.
        const bool read = c.online && !c.requestKept && c.answer.body == good;
        EXPECT_EQ(panel_->_total, read ? 1 : 0);
        EXPECT_EQ(panel_->mMiniAdsActive, read);
        EXPECT_FALSE(panel_->isInit);
    }
}

TEST_F(PanelTest, RefusedConnectionLeavesThePanelOffline) {
    // Has to be set before the panel starts, since its first frame already sends the request.
    settings_.set("feedServer", "http://127.0.0.1:" + std::to_string(closedPort()));
    startPanel();
    ASSERT_TRUE(settle());
    EXPECT_FALSE(panel_->isOnline);
    // A refused connection leaves the finished request in the field, just as an error status does.
    EXPECT_NE(panel_->_loader, 0u);
    EXPECT_TRUE(panel_->_images.empty());
}

TEST_F(PanelTest, LaterFetchesKeepWhatTheyDoNotReplace) {
    // setUpPanel() serves the big pictures only, so the mini picture of the second feed is put up
    // here.
    server_.picture("/mini/0.png", 3, 3);
    setUpPanel(2, 1);
    ASSERT_TRUE(settle());
    // The first feed had no mini ads yet; the second brings them.
    refetch(feedXml(server_.address(), entries("big", 2), entries("mini", 1), "6"));
    ASSERT_TRUE(runUntil([this] { return panel_->mMiniAdsReady; }));
    // The second feed started a new big-ad batch as well. Settling lets it finish, so the copies
    // taken below describe a state that no outstanding picture can still change.
    settle();
    const auto images = idsOf(panel_->_images);
    const auto loaders = panel_->_loaders;
    // Copied and not written out, because the second set-up draws its picture without a rigged
    // number and either link may be up.
    const auto text = panel_->_text;

    // A failure: offline, and nothing else moves.
    server_.feeds({Answer{404, "", "text/plain", {}}});
    panel_->initAD();
    EXPECT_FALSE(panel_->isOnline);
    ASSERT_TRUE(settle());
    EXPECT_FALSE(panel_->isOnline);
    EXPECT_EQ(idsOf(panel_->_images), images);
    EXPECT_EQ(panel_->_loaders, loaders);
    EXPECT_TRUE(panel_->isInit);
    EXPECT_TRUE(panel_->mMiniAdsActive);
    EXPECT_TRUE(panel_->mMiniAdsReady);
    EXPECT_EQ(panel_->_totalMiniAd, 1);

    // A feed without the category and without active mini ads: online, nothing replaced.
    const size_t before = imageRequests();
    // Each section holds an entry that fails on one point: the big ad has the wrong category, the
    // mini ad the wrong TYPE. The rejected mini ad carries DELAY 9, so the 6 expected below shows
    // that its delay was not taken over.
    refetch(
        "<f><ads><ad TYPE=\"android\" ACTIVE=\"true\"><cat NAME=\"strategy\">" + img("1") +
        "</cat></ad></ads><miniads><ad TYPE=\"ios\" ACTIVE=\"true\" DELAY=\"9\"/></miniads></f>");
    EXPECT_EQ(imageRequests(), before);
    EXPECT_EQ(idsOf(panel_->_images), images);
    EXPECT_EQ(panel_->_loaders, loaders);
    EXPECT_EQ(panel_->_text, text);
    EXPECT_EQ(panel_->_counter, 2);
    EXPECT_TRUE(panel_->mMiniAdsActive);
    EXPECT_EQ(panel_->_delayMiniAds, 6);
    EXPECT_TRUE(panel_->mMiniAdsReady);
    EXPECT_EQ(art_.ad->numChildren(), 1);
}

// Each row starts two fetches whose answers come back in reverse order. Whatever the older one
// brings, the flag, the list and _loader have to end as the newer one left them.
TEST_F(PanelTest, TheNewestOfTwoFetchesDecides) {
    const std::string base = server_.address();
    struct Case {
        std::string name;
        Answer older;  // held back until the newer one has ended
        Answer newer;
        bool online;
        std::vector<std::string> big;
    };
    const std::vector<Case> cases = {
        {"an older feed arriving late",
         feedAnswer(feedXml(base, {{"1", "/a.png", ""}})),
         feedAnswer(feedXml(base, {{"2", "/b.png", ""}, {"3", "/c.png", ""}})),
         true,
         {"2", "3"}},
        {"an older feed arriving after the newer failed",
         feedAnswer(feedXml(base, {{"1", "/a.png", ""}})),
         Answer{404, "", "text/plain", {}},
         false,
         {}},
        {"an older failure arriving after the newer loaded",
         Answer{404, "", "text/plain", {}},
         feedAnswer(feedXml(base, {{"2", "/b.png", ""}})),
         true,
         {"2"}},
    };
    for (auto c : cases) {
        SCOPED_TRACE(c.name);
        // The gate goes up before the panel starts; otherwise the older answer could be delivered
        // before the second fetch begins.
        GatePtr older = server_.holdFeed(c.older);
        server_.feeds({c.older, c.newer});
        const size_t fetchesBefore = server_.feedTargets().size();
        startPanel();
        // Waits until the first request has really reached the server. The answers are queued
        // older first, so starting the second fetch too soon could hand it the older one. The
        // count is compared with fetchesBefore because the targets add up over the rows.
        ASSERT_TRUE(runUntil([&] { return server_.feedTargets().size() > fetchesBefore; }));
        panel_->initAD();
        const uint64_t newer = panel_->_loader;
        // The older fetch is cancelled at once: only the newer one holds a connection.
        EXPECT_EQ(http_.inFlight(), 1u);
        ASSERT_TRUE(settle());  // the newer one has ended, the older is still held back
        EXPECT_EQ(panel_->isOnline, c.online);
        // Now the held answer may go out, but its fetch was cancelled long ago. The checks after
        // the settling repeat the earlier ones to show that nothing has moved.
        older->open();
        ASSERT_TRUE(settle());
        EXPECT_EQ(panel_->isOnline, c.online);
        EXPECT_EQ(idsOf(panel_->_images), c.big);
        // A failed newest fetch keeps its own number here, while a good one clears the field.
        EXPECT_EQ(panel_->_loader, c.online ? 0u : newer);
    }
}

// ---------------------------------------------------------------- picture batches

TEST_F(PanelTest, ArrivalsLandInTheirOwnSlotsAndTheLastCompletes) {
    auto list = entries("big", 3);
    std::vector<GatePtr> gates;
    for (int i = 0; i < 3; ++i) {
        // The widths 10, 11 and 12 tell which picture ended up in which slot.
        server_.picture(list[size_t(i)].path, 10 + i, 2);
        gates.push_back(server_.hold(list[size_t(i)].path));
    }
    loadFeed(feedXml(server_.address(), list));
    EXPECT_EQ(panel_->_loaders.size(), 3u);
    // No picture arrives at a turn equal to its own index: slot 2 comes first, slot 0 second, slot
    // 1 third. Filling the slots in order of arrival would therefore fail at the first step.
    for (int entry : {2, 0, 1}) {
        const int32_t before = panel_->_counter;
        // Checked before each gate opens, so the set-up cannot have run after one or two of the
        // three pictures.
        EXPECT_FALSE(panel_->isInit);
        gates[size_t(entry)]->open();
        ASSERT_TRUE(runUntil([&] { return panel_->_counter == before + 1; }));
        EXPECT_EQ(widthOf(panel_->_loaders[size_t(entry)]), 10 + entry);
    }
    // No further wait is needed, because the set-up follows in the same step as the last count.
    EXPECT_TRUE(panel_->isInit);
    EXPECT_EQ(panel_->_counter, 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(widthOf(panel_->_loaders[size_t(i)]), 10 + i);
}

TEST_F(PanelTest, ContentThatIsNoPictureCountsWithAnEmptySlot) {
    auto list = entries("big", 2);
    auto mini = entries("mini", 1);
    server_.picture(list[0].path, 5, 5);
    // The status is good but the content cannot be decoded. The mini entry below has a bare GIF
    // signature with no image behind it.
    server_.put(list[1].path, Answer{200, "<html>not a picture</html>", "text/html", {}});
    server_.put(mini[0].path, Answer{200, "GIF89a", "image/gif", {}});
    loadFeed(feedXml(server_.address(), list, mini));
    // Points the set-up at the slot that stays empty, so that the empty view is the one put up.
    rigDraw(1, 2);
    ASSERT_TRUE(runUntil([this] { return panel_->isInit && panel_->mMiniAdsReady; }));
    // The counter counts answers that arrived, not pictures that could be decoded. A batch with an
    // unreadable picture therefore still completes.
    EXPECT_EQ(panel_->_counter, 2);
    EXPECT_EQ(widthOf(panel_->_loaders[0]), 5);
    EXPECT_EQ(panel_->_loaders[1], nullptr);
    EXPECT_EQ(panel_->_loadersMiniAd[0], nullptr);
    // The empty slot is put up as an empty view: nothing of any size, so the holder keeps its
    // scale.
    ASSERT_EQ(art_.ad->numChildren(), 1);
    EXPECT_EQ(shownView()->bitmapData(), nullptr);
    EXPECT_EQ(art_.ad->scaleX, 1);
    EXPECT_EQ(art_.ad->scaleY, 1);
    // The link comes from the entry and not from the picture, so it is set even for an empty view.
    EXPECT_EQ(panel_->_text, list[1].link);
}

TEST_F(PanelTest, OneFailedPictureKeepsTheBatchFromCompleting) {
    auto big = entries("big", 5);
    auto mini = entries("mini", 3);
    for (int i = 0; i < 5; ++i) {
        // Big picture 3 and mini picture 0 are not served, so their requests fail. Unlike
        // unreadable content with a good status, a failed request is not counted: the counters
        // stop at 4 of 5 and 2 of 3, and neither batch completes.
        if (i != 3) server_.picture(big[size_t(i)].path, 4, 4);
    }
    for (int i = 1; i < 3; ++i) server_.picture(mini[size_t(i)].path, 4, 4);
    loadFeed(feedXml(server_.address(), big, mini));
    ASSERT_TRUE(settle());
    EXPECT_EQ(panel_->_counter, 4);
    EXPECT_EQ(panel_->_counterMiniAd, 2);
    EXPECT_FALSE(panel_->isInit);
    EXPECT_FALSE(panel_->mMiniAdsReady);
    EXPECT_EQ(panel_->_loaders[3], nullptr);
    EXPECT_EQ(art_.ad->numChildren(), 0);
    // The panel is still where the art put it, so no part of the set-up has run.
    EXPECT_EQ(panel_->x, kArtPanelX);
}

TEST_F(PanelTest, LateArrivalsOfAnEarlierBatchAreIgnored) {
    auto old = entries("old", 2);
    std::vector<GatePtr> oldGates;
    for (auto& e : old) {
        // The old pictures are 30 wide and the new ones 40 and 41, so a picture in a wrong slot
        // shows by its width.
        server_.picture(e.path, 30, 3);
        oldGates.push_back(server_.hold(e.path));
    }
    auto fresh = entries("new", 2);
    server_.picture(fresh[0].path, 40, 4);
    server_.picture(fresh[1].path, 41, 4);
    GatePtr lastFresh = server_.hold(fresh[1].path);

    loadFeed(feedXml(server_.address(), old));
    refetch(feedXml(server_.address(), fresh));
    ASSERT_TRUE(runUntil([this] { return panel_->_counter == 1; }));
    for (auto& gate : oldGates) gate->open();
    // One request left means that the held new picture is all that is still outstanding and the
    // old ones are over. Checking earlier could miss an old arrival still on its way.
    ASSERT_TRUE(runUntil([this] { return http_.inFlight() == 1; }));
    // Two old arrivals would have completed the new batch with the wrong pictures.
    EXPECT_EQ(panel_->_counter, 1);
    EXPECT_FALSE(panel_->isInit);
    EXPECT_EQ(widthOf(panel_->_loaders[0]), 40);
    EXPECT_EQ(panel_->_loaders[1], nullptr);

    lastFresh->open();
    ASSERT_TRUE(runUntil([this] { return panel_->isInit; }));
    EXPECT_EQ(panel_->_counter, 2);
    EXPECT_EQ(widthOf(panel_->_loaders[1]), 41);
}

TEST_F(PanelTest, ASecondCategoryInOneFeedOwnsTheBatch) {
    const std::string base = server_.address();
    for (int i = 0; i < 3; ++i) server_.picture("/first/" + std::to_string(i) + ".png", 20 + i, 2);
    server_.picture("/second/0.png", 50, 2);
    server_.picture("/second/1.png", 51, 2);
    loadFeed("<f><ads><ad TYPE=\"android\" ACTIVE=\"true\"><cat NAME=\"car-bike\">" +
             imagesXml(entries("first", 3), base) + "</cat><cat NAME=\"car-bike\">" +
             imagesXml(entries("second", 2), base) + "</cat></ad></ads></f>");
    ASSERT_TRUE(settle());
    EXPECT_TRUE(panel_->isInit);
    EXPECT_EQ(panel_->_counter, 2);
    EXPECT_EQ(widthOf(panel_->_loaders[0]), 50);
    EXPECT_EQ(widthOf(panel_->_loaders[1]), 51);
    // The draw is not rigged, so either picture may be up. Dividing by 10 in whole numbers gives 5
    // for both 50 and 51, but 2 for each picture of the first category.
    EXPECT_EQ(widthOf(shownView()->bitmapData()) / 10, 5);
}

TEST_F(PanelTest, MiniAdsStayReadyThroughLaterBatches) {
    auto mini = entries("mini", 2);
    for (auto& e : mini) server_.picture(e.path, 6, 6);
    loadFeed(feedXml(server_.address(), {}, mini));
    ASSERT_TRUE(runUntil([this] { return panel_->mMiniAdsReady; }));
    EXPECT_FALSE(panel_->isInit);  // an empty big-ad list never sets the panel up

    // A new list whose pictures are still on their way: ready, with empty slots meanwhile.
    auto later = entries("later", 3);
    for (auto& e : later) {
        // The gate is not kept, since these pictures are not meant to arrive in this test.
        server_.picture(e.path, 7, 7);
        server_.hold(e.path);
    }
    refetch(feedXml(server_.address(), {}, later));
    // The ready flag outlives the batch that set it, while the slots and the counter start again.
    // Code that reads the flag must therefore still expect a null picture in a slot.
    EXPECT_TRUE(panel_->mMiniAdsReady);
    EXPECT_EQ(panel_->_totalMiniAd, 3);
    EXPECT_EQ(panel_->_loadersMiniAd, std::vector<engine::BitmapDataPtr>(3));
    EXPECT_EQ(panel_->_counterMiniAd, 0);

    // An empty list: no request, no slot, still ready.
    refetch("<f><miniads><ad TYPE=\"android\" ACTIVE=\"true\"><cat NAME=\"car-bike\">" +
            img("183") + "</cat></ad></miniads></f>");
    EXPECT_TRUE(panel_->mMiniAdsReady);
    EXPECT_EQ(panel_->_totalMiniAd, 0);
    EXPECT_TRUE(panel_->_loadersMiniAd.empty());
    EXPECT_TRUE(panel_->_imagesMiniAd.empty());
}

// ---------------------------------------------------------------- the panel

TEST_F(PanelTest, BeforeTheFirstSetUpClicksDoNothing) {
    server_.feeds(
        {feedAnswer(feedXml(server_.address(), entries("big", 1)))});  // its picture is missing
    startPanel();
    ASSERT_TRUE(settle());
    ASSERT_TRUE(panel_->isOnline);
    ASSERT_FALSE(panel_->isInit);
    for (const engine::DisplayObjectPtr& target :
         {engine::DisplayObjectPtr(art_.openBtn), engine::DisplayObjectPtr(art_.closeBtn),
          engine::DisplayObjectPtr(art_.ad)}) {
        click(target);
    }
    EXPECT_FALSE(SharedState::bigAdContainerOn);
    EXPECT_EQ(panel_->x, kArtPanelX);
    EXPECT_EQ(art_.bg->x, kArtBgX);
    // Both buttons show and the close button is still on frame 2, as makePanel() left them. Hiding
    // one of them and rewinding the clip is part of the set-up.
    EXPECT_TRUE(art_.openBtn->visible);
    EXPECT_TRUE(art_.closeBtn->visible);
    EXPECT_EQ(art_.closeBtn->currentFrame(), 2);
    EXPECT_FALSE(art_.ad->buttonMode);
    EXPECT_TRUE(urls_.opened().empty());
    // mTween does not own the slide, so an expired pointer means that none is running for this
    // panel. The global count below also covers a slide started without being stored there.
    EXPECT_TRUE(panel_->mTween.expired());
    EXPECT_EQ(engine::Tween::activeCount(), 0u);
}

TEST_F(PanelTest, FirstSetUpParksThePanelClosedAtOnce) {
    setUpPanel(2);
    // The closed place is minus the stage width scale, which is 700 here.
    EXPECT_EQ(panel_->x, -700);
    EXPECT_TRUE(panel_->mTween.expired());
    EXPECT_EQ(engine::Tween::activeCount(), 0u);
    EXPECT_TRUE(art_.openBtn->visible);
    EXPECT_FALSE(art_.closeBtn->visible);
    EXPECT_EQ(art_.closeBtn->currentFrame(), 1);
    EXPECT_FALSE(art_.closeBtn->isPlaying());
    EXPECT_TRUE(art_.ad->buttonMode);
    EXPECT_FALSE(SharedState::bigAdContainerOn);
    // The picture is stretched to the frame, 450 by 350, whatever its own shape.
    ASSERT_EQ(art_.ad->numChildren(), 1);
    // The first slot, because setUpPanel() rigs the draw to 0 by default.
    EXPECT_EQ(shownView()->bitmapData(), panel_->_loaders[0]);
    // This picture is 1 by 2, so the holder has to be scaled by 450 across and 175 down; the
    // proportions are not kept.
    EXPECT_DOUBLE_EQ(art_.ad->width(), 450);
    EXPECT_DOUBLE_EQ(art_.ad->height(), 350);
    EXPECT_EQ(art_.frame->x, kArtFrameX);
    EXPECT_EQ(panel_->_text, "https://play.example/big0");
}

TEST_F(PanelTest, OpenAndCloseSlide) {
    setUpPanel(2);
    const int64_t t0 = nowMs_;
    click(art_.openBtn);
    EXPECT_TRUE(SharedState::bigAdContainerOn);
    EXPECT_FALSE(art_.openBtn->visible);
    EXPECT_TRUE(art_.closeBtn->visible);
    ASSERT_FALSE(panel_->mTween.expired());
    // Regular in-out: an eighth of the way at a quarter of the time, half at half.
    stepTo(t0 + 75);
    EXPECT_DOUBLE_EQ(panel_->x, -700 + 700 * 0.125);
    stepTo(t0 + 150);
    EXPECT_DOUBLE_EQ(panel_->x, -350);
    // One millisecond before the end the panel has not arrived yet, which pins the length of the
    // slide from below.
    stepTo(t0 + 299);
    EXPECT_LT(panel_->x, 0);
    stepTo(t0 + 300);
    EXPECT_EQ(panel_->x, 0);
    EXPECT_TRUE(panel_->mTween.expired());  // a finished slide is let go
    stepTo(t0 + 1000);
    EXPECT_EQ(panel_->x, 0);
    EXPECT_TRUE(SharedState::bigAdContainerOn);

    const int64_t t1 = nowMs_;
    click(art_.closeBtn);
    EXPECT_FALSE(SharedState::bigAdContainerOn);
    EXPECT_TRUE(art_.openBtn->visible);
    EXPECT_FALSE(art_.closeBtn->visible);
    EXPECT_EQ(panel_->_next, 1);  // the next picture is up as the panel starts out
    stepTo(t1 + 150);
    EXPECT_DOUBLE_EQ(panel_->x, -350);
    stepTo(t1 + 300);
    EXPECT_EQ(panel_->x, -700);
}

TEST_F(PanelTest, CloseWhileOpeningTurnsBackFromWhereItIs) {
    setUpPanel(2);
    const int64_t t0 = nowMs_;
    click(art_.openBtn);
    stepTo(t0 + 150);
    ASSERT_DOUBLE_EQ(panel_->x, -350);
    // Holding the old view keeps its memory in use, so the new view cannot get the same address
    // and the comparison below means something.
    const auto shown = shownView();

    click(art_.closeBtn);
    EXPECT_FALSE(SharedState::bigAdContainerOn);
    EXPECT_NE(shownView(), shown);
    EXPECT_EQ(panel_->_next, 1);
    stepTo(t0 + 300);  // the opening slide's end: it no longer moves the panel
    // The way back starts at -350 and takes a full 300 ms for the shorter distance. At t0 + 300 it
    // is half done: -350 - 175 = -525. It ends at t0 + 450.
    EXPECT_DOUBLE_EQ(panel_->x, -350 - 350 * 0.5);
    stepTo(t0 + 449);
    EXPECT_GT(panel_->x, -700);
    stepTo(t0 + 450);
    EXPECT_EQ(panel_->x, -700);
    EXPECT_EQ(engine::Tween::activeCount(), 0u);
}

TEST_F(PanelTest, OpenWhileClosingTurnsBackAndKeepsThePicture) {
    setUpPanel(2);
    click(art_.openBtn);
    stepTo(nowMs_ + 300);
    const int64_t t1 = nowMs_;
    click(art_.closeBtn);
    stepTo(t1 + 150);
    ASSERT_DOUBLE_EQ(panel_->x, -350);
    // Opening must not change the picture; advancing through the list belongs to closing. The view
    // and the index are noted to show that neither moves.
    const auto shown = shownView();
    const int32_t next = panel_->_next;

    click(art_.openBtn);
    EXPECT_TRUE(SharedState::bigAdContainerOn);
    EXPECT_FALSE(art_.openBtn->visible);
    EXPECT_TRUE(art_.closeBtn->visible);
    EXPECT_EQ(shownView(), shown);
    EXPECT_EQ(panel_->_next, next);
    stepTo(t1 + 300);
    // The turn came at t1 + 150 from -350, so this is the middle of the new slide and half of the
    // distance is left.
    EXPECT_DOUBLE_EQ(panel_->x, -175);
    stepTo(t1 + 450);
    EXPECT_EQ(panel_->x, 0);
}

TEST_F(PanelTest, ClosesWalkTheListAndWrap) {
    setUpPanel(3, 2);
    ASSERT_EQ(panel_->_next, 2);
    // A weak pointer, because a shared one held here would itself keep the view alive and spoil
    // the last check.
    std::weak_ptr<engine::DisplayObject> first = shownView();
    for (int32_t expected : {0, 1, 2, 0}) {
        // No time passes between the two clicks. The picture changes with the click on the close
        // button and does not wait for a slide to end.
        click(art_.openBtn);
        click(art_.closeBtn);
        EXPECT_EQ(panel_->_next, expected);
        ASSERT_EQ(art_.ad->numChildren(), 1);
        EXPECT_EQ(shownView()->bitmapData(), panel_->_loaders[size_t(expected)]);
        EXPECT_EQ(panel_->_text, "https://play.example/big" + std::to_string(expected));
        // The pictures are 1, 2 and 3 wide, so each view needs its own scale: 450, 225 and 150. A
        // scale left over from the previous picture would show up here.
        EXPECT_DOUBLE_EQ(art_.ad->width(), 450);
    }
    // A view taken out lets its picture go.
    EXPECT_TRUE(first.expired());
}

TEST_F(PanelTest, AOneEntryListPutsUpTheSamePictureAgain) {
    setUpPanel(1);
    for (int i = 0; i < 2; ++i) {
        click(art_.openBtn);
        click(art_.closeBtn);
        // Index 1 is already past the end of a one-entry list, so the step goes back to 0. The old
        // view is still taken out and a new one put in, which keeps the holder at one child.
        EXPECT_EQ(panel_->_next, 0);
        EXPECT_EQ(shownView()->bitmapData(), panel_->_loaders[0]);
        EXPECT_EQ(panel_->_text, "https://play.example/big0");
        EXPECT_EQ(art_.ad->numChildren(), 1);
    }
}

TEST_F(PanelTest, ALaterSetUpChangesThePictureOnly) {
    setUpPanel(2);
    click(art_.openBtn);
    stepTo(nowMs_ + 300);
    ASSERT_EQ(panel_->x, 0);

    auto later = entries("later", 2);
    server_.picture(later[0].path, 60, 2);
    server_.picture(later[1].path, 61, 2);
    refetch(feedXml(server_.address(), later));
    // Comes after the refetch, whose query number would otherwise use up the rigged draw, and
    // before the wait in which the new batch completes.
    rigDraw(1, 2);
    // Waits for the counter and not for isInit, which has been true since the first set-up and
    // would end the wait at once.
    ASSERT_TRUE(runUntil([this] { return panel_->_counter == 2; }));

    ASSERT_EQ(art_.ad->numChildren(), 1);
    EXPECT_EQ(widthOf(shownView()->bitmapData()), 61);
    EXPECT_EQ(panel_->_next, 1);
    EXPECT_EQ(panel_->_text, later[1].link);
    EXPECT_DOUBLE_EQ(art_.ad->width(), 450);
    // Wired and placed once: the panel stays open and nothing moves or is hooked again.
    EXPECT_EQ(panel_->x, 0);
    EXPECT_TRUE(SharedState::bigAdContainerOn);
    EXPECT_TRUE(art_.closeBtn->visible);
    EXPECT_FALSE(art_.openBtn->visible);
    EXPECT_EQ(art_.bg->x, kArtBgX);
    // A second listener would open the link twice for each click, so a later set-up must not add
    // one.
    EXPECT_EQ(art_.ad->listenerCount(engine::EventType::CLICK), 1u);
    EXPECT_EQ(art_.openBtn->listenerCount(engine::EventType::CLICK), 1u);
}

TEST_F(PanelTest, CloseWhileALaterBatchLoadsWrapsIntoTheNewList) {
    setUpPanel(3, 2);
    auto later = entries("later", 2);
    for (auto& e : later) {
        server_.picture(e.path, 70, 2);
        server_.hold(e.path);
    }
    refetch(feedXml(server_.address(), later));
    click(art_.openBtn);
    click(art_.closeBtn);
    // The index was 2 and steps to 3, past the end of the new two-entry list, so it restarts at 0.
    // Taking the remainder instead would give 3 % 2 = 1, so the order of comparing and resetting
    // matters when the list shrinks.
    EXPECT_EQ(panel_->_next, 0);
    ASSERT_EQ(art_.ad->numChildren(), 1);
    EXPECT_EQ(shownView()->bitmapData(), nullptr);
    EXPECT_EQ(panel_->_text, later[0].link);

    // An empty new list: an empty view, the link kept.
    refetch("<f><ads><ad TYPE=\"android\" ACTIVE=\"true\"><cat NAME=\"car-bike\"/></ad></ads></f>");
    click(art_.openBtn);
    click(art_.closeBtn);
    EXPECT_EQ(panel_->_next, 0);
    EXPECT_EQ(art_.ad->numChildren(), 1);
    EXPECT_EQ(shownView()->bitmapData(), nullptr);
    EXPECT_EQ(panel_->_text, later[0].link);
}

TEST_F(PanelTest, GeometryByScreenShape) {
    struct Case {
        std::string screen;
        int32_t widthScale, offset;
        double rightEdgeOpen, rightEdgeClosed;  // where bg's point at x 700 rests
    };
    // Traced for 16:9: the set-up moves bg by minus the offset, from 0 to 116, so its point at 700
    // lies at 816 with the panel open at 0. Closed, the panel is at -933 and the point at 816 -
    // 933 = -117. For 5:4 bg moves to -22, which gives 678 open and 678 - 656 = 22 closed.
    const std::vector<Case> cases = {
        {"4:3", 700, 0, 700, 0},
        {"16:9", 933, -116, 816, -117},
        {"5:4", 656, 22, 678, 22},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.screen);
        // The reset comes first, or it would wipe the two values set below. All of it has to
        // precede the set-up, which places the parts from these values.
        GameHarness::resetShared();
        SharedState::STAGEWIDTHScale = c.widthScale;
        SharedState::STAGEOFFSETTO0 = c.offset;
        setUpPanel(1);
        EXPECT_EQ(panel_->x, -c.widthScale);
        EXPECT_EQ(art_.bg->x, kArtBgX - c.offset);
        EXPECT_EQ(art_.openBtn->x, kArtOpenX - c.offset);
        EXPECT_EQ(art_.closeBtn->x, kArtCloseX - c.offset);
        // The frame around the picture is not shifted with the other parts.
        EXPECT_EQ(art_.frame->x, kArtFrameX);
        EXPECT_EQ(art_.bg->localToGlobal({700, 0}).x, c.rightEdgeClosed);
        click(art_.openBtn);
        stepTo(nowMs_ + 300);
        EXPECT_EQ(art_.bg->localToGlobal({700, 0}).x, c.rightEdgeOpen);
        click(art_.closeBtn);
        stepTo(nowMs_ + 300);
        EXPECT_EQ(panel_->x, -c.widthScale);
        settle();
    }
}

TEST_F(PanelTest, AClickOnThePictureOpensItsLink) {
    setUpPanel(2, 1);
    click(shownView());  // reaches the holder through the picture inside it
    // The same link opens again from the holder itself. Two clicks give two entries, so a click
    // through the picture is not handled twice.
    click(art_.ad);
    EXPECT_EQ(urls_.opened(),
              (std::vector<std::string>{"https://play.example/big1", "https://play.example/big1"}));
    EXPECT_FALSE(SharedState::bigAdContainerOn);
    EXPECT_EQ(panel_->x, -700);

    click(art_.openBtn);
    click(art_.closeBtn);
    click(art_.ad);
    // Closing moved on from entry 1 and wrapped to 0, so a click follows the picture now up and
    // not the one of the first set-up.
    EXPECT_EQ(urls_.opened().back(), "https://play.example/big0");
}

TEST_F(PanelTest, LinksOfOtherSchemesOpenNothingAndThePanelGoesOn) {
    auto list = entries("big", 3);
    // The links are changed before the feed text is built from the list. The first two schemes
    // have to be turned down, while the third, a store link, is let through.
    list[0].link = "javascript:alert(document.cookie)";
    list[1].link = "file:///etc/passwd";
    list[2].link = "itms-apps://apps.example/truck";
    for (auto& e : list) server_.picture(e.path, 4, 4);
    loadFeed(feedXml(server_.address(), list));
    rigDraw(0, 3);
    ASSERT_TRUE(runUntil([this] { return panel_->isInit; }));
    // Each round clicks the picture and then opens and closes the panel to reach the next one, so
    // entries 0, 1 and 2 are each clicked once. The third close wraps back to 0.
    for (int i = 0; i < 3; ++i) {
        click(art_.ad);
        click(art_.openBtn);
        click(art_.closeBtn);
    }
    EXPECT_EQ(urls_.opened(), std::vector<std::string>{list[2].link});
    EXPECT_EQ(panel_->_next, 0);
    EXPECT_EQ(panel_->_text, list[0].link);
    EXPECT_FALSE(SharedState::bigAdContainerOn);
}

// ---------------------------------------------------------------- bounds on the pictures

// The unique pixels that the two lists' slots hold.
int64_t pixelsHeld(const Panel& panel) {
    // Keyed by pointer, so a picture that several slots share is counted once, as it takes up
    // memory once.
    std::set<const engine::BitmapData*> seen;
    int64_t held = 0;
    for (const auto* slots : {&panel._loaders, &panel._loadersMiniAd}) {
        for (const auto& pixels : *slots) {
            if (pixels && seen.insert(pixels.get()).second)
                held += int64_t(pixels->width) * pixels->height;
        }
    }
    return held;
}

// Counts slots and not distinct pictures: one picture shared by two slots counts twice here.
int filled(const std::vector<engine::BitmapDataPtr>& slots) {
    return int(std::count_if(slots.begin(), slots.end(), [](auto& p) { return p != nullptr; }));
}

TEST_F(PanelTest, HugePicturesAndLongFeedsStayWithinBounds) {
    // Forty entries a list, each picture 4096 x 4096: a few kilobytes to download, 64 MB each
    // decoded.
    const std::string huge = png(4096, 4096);
    // Forty entries are more than a list may keep. The limit applies to each list by itself, and
    // entries beyond it are not even requested, as the request count below shows.
    auto big = entries("big", 40);
    auto mini = entries("mini", 40);
    for (auto* list : {&big, &mini}) {
        for (auto& e : *list) server_.put(e.path, Answer{200, huge, "image/png", {}});
    }
    loadFeed(feedXml(server_.address(), big, mini));
    EXPECT_EQ(panel_->_total, int32_t(FeedReader::kMaxEntries));
    EXPECT_EQ(panel_->_totalMiniAd, int32_t(FeedReader::kMaxEntries));
    EXPECT_EQ(imageRequests(), 2 * FeedReader::kMaxEntries);
    ASSERT_TRUE(runUntil([this] { return panel_->isInit && panel_->mMiniAdsReady; }));
    // Refused like pictures we cannot read: the batches complete with empty slots.
    EXPECT_EQ(filled(panel_->_loaders), 0);
    EXPECT_EQ(filled(panel_->_loadersMiniAd), 0);

    // Pictures at the cap, more of them than the budget holds: the budget decides.
    refetch(feedXml(server_.address(), {}, {}));
    // The two prefixes give 32 different paths. That matters because pictures with one address
    // share their pixels and would not fill up the budget.
    auto capped = entries("capped", 16);
    auto cappedMini = entries("cappedMini", 16);
    const std::string atCap = png(1024, 1024);
    for (auto* list : {&capped, &cappedMini}) {
        for (auto& e : *list) server_.put(e.path, Answer{200, atCap, "image/png", {}});
    }
    refetch(feedXml(server_.address(), capped, cappedMini));
    // The ready flags are still set from the first half of the test, so the counters are what
    // tells that the new batches are complete.
    ASSERT_TRUE(
        runUntil([this] { return panel_->_counter == 16 && panel_->_counterMiniAd == 16; }));
    // Equality holds only while the budget is a whole multiple of the cap for one picture and no
    // larger than these 32 pictures. Keep that in mind when changing either constant.
    EXPECT_EQ(pixelsHeld(*panel_), ImageBatches::kPixelBudget);
    // Which list gets the pictures depends on the order of arrival, so just the sum is checked.
    EXPECT_EQ(filled(panel_->_loaders) + filled(panel_->_loadersMiniAd),
              int(ImageBatches::kPixelBudget / ImageBatches::kMaxPicturePixels));
}

TEST_F(PanelTest, APictureInBothListsIsFetchedAndDecodedOnce) {
    server_.picture("/shared.png", 9, 9);
    server_.picture("/other.png", 8, 8);
    const std::vector<Entry> big = {{"1", "/shared.png", "https://play.example/a"},
                                    {"2", "/other.png", "https://play.example/b"},
                                    {"3", "/shared.png", "https://play.example/c"}};
    const std::vector<Entry> mini = {{"4", "/shared.png", "https://play.example/d"}};
    loadFeed(feedXml(server_.address(), big, mini));
    ASSERT_TRUE(runUntil([this] { return panel_->isInit && panel_->mMiniAdsReady; }));
    // Sorted because the two requests may reach the server in either order. Each path appears once
    // although one of them stands in three entries.
    auto served = server_.otherTargets();
    std::sort(served.begin(), served.end());
    EXPECT_EQ(served, (std::vector<std::string>{"/other.png", "/shared.png"}));
    // Every slot is counted, including the two that share a picture: two downloads complete three
    // big-ad slots.
    EXPECT_EQ(panel_->_counter, 3);
    EXPECT_EQ(panel_->_loaders[0], panel_->_loaders[2]);
    EXPECT_EQ(panel_->_loaders[0], panel_->_loadersMiniAd[0]);
    EXPECT_EQ(widthOf(panel_->_loaders[0]), 9);
    // 81 + 64 = 145 pixels; without sharing, the four slots would hold 307.
    EXPECT_EQ(pixelsHeld(*panel_), 9 * 9 + 8 * 8);
}

TEST_F(PanelTest, OnlyTheNewestFetchAndItsPicturesHoldConnections) {
    SilentServer silent;
    // Pictures that never come: both batches hold their connections while they load.
    const std::string base = silent.url("");
    auto big = entries("big", 3);
    auto mini = entries("mini", 2);
    // The feed itself comes from the normal server; only its pictures point at the silent one.
    // Five different paths give five connections.
    loadFeed(feedXml(base, big, mini));
    ASSERT_TRUE(waitFor([&] { return silent.accepted() == 5; }));
    EXPECT_EQ(panel_->picturesFetching(), 5u);

    // Network changes against a feed server that never answers either.
    settings_.set("feedServer", base);
    // Each round gives up the request of the round before. If the requests were left to pile up,
    // two thousand rounds would leave as many connections open.
    for (int change = 0; change < 2000; ++change) {
        panel_->initAD();
        http_.poll();
    }
    EXPECT_EQ(http_.inFlight(), 1u);
    // Starting a new fetch already drops the unfinished pictures, without waiting for the feed's
    // answer, which never comes here.
    EXPECT_EQ(panel_->picturesFetching(), 0u);
    // The client side lets go at once; the server sees every one but the newest close.
    ASSERT_TRUE(waitFor([&] { return silent.accepted() - silent.dropped() <= 1; }));
    EXPECT_FALSE(panel_->isOnline);
}

}  // namespace
