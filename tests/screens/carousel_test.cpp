// The carousel that both selection screens are: the gears, the step lock, the swing, the
// sounds and the clean-up, each checked on both screens with their own numbers.
#include <gtest/gtest.h>

#include "engine/display/Stage.h"
#include "engine/sound/SoundChannel.h"
#include "engine/time/Timer.h"
#include "engine/tween/Easing.h"
#include "screens/ScreensFixture.h"

namespace {

// Drives the truck and zone screens on a virtual clock of thirty frames a second and compares
// gears, pages, arrows, sounds and handlers with values worked out here. A Kind row carries what
// differs between the two screens; openAt turns it into an open screen, which a test then steps
// through buttonClick, an arrow press or a swipe. Time moves when the app is ticked, so a test
// notes the start time of a step and measures its later checks from there. Tests that loop close
// one screen before opening the next, because they share a root and a stage.
struct Kind {
    const char* name;
    int32_t first, last;  // page numbers as the screen counts them
    // Angles the first two swing stages head for on a forward step. The swing test multiplies them
    // by the direction, so a truck step back heads for 7 and then -15.
    double swingFirst, swingSecond;
};
const Kind kTrucks{"Select", 0, 4, -7, 15};
// Zones count from 1 and trucks from 0. openAt and the arrow test tell the kinds apart by `first`
// alone, so the two rows must keep different values there.
const Kind kZones{"SelectLevel", 1, 4, -5, 10};
const Kind kBoth[] = {kTrucks, kZones};

class CarouselTest : public ScreensFixture {
protected:
    // The screen of that kind opened with `page` in view.
    std::shared_ptr<Carousel> openAt(const Kind& kind, int32_t page) {
        if (kind.first == kTrucks.first) return openSelect(page, 5);
        // A zone is opened through its first level: page 1 gives level 1, page 2 gives kSlots + 1.
        return openLevels(SelectLevel::kSlots * (page - 1) + 1, 18);
    }
    static int32_t pageOf(Carousel& c) {
        if (auto* s = dynamic_cast<Select*>(&c)) return s->visibleCar;
        // The reference cast throws if the carousel is neither screen, so a wrong type cannot pass
        // as page 0.
        return dynamic_cast<SelectLevel&>(c).currentZone;
    }
    // Each of the three gears reads the same angle.
    static double gearReading(const Carousel& c) {
        // Comparing with the first gear lets the callers check one angle and still cover the other
        // two.
        for (auto& g : c.gears) EXPECT_NEAR(g->rotation(), c.gears[0]->rotation(), 1e-9);
        return c.gears[0]->rotation();
    }
    // Steps and waits until the next step is allowed.
    void stepAndSettle(Carousel& c, bool next) {
        int64_t t0 = now();
        app_->run([&] { c.buttonClick(next); });
        // A step holds the lock for 1500 ms, so a call made earlier would be dropped and the page
        // would not change.
        at(t0 + 1500);
    }
};

TEST_F(CarouselTest, GearsTurnToTheTableTargetsFromTheirReadBackAngle) {
    struct Step {
        bool next;
        double target;  // before the read-back reduction
        // Kept beside the target because readings wrap. A gear left at 295 reads -65, so the next
        // target of 82.5 is a turn of 147.5, not of -212.5.
        double turn;    // target less the reading at the step's start
    };
    struct Walk {
        Kind kind;
        int32_t from;
        std::vector<Step> steps;
    };
    const Walk walks[] = {
        // Paged from either end, every truck step turns the gears by 147.5 degrees.
        {kTrucks,
         0,
         {{true, 147.5, 147.5},
          {true, 295, 147.5},
          {true, 82.5, 147.5},
          {true, 230, 147.5},
          {false, -277.5, -147.5},
          {false, -65, -147.5},
          {false, -212.5, -147.5},
          {false, 0, -147.5}}},
        // Opened on truck 3 the gears stand at 442.5, reading 82.5: the turns stay 147.5.
        {kTrucks, 3, {{false, -65, -147.5}, {true, 82.5, 147.5}}},
        {kTrucks, 3, {{true, 230, 147.5}}},
        {kZones,
         1,
         {{true, 253, 253},
          {true, 146, 253},
          {true, 39, -107},
          {false, -106, -145},
          {false, -359, -253},
          {false, -252, -253}}},
        // Opened in zone 3 (506, reading 146), back: from 146 to -359.
        {kZones, 3, {{false, -359, -505}}},
    };
    for (const Walk& w : walks) {
        auto c = openAt(w.kind, w.from);
        for (const Step& s : w.steps) {
            SCOPED_TRACE(std::string(w.kind.name) + " from page " + std::to_string(pageOf(*c)) +
                         (s.next ? " forward" : " back"));
            // Read before the click: both the expected turn and the easing curve start from this
            // wrapped angle, not from the previous target.
            double begin = gearReading(*c);
            int64_t t0 = now();
            app_->run([&] { c->buttonClick(s.next); });
            EXPECT_NEAR(s.target - begin, s.turn, 1e-9);
            for (int64_t t : {t0 + 300, t0 + 750, t0 + 1200}) {
                at(t);
                // The expected angle uses the time really elapsed, since at() stops on the first
                // frame at or after the requested time and may overshoot it.
                double eased =
                    engine::Easing::backInOut(double(now() - t0), begin, s.target - begin, 1500);
                expectAngle(gearReading(*c), eased, "mid-step at " + std::to_string(now() - t0));
            }
            at(t0 + 1500);
            // Compared modulo full turns: a target of 295 matches a gear that reads -65.
            expectAngle(gearReading(*c), s.target, "at rest");
            EXPECT_TRUE(c->canClick);
        }
        close();
    }
}

TEST_F(CarouselTest, StepsWithinTheStepTimeAreDroppedSilently) {
    struct Case {
        bool swipe;  // else an arrow press
        int64_t after;
        bool moves;
    };
    const Case cases[] = {
        {false, 0, false},   {true, 33, false},   {false, 700, false},
        {true, 1466, false}, {false, 1500, true}, {true, 1500, true},
    };
    for (const Kind& kind : kBoth)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(kind.name) + (k.swipe ? " swipe" : " arrow") + " after " +
                         std::to_string(k.after));
            // A fresh screen for each case, so the lock under test comes from the single press
            // below. Starting on the first page leaves room for two steps forward.
            auto c = openAt(kind, kind.first);
            int64_t t0 = now();
            press(*c->nextBtn);
            ASSERT_EQ(pageOf(*c), kind.first + 1);
            // The frame just short of the limit, 1466, must still be refused, and 1500 accepted:
            // 45 frames last exactly 1500 ms.
            at(t0 + k.after);
            auto sounds = heard([&] { k.swipe ? swipe(-1) : press(*c->nextBtn); });
            EXPECT_EQ(pageOf(*c), kind.first + (k.moves ? 2 : 1));
            EXPECT_EQ(sounds, k.moves ? stepSounds() : Sounds{});
            close();
        }
}

