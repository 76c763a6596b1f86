// The results of a run: the screens over the stopped level, the win's bookkeeping and the star
// count-up on the virtual clock.
#include <gtest/gtest.h>

#include <functional>

#include "engine/display/TextField.h"
#include "engine/sound/SoundSystem.h"
#include "engine/time/Clock.h"
#include "harness/GameHarness.h"
#include "promo/AddCoins.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "support/GameScreens.h"

namespace {

// One frame at 30 a second, about 33.3 ms: the margin for a star's pop and for telling a sound
// that has just begun.
constexpr double kFrameMs = 1000.0 / 30;

class Results : public GameScreens {
protected:
    // A run of `level` ended as `result` with `msLeft` on the clock and `stars` collected.
    void end(double level, const char* result, double msLeft = 40000, double stars = 0) {
        // playGame comes first because it makes the run whose clock and stars are then
        // overwritten, and the results come last because they read those values. No play is needed
        // to reach any ending.
        run([&] {
            game_.root().playGame(level);
            game_.result() = result;
            game_.gameTime() = msLeft;
            game_.run()->stars = stars;
            game_.show(GameHarness::Screen::Results);
        });
    }
    std::string text(const char* field) {
        auto screen = std::dynamic_pointer_cast<engine::MovieClip>(
            game_.rootClip().getChildAt(game_.rootClip().numChildren() - 1));
        auto t = screen ? screen->child<engine::TextField>(field) : nullptr;
        return t ? t->text() : "<none>";
    }
    // A star waits on frame 1 and has popped from frame 2 on; -1 means the screen has no such
    // star. Call it with a results screen on top.
    int32_t starFrame(int n) {
        auto screen = std::dynamic_pointer_cast<engine::MovieClip>(
            game_.rootClip().getChildAt(game_.rootClip().numChildren() - 1));
        auto s = screen->child<engine::MovieClip>("star" + std::to_string(n));
        return s ? s->currentFrame() : -1;
    }
};

TEST_F(Results, AWinUnlocksOnlyFromTheHighestLevel) {
    struct Case {
        double level, selectable, wantSelectable;
    };
    // Winning level 1 with 1 as the highest open level opens 2, while winning 5 with 9 already
    // open leaves 9. The other two rows repeat the first rule further up.
    const Case cases[] = {{1, 1, 2}, {5, 9, 9}, {17, 17, 18}, {9, 9, 10}};
    for (const Case& c : cases) {
        game_.root().selectableLevel = c.selectable;
        // Marks the congratulations as already given, so the ordinary win screen is expected in
        // each case.
        game_.done() = true;
        forgetStore();
        end(c.level, "win");
        EXPECT_EQ(top(), "Win") << c.level;
        EXPECT_EQ(game_.root().selectableLevel, c.wantSelectable) << c.level;
        EXPECT_TRUE(stored()) << "a win saves";
        EXPECT_EQ(game_.results(), "winScreen");
    }
}

TEST_F(Results, TheFirstWinOfTheLastLevelCongratulatesOnce) {
    game_.root().selectableLevel = 18;
    forgetStore();
    end(18, "win");
    EXPECT_EQ(top(), "Congratulations");
    EXPECT_EQ(SharedState::currentLevel, 1);
    EXPECT_TRUE(game_.done());
    // Level 18 is the last one, so winning it does not raise the highest level to 19.
    EXPECT_EQ(game_.root().selectableLevel, 18);
    EXPECT_TRUE(stored());
    // Same level and result as before; only done, set by the first win, sends this one to the
    // ordinary screen.
    end(18, "win");
    EXPECT_EQ(top(), "Win") << "later wins of level 18";
}

TEST_F(Results, ATimeOutShowsTheLostScreenAndSavesNothing) {
    forgetStore();
    end(3, "lost", 0);
    EXPECT_EQ(top(), "Lost");
    EXPECT_EQ(game_.results(), "lostScreen");
    EXPECT_FALSE(stored());
    // A lost run opens nothing: the highest level is still the 1 it started with.
    EXPECT_EQ(game_.root().selectableLevel, 1);
    EXPECT_EQ(GameHarness::dieTime(), 0);
    EXPECT_TRUE(game_.isMusicMenu());
}

TEST_F(Results, TheTimeUsedIsShownWithoutAPrefix) {
    struct Case {
        double msLeft;
        const char* shown;
    };
    // The time used is 90000 ms less the time left: 30010 left is 59990 used, shown as 59.99s.
    // From a full minute the form changes to minutes and seconds, so 75000 used reads 1.15m, not
    // 1.25m.
    const Case cases[] = {{30010, "59.99s"}, {30000, "1.00m"}, {15000, "1.15m"}, {44770, "45.23s"}};
    for (const Case& c : cases) {
        game_.done() = true;
        end(2, "win", c.msLeft);
        EXPECT_EQ(text("time"), c.shown) << c.msLeft;
    }
}

TEST_F(Results, StarsCountUpIntoARatingAndPopOnTheClock) {
    struct Case {
        double stars;
        int32_t rating;
    };
    // The rating steps up at the listed counts of 10, 14 and 18, while 9 still earns none.
    const Case cases[] = {{0, 0}, {9, 0}, {10, 1}, {14, 2}, {18, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stars);
        game_.done() = true;
        // Silences what the previous case left playing before the next run ends.
        game_.app().sound().stopAll();
        end(2, "win", 40000, c.stars);
        const std::string before = text("stars");
        // A tick of 29 ms comes at every 33 ms frame: one star a frame.
        game_.frames(int64_t(c.stars) + 1);
        if (c.stars == 0) {
            EXPECT_EQ(text("stars"), before) << "no count-up runs";
        } else {
            EXPECT_EQ(text("stars"), std::to_string(int(c.stars)));
        }
        EXPECT_EQ(game_.totalStars(), c.rating);
        // The first star has popped by the time the count-up is through, if the rating earned one.
        // The comparison works both ways: a star that was not earned must stay on its first frame.
        EXPECT_EQ(starFrame(1) >= 2, c.rating >= 1);
        EXPECT_EQ(starFrame(2) >= 2, false) << "the second star waits 400 ms";
        game_.frames(13);  // 433 ms
        EXPECT_EQ(starFrame(2) >= 2, c.rating >= 2);
        EXPECT_EQ(starFrame(3) >= 2, false);
        // With the 13 frames above this makes 25 since the first check, past the third star's 800
        // ms; after 13 alone only the second could be due.
        game_.frames(12);  // 833 ms
        EXPECT_EQ(starFrame(3) >= 2, c.rating >= 3);
    }
}

// Each star pops with the Stars sound (with sound on), the second 400 ms and the third 800 ms
// after the first, to within the frame that carries the timer's tick.
TEST_F(Results, StarsPopOnTheirTicksEachWithItsSound) {
    for (bool sound : {true, false}) {
        SCOPED_TRACE(sound ? "sound on" : "sound off");
        // Set directly and not through pSound, whose click and restarted music have no part in
        // what is counted here.
        SharedState::soundOn = sound;
        game_.done() = true;
        end(2, "win", 40000, 18);
        int64_t poppedAt[3] = {-1, -1, -1};
        // Ends when the third star pops. The limit of 60 frames, two seconds, leaves room for 18
        // counted stars and the 800 ms after them, and keeps a star that never pops from hanging
        // the loop.
        for (int32_t frame = 0; frame < 60 && poppedAt[2] < 0; ++frame) {
            game_.frames(1);
            for (int n = 1; n <= 3; ++n) {
                if (poppedAt[n - 1] >= 0 || starFrame(n) < 2) continue;
                poppedAt[n - 1] = engine::Clock::now();
                int32_t heard = 0;
                // The sound of an earlier star may still be playing, but by then it is hundreds of
                // milliseconds in. Only one that began within the last frame belongs to this star.
                for (auto& c : game_.app().sound().playing())
                    if (c.symbol == "Stars" && c.position < kFrameMs) ++heard;
                EXPECT_EQ(heard, sound ? 1 : 0) << "star " << n;
            }
        }
        ASSERT_GE(poppedAt[0], 0);
        ASSERT_GE(poppedAt[2], 0);
        for (int n = 2; n <= 3; ++n) {
            // Star 2 must come at least 400 ms and less than 433.3 ms after the first, star 3 from
            // 800 to less than 833.3. A second star that was missed keeps -1 and fails the lower
            // bound.
            const int64_t after = poppedAt[n - 1] - poppedAt[0];
            EXPECT_GE(after, 400 * (n - 1)) << "star " << n;
            EXPECT_LT(after, 400 * (n - 1) + kFrameMs) << "star " << n;
        }
    }
}

TEST_F(Results, TheRunIsTakenApartButStaysDrawn) {
    end(4, "win");
    EXPECT_FALSE(game_.rootClip().hasListener(engine::EventType::ENTER_FRAME, "Update"));
    // The physics world is emptied while the clips stay, so the stopped level can be drawn behind
    // the results with nothing left to simulate.
    EXPECT_EQ(game_.run()->world().GetBodyCount(), 0);
    std::vector<std::string> names;
    for (auto& c : game_.rootClip().children()) names.push_back(c->name);
    // The names run from back to front: the level's own layers keep their order and the win screen
    // is added last, on top.
    EXPECT_EQ(names, (std::vector<std::string>{"Background", "BackgroundF", "levelContainer",
                                               "Interfata", "ScreenControl", "Win"}));
}

}  // namespace

