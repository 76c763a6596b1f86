/*
 * Surveys the campaign by running a fixed list of drives and printing what came of them as tables.
 * `jobs` lists the drives, ForkPool runs them, and each comes back as a short text, which
 * `readAnswer` turns into a cell keyed by level and truck. The texts do not name their job, so
 * answers are matched to jobs by index, and each writer must agree field by field with its branch
 * of the reader. The tables look cells up with `at`, which throws on a missing one, so a drive a
 * table asks for must also be in `jobs`.
 */
#include "tools/levelbot/SurveyReport.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <sstream>

#include "harness/GameHarness.h"
#include "root/TruckTable.h"
#include "tools/levelbot/ForkPool.h"
#include "tools/levelbot/LevelDrive.h"
#include "tools/levelbot/PlainDrive.h"

namespace {

// The aims name levels 16 to 18 outright and look their cells up, so a smaller count would make
// those lookups throw.
constexpr int32_t kLevels = 18;
constexpr int32_t kTrucks = TruckTable::kCount;
// Seconds. The bot table's heading spells out 90 s, so the two must change together.
constexpr double kClock = 90;

using Job = SurveyReport::Job;
using Kind = Job::Kind;

// Takes a copy, so sorting leaves the caller's list in order. An even count averages the middle
// two: 3, 1, 10, 2 gives 2.5.
double median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

std::string botJob(const Job& job, GameHarness& game) {
    LevelDrive drive(game);
    drive.setFrameAlignment(3);
    const LevelDrive::Result r = drive.run(job.level, job.truck, SurveyReport::kBotAttempts);
    char buf[128];
    // A won drive may read "1 41.250 2 1 - 310.5". The dash holds the place of an empty failure;
    // without it the reader would take reachedX as the failure. The reader splits at spaces, so a
    // failure has to be a single word.
    std::snprintf(buf, sizeof buf, "%d %.3f %d %d %s %.1f", r.won ? 1 : 0, r.seconds, r.livesLost,
                  r.attempts, r.failure.empty() ? "-" : r.failure.c_str(), r.reachedX);
    return buf;
}

std::string throttleJob(const Job& job, GameHarness& game) {
    PlainDriver::Options o;
    o.pressAgainEvery = SurveyReport::kPressAgainFrames;
    const PlainDrive::Result r =
        PlainDrive(game).run(job.level, job.truck, o, SurveyReport::kThrottleTries);
    char buf[96];
    std::snprintf(buf, sizeof buf, "%d %.3f %d %s", r.won ? 1 : 0, r.seconds, r.tries,
                  r.failure.empty() ? "-" : r.failure.c_str());
    return buf;
}

// Plays one try per seed and returns two lines, such as "W 41.2 39.8" and "R 3 1 2 0 4": two wins
// with their seconds, then three rolls, one of them kicked, costing 2, 0 and 4 lives. Lost drives
// leave no time on the first line, but their rolls still count on the second.
std::string carelessJob(const Job& job, GameHarness& game) {
    std::ostringstream wins, rolls;
    RollWatch::Summary all;
    for (int32_t n = 0; n < SurveyReport::kCarelessSeeds; ++n) {
        PlainDriver::Options o;
        o.tiltSeed = SurveyReport::carelessSeed(job.level, job.truck, n);
        const PlainDrive::Result r = PlainDrive(game).run(job.level, job.truck, o, 1);
        // The stream's default precision keeps six significant digits of the seconds.
        if (r.won) wins << " " << r.seconds;
        all.add(r.rolls);
    }
    rolls << all.rolls << " " << all.kicked;
    for (int32_t l : all.livesLost) rolls << " " << l;
    return "W" + wins.str() + "\nR " + rolls.str();
}

// ---- The answers read back, by level and truck.

struct BotCell {
    bool won = false;
    double seconds = 0;
    int32_t lives = 0, attempts = 0;
    std::string failure;
    double reachedX = 0;
};
// `failure` is "-" after a win, as the writer puts it, not empty.
struct ThrottleCell {
    bool won = false;
    double seconds = 0;
    int32_t tries = 0;
    std::string failure;
};
// `wins` has one entry per won drive, so its size is the number of wins; the share won comes from
// dividing it by the number of seeds.
struct CarelessCell {
    std::vector<double> wins;
    RollWatch::Summary rolls;
};

struct Answers {
    std::map<std::pair<int32_t, int32_t>, BotCell> bot;
    std::map<std::pair<int32_t, int32_t>, ThrottleCell> throttle;
    std::map<std::pair<int32_t, int32_t>, CarelessCell> careless;
};

// The job's kind alone decides how the text is parsed. A second answer for the same kind, level
// and truck would replace the first.
void readAnswer(const Job& job, const std::string& text, Answers& a) {
    std::istringstream in(text);
    const auto key = std::make_pair(job.level, job.truck);
    if (job.kind == Kind::Bot) {
        BotCell c;
        int32_t won = 0;
        in >> won >> c.seconds >> c.lives >> c.attempts >> c.failure >> c.reachedX;
        c.won = won != 0;
        a.bot[key] = c;
    } else if (job.kind == Kind::Throttle) {
        ThrottleCell c;
        int32_t won = 0;
        in >> won >> c.seconds >> c.tries >> c.failure;
        c.won = won != 0;
        a.throttle[key] = c;
    } else {
        CarelessCell c;
        std::string line, tag;
        std::getline(in, line);
        std::istringstream w(line);
        w >> tag;
        // Reads until the line runs out. With no wins the line is just "W" and the list stays
        // empty; taking the line on its own first keeps this loop from running into the rolls.
        for (double s; w >> s;) c.wins.push_back(s);
        std::getline(in, line);
        std::istringstream r(line);
        r >> tag >> c.rolls.rolls >> c.rolls.kicked;
        for (int32_t l; r >> l;) c.rolls.livesLost.push_back(l);
        a.careless[key] = c;
    }
}

// ---- The tables.

std::string percentOfClock(double seconds) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.1f %2.0f%%", seconds, 100 * seconds / kClock);
    return buf;
}