TEST_F(CarouselTest, EveryPageSwingsInThreeStagesAndComesToRest) {
    using engine::Easing::elasticOut;
    using engine::Easing::regularInOut;
    for (const Kind& kind : kBoth)
        for (int32_t dir : {1, -1}) {
            SCOPED_TRACE(std::string(kind.name) + " dir " + std::to_string(dir));
            // A step back starts two pages in, so that there is a page to go back to.
            auto c = openAt(kind, dir > 0 ? kind.first : kind.first + 2);
            int64_t t0 = now();
            app_->run([&] { c->buttonClick(dir > 0); });
            // The later stages start at the first frames past their timers.
            int64_t second = frameAtOrAfter(t0 + 450), third = frameAtOrAfter(second + 800);
            EXPECT_LT(third - t0, 1300);
            double from = 0, seen = 0;
            // Runs 100 ms past the end of the last stage, so the pages are also seen staying at 0.
            while (now() < third + 3100) {
                app_->tick();
                double t = double(now());
                double want;
                if (now() < second) {
                    want = regularInOut(t - t0, 0, kind.swingFirst * dir, 500);
                } else if (now() < third) {
                    // The first stage is cut short: it lasts 500 ms but the second begins around
                    // 450, before the target is reached. The start angle is therefore the one
                    // expected on the previous frame, not swingFirst.
                    if (now() == second) from = seen;  // starts from the angle it stands at
                    // The easing takes a change rather than an end angle, hence the target less
                    // `from`.
                    want = regularInOut(t - second, from, kind.swingSecond * dir - from, 1000);
                } else {
                    if (now() == third) from = seen;
                    want = now() >= third + 3000 ? 0 : elasticOut(t - third, from, -from, 3000);
                }
                // All pages swing, not only the one in view.
                for (auto& anim : c->anims)
                    EXPECT_NEAR(anim->rotation(), want, 1e-9) << "at " << now() - t0;
                seen = want;
            }
            // The count covers the gear and page movement too, so no tween of the step may outlive
            // the swing.
            EXPECT_EQ(engine::Tween::activeCount(), 0u) << "at rest by " << third + 3000 - t0;
            close();
        }
}

