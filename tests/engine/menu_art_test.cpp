// The menu, results and overlay screens of the real art: the children the game's code reads, and
// the press, cover and carousel properties it relies on.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/display/MovieClip.h"
#include "engine/display/Stage.h"
#include "engine/display/TextField.h"
#include "engine/library/Library.h"

namespace {

using engine::Container;
using engine::DisplayObject;
using engine::Library;
using engine::MovieClip;
using engine::Point;
using engine::Rect;
using engine::TextField;

const std::string kArt = std::string(VM_ASSET_DIR) + "/library";

// The buttons are held to rules of size, place and pressing; the others need only exist. Moving a
// name from the first list to the second drops those checks for it.
struct ScreenCase {
    const char* symbol;
    std::vector<const char*> buttons;
    std::vector<const char*> others;
};

// The names are looked up as direct children of the screen, so a part that is moved into a group
// in the art fails here even if it still shows.
const ScreenCase kScreens[] = {
    {"TitleScreen", {"playTitle", "options", "moreg"}, {}},
    {"Options", {"instructionsSound", "backOptions", "instructionsBtn"}, {}},
    {"Instructions", {"backInstr", "playInstr", "moreg"}, {"miniAd"}},
    {"Select",
     {"prevBtn", "nextBtn", "playSelect", "backSelect", "moreg", "facebook_btn"},
     {"container", "lacat", "roata0", "roata1", "roata2"}},
    {"SelectLevel",
     {"prevBtn", "nextBtn", "playSelectLvl", "backSelectLvl", "moreg", "facebook_btn"},
     {"container", "roata0", "roata1", "roata2"}},
    {"Win",
     {"nextLevel", "reset", "moreg"},
     {"time", "stars", "star1", "star2", "star3", "miniAd"}},
    {"Congratulations",
     {"playAgain", "reset", "moreg"},
     {"time", "stars", "star1", "star2", "star3", "miniAd"}},
    {"Lost", {"restart", "reset", "moreg"}, {"miniAd"}},
    {"Pauza", {"resume", "menub", "resetb", "moreg"}, {"miniAd"}},
    {"ExitPopup", {"yesBtn", "noBtn"}, {}},
};

// What a 21:9 screen shows of the design plane, the widest the game expects.
const Rect kWidest = Rect::of(-262.5, 0, 1225, 525);
// The ad banner's place at the bottom centre, where nothing to press may lie.
const Rect kBannerStrip = Rect::of(235, 485, 230, 40);

// The comparisons are strict, so boxes that share an edge do not overlap: one ending at x 10 and
// one starting at x 10 stand apart.
bool overlaps(const Rect& a, const Rect& b) {
    return a.x < b.right() && b.x < a.right() && a.y < b.bottom() && b.y < a.bottom();
}

Point centreOf(const Rect& r) { return {r.x + r.width / 2, r.y + r.height / 2}; }

// Four corners and the centre. The corners are drawn in by 1 so that they lie inside and not on
// the edge: for kWidest the first is (-261.5, 1) and the last point is (350, 262.5).
std::vector<Point> samplesOf(const Rect& r) {
    return {{r.x + 1, r.y + 1},
            {r.right() - 1, r.y + 1},
            {r.x + 1, r.bottom() - 1},
            {r.right() - 1, r.bottom() - 1},
            centreOf(r)};
}

// Points (on a grid over the widest screen) where `item` draws and `cover` draws too (or, with
// `clear` false, does not).
int32_t drawnWhere(const Container& item, const Container& cover, bool clear) {
    // Bounds and points are both in stage coordinates here, so an item deep in a strip can be
    // compared with a frame that has another parent.
    Rect r = item.getBounds(nullptr);
    int32_t found = 0;
    // The loops cover the item's bounds cut to the widest screen, so what lies off every screen is
    // not counted, and an item wholly outside gives 0. Points are 12 apart, so an overlap thinner
    // than that can fall between them.
    for (double x = std::max(r.x, kWidest.x); x <= std::min(r.right(), kWidest.right()); x += 12)
        for (double y = std::max(r.y, kWidest.y); y <= std::min(r.bottom(), kWidest.bottom());
             y += 12)
            if (item.drawsAt({x, y}) && cover.drawsAt({x, y}) == clear) ++found;
    return found;
}

// The library is loaded once and shared, while the stage is new for each test. Tests build their
// own screens and change those, not the library.
class MenuArt : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::testing::internal::CaptureStderr();
        ASSERT_TRUE(art.loadFolder(kArt));
        messages = ::testing::internal::GetCapturedStderr();
    }
    // The screens are taken off first. drainScripts belongs to the class and not to one clip, so
    // it runs after each test for the next one to start with nothing left over.
    void TearDown() override {
        stage->removeChildren();
        MovieClip::drainScripts();
    }
    // A fresh screen on the stage, at the design origin as the game adds screens.
    std::shared_ptr<MovieClip> show(const std::string& name) {
        auto screen = art.createAs<MovieClip>(name);
        // An unknown name gives null and leaves the stage as it was; callers check the result
        // before they use it.
        if (screen) stage->addChild(screen);
        return screen;
    }
    // Follows a dotted path such as "anim.truck". Null means either that nothing is there or that
    // what is there is not a Container, so a text field gives null too. The const_cast is needed
    // because findByPath takes a container it may change; nothing is changed here.
    static std::shared_ptr<Container> part(const Container& c, const std::string& path) {
        auto* found = engine::findByPath(const_cast<Container&>(c), path);
        return found ? std::dynamic_pointer_cast<Container>(found->shared_from_this()) : nullptr;
    }

    static Library art;
    static std::string messages;
    std::shared_ptr<engine::Stage> stage = std::make_shared<engine::Stage>();
};
Library MenuArt::art;
std::string MenuArt::messages;

