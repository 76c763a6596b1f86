// Drives every level with every truck and prints the winning times.
//   vm_levelbot                  the whole table, levels 1..18 by trucks 0..4
//   vm_levelbot --level 7        one level, every truck
//   vm_levelbot --truck 2        every level, one truck
//   vm_levelbot --trace          with a line per half second of each run (position, keys)
#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "code/Bike.h"
#include "code/Main.h"
#include "levels/LevelStore.h"
#include "promo/BigAdContainerHolder_133.h"
#include "support/GameHarness.h"
#include "tools/levelbot/GroundScan.h"
#include "tools/levelbot/RoadAhead.h"
#include "tools/levelbot/SpeedPlan.h"
#include "tools/levelbot/DrivingBot.h"
#include "tools/levelbot/LevelDrive.h"

namespace {

int64_t traceEvery = 15;
double flightsAt = -1;  // --flights X: the plan's flights from X at every speed
bool traceLosses = false;

struct Options {
    int32_t level = 0;  // 0: all
    int32_t truck = -1;  // -1: all
    bool trace = false;
    bool features = false;
    bool verbose = false;
    int32_t attempts = 6;
};

bool parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const bool hasValue = i + 1 < argc;
        if (a == "--level" && hasValue) {
            o.level = std::atoi(argv[++i]);
        } else if (a == "--truck" && hasValue) {
            o.truck = std::atoi(argv[++i]);
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--attempts" && hasValue) {
            o.attempts = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--flights" && hasValue) {
            flightsAt = std::atof(argv[++i]);
            o.trace = true;
            traceEvery = 100000;
        } else if (a == "--verbose") {
            o.verbose = true;
        } else if (a == "--features") {
            o.features = true;
        } else if (a == "--losses") {
            o.trace = true;
            traceLosses = true;
        } else if (a == "--every" && hasValue) {
            traceEvery = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: vm_levelbot [--level 1..18] [--truck 0..4] [--trace]\n");
            return false;
        }
    }
    if (o.level < 0 || o.level > 18 || o.truck < -1 || o.truck > 4) {
        std::fprintf(stderr, "vm_levelbot: level 1..18, truck 0..4\n");
        return false;
    }
    return true;
}

std::string stateLine(int64_t frame, const DrivingBot& bot) {
    const b2Body* c = Main::masina->bodyB;
    const auto& k = bot.keys();
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "  f%4lld x%7.2f y%6.2f a%6.2f v(%6.2f,%6.2f) w%6.2f life%3.0f %s%s%s%s%s  %s\n",
                  static_cast<long long>(frame), c->GetPosition().x, c->GetPosition().y,
                  c->GetAngle(), c->GetLinearVelocity().x, c->GetLinearVelocity().y,
                  c->GetAngularVelocity(), Main::masina->life, k.up ? "U" : "-",
                  k.down ? "D" : "-", k.left ? "L" : "-", k.right ? "R" : "-", k.space ? "S" : "-",
                  bot.note().c_str());
    return buf;
}

void printTruck() {
    double mass = 0, inertia = 0;
    const b2Vec2 com = Main::masina->bodyB->GetWorldCenter();
    for (b2Body* b = Main::masina->bodyB->GetWorld()->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        const b2Fixture* f = b->GetFixtureList();
        if (!f || f->GetFilterData().groupIndex != -1) continue;
        mass += b->GetMass();
        inertia += b->GetInertia() + b->GetMass() * (b->GetWorldCenter() - com).LengthSquared();
    }
    std::printf("  truck mass %.2f kg, inertia about the chassis %.2f, wheel r %.3f m\n", mass,
                inertia, Main::masina->frontWheel->GetFixtureList()->GetShape()->m_radius);
}

void printFlights(const SpeedPlan& plan, double x) {
    for (double at = x - 0.5; at <= x + 0.51; at += 0.25) {
        auto [low, high] = plan.bandAt(at);
        std::printf("  from %.2f band [%.1f, %.1f]\n", at, low, high);
        for (double v = 2; v <= 26; v += 2) {
            const auto f = plan.flyFrom(at, v);
            std::printf("    v%4.1f %s t%.2f impact %.1f mismatch %.2f spin %.2f%s\n", v,
                        f.lands ? "lands" : "LOST ", f.time, f.impact, f.mismatch, f.spin,
                        f.hitsHazard ? " SAW" : "");
        }
    }
}

// Every traceEvery-th frame, or (traceLosses) the two seconds before each life lost.
std::deque<std::string> recent;
double lastLife = 10;