// Prints one row per level and returns whether the bot won every cell. A win reads "45.0 50%/2",
// or "45.0 50%/2#3" if it took three drives; a loss shows the failure and how far the truck got,
// as in "wreck@310".
bool printBotTable(const Answers& a) {
    std::printf(
        "The bot: seconds used, %% of the 90 s clock / lives lost (#drives when it took "
        "more than one)\n");
    std::printf("level |");
    for (int32_t t = 0; t < kTrucks; ++t) std::printf("      truck %d", t);
    std::printf(" |  mean\n");
    bool all = true;
    for (int32_t level = 1; level <= kLevels; ++level) {
        std::printf("%5d |", level);
        double sum = 0;
        int32_t won = 0;
        for (int32_t t = 0; t < kTrucks; ++t) {
            const BotCell& c = a.bot.at({level, t});
            char buf[48];
            if (!c.won)
                std::snprintf(buf, sizeof buf, "%s@%.0f", c.failure.c_str(), c.reachedX);
            else if (c.attempts > 1)
                std::snprintf(buf, sizeof buf, "%s/%d#%d", percentOfClock(c.seconds).c_str(),
                              c.lives, c.attempts);
            else
                std::snprintf(buf, sizeof buf, "%s/%d", percentOfClock(c.seconds).c_str(), c.lives);
            std::printf(" %12s", buf);
            all = all && c.won;
            // The mean covers won drives only; a level without a win gets no mean, which also
            // avoids dividing by zero.
            if (c.won) sum += c.seconds, ++won;
        }
        if (won) std::printf(" | %4.1f %2.0f%%", sum / won, 100 * sum / won / kClock);
        std::printf("\n");
    }
    return all;
}

std::string throttleCell(const ThrottleCell& c) {
    char buf[48];
    if (c.won)
        std::snprintf(buf, sizeof buf, "won %.1f s, try %d", c.seconds, c.tries);
    else
        std::snprintf(buf, sizeof buf, "lost: %s, try %d", c.failure.c_str(), c.tries);
    return buf;
}

