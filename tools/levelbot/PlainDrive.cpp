/*
 * Runs one PlainDriver through the game loop and tallies tries, rolls and the outcome. After a
 * wreck that is not the last try's, the loop keeps driving and ticking until the game puts a new
 * run in place. Rolls are closed at each wreck and again at the end, so none spans two tries.
 */
#include "tools/levelbot/PlainDrive.h"

#include <algorithm>

#include "code/Bike.h"
#include "code/LevelRun.h"
#include "harness/GameHarness.h"
#include "root/BodyNames.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "tools/levelbot/LevelDrive.h"
#include "tools/levelbot/WreckCause.h"

namespace {
// A try's whole clock, its end delay and the restart's.
constexpr int64_t kFramesPerTry = 90 * 30 + 70;
}  // namespace

PlainDrive::Result PlainDrive::run(int32_t level, int32_t truck,
                                   const PlainDriver::Options& options, int32_t tries,
                                   const Observer& observer) {
    Result result;
    auto& app = game_.app();
    GameHarness::putPanelOnline();
    SharedState::currentCar = truck;
    // Every drive from the same step of the virtual clock (see LevelDrive::setFrameAlignment).
    while (app.frame() % 3 != 0) app.tick();
    app.run([&] { game_.root().playGame(level); });
    if (!game_.run() || !game_.run()->masina) {
        result.failure = "no run";
        return result;
    }
    PlainDriver driver(app.input(), options);
    RollWatch rolls;
    const LevelRun* runOfTry = game_.run();
    result.tries = 1;
    bool wrecked = false;
    // The frames are shared by all tries: 3 tries have 3 * 2770 = 8310 between them, and an early
    // wreck leaves more for the rest.
    for (int64_t frame = 0; frame < kFramesPerTry * tries; ++frame) {
        app.run([&] { driver.drive(frame); });
        app.tick();
        LevelRun* run = game_.run();
        if (!run || !run->masina) break;
        if (run != runOfTry) {  // the game restarted the level
            runOfTry = run;
            wrecked = false;
            ++result.tries;
        }
        if (observer) observer(frame);
        const Bike& t = *run->masina;
        // A wrecked truck tumbling on through the end delay has no say in its rolls.
        if (!run->fall) rolls.frame(t.life, t.isOnBack, t.chassisClip()->prop(prop::kOnBack));
        // Life below zero counts as zero, so the loss never exceeds maxLife.
        result.livesLost = int32_t(t.maxLife - std::max(t.life, 0.0));
        // Tested before the wreck, so a frame with both counts as won.
        if (run->levelPass) {
            result.won = true;
            result.seconds = 90 - game_.gameTime() / 1000;
            break;
        }
        if (run->gameOver) {
            result.failure = "time";
            break;
        }
        // Acts once per try, however long fall stays set; wrecked is cleared when a new run
        // appears.
        if (run->fall && !wrecked) {
            wrecked = true;
            rolls.endRun();
            result.failure = WreckCause::sawTouched(run->world()) ? "saw" : "wreck";
            if (result.tries >= tries) break;
        }
    }
    rolls.endRun();
    // An earlier try's wreck may have left its cause here.
    if (result.won) result.failure.clear();
    result.rolls = rolls.summary();
    app.run([&] {
        driver.releaseKeys();
        game_.resetLevel();
    });
    return result;
}
