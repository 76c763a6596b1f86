#pragma once
#include <utility>
#include <vector>

#include "engine/display/Geometry.h"

namespace engine {
class DisplayObject;
}
class GameHarness;

// What the player's screen shows in one frame, in design units on the stage: the part of the
// plane on the screen, the four pedals and the head-up display's panels and buttons. Art is
// measured by points spread over it, so a turned truck counts as turned.
class ScreenView {
public:
    // The screen as the game shows it now (the run's pedals and head-up display, if any).
    explicit ScreenView(GameHarness& game);
    // A screen of these parts, stage rectangles all.
    ScreenView(engine::Rect screen, std::vector<engine::Rect> pedals, std::vector<engine::Rect> hud)
        : screen_(screen), pedals_(std::move(pedals)), hud_(std::move(hud)) {}

    // Points spread evenly over an object's bounds (its own, turned with it), on the stage;
    // `disc`: only those inside the ellipse the bounds hold (a wheel).
    static std::vector<engine::Point> samples(const engine::DisplayObject& art, int nx, int ny,
                                              bool disc = false);
    // The same over a rectangle of an object's own space, taken to the stage by `toStage`.
    static std::vector<engine::Point> samples(const engine::Rect& local,
                                              const engine::Matrix& toStage, int nx, int ny,
                                              bool disc = false);

    // Shares of the points, 0..1: on the screen; under a pedal; under a pedal or the head-up
    // display.
    double shown(const std::vector<engine::Point>& points) const;
    double underPedal(const std::vector<engine::Point>& points) const;
    double underHud(const std::vector<engine::Point>& points) const;
    double covered(const std::vector<engine::Point>& points) const;
    // On the screen and under nothing.
    double visible(const std::vector<engine::Point>& points) const;

private:
    static bool inAny(const std::vector<engine::Rect>& rects, engine::Point p);
    template <class Test>
    static double share(const std::vector<engine::Point>& points, Test test);

    engine::Rect screen_;
    std::vector<engine::Rect> pedals_;
    std::vector<engine::Rect> hud_;
};