TEST_F(MenuArt, LoadsWithoutAMessage) { EXPECT_EQ(messages, ""); }

// Shows each screen alone on the stage and puts its buttons through the rules for touch: big
// enough, inside the 700 by 525 design area, clear of the banner, and reached by a press.
TEST_F(MenuArt, EveryScreenHasItsPartsAndItsButtonsTakeTheirOwnPresses) {
    for (const ScreenCase& c : kScreens) {
        SCOPED_TRACE(c.symbol);
        auto screen = show(c.symbol);
        ASSERT_TRUE(screen);
        for (const char* name : c.others) EXPECT_TRUE(screen->getChildByName(name)) << name;
        for (const char* name : c.buttons) {
            SCOPED_TRACE(name);
            auto button = screen->child<Container>(name);
            ASSERT_TRUE(button);
            EXPECT_TRUE(button->buttonMode);
            // With mouseChildren on, a press could land on a label or icon inside the button, and
            // the hit check below, which wants the button itself, would fail.
            EXPECT_FALSE(button->mouseChildren);
            Rect r = button->getBounds(nullptr);
            EXPECT_GE(r.height, 60);  // a thumb's size
            EXPECT_GE(r.x, 0);
            EXPECT_LE(r.right(), 700);
            EXPECT_GE(r.y, 0);
            EXPECT_LE(r.bottom(), 525);
            EXPECT_FALSE(overlaps(r, kBannerStrip));
            // Nothing lies over it, and a press on any part of it is a press on it.
            EXPECT_EQ(stage->hitTarget(centreOf(r)), button.get());
        }
        // Without this the next screen would be added over this one, and a hit could come from the
        // wrong screen.
        stage->removeChildren();
    }
}

// The cast in child<TextField> gives null for a part of another type, so a time or star count
// drawn as a shape would fail even under the right name.
TEST_F(MenuArt, TextsTheGameWritesAreTextFields) {
    for (const char* symbol : {"Win", "Congratulations"}) {
        auto screen = show(symbol);
        ASSERT_TRUE(screen);
        EXPECT_TRUE(screen->child<TextField>("time")) << symbol;
        EXPECT_TRUE(screen->child<TextField>("stars")) << symbol;
    }
    auto select = show("Select");
    ASSERT_TRUE(select);
    auto lock = select->child<Container>("lacat");
    ASSERT_TRUE(lock);
    EXPECT_TRUE(lock->child<TextField>("level"));
    // The strip moves when the player changes truck, and anything inside it moves along, so the
    // lock must have its place outside.
    EXPECT_FALSE(select->child<Container>("container")->contains(lock.get()));  // it stays put
}