void printThrottleTable(const Answers& a) {
    std::printf(
        "\nThe accelerator alone, pressed again every 1.5 s, at most %d tries (a wreck "
        "restarts the level)\n",
        SurveyReport::kThrottleTries);
    std::printf("level | %-22s | the newest truck\n", "truck 0");
    int32_t won = 0, runs = 0;
    for (int32_t level = 1; level <= kLevels; ++level) {
        const ThrottleCell& first = a.throttle.at({level, 0});
        std::printf("%5d | %-22s |", level, throttleCell(first).c_str());
        won += first.won ? 1 : 0;
        ++runs;
        // Must be the same choice as in `jobs`, which runs the accelerator only for truck 0 and
        // this one. Where the newest is truck 0 itself, the row has one run and `runs` counts it
        // once.
        const int32_t newest = SurveyReport::newestTruck(level);
        if (newest != 0) {
            const ThrottleCell& c = a.throttle.at({level, newest});
            std::printf(" truck %d: %s", newest, throttleCell(c).c_str());
            won += c.won ? 1 : 0;
            ++runs;
        }
        std::printf("\n");
    }
    std::printf("won %d of %d\n", won, runs);
}

void printCarelessTable(const Answers& a) {
    std::printf(
        "\nCareless drives (the accelerator held; every 5-45 frames a tilt drawn at random: "
        "none, left or right; %d seeds, one try each): %% won, median seconds of the wins\n",
        SurveyReport::kCarelessSeeds);
    std::printf("level |");
    for (int32_t t = 0; t < kTrucks; ++t) std::printf("   truck %d", t);
    std::printf(" |  all  median\n");
    for (int32_t level = 1; level <= kLevels; ++level) {
        std::printf("%5d |", level);
        std::vector<double> wins;
        for (int32_t t = 0; t < kTrucks; ++t) {
            const CarelessCell& c = a.careless.at({level, t});
            // Divides by the seeds played, not by the wins, so the lost drives weigh in.
            std::printf(" %9.0f%%", 100.0 * double(c.wins.size()) / SurveyReport::kCarelessSeeds);
            wins.insert(wins.end(), c.wins.begin(), c.wins.end());
        }
        // The median is taken over the pooled wins of all trucks, not over per-truck medians, and
        // is 0.0 when nobody won.
        std::printf(" | %3.0f%%  %5.1f\n",
                    100.0 * double(wins.size()) / (kTrucks * SurveyReport::kCarelessSeeds),
                    median(wins));
    }
}

void printRolls(const Answers& a) {
    std::printf(
        "\nRolls in the careless drives (a roll: the cabin lands on the ground, until it "
        "has been off it for a second)\n");
    std::printf("level | rolls  kicked  median lives  at most 3 lives\n");
    RollWatch::Summary total;
    auto row = [](const char* label, const RollWatch::Summary& s) {
        std::printf("%5s | %5d  %6d  %12.1f  %14.0f%%\n", label, s.rolls, s.kicked, s.medianLives(),
                    100 * s.shareAtMost(3));
    };
    for (int32_t level = 1; level <= kLevels; ++level) {
        RollWatch::Summary s;
        // Merging the summaries first makes the median and the share count each roll alike, so a
        // truck that rolls often weighs more than one that seldom does.
        for (int32_t t = 0; t < kTrucks; ++t) s.add(a.careless.at({level, t}).rolls);
        total.add(s);
        row(std::to_string(level).c_str(), s);
    }
    row("all", total);
}

