#include "tools/levelbot/PlainDrive.h"

#include <algorithm>

#include "code/Bike.h"
#include "code/Main.h"
#include "root/BodyNames.h"
#include "tools/levelbot/BotGame.h"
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
    auto& main = game_.main();
    BotGame::putPanelOnline();
    Main::currentCar = truck;
    game_.alignFrames(3);
    app.run([&] { main.playGame(level); });
    if (!Main::masina || !main._world) {
        result.failure = "no run";
        return result;
    }
    PlainDriver driver(app.input(), options);
    RollWatch rolls;
    const Bike* truckOfTry = Main::masina.get();
    result.tries = 1;
    bool wrecked = false;
    for (int64_t frame = 0; frame < kFramesPerTry * tries; ++frame) {
        app.run([&] { driver.drive(frame); });
        app.tick();
        if (!Main::masina) break;
        if (Main::masina.get() != truckOfTry) {  // the game restarted the level
            truckOfTry = Main::masina.get();
            wrecked = false;
            ++result.tries;
        }
        if (observer) observer(frame);
        const Bike& t = *Main::masina;
        // A wrecked truck tumbling on through the end delay has no say in its rolls.
        if (!Main::fall) rolls.frame(t.life, Bike::isOnBack, t.chassisClip()->prop(prop::kOnBack));
        result.livesLost = int32_t(t.maxLife - std::max(t.life, 0.0));
        if (Main::levelPass) {
            result.won = true;
            result.seconds = 90 - main.gameTime / 1000;
            break;
        }
        if (Main::gameOver) {
            result.failure = "time";
            break;
        }
        if (Main::fall && !wrecked) {
            wrecked = true;
            rolls.endRun();
            result.failure = WreckCause::sawTouched(*main._world) ? "saw" : "wreck";
            if (result.tries >= tries) break;
        }
    }
    rolls.endRun();
    if (result.won) result.failure.clear();
    result.rolls = rolls.summary();
    app.run([&] {
        driver.releaseKeys();
        main.resetLevel();
    });
    return result;
}