TEST_F(CarouselTest, EachStepPlaysTheChainAndOneClickWithSoundOn) {
    struct Case {
        const char* what;
        bool soundOn;
        // An offset from the kind's first page, cut to its last: 2 is truck 2 but zone 3, and 99
        // is page 4 on both.
        int32_t page;  // in view before
        bool swipe;
        int32_t offset;  // swipe offset, or arrow: -1 next, +1 prev
        int32_t movesBy;
    };
    const Case cases[] = {
        {"arrow forward", true, 0, false, -1, 1},
        {"arrow back", true, 2, false, 1, -1},
        {"swipe left goes forward", true, 0, true, -1, 1},
        {"swipe right goes back", true, 2, true, 1, -1},
        {"swipe past the last page", true, 99, true, -1, 0},
        {"swipe past the first page", true, 0, true, 1, 0},
        {"sound off: arrow", false, 0, false, -1, 1},
        {"sound off: swipe past the end", false, 99, true, -1, 0},
    };
    for (const Kind& kind : kBoth)
        for (const Case& k : cases) {
            SCOPED_TRACE(std::string(kind.name) + ": " + k.what);
            SharedState::soundOn = k.soundOn;
            int32_t page = std::min(kind.first + k.page, kind.last);
            auto c = openAt(kind, page);
            bool prevShown = c->prevBtn->visible, nextShown = c->nextBtn->visible;
            auto sounds = heard([&] {
                if (k.swipe)
                    swipe(k.offset);
                else
                    press(k.offset < 0 ? *c->nextBtn : *c->prevBtn);
            });
            // Holds for the swipes past either end as well: they move nothing, yet play the same
            // two sounds.
            EXPECT_EQ(sounds, k.soundOn ? stepSounds() : Sounds{});
            EXPECT_EQ(pageOf(*c), page + k.movesBy);
            if (k.movesBy == 0) {
                EXPECT_EQ(c->prevBtn->visible, prevShown);
                EXPECT_EQ(c->nextBtn->visible, nextShown);
                EXPECT_TRUE(c->canClick) << "a step that moves nothing takes no time";
            } else {
                // Sound or not, the step animates.
                int64_t t0 = now();
                // Taken after the step has begun but before a further frame, so a difference
                // halfway through shows the container is sliding.
                double x0 = c->container->x;
                at(t0 + 750);
                EXPECT_NE(c->container->x, x0);
            }
            close();
        }
}

TEST_F(CarouselTest, ArrowsShowWhereTheyLead) {
    for (const Kind& kind : kBoth) {
        auto c = openAt(kind, kind.first);
        // No condition here: the loop leaves by the break below, after the last page has been
        // checked and before a step that would lead past it.
        for (int32_t page = kind.first;; ++page) {
            SCOPED_TRACE(std::string(kind.name) + " page " + std::to_string(page));
            EXPECT_EQ(c->prevBtn->visible, page != kind.first);
            EXPECT_EQ(c->nextBtn->visible, page != kind.last);
            // One page is 350 wide for trucks and 600 for zones, so truck 2 rests at -700 and zone
            // 3 at -1200.
            EXPECT_NEAR(c->container->x, -(kind.first == 0 ? 350 : 600) * (page - kind.first),
                        1e-9);
            if (page == kind.last) break;
            stepAndSettle(*c, true);
        }
        close();
    }
}

