// vm_levelbot: drives every level with every truck and prints the table of winning times.
//   vm_levelbot                 levels 1..18 by trucks 0..4: seconds used / lives lost, and
//                               #n where it took n drives (the bot practises a level up to
//                               --attempts times); a failed cell names why and where
//   --level N, --truck N        one level, one truck
//   --attempts N                drives allowed per level and truck (default 8)
//   --trace [--every N]         a line every N frames of each drive (default 15)
//   --losses                    only the two seconds before each life lost
//   --flights X                 the speed plan's flights from x = X m at every speed
//   --verbose                   each failed drive and the lesson taken from it
//   --features                  the lips, openings and saw blades the bot sees on each level
//   --report [--jobs N]         how the levels play: the bot's times and lives, the accelerator
//                               alone, careless drives and their rolls (N processes, default 6)
//   --view [--jobs N]           what the player sees of the bot's drives on 4:3, 16:9, 20:9 and
//                               5:4 screens
//   --record LEVEL TRUCK FILE   a winning drive as a headless script (see the README)
// The exit status is 0 when every drive asked for was won.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "engine/io/OutputFile.h"
#include "harness/GameHarness.h"
#include "levels/LevelStore.h"
#include "root/GameRoot.h"
#include "tools/levelbot/DriveTrace.h"
#include "tools/levelbot/GroundScan.h"
#include "tools/levelbot/LevelDrive.h"
#include "tools/levelbot/RoadAhead.h"
#include "tools/levelbot/SurveyReport.h"
#include "tools/levelbot/ViewSurvey.h"
#include "tools/levelbot/WinRecording.h"

namespace {

struct Options {
    int32_t level = 0;   // 0: all
    int32_t truck = -1;  // -1: all
    int32_t attempts = 8;
    bool verbose = false;
    bool features = false;
    bool report = false;
    bool view = false;
    int32_t jobs = 6;
    std::optional<std::string> recordFile;
    std::optional<DriveTrace::Options> trace;
};

DriveTrace::Options& traceOf(Options& o) {
    if (!o.trace) o.trace = DriveTrace::Options{};
    return *o.trace;
}

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--level" && hasValue) {
            o.level = std::atoi(argv[++i]);
        } else if (a == "--truck" && hasValue) {
            o.truck = std::atoi(argv[++i]);
        } else if (a == "--attempts" && hasValue) {
            o.attempts = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--trace") {
            traceOf(o);
        } else if (a == "--every" && hasValue) {
            traceOf(o).every = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--losses") {
            traceOf(o).lossesOnly = true;
        } else if (a == "--flights" && hasValue) {
            traceOf(o).flightsAt = std::atof(argv[++i]);
            traceOf(o).every = 1 << 30;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--features") {
            o.features = true;
        } else if (a == "--report") {
            o.report = true;
        } else if (a == "--view") {
            o.view = true;
        } else if (a == "--jobs" && hasValue) {
            o.jobs = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--record" && i + 3 < argc) {
            o.level = std::atoi(argv[++i]);
            o.truck = std::atoi(argv[++i]);
            o.recordFile = argv[++i];
        } else {
            std::fprintf(stderr, "vm_levelbot: unknown option '%s' (see the head of main.cpp)\n",
                         a.c_str());
            return false;
        }
    }
    if (o.recordFile && (o.level < 1 || o.truck < 0)) {
        std::fprintf(stderr, "vm_levelbot: --record takes a level 1..18 and a truck 0..4\n");
        return false;
    }
    if (o.level < 0 || o.level > 18 || o.truck < -1 || o.truck > 4) {
        std::fprintf(stderr, "vm_levelbot: levels are 1..18, trucks 0..4\n");
        return false;
    }
    return true;
}

