#include "tools/levelart/CameraReach.h"

#include <algorithm>
#include <cmath>

#include "root/GameConstants.h"

namespace levelart {

namespace {

constexpr double kPerMetre = game::kLevelScale * game::kWorldScale;  // design units
constexpr double kDeadZoneY = game::kDesignHeight / 2.0;
constexpr double kHighestContainer = 20;  // the view stops rising at this container y
constexpr double kLevelHeight = 910;      // the level's bounds on the screen, 350 x 2.6
constexpr double kBottomLimit = game::kDesignHeight - 150;
// The dead zone's left edge is this share of the screen's width in design units, measured from
// the design area's left edge, not the screen's: a wider screen is centred on the design area.
constexpr double kDeadZoneAcross = 1 / 3.5;
constexpr double kDeadZoneWidth = 1;
constexpr double kStep = 0.25;

}  // namespace

double CameraReach::topOver(double chassisY) {
    const double tracked = kDeadZoneY - chassisY * kPerMetre;
    const double containerY = std::clamp(tracked, kBottomLimit - kLevelHeight, kHighestContainer);
    return -containerY / kPerMetre;
}

double CameraReach::lookAhead(double aspect) {
    const double width = std::floor(game::kDesignHeight * aspect);
    const double screenRight = game::kDesignWidth + std::max(0.0, width - game::kDesignWidth) / 2;
    const double chassis = width * kDeadZoneAcross + kDeadZoneWidth;
    return (screenRight - chassis) / kPerMetre;
}

CameraReach::Window CameraReach::window(double x0, double x1) const {
    Window w{-1e9, 1e9};
    const double shown = game::kDesignHeight / kPerMetre;
    for (double x = x0; x <= x1 + 1e-9; x += kStep) {
        const double ground = spots_.topAt(x);
        if (std::isnan(ground)) continue;
        const double top = topOver(ground - kChassisAbove);
        w.top = std::max(w.top, top);
        w.bottom = std::min(w.bottom, top + shown);
    }
    return w;
}

}  // namespace levelart
