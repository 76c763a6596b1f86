/*
 * Drives a level frame by frame with a fresh DrivingBot and turns failed drives into speed lessons
 * for the next attempt. In each frame the bot sets its keys, the game ticks, the observer is
 * called, and the log takes the new state before the end of the run is tested. run() repeats this
 * until a win, a drive with nothing to learn or the last attempt; once() makes a single drive and
 * learns nothing.
 */
#include "tools/levelbot/LevelDrive.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "code/Bike.h"
#include "engine/app/App.h"
#include "engine/display/DisplayObject.h"
#include "harness/GameHarness.h"
#include "promo/BigAdContainerHolder_133.h"
#include "root/GameRoot.h"
#include "root/SharedState.h"
#include "tools/levelbot/DriveLog.h"
#include "tools/levelbot/DrivingBot.h"
#include "tools/levelbot/WreckCause.h"

namespace {

// The countdown's whole span and a little more for the end delay to show.
constexpr int64_t kFrameLimit = 90 * 30 + 60;

}  // namespace

LevelDrive::LevelDrive(GameHarness& game) : app_(game.app()), game_(game) {}

LevelDrive::Result LevelDrive::run(int32_t level, int32_t truck, int32_t attempts,
                                   const Observer& observer) {
    // Cleared together, because tries_[i] belongs to lessons_[i] and learn() indexes both alike.
    lessons_.clear();
    tries_.clear();
    Result result;
    for (int32_t attempt = 1; attempt <= attempts; ++attempt) {
        DriveLog log;
        result = drive(level, truck, observer, log);
        result.attempts = attempt;
        if (result.won || result.failure == "no run") break;
        auto trouble = log.trouble(result.failure == "time");
        // With no trouble found there is no new lesson to try, so the remaining attempts are
        // dropped.
        if (!trouble) break;
        learn(trouble->x, trouble->speed);
        if (verbose_) {
            std::printf("\n    drive %d: %s at %.1f m, trouble from %.1f m at %.1f m/s;", attempt,
                        result.failure.c_str(), result.reachedX, trouble->x, trouble->speed);
            // An open upper bound, stored as 1e9, prints as 99.
            for (const auto& l : lessons_)
                std::printf(" %.1f:[%.1f,%.1f]", l.x, l.low, std::min(l.high, 99.0));
        }
    }
    return result;
}

LevelDrive::Result LevelDrive::once(int32_t level, int32_t truck,
                                    std::vector<SpeedPlan::Lesson> lessons,
                                    const Observer& observer) {
    lessons_ = std::move(lessons);
    DriveLog log;
    Result result = drive(level, truck, observer, log);
    result.attempts = 1;
    return result;
}

// The first lesson at a place is to go slower; if the trouble comes back there, faster, then
// slower still, and so on, each time by more.
void LevelDrive::learn(double x, double speed) {
    constexpr double kSamePlace = 3;
    for (size_t i = 0; i < lessons_.size(); ++i) {
        // Trouble within 3 m of a lesson revises that lesson, which keeps its first x; farther
        // off, a new one is added below.
        if (std::fabs(lessons_[i].x - x) > kSamePlace) continue;
        const int32_t n = ++tries_[i];
        // Were the trouble speed 10 each time, the first lesson caps the speed at 8, and the
        // revisions then ask for at least 12, at most 6, at least 14, at most 4. The caps never go
        // below 1.5.
        const double by = 2.0 * (1 + n / 2);
        if (n % 2 == 1)
            lessons_[i] = {lessons_[i].x, speed + by, 1e9};
        else
            lessons_[i] = {lessons_[i].x, 0, std::max(1.5, speed - by)};
        return;
    }
    lessons_.push_back({x, 0, std::max(1.5, speed - 2)});
    tries_.push_back(0);
}

LevelDrive::Result LevelDrive::drive(int32_t level, int32_t truck, const Observer& observer,
                                     DriveLog& log) {
    Result result;
    result.level = level;
    result.truck = truck;
    // Levels above the free ones open only with the promotion feed loaded.
    GameHarness::putPanelOnline();
    SharedState::currentCar = truck;
    while (app_.frame() % alignment_ != 0) app_.tick();
    app_.run([&] { game_.root().playGame(level); });
    LevelRun* run = game_.run();
    if (!run || !run->masina) {
        result.failure = "no run";
        return result;
    }
    DrivingBot bot(app_.input());
    bot.setLessons(lessons_);
    bot.setNotes(notes_);
    bot.startRun(run->world(), *run->masina);
    for (int64_t frame = 0; frame < kFrameLimit; ++frame) {
        app_.run([&] { bot.drive(); });
        app_.tick();
        if (observer) observer(frame, bot);
        // A run's end never starts another here: the bot stops before the restart frame.
        const Bike& t = *run->masina;
        // Logged before the end tests, so the frame of the wreck or finish is in the log too.
        log.add({t.backWheel->GetPosition().x, t.bodyB->GetLinearVelocity().x, !bot.onGround(),
                 bot.bothWheelsDown(), t.life});
        result.reachedX = t.bodyB->GetPosition().x;
        result.livesLost = int32_t(t.maxLife - t.life);
        // Tested before the finish, so a frame that has both a wreck and a finish counts as a
        // wreck.
        if (run->fall) {
            result.failure = WreckCause::sawTouched(run->world()) ? "saw" : "wreck";
            break;
        }
        if (run->levelPass) {
            result.won = true;
            result.seconds = 90 - game_.gameTime() / 1000;
            // A wreck in the end delay restarts the level sooner: the run-out ends there.
            for (int64_t more = 1; more <= runOut_; ++more) {
                // The bot no longer decides here, so the keys it last held stay down during the
                // run-out.
                app_.tick();
                if (game_.run() != run) break;
                if (observer) observer(frame + more, bot);
            }
            break;
        }
        if (run->gameOver) {
            result.failure = "time";
            break;
        }
    }
    // Reaching the frame limit with no outcome counts as running out of time.
    if (result.failure.empty() && !result.won) result.failure = "time";
    result.retries = bot.retries();
    app_.run([&] {
        // The next drive's bot starts with a pad that takes every key as up, so it would send no
        // release for a key left down here.
        bot.releaseKeys();
        game_.resetLevel();
    });
    return result;
}
