// The music's two tracks with their remembered positions, the sound switch and the engine
// loops, heard through the recording backend on the virtual clock.
#include <gtest/gtest.h>

#include <functional>

#include "engine/input/InputSystem.h"
#include "engine/sound/SoundChannel.h"
#include "engine/sound/SoundSystem.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "support/GameScreens.h"

namespace {

// One frame at 30 frames a second, about 33.3 ms. It is the tolerance for music positions, since
// the tests look at a position only between whole frames.
constexpr double kFrameMs = 1000.0 / 30;

class Music : public GameScreens {
protected:
    // Milliseconds into the current track, so three seconds of play read as about 3000; -1 stands
    // for no music channel.
    double musicAt() { return game_.musicCh() ? game_.musicCh()->position() : -1; }
    // Virtual time moves in whole frames: 3 seconds are 90 frames, and a fraction of a frame is
    // cut off by the cast.
    void seconds(double s) { game_.frames(int64_t(s * 30)); }
};

// The menu track is left at about 3000 ms and the game track at about 5000, so a position shared
// between the two, or written to the wrong one, would miss by far more than a frame.
TEST_F(Music, EachTrackResumesWhereItStoppedNeverWhereTheOtherDid) {
    ASSERT_TRUE(plays("Menu"));
    seconds(3);
    const double menuAt = musicAt();
    EXPECT_NEAR(menuAt, 3000, 2 * kFrameMs) << "the position is the time the channel played";
    run([&] { game_.root().playGame(1); });
    ASSERT_TRUE(plays("Music"));
    EXPECT_NEAR(musicAt(), 0, kFrameMs) << "the game track starts from its own position";
    seconds(5);
    const double gameAt = musicAt();
    // The result is set before the results are shown, because it decides which screen comes up;
    // the lost screen brings the menu track back.
    run([&] {
        game_.result() = "lost";
        game_.show(GameHarness::Screen::Results);
    });
    EXPECT_TRUE(plays("Menu"));
    EXPECT_NEAR(musicAt(), menuAt, kFrameMs);
    // pauseMusicPosition keeps the game track's place and pauseMusicPosition2 the menu track's.
    // Here the game track has just given way, so its stored place must equal the last one heard.
    EXPECT_NEAR(game_.pauseMusicPosition(), gameAt, kFrameMs);
    run([&] { game_.root().playGame(1); });
    EXPECT_NEAR(musicAt(), gameAt, kFrameMs);
}

TEST_F(Music, AResumedPauseStartsWithinOneFrameOfWhereItStopped) {
    run([&] { game_.root().playGame(2); });
    seconds(4);
    const double at = musicAt();
    ASSERT_TRUE(game_.click("root.Interfata.pauseBtn"));
    EXPECT_NEAR(game_.pauseMusicPosition(), at, kFrameMs);
    // Two seconds pass under the pause. Music that merely went silent and ran on would come back
    // near 6000 ms instead of 4000.
    seconds(2);
    ASSERT_TRUE(game_.click("root.Pauza.resume"));
    EXPECT_NEAR(musicAt(), at, kFrameMs);
}

TEST_F(Music, ATrackThatEndsStartsAgainFromTheBeginning) {
    // The length is in milliseconds. A track of 60000 ms gets 61 seconds of play, so after
    // starting over it stands near 1000, below the 2000 checked, while one still standing at its
    // end would read 60000.
    const double length = game_.menuSnd()->length();
    ASSERT_GT(length, 1000);
    seconds(length / 1000 + 1);
    EXPECT_TRUE(plays("Menu"));
    EXPECT_LT(musicAt(), 2000);
    EXPECT_TRUE(game_.soundisplaying());
}

TEST_F(Music, TheSoundSwitchBothWays) {
    run([&] { game_.root().playGame(1); });
    // The up key is not released again in this test, so the accelerating loop is still wanted when
    // sound comes back.
    run([&] { game_.app().input().keyDown(engine::Keys::UP); });
    game_.frames(3);
    ASSERT_TRUE(plays("Acc"));
    run([&] { game_.pSound(); });
    EXPECT_FALSE(SharedState::soundOn);
    EXPECT_TRUE(playing().empty()) << "the click is cut with the rest";
    // A few frames in silence show that the running level does not start its engine loops again by
    // itself while the switch is off.
    game_.frames(5);
    EXPECT_TRUE(playing().empty());
    run([&] { game_.pSound(); });
    EXPECT_TRUE(SharedState::soundOn);
    EXPECT_TRUE(plays("Music"));
    EXPECT_TRUE(plays("Idle"));
    EXPECT_TRUE(plays("Acc")) << "the accelerating loop was on when sound went off";
    EXPECT_TRUE(plays("ButtonS"));
}

TEST_F(Music, SilentTrackSwitchesKeepBothPositions) {
    seconds(2);
    // About 2000 ms of the menu track. Turning sound off must store this place, because the track
    // changes that follow happen without a channel to read a position from.
    const double menuAt = musicAt();
    run([&] { game_.pSound(); });
    run([&] { game_.root().playGame(1); });  // the game track is current, in silence
    seconds(3);
    run([&] {
        game_.result() = "lost";
        game_.show(GameHarness::Screen::Results);
    });
    run([&] { game_.pSound(); });
    EXPECT_TRUE(plays("Menu"));
    EXPECT_NEAR(musicAt(), menuAt, kFrameMs);
    // An exact zero, not a near one: three silent seconds on the game track must not count as time
    // played.
    EXPECT_EQ(game_.pauseMusicPosition(), 0) << "the game track never played";
}

// The congratulations' way home: the click, then every sound stops (the music remembering
// where it was), and the title resumes the menu track from there.
TEST_F(Music, PlayAgainStopsAllAndTheTitleResumesTheMenuTrack) {
    game_.root().selectableLevel = 18;
    run([&] {
        game_.root().playGame(18);
        // With done false, a win of level 18 leads to the congratulations; with done true it would
        // show the ordinary win screen, which has no place in this test.
        game_.done() = false;
        game_.result() = "win";
        game_.show(GameHarness::Screen::Results);
    });
    ASSERT_EQ(top(), "Congratulations");
    seconds(2);
    ASSERT_TRUE(plays("Menu"));
    const double at = musicAt();
    press("Congratulations.playAgain");
    EXPECT_EQ(top(), "TitleScreen");
    EXPECT_NEAR(game_.pauseMusicPosition2(), at, kFrameMs) << "stopMusic remembered it";
    EXPECT_EQ(playing(), std::vector<std::string>{"Menu"}) << "the click is cut with the rest";
    EXPECT_NEAR(musicAt(), at, kFrameMs);

    // With sound off nothing plays, before or after.
    run([&] { game_.pSound(); });
    // An offline panel can turn a level start into NoInternetScreen, as the pause tests show, so
    // the panel is put online before level 18 is started again.
    GameHarness::putPanelOnline();
    run([&] {
        game_.root().playGame(18);
        game_.done() = false;
        game_.result() = "win";
        game_.show(GameHarness::Screen::Results);
    });
    press("Congratulations.playAgain");
    EXPECT_EQ(top(), "TitleScreen");
    EXPECT_TRUE(playing().empty());
}

// Turning sound on plays one click, whichever way it is turned on: the switch's own, never a
// second one from the button handler.
TEST_F(Music, TurningSoundOnClicksExactlyOnce) {
    // Counts the click sounds still playing, so two overlapping clicks give 2. It has to be asked
    // right after the switch, before the sound has had time to end.
    auto clicks = [&] {
        int32_t n = 0;
        for (auto& s : playing()) n += s == "ButtonS";
        return n;
    };
    const std::pair<const char*, std::function<void()>> ways[] = {
        {"the options' switch",
         [&] {
             run([&] { game_.show(GameHarness::Screen::Options); });
             press("Options.instructionsSound");
         }},
        {"a swipe on the switch",
         [&] {
             run([&] {
                 game_.show(GameHarness::Screen::Options);
                 // An offset of 1 is the swipe direction that turns sound on; -1 turns it off.
                 engine::GestureEvent swipe(engine::EventType::GESTURE_SWIPE, 1, 0);
                 game_.root().onSwipeSound(swipe);
             });
         }},
        {"the head-up sound button",
         [&] {
             run([&] { game_.root().playGame(1); });
             press("Interfata.soundBtn");
         }},
    };
    for (const auto& [what, turnOn] : ways) {
        SCOPED_TRACE(what);
        run([&] {
            game_.clearScreens();
            game_.show(GameHarness::Screen::Title);
            // pSound is a toggle, so it is called only when sound is on; an unconditional call
            // would turn sound on for a way that begins with it off.
            if (SharedState::soundOn) game_.pSound();
        });
        game_.frames(20);  // the click of turning it off has ended
        ASSERT_TRUE(playing().empty());
        turnOn();
        EXPECT_TRUE(SharedState::soundOn);
        EXPECT_EQ(clicks(), 1);
        run([&] { game_.resetLevel(); });
    }
}

TEST_F(Music, TheOptionsSwitchTakesSwipesOnlyTowardsTheOtherState) {
    run([&] { game_.show(GameHarness::Screen::Options); });
    auto toggle =
        game_.screen(GameHarness::Screen::Options)->child<engine::MovieClip>("instructionsSound");
    struct Case {
        // The swipe's horizontal offset: 1 asks for sound on, -1 for off, and 0 changes nothing.
        // The switch shows frame 1 for on and frame 2 for off.
        int32_t offset;
        bool soundBefore, soundAfter;
        int32_t frame;
    };
    // The cases form a chain: soundBefore of one is soundAfter of the one above it, and nothing is
    // reset between them. Moving a row or adding one in the middle breaks the assertion at the top
    // of the loop.
    const Case cases[] = {{1, true, true, 1},
                          {-1, true, false, 2},
                          {-1, false, false, 2},
                          {1, false, true, 1},
                          {0, true, true, 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(SharedState::soundOn, c.soundBefore);
        run([&] {
            engine::GestureEvent swipe(engine::EventType::GESTURE_SWIPE, c.offset, 0);
            game_.root().onSwipeSound(swipe);
        });
        EXPECT_EQ(SharedState::soundOn, c.soundAfter) << c.offset;
        EXPECT_EQ(toggle->currentFrame(), c.frame) << c.offset;
    }
}

TEST_F(Music, TheHeavyTruckHasItsOwnEngine) {
    game_.root().selectableCar = 5;
    // Car 3 must sound Tank and not Acc, and car 0 the reverse. The car is chosen before playGame
    // so that the new run starts with it.
    for (double car : {0.0, 3.0}) {
        SharedState::currentCar = car;
        run([&] { game_.root().playGame(1); });
        run([&] { game_.app().input().keyDown(engine::Keys::UP); });
        game_.frames(2);
        EXPECT_EQ(plays("Tank"), car == 3) << car;
        EXPECT_EQ(plays("Acc"), car != 3) << car;
        // The key is let go before the level is reset, so the second car's loop comes from a key
        // press of its own.
        run([&] { game_.app().input().keyUp(engine::Keys::UP); });
        run([&] { game_.resetLevel(); });
    }
}

TEST_F(Music, LeavingThePauseRestartsBothLoopsAtFullEngineVolume) {
    run([&] { game_.root().playGame(1); });
    run([&] { game_.app().input().keyDown(engine::Keys::UP); });
    game_.frames(2);
    ASSERT_TRUE(game_.click("root.Interfata.pauseBtn"));
    // The whole list is compared, not just searched: music and both engine loops are gone, and the
    // click played after the stop is all that remains.
    EXPECT_TRUE(playing() == std::vector<std::string>{"ButtonS"});
    ASSERT_TRUE(game_.click("root.Pauza.resume"));
    // The up key is still held, yet the idle loop comes back at the same 0.4 as the accelerating
    // one.
    EXPECT_DOUBLE_EQ(game_.idleCh()->volume(), 0.4);
    EXPECT_DOUBLE_EQ(game_.accCh()->volume(), 0.4);
}

}  // namespace
