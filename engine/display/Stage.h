#pragma once
#include "engine/display/Container.h"

namespace engine {

// The root of the display list. Its space is the design area (700 x 525 units), shown whole on
// the screen ("show all"): scaled uniformly to fit and centred. Once the game is laid out for a
// screen size, that screen's view (the design area and the margins a screen of that shape shows
// beside it) is what the screen shows at any later size: a resized window shows all of it,
// letterboxed, and nothing outside it.
class Stage : public Container {
public:
    // How the design plane maps onto a screen: pixel = design * scale + offset; `shown` is the
    // part of the screen the view covers (the whole screen, unless letterboxed).
    struct View {
        double scale = 1;
        Point offset;
        Rect shown;
        bool letterboxed = false;
    };

    Stage(int32_t designWidth = 700, int32_t designHeight = 525);

    int32_t designWidth() const { return designWidth_; }
    int32_t designHeight() const { return designHeight_; }

    // The screen in pixels, and the show-all mapping from design units to pixels.
    void setScreenSize(int32_t w, int32_t h);
    int32_t screenWidth() const { return screenWidth_; }
    int32_t screenHeight() const { return screenHeight_; }
    // The screen size the game was laid out for; until it is set, every screen shows the design
    // area fitted to its own shape, with nothing cut off.
    void setLayoutSize(int32_t w, int32_t h);
    View view() const { return viewFor(screenWidth_, screenHeight_); }
    View viewFor(int32_t w, int32_t h) const;
    double viewScale() const;
    Point viewOffset() const;  // pixel position of the design origin
    Point screenToStage(Point pixels) const;
    Point stageToScreen(Point design) const;
    // The part of the design plane the screen shows.
    Rect shownArea() const;

    // Keyboard focus: key events go to it and bubble up to the stage.
    DisplayObject* focus() const { return focus_.lock().get(); }
    void setFocus(DisplayObject* obj);

    // Frame rate the app loop should keep; 0 stops frames until an event comes.
    double frameRate = 30;

private:
    int32_t designWidth_, designHeight_;
    int32_t screenWidth_, screenHeight_;
    int32_t layoutWidth_ = 0, layoutHeight_ = 0;  // 0: not laid out for a screen
    std::weak_ptr<DisplayObject> focus_;
};

}  // namespace engine