// Two conditions are needed: the background has to be large enough, and presses on it have to end
// in the overlay and not in the screen under it.
TEST_F(MenuArt, OverlaysAndResultsCoverWhatLiesBelowAndTakeStrayPresses) {
    for (const char* symbol : {"Options", "Pauza", "ExitPopup", "Win", "Congratulations", "Lost"}) {
        SCOPED_TRACE(symbol);
        auto below = std::make_shared<Container>();  // the screen under the overlay
        below->addEventListener(engine::EventType::CLICK, "c", [](engine::Event&) {});
        stage->addChild(below);
        auto overlay = show(symbol);
        ASSERT_TRUE(overlay);
        // The limits go beyond the widest screen, which runs from -262.5 to 962.5, by 137.5 on
        // each side and 50 above and below.
        Rect bg = overlay->getChildByName("bg")->getBounds(nullptr);
        EXPECT_LE(bg.x, -400);
        EXPECT_GE(bg.right(), 1100);
        EXPECT_LE(bg.y, -50);
        EXPECT_GE(bg.bottom(), 575);
        for (Point p : samplesOf(kWidest)) {
            DisplayObject* hit = stage->hitTarget(p);
            ASSERT_TRUE(hit) << p.x << "," << p.y;
            // Any part of the overlay will do as the target; what matters is that the press goes
            // no further.
            EXPECT_TRUE(overlay->contains(hit)) << p.x << "," << p.y;
        }
        stage->removeChildren();
    }
}

// Nothing on a results card covers another part of it: the stars, the texts and plates, and the
// row of buttons along its lower edge.
TEST_F(MenuArt, TheResultsCardsPartsStandApart) {
    // The plates are listed rather than the "time" and "stars" fields that the game writes to,
    // because a plate and its text are meant to lie over each other.
    const std::vector<std::pair<const char*, std::vector<const char*>>> cards = {
        {"Win",
         {"star1", "star2", "star3", "timePlate", "starsPlate", "reset", "nextLevel", "moreg"}},
        {"Congratulations",
         {"subtitle", "star1", "star2", "star3", "timePlate", "starsPlate", "reset", "playAgain",
          "moreg"}},
        {"Lost", {"clock", "message", "restart", "reset", "moreg"}},
    };
    for (const auto& [symbol, parts] : cards) {
        auto card = show(symbol);
        ASSERT_TRUE(card) << symbol;
        // Starting j after i compares each pair once and no part with itself: the 8 parts of Win
        // give 28 pairs.
        for (size_t i = 0; i < parts.size(); ++i)
            for (size_t j = i + 1; j < parts.size(); ++j) {
                auto a = card->getChildByName(parts[i]), b = card->getChildByName(parts[j]);
                ASSERT_TRUE(a && b) << symbol << " " << parts[i] << " " << parts[j];
                EXPECT_FALSE(overlaps(a->getBounds(nullptr), b->getBounds(nullptr)))
                    << symbol << ": " << parts[i] << " and " << parts[j];
            }
        stage->removeChildren();
    }
}

// The switch has a face on each of its two frames, so both are checked.
TEST_F(MenuArt, TheSoundSwitchsIconsStandClearOfItsLabel) {
    auto screen = show("Options");
    ASSERT_TRUE(screen);
    auto toggle = screen->child<MovieClip>("instructionsSound");
    ASSERT_TRUE(toggle);
    for (int32_t frame : {1, 2}) {
        toggle->gotoAndStop(frame);
        // Fetched again after each move, since a frame change may put another object under the
        // same name.
        Rect label = toggle->getChildByName("label")->getBounds(nullptr);
        for (const char* icon : {"speaker", "waves", "muted"}) {
            auto part = toggle->getChildByName(icon);
            if (!part) continue;  // on the other frame only
            EXPECT_FALSE(overlaps(part->getBounds(nullptr), label))
                << icon << " on frame " << frame;
        }
    }
}