TEST_F(CarouselTest, LeavingStopsTheChainTheSwingAndEveryHandler) {
    for (const Kind& kind : kBoth)
        for (int64_t leaveAfter : {300, 1000}) {
            SCOPED_TRACE(std::string(kind.name) + " leaving after " + std::to_string(leaveAfter));
            auto& stage = app_->stage();
            // Swipes are listened for on the stage, which outlives the screen, so the count before
            // opening is the one that must return after closing.
            size_t swipeHandlers = stage.listenerCount(engine::EventType::GESTURE_SWIPE);
            auto c = openAt(kind, kind.first);
            EXPECT_EQ(stage.listenerCount(engine::EventType::GESTURE_SWIPE), swipeHandlers + 1);
            int64_t t0 = now();
            press(*c->nextBtn);
            // Holds on to the channel so that it can still be asked after the screen is closed.
            auto chain = c->ChainCh;
            ASSERT_TRUE(chain && chain->playing());
            at(t0 + leaveAfter);
            bool chainWasOn = chain->playing();
            close();
            EXPECT_FALSE(chain->playing());
            if (leaveAfter < 800) {
                EXPECT_TRUE(chainWasOn) << "the chain is cut, not over";
            }
            EXPECT_EQ(stage.listenerCount(engine::EventType::GESTURE_SWIPE), swipeHandlers);
            EXPECT_FALSE(c->prevBtn->hasEventListener(engine::EventType::CLICK));
            EXPECT_FALSE(c->nextBtn->hasEventListener(engine::EventType::CLICK));
            EXPECT_FALSE(c->myTween1->hasEventListener(engine::EventType::COMPLETE));
            EXPECT_FALSE(c->myTimer->running());
            EXPECT_FALSE(c->myTimer->hasEventListener(engine::EventType::TIMER));
            // The swing's later stages never start: the pages keep the angle the stage under
            // way was heading for.
            at(t0 + 2500);
            // Trucks left after 300 ms come to rest at -7, and after 1000 ms at 15, instead of
            // returning to 0.
            double stageTarget = leaveAfter < 450 ? kind.swingFirst : kind.swingSecond;
            for (auto& anim : c->anims) EXPECT_NEAR(anim->rotation(), stageTarget, 1e-9);
            EXPECT_EQ(app_->input().mode(), engine::InputMode::Gesture) << "left as it was";
            // The stage still accepts the swipe, but the closed screen must neither play a sound
            // nor, as checked next, change its page.
            EXPECT_TRUE(heard([&] { swipe(-1); }).empty());
            EXPECT_EQ(pageOf(*c), kind.first + 1);
        }
}

TEST_F(CarouselTest, OpeningSetsGesturesAndAScreenGoneBeforeItsFirstFrameOpensNothing) {
    for (const Kind& kind : kBoth) {
        SCOPED_TRACE(kind.name);
        // Set to the other mode first, so that finding Gesture afterwards proves the opening
        // screen switched it.
        app_->input().setMode(engine::InputMode::TouchPoint);
        auto c = openAt(kind, kind.first);
        EXPECT_EQ(app_->input().mode(), engine::InputMode::Gesture);
        close();

        app_->input().setMode(engine::InputMode::TouchPoint);
        size_t swipeHandlers = app_->stage().listenerCount(engine::EventType::GESTURE_SWIPE);
        std::shared_ptr<Carousel> gone;
        // Adding and removing within one run gives the screen no frame in between; `gone` keeps it
        // alive for the checks below.
        app_->run([&] {
            gone = app_->library().createAs<Carousel>(kind.name);
            root_->addChild(gone);
            root_->removeChildren();
        });
        EXPECT_EQ(app_->stage().listenerCount(engine::EventType::GESTURE_SWIPE), swipeHandlers);
        EXPECT_EQ(app_->input().mode(), engine::InputMode::TouchPoint);
        EXPECT_EQ(gone->container, nullptr) << "it found nothing, so it hooks nothing";
    }
}

}  // namespace
