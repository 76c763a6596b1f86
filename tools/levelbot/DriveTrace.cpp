/*
 * Prints a running account of a drive to standard output, reading the bot and its plan through
 * const references. Frame numbers must start from 0 on each drive, as frame 0 resets the kept
 * lines and the life baseline and prints the plan. Each due frame then either prints at once or
 * joins a short queue that is printed when life drops.
 */
#include "tools/levelbot/DriveTrace.h"

#include <cstdio>

#include "code/Bike.h"
#include "tools/levelbot/DrivingBot.h"

namespace {

void printTruck(const SpeedPlan::Truck& t) {
    std::printf("  wheelbase %.2f m, tips %.2f rad/s2, tilts %.3f rad/s2, top %.1f m/s\n",
                t.wheelbase, t.tipAccel, t.tiltAccel, t.top);
}

// The points where the band of good speeds changes.
void printBands(const SpeedPlan& plan) {
    std::printf("  bands:");
    double lastLow = -1, lastHigh = -1;
    // Sampled every 0.25 m, so a change can show up to that much late.
    for (double x = 0; x < 250; x += 0.25) {
        auto [low, high] = plan.bandAt(x);
        if (low == lastLow && high == lastHigh) continue;
        std::printf(" %.2f:[%.1f,%.1f]", x, low, high);
        lastLow = low;
        lastHigh = high;
    }
    std::printf("\n");
}

void printFlights(const SpeedPlan& plan, double x) {
    // The extra 0.01 keeps the last point in despite rounding: x = 40 gives 39.5, 39.75, 40, 40.25
    // and 40.5.
    for (double at = x - 0.5; at <= x + 0.51; at += 0.25) {
        auto [low, high] = plan.bandAt(at);
        std::printf("  from %.2f band [%.1f, %.1f]\n", at, low, high);
        for (double v = 2; v <= 26; v += 2) {
            const auto f = plan.flyFrom(at, v);
            std::printf("    v%4.1f %s t%.2f impact %.1f mismatch %.2f spin %.2f%s\n", v,
                        f.lands ? "lands" : "lost ", f.time, f.impact, f.mismatch, f.spin,
                        f.hitsHazard ? " saw" : "");
        }
    }
}

}  // namespace

void DriveTrace::frame(int64_t frame, const DrivingBot& bot) {
    if (!bot.truck()) return;
    if (frame == 0) start(bot);
    const bool due = frame % options_.every == 0;
    const double life = bot.truck()->life;
    if (!options_.lossesOnly) {
        if (due) std::fputs(line(frame, bot).c_str(), stdout);
    } else {
        if (due) recent_.push_back(line(frame, bot));
        // With a line every 15 frames this keeps 60 / 15 = 4 of them; with `every` above 60, none.
        if (recent_.size() > size_t(60 / options_.every)) recent_.pop_front();
        if (life < lastLife_) {
            std::printf(" -- life lost at frame %lld\n", static_cast<long long>(frame));
            for (const auto& l : recent_) std::fputs(l.c_str(), stdout);
            std::fputs(line(frame, bot).c_str(), stdout);
            // Another loss soon after prints only the lines gathered since this one.
            recent_.clear();
        }
    }
    lastLife_ = life;
}

void DriveTrace::start(const DrivingBot& bot) {
    recent_.clear();
    lastLife_ = bot.truck()->life;
    const SpeedPlan* plan = bot.plan();
    if (!plan) return;
    printTruck(plan->truck());
    if (options_.flightsAt >= 0) printFlights(*plan, options_.flightsAt);
    printBands(*plan);
}

// The x printed is the chassis's, whereas the bot looks up its target speed at the back wheel, so
// it does not line up exactly with the bands.
std::string DriveTrace::line(int64_t frame, const DrivingBot& bot) {
    const b2Body* c = bot.truck()->bodyB;
    const auto& k = bot.keys();
    char buf[400];
    std::snprintf(buf, sizeof buf,
                  "  f%4lld x%7.2f y%6.2f a%6.2f v(%6.2f,%6.2f) w%6.2f life%3.0f %s%s%s%s%s  %s\n",
                  static_cast<long long>(frame), c->GetPosition().x, c->GetPosition().y,
                  c->GetAngle(), c->GetLinearVelocity().x, c->GetLinearVelocity().y,
                  c->GetAngularVelocity(), bot.truck()->life, k.up ? "U" : "-", k.down ? "D" : "-",
                  k.left ? "L" : "-", k.right ? "R" : "-", k.space ? "S" : "-", bot.note().c_str());
    return buf;
}