TEST_F(MenuArt, ScreensDrawEveryPointOfTheWidestScreen) {
    for (const char* symbol : {"Instructions", "Select", "SelectLevel"}) {
        auto screen = show(symbol);
        ASSERT_TRUE(screen);
        // The steps meet the edges exactly: 35 steps of 35 make the width of 1225 and 15 make the
        // height of 525, so both borders are sampled, 576 points in all.
        for (double x = kWidest.x; x <= kWidest.right(); x += 35)
            for (double y = 0; y <= 525; y += 35)
                EXPECT_TRUE(screen->drawsAt({x, y})) << symbol << " at " << x << "," << y;
        stage->removeChildren();
    }
}

// A carousel: each strip item in turn in view, at rest and swung both ways.
struct Carousel {
    const char* symbol;
    const char* item;  // "truck" or "zone"
    // Trucks are numbered from 0 and zones from 1, so item k is named with first + k: "truck2" and
    // "zone3" for k = 2.
    int32_t first, count;
    // The distance between neighbours on the strip, which is also how far the strip moves to show
    // the next one.
    double spacing;
    double swingBack, swingOn;  // the extremes the code swings `anim` to
};

// Moves the strip as the game does and checks what the frame lets through: the item in the window
// must be clear of it, and the others must lie wholly behind it.
TEST_F(MenuArt, CarouselsShowOneItemInTheWindowAndHideTheRest) {
    for (const Carousel& c : {Carousel{"Select", "truck", 0, 5, 350, -7, 15},
                              Carousel{"SelectLevel", "zone", 1, 4, 600, -5, 10}}) {
        SCOPED_TRACE(c.symbol);
        auto screen = show(c.symbol);
        ASSERT_TRUE(screen);
        auto strip = screen->child<Container>("container");
        auto frame = screen->child<Container>("frame");
        ASSERT_TRUE(strip && frame);
        // The exact count matters, as the loops below look up that many names and an extra child
        // would go unnoticed.
        ASSERT_EQ(strip->numChildren(), c.count);
        for (int32_t k = 0; k < c.count; ++k) {
            auto item = strip->child<Container>(c.item + std::to_string(c.first + k));
            ASSERT_TRUE(item) << k;
            EXPECT_DOUBLE_EQ(item->x, c.spacing * k);
        }
        for (int32_t k = 0; k < c.count; ++k) {
            SCOPED_TRACE(k);
            // Item k stands at spacing * k, so this brings it to where item 0 was: for k = 2 in
            // Select the strip goes to -700 and truck2 from 700 to 0.
            strip->x = -c.spacing * k;
            auto shown = strip->child<Container>(c.item + std::to_string(c.first + k));
            auto anim = shown->child<Container>("anim");
            ASSERT_TRUE(anim);
            // 350 is half of the design width of 700.
            EXPECT_NEAR(anim->localToGlobal({0, 0}).x, 350, 1);  // centred on the design area
            // Swung either way it stays clear of the frame...
            for (double turn : {0.0, c.swingBack, c.swingOn}) {
                // The turn is about the origin of "anim", so the ends of the item move furthest.
                // Both extremes are tried because they differ, as in -7 and 15 for the trucks.
                anim->setRotation(turn);
                EXPECT_EQ(drawnWhere(*anim, *frame, true), 0) << "swung " << turn;
            }
            // Put back to rest, because in the next round this item is one of those that must be
            // hidden.
            anim->setRotation(0);
            // ...and the frame hides every other item, however wide the screen.
            for (auto& other : strip->children()) {
                if (other == shown) continue;
                // The static cast relies on the first loop, which found each of the strip's
                // children by name and as a Container.
                auto item = std::static_pointer_cast<Container>(other);
                // With clear false the count is of points where the item draws and the frame does
                // not, so 0 means that none of it shows.
                EXPECT_EQ(drawnWhere(*item, *frame, false), 0) << other->name;
            }
        }
        stage->removeChildren();
    }
}