void traceLine(int64_t frame, const DrivingBot& bot) {
    if (!Main::masina) return;
    if (frame == 0) {
        printTruck();
        if (const SpeedPlan* plan = bot.plan()) {
            const auto& t = plan->truck();
            std::printf("  wheelbase %.2f tip %.2f tilt %.3f top %.1f\n", t.wheelbase, t.tipAccel,
                        t.tiltAccel, t.top);
            if (flightsAt >= 0) printFlights(*plan, flightsAt);
            std::printf("  bands:");
            double lastLow = -1, lastHigh = -1;
            for (double x = 0; x < 250; x += 0.25) {
                auto [low, high] = plan->bandAt(x);
                if (low == lastLow && high == lastHigh) continue;
                std::printf(" %.2f:[%.1f,%.1f]", x, low, high);
                lastLow = low;
                lastHigh = high;
            }
            std::printf("\n");
        }
        recent.clear();
        lastLife = Main::masina->life;
    }
    const std::string line = stateLine(frame, bot);
    if (!traceLosses) {
        if (frame % traceEvery == 0) std::fputs(line.c_str(), stdout);
        return;
    }
    if (frame % traceEvery == 0) recent.push_back(line);
    if (recent.size() > size_t(60 / traceEvery)) recent.pop_front();
    if (Main::masina->life < lastLife) {
        std::printf(" -- life lost at frame %lld\n", static_cast<long long>(frame));
        for (const auto& l : recent) std::fputs(l.c_str(), stdout);
        std::fputs(line.c_str(), stdout);
        recent.clear();
    }
    lastLife = Main::masina->life;
}

std::string cell(const LevelDrive::Result& r) {
    char buf[48];
    if (r.won && r.attempts > 1)
        std::snprintf(buf, sizeof buf, "%5.1f/%d#%d", r.seconds, r.livesLost, r.attempts);
    else if (r.won)
        std::snprintf(buf, sizeof buf, "%5.1f/%d", r.seconds, r.livesLost);
    else
        std::snprintf(buf, sizeof buf, "%s@%.0f", r.failure.c_str(), r.reachedX);
    return buf;
}

// The lips and openings the bot sees on each level.
void printFeatures(GameHarness& game, const Options& o) {
    for (int32_t level = 1; level <= 18; ++level) {
        if (o.level && level != o.level) continue;
        if (auto panel = Main::bigAdContainer->child<BigAdContainerHolder_133>("container"))
            panel->isOnline = true;
        game.app().run([&] { game.main().playGame(level); });
        GroundScan scan(*game.main()._world);
        RoadAhead road(scan);
        std::printf("level %d:", level);
        for (const auto& f : road.features())
            std::printf(" %s%.1f(h%.2f%s)", f.kind == RoadAhead::Kind::Drop ? "drop@" : "gap@", f.x,
                        f.height,
                        f.kind == RoadAhead::Kind::Opening ? (" w" + std::to_string(f.width).substr(0, 4)).c_str() : "");
        for (const auto& h : scan.hazards())
            std::printf(" SAW@%.1f,%.1f(r%.2f, ground %.2f)", h.centre.x, h.centre.y, h.radius,
                        scan.top(h.centre.x).value_or(-99));
        std::printf("\n");
        game.app().run([&] { game.main().resetLevel(); });
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    if (!parse(argc, argv, o)) return 2;
    const auto started = std::chrono::steady_clock::now();
    // The tables beside the art the harness loads, as the game itself does at start.
    LevelStore::load(VM_ASSET_DIR);
    GameHarness game;
    game.toTitle();
    if (o.features) {
        printFeatures(game, o);
        return 0;
    }
    LevelDrive drive(game.app(), game.main());
    drive.setVerbose(o.verbose);
    drive.setNotes(o.trace);

    std::printf("level | seconds used / lives lost, trucks 0..4\n");
    int32_t failures = 0;
    for (int32_t level = 1; level <= 18; ++level) {
        if (o.level && level != o.level) continue;
        std::printf("%5d |", level);
        std::fflush(stdout);
        for (int32_t truck = 0; truck <= 4; ++truck) {
            if (o.truck >= 0 && truck != o.truck) continue;
            if (o.trace) std::printf("\n level %d truck %d\n", level, truck);
            LevelDrive::Observer observer = nullptr;
            if (o.trace) observer = traceLine;
            const LevelDrive::Result r = drive.run(level, truck, o.attempts, observer);
            if (!r.won) ++failures;
            std::printf(" %12s", cell(r).c_str());
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    const double secs =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::printf("%d failed; %.1f s\n", failures, secs);
    return failures == 0 ? 0 : 1;
}