// The lips, openings and saw blades the bot sees on each level.
void printFeatures(GameHarness& game, const Options& o) {
    for (int32_t level = 1; level <= 18; ++level) {
        if (o.level && level != o.level) continue;
        GameHarness::putPanelOnline();
        game.app().run([&] { game.root().playGame(level); });
        GroundScan scan(game.run()->world());
        RoadAhead road(scan);
        std::printf("level %d:", level);
        for (const auto& f : road.features()) {
            if (f.kind == RoadAhead::Kind::Drop)
                std::printf(" drop@%.1f(%.2f m)", f.x, f.height);
            else
                std::printf(" opening@%.1f(%.2f m wide)", f.x, f.width);
        }
        for (const auto& h : scan.hazards())
            std::printf(" saw@%.1f,%.1f(ground %.2f)", h.centre.x, h.centre.y,
                        scan.top(h.centre.x).value_or(NAN));
        std::printf("\n");
        game.app().run([&] { game.resetLevel(); });
    }
}

std::string cell(const LevelDrive::Result& r) {
    char buf[48];
    if (!r.won)
        std::snprintf(buf, sizeof buf, "%s@%.0f", r.failure.c_str(), r.reachedX);
    else if (r.attempts > 1)
        std::snprintf(buf, sizeof buf, "%.1f/%d#%d", r.seconds, r.livesLost, r.attempts);
    else
        std::snprintf(buf, sizeof buf, "%.1f/%d", r.seconds, r.livesLost);
    return buf;
}

// One row of the table: the cells and the mean of the won times.
int32_t driveLevel(LevelDrive& drive, int32_t level, const Options& o, DriveTrace* trace) {
    std::printf("%5d |", level);
    std::fflush(stdout);
    int32_t failures = 0;
    double sum = 0;
    int32_t won = 0;
    for (int32_t truck = 0; truck <= 4; ++truck) {
        if (o.truck >= 0 && truck != o.truck) continue;
        LevelDrive::Observer observer = nullptr;
        if (trace) {
            std::printf("\n level %d truck %d\n", level, truck);
            observer = [trace](int64_t f, const DrivingBot& bot) { trace->frame(f, bot); };
        }
        const LevelDrive::Result r = drive.run(level, truck, o.attempts, observer);
        failures += r.won ? 0 : 1;
        if (r.won) sum += r.seconds, ++won;
        std::printf(" %12s", cell(r).c_str());
        std::fflush(stdout);
    }
    if (won) std::printf(" | %5.1f", sum / won);
    std::printf("\n");
    return failures;
}

int record(const Options& o) {
    const WinRecording::Result r = WinRecording::record(o.level, o.truck, o.attempts);
    if (!r.won) {
        std::fprintf(stderr, "vm_levelbot: level %d, truck %d: %s\n", o.level, o.truck,
                     r.failure.c_str());
        return 1;
    }
    std::string why;
    if (!engine::OutputFile::write(*o.recordFile, r.script, why)) {
        std::fprintf(stderr, "vm_levelbot: could not write %s: %s\n", o.recordFile->c_str(),
                     why.c_str());
        return 1;
    }
    std::printf("level %d, truck %d: won in %.2f s, the finish crossed in frame %lld\n", o.level,
                o.truck, r.seconds, static_cast<long long>(r.finishFrame));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 2;
    const auto started = std::chrono::steady_clock::now();
    // The tables beside the art the harness loads, as the game itself does at start.
    LevelStore::load(VM_ASSET_DIR);
    if (o.recordFile) return record(o);
    if (o.view) {
        ViewSurvey::print(o.jobs);
        return 0;
    }
    if (o.report) {
        const bool won = SurveyReport::print(o.jobs);
        const double secs =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        std::printf("%.1f s\n", secs);
        return won ? 0 : 1;
    }
    GameHarness game;
    game.toTitle();
    if (o.features) {
        printFeatures(game, o);
        return 0;
    }
    LevelDrive drive(game);
    drive.setVerbose(o.verbose);
    drive.setNotes(o.trace.has_value());
    std::optional<DriveTrace> trace;
    if (o.trace) trace.emplace(*o.trace);

    std::printf("level | seconds used / lives lost (#drives), trucks 0..4          | mean\n");
    int32_t failures = 0;
    for (int32_t level = 1; level <= 18; ++level) {
        if (o.level && level != o.level) continue;
        failures += driveLevel(drive, level, o, trace ? &*trace : nullptr);
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d failed; %.1f s\n", failures, secs);
    return failures == 0 ? 0 : 1;
}