// The strip holds five copies of one clip, each left on a different frame, so a copy on the wrong
// frame would show the wrong truck.
TEST_F(MenuArt, EachTruckClipShowsItsOwnTruck) {
    auto select = show("Select");
    ASSERT_TRUE(select);
    auto strip = select->child<Container>("container");
    for (int32_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        auto truck = strip->child<MovieClip>("truck" + std::to_string(i));
        ASSERT_TRUE(truck);
        EXPECT_EQ(truck->totalFrames(), 5);
        // Truck numbers start at 0 and frames at 1: truck3 stands on frame 4.
        EXPECT_EQ(truck->currentFrame(), i + 1);  // the art stands it on its own frame
    }
    // One clip, each frame a different truck: the real chassis and wheels of that truck.
    auto clip = art.createAs<MovieClip>("SelectTruck");
    ASSERT_TRUE(clip);
    for (int32_t frame = 1; frame <= 5; ++frame) {
        SCOPED_TRACE(frame);
        clip->gotoAndStop(frame);
        // Looked up after the move and not before the loop, since a new frame may bring a new
        // object.
        auto picture = part(*clip, "anim.truck");
        ASSERT_TRUE(picture);
        auto chassis = picture->child<MovieClip>("chassis");
        auto wheel = picture->child<MovieClip>("wheelFront");
        ASSERT_TRUE(chassis && wheel);
        // Frame 1 shows CorpMotocicleta0 and frame 5 CorpMotocicleta4. Comparing sizes with that
        // symbol tells both that the right chassis is used and that it is not scaled.
        const std::string corp = "CorpMotocicleta" + std::to_string(frame - 1);
        EXPECT_NEAR(chassis->width(), art.info(corp)->width(), 0.01);
        EXPECT_NEAR(chassis->height(), art.info(corp)->height(), 0.01);
        // The wheel clip has its frames in the same order as the trucks, so it must stand on the
        // same number.
        EXPECT_EQ(wheel->currentFrame(), frame);
        EXPECT_EQ(picture->child<MovieClip>("wheelBack")->currentFrame(), frame);
    }
}

// Goes through all 24 buttons, and checks that the frame lying over the strip does not take their
// presses.
TEST_F(MenuArt, ZonesHoldSixLevelButtonsThatArePressedThroughTheWindow) {
    auto screen = show("SelectLevel");
    ASSERT_TRUE(screen);
    auto strip = screen->child<Container>("container");
    for (int32_t z = 1; z <= 4; ++z) {
        SCOPED_TRACE(z);
        // Zones count from 1 and stand 600 apart, so zone 3 comes into the window at -1200.
        strip->x = -600.0 * (z - 1);
        for (int32_t s = 1; s <= 6; ++s) {
            SCOPED_TRACE(s);
            auto path = "zone" + std::to_string(z) + ".anim.level" + std::to_string(s);
            auto button = std::dynamic_pointer_cast<MovieClip>(part(*strip, path));
            ASSERT_TRUE(button);
            EXPECT_EQ(button->totalFrames(), 2);
            EXPECT_FALSE(button->mouseChildren);
            EXPECT_FALSE(button->child<TextField>("nr"));  // locked: no number
            button->gotoAndStop(2);
            // The number belongs to frame 2, the open state, so code that writes it has to move
            // the button there first; on frame 1 the lookup gives null.
            EXPECT_TRUE(button->child<TextField>("nr"));
            // Taken after the move to frame 2, so size and press are checked in the state in which
            // a level can be chosen.
            Rect r = button->getBounds(nullptr);
            EXPECT_GE(r.height, 60);
            EXPECT_EQ(stage->hitTarget(centreOf(r)), button.get());
        }
    }
}

