#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/display/Geometry.h"

namespace engine {
class DisplayObject;
}
class GameHarness;
class GroundScan;
class LevelRun;
class TailCheck;

// What the player saw of one drive, frame by frame: how often the truck or a wheel hid under
// a pedal or the head-up display, or left the screen; whether the finish was crossed in view;
// how long each saw blade was on the screen before the truck could reach it; which pick-ups and
// signs hid under the head-up display; whether the truck stayed on the screen through the end
// delay after the finish; how many banners of the finish gate stand above the ground; and how
// deep the truck's art went into the ground while it stood on its tail.
class ViewCheck {
public:
    struct Figures {
        int64_t frames = 0;        // running frames up to the finish
        int64_t truckCovered = 0;  // frames with over a quarter of the truck under a pedal or HUD
        int64_t truckOff = 0;      // frames with over a quarter of it off the screen
        int64_t wheelUnderPedal = 0;      // frames with a wheel over half under a pedal
        double finishTruckShown = -1;     // share of the truck in view as it crossed the finish
        int32_t finishBanners = 0;        // gate banners in view and above the ground then
        int32_t saws = 0;                 // saw blades the truck reached
        double sawLeadMin = -1;           // the least time one of them was in view before, seconds
        int32_t marks = 0;                // pick-ups and signs
        int32_t marksUnderHud = 0;        // of them, seen over a quarter under the head-up display
        double runOutShownMin = -1;       // least share of the truck on the screen in the end delay
        int32_t banners = 0;              // finish gate banners above the ground
        int64_t tailFrames = 0;           // frames standing on its tail
        double tailDepth = 0;             // deepest art under the ground then, metres
        std::vector<std::string> hidden;  // the marks under the HUD, as "symbol@x" (x in whole m)
        std::vector<std::pair<double, double>> sawLeads;  // each blade reached: x m, lead s
    };

    ViewCheck(GameHarness& game, int32_t level, const std::string& artFile);
    ~ViewCheck();

    // After each frame of a drive; frame 0 starts the count afresh (a new drive).
    void frame(int64_t frame);
    const Figures& figures() const { return figures_; }

private:
    struct Tracked {
        const engine::DisplayObject* art = nullptr;
        std::string symbol;
        double x = 0;       // metres
        double radius = 0;  // saw blades: the truck reaches one at x less this
        int64_t inViewFrames = 0;
        bool done = false;
    };
    void start();
    void finishCrossed(const class ScreenView& view, const std::vector<engine::Point>& truck);
    void watchSaws(const ScreenView& view, double truckFront);
    void watchMarks(const ScreenView& view);
    int32_t bannersAboveGround(const ScreenView* view) const;
    Tracked markAt(const engine::DisplayObject& art, double layerX,
                   const std::string& symbol) const;

    GameHarness& game_;
    int32_t level_;
    std::string artFile_;
    std::unique_ptr<GroundScan> scan_;
    std::unique_ptr<TailCheck> tail_;
    std::vector<Tracked> saws_;
    std::vector<Tracked> marks_;
    bool crossed_ = false;
    const LevelRun* run_ = nullptr;  // the run the figures are of
    Figures figures_;
};
