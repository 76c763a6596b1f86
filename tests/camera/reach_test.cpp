// The level art hangs the saw blades by its model of the camera (tools/levelart/CameraReach):
// here the real camera follows a chassis driven along level ground at a known height, on the
// four screen shapes, and the model must say where the screen's top edge lies and how far
// ahead of the chassis the screen reaches.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "camera/CameraFixture.h"
#include "code/Viewport.h"
#include "code/ViewportScroll.h"
#include "tools/levelart/CameraReach.h"

namespace {

constexpr double kPerMetre = 78;  // design units: 30 level units a metre at 2.6
constexpr double kSpeed = 10;     // m/s along
constexpr double kClimb = 3;      // m/s up or down

struct Shape {
    const char* name;
    int32_t width, height;
};

struct Seen {
    double ahead;  // metres of level from the chassis to the screen's right edge
    double top;    // the screen's top edge, level metres (y down)
};

class CameraReachTest : public CameraFixture {
protected:
    // The chassis driven from x 20 m to 40 m, from height 5 m down or up a slope to height y and
    // on along level ground there, the camera's scrolls moving the container as the root's
    // handler does; then what the screen shows.
    Seen drive(const Shape& s, double y) {
        stage.setScreenSize(s.width, s.height);
        stage.setLayoutSize(s.width, s.height);
        screen(int32_t(525.0 * std::max(s.width, s.height) / std::min(s.width, s.height)));
        engine::Rect zone = engine::Rect::of(SharedState::STAGEWIDTHScale / 3.5,
                                             SharedState::STAGEHEIGHT / 2.0, 1, 1);
        auto container = std::make_shared<engine::MovieClip>();
        auto chassis = std::make_shared<engine::MovieClip>();
        container->scaleX = container->scaleY = 2.6;
        container->x = SharedState::STAGEOFFSETTO0;
        container->addChild(chassis);
        Viewport camera(zone, 30, container, chassis, SharedState::STAGEWIDTHScale,
                        SharedState::STAGEHEIGHT);
        camera.addEventListener(ViewportScroll::ON_SCROLL, "move", [&](engine::Event& e) {
            auto& scroll = static_cast<ViewportScroll&>(e);
            container->x += scroll.x;
            container->y += scroll.y;
        });
        double at = 5;
        for (double x = 20; x <= 40; x += kSpeed / 30) {
            at += std::clamp(y - at, -kClimb / 30, kClimb / 30);
            chassis->x = x * 30;
            chassis->y = at * 30;
            camera.updateViewport();
        }
        const engine::Rect shown = stage.shownArea();
        return {(shown.right() - container->x) / kPerMetre - chassis->x / 30,
                (shown.y - container->y) / kPerMetre};
    }
};

TEST_F(CameraReachTest, ModelMatchesTheCameraOnEveryScreenShape) {
    struct Case {
        Shape shape;
        double aspect;
    };
    const Case cases[] = {{{"4:3", 1024, 768}, 4.0 / 3},
                          {{"16:9", 1280, 720}, 16.0 / 9},
                          {{"20:9", 1600, 720}, levelart::CameraReach::kWidestAspect},
                          {{"5:4", 1280, 1024}, 5.0 / 4}};
    // The camera cuts its offsets to whole units, and at a bound its last step may carry the
    // view a frame's climb past it.
    const double unit = 1.5 / kPerMetre, step = unit + kClimb / 30;
    struct Height {
        double y, within;
    };
    // Tracked; held at the level's top; held at its bottom.
    for (Height h : {Height{7, unit}, Height{1, step}, Height{12, step}}) {
        for (const Case& c : cases) {
            const Seen seen = drive(c.shape, h.y);
            EXPECT_NEAR(seen.ahead, levelart::CameraReach::lookAhead(c.aspect), unit)
                << c.shape.name << " chassis at y " << h.y;
            // A screen taller than 4:3 shows a band more above; the model keeps to 4:3's.
            const double top = levelart::CameraReach::topOver(h.y);
            if (c.aspect < levelart::CameraReach::kDesignAspect) {
                EXPECT_LE(seen.top, top + h.within) << c.shape.name << " y " << h.y;
            } else {
                EXPECT_NEAR(seen.top, top, h.within) << c.shape.name << " y " << h.y;
            }
        }
    }
    // The widest screen looks furthest ahead and the design's 4:3 the least.
    EXPECT_NEAR(levelart::CameraReach::lookAhead(levelart::CameraReach::kWidestAspect), 7.68, 0.01);
    EXPECT_NEAR(levelart::CameraReach::lookAhead(levelart::CameraReach::kDesignAspect), 6.40, 0.01);
}

}  // namespace