TEST_F(MenuArt, GearsTurnAboutTheirOwnCentres) {
    for (const char* symbol : {"Select", "SelectLevel"}) {
        auto screen = show(symbol);
        ASSERT_TRUE(screen);
        for (const char* name : {"roata0", "roata1", "roata2"}) {
            auto gear = screen->getChildByName(name);
            ASSERT_TRUE(gear) << name;
            for (double turn : {0.0, 147.5, -107.0}) {
                gear->setRotation(turn);
                // The middle of the box around the gear stays on its x and y only if the gear is
                // drawn round its own origin. Art 10 units off would miss by 10 and swing in a
                // circle as it turns.
                Point c = centreOf(gear->boundsInParent());
                EXPECT_NEAR(c.x, gear->x, 1) << symbol << "." << name << " at " << turn;
                EXPECT_NEAR(c.y, gear->y, 1) << symbol << "." << name << " at " << turn;
            }
        }
        stage->removeChildren();
    }
}

// The star is played from frame 2 because frame 1 is the slot without an award.
TEST_F(MenuArt, TheSoundSwitchHasTwoFacesAndStarsPopOnceAndStay) {
    auto options = show("Options");
    ASSERT_TRUE(options);
    auto sound = options->child<MovieClip>("instructionsSound");
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->totalFrames(), 2);

    auto star = art.createAs<MovieClip>("resultStar");
    ASSERT_TRUE(star);
    EXPECT_FALSE(star->loop);
    EXPECT_GE(star->totalFrames(), 3);
    EXPECT_FALSE(star->getChildByName("star"));  // frame 1: the empty slot only
    star->gotoAndPlay(2);
    // Three times its length is more than enough to reach the end, so a clip that looped would
    // still be playing when the checks below look.
    for (int32_t i = 0; i < 3 * star->totalFrames(); ++i) star->advance();
    EXPECT_EQ(star->currentFrame(), star->totalFrames());
    EXPECT_FALSE(star->isPlaying());
    // Looked up again, as there was no such child on frame 1. The pop has to end at its plain size
    // and full opacity, because the clip stays on this frame.
    auto awarded = star->getChildByName("star");
    ASSERT_TRUE(awarded);
    EXPECT_DOUBLE_EQ(awarded->scaleX, 1);
    EXPECT_DOUBLE_EQ(awarded->alpha, 1);
}

// The tile is checked as the art leaves it, before any picture is put in: an empty holder at the
// tile's origin, hidden together with its frame.
TEST_F(MenuArt, TheMiniAdWaitsEmptyWithItsFrameAroundThePicture) {
    auto tile = art.createAs<MovieClip>("_mobileSmallAd_43");
    ASSERT_TRUE(tile);
    auto holder = tile->child<MovieClip>("adHolder");
    auto frame = tile->child<MovieClip>("frame");
    ASSERT_TRUE(holder && frame);
    EXPECT_EQ(holder->numChildren(), 0);
    EXPECT_FALSE(holder->visible);  // no empty frame shows before the game has a picture
    EXPECT_FALSE(frame->visible);
    EXPECT_DOUBLE_EQ(holder->x, 0);
    EXPECT_DOUBLE_EQ(holder->y, 0);
    // The frame has to enclose the area from (0, 0) to (254, 194), measured in the tile's
    // coordinates, which the holder shares because it stands at the origin.
    Rect around = frame->boundsInParent();
    EXPECT_LE(around.x, 0);
    EXPECT_LE(around.y, 0);
    EXPECT_GE(around.right(), 254);
    EXPECT_GE(around.bottom(), 194);
    // The picture shows through the frame.
    stage->addChild(tile);
    // Two opposite corners drawn in by 5, so (249, 189) from (254, 194), and the centre at half of
    // each side, (127, 97).
    for (Point p : {Point{5, 5}, Point{127, 97}, Point{249, 189}})
        EXPECT_FALSE(frame->drawsAt(p)) << p.x << "," << p.y;
}

}  // namespace