// The campaign's aims beside what was measured, one line each.
void printAims(const Answers& a) {
    int32_t notFirstTry = 0, throttleWinsLate = 0;
    double level1 = 0, lateLeast = 1e9, lateMost = 0;
    for (int32_t level = 1; level <= kLevels; ++level) {
        for (int32_t t = 0; t < kTrucks; ++t) {
            const BotCell& c = a.bot.at({level, t});
            // Counts lost drives as well as those won only at a later try.
            notFirstTry += c.won && c.attempts == 1 ? 0 : 1;
            const double share = 100 * c.seconds / kClock;
            if (level == 1) level1 = std::max(level1, share);
            if (level >= 16)
                lateLeast = std::min(lateLeast, share), lateMost = std::max(lateMost, share);
        }
        // Walks the map rather than asking for each truck, since only one or two trucks per level
        // have a throttle cell and `at` would throw for the rest.
        for (const auto& [key, c] : a.throttle)
            if (key.first == level && level > 3 && c.won) ++throttleWinsLate;
    }
    // Gives the lowest or highest share of careless wins among the levels, all trucks of a level
    // taken together. Shares of 80, 65 and 90 give 65 with `least`, else 90. `out` starts at the
    // opposite end of the scale, so the first level always sets it or equals it.
    auto carelessShare = [&](int32_t from, int32_t to, bool least) {
        double out = least ? 100 : 0;
        for (int32_t level = from; level <= to; ++level) {
            size_t wins = 0;
            for (int32_t t = 0; t < kTrucks; ++t) wins += a.careless.at({level, t}).wins.size();
            const double share = 100.0 * double(wins) / (kTrucks * SurveyReport::kCarelessSeeds);
            out = least ? std::min(out, share) : std::max(out, share);
        }
        return out;
    };
    RollWatch::Summary rolls;
    for (const auto& [key, c] : a.careless) rolls.add(c.rolls);
    // The figures in brackets are the aims as fixed text; nothing here compares them with the
    // measured values.
    std::printf(
        "\nAims: drives not won by the bot at the first try %d (0); the bot's slowest at level 1 "
        "%.0f%% of the clock (under 40%%), its times at levels 16-18 %.0f-%.0f%% (55-80%%); the "
        "accelerator alone wins %d runs past level 3 (0); careless drives win %.0f%% at "
        "least at levels 1-3 (most), %.0f%% at most at levels 16-18 (10%%); rolls that "
        "cost at most 3 lives %.0f%% (most)\n",
        notFirstTry, level1, lateLeast, lateMost, throttleWinsLate, carelessShare(1, 3, true),
        carelessShare(16, 18, false), 100 * rolls.shareAtMost(3));
}

}  // namespace

// Depends on the job and `n` alone, so a drive gets the same seed whichever worker runs it. Level
// 3, truck 2, n 5 gives 30206. Seeds stay distinct while truck and n are both below 100.
uint32_t SurveyReport::carelessSeed(int32_t level, int32_t truck, int32_t n) {
    return uint32_t(level * 10000 + truck * 100 + n + 1);
}

// The highest-numbered truck unlocked by this level, or 0 if none is. The loop does not stop at a
// locked truck, so unlock levels need not rise with the number.
int32_t SurveyReport::newestTruck(int32_t level) {
    int32_t newest = 0;
    for (int32_t t = 0; t < kTrucks; ++t)
        if (TruckTable::of(t).unlockLevel <= level) newest = t;
    return newest;
}

std::vector<Job> SurveyReport::jobs() {
    std::vector<Job> out;
    for (int32_t level = 1; level <= kLevels; ++level) {
        for (int32_t t = 0; t < kTrucks; ++t) {
            out.push_back({Kind::Careless, level, t});
            out.push_back({Kind::Bot, level, t});
        }
        out.push_back({Kind::Throttle, level, 0});
        // Skipped when the newest is truck 0, whose run was added just above.
        if (newestTruck(level) != 0) out.push_back({Kind::Throttle, level, newestTruck(level)});
    }
    return out;
}

std::string SurveyReport::runJob(const Job& job, GameHarness& game) {
    switch (job.kind) {
        case Kind::Bot:
            return botJob(job, game);
        case Kind::Throttle:
            return throttleJob(job, game);
        case Kind::Careless:
            return carelessJob(job, game);
    }
    // Reached only if `kind` holds a value outside the enumeration.
    return {};
}

bool SurveyReport::print(int32_t workers) {
    const std::vector<Job> all = jobs();
    // Each call of the outer function builds a game and brings it to the title; the job it returns
    // shares ownership, so the game lives as long as that job. `all` is held by reference and must
    // outlive the run.
    const auto answers = ForkPool::run(all.size(), workers, [&all]() -> ForkPool::Job {
        auto game = std::make_shared<GameHarness>();
        game->toTitle();
        return [game, &all](size_t i) { return runJob(all[i], *game); };
    });
    Answers a;
    for (size_t i = 0; i < all.size(); ++i) readAnswer(all[i], answers[i], a);
    const bool botWonAll = printBotTable(a);
    printThrottleTable(a);
    printCarelessTable(a);
    printRolls(a);
    printAims(a);
    // The result rests on the bot's drives alone; the other tables do not affect it.
    return botWonAll;
}