namespace {

TEST_F(Results, AWinIsReportedOnlyWhileTheSwitchIsOn) {
    // newURL is static and outlives a run, so it is cleared to keep an earlier report from being
    // taken for this one.
    AddCoins::newURL.clear();
    game_.done() = true;
    end(3, "win", 47500);
    EXPECT_TRUE(AddCoins::newURL.empty()) << "the game never reports";
    struct Case {
        double level, msLeft, stars;
        const char* tail;
    };
    // The score is 100 for each star plus the whole seconds left: 47500 ms and 2 stars give 200 +
    // 47 = 247, and 900 ms give 0.
    const Case cases[] = {{3, 47500, 0, "/api/7062/?level=3&score=47"},
                          {3, 47500, 2, "/api/7062/?level=3&score=247"},
                          {5, 900, 0, "/api/7062/?level=5&score=0"},
                          {18, 12000, 0, "/api/7062/?level=18&score=12"}};
    game_.sendHighScore() = true;  // as a build with the report on would have it
    for (const Case& c : cases) {
        game_.done() = c.level != 18;  // the first win of 18 still reports 18
        game_.root().selectableLevel = 18;
        end(c.level, "win", c.msLeft, c.stars);
        const std::string& url = AddCoins::newURL;
        // Without this check a shorter address would make the subtraction below wrap around, and
        // substr would throw instead of the test failing plainly.
        ASSERT_GE(url.size(), std::string(c.tail).size());
        EXPECT_EQ(url.substr(url.size() - std::string(c.tail).size()), c.tail);
    }
}

}  // namespace
